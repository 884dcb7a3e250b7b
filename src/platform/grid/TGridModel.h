#pragma once
// The data grid behind every price and query grid. Row 0 is the header row and data rows
// start at 1, as the grid logic counts them; columns are reached by position (the order the
// user sees), by Name or by Tag, never by a fixed index. Cell texts are kept per logical
// column, so moving a column moves its data with it.
//
// Changes made between BeginUpdate and EndUpdate reach the view as one reset or one
// dataChanged; NoteRowChanged coalesces a burst of row writes into one repaint on the next
// pass of the event loop. Colours come from the grid logic through OnGetCellColor; a text
// source lets the logic compute a cell's text when it is drawn instead of storing it.
// GUI thread only.

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct TGridColumn {
    QString Name;
    int Tag = 0;
    QString Header;
    int Width = 64; // 0 hides the column
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor Color;     // cell background; invalid: the grid's
    QFont Font;       // cell font
    QColor FontColor; // invalid: the grid's
    QFont HeaderFont;
    QColor HeaderFontColor;
};

// What a colour handler may change for one cell.
struct TCellColors {
    QColor Brush;
    QColor FontColor;
    QFont Font;
};

class TGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // (grid, row, column position, colours): row 0 is the header.
    using CellColorHandler = std::function<void(TGridModel&, int, int, TCellColors&)>;
    // (row, logical column, text): true when the source gives the cell's text.
    using TextSource = std::function<bool(int, int, QString&)>;

    explicit TGridModel(const QString& name, QObject* parent = nullptr);

    // ---- columns ------------------------------------------------------------------------
    void SetColumns(const std::vector<TGridColumn>& columns); // also clears to one empty row
    int ColCount() const { return int(m_order.size()); }
    TGridColumn& Column(int pos);
    const TGridColumn& Column(int pos) const;
    int LogicalColumn(int pos) const { return m_order.at(std::size_t(pos)); }
    // A column by its logical index (the order SetColumns gave), wherever it stands now.
    const TGridColumn& ColumnAtLogical(int logical) const { return m_columns.at(std::size_t(logical)); }
    int ColumnByName(const QString& name) const; // position, -1 when absent
    int ColumnByTag(int tag) const;              // first position with the Tag, -1 when absent
    int ColWidth(int pos) const { return Column(pos).Width; }
    void SetColWidth(int pos, int width);
    void HideColumn(int pos) { SetColWidth(pos, 0); }
    void MoveColumn(int from, int to);

    // ---- rows and cells -----------------------------------------------------------------
    int RowCount() const { return int(m_rows.size()) + 1; } // header row included
    void SetRowCount(int count);                            // header included, at least 2
    void AddRow();
    void InsertRows(int row, int count);
    void RemoveRows(int row, int count);
    // Header row and one empty data row.
    void ClearRows();
    void ClearRowTexts(int row);
    void ClearColumn(int pos);

    QString Cell(int pos, int row) const;
    void SetCell(int pos, int row, const QString& text);
    QString CellByName(const QString& name, int row) const;
    void SetCellByName(const QString& name, int row, const QString& text);

    // A check box in a cell; CheckState answers false where there is none.
    void AddCheckBox(int pos, int row, bool checked);
    bool HasCheckBox(int pos, int row) const;
    bool CheckState(int pos, int row) const;
    void SetCheckState(int pos, int row, bool checked);

    // ---- sorting and the real rows --------------------------------------------------------
    // Sorts the data rows by the column (numbers as numbers, else texts); ascending or not.
    void SortByColumn(int pos, bool ascending);
    // The row a data row had before the last sort, and back; -1 when out of range.
    int RealRow(int row) const;
    int DisplayRow(int realRow) const;

    // ---- state the grid logic keeps on the grid -------------------------------------------
    const QString& Name() const { return m_name; }
    int Tag = 0;
    QString Hint;
    int Row() const { return m_row; }
    void SetRow(int row);
    // The first data row in the view and how many rows fit in it; the view sets them.
    int TopRow() const { return m_topRow; }
    int VisibleRowCount() const { return m_visibleRows; }
    void SetVisibleWindow(int topRow, int visibleRows);

    // ---- look -----------------------------------------------------------------------------
    QColor Color = Qt::white;         // background of the cells
    QColor FixedColor{0xF0, 0xF0, 0xF0}; // background of the header row
    QColor FontColor = Qt::black;
    QColor ActiveRowColor{0, 0, 0x80};
    bool ActiveRowShow = false;
    bool RowOutline = false; // a white outline around the current row
    bool Flat = true;
    bool ShowGridLines = true;
    QColor GridLineColor{0xC0, 0xC0, 0xC0};
    QColor HeaderLineColor{0x80, 0x80, 0x80};
    int DefaultRowHeight = 19;
    int HeaderRowHeight = 21;
    int FixedCols = 0;
    // 1: row 0 is the header row; 0: row 0 is drawn as a cell row (label grids).
    int FixedRows = 1;
    bool DoubleBuffered = false;
    // The trader may drag a column to another place by its header (the grids whose layout a
    // style file keeps).
    bool ColMoving = false;
    // The sort column (position) and direction (0 none, 1 down, 2 up) the header draws.
    int SortColumn = -1;
    int SortDirection = 0;

    CellColorHandler OnGetCellColor;
    TextSource CellTextSource;

    // The colours of one cell: the grid's and column's, then the handler's.
    TCellColors CellColors(int row, int pos);

    // ---- updates --------------------------------------------------------------------------
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return m_updateDepth > 0; }
    // Repaints one row, now or at the end of the update.
    void RepaintRow(int row);
    void Repaint();
    // Marks a row changed; every row marked before control returns to the event loop is
    // repainted by one dataChanged.
    void NoteRowChanged(int row);
    // Sends the pending repaint now (the event loop does it by itself).
    void FlushChanges();
    // Columns moved, hidden or resized, heights or colours changed.
    void NotifyLayoutChanged();

    // ---- QAbstractTableModel ----------------------------------------------------------------
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void layoutLooksChanged();
    void currentRowChanged(int row);

private:
    struct RowData {
        std::vector<QString> Cells;       // by logical column
        std::vector<signed char> Checks;  // by logical column: -1 none, 0, 1
        int RealRow = 0;
    };
    bool validCell(int pos, int row) const;
    RowData makeRow(int realRow) const;
    void renumberRealRows();
    int qtRowOffset() const { return FixedRows > 0 ? 1 : 0; }
    void structureChanged();

    QString m_name;
    std::vector<TGridColumn> m_columns; // logical
    std::vector<int> m_order;           // position -> logical
    std::vector<RowData> m_rows;        // data rows 1..n at 0..n-1
    int m_row = 1;
    int m_topRow = 1;
    int m_visibleRows = 1 << 30;
    int m_updateDepth = 0;
    bool m_resetPending = false;
    int m_dirtyFirst = -1;
    int m_dirtyLast = -1;
    bool m_flushQueued = false;
};
