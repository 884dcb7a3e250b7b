#include "TGridView.h"

#include "TGridDelegate.h"
#include "TGridModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

TGridView::TGridView(TGridModel* model, QWidget* parent) : QTableView(parent), m_grid(model) {
    setObjectName(model->Name());
    setModel(model);
    setItemDelegate(new TGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    // The trader drags columns to other places and widens them; the model keeps both, so the
    // style file written from it keeps them too.
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &TGridView::columnMoved);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &TGridView::columnResized);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Selection shows through the grid logic's colours, not the style's highlight.
    setStyleSheet(QStringLiteral("QTableView { selection-background-color: transparent; }"));
    connect(model, &TGridModel::layoutLooksChanged, this, &TGridView::ApplyLook);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        ApplyLook();
        followModelRow(m_grid->Row());
    });
    connect(model, &TGridModel::currentRowChanged, this, &TGridView::followModelRow);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    m_grid->SetRow(current.row() + (m_grid->FixedRows > 0 ? 1 : 0));
                viewport()->update();
            });
    ApplyLook();
}

void TGridView::ApplyLook() {
    m_applying = true;
    horizontalHeader()->setSectionsMovable(m_grid->ColMoving);
    for (int pos = 0; pos < m_grid->ColCount(); ++pos) {
        const int width = m_grid->ColWidth(pos);
        setColumnHidden(pos, width == 0);
        if (width > 0)
            setColumnWidth(pos, width);
    }
    verticalHeader()->setDefaultSectionSize(m_grid->DefaultRowHeight);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setFixedHeight(m_grid->HeaderRowHeight);
    horizontalHeader()->setVisible(m_grid->FixedRows > 0);
    if (m_grid->ColCount() > 0)
        horizontalHeader()->setFont(m_grid->Column(0).HeaderFont);
    setShowGrid(m_grid->ShowGridLines);
    horizontalHeader()->setSortIndicatorShown(m_grid->SortDirection != 0 && m_grid->SortColumn >= 0);
    // Direction 1 (sorted descending) shows a triangle pointing down, 2 one pointing up. The
    // header draws Qt's ascending indicator as the downward triangle, so the orders swap here.
    if (m_grid->SortDirection != 0 && m_grid->SortColumn >= 0)
        horizontalHeader()->setSortIndicator(m_grid->SortColumn,
                                             m_grid->SortDirection == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
    const auto rgb = [](const QColor& c) { return c.name(QColor::HexRgb); };
    setStyleSheet(QStringLiteral("QTableView { background: %1; gridline-color: %2; "
                                 "selection-background-color: transparent; }"
                                 "QHeaderView::section { background: %3; color: %4; border: 0px; "
                                 "border-right: 1px solid %5; border-bottom: 1px solid %5; }")
                      .arg(rgb(m_grid->Color), rgb(m_grid->GridLineColor), rgb(m_grid->FixedColor),
                           rgb(m_grid->ColCount() > 0 && m_grid->Column(0).HeaderFontColor.isValid()
                                   ? m_grid->Column(0).HeaderFontColor
                                   : QColor(Qt::black)),
                           rgb(m_grid->HeaderLineColor)));
    m_applying = false;
    reportVisibleWindow();
    viewport()->update();
}

void TGridView::columnMoved(int, int from, int to) {
    if (m_applying)
        return;
    // The header's own visual order goes back to the model's order: positions are the model's
    // truth, and the model moves the column with its cells.
    m_applying = true;
    horizontalHeader()->moveSection(to, from);
    m_applying = false;
    m_grid->MoveColumn(from, to);
}

void TGridView::columnResized(int pos, int, int width) {
    // Hiding a column resizes it to 0: only a visible column's width is the trader's. The width
    // is written quietly, so a drag does not rebuild the look at every step.
    if (m_applying || width <= 0 || isColumnHidden(pos) || pos >= m_grid->ColCount())
        return;
    m_grid->Column(pos).Width = width;
}

void TGridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    reportVisibleWindow();
}

void TGridView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    reportVisibleWindow();
}

void TGridView::reportVisibleWindow() {
    const int top = std::max(0, rowAt(0)) + (m_grid->FixedRows > 0 ? 1 : 0);
    const int height = std::max(1, m_grid->DefaultRowHeight);
    const int topBefore = m_grid->TopRow();
    const int rowsBefore = m_grid->VisibleRowCount();
    m_grid->SetVisibleWindow(top, viewport()->height() / height);
    if (m_grid->TopRow() != topBefore || m_grid->VisibleRowCount() != rowsBefore)
        emit visibleWindowChanged();
}

void TGridView::followModelRow(int row) {
    const int qtRow = row - (m_grid->FixedRows > 0 ? 1 : 0);
    if (qtRow < 0 || qtRow >= model()->rowCount())
        return;
    const QModelIndex index = model()->index(qtRow, 0);
    if (selectionModel()->currentIndex().row() != index.row())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
