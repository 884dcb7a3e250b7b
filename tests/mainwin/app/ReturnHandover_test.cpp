// The return hand-over's rules by trade page: what each return changes in place, what it asks
// the server for again, the profit module's funds, the sound, and the positions of a contract
// on a positions grid.

#include "ReturnHandover.h"

#include "comm/uPushRecords.h"
#include "mainwin/UserPreferences.h"
#include "mainwin/uRCCommnGrid.h"
#include "platform/Gbk.h"
#include "platform/grid/TGridModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Copies the record's memory as it lies, so it suits only plain records without pointers or owning
// members. The result holds its own copy and outlives the local record it was made from.
template <class Record> QByteArray bytesOf(const Record& r) {
    return QByteArray(reinterpret_cast<const char*>(&r), sizeof r);
}

QByteArray orderReturn(std::int32_t no, char status) {
    TEntrustReturn r;
    // Zeroes the whole record, padding included, so every field not set below has a known value
    // and text fields are empty.
    std::memset(&r, 0, sizeof r);
    r.EntrustNo = no;
    r.EntrustStatus = status;
    r.WithdrawAmount = 1;
    gbk::toField(r.LocalNo, sizeof r.LocalNo, QStringLiteral("L7"));
    return bytesOf(r);
}

// Contract, side and direction are fixed because the hint text is built from them; the price of
// 3512 appears there as 3512.000.
QByteArray dealReturn(std::int32_t no, char status, double lots) {
    TBusinessReturn r;
    std::memset(&r, 0, sizeof r);
    r.EntrustNo = no;
    r.EntrustStatus = status;
    r.BusinessAmount = lots;
    r.BusinessPrice = 3512;
    r.FundAccount = 80001;
    gbk::toField(r.ContractCode, sizeof r.ContractCode, QStringLiteral("SR409"));
    gbk::toField(r.EntrustBsName, sizeof r.EntrustBsName, QStringLiteral("买入"));
    gbk::toField(r.FuturesDirectionName, sizeof r.FuturesDirectionName, QStringLiteral("开仓"));
    return bytesOf(r);
}

// The hand-over reads page, showHold, fundHold and profitModule through callbacks, so a test
// changes them between returns without building it again. Whatever it does outwards is appended to
// calls, which makes the order of the actions testable too.
struct Handover : ::testing::Test {
    TUserPreferences preferences;
    TGridModel book{"AdvGridEntrust"};
    TGridModel query{"AdvGridQueryEntrust"};
    int page = 0;
    bool showHold = false;
    bool profitModule = false;
    int fundHold = 0;
    QStringList calls;
    // Declared last and so destroyed first, while the preferences, grids and call list its
    // callbacks refer to still exist.
    std::unique_ptr<TReturnHandover> handover;

    void SetUp() override {
        // Both grids get the same order 17, so a test can tell which of them a return changed.
        // SetUpGrid comes first, as the cells are addressed by column name. With two rows, the
        // order sits in row 1.
        for (TGridModel* grid : {&book, &query}) {
            ASSERT_TRUE(TRCCommnGrid::SetUpGrid(*grid));
            grid->SetRowCount(2);
            grid->SetCellByName("EntrustNo", 1, "17");
            grid->SetCellByName("Status", 1, QStringLiteral("已报"));
            grid->SetCellByName("EntrustAmount", 1, "5");
            grid->SetCellByName("RealAmount", 1, "0");
        }
        // Builds a callback that records a fixed name. The name is captured by value, because the
        // argument is gone by the time the callback runs.
        const auto note = [this](const QString& call) { return [this, call] { calls << call; }; };
        // The parts are matched by position. Several neighbours have the same signature, such as
        // the two taking a cursor, so swapping them would compile and merely record the wrong
        // name. Pages other than 0 and 1 have no grid here.
        handover = std::make_unique<TReturnHandover>(TReturnHandover::Parts{
            preferences, [this] { return page; },
            [this](int p) { return p == 0   ? &book
                                   : p == 1 ? &query
                                            : nullptr; }, [] { return nullptr; },
            [] { return QStringList{}; }, [] { return true; }, [this] { return showHold; },
            [this] { return fundHold; }, [this] { return profitModule; }, note("Recalculate"),
            [this](int kind, const QString& text) { calls << QStringLiteral("Hint%1 ").arg(kind) + text; },
            [this](const QByteArray&) { calls << "ContinueOrder"; },
            [this](const QByteArray&) { calls << "ContinueDeal"; }, note("PageRefresh"),
            [this](const QString& cursor) { calls << "QueryEntrust " + cursor; },
            [this](const QString& cursor) { calls << "QueryBusiness " + cursor; }, note("QueryHold"),
            note("QueryFund"), [this](QChar status) { calls << QStringLiteral("Sound ") + status; }});
    }
    // The calls without the hint texts, which have their own tests.
    QStringList actions() const {
        // Relies on the hint callback writing "Hint" in front of its entries; no other recorded
        // name may begin that way.
        QStringList out;
        for (const QString& c : calls)
            if (!c.startsWith(QLatin1String("Hint")))
                out << c;
        return out;
    }
};

