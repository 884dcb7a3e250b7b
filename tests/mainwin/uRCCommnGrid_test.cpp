/*
 * Checks how service answers turn into grid text. A test builds an answer record by record with
 * AnswerBuilder, opens it and hands it to TRCCommnGrid, either by the number under which SetGrid
 * registered a grid or with the grid itself, then reads cells back by column name. SetUpGrid comes
 * first, as it gives the grid its columns. In these lists row 0 is the header, so row counts are
 * one more than the rows shown. Tag, Hint, sort order and subtotal rows outlive a fill, so several
 * tests refill one grid. Fund figures and the CSV export use the same grid model through classes
 * of their own.
 */
#include "comm/AnswerBuilder.h"
#include "foundation/TranslationFixture.h"
#include "foundation/uBusinessToolKit.h"
#include "mainwin/uFundGrid.h"
#include "mainwin/uGridCsvExport.h"
#include "mainwin/uHoldTotals.h"
#include "mainwin/uRCCommnGrid.h"
#include "platform/grid/TGridModel.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The second field is the contract code and the tenth its price decimals: 2 for C2409, 1 for
// SC2409. So 2400.0 must read "2400.00" and 610.56 must read "610.6".
const QStringList kLines{"F2,C2409,玉米2409,10,1,1,1000,0.08,1,2", "F3,SC2409,原油2409,1000,0.1,1,500,0.1,1,1"};

// Order numbers count up from firstNo, and position_str is the same number after a P, so orders(2)
// ends with P101. The builder starts on its first record, which is why row() is called only
// between records.
AnswerBuilder orders(int count, int firstNo = 100) {
    AnswerBuilder a(1504);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            a.row();
        a.with("entrust_no", firstNo + i)
            .with("status_name", "已报")
            .with("contract_code", "C2409")
            .with("entrust_bs", "1")
            .with("futures_direction", "1")
            .with("futu_entrust_price", 2400.0)
            .with("entrust_amount", 5)
            .with("business_amount", 0)
            .with("hedge_type", "0")
            .with("futu_entrust_prop", "0")
            .with("weave_type", "0")
            .with("arbitrage_code", " ")
            .with("futures_account", " 0001 ")
            .with("position_str", QStringLiteral("P%1").arg(firstNo + i));
    }
    return a;
}

// The contract lines reach the logic through a callback, so no file is needed. Only the entrust
// grid is registered here; a test that uses another grid must call SetUpGrid on it, and SetGrid
// too if it fills by number.
struct CommnGrid : ::testing::Test {
    TRCCommnGrid logic{[] { return kLines; }};
    TGridModel entrust{"AdvGridEntrust"};
    void SetUp() override {
        ASSERT_TRUE(TRCCommnGrid::SetUpGrid(entrust));
        logic.SetGrid(GridFill::Entrust, &entrust);
    }
    // Goes by dispatch number, so it reaches only grids registered with SetGrid. The opened answer
    // stays alive in u for the whole call, and the cursor is expected back in the grid's Hint.
    void fill(int dispatchNo, const AnswerBuilder& a, const QString& cursor = {}) {
        auto u = a.open();
        logic.FillGrid(dispatchNo, *u, cursor);
    }
};

// Two orders and the header make 3 rows. Codes must come out as words, such as side "1" as 买入 and
// hedge type "0" as 投机, and the account " 0001 " must lose its blanks.
TEST_F(CommnGrid, OrderRowsAreWrittenByTagWithTheContractsDecimals) {
    fill(GridFill::Entrust, orders(2), "P101");
    ASSERT_EQ(entrust.RowCount(), 3);
    EXPECT_EQ(entrust.CellByName("EntrustNo", 1), "100");
    EXPECT_EQ(entrust.CellByName("EntrustPrice", 1), "2400.00");
    EXPECT_EQ(entrust.CellByName("EntrustBS", 1), "买入");
    EXPECT_EQ(entrust.CellByName("Hedge", 1), "投机");
    EXPECT_EQ(entrust.CellByName("EntrustProperty", 1), "限价单");
    EXPECT_EQ(entrust.CellByName("FutuAccount", 1), "0001");
    EXPECT_EQ(entrust.Hint, "P101");
    EXPECT_FALSE(entrust.ActiveRowShow);
}

