/*
 * Exercises the grid model through two row numberings: grid rows, where row 0 is the header while
 * FixedRows is 1, and the Qt model rows a view sees, which then start below the header. The
 * fixture gives each test a fresh model with three columns. Cell writes are gathered and announced
 * through dataChanged once the event loop runs, so the repaint tests call processEvents before
 * they count signals.
 */
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The tags 0, 2 and 7 differ from the positions 0, 1 and 2 from the second column on, so a lookup
// that mixes up tag and position is caught.
std::vector<TGridColumn> threeColumns() {
    std::vector<TGridColumn> c(3);
    c[0].Name = "Code", c[0].Tag = 0, c[0].Header = "代码";
    c[1].Name = "Price", c[1].Tag = 2, c[1].Header = "价格";
    c[2].Name = "Amount", c[2].Tag = 7, c[2].Header = "数量";
    return c;
}

struct GridFixture : ::testing::Test {
    TGridModel grid{"AdvGridTest"};
    void SetUp() override { grid.SetColumns(threeColumns()); }
};

TEST_F(GridFixture, CellsFollowTheirColumnWhenItMoves) {
    grid.SetCellByName("Price", 1, "3500");
    // Price goes from position 1 to 0, so its name, its tag 2, its cell 3500 and its header text
    // must all turn up at position 0.
    grid.MoveColumn(1, 0);
    EXPECT_EQ(grid.ColumnByName("Price"), 0);
    EXPECT_EQ(grid.ColumnByTag(2), 0);
    EXPECT_EQ(grid.Cell(0, 1), "3500");
    EXPECT_EQ(grid.Cell(0, 0), "价格"); // row 0 is the header
}

TEST_F(GridFixture, OutOfRangeCellsAreIgnored) {
    // Column 5 and row 9 lie past the three columns and two rows, and column -1 lies before the
    // first. None of these writes may grow the grid.
    grid.SetCell(5, 1, "x");
    grid.SetCell(0, 9, "x");
    grid.SetCell(-1, 1, "x");
    EXPECT_EQ(grid.Cell(5, 1), "");
    EXPECT_EQ(grid.RowCount(), 2);
}

TEST_F(GridFixture, RemovingEveryRowLeavesOneEmptyRow) {
    grid.SetRowCount(5);
    grid.SetCell(0, 4, "x");
    // Asks for ten rows where only rows 1 to 4 exist. The count is cut to fit, and one blank row
    // stays below the header, so RowCount is 2 and not 1.
    grid.RemoveRows(1, 10);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(0, 1), "");
}

TEST_F(GridFixture, SortKeepsTheRealRowsAndTheCurrentRow) {
    grid.SetRowCount(4);
    const char* prices[] = {"10", "9", "100"};
    for (int r = 1; r <= 3; ++r)
        grid.SetCell(1, r, prices[r - 1]);
    grid.SetRow(3); // "100"
    // The ascending order is 9, 10, 100. Display row 1 therefore comes from real row 2, while 100
    // stays at row 3 and remains the current row.
    grid.SortByColumn(1, true);
    EXPECT_EQ(grid.Cell(1, 1), "9"); // numbers sort as numbers, not as texts
    EXPECT_EQ(grid.Cell(1, 3), "100");
    EXPECT_EQ(grid.RealRow(1), 2);
    EXPECT_EQ(grid.DisplayRow(3), 3);
    EXPECT_EQ(grid.Cell(1, grid.Row()), "100");
}

