/*
 * Shows the menu items of one main menu with their shortcuts and lets the user press a new
 * combination for one of them. Choosing a main menu fills the grid, clicking a row copies it to
 * the edit fields, and the event filter turns key presses there into text. update hands that text
 * to editor_, which judges and applies it, and the grid is changed only when the verdict is Done.
 * The hidden third column carries each item's position from listMenu to update.
 */
#include "ufrmSetMenuHotKey.h"

#include "foundation/uTranslation.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "TGridModel.h"
#include "TGridView.h"
#include "uDialogSupport.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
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
    // The third column has width 0: users don't see it, but update reads the item's position from
    // it.
    AdvGridShortCut_ = MakeListGrid(QStringLiteral("AdvGridShortCut"),
                                    {QStringLiteral("菜单名称"), QStringLiteral("快捷键"), QStringLiteral("索引号")},
                                    {120, 90, 0}, grpSub);
    AdvGridShortCut_->Grid()->DoubleBuffered = true;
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
    // The filter replaces normal typing in this field, so the combination itself is recorded
    // instead of the characters it would enter.
    edtShortCut_->installEventFilter(this);
    btnModify_ = new QPushButton(QStringLiteral("更新"), this);
    btnModify_->setObjectName(QStringLiteral("btnModify"));
    // In a dialog, Enter would otherwise press an auto-default button; the same is done for the
    // exit button.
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
    // The view counts data rows from 0, the grid model counts its header as row 0, hence the 1
    // added.
    connect(AdvGridShortCut_, &QTableView::clicked, this, [this](const QModelIndex& index) { chooseRow(index.row() + 1); });
    connect(btnModify_, &QPushButton::clicked, this, &TfrmSetMenuHotKey::update);
    // Exit only closes the window. Each update has already gone to the editor by then, so nothing
    // is left to save or undo.
    connect(btnExit_, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmSetMenuHotKey::showEvent(QShowEvent* event) {
    TranslateForm(this, QStringLiteral("SQuillmark"));
    {
        // Clearing, adding and selecting would each be able to fire currentRowChanged; blocked,
        // they leave a single listMenu call below, which also covers a menu bar without entries,
        // where the current row is -1.
        const QSignalBlocker block(lstMenuList_);
        lstMenuList_->clear();
        lstMenuList_->addItems(editor_.MainItems());
        if (lstMenuList_->count() > 0)
            lstMenuList_->setCurrentRow(0);
    }
    listMenu();
    TfrmBaseForm::showEvent(event);
}

// Item i goes to grid row i + 1, below the header, so five items need a row count of 6. The cells
// are filled between BeginUpdate and EndUpdate as one change.
void TfrmSetMenuHotKey::listMenu() {
    TGridModel& grid = *AdvGridShortCut_->Grid();
    const QList<TMenuHotkeyEditor::Row> rows = editor_.Items(lstMenuList_->currentRow());
    grid.BeginUpdate();
    // Rows left from a longer earlier list go; the grid always keeps one data row.
    grid.ClearRows();
    grid.SetRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        grid.SetCell(0, i + 1, rows[i].caption);
        grid.SetCell(1, i + 1, rows[i].shortcut);
        grid.SetCell(2, i + 1, QString::number(rows[i].position));
    }
    grid.EndUpdate();
    // Row 1 becomes current, yet the edit fields stay empty until a row is clicked, so no item
    // counts as picked just because its menu was opened.
    grid.SetRow(1);
    edtMenuName_->clear();
    edtShortCut_->clear();
}

// Rows outside the data are ignored, the header included. Focus moves to the shortcut field so
// that the next key press already reaches the event filter.
void TfrmSetMenuHotKey::chooseRow(int row) {
    const TGridModel& grid = *AdvGridShortCut_->Grid();
    if (row < 1 || row >= grid.RowCount())
        return;
    edtMenuName_->setText(grid.Cell(0, row));
    edtShortCut_->setText(grid.Cell(1, row));
    edtShortCut_->setFocus();
}

// A press is only remembered in pending_ and the field goes blank; a release shows it. For Ctrl+C
// the press of Ctrl stores a first text, the press of C overwrites it with the full combination,
// and whichever key is let go first displays it. Returning true keeps the line edit from handling
// these keys itself.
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

// Hides QWidget::update, so a repaint through this class has to name the base version. The item is
// identified by menu row, name and the position in column 2, all taken from the present state of
// the widgets.
void TfrmSetMenuHotKey::update() {
    TGridModel& grid = *AdvGridShortCut_->Grid();
    const int row = grid.Row();
    const QString text = edtShortCut_->text();
    PromptService& prompts = PromptService::instance();
    switch (editor_.Update(lstMenuList_->currentRow(), edtMenuName_->text(), grid.Cell(2, row), text)) {
    case THotkeyVerdict::NoItemChosen:
        prompts.information(QStringLiteral("请首先选择菜单子项再进行编辑操作！"), kCaption);
        return;
    case THotkeyVerdict::NotCombination:
        prompts.warning(QStringLiteral("菜单快捷键只支持组合键，请重新设置！"), kCaption);
        return;
    case THotkeyVerdict::Taken:
        // The placeholder is replaced after translation, so a translated message must keep its %s
        // for the shortcut to appear.
        prompts.warning(TranslateText(QStringLiteral("快捷键[%s]已经被占用，请使用其他快捷键！"), kTransMsg)
                            .replace(QStringLiteral("%s"), text),
                        kCaption);
        return;
    // Nothing changes and no message appears; the field keeps the text as entered.
    case THotkeyVerdict::Ignored:
        return;
    case THotkeyVerdict::Done:
        // The editor has accepted the text, so only the visible cell is brought in line, without
        // listing the menu again, which would empty the edit fields.
        grid.SetCell(1, row, text);
        return;
    }
}