// Row counts go 6, 3, 2: an answer without records still leaves the header and one blank row, so
// the grid never shrinks to its header alone.
TEST_F(CommnGrid, ShorterRefreshShrinksTheGridAndEmptyAnswerLeavesOneEmptyRow) {
    fill(GridFill::Entrust, orders(5));
    EXPECT_EQ(entrust.RowCount(), 6);
    fill(GridFill::Entrust, orders(2));
    EXPECT_EQ(entrust.RowCount(), 3);
    AnswerBuilder none(1504);
    none.empty({"entrust_no", "status_name"});
    fill(GridFill::Entrust, none);
    EXPECT_EQ(entrust.RowCount(), 2);
    EXPECT_EQ(entrust.Cell(0, 1), "");
    // The blank row of an empty book is no order: it is not painted as the selected one.
    EXPECT_FALSE(entrust.ActiveRowShow);
}

// Tag 1 makes the next fill append instead of replace: 3 rows become 5, with order 200 at row 3.
// The flag serves one fill only; if it stayed set, the next plain refresh would append the same
// orders again.
TEST_F(CommnGrid, TagAppendsThePageBelowAndIsReset) {
    fill(GridFill::Entrust, orders(2));
    entrust.Tag = 1;
    fill(GridFill::Entrust, orders(2, 200));
    ASSERT_EQ(entrust.RowCount(), 5);
    EXPECT_EQ(entrust.CellByName("EntrustNo", 3), "200");
    EXPECT_EQ(entrust.Tag, 0);
}

// The answer arrives as 100, 101, 102 and must be sorted again after the fill, which puts 102 in
// row 1. Row 2 holds order 101 both before and after, so the selected position and the selected
// order agree.
TEST_F(CommnGrid, RefreshKeepsTheUsersRowAndSortOrder) {
    fill(GridFill::Entrust, orders(3));
    entrust.SetRow(2);
    entrust.SortColumn = entrust.ColumnByName("EntrustNo");
    entrust.SortDirection = 1; // descending
    fill(GridFill::Entrust, orders(3));
    EXPECT_EQ(entrust.CellByName("EntrustNo", 1), "102");
    EXPECT_EQ(entrust.Row(), 2);
}

// The average is the balance divided by lots times units per lot: 48010 / (2 * 10) = 2400.50.
// Either factor can be 0 in an answer, and the division must then give way to "0.00".
TEST_F(CommnGrid, AveragePriceWithoutLotsPerHandIsZero) {
    TGridModel query("AdvGridQueryEntrust");
    TRCCommnGrid::SetUpGrid(query);
    AnswerBuilder a(1504);
    a.with("contract_code", "C2409").with("business_amount", 2).with("business_balance", 48000.0).with("amount_per_hand", 0);
    a.row().with("contract_code", "C2409").with("business_amount", 2).with("business_balance", 48010.0).with("amount_per_hand", 10);
    a.row().with("contract_code", "C2409").with("business_amount", 0).with("business_balance", 0.0).with("amount_per_hand", 10);
    auto u = a.open();
    logic.FillGrid(query, *u, GridFill::QueryEntrust, {});
    EXPECT_EQ(query.CellByName("AvgPrice", 1), "0.00");
    EXPECT_EQ(query.CellByName("AvgPrice", 2), "2400.50");
    EXPECT_EQ(query.CellByName("AvgPrice", 3), "0.00");
}

