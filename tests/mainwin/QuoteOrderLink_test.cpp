/*
 * Checks how a click in a price grid becomes an order. FillOf reads the row and the clicked column
 * and works out code, side, price and amount; the double-click methods then hand the result to the
 * order panel, or send a text of fields separated by semicolons to a plug-in or module. Targets
 * stands in for those receivers and records what reaches it. Prices are held as whole millionths,
 * so adding an offset brings in no binary rounding.
 */
#include "mainwin/QuoteOrderLink.h"
#include "mainwin/uPriceGridColumns.h"
#include "platform/grid/TGridModel.h"

#include <gtest/gtest.h>

namespace {

// The flags decide which receiver applies, and calls keeps the order in which they were reached.
struct Targets : IQuoteOrderTargets {
    bool ConditionPluginActive() const override { return condition; }
    bool ConditionPageShown() const override { return conditionPage; }
    bool AgentOrderingOn() const override { return agent; }
    bool BatchPluginOnItsPage() const override { return batch; }
    bool ModuleLoaded() const override { return module; }
    bool GeneralOrderingOn() const override { return general; }
    void SendToCondition(const QString& text) override { calls << "condition:" + text; }
    void SendToBatch(const QString& text) override { calls << "batch:" + text; }
    void SendToModule(const QString& text) override { calls << "module:" + text; }
    void SwitchGeneralOrderingOn() override {
        // Sets the flag as the real switch would, so a second double-click finds general ordering
        // on and does not switch it again.
        general = true;
        calls << "general";
    }
    void FillOrderPanel(const TQuoteOrderFill& f) override {
        fills.push_back(f);
        calls << "panel";
    }
    bool condition = false, conditionPage = false, agent = false, batch = false, module = false, general = false;
    QStringList calls;
    std::vector<TQuoteOrderFill> fills;
};

class QuoteOrderLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid.SetColumns(PriceGridColumns::ContractColumns());
        grid.SetRowCount(2);
        // A dash in a price cell stands for no price; several cases below replace this row with
        // such cells.
        row({"SR409", "3500", "3499", "3501", "3503", "3497"});
    }
    // code, last, bid, ask, up limit, down limit
    void row(const QStringList& v) {
        const char* names[] = {"Code", "CurrentPrice", "BuyPrice1", "SellPrice1", "UpLimitPrice", "DownLimitPrice"};
        // Writes grid row 1, as row 0 is the header.
        for (int i = 0; i < 6; ++i)
            grid.SetCellByName(names[i], 1, v[i]);
    }
    int col(const char* name) const { return grid.ColumnByName(name); }

    TGridModel grid{QStringLiteral("AdvGridPrice_ZZ")};
    Targets targets;
    int decimals = 0;
    // The decimals are looked up through the lambda, so a test can change them between two calls
    // on the same link.
    TQuoteOrderLink link{targets, [this](const QString&) { return decimals; }};
};

TEST(ExactPrice, ParsesAndFormatsWithoutBinaryFractions) {
    EXPECT_EQ(ExactPrice::Parse("3500.2"), 3500200000);
    EXPECT_EQ(ExactPrice::Parse(" -0.5 "), -500000);
    EXPECT_EQ(ExactPrice::Parse("12"), 12000000);
    // The last text has seven decimals, one more than a millionth can hold, and is refused instead
    // of being cut to zero.
    for (const char* bad : {"", "-", "1.2.3", "abc", "1e3", "0.0000001"})
        EXPECT_FALSE(ExactPrice::Parse(bad).has_value()) << bad;
    EXPECT_EQ(ExactPrice::Format(3500300000, 1), "3500.3");
    EXPECT_EQ(ExactPrice::Format(3500000000, 2), "3500.00");
    // The decimals given are a minimum: digits beyond them are still printed.
    EXPECT_EQ(ExactPrice::Format(3500250000, 1), "3500.25"); // never rounded into another price
    EXPECT_EQ(ExactPrice::Format(-500000, 0), "-0.5");
}

