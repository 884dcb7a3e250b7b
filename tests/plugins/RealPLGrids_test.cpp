// The profit figures of the real-time profit module on the grid models: which position rows
// take a record, the fund summary's cells with the risk ratio either way, the ratio's
// inverse, and which grid the bridge writes into by the page shown.

#include "ModuleTestSupport.h"

#include "foundation/uBusinessToolKit.h"
#include "foundation/uTranslation.h"
#include "plugins/RealPLGrids.h"

namespace {

// The grid shows the translated name of the side, not its code, so test rows are filled through
// the same lookup and translation instead of a fixed text.
QString side(const char* code) {
    return TranslateText(TBusinessToolKit::GetBSName(QString::fromLatin1(code)), kTransDict);
}

struct HoldRow {
    const char* code;
    const char* bs;
    const char* hedge;
    const char* point; // "" leaves the tick column empty
};

// Row 0 is the header, hence one row more than the data and a start at 1. The profit columns
// aren't touched, so an empty one later means that no record reached the row.
void fillHold(TGridModel& grid, std::initializer_list<HoldRow> rows) {
    grid.SetRowCount(int(rows.size()) + 1);
    int row = 1;
    for (const HoldRow& r : rows) {
        grid.SetCellByName("ContractCode", row, r.code);
        grid.SetCellByName("EntrustBS", row, side(r.bs));
        grid.SetCellByName("HedgeType", row, TranslateText(QString::fromUtf8(r.hedge), kTransDict));
        grid.SetCellByName("ProfitPoint", row, r.point);
        ++row;
    }
}

// Clearing the record first also ends the two texts, as the copies bring no NUL of their own.
// Their length isn't checked, so code and bs must be shorter than their fields. The filter is -1
// for any hedge type, 0 for speculation and 1 for hedge.
TPluginProfit profit(const char* code, const char* bs, double day, double second, int filter, int ticks) {
    TPluginProfit p;
    std::memset(&p, 0, sizeof p);
    std::memcpy(p.ContractCode, code, std::strlen(code));
    std::memcpy(p.EntrustBS, bs, std::strlen(bs));
    p.DayProfit = day;
    p.SecondProfit = second;
    p.HedgeFilter = filter;
    p.ProfitPoint = ticks;
    return p;
}

// Joins three cells of a row into one text: total profit, day profit and ticks. A day profit of
// 1000.5 with a second profit of 200 reads "1,200.50/1,000.50/12", and "//0" is a row no record
// has written to.
QStringList profits(const TGridModel& grid) {
    QStringList out;
    for (int row = 1; row < grid.RowCount(); ++row)
        out << grid.CellByName("HoldProfit", row) + "/" + grid.CellByName("HoldProfit_F", row) + "/" +
                   grid.CellByName("ProfitPoint", row);
    return out;
}

} // namespace

TEST(RealPLGrids, ProfitRecordsReachTheMatchingPositionRows) {
    struct Case {
        const char* name;
        TPluginProfit record;
        QStringList rows;
    };
    // Untouched rows keep their tick cell ("0", or empty in the third row).
    const Case cases[] = {
        {"any hedge type: only the first matching row", profit("SR409", "1", 1000.5, 200, -1, 12),
         {"1,200.50/1,000.50/12", "//0", "//", "//0", "//0"}},
        {"speculation rows, at most two; an empty tick cell stays empty", profit("SR409", "1", -300, 0, 0, -3),
         {"-300.00/-300.00/-3", "//0", "-300.00/-300.00/", "//0", "//0"}},
        {"hedge rows", profit("SR409", "1", 10, 5, 1, 2), {"//0", "15.00/10.00/2", "//", "//0", "//0"}},
        {"the sell side", profit("SR409", "2", 7, 0, -1, 1), {"//0", "//0", "//", "7.00/7.00/1", "//0"}},
        {"a filter of 2 changes nothing", profit("SR409", "1", 7, 0, 2, 1), {"//0", "//0", "//", "//0", "//0"}},
        {"a code in no row changes nothing", profit("ag2412", "1", 7, 0, -1, 1),
         {"//0", "//0", "//", "//0", "//0"}},
    };
    // The grid is built anew for each case, so figures written by one case can't pass for the
    // result of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGridModel grid("AdvGridQueryHold");
        TRCCommnGrid::SetUpGrid(grid);
        // Rows 1, 3 and 5 are speculative buys, row 2 is a hedged buy and row 4 a sale. The
        // speculation filter therefore has three candidates and has to stop after rows 1 and 3,
        // leaving row 5 as it was.
        fillHold(grid, {{"SR409", "1", "投机", "0"},
                        {"SR409", "1", "套保", "0"},
                        {"SR409", "1", "投机", ""},
                        {"SR409", "2", "投机", "0"},
                        {"SR409", "1", "投机", "0"}});
        RealPLGrids::ApplyHoldProfit(grid, {c.record});
        EXPECT_EQ(profits(grid), c.rows);
    }
}

// The inverse is 10000 divided by the percentage: 50 gives 200.00 and 200 gives 50.00. Zero and
// 99999999.99 stand for each other. By the formula 0.01 would give 1000000, yet it is treated like
// zero, as are negative numbers, empty text and words.
TEST(RealPLGrids, InvertRiskRatio) {
    const std::pair<const char*, const char*> cases[] = {
        {"99999999.99%", "0.00%"}, {"0.00%", "99999999.99%"}, {"50%", "200.00%"},   {"50.00%", "200.00%"},
        {"0.005%", "99999999.99%"}, {"0.01%", "99999999.99%"}, {"200%", "50.00%"}, {"风险", "99999999.99%"},
        {"", "99999999.99%"},       {"-5%", "99999999.99%"},
    };
    for (const auto& [text, inverse] : cases)
        EXPECT_EQ(RealPLGrids::InvertRiskRatio(QString::fromUtf8(text)), QString::fromUtf8(inverse)) << text;
}