// The balance before the entry is not sent but worked out: 1234567.5 - 1000 = 1,233,567.50. The
// leftover text in row 4 must vanish, so the flow grid ends with the header and one entry.
TEST_F(CommnGrid, FlowIsClearedFirstAndDealsUseTheirOwnForms) {
    TGridModel flow("AdvGridQueryCurrent");
    TRCCommnGrid::SetUpGrid(flow);
    flow.SetRowCount(5);
    flow.SetCell(0, 4, "old");
    AnswerBuilder a(404);
    a.with("serial_no", "1").with("business_name", "入金").with("occur_balance", 1000.0).with("post_balance", 1234567.5)
        .with("remark", " 银行转入 ");
    auto u = a.open();
    logic.FillGrid(flow, *u, GridFill::Current, "X1");
    EXPECT_EQ(flow.RowCount(), 2);
    EXPECT_EQ(flow.CellByName("PreBalance", 1), "1,233,567.50");
    EXPECT_EQ(flow.CellByName("Summary", 1), "银行转入");
    EXPECT_EQ(flow.Hint, "X1");

    // Deals have their own text forms: the number is trimmed, 610.56 gets the single decimal of
    // SC2409, the amount 3.0 loses its fraction, and 93005 is read as 093005 before the colons go
    // in.
    TGridModel deals("AdvGridQueryBusin");
    TRCCommnGrid::SetUpGrid(deals);
    AnswerBuilder d(1506);
    d.with("futu_business_no", " 77 ").with("contract_code", "SC2409").with("futu_business_price", 610.56)
        .with("business_amount", 3.0).with("business_time", "93005");
    auto du = d.open();
    logic.FillGrid(deals, *du, GridFill::Business, {});
    EXPECT_EQ(deals.CellByName("RealNo", 1), "77");
    EXPECT_EQ(deals.CellByName("RealPrice", 1), "610.6");
    EXPECT_EQ(deals.CellByName("RealAmount", 1), "3");
    EXPECT_EQ(deals.CellByName("RealTime", 1), "09:30:05");
}

// Each tuple is contract, side ("1" buy, "2" sell), opened today, available, held.
AnswerBuilder positions(std::initializer_list<std::tuple<const char*, const char*, int, int, int>> rows) {
    AnswerBuilder a(1503);
    bool first = true;
    for (const auto& [code, bs, today, enable, real] : rows) {
        if (!first)
            a.row();
        first = false;
        a.with("contract_code", code).with("entrust_bs", bs).with("today_open_amount", today)
            .with("enable_amount", enable).with("real_amount", real);
    }
    return a;
}

struct HoldGrid : CommnGrid {
    TGridModel hold{"AdvGridQueryHold"};
    void SetUp() override {
        CommnGrid::SetUp();
        TRCCommnGrid::SetUpGrid(hold);
        logic.SetGrid(GridFill::Hold, &hold);
        logic.FShowTotalHolds = true;
    }
    // Starts at row 1 to pass over the header; each comparison adds 0 or 1.
    int rowsLabelled(const QString& label) const {
        int n = 0;
        for (int r = 1; r < hold.RowCount(); ++r)
            n += hold.CellByName("ContractCode", r) == label;
        return n;
    }
};

// The header, two subtotals and three positions make 6 rows. The buy side sums C2409 twice: today
// 2 + 1 = 3, held 6 + 1 = 7. HisOpen 3 agrees with the 6 available less the 3 opened today; 7 held
// less 3 would be 4.
TEST_F(HoldGrid, SubtotalsAreInsertedOnceAndUpdatedOnRefresh) {
    fill(GridFill::Hold, positions({{"C2409", "1", 2, 5, 6}, {"SC2409", "2", 1, 3, 3}, {"C2409", "1", 1, 1, 1}}));
    ASSERT_EQ(hold.RowCount(), 6);
    EXPECT_EQ(hold.CellByName("ContractCode", 1), "买持小计");
    EXPECT_EQ(hold.CellByName("ContractCode", 2), "卖持小计");
    EXPECT_EQ(hold.CellByName("TodayOpen", 1), "3");
    EXPECT_EQ(hold.CellByName("HisOpen", 1), "3");
    EXPECT_EQ(hold.CellByName("TotalHold", 1), "7");
    EXPECT_EQ(hold.CellByName("TotalEnable", 2), "3");

    // The refresh must neither count the old subtotal rows as positions nor insert a second pair:
    // header, two subtotals and one position make 4.
    fill(GridFill::Hold, positions({{"SC2409", "2", 4, 4, 4}}));
    EXPECT_EQ(rowsLabelled("买持小计"), 1);
    EXPECT_EQ(rowsLabelled("卖持小计"), 1);
    EXPECT_EQ(hold.RowCount(), 4);
    EXPECT_EQ(hold.CellByName("TotalHold", 1), "0"); // only sells: every buy sum is 0
    EXPECT_EQ(hold.CellByName("TotalHold", 2), "4");
}

