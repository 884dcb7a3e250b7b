#include "ufrmSetQuickCode.h"

#include "foundation/uTranslation.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmSetQuickCode::TfrmSetQuickCode(const TQuickCodeSetup& setup, QWidget* parent)
    : QDialog(parent), setup_(setup) {
    setObjectName(QStringLiteral("frmSetQuickCode"));
    setWindowTitle(setup.Products ? QStringLiteral("快捷品种") : QStringLiteral("快捷合约"));
    AdvGridQuick_ = new QTableWidget(0, 3, this);
    AdvGridQuick_->setObjectName(QStringLiteral("AdvGridQuick"));
    AdvGridQuick_->setHorizontalHeaderLabels(
        {TranslateText(QStringLiteral("序号"), kTransDict), TranslateText(QStringLiteral("快捷键"), kTransDict),
         TranslateText(setup.Products ? QStringLiteral("品种") : QStringLiteral("合约"), kTransDict)});
    AdvGridQuick_->verticalHeader()->hide();
    AdvGridQuick_->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdvGridQuick_->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvGridQuick_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvGridQuick_->setAlternatingRowColors(true);
    AdvGridQuick_->setStyleSheet(QStringLiteral("alternate-background-color: #F5F5F5;"));
    AdvGridQuick_->horizontalHeader()->setStretchLastSection(true);
    AdvGridQuick_->setColumnWidth(0, 50);
    AdvGridQuick_->setColumnWidth(1, 60);
    gbSet_ = new QGroupBox(QStringLiteral("设置"), this);
    gbSet_->setObjectName(QStringLiteral("gbSet"));
    btnAdd_ = new QPushButton(QStringLiteral("增加"), gbSet_);
    btnAdd_->setObjectName(QStringLiteral("btnAdd"));
    btnDel_ = new QPushButton(QStringLiteral("删除"), gbSet_);
    btnDel_->setObjectName(QStringLiteral("btnDel"));
    btnMody_ = new QPushButton(QStringLiteral("修改"), gbSet_);
    btnMody_->setObjectName(QStringLiteral("btnMody"));
    lblHint_ = new QLabel(QStringLiteral("支持数字0~9,字母A-Z(不区分大小写)为快捷键"), this);
    lblHint_->setObjectName(QStringLiteral("lblHint"));
    auto* buttons = new QVBoxLayout(gbSet_);
    buttons->addWidget(btnAdd_);
    buttons->addWidget(btnDel_);
    buttons->addWidget(btnMody_);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(AdvGridQuick_, 1);
    top->addWidget(gbSet_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblHint_);
    resize(420, 320);

    connect(btnAdd_, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnDel_, &QPushButton::clicked, this, [this] { btnDelClick(); });
    connect(btnMody_, &QPushButton::clicked, this, [this] { btnModyClick(); });
    connect(AdvGridQuick_, &QTableWidget::cellDoubleClicked, this, [this] { btnModyClick(); });
    FillGrid();
}

void TfrmSetQuickCode::FillGrid() {
    AdvGridQuick_->setRowCount(0);
    if (!setup_.List)
        return;
    for (int i = 0; i < kQuickCodeKeys; ++i) {
        const QString& entry = (*setup_.List)[i];
        if (entry.isEmpty())
            continue;
        const int row = AdvGridQuick_->rowCount();
        AdvGridQuick_->insertRow(row);
        AdvGridQuick_->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        AdvGridQuick_->setItem(row, 1, new QTableWidgetItem(QString(QuickKeyOf(i))));
        AdvGridQuick_->setItem(row, 2, new QTableWidgetItem(entry));
    }
    if (AdvGridQuick_->rowCount() > 0)
        AdvGridQuick_->selectRow(0);
}

void TfrmSetQuickCode::btnAddClick() {
    TfrmSetHotkey hotkey(setup_, {}, {}, this);
    if (DialogRunner::instance().run(hotkey) == QDialog::Accepted)
        FillGrid();
}

void TfrmSetQuickCode::btnModyClick() {
    const int row = AdvGridQuick_->currentRow();
    if (row < 0 || !AdvGridQuick_->item(row, 1))
        return;
    TfrmSetHotkey hotkey(setup_, AdvGridQuick_->item(row, 1)->text().at(0), AdvGridQuick_->item(row, 2)->text(), this);
    if (DialogRunner::instance().run(hotkey) == QDialog::Accepted)
        FillGrid();
}

void TfrmSetQuickCode::btnDelClick() {
    const int row = AdvGridQuick_->currentRow();
    if (row < 0 || !AdvGridQuick_->item(row, 1) || !setup_.List)
        return;
    if (!PromptService::instance().question(QStringLiteral("确实要删除本条记录吗？"), QStringLiteral("操作提示"), true))
        return;
    const int index = QuickKeyIndex(AdvGridQuick_->item(row, 1)->text().at(0));
    if (index >= 0)
        (*setup_.List)[index].clear();
    if (setup_.Write)
        setup_.Write();
    FillGrid();
}