TEST(RealPLGrids, FundSummaryFillsTheValueCellsWithTheRatioEitherWay) {
    for (const bool inverted : {false, true}) {
        SCOPED_TRACE(inverted);
        TGridModel grid("AdvGridQueryFund");
        TFundGrid::SetUp(grid);
        TFundGrid::SetFundLabels(grid, {true, true, true, true}, inverted);
        // The parts pair up in reverse: the second over the first and the fourth over the third.
        // The last two are the ratios, and inversion changes just these: 50 becomes 200 and 25
        // becomes 400.
        RealPLGrids::ApplyFundSummary(grid, "1.00|2.00|3.00|4.00|5.00|50.00%|25.00%", inverted);
        EXPECT_EQ(grid.Cell(3, 1), "2.00/1.00");
        EXPECT_EQ(grid.Cell(3, 2), "4.00/3.00");
        EXPECT_EQ(grid.Cell(1, 2), "5.00");
        EXPECT_EQ(grid.Cell(1, 0), inverted ? "200.00%" : "50.00%");
        EXPECT_EQ(grid.Cell(1, 6), inverted ? "400.00%" : "25.00%");
    }
    // Without the exchange ratio's label its cell stays; a short text leaves nothing unread.
    TGridModel grid("AdvGridQueryFund");
    TFundGrid::SetUp(grid);
    TFundGrid::SetFundLabels(grid, {true, true, false, true}, false);
    // Two of seven parts are given. The missing ones count as empty, so the second pair shrinks to
    // its bare slash.
    RealPLGrids::ApplyFundSummary(grid, "1|2", false);
    EXPECT_EQ(grid.Cell(3, 1), "2/1");
    EXPECT_EQ(grid.Cell(3, 2), "/");
    EXPECT_EQ(grid.Cell(1, 6), "");
}

TEST_F(ModulesTest, ProfitListGoesIntoThePositionGridShown) {
    install("pl_livepnl");
    modules().RealPL().LoadPlugin();
    for (TGridModel* grid : {&window.hold, &window.holdF})
        fillHold(*grid, {{"SR409", "1", "投机", "0"}});
    TPluginProfitList list{profit("SR409", "1", 100, 20, -1, 4)};
    // The callback is handed the address of this pointer, not of the list, so both have to live
    // until the call returns.
    const TPluginProfitList* holder = &list;
    const ModuleFixture pnl = fixture("pl_livepnl");
    struct Case {
        TTradePage page;
        bool showHold;
        bool hold, holdF;
    };
    // The position page writes to hold, and the order page writes to holdF if positions are shown
    // there. The last case sets the same flag on the fund page, where it has no effect.
    for (const Case& c : {Case{TTradePage::Hold, false, true, false}, Case{TTradePage::Order, true, false, true},
                          Case{TTradePage::Order, false, false, false}, Case{TTradePage::Fund, true, false, false}}) {
        // Without clearing, the 120.00 (100 plus 20) that the first case leaves in hold would make
        // the second case fail.
        for (TGridModel* grid : {&window.hold, &window.holdF})
            grid->SetCellByName("HoldProfit", 1, "");
        // The page changes between calls while the module stays loaded, so the bridge has to
        // choose the grid at each call and not once at loading.
        window.page = c.page;
        window.showHoldOnOrderPage = c.showHold;
        pnl.callBack(&holder, 0, 1);
        EXPECT_EQ(window.hold.CellByName("HoldProfit", 1), c.hold ? "120.00" : "");
        EXPECT_EQ(window.holdF.CellByName("HoldProfit", 1), c.holdF ? "120.00" : "");
    }
}

TEST_F(ModulesTest, FundSummaryGoesIntoTheFundGridOnlyWhereItShows) {
    install("pl_livepnl");
    modules().RealPL().LoadPlugin();
    // The labels are set up inverted to match the operator's setting below. The label of the
    // exchange ratio is needed too, since its cell is filled only where that label is present.
    TFundGrid::SetFundLabels(window.fund, {true, true, true, true}, true);
    window.op.RiskRatioInverted = true;
    const ModuleFixture pnl = fixture("pl_livepnl");
    struct Case {
        TTradePage page;
        int fundHold;
        bool written;
    };
    // The page and FundHold have to agree: the fund page takes the summary at 0 and the position
    // page at 1. Either page with the other value, or the order page, leaves the grid alone.
    for (const Case& c : {Case{TTradePage::Fund, 0, true}, Case{TTradePage::Hold, 1, true},
                          Case{TTradePage::Hold, 0, false}, Case{TTradePage::Fund, 1, false},
                          Case{TTradePage::Order, 0, false}}) {
        // Emptied before each call, or the 200.00% of an earlier case would look like a write in
        // the cases that expect none.
        window.fund.SetCell(1, 0, "");
        window.page = c.page;
        window.op.FundHold = c.fundHold;
        // Inverted, 50.00% becomes 200.00%, and 0.00%, which has no inverse, becomes the ceiling
        // of 99999999.99%.
        QByteArray summary = "1|2|3|4|5|50.00%|0.00%";
        pnl.callBack(summary.data(), summary.size(), 3);
        EXPECT_EQ(window.fund.Cell(1, 0), c.written ? "200.00%" : "");
        if (c.written) {
            EXPECT_EQ(window.fund.Cell(1, 6), "99999999.99%");
        }
    }
}