// Every time a grid shows reads hh:mm:ss, as the parked orders' do; a field that is no
// hhmmss number is shown as it came.
TEST(TimeText, AnswerTimesReadAsClockTimes) {
    // A short number is padded with zeros on the left to six digits, so "91922" becomes 09:19:22
    // and "0" becomes midnight. Seven digits or letters are no such number and pass through
    // unchanged; a blank field ends up empty.
    const struct {
        const char* field;
        const char* shown;
    } cases[] = {
        {"91922", "09:19:22"},    {" 091922 ", "09:19:22"}, {"0", "00:00:00"}, {"235959", "23:59:59"},
        {"09:19:22", "09:19:22"}, {"1234567", "1234567"},   {"ab", "ab"},      {" ", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TRCCommnGrid::TimeText(QString::fromUtf8(c.field)), QString::fromUtf8(c.shown)) << c.field;
}

// In the English session the sides read in English whichever side it is (the sell name
// carries an aligning blank that is not part of the word), and the headers come from the
// key table of the main window's grids.
TEST(EnglishGrids, SidesAndHeadersGoThroughTheTranslation) {
    // Loaded before SetUpGrid, because the headers are checked straight after the columns are set
    // up, with no fill in between.
    TranslationFolder english(kEnglishLType);
    ASSERT_TRUE(english.load());
    TRCCommnGrid logic{[] { return kLines; }};
    TGridModel hold{"AdvGridQueryHold"}, orders{"AdvGridQueryEntrust"};
    ASSERT_TRUE(TRCCommnGrid::SetUpGrid(hold));
    ASSERT_TRUE(TRCCommnGrid::SetUpGrid(orders));
    EXPECT_EQ(orders.Column(orders.ColumnByName("WeaveType")).Header, "Order type");
    EXPECT_EQ(hold.Column(hold.ColumnByName("EntrustBS")).Header, "B/S");
    EXPECT_EQ(hold.Column(hold.ColumnByName("TotalHold")).Header, "持仓量"); // no string in the library
    logic.SetGrid(GridFill::Hold, &hold);
    auto u = positions({{"C2409", "1", 1, 1, 1}, {"C2409", "2", 2, 2, 2}}).open();
    logic.FillGrid(GridFill::Hold, *u, QString());
    EXPECT_EQ(hold.CellByName("EntrustBS", 1), "Buy");
    EXPECT_EQ(hold.CellByName("EntrustBS", 2).trimmed(), "Sell");
    EXPECT_EQ(TBusinessToolKit::TranslatedName(TBusinessToolKit::GetKPName("2")), " Close");
}

// After the fill the subtotals stand in rows 1 and 2. With only one of them left, adding must
// restore the missing one without doubling the other.
TEST_F(HoldGrid, SubtotalRowsAreAddedAndRemovedTogether) {
    fill(GridFill::Hold, positions({{"C2409", "1", 2, 5, 6}, {"SC2409", "2", 1, 3, 3}}));
    hold.RemoveRows(2, 1); // the sell subtotal went away alone
    THoldTotals::AddHoldTotals(hold);
    EXPECT_EQ(rowsLabelled("买持小计"), 1);
    EXPECT_EQ(rowsLabelled("卖持小计"), 1);
    EXPECT_EQ(hold.RowCount(), 5);

    // The sell subtotal now stands in row 1, the usual place of the buy subtotal. Removing rows 1
    // and 2 by position would take the C2409 position with it.
    hold.RemoveRows(1, 1); // now the buy subtotal alone
    THoldTotals::RemoveHoldTotals(hold);
    EXPECT_EQ(rowsLabelled("卖持小计"), 0);
    EXPECT_EQ(hold.RowCount(), 3);
    EXPECT_EQ(hold.CellByName("ContractCode", 1), "C2409");
}

struct RatioCase {
    double equity, margin;
    bool inverted;
    const char* shown;
};

// The plain ratio is margin / equity (2500 / 10000 = 25%), the inverted one equity / margin
// (400%). Plain, equity of 0 or less gives the huge cap. Inverted, such equity gives 0.00% unless
// the margin is 0, and then the cap wins, as the 0 / 0 case shows.
TEST(RiskRatio, BothDirections) {
    const RatioCase cases[] = {
        {0, 1000, false, "99999999.99%"}, {-5, 1000, false, "99999999.99%"}, {1000, 0, false, "0.00%"},
        {10000, 2500, false, "25.00%"},   {-5, 1000, true, "0.00%"},         {0, 1000, true, "0.00%"},
        {0, 0, true, "99999999.99%"},     {1000, 0, true, "99999999.99%"},   {10000, 2500, true, "400.00%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFundGrid::RiskRatioText(c.equity, c.margin, c.inverted), c.shown)
            << c.equity << "/" << c.margin << " " << c.inverted;
}

// This grid has no header row: labels and values alternate by column, and Cell takes the column
// first. The ratios are 50000 / 200000 = 25% and 40000 / 200000 = 20%. Cell (3, 2) adds holding
// profit to closed profit, one pair on each side of the slash: -1200.5 + 1000 and 300 + 2000.
TEST(FundGrid, LabelsAndValuesFollowTheSwitches) {
    TGridModel fund("AdvGridQueryFund");
    TFundGrid::SetUp(fund);
    TFundGrid::SetFundLabels(fund, {true, false, true, false}, false);
    EXPECT_EQ(fund.Cell(0, 6), "交易所风险率");
    EXPECT_EQ(fund.Cell(2, 5), "");
    AnswerBuilder a(1508);
    a.with("rights_balance", 200000.0).with("bail_balance", 50000.0).with("exch_bail_balance", 40000.0)
        .with("real_drop", -1200.5).with("real_drop_float", 300.0).with("hold_profit", 1000.0)
        .with("hold_profit_float", 2000.0).with("frozen_fare", 12.0);
    auto u = a.open();
    TFundGrid::Fill(fund, *u, false);
    EXPECT_EQ(fund.Cell(1, 0), "25.00%");
    EXPECT_EQ(fund.Cell(1, 6), "20.00%");
    EXPECT_EQ(fund.Cell(1, 2), "200,000.00");
    EXPECT_EQ(fund.Cell(3, 0), "-1,200.50/300.00");
    EXPECT_EQ(fund.Cell(3, 2), "-200.50/2,300.00");
    EXPECT_EQ(fund.Cell(3, 5), ""); // fee only with its switch
    // An answer without records leaves the old figures alone. Had this fill recomputed them with
    // the inverted flag, the ratio would read 400.00%.
    AnswerBuilder none(1508);
    none.empty({"rights_balance"});
    auto nu = none.open();
    TFundGrid::Fill(fund, *nu, true);
    EXPECT_EQ(fund.Cell(1, 0), "25.00%");
}

AnswerBuilder transfers(int count, int first) {
    AnswerBuilder a(1012);
    for (int i = 0; i < count; ++i) {
        if (i)
            a.row();
        a.with("entrust_no", first + i).with("occur_balance", 100.0).with("position_str", QString::number(first + i));
    }
    return a;
}

// A page of 500 counts as full, so its last position_str stays in Hint as the cursor for the next
// request. Each page is written in reverse, and a following page goes in above: 501 to 503 take
// rows 1 to 3 and push 500 down to row 4. Passing true starts over and drops the earlier pages.
TEST_F(CommnGrid, TransferPagesGoNewestFirstAndFollowingPagesAbove) {
    TGridModel bank("AdvGridBankReq");
    TRCCommnGrid::SetUpGrid(bank);
    auto p1 = transfers(500, 1).open();
    logic.FillBankRequestGrid(bank, *p1, true);
    ASSERT_EQ(bank.RowCount(), 501);
    EXPECT_EQ(bank.CellByName("SerialNo", 1), "500");
    EXPECT_EQ(bank.CellByName("SerialNo", 500), "1");
    EXPECT_EQ(bank.Hint, "500");
    auto p2 = transfers(3, 501).open();
    logic.FillBankRequestGrid(bank, *p2, false);
    ASSERT_EQ(bank.RowCount(), 504);
    EXPECT_EQ(bank.CellByName("SerialNo", 1), "503");
    EXPECT_EQ(bank.CellByName("SerialNo", 4), "500");
    EXPECT_EQ(bank.Hint, ""); // a short page ends the paging
    auto fresh = transfers(2, 9).open();
    logic.FillBankRequestGrid(bank, *fresh, true);
    EXPECT_EQ(bank.RowCount(), 3);
}

// Records are merged by hedge type: the buy of 4 and the sell of 7, both type "1", share a row
// although another type comes between them. Rows keep the order in which their type first
// appeared.
TEST_F(CommnGrid, LockGridHasOneRowPerHedgeType) {
    TGridModel lock("AdvGrid_LockHold");
    TRCCommnGrid::SetUpGrid(lock);
    AnswerBuilder a(1503);
    a.with("contract_code", "C2409").with("entrust_bs", "1").with("enable_amount", 4).with("hedge_type", "1");
    a.row().with("contract_code", "C2409").with("entrust_bs", "2").with("enable_amount", 2).with("hedge_type", "0");
    a.row().with("contract_code", "C2409").with("entrust_bs", "2").with("enable_amount", 7).with("hedge_type", "1");
    auto u = a.open();
    logic.FillGrid(lock, *u, GridFill::LockHold, {});
    ASSERT_EQ(lock.RowCount(), 3);
    EXPECT_EQ(lock.CellByName("Hedge", 1), "套保");
    EXPECT_EQ(lock.CellByName("BHoldAmount", 1).trimmed(), "4");
    EXPECT_EQ(lock.CellByName("SHoldAmount", 1).trimmed(), "7");
    EXPECT_EQ(lock.CellByName("Hedge", 2), "投机");
    EXPECT_EQ(lock.ColWidth(lock.ColumnByName("Hedge")), 70);
}

// Several contracts in one answer never share a row: one row per contract and hedge type,
// both sides in it, and a second answer replaces the rows of the first.
TEST_F(CommnGrid, LockGridNeverMixesContracts) {
    TGridModel lock("AdvGrid_LockHold");
    TRCCommnGrid::SetUpGrid(lock);
    // Joins the checked columns into one string, so a value that lands in the wrong row or side
    // shows up in a single comparison.
    const auto row = [&](int r) {
        return QStringList{lock.CellByName("EntrustCode", r), lock.CellByName("BHoldAmount", r).trimmed(),
                           lock.CellByName("SHoldAmount", r).trimmed(), lock.CellByName("Hedge", r),
                           lock.CellByName("TodayBuyOpen", r).trimmed()}
            .join(u'|');
    };
    AnswerBuilder a(1503);
    a.with("contract_code", "SR409")
        .with("entrust_bs", "1")
        .with("enable_amount", 10)
        .with("hedge_type", "0")
        .with("today_open_amount", 0);
    a.row()
        .with("contract_code", "cu2409")
        .with("entrust_bs", "2")
        .with("enable_amount", 4)
        .with("hedge_type", "0")
        .with("today_open_amount", 1);
    a.row()
        .with("contract_code", "m2409")
        .with("entrust_bs", "1")
        .with("enable_amount", 5)
        .with("hedge_type", "1")
        .with("today_open_amount", 2);
    a.row()
        .with("contract_code", "SR409")
        .with("entrust_bs", "2")
        .with("enable_amount", 3)
        .with("hedge_type", "0")
        .with("today_open_amount", 0);
    auto u = a.open();
    logic.FillGrid(lock, *u, GridFill::LockHold, {});
    // SR409 comes first and last yet gets one row, so a record must be matched against all rows,
    // not just the latest. A side that was not sent stays blank, as the buy side of cu2409 does,
    // while a sent 0 shows as "0".
    ASSERT_EQ(lock.RowCount(), 4);
    EXPECT_EQ(row(1), "SR409|10|3|投机|0");
    EXPECT_EQ(row(2), "cu2409||4|投机|");
    EXPECT_EQ(row(3), "m2409|5||套保|2");

    AnswerBuilder one(1503);
    one.with("contract_code", "m2409")
        .with("entrust_bs", "1")
        .with("enable_amount", 5)
        .with("hedge_type", "1");
    auto v = one.open();
    logic.FillGrid(lock, *v, GridFill::LockHold, {});
    ASSERT_EQ(lock.RowCount(), 2);
    EXPECT_EQ(row(1), "m2409|5||套保|0");
}

// An independent reader of quoted CSV fields, as a spreadsheet reads them.
std::vector<QStringList> readCsv(const QString& text) {
    // Commas and line ends split only outside quotes, and a doubled quote inside them stands for
    // one. A line is stored when its \r\n is reached, so text after the last \r\n would be
    // dropped.
    std::vector<QStringList> lines;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields << field, field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            fields << field, field.clear();
            lines.push_back(fields), fields.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return lines;
}

// Index 7 is the fee only if the hidden column is left out and the comma in 12,345.60 stays inside
// quotes; otherwise the later fields would shift.
TEST_F(CommnGrid, CsvKeepsEveryColumnInPlaceWhenMoneyHasCommas) {
    TGridModel deals("AdvGridQueryBusin");
    TRCCommnGrid::SetUpGrid(deals);
    deals.HideColumn(deals.ColumnByName("EntrustKP"));
    AnswerBuilder d(1506);
    d.with("futu_business_no", "1").with("contract_code", "C2409").with("futu_business_price", 2400.0)
        .with("frozen_fare", 12345.6).with("entrust_bs", "2");
    auto u = d.open();
    logic.FillGrid(deals, *u, GridFill::Business, {});
    deals.SetCellByName("ContractCode", 1, "a\"b");

    QTemporaryDir dir;
    QString suggested;
    // The callback receives the suggested file name and returns the path to write, standing in for
    // a save dialog.
    const int result = TGridCsvExport::ExportToCsv(deals, [&](const QString& s) {
        suggested = s;
        return dir.filePath("out.csv");
    });
    ASSERT_EQ(result, 1);
    EXPECT_EQ(suggested, "成交查询.csv");
    QFile f(dir.filePath("out.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.endsWith(",\r\n"));
    const auto lines = readCsv(gbk::decode(bytes));
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].size(), 9); // eight shown columns and the empty field after the last ","
    EXPECT_EQ(lines[0][7], "手续费");
    EXPECT_EQ(lines[1][7], "12,345.60");
    EXPECT_EQ(lines[1][2], "a\"b");
    EXPECT_EQ(lines[1][3], " 卖出");

    // An empty path, as from a cancelled dialog, gives 0, and so does a file that cannot be
    // created. A grid that was never filled gives -1 even though a path is offered.
    EXPECT_EQ(TGridCsvExport::ExportToCsv(deals, [](const QString&) { return QString(); }), 0);
    EXPECT_EQ(TGridCsvExport::ExportToCsv(entrust, [](const QString&) { return QString("x"); }), -1);
    EXPECT_EQ(TGridCsvExport::ExportToCsv(deals, [&](const QString&) { return dir.filePath("no/such/dir/x.csv"); }), 0);
}

} // namespace
