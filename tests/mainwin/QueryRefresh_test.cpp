// The query refresh against simbroker: what each page asks for, the F5 and paging rate
// limits with their warnings, paging by key at the last row, and the export's messages.

#include "ClientAgainstSimbroker.h"

#include "foundation/ui/PromptService.h"
#include "mainwin/QueryRefresh.h"
#include "mainwin/uRCCommnGrid.h"
#include "platform/grid/TGridModel.h"

#include <QTemporaryDir>

namespace {

// Plays the main window for the refresh: the getters answer from plain fields that a test sets,
// and the actions append their name and argument to calls, so a test can check both that a call
// came and in which order.
struct Host : IQueryRefreshHost {
    int ShownPage() const override { return page; }
    bool TradeLinkUp() const override { return linkUp; }
    bool ShowCanWithdrawTicked() const override { return canWithdraw; }
    bool ShowHoldTicked() const override { return showHold; }
    bool HoldByActionTicked() const override { return byAction; }
    int BusinessQueryMode() const override { return businessMode; }
    int FundHold() const override { return fundHold; }
    bool LockDialogShown() const override { return false; }
    bool AgentOrdersOn() const override { return agent; }
    bool ProfitModuleLoaded() const override { return profit; }
    void LayoutPanelsFor(int p) override { calls << QStringLiteral("layout(%1)").arg(p); }
    void TellBatchPageShown(bool shown) override { calls << QStringLiteral("batch(%1)").arg(shown); }
    void ModuleRefresh() override { calls << "module"; }
    void RefreshBankPage() override { calls << "bank"; }
    void RefreshBatchPage() override { calls << "batchRefresh"; }
    void RefreshConditionServer(int p) override { calls << QStringLiteral("condition(%1)").arg(p); }
    void ResetRefreshCount() override { calls << "count0"; }
    int page = 0;
    bool linkUp = true, canWithdraw = false, showHold = true, byAction = false, agent = false, profit = false;
    int businessMode = 0, fundHold = 1;
    QStringList calls;
};

class QueryRefreshAgainstSimbroker : public LoggedInAgainstSimbroker {
protected:
    // Drops what the login itself sent, so the tests count just their own requests.
    void loggedIn() override {
        server->control().clearJournal();
    }
    // Function numbers of the trade requests since the journal was cleared, after a pause
    // long enough for a request too many to arrive.
    QList<int> requests() {
        // The condition is never true, so the pump runs for its full limit. This real pause does
        // not move ticks, which the rate limits are measured by.
        pumpUntil([] { return false; }, 150);
        QList<int> out;
        // The result is grouped by this list and not by arrival: two F5 queries give 1503, 1503,
        // 1504, 1504. A function number missing from the list goes unnoticed, so add new ones
        // here.
        for (int fn : {1503, 1504, 1506, 1508, 404})
            for (std::size_t i = 0; i < server->control().requestsOf(fn).size(); ++i)
                out << fn;
        return out;
    }
    // Joins text and caption with a bar, because the F5 and paging warnings share their text and
    // differ in the caption alone.
    QStringList warnings(const ScriptedPromptService& prompts) const {
        QStringList out;
        for (const auto& p : prompts.prompts())
            out << p.text + "|" + p.caption;
        return out;
    }
    Host host;
    std::int64_t ticks = 1000;
    // Declared after host and ticks, because it reaches both while it lives and members are
    // destroyed in reverse order. The clock is the ticks field, so a test sets the time between
    // two queries exactly.
    TQueryRefresh refresh{session, [this] { return trade.get(); }, host, [this] { return ticks; }};
};

// The limit is 100 ms from the last query that went out. With the first F5 at 1000, the one at
// 1099 is refused with a warning and the one at 1100 passes, so a refused key press does not start
// the wait again.
TEST_F(QueryRefreshAgainstSimbroker, F5SendsOneQuerySetAndASecondWithinTheLimitWarnsOnce) {
    ScriptedPromptService prompts;
    refresh.F5();
    ticks += 99;
    refresh.F5();
    EXPECT_EQ(requests(), QList<int>({1503, 1504}));
    EXPECT_EQ(warnings(prompts), QStringList{"您的查询频率太快了，请减慢按键速度！|操作信息"});
    EXPECT_EQ(server->control().requestsOf(1504)[0].field("position_str"), "99999999");
    EXPECT_EQ(server->control().requestsOf(1504)[0].field("en_entrust_status"), "0123456789CD");
    ticks += 1;
    refresh.F5();
    EXPECT_EQ(requests(), QList<int>({1503, 1503, 1504, 1504}));
    EXPECT_EQ(prompts.prompts().size(), 1);
    // The count is reset by the two F5 presses that sent queries, not by the refused one.
    EXPECT_EQ(host.calls.count("count0"), 2);
}

// Ticks stand still through the whole table, so the expected requests also show that a page change
// is not held back by the F5 limit.
TEST_F(QueryRefreshAgainstSimbroker, EachPageAsksForItsOwnQueries) {
    struct Case {
        int page;
        QList<int> functions;
        const char* hostCall;
    };
    const Case cases[] = {
        {1, {1504}, nullptr},         {2, {1506}, nullptr},        {3, {1508}, nullptr},
        {4, {1503, 1508}, nullptr},   {6, {404}, nullptr},         {7, {}, "bank"},
        {10, {}, "batchRefresh"},     {11, {}, "condition(11)"},   {5, {}, nullptr},
    };
    for (const Case& c : cases) {
        // The journal and the call list are emptied for each case; otherwise the requests of
        // earlier pages would be counted again.
        server->control().clearJournal();
        host.calls.clear();
        host.page = c.page;
        refresh.PageChanged();
        EXPECT_EQ(requests(), c.functions) << c.page;
        if (c.hostCall)
            EXPECT_TRUE(host.calls.contains(c.hostCall)) << c.page;
        // The panels are laid out first and the batch page is told second, on every page in the
        // table; only page 10 reports it as shown.
        EXPECT_EQ(host.calls.value(0), QStringLiteral("layout(%1)").arg(c.page));
        EXPECT_EQ(host.calls.value(1), QStringLiteral("batch(%1)").arg(c.page == 10));
    }
    // The flow asks from cursor "0"; the trade page's mode goes with the deals.
    EXPECT_TRUE(server->control().requestsOf(404).empty()); // journal of the last case only
    server->control().clearJournal();
    host.page = 2;
    host.businessMode = 3;
    refresh.RefreshButton();
    host.page = 0;
    host.canWithdraw = true;
    host.showHold = false;
    host.byAction = true;
    // Moves past the rate limit, so the F5 below is not refused because of the refresh just before
    // it.
    ticks += 1000;
    refresh.F5();
    // With the hold list unticked, a single 1503 is expected from the F5 and this direct query
    // together.
    refresh.QueryHold(QStringLiteral("99999999"));
    ASSERT_EQ(requests(), QList<int>({1503, 1504, 1506}));
    EXPECT_EQ(server->control().requestsOf(1506)[0].field("query_mode"), "3");
    // Ticking the can-withdraw box narrows the status list from 0123456789CD to 027CD.
    EXPECT_EQ(server->control().requestsOf(1504)[0].field("en_entrust_status"), "027CD");
    EXPECT_EQ(server->control().requestsOf(1503)[0].field("action_in"), "1");
}

// Two separate reasons for sending no trade request: the link is down, or agent ordering is on.
// The link is restored before the second half so that agent ordering alone has to stop the
// queries.
TEST_F(QueryRefreshAgainstSimbroker, LinkDownAndAgentOrdersSendNothing) {
    host.linkUp = false;
    refresh.F5();
    refresh.RefreshButton();
    host.linkUp = true;
    host.agent = true;
    // Without this step the F5 could be turned away by the rate limit and the agent case would
    // prove nothing.
    ticks += 1000;
    refresh.F5();
    refresh.PopupRefresh();
    EXPECT_TRUE(requests().isEmpty());
    EXPECT_EQ(host.calls.count("module"), 2);
}

// The grid's Hint carries the cursor of the next page. A paging key on the last row sends it as
// position_str, empties Hint and sets Tag, so the same page cannot be asked for twice.
TEST_F(QueryRefreshAgainstSimbroker, PagingPastAFullPageAsksForTheNextPageOnce) {
    ScriptedPromptService prompts;
    TGridModel grid(QStringLiteral("AdvGridQueryEntrust"));
    TRCCommnGrid::SetUpGrid(grid);
    // Rows count from 0, so with four rows the last one is row 3.
    grid.SetRowCount(4);
    grid.Hint = QStringLiteral("cursor-17");
    grid.SetRow(2);
    EXPECT_FALSE(refresh.PagingKey(grid, Qt::Key_Down)); // not the last row
    grid.SetRow(3);
    EXPECT_FALSE(refresh.PagingKey(grid, Qt::Key_Up));
    EXPECT_TRUE(refresh.PagingKey(grid, Qt::Key_PageDown));
    EXPECT_TRUE(grid.Hint.isEmpty());
    EXPECT_EQ(grid.Tag, TQueryRefresh::kPagingAskedTag);
    ticks += 1000;
    EXPECT_FALSE(refresh.PagingKey(grid, Qt::Key_Down)); // no new cursor yet
    ASSERT_EQ(requests(), QList<int>{1504});
    EXPECT_EQ(server->control().requestsOf(1504)[0].field("position_str"), "cursor-17");

    // A new cursor within 250 ms of the last query: the warning, and no request.
    grid.Hint = QStringLiteral("cursor-18");
    // Paging measures its wait from this F5 too. The F5 goes out at 2000, so the key at 2249 is
    // refused and the one at 2250 accepted.
    refresh.F5();
    ticks += 249;
    EXPECT_FALSE(refresh.PagingKey(grid, Qt::Key_Down));
    // A refused key must leave the cursor in place, or the next page could no longer be asked for.
    EXPECT_EQ(grid.Hint, "cursor-18");
    EXPECT_EQ(warnings(prompts), QStringList{"您的查询频率太快了，请减慢按键速度！|操作提示"});
    ticks += 1;
    EXPECT_TRUE(refresh.PagingKey(grid, Qt::Key_Down));
}

// ExportGrid takes a callback that turns the suggested file name into a path, and returns 1 for
// success, 0 for failure and -1 when the path comes back empty.
TEST(QueryRefreshExport, SuccessFailureAndCancelEachHaveTheirMessage) {
    ScriptedPromptService prompts;
    QTemporaryDir dir;
    TGridModel grid(QStringLiteral("AdvGridQueryBusin"));
    TRCCommnGrid::SetUpGrid(grid);
    EXPECT_EQ(TQueryRefresh::ExportGrid(grid, [](const QString&) { return QString(); }), -1);
    EXPECT_EQ(TQueryRefresh::ExportGrid(grid, [&](const QString& name) { return dir.filePath(name); }), 1);
    // The folder does not exist under the temporary directory, so the file cannot be opened for
    // writing.
    EXPECT_EQ(TQueryRefresh::ExportGrid(grid, [&](const QString&) { return dir.filePath("no/such/folder/x.csv"); }), 0);
    // Three exports but two messages: a cancelled one stays silent.
    ASSERT_EQ(prompts.prompts().size(), 2);
    EXPECT_EQ(prompts.prompts()[0].text, "数据导出成功！");
    EXPECT_EQ(prompts.prompts()[0].kind, PromptService::Kind::Information);
    EXPECT_EQ(prompts.prompts()[1].text, "数据导出失败！");
    EXPECT_EQ(prompts.prompts()[1].kind, PromptService::Kind::Error);
    EXPECT_EQ(prompts.prompts()[1].caption, "系统提示");
}

} // namespace
