/*
 * Checks the order status rules first as plain lookups of codes and names, then applied to a query
 * grid. The grid tests start from two orders in rows 1 and 2, and cells are reached by column
 * name, so column positions do not matter. An update finds its row by order number, then weighs
 * the new status against the shown one and the deal against the ordered amount. The two decisions
 * are independent: a refused status does not discard the deal that came with it.
 */
#include "mainwin/uEntrustStatusRules.h"
#include "mainwin/uRCCommnGrid.h"
#include "platform/grid/TGridModel.h"

#include <gtest/gtest.h>

namespace {

struct ChangeCase {
    const char* current;
    const char* next;
    bool allowed;
};

TEST(StatusChangeAllowed, FinalStatesNeverChangeAndNoStatusStepsBack) {
    // Repeating a final status is allowed, so "8" to "8" passes while "8" to "6" fails. Steps are
    // not judged by the size of the code: "4" may go to "5" but not to "7".
    const ChangeCase cases[] = {
        {"8", "8", true},  {"8", "6", false}, {"6", "8", false}, {"5", "7", false}, {"9", "2", false},
        {"D", "D", true},  {"D", "4", false}, {"2", "0", false}, {"2", "1", false}, {"2", "C", false},
        {"2", "7", true},  {"1", "0", false}, {"1", "2", true},  {"3", "1", false}, {"3", "6", true},
        {"4", "2", false}, {"4", "7", false}, {"4", "5", true},  {"7", "2", false}, {"7", "C", false},
        {"7", "8", true},  {"C", "1", false}, {"C", "2", true},  {"-", "0", true},  {"W", "2", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TEntrustStatusRules::StatusChangeAllowed(c.current, c.next), c.allowed)
            << c.current << " -> " << c.next;
}

TEST(StatusNames, NamesMapBackToCodesAndOrderNamesFallBackToKindZero) {
    EXPECT_EQ(TEntrustStatusRules::StatusNameToCode("部成"), "7");
    EXPECT_EQ(TEntrustStatusRules::StatusNameToCode("待确认"), "W");
    // An unknown name gives "-", a status the table above lets move on to "0".
    EXPECT_EQ(TEntrustStatusRules::StatusNameToCode("什么"), "-");
    EXPECT_EQ(TEntrustStatusRules::EntrustPropName("12"), "限价单");
    EXPECT_EQ(TEntrustStatusRules::EntrustPropName("x"), "限价单");
    EXPECT_EQ(TEntrustStatusRules::EntrustPropName("7"), "组合定单");
    EXPECT_EQ(TEntrustStatusRules::WeaveTypeName("9"), "期权垂直买权套利");
    EXPECT_EQ(TEntrustStatusRules::WeaveTypeName("10"), "基本订单");
}

struct OrderGrid : ::testing::Test {
    TGridModel grid{"AdvGridQueryEntrust"};
    void SetUp() override {
        ASSERT_TRUE(TRCCommnGrid::SetUpGrid(grid));
        grid.SetRowCount(3);
        // Row 1 lacks one lot of its five. Row 2 is deliberately inconsistent, filled with only 2
        // of 3, which the correction test needs.
        row(1, "17", "部成", "5", "4");
        row(2, "18", "已成", "3", "2");
    }
    void row(int r, const char* no, const char* status, const char* amount, const char* real) {
        grid.SetCellByName("EntrustNo", r, no);
        grid.SetCellByName("Status", r, QString::fromUtf8(status));
        grid.SetCellByName("EntrustAmount", r, amount);
        grid.SetCellByName("RealAmount", r, real);
    }
    QString cell(const char* name, int r) const { return grid.CellByName(name, r); }
};

TEST_F(OrderGrid, DealReturnNeverFillsBeyondTheOrderedAmount) {
    // 4 done plus 3 new would be 7, so the amount is capped at the ordered 5.
    EXPECT_TRUE(TEntrustStatusRules::UpdateEntrustRow(grid, 17, {}, "3", QChar('8')));
    EXPECT_EQ(cell("RealAmount", 1), "5");
    EXPECT_EQ(cell("Status", 1), "已成");
}

TEST_F(OrderGrid, LateAcceptedPushKeepsPartFilledButAddsTheDeal) {
    // Status "2" would be a step back from "7" and is refused, yet 4 + 1 = 5 is still booked.
    EXPECT_TRUE(TEntrustStatusRules::UpdateEntrustRow(grid, 17, {}, "1", QChar('2')));
    EXPECT_EQ(cell("Status", 1), "部成");
    EXPECT_EQ(cell("RealAmount", 1), "5");
}

TEST_F(OrderGrid, FilledRowIsCorrectedToTheOrderedAmount) {
    // The deal adds nothing here; the filled status alone lifts 2 to 3.
    EXPECT_TRUE(TEntrustStatusRules::UpdateEntrustRow(grid, 18, {}, "0", QChar('8')));
    EXPECT_EQ(cell("RealAmount", 2), "3");
}

TEST_F(OrderGrid, OrderReturnSetsTheConfirmationNumber) {
    // A null amount means no deal, so RealAmount stays at 4.
    EXPECT_TRUE(TEntrustStatusRules::UpdateEntrustRow(grid, 17, "C-001", {}, QChar('7')));
    EXPECT_EQ(cell("ConfirnSerial", 1), "C-001");
    EXPECT_EQ(cell("RealAmount", 1), "4");
}

TEST_F(OrderGrid, UnknownOrderChangesNothing) {
    // 1 is the first digit of both 17 and 18, so matching on part of the number would wrongly hit
    // a row.
    EXPECT_FALSE(TEntrustStatusRules::UpdateEntrustRow(grid, 1, "x", "1", QChar('8')));
    EXPECT_FALSE(TEntrustStatusRules::UpdateEntrustRow(grid, 171, "x", "1", QChar('8'))); // no prefix match
    EXPECT_EQ(cell("Status", 1), "部成");
}

TEST_F(OrderGrid, OpenOrdersAreTheCancellableStatuses) {
    grid.SetRowCount(5);
    row(3, "25", "已报", "1", "0");
    row(4, "9", "未报", "1", "0");
    QStringList list;
    QString largest;
    TEntrustStatusRules::CollectOpenEntrusts(grid, list, largest);
    EXPECT_EQ(list, QStringList({"17", "25", "9"})); // part filled is cancellable too
    // The largest number is found by value: compared as text, "9" would beat "25".
    EXPECT_EQ(largest, "25");
    TGridModel empty("AdvGridEntrust");
    TRCCommnGrid::SetUpGrid(empty);
    list.clear();
    TEntrustStatusRules::CollectOpenEntrusts(empty, list, largest);
    // largest still held "25" before this call, so "-1" shows it is set even when no order is
    // open.
    EXPECT_EQ(largest, "-1");
}

} // namespace