TEST_F(Handover, OrderReturnsByPage) {
    // The expected strings fix the order of the calls as well as their presence: the sound comes
    // after a page refresh or positions query, but before the query for a missing order.
    const struct {
        int page;
        bool showHold;
        int entrustNo;
        char status;
        const char* actions;
    } cases[] = {
        {0, false, 17, '6', "ContinueOrder|Sound 6"},                       // in place
        {0, true, 17, '2', "ContinueOrder|QueryHold|Sound 2"},              // positions under the book
        {1, false, 99, '2', "ContinueOrder|Sound 2|QueryEntrust 99999999"}, // no row: asked again
        {2, false, 17, '6', "ContinueOrder|Sound 6"},                       // the deals page: nothing
        {3, false, 17, '6', "ContinueOrder|PageRefresh|Sound 6"},
        {4, true, 17, '7', "ContinueOrder|PageRefresh|Sound 7"},
    };
    for (const auto& c : cases) {
        // Marks the failing case by number: page 1 with order 99 gives 1099, page 4 with order 17
        // gives 4017.
        SCOPED_TRACE(c.page * 1000 + c.entrustNo);
        // Only the call list is cleared. The grid rows keep what earlier cases did to them, which
        // the checks after the loop depend on.
        calls.clear();
        page = c.page;
        showHold = c.showHold;
        handover->EntrustReturn(orderReturn(c.entrustNo, c.status), QStringLiteral("09:30:05 007 ->"));
        EXPECT_EQ(actions().join('|'), QString::fromLatin1(c.actions));
    }
    // The book's row was cancelled by the first case and then got a return with status 2 in the
    // second. It must still read as cancelled, so the later return does not take it back.
    EXPECT_EQ(book.CellByName("Status", 1), QStringLiteral("已撤"));
    EXPECT_EQ(query.CellByName("Status", 1), QStringLiteral("已报")) << "the row of a page not shown stays";
}

TEST_F(Handover, OrderReturnTextGoesToTheHintLineOnlyForStatusesThatHaveOne) {
    handover->EntrustReturn(orderReturn(17, '2'), QStringLiteral("09:30:05 007 ->"));
    handover->EntrustReturn(orderReturn(17, '7'), QStringLiteral("09:30:06 007 ->"));
    QStringList hints = calls.filter(QStringLiteral("Hint"));
    // Two returns went in and one hint came out: status 2 has a text, status 7 has none.
    ASSERT_EQ(hints.size(), 1);
    // "Hint0 " comes from the recording callback, with 0 as the kind. The time is the prefix
    // handed in, and 17 and L7 come from the record.
    EXPECT_EQ(hints[0], QStringLiteral("Hint0 09:30:05 007 ->委托号：[17] 下单成功：[本地单号：L7]"));
}

TEST_F(Handover, DealUpdatesTheRowAndTheDealsPageAsksForItsNewRow) {
    page = 1;
    // Two lots dealt on an order for 5 with 0 done so far: the done amount becomes 2 and the
    // status partly filled. The row is at hand, so no query follows.
    handover->BusinessReturn(dealReturn(17, '7', 2), QStringLiteral("09:31:00 000 ->"));
    EXPECT_EQ(query.CellByName("RealAmount", 1), "2");
    EXPECT_EQ(query.CellByName("Status", 1), QStringLiteral("部成"));
    EXPECT_EQ(actions().join('|'), QStringLiteral("ContinueDeal|Sound 7"));
    ASSERT_EQ(calls.filter(QStringLiteral("Hint")).size(), 1);
    EXPECT_TRUE(calls.filter(QStringLiteral("Hint"))[0].contains(
        QStringLiteral("SR409,买入,开仓,成交价格：3512.000,数量：2,")))
        << calls.join('\n').toStdString();

    calls.clear();
    // The deals page has no grid in this fixture, and a new deal is a new row anyway, so the
    // server is asked for it.
    page = 2;
    handover->BusinessReturn(dealReturn(17, '8', 3), QStringLiteral("09:31:01 000 ->"));
    EXPECT_EQ(actions().join('|'), QStringLiteral("ContinueDeal|Sound 8|QueryBusiness 99999999"));
}

