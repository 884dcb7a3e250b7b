/*
 * Lists the quick keys that have a product or contract assigned and lets the user add, change or
 * delete them. The list reached through setup_ is the data and the grid only a view of it, rebuilt
 * by FillGrid after each accepted change. A row is tied to its list slot by the key shown in it,
 * not by its row number, because empty slots are left out.
 */
#include "ufrmSetQuickCode.h"

#include "foundation/uTranslation.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSetQuickCode::TfrmSetQuickCode(const TQuickCodeSetup& setup, QWidget* parent)
    : QDialog(parent), setup_(setup) {
    setObjectName(QStringLiteral("frmSetQuickCode"));
    setWindowTitle(setup.Products ? QStringLiteral("快捷品种") : QStringLiteral("快捷合约"));
    const QString content = setup.Products ? QStringLiteral("品种") : QStringLiteral("合约");
    grid_ = new TGridModel(QStringLiteral("AdvGridQuick"), this);
    grid_->SetColumns({{QStringLiteral("No"), 0, TranslateText(QStringLiteral("序号"), kTransDict), 50},
                       {QStringLiteral("Key"), 0, TranslateText(QStringLiteral("快捷键"), kTransDict), 60},
                       {QStringLiteral("Content"), 0, TranslateText(content, kTransDict), 150}});
    // Row 0 is the header and keeps its colour; rows 2, 4, 6 and so on are shaded.
    grid_->OnGetCellColor = [](TGridModel&, int row, int, TCellColors& colors) {
        if (row > 0 && row % 2 == 0)
            colors.Brush = QColor(0xF5, 0xF5, 0xF5);
    };
    grid_->ActiveRowShow = true; // the row that 修改 and 删除 act on
    grid_->ActiveRowColor = QColor(0xCC, 0xE8, 0xFF);
    AdvGridQuick_ = new TGridView(grid_, this);
    AdvGridQuick_->setObjectName(QStringLiteral("AdvGridQuick"));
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
    connect(AdvGridQuick_, &QAbstractItemView::doubleClicked, this, [this] { btnModyClick(); });
    // Needs the model with its columns already set, since cells are written by column name.
    FillGrid();
}

// The slot index i gives the key, while row counts only filled slots: with slots 0 and 5 filled,
// the rows are 1 and 2. Without a list the loop does not run and the grid stays blank.
void TfrmSetQuickCode::FillGrid() {
    grid_->BeginUpdate();
    grid_->ClearRows();
    int row = 0;
    for (int i = 0; setup_.List && i < kQuickCodeKeys; ++i) {
        const QString& entry = (*setup_.List)[i];
        if (entry.isEmpty())
            continue;
        // Row 1 is already there after ClearRows, so rows are added from the second entry on.
        if (++row > 1)
            grid_->AddRow();
        grid_->SetCellByName(QStringLiteral("No"), row, QString::number(row));
        grid_->SetCellByName(QStringLiteral("Key"), row, QString(QuickKeyOf(i)));
        grid_->SetCellByName(QStringLiteral("Content"), row, entry);
    }
    grid_->SetRow(1);
    grid_->EndUpdate();
}

// A null character means that the current row has no key, as in an empty grid; the callers then do
// nothing.
QChar TfrmSetQuickCode::selectedKey() const {
    const QString key = grid_->CellByName(QStringLiteral("Key"), grid_->Row());
    return key.isEmpty() ? QChar() : key.at(0);
}

// The empty key and content tell this use apart from 修改, which passes those of the current row.
void TfrmSetQuickCode::btnAddClick() {
    TfrmSetHotkey hotkey(setup_, {}, {}, this);
    if (DialogRunner::instance().run(hotkey) == QDialog::Accepted)
        FillGrid();
}

// Also run by a double click in the grid, where a blank row is ignored through the null key.
void TfrmSetQuickCode::btnModyClick() {
    const QChar key = selectedKey();
    if (key.isNull())
        return;
    TfrmSetHotkey hotkey(setup_, key, grid_->CellByName(QStringLiteral("Content"), grid_->Row()), this);
    if (DialogRunner::instance().run(hotkey) == QDialog::Accepted)
        FillGrid();
}

void TfrmSetQuickCode::btnDelClick() {
    const QChar key = selectedKey();
    if (key.isNull() || !setup_.List)
        return;
    if (!PromptService::instance().question(QStringLiteral("确实要删除本条记录吗？"), QStringLiteral("操作提示"), true))
        return;
    const int index = QuickKeyIndex(key);
    // The slot is emptied, not removed, because its position decides the key; removing it would
    // shift all later entries to other keys.
    if (index >= 0)
        (*setup_.List)[index].clear();
    // Called after the slot is emptied, so that what is written no longer holds the entry. Write
    // is optional.
    if (setup_.Write)
        setup_.Write();
    FillGrid();
}
