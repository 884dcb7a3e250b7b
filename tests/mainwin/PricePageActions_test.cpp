/*
 * Checks what the price pages do on a click, a page change, a search for a contract and an
 * addition to the watch list, without a server or a visible window. The fixture gives
 * TPricePageActions small functions that append to one list of calls, so a test can compare both
 * which of them ran and in what order. Flags in the fixture are read at the moment of each call,
 * so a test may change them between two steps.
 */
#include "mainwin/PricePageActions.h"
#include "mainwin/WatchLists.h"
#include "mainwin/uFrameLevelPrice.h"
#include "mainwin/uRCPriceGrid.h"
#include "platform/Gbk.h"
#include "platform/grid/TGridModel.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace {

class PricePageActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        logic.SetGrid(0, &select);
        logic.SetGrid(1, &zz);
        // Row 0 is the header, which puts SR409 in row 1 and CF501 in row 2; the tests use these
        // row numbers directly.
        logic.LoadCodes(zz, 1, {{"SR409", QStringLiteral("白糖409")}, {"CF501", QStringLiteral("棉花501")}});
        logic.LoadCodes(select, 0, {});
        zz.SetCellByName("CurrentPrice", 2, "15000");
        // A dash means no price; it makes the quote test show that the bid falls back to the
        // current price.
        zz.SetCellByName("BuyPrice1", 2, "-");
        zz.SetCellByName("SellPrice1", 2, "15005");
        zz.SetCellByName("DownLimitPrice", 2, "13775");
        zz.SetCellByName("UpLimitPrice", 2, "15525");
    }
    QTemporaryDir dir;
    TWatchLists lists{dir.path()};
    TRCPriceGrid logic{nullptr, [] { return 0u; }};
    TGridModel select{QStringLiteral("AdvGridPrice_Select")};
    TGridModel zz{QStringLiteral("AdvGridPrice_ZZ")};
    TFrameLevelPrice frame;
    bool shown = true, agent = false, module = true;
    QStringList calls;
    TPricePageActions actions{{&logic, &frame, [this] { return shown; }, [this] { return agent; },
                               [this] { return module; },
                               [this](TGridModel&, int row) { calls << QStringLiteral("module(%1)").arg(row); },
                               [this] { calls << "side"; }, [](const QString& c) { return c.toUpper(); }, &lists,
                               [this] {
                                   calls << "reload";
                                   lists.Load(TWatchLists::kContracts, logic, select);
                               },
                               [this] { return pushUp; },
                               [this](int page) { calls << QStringLiteral("subscribe(%1)").arg(page); }}};
    bool pushUp = true;
};

TEST_F(PricePageActionsTest, AClickGivesTheDepthFrameTheRowAndTheModuleOnlyWithAgentOrdering) {
    // Agent ordering is still off, so this click adds just "side"; the next one adds the module
    // call before it, and the header click adds nothing.
    actions.RowClicked(zz, 2);
    EXPECT_EQ(zz.Row(), 2);
    agent = true;
    actions.RowClicked(zz, 1);
    actions.RowClicked(zz, 0); // header: nothing
    EXPECT_EQ(calls, QStringList({"side", "module(1)", "side"}));
}

TEST_F(PricePageActionsTest, APageChangeLocatesTheWatchListContractAndSubscribesTheView) {
    logic.LoadCodes(select, 0, {{"CF501", QStringLiteral("棉花501")}});
    select.SetRow(1);
    zz.SetRow(1);
    actions.TopLeftChanged(1, false); // scrolling: the row stays
    EXPECT_EQ(zz.Row(), 1);
    actions.TopLeftChanged(1, true);
    EXPECT_EQ(zz.Row(), 2);
    EXPECT_EQ(logic.ActivePage(), 1);
    pushUp = false;
    // With the push link down the page still becomes active, but nothing is subscribed. The two
    // recorded calls come from the two changes to page 1, so scrolling subscribes as well.
    actions.TopLeftChanged(5, true);
    EXPECT_EQ(logic.ActivePage(), 5);
    EXPECT_EQ(calls, QStringList({"subscribe(1)", "subscribe(1)"}));
}

TEST_F(PricePageActionsTest, LocateReadQuoteAndPopupItems) {
    actions.LocateCode(1, "cf501");
    EXPECT_EQ(zz.Row(), 2);
    zz.SetRow(1);
    // The contract is in the grid of page 1, but page 5 was asked for, so the row there must not
    // move.
    actions.LocateCode(5, "CF501");
    EXPECT_EQ(zz.Row(), 1);

    char record[TPricePageActions::kQuoteRecordSize];
    std::memset(record, 0, sizeof record);
    // The record starts with a 7-byte code, followed by five prices of 16 bytes each. The code
    // goes in as lower case and comes back as CF501.
    std::memcpy(record, "cf501", 5);
    ASSERT_TRUE(TPricePageActions::ReadGridQuote(zz, record));
    EXPECT_EQ(gbk::fromField(record, 7), "CF501");
    const char* expected[] = {"15000", "15000", "15005", "13775", "15525"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(gbk::fromField(record + 7 + 16 * i, 16), expected[i]) << i;
    // All 7 bytes are written so that nothing of the previous code can remain behind the new one.
    std::memcpy(record, "XX999\0\0", 7);
    EXPECT_FALSE(TPricePageActions::ReadGridQuote(zz, record));

    EXPECT_TRUE(TPricePageActions::PopupItemsFor(2).addToWatchList);
    EXPECT_FALSE(TPricePageActions::PopupItemsFor(2).priceConfig);
    EXPECT_FALSE(TPricePageActions::PopupItemsFor(0).addToWatchList);
    EXPECT_TRUE(TPricePageActions::PopupItemsFor(5).priceConfig);
}

TEST_F(PricePageActionsTest, AddToWatchListAppendsOnceAndReloadsPageZeroEachTime) {
    zz.SetRow(2);
    EXPECT_TRUE(actions.AddToWatchList(zz, 1));
    // Adding a contract that is already listed still counts as success and reloads the page, but
    // the file keeps its single line.
    EXPECT_TRUE(actions.AddToWatchList(zz, 1));
    EXPECT_EQ(calls, QStringList({"reload", "reload"}));
    EXPECT_EQ(lists.ReadLines(TWatchLists::kContracts), QStringList{QStringLiteral("CF501|棉花501|F1")});
    EXPECT_EQ(logic.PageCodes(0), QStringList{"CF501"});
}

} // namespace
