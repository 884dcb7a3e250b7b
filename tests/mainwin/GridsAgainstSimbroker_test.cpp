// The grids as the main window shows them, filled from simbroker: an exchange page with the
// market's moving quotes and a highlight, the order grid from real order answers with status
// colours, and the fund grid's labels and values. Each test saves its window's screenshot.

#include "ClientAgainstSimbroker.h"
#include "PushRecordBuilder.h"

#include "comm/AnswerBuilder.h"
#include "comm/IQueryGridSink.h"
#include "comm/uHqCache.h"
#include "mainwin/uEntrustStatusRules.h"
#include "mainwin/uFundGrid.h"
#include "mainwin/uGridStyleFile.h"
#include "mainwin/uRCCommnGrid.h"
#include "mainwin/uRCPriceGrid.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"
#include "support/Screenshot.h"

#include <QFont>

namespace {

// A grid answer as it reached the window, packed again with every field as text.
std::unique_ptr<TBizUnpacker> repack(const ClientTradeWindow::Fill& fill, int funcNo) {
    AnswerBuilder a(funcNo);
    bool first = true;
    for (const auto& row : fill.rows) {
        // The separator goes before each row except the first, so two rows give one row() call and
        // an empty fill gives none.
        if (!first)
            a.row();
        first = false;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            a.with(it.key().toLatin1().constData(), it.value());
    }
    return a.open();
}

// Logs an account in before each test body runs, so the tests can place orders and send queries at
// once through the trade and window members of the base fixture.
class GridsAgainstSimbroker : public ClientAgainstSimbroker {
protected:
    void SetUp() override {
        ClientAgainstSimbroker::SetUp();
        // A fatal failure inside the base SetUp only returns from that function. Without this
        // check the login would still be tried on a half-prepared fixture.
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(loginAndSubscribe(kAccount, kPassword));
    }
    QString kAccount = QStringLiteral("80001");
    QString kPassword = QStringLiteral("111111");
};

// The status colours the main window's preferences give the order grids.
QColor statusColor(const QString& status) {
    // The statuses are compared as whole texts. One that matches none of them, such as 已报, falls
    // through to the blue at the end.
    if (status == QStringLiteral("已成"))
        return QColor(0, 0x80, 0);
    if (status == QStringLiteral("已撤") || status == QStringLiteral("部撤"))
        return QColor(0x80, 0x80, 0x80);
    if (status == QStringLiteral("废单"))
        return QColor(0xFF, 0, 0);
    if (status == QStringLiteral("部成"))
        return QColor(0x80, 0, 0x80);
    return QColor(0, 0, 0xFF);
}

// Brings three orders to three different statuses, queries them back, fills a grid from the answer
// and then applies two order returns to one row. The expected statuses depend on the prices used
// here: SR409 fills at 6360, while CF501 at 15525 stays in the market.
TEST_F(GridsAgainstSimbroker, OrderGridShowsRealOrdersWithStatusColours) {
    const int filled = placeOrder(order("SR409", "1", "1", "6360", "2"));
    const int resting = placeOrder(order("CF501", "2", "1", "15525", "3"));
    ASSERT_GT(filled, 0);
    ASSERT_GT(resting, 0);
    // The withdrawal starts with empty order fields. Only the number of the order to cancel is
    // set, once placeOrder has returned it.
    TEntrustReqParam cancel = order(QString(), QString(), QString(), QString(), QString());
    const int cancelled = placeOrder(order("m2409", "1", "1", "3102", "1"));
    ASSERT_GT(cancelled, 0);
    cancel.EntrustNo = cancelled;
    ASSERT_EQ(trade->SendWithdraw(cancel).Status, TSendStatus::Sent);
    // The withdrawal must have come back before the query goes out, or the answer could still list
    // the third order under its earlier status.
    ASSERT_TRUE(pumpUntil([&] { return window.has(QStringLiteral("sound(withdrawn)")); }));

    window.page = 1;
    // The count is taken before sending, so an order fill that arrived earlier cannot end the wait
    // below.
    const int fillsBefore = window.fillCount(GridFill::QueryEntrust);
    ASSERT_EQ(trade->SendQueryEntrust(query()).Status, TSendStatus::Sent);
    ASSERT_TRUE(pumpUntil([&] { return window.fillCount(GridFill::QueryEntrust) > fillsBefore; }));
    const auto* fill = window.lastFill(GridFill::QueryEntrust);
    ASSERT_NE(fill, nullptr);

    // The contract list as the post-login step loads it: prices take each contract's decimals.
    for (const sim::SimContract& c : server->broker().config().contracts) {
        // The step is converted to double before the division, so a step smaller than one unit
        // keeps its fraction. The decimals shown in the price column depend on it.
        TContractFields f;
        f.ExchType = c.exchange;
        f.ContractCode = c.code;
        f.ContractName = c.name;
        f.PriceStep = double(c.priceStep) / sim::kUnitScale;
        session.appendContractLine(ContractList::formatLine(f));
    }
    TRCCommnGrid logic([this] { return session.contractLines(); });
    TGridModel grid(QStringLiteral("AdvGridQueryEntrust"));
    ASSERT_TRUE(TRCCommnGrid::SetUpGrid(grid));
    auto rows = repack(*fill, 1504);
    logic.FillGrid(grid, *rows, GridFill::QueryEntrust, QString());
    // Row 0 holds the headings, so three answer rows make a grid of four rows, and the loops over
    // orders start at row 1.
    ASSERT_EQ(grid.RowCount(), int(fill->rows.size()) + 1);

    // Statuses are looked up by order number, so the checks do not depend on the order in which
    // the rows were answered.
    QMap<QString, QString> statusOf;
    for (int r = 1; r < grid.RowCount(); ++r)
        statusOf[grid.CellByName("EntrustNo", r)] = grid.CellByName("Status", r);
    EXPECT_EQ(statusOf.value(QString::number(filled)), "已成");
    EXPECT_EQ(statusOf.value(QString::number(resting)), "已报");
    EXPECT_EQ(statusOf.value(QString::number(cancelled)), "已撤");
    for (int r = 1; r < grid.RowCount(); ++r)
        if (grid.CellByName("ContractCode", r) == QLatin1String("SR409"))
            EXPECT_EQ(grid.CellByName("EntrustPrice", r), "6360"); // a step of 1: no decimals

    // An order return for the resting order moves its row on; a late one cannot move it back.
    EXPECT_TRUE(TEntrustStatusRules::UpdateEntrustRow(grid, resting, "C1", "1", QChar('7')));
    // The late return also yields true although the status stays at 部成, so the result does not
    // tell whether the status text changed.
    EXPECT_TRUE(TEntrustStatusRules::UpdateEntrustRow(grid, resting, {}, {}, QChar('2')));
    for (int r = 1; r < grid.RowCount(); ++r)
        if (grid.CellByName("EntrustNo", r) == QString::number(resting))
            EXPECT_EQ(grid.CellByName("Status", r), "部成");

    grid.OnGetCellColor = [](TGridModel& g, int row, int pos, TCellColors& c) {
        // The heading row keeps its own colours.
        if (row < 1)
            return;
        // The column's Tag, not its position, selects the rule, so the colours follow a column
        // that is moved. Tag 9 is coloured by status; tags 3 and 4 turn dark red for a text
        // containing 买 and green for one containing 卖.
        const int tag = g.Column(pos).Tag;
        const QString text = g.Cell(pos, row);
        if (tag == 9)
            c.FontColor = statusColor(text);
        else if ((tag == 3 || tag == 4) && text.contains(QStringLiteral("买")))
            c.FontColor = QColor(0x80, 0, 0);
        else if ((tag == 3 || tag == 4) && text.contains(QStringLiteral("卖")))
            c.FontColor = QColor(0, 0x80, 0);
        // The striping sets only the background, so it combines with the font colour chosen above.
        if (row % 2 == 0)
            c.Brush = QColor(0xF5, 0xF5, 0xF5);
    };
    TGridStyleFile::LoadGridStyle(grid, accountFolder.path(), {});
    TGridView view(&grid);
    view.resize(1490, 110);
    view.show();
    qmtest::SaveScreenshot(view, "mainwin_order_grid_status_colours");
}

// Sends one fund query and fills the fund grid from its answer: first the layout, then the labels,
// then the values.
TEST_F(GridsAgainstSimbroker, FundGridShowsTheAccountsFunds) {
    window.page = 3;
    ASSERT_EQ(trade->SendQueryFund(query()).Status, TSendStatus::Sent);
    ASSERT_TRUE(pumpUntil([&] { return window.lastFill(GridFill::Fund) != nullptr; }));
    TGridModel fund(QStringLiteral("AdvGridQueryFund"));
    TFundGrid::SetUp(fund);
    TFundGrid::SetFundLabels(fund, {true, true, true, false}, false);
    auto rows = repack(*window.lastFill(GridFill::Fund), 1508);
    TFundGrid::Fill(fund, *rows, false);
    // Cell takes the column first and the row second. Row 0 is already a value row here, unlike in
    // the order grid, and its value in column 1 is a percentage.
    EXPECT_TRUE(fund.Cell(1, 0).endsWith('%'));
    EXPECT_NE(fund.Cell(1, 2), "");
    TRCPriceGrid colours(nullptr);
    // The callback refers to colours, so it may run only while that object exists. The view that
    // paints through it is declared later and is therefore destroyed first.
    fund.OnGetCellColor = [&](TGridModel& g, int r, int p, TCellColors& c) { colours.FundGridGetCellColor(g, r, p, c); };
    fund.ShowGridLines = true;
    TGridView view(&fund);
    view.resize(560, 7 * 19 + 4);
    view.show();
    qmtest::SaveScreenshot(view, "mainwin_fund_grid");
}

// Drives the simulated market directly, without a server or a login, and passes its quotes to the
// grid logic by hand.
TEST(ExchangePage, MovingQuotesFromSimbrokersMarketWithAHighlight) {
    const sim::SimConfig config = sim::SimConfig::loadDefault();
    sim::SimMarket market(config, config.server.seed, 500, 1);
    market.start(0);
    THqCache cache;
    // The grid logic reads its time from this variable through the callback, so the age of a
    // highlight depends on the steps below and not on how fast the test runs.
    std::uint32_t tick = 1000;
    TRCPriceGrid logic(&cache, [&] { return tick; });
    TGridModel grid(QStringLiteral("AdvGridPrice_ZZ"));
    logic.SetGrid(1, &grid);
    logic.SetActivePage(1);
    std::vector<std::pair<QString, QString>> codes;
    for (const auto& c : config.contracts)
        if (c.exchange == QLatin1String("F1"))
            codes.emplace_back(c.code, c.name);
    logic.LoadCodes(grid, 1, codes);
    // The form's look: black, bold yellow Tahoma, navy current row, maroon grid lines.
    QFont bold(QStringLiteral("Tahoma"), 9);
    bold.setBold(true);
    for (int pos = 0; pos < grid.ColCount(); ++pos) {
        grid.Column(pos).Font = bold;
        grid.Column(pos).FontColor = Qt::yellow;
    }
    grid.Color = Qt::black;
    grid.FontColor = Qt::yellow;
    grid.GridLineColor = QColor(0x80, 0, 0);
    grid.RowOutline = true;
    logic.UseHQFlash = true;
    logic.FlashShowTime = 150; // the last step's changes only

    qint64 now = 0;
    for (int step = 0; step < 40; ++step) {
        // The market and the grid have separate clocks: each step moves the market by 500 and the
        // grid by 100.
        now += 500;
        tick += 100;
        for (const QString& code : market.tick(now).quotes) {
            const THqRecord r = sim::makeHqRecord(*market.quote(code));
            // The cache is updated before the logic is told, so a lookup made while the quote is
            // handled finds this record and not the previous one.
            cache.StoreQuote(r);
            // This QByteArray constructor copies the bytes, so the handed-over data does not
            // depend on the loop's local record.
            logic.HandOverQuote(QByteArray(reinterpret_cast<const char*>(&r), sizeof r));
        }
    }
    // After 40 steps the time is 5000 and becomes 5100 here. Changes of the last step are 100 old,
    // within the 150 allowed; those of the step before are 200 old and have expired.
    tick += 100; // the last step's changes are still highlighted
    logic.RefreshHighlights(grid);
    int highlighted = 0;
    for (int r = 1; r < grid.RowCount(); ++r) {
        EXPECT_NE(grid.CellByName("CurrentPrice", r), "-") << r;
        // The comparison counts as 0 or 1, so the sum is the number of rows whose price cell has
        // the highlight colour.
        highlighted += grid.CellColors(r, grid.ColumnByName("CurrentPrice")).Brush == logic.HighlightColor;
    }
    EXPECT_GT(highlighted, 0);
    grid.SetRow(3);
    TGridView view(&grid);
    // The height follows the number of contracts: ten of them would give 24 + 190 + 6 = 220
    // pixels.
    view.resize(1200, 24 + int(codes.size()) * 19 + 6);
    view.show();
    qmtest::SaveScreenshot(view, "mainwin_exchange_page_quotes");
}

} // namespace