TEST_F(GridFixture, WritesInsideAnUpdateRepaintOnce) {
    QSignalSpy changed(&grid, &QAbstractItemModel::dataChanged);
    grid.SetRowCount(10);
    grid.BeginUpdate();
    for (int r = 1; r < 10; ++r)
        grid.SetCell(1, r, QString::number(r));
    grid.EndUpdate();
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(GridFixture, ABurstOfRowWritesIsOneRepaint) {
    grid.SetRowCount(50);
    // Flushes what the new row count may have left pending, so that the spy attached next counts
    // only the cell writes.
    QCoreApplication::processEvents();
    QSignalSpy changed(&grid, &QAbstractItemModel::dataChanged);
    for (int r = 1; r < 50; ++r)
        grid.SetCell(2, r, QString::number(r));
    EXPECT_EQ(changed.count(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(changed.count(), 1);
    // The one signal spans all written rows: grid rows 1 to 49 are model rows 0 to 48.
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 48);
}

TEST_F(GridFixture, EveryRowTheViewShowsIsRepaintedWhenWritten) {
    grid.SetRowCount(4);
    QCoreApplication::processEvents();
    const struct {
        int fixedRows;
        int row;
        int viewRow; // -1: nothing to repaint
    } cases[] = {
        {0, 0, 0}, // a grid without a header row shows row 0 as its first row
        {0, 3, 3},
        {1, 1, 0},
        {1, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixedRows * 10 + c.row);
        grid.FixedRows = c.fixedRows;
        QSignalSpy changed(&grid, &QAbstractItemModel::dataChanged);
        // The texts v00, v03, v11 and v13 differ, so no case writes a value that an earlier case
        // left in the cell.
        grid.SetCell(1, c.row, QStringLiteral("v%1%2").arg(c.fixedRows).arg(c.row));
        QCoreApplication::processEvents();
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed[0][0].toModelIndex().row(), c.viewRow);
        EXPECT_EQ(changed[0][1].toModelIndex().row(), c.viewRow);
    }
    // A header repaint asked for with a row's change loses neither.
    grid.FixedRows = 1;
    QSignalSpy changed(&grid, &QAbstractItemModel::dataChanged);
    // Row 0 has no model row while FixedRows is 1, so the single signal starts at model row 1,
    // which is grid row 2.
    grid.RepaintRow(0);
    grid.SetCell(1, 2, QStringLiteral("after the header"));
    QCoreApplication::processEvents();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
}

TEST_F(GridFixture, ColourHandlerSeesGridRowAndColumnPosition) {
    int seenRow = -1, seenPos = -1;
    grid.OnGetCellColor = [&](TGridModel&, int row, int pos, TCellColors& c) {
        seenRow = row, seenPos = pos;
        c.FontColor = Qt::red;
    };
    const QModelIndex index = grid.index(0, 2);
    // Asking for the foreground role is what runs the handler. Model row 0 reaches it as grid row
    // 1.
    EXPECT_EQ(grid.data(index, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(seenRow, 1);
    EXPECT_EQ(seenPos, 2);
}

TEST_F(GridFixture, TextSourceGivesCellsWhenDrawn) {
    grid.CellTextSource = [](int row, int logical, QString& text) {
        if (logical != 1)
            return false;
        text = QStringLiteral("p%1").arg(row);
        return true;
    };
    // Nothing was stored with SetCell: both Cell and the display role must ask the source, which
    // builds p1 from grid row 1.
    EXPECT_EQ(grid.Cell(1, 1), "p1");
    EXPECT_EQ(grid.data(grid.index(0, 1), Qt::DisplayRole).toString(), "p1");
}

TEST_F(GridFixture, ViewHidesZeroWidthColumnsAndFollowsTheCurrentRow) {
    grid.SetRowCount(4);
    TGridView view(&grid);
    grid.HideColumn(1);
    EXPECT_TRUE(view.isColumnHidden(1));
    // A hidden column is one of width 0, so giving it a width again must also bring it back in the
    // view.
    grid.SetColWidth(1, 80);
    EXPECT_FALSE(view.isColumnHidden(1));
    EXPECT_EQ(view.columnWidth(1), 80);
    grid.SetRow(3);
    EXPECT_EQ(view.currentIndex().row(), 2);
    EXPECT_EQ(view.objectName(), "AdvGridTest");
}

// What the trader does to the header reaches the model, which the style file is written from:
// a widened column keeps its width, a dragged column its place (with its cells), and the
// view's order stays the model's. Grids without moving keep their columns where they are.
TEST_F(GridFixture, HeaderDragsAndWideningsAreTheModels) {
    grid.SetRowCount(2);
    grid.SetCell(2, 1, "5");
    TGridView view(&grid);
    QHeaderView& header = *view.horizontalHeader();
    EXPECT_FALSE(header.sectionsMovable());
    grid.ColMoving = true;
    // The view takes up the new ColMoving value when the layout change is announced.
    grid.NotifyLayoutChanged();
    EXPECT_TRUE(header.sectionsMovable());

    header.resizeSection(1, 133);
    EXPECT_EQ(grid.ColWidth(1), 133);
    grid.HideColumn(0); // hiding is no widening: the model's 0 stays
    EXPECT_EQ(grid.ColWidth(0), 0);
    grid.SetColWidth(0, 70);

    // Drags Amount from position 2 to 0, which pushes Code to 1 and Price to 2. Visual and logical
    // indexes must agree again afterwards, so the drag has to end as a new column order in the
    // model and not as a lasting offset in the header.
    header.moveSection(2, 0);
    EXPECT_EQ(grid.ColumnByName("Amount"), 0);
    EXPECT_EQ(grid.ColumnByName("Code"), 1);
    EXPECT_EQ(grid.CellByName("Amount", 1), "5");
    EXPECT_EQ(grid.Cell(0, 1), "5");
    for (int pos = 0; pos < grid.ColCount(); ++pos)
        EXPECT_EQ(header.visualIndex(pos), pos);
    EXPECT_EQ(grid.ColWidth(grid.ColumnByName("Price")), 133);
}

TEST_F(GridFixture, LabelGridShowsRowZeroAsACellRow) {
    grid.FixedRows = 0;
    grid.SetRowCount(7);
    grid.SetCell(0, 0, "客户风险率");
    // With FixedRows at 0, model row and grid row are the same number, so all 7 rows are counted.
    EXPECT_EQ(grid.rowCount(), 7);
    EXPECT_EQ(grid.data(grid.index(0, 0), Qt::DisplayRole).toString(), "客户风险率");
}

} // namespace