TEST_F(QuoteOrderLinkTest, PriceWithAnOffsetIsExactAndPrintedWithTheContractsDecimals) {
    decimals = 1;
    row({"IF2409", "3500.2", "3500.2", "3500.2", "3850.0", "3150.0"});
    // The fourth field is the price offset, here 0.1: a click on the ask gives 3500.2 + 0.1 and
    // one on the bid 3500.2 - 0.1.
    link.DefaultAmounts = {"IF2409,1,1,0.1,0,0.2"};
    EXPECT_EQ(link.FillOf(grid, 1, col("SellPrice1")).Price, "3500.3");
    EXPECT_EQ(link.FillOf(grid, 1, col("BuyPrice1")).Price, "3500.1");
    decimals = 2;
    EXPECT_EQ(link.FillOf(grid, 1, col("SellAmount1")).Price, "3500.30");
}

// A click on the bid side sells and one on the ask side buys, each at the price shown there. Other
// columns keep the side, take the last price and leave the amount alone. A defaults line reads
// code, buy amount, sell amount, offset.
TEST_F(QuoteOrderLinkTest, FillsTheOrderPanelByTheColumnClicked) {
    struct Case {
        QStringList row;
        QString defaults;
        const char* column;
        TQuoteOrderFill::Side side;
        const char* price;
        bool setAmount;
        const char* amount;
    };
    using S = TQuoteOrderFill::Side;
    // The first three rows show the fallback: a bid of dash or 0.0001 counts as no price and the
    // last price is used, or 0 if that is missing too. The next four show the offset, added when
    // buying and taken off when selling, then held within the limits: 3500 + 5 gives 3505, but
    // 3503 where that is the up limit. An offset that is no number is ignored, while the amount
    // beside it still counts.
    const Case cases[] = {
        {{"SR409", "3500", "-", "-", "3503", "3497"}, "", "BuyPrice1", S::Sell, "3500", true, ""},
        {{"SR409", "-", "-", "-", "-", "-"}, "", "BuyAmount1", S::Sell, "0", true, ""},
        {{"SR409", "3500", "0.0001", "3501", "3600", "3400"}, "", "BuyPrice1", S::Sell, "3500", true, ""},
        {{"SR409", "3499", "3499", "3500", "3600", "3400"}, "SR409,2,3,5", "SellPrice1", S::Buy, "3505", true, "2"},
        {{"SR409", "3499", "3499", "3500", "3503", "3400"}, "SR409,2,3,5", "SellPrice1", S::Buy, "3503", true, "2"},
        {{"SR409", "3499", "3500", "3501", "3600", "3498"}, "SR409,2,3,5", "BuyPrice1", S::Sell, "3498", true, "3"},
        {{"SR409", "3499", "3500", "3501", "3600", "3400"}, "SR409,2,3,5", "BuyPrice1", S::Sell, "3495", true, "3"},
        // The defaults line must name the code exactly, case included.
        {{"SR409", "3499", "3500", "3501", "3600", "3400"}, "sr409,2,3,5", "BuyPrice1", S::Sell, "3500", true, ""},
        {{"SR409", "3499", "3500", "3501", "3600", "3400"}, "SR4,2,3,5", "BuyPrice1", S::Sell, "3500", true, ""},
        {{"SR409", "3499", "3500", "3501", "3600", "3400"}, "SR409,2,3,x", "BuyPrice1", S::Sell, "3500", true, "3"},
        {{"SR409", "3499", "3500", "3501", "3600", "3400"}, "SR409,2,3,5", "CurrentPrice", S::Keep, "3499", false, ""},
        {{"SR409", "-", "3500", "3501", "3600", "3400"}, "SR409,2,3,5", "CodeName", S::Keep, "0", false, ""},
    };
    for (const Case& c : cases) {
        row(c.row);
        link.DefaultAmounts = c.defaults.isEmpty() ? QStringList() : QStringList{c.defaults};
        const TQuoteOrderFill f = link.FillOf(grid, 1, col(c.column));
        const QString what = c.row.join(' ') + " / " + c.defaults + " / " + c.column;
        EXPECT_EQ(f.Code, "SR409") << what.toStdString();
        EXPECT_EQ(f.BS, c.side) << what.toStdString();
        EXPECT_EQ(f.Price, c.price) << what.toStdString();
        EXPECT_EQ(f.SetAmount, c.setAmount) << what.toStdString();
        EXPECT_EQ(f.Amount, c.amount) << what.toStdString();
    }
}

