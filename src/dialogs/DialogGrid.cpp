/*
 * Builds the dialogs' grid model and its view, fills the model and reads rows back from it. Model
 * and view are made separately, and the view takes its object name and sort state from the model.
 * Data rows count from 1 throughout, which leaves 0 free to mean that no row is selected.
 */
#include "DialogGrid.h"

#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"

#include <QHeaderView>
#include <vector>

namespace {
// Grid rows with an even number (the header being row 0) are light grey.
const QColor kEvenRowColor(0xF5, 0xF5, 0xF5);
} // namespace

TGridModel* NewDialogGrid(const QString& name, const QList<TDialogGridColumn>& columns, QWidget* parent) {
    auto* grid = new TGridModel(name, parent);
    std::vector<TGridColumn> cols;
    for (const TDialogGridColumn& c : columns) {
        TGridColumn col;
        col.Name = c.Name;
        col.Header = c.Header;
        col.Tag = c.Tag;
        col.Width = c.Header.isEmpty() ? 0 : 80;
        cols.push_back(col);
    }
    grid->SetColumns(cols);
    grid->DoubleBuffered = true;
    grid->OnGetCellColor = [](TGridModel&, int row, int, TCellColors& colors) {
        if (row > 0 && row % 2 == 0)
            colors.Brush = kEvenRowColor;
    };
    return grid;
}

TGridView* NewDialogGridView(TGridModel* grid, QWidget* parent) {
    auto* view = new TGridView(grid, parent);
    view->setObjectName(grid->Name());
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on a header shows the sort indicator there; the rows keep the server's order.
    QHeaderView* header = view->horizontalHeader();
    // Passing grid as the context object ends the connection when the grid is destroyed, so the
    // captured pointer is not used afterwards.
    QObject::connect(header, &QHeaderView::sectionClicked, grid, [grid](int section) {
        // The first click on a column sets direction 2, a second click 1, a third 2 again; another
        // column starts at 2.
        const bool again = grid->SortColumn == section && grid->SortDirection == 2;
        grid->SortColumn = section;
        grid->SortDirection = again ? 1 : 2;
        grid->NotifyLayoutChanged();
    });
    return view;
}

void FillDialogGrid(TGridModel& grid, const QList<QMap<QString, QString>>& rows) {
    grid.BeginUpdate();
    grid.ClearRows();
    for (int i = 0; i < rows.size(); ++i) {
        // The cleared grid still has one data row, which takes the first entry; three entries need
        // two added rows.
        if (i > 0)
            grid.AddRow();
        for (auto it = rows[i].cbegin(); it != rows[i].cend(); ++it)
            if (grid.ColumnByName(it.key()) >= 0)
                grid.SetCellByName(it.key(), i + 1, it.value());
    }
    grid.Repaint();
    grid.EndUpdate();
}

int FilledRowCount(const TGridModel& grid) {
    int n = 0;
    for (int row = 1; row < grid.RowCount(); ++row)
        n += !grid.Cell(0, row).isEmpty();
    return n;
}

int SelectedDataRow(const TGridModel& grid) {
    const int row = grid.Row();
    return row >= 1 && row < grid.RowCount() ? row : 0;
}

void HideSortIndicator(TGridModel& grid) {
    // No section has index -1, so the next click on any header starts at direction 2.
    grid.SortColumn = -1;
    grid.SortDirection = 0;
    grid.NotifyLayoutChanged();
}
