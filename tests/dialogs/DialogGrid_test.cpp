// The dialogs' list grids on the program's grid: whole-row fills by column name, the
// light-grey even rows, the selected data row.

#include "dialogs/DialogGrid.h"
#include "platform/grid/TGridModel.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(DialogGrid, FilledByColumnNameWithOneEmptyRowWhenThereIsNone) {
    QWidget owner;
    TGridModel* grid = NewDialogGrid("AdvGridTest", {{"A", "甲", 0}, {"B", "", 1}}, &owner);
    EXPECT_EQ(grid->RowCount(), 2); // header and one empty data row
    EXPECT_EQ(grid->ColWidth(grid->ColumnByName("B")), 0) << "a column without a header is hidden";
    FillDialogGrid(*grid, {{{"A", "1"}, {"B", "b1"}, {"Unknown", "ignored"}}, {{"A", "2"}}});
    EXPECT_EQ(FilledRowCount(*grid), 2);
    EXPECT_EQ(grid->CellByName("B", 1), "b1");
    EXPECT_EQ(grid->CellByName("B", 2), "");
    FillDialogGrid(*grid, {});
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(FilledRowCount(*grid), 0);
}

TEST(DialogGrid, EvenGridRowsAreLightGreyAndTheSelectionIsADataRow) {
    QWidget owner;
    TGridModel* grid = NewDialogGrid("AdvGridTest", {{"A", "甲", 0}}, &owner);
    FillDialogGrid(*grid, {{{"A", "1"}}, {{"A", "2"}}, {{"A", "3"}}});
    EXPECT_NE(grid->CellColors(1, 0).Brush, QColor(0xF5, 0xF5, 0xF5));
    EXPECT_EQ(grid->CellColors(2, 0).Brush, QColor(0xF5, 0xF5, 0xF5));
    grid->SetRow(3);
    EXPECT_EQ(SelectedDataRow(*grid), 3);
}

} // namespace