// The flags pile up from click to click, so the order of the steps is part of the test. With agent
// ordering on, the module still gets the order, and without a module the panel does; with it off,
// the batch plug-in comes before the module.
TEST_F(QuoteOrderLinkTest, DoubleClickRoutesToTheFirstTargetThatApplies) {
    row({"SR409", "3500", "-", "3501", "3503", "3497"});
    link.ContractDoubleClick(grid, 1, col("BuyPrice1"));
    targets.condition = targets.conditionPage = true;
    link.ContractDoubleClick(grid, 1, col("BuyPrice1"));
    targets.agent = true; // agent ordering skips the condition and batch plug-ins
    targets.batch = true;
    link.ContractDoubleClick(grid, 1, col("SellPrice1"));
    targets.module = true;
    link.ContractDoubleClick(grid, 1, col("SellPrice1"));
    targets.agent = false;
    targets.condition = false;
    link.ContractDoubleClick(grid, 1, col("SellPrice1"));
    // The text holds code, side (1 buys, 2 sells), clicked price, last price, up limit and down
    // limit. A missing bid is sent as 0 here, whereas FillOf would put the last price in its
    // place.
    EXPECT_EQ(targets.calls, QStringList({"panel", "condition:SR409;2;0;3500;3503;3497;", "panel",
                                          "module:SR409;1;3501;3500;3503;3497;", "batch:SR409;1;3501;3500;3503;3497;"}));

    // Batch and module would still accept an order, so the empty list is due to the header row and
    // to the switched-off link.
    targets.calls.clear();
    link.ContractDoubleClick(grid, 0, col("SellPrice1")); // header row
    link.UsePriceLink = false;
    link.ContractDoubleClick(grid, 1, col("SellPrice1"));
    EXPECT_TRUE(targets.calls.isEmpty());
}

// The two codes are joined with an ampersand, and negative prices pass through unchanged, since a
// price difference can be below zero.
TEST_F(QuoteOrderLinkTest, CombinationRowSwitchesGeneralOrderingOnAndHandsTheModuleTheText) {
    TGridModel arbi(QStringLiteral("AdvGridPrice_Arbit"));
    arbi.SetColumns(PriceGridColumns::ArbiColumns());
    arbi.SetRowCount(2);
    const char* names[] = {"FirstCode", "SecondCode", "LastPrice", "BuyPrice", "SellPrice", "UpLimitPrice", "DownLimitPrice"};
    const char* values[] = {"SR409", "SR501", "-12", "-13", "-11", "300", "-300"};
    for (int i = 0; i < 7; ++i)
        arbi.SetCellByName(names[i], 1, values[i]);
    targets.module = true;
    link.CombinationDoubleClick(arbi, 1, arbi.ColumnByName("TotalBuyAmount"));
    // This column belongs to neither side, so the text carries side 1 and the last price, -12, in
    // place of a bid or ask.
    link.CombinationDoubleClick(arbi, 1, arbi.ColumnByName("HighPrice"));
    EXPECT_EQ(targets.calls, QStringList({"general", "module:SR409&SR501;2;-13;-12;300;-300;",
                                          "module:SR409&SR501;1;-12;-12;300;-300;"}));
}

} // namespace
