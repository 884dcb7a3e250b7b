// The dialogs' list grid: cells by column name, the light-grey even rows, the CSV lines.

#include "dialogs/DialogGrid.h"

#include <gtest/gtest.h>

namespace {


TEST(DialogGrid, MoneyWithThousandsCommasStaysOneCsvColumn) {
    TDialogGridModel g({{"SerialNo", "流水号"}, {"Money", "金额"}, {"Kept", ""}, {"Remark", "备注"}});
    g.AppendRow({{"SerialNo", "1"}, {"Money", "1,234.00"}, {"Kept", "x"}, {"Remark", "说\"明\""}});
    g.AppendRow({{"SerialNo", "2"}, {"Money", "5.00"}});
    EXPECT_EQ(g.CsvLines(), QStringList({"流水号,金额,备注,", "1,\"1,234.00\",\"说\"\"明\"\"\",", "2,5.00,,"}));
}

TEST(DialogGrid, CellsByNameAndEvenRowsGrey) {
    TDialogGridModel g({{"A", "甲"}, {"B", ""}});
    g.AppendRows({{{"A", "1"}, {"B", "b1"}, {"Unknown", "ignored"}}, {{"A", "2"}}});
    EXPECT_EQ(g.Cell(0, "B"), "b1");
    EXPECT_EQ(g.Cell(1, "B"), "");
    EXPECT_EQ(g.Cell(5, "A"), "");
    EXPECT_EQ(g.Cell(0, "Unknown"), "");
    // Data row 1 is grid row 1 (odd), data row 2 is grid row 2 (even): grey.
    EXPECT_FALSE(g.data(g.index(0, 0), Qt::BackgroundRole).isValid());
    EXPECT_EQ(g.data(g.index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(0xF5, 0xF5, 0xF5));
}

} // namespace
