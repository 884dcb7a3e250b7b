#pragma once
// The list grids of the account dialogs on the program's grid (TGridModel and TGridView):
// columns by name, header and Tag as the query-grid logic addresses them, data rows with an
// even grid row number (the header is row 0) painted light grey, a header click showing the
// sort indicator. The main window's query-grid logic fills the grids that its answers reach;
// the dialogs fill the others with whole rows.

#include <QList>
#include <QMap>
#include <QString>

class QWidget;
class TGridModel;
class TGridView;

struct TDialogGridColumn {
    QString Name;
    QString Header; // empty: a hidden column that only keeps a value
    int Tag = 0;
};

// A grid named name with its columns and one empty data row.
TGridModel* NewDialogGrid(const QString& name, const QList<TDialogGridColumn>& columns, QWidget* parent);
// The view of grid; its objectName is the grid's name.
TGridView* NewDialogGridView(TGridModel* grid, QWidget* parent);

// Replaces the data rows with rows (cells by column name; names the grid lacks are
// ignored), in one update; an empty list leaves the one empty data row.
void FillDialogGrid(TGridModel& grid, const QList<QMap<QString, QString>>& rows);
// The data rows whose first column holds a text.
int FilledRowCount(const TGridModel& grid);
// The selected data row (from 1), or 0.
int SelectedDataRow(const TGridModel& grid);
// Hides the sort indicator and forgets its column (a new query starts unsorted).
void HideSortIndicator(TGridModel& grid);