TEST_F(Handover, ProfitModuleGetsFundsUnlessThePageBringsThem) {
    profitModule = true;
    const struct {
        int page;
        // The fund setting makes a difference on page 4 only: 0 there still needs the query, 1
        // does not. Page 3 goes without the query even at 0, and page 2 asks for it even at 1.
        int fundHold;
        bool funds;
    } cases[] = {{0, 0, true}, {2, 1, true}, {3, 0, false}, {4, 0, true}, {4, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page * 10 + c.fundHold);
        page = c.page;
        fundHold = c.fundHold;
        calls.clear();
        // Three returns for each case, with the list cleared in between: status D and a deal ask
        // for funds by the table, status 2 does not on any page.
        handover->EntrustReturn(orderReturn(17, 'D'), QString());
        EXPECT_EQ(calls.contains("QueryFund"), c.funds);
        calls.clear();
        handover->EntrustReturn(orderReturn(17, '2'), QString());
        EXPECT_FALSE(calls.contains("QueryFund")) << "an accepted order frees no money";
        calls.clear();
        handover->BusinessReturn(dealReturn(17, '8', 1), QString());
        EXPECT_EQ(calls.contains("QueryFund"), c.funds);
        // The recalculation is expected for every case, whether or not the funds are queried.
        EXPECT_TRUE(calls.contains("Recalculate"));
    }
}

TEST_F(Handover, WithoutAnOrderPanelDealsAskForNoFigures) {
    // The figures are asked for once after a burst, and only for a panel that shows them.
    page = 2;
    for (int i = 0; i < 3; ++i)
        handover->BusinessReturn(dealReturn(17, '7', 1), QString());
    // Still pending right after the burst: the figures are put off, not handled within each
    // return.
    EXPECT_TRUE(handover->FiguresPending());
    QElapsedTimer waited;
    waited.start();
    // The pending state ends only while events are processed, so the loop has to pump them; two
    // seconds is the limit that keeps a failure from hanging the test.
    while (handover->FiguresPending() && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // profitModule and showHold are both false here, so the delayed step must end without a query
    // for funds or positions.
    EXPECT_FALSE(calls.contains("QueryFund"));
    EXPECT_FALSE(calls.contains("QueryHold"));
}

TEST(HoldAmounts, ClosableLotsOfOneContractBySideWithoutSubtotals) {
    TGridModel grid("AdvGridQueryHold");
    ASSERT_TRUE(TRCCommnGrid::SetUpGrid(grid));
    // Six rows for five entries: the data starts at row 1, hence the r + 1 below.
    grid.SetRowCount(6);
    const char* rows[][3] = {{"m2409", "买入", "5"},
                             {"M2409", "卖出", "3"},
                             {"m2409", "买入", "2"},
                             {"m2501", "买入", "7"},
                             {"买持小计", "", "14"}};
    for (int r = 0; r < 5; ++r) {
        grid.SetCellByName("ContractCode", r + 1, QString::fromUtf8(rows[r][0]));
        grid.SetCellByName("EntrustBS", r + 1, QString::fromUtf8(rows[r][1]));
        grid.SetCellByName("TotalEnable", r + 1, QString::fromUtf8(rows[r][2]));
    }
    // Bought 5 + 2 = 7 and sold 3. The sold row is spelled M2409, so the code is compared without
    // regard to case. The subtotal of 14 has its label in the contract column and is not added.
    EXPECT_EQ(TReturnHandover::HoldAmountsOf(grid, QStringLiteral("m2409")), std::make_pair(7LL, 3LL));
    EXPECT_EQ(TReturnHandover::HoldAmountsOf(grid, QStringLiteral("m2501")), std::make_pair(7LL, 0LL));
    // A contract without a row gives zero on both sides.
    EXPECT_EQ(TReturnHandover::HoldAmountsOf(grid, QStringLiteral("y2409")), std::make_pair(0LL, 0LL));
}

} // namespace
