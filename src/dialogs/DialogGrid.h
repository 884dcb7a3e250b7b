#pragma once
// The list grids of the account dialogs: columns addressed by name, rows of texts, data rows
// with an even grid row number (the header is row 0) painted light grey, and the CSV form
// of the visible columns. A small model of our own until the shared grid takes its place.

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

class QTableView;
class QWidget;

struct TDialogGridColumn {
    QString Name;
    QString Header; // empty: a hidden column that only keeps a value
};

class TDialogGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDialogGridModel(QList<TDialogGridColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const QList<TDialogGridColumn>& Columns() const { return columns_; }
    int ColumnOf(const QString& name) const; // -1 when there is none
    void SetHeader(const QString& name, const QString& header);

    void Clear();
    // Cells by column name; names the grid lacks are ignored.
    void AppendRow(const QMap<QString, QString>& cells);
    void AppendRows(const QList<QMap<QString, QString>>& rows);
    QString Cell(int row, const QString& name) const;
    // Colours of single cells (text colour), by column name; invalid to clear.
    void SetCellColor(int row, const QString& name, const QColor& color);

    // One line per row, the header first: every column with a header, each cell followed by
    // ","; a cell holding a comma, a quote or a line break is quoted.
    QStringList CsvLines() const;

private:
    QList<TDialogGridColumn> columns_;
    QList<QStringList> rows_;
    QMap<QPair<int, int>, QColor> colors_;
};

// A read-only, row-selecting view of model named objectName, the hidden columns hidden.
QTableView* NewDialogGridView(TDialogGridModel* model, const QString& objectName, QWidget* parent);
// Hides the sort indicator and forgets its column (a new query starts unsorted).
void HideSortIndicator(QTableView* view);
// The selected data row, or -1.
int SelectedGridRow(const QTableView* view);
