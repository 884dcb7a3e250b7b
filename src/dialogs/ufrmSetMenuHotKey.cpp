#include "ufrmSetMenuHotKey.h"

#include "foundation/uTranslation.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "uDialogSupport.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("操作提示");
}

TfrmSetMenuHotKey::TfrmSetMenuHotKey(QToolBar* toolBar, const QList<QAction*>& actionList, QWidget* parent)
    : TfrmBaseForm(parent), editor_(toolBar, actionList) {
    setObjectName(QStringLiteral("frmSetMenuHotKey"));
    setWindowTitle(QStringLiteral("菜单快捷键设置"));

    auto* grpMain = new QGroupBox(QStringLiteral("菜单主项"), this);
    grpMain->setObjectName(QStringLiteral("grpMain"));
    lstMenuList_ = new QListWidget(grpMain);
    lstMenuList_->setObjectName(QStringLiteral("lstMenuList"));
    (new QVBoxLayout(grpMain))->addWidget(lstMenuList_);

    auto* grpSub = new QGroupBox(QStringLiteral("菜单子项"), this);
    grpSub->setObjectName(QStringLiteral("grpSub"));
    AdvGridShortCut_ = new QTableWidget(grpSub);
    AdvGridShortCut_->setObjectName(QStringLiteral("AdvGridShortCut"));
    SetUpListGrid(AdvGridShortCut_, {QStringLiteral("菜单名称"), QStringLiteral("快捷键"), QStringLiteral("索引号")},
                  {120, 90, 0});
    (new QVBoxLayout(grpSub))->addWidget(AdvGridShortCut_);

    auto* lblMenuName = new QLabel(QStringLiteral("菜单名称："), this);
    lblMenuName->setObjectName(QStringLiteral("lblMenuName"));
    edtMenuName_ = new QLineEdit(this);
    edtMenuName_->setObjectName(QStringLiteral("edtMenuName"));
    edtMenuName_->setReadOnly(true);
    auto* lblShortCut = new QLabel(QStringLiteral("快捷键："), this);
    lblShortCut->setObjectName(QStringLiteral("lblShortCut"));
    edtShortCut_ = new QLineEdit(this);
    edtShortCut_->setObjectName(QStringLiteral("edtShortCut"));
    edtShortCut_->installEventFilter(this);
    btnModify_ = new QPushButton(QStringLiteral("更新"), this);
    btnModify_->setObjectName(QStringLiteral("btnModify"));
    btnModify_->setAutoDefault(false);
    btnExit_ = new QPushButton(QStringLiteral("退出"), this);
    btnExit_->setObjectName(QStringLiteral("btnExit"));
    btnExit_->setAutoDefault(false);
    auto* lblNote = new QLabel(QStringLiteral("注：1、点击菜单子项即可在右        侧进行快捷键编辑。       "
                                              "2、目前快捷键仅支持数字        和字母加辅助功能键。     "
                                              "3、辅助功能键支持Ctrl、        Shift和Alt。             "
                                              "4、只能使用组合键，不支        持单键操作。             "
                                              "5、不支持小键盘按键。"),
                               this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    lblNote->setStyleSheet(QStringLiteral("color: #800000"));

    auto* side = new QGridLayout;
    side->addWidget(lblMenuName, 0, 0);
    side->addWidget(edtMenuName_, 0, 1);
    side->addWidget(lblShortCut, 1, 0);
    side->addWidget(edtShortCut_, 1, 1);
    auto* sideButtons = new QHBoxLayout;
    sideButtons->addWidget(btnModify_);
    sideButtons->addWidget(btnExit_);
    side->addLayout(sideButtons, 2, 0, 1, 2);
    side->addWidget(lblNote, 3, 0, 1, 2);
    side->setRowStretch(4, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(grpMain, 2);
    layout->addWidget(grpSub, 4);
    layout->addLayout(side, 3);
    setFixedSize(640, 353);

    connect(lstMenuList_, &QListWidget::currentRowChanged, this, [this] { listMenu(); });
    connect(AdvGridShortCut_, &QTableWidget::cellClicked, this, [this](int row, int) { chooseRow(row); });
    connect(btnModify_, &QPushButton::clicked, this, &TfrmSetMenuHotKey::update);
    connect(btnExit_, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmSetMenuHotKey::showEvent(QShowEvent* event) {
    TranslateForm(this, QStringLiteral("SQuillmark"));
    {
        const QSignalBlocker block(lstMenuList_);
        lstMenuList_->clear();
        lstMenuList_->addItems(editor_.MainItems());
        if (lstMenuList_->count() > 0)
            lstMenuList_->setCurrentRow(0);
    }
    listMenu();
    TfrmBaseForm::showEvent(event);
}

void TfrmSetMenuHotKey::listMenu() {
    const QList<TMenuHotkeyEditor::Row> rows = editor_.Items(lstMenuList_->currentRow());
    AdvGridShortCut_->clearContents();
    AdvGridShortCut_->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        AdvGridShortCut_->setItem(i, 0, new QTableWidgetItem(rows[i].caption));
        AdvGridShortCut_->setItem(i, 1, new QTableWidgetItem(rows[i].shortcut));
        AdvGridShortCut_->setItem(i, 2, new QTableWidgetItem(QString::number(rows[i].position)));
    }
    StripeListGrid(AdvGridShortCut_);
    if (!rows.isEmpty())
        AdvGridShortCut_->setCurrentCell(0, 0);
    edtMenuName_->clear();
    edtShortCut_->clear();
}

void TfrmSetMenuHotKey::chooseRow(int row) {
    QTableWidgetItem* name = AdvGridShortCut_->item(row, 0);
    QTableWidgetItem* shortcut = AdvGridShortCut_->item(row, 1);
    if (!name)
        return;
    edtMenuName_->setText(name->text());
    edtShortCut_->setText(shortcut ? shortcut->text() : QString());
    edtShortCut_->setFocus();
}

bool TfrmSetMenuHotKey::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edtShortCut_)
        return TfrmBaseForm::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        edtShortCut_->clear();
        pending_ = HotkeyTextOf(key->key(), key->modifiers());
        return true;
    }
    if (event->type() == QEvent::KeyRelease) {
        edtShortCut_->setText(pending_);
        return true;
    }
    return TfrmBaseForm::eventFilter(watched, event);
}

void TfrmSetMenuHotKey::update() {
    const int row = AdvGridShortCut_->currentRow();
    QTableWidgetItem* position = row >= 0 ? AdvGridShortCut_->item(row, 2) : nullptr;
    const QString text = edtShortCut_->text();
    PromptService& prompts = PromptService::instance();
    switch (editor_.Update(lstMenuList_->currentRow(), edtMenuName_->text(), position ? position->text() : QString(),
                           text)) {
    case THotkeyVerdict::NoItemChosen:
        prompts.information(QStringLiteral("请首先选择菜单子项再进行编辑操作！"), kCaption);
        return;
    case THotkeyVerdict::NotCombination:
        prompts.warning(QStringLiteral("菜单快捷键只支持组合键，请重新设置！"), kCaption);
        return;
    case THotkeyVerdict::Taken:
        prompts.warning(TranslateText(QStringLiteral("快捷键[%s]已经被占用，请使用其他快捷键！"), kTransMsg)
                            .replace(QStringLiteral("%s"), text),
                        kCaption);
        return;
    case THotkeyVerdict::Ignored:
        return;
    case THotkeyVerdict::Done:
        if (QTableWidgetItem* shortcut = AdvGridShortCut_->item(row, 1))
            shortcut->setText(text);
        return;
    }
}
