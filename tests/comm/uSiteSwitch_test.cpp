// Applying a site's server list to the channels whose link is down, against a scripted
// bus: which channel moves, what the session, the configuration, Client.ini, the reconnect
// queues and the windows see, and that answers without usable servers change nothing.

#include "BusFakes.h"
#include "CommTestSupport.h"
#include "SwitchTestSupport.h"
#include "comm/CommRouting.h"
#include "comm/GuiDispatcher.h"
#include "comm/Session.h"
#include "comm/SiteAnswer.h"
#include "comm/uCommThread.h"
#include "comm/uSiteSwitch.h"
#include "platform/IniFile.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// One switch with its session, scripted bus and threads; fresh for each case.
struct SwitchRig : SwitchClientParts {
    // The members are destroyed in reverse order, so sw goes before the two comms it points to,
    // and those go before the bus whose factory they were given.
    FakeBus bus;
    std::unique_ptr<TFuturesK3Comm> trade, push;
    std::unique_ptr<TSiteSwitch> sw;
    // Guards queued, which both reconnect threads append to while the test thread reads it.
    std::mutex queuedMutex;
    std::vector<QString> queued; // what reached the reconnect threads, "T:" or "P:" first

    SwitchRig() {
        // Site 1 is the starting point: a refused answer must leave this index, and an accepted
        // one replaces it with 3.
        IniFile(dir.filePath("Client.ini")).writeInteger("LoginServer", "index", 1);
        // The threads must exist before the next lines can set handlers on them.
        threads.CreateThreads();
        threads.TradeReconnectThread()->SetHandler([this](const QString& r) { record("T:" + r); });
        threads.PushReconnectThread()->SetHandler([this](const QString& r) { record("P:" + r); });
        // Ports 7001 and 7002 are the servers in use before the switch; the tests recognise a
        // moved channel by 17001 or 17002. TradeCommPwd is a marker for fields a switch must not
        // change.
        session.updateOperator([](TROperator& op) {
            op.FundAccount = "8001";
            op.BranchNo = "1";
            op.TradeServerIP = "127.0.0.1";
            op.TradeServerPort = 7001;
            op.InfoServerIP = "127.0.0.1";
            op.InfoServerPort = 7002;
            op.TradeCommPwd = "keep";
        });
        TCommContext c;
        c.session = &session;
        c.routing = &routing;
        c.mainWindow = &window;
        trade = std::make_unique<TFuturesK3Comm>(c, bus.factory());
        push = std::make_unique<TFuturesK3Comm>(c, bus.factory());
        // Trade connects first, so its original connection is bus.connections.at(0), and push's
        // comes after it.
        trade->CreateTradeConnection();
        push->CreatePushConnection();

        TSiteSwitchContext s = switchContext();
        s.queryTimeouts = {1000, 500, 500};
        sw = std::make_unique<TSiteSwitch>(s);
        // The switch gets plain pointers; the rig keeps ownership of both comms.
        sw->SetComms(trade.get(), push.get());
        sw->SetServerNames("old trade", "old push");
    }
    // The handlers capture this and write to queued, so the threads must end here, before the
    // members are destroyed.
    ~SwitchRig() { threads.StopThreads(); }

    void record(const QString& r) {
        std::lock_guard lock(queuedMutex);
        queued.push_back(r);
    }
    std::vector<QString> queuedNow() {
        // Gives the reconnect threads time to deliver, and does so before taking the lock, which
        // record() needs as well.
        pumpFor(30);
        std::lock_guard lock(queuedMutex);
        std::vector<QString> sorted = queued; // two threads: their order is not fixed
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
    // The site the answer comes from: number 3 of the list.
    void askSite() {
        TServerItem site;
        site.Name = "站点三";
        site.Address = "127.0.0.1";
        site.Port = 9;
        // The switch thread has no job installed here: the request is dropped unrun.
        ASSERT_EQ(sw->RequestSwitch(site, 3), TSwitchRequest::Started);
    }
};

// For cases that need a single rig; the table test below builds one per row itself, so that no row
// sees the state left by another.
struct SwitchFixture : ::testing::Test, SwitchRig {};

TEST(SiteSwitch, ServerListTable) {
    const QString now = "127.0.0.1";
    const struct Row {
        const char* name;
        bool tradeUp, pushUp;
        QByteArray answer;
        // Expected of both ApplyServerList() and Done(). It means the answer was accepted, not
        // that a channel moved: "both up" and "same servers" are done with nothing queued.
        bool done;
        // A new port also stands for a moved channel: the checks below expect the switching flags
        // exactly where 17001 or 17002 appears.
        std::uint16_t tradePort, pushPort; // in the operator record afterwards
        // Must be listed in sorted order, "P:" before "T:", because queuedNow() sorts what it
        // returns.
        std::vector<QString> queued;
        std::vector<QString> errors; // shown as errors, in order
        bool finished;               // "切换服务器完成！" shown
        int newConnections;
    } rows[] = {
        {"both down, new servers",
         false,
         false,
         siteAnswerText(now, "17001", now, "17002"),
         true,
         17001,
         17002,
         {"P:NewHQ", "T:NewTrade"},
         {"正在尝试切换交易服务器...", "正在尝试切换主推服务器..."},
         true,
         2},
        {"same servers",
         false,
         false,
         siteAnswerText(now, "7001", " 127.0.0.1 ", "7002"),
         true,
         7001,
         7002,
         {},
         {},
         false,
         0},
        {"trade up keeps its server",
         true,
         false,
         siteAnswerText(now, "17001", now, "17002"),
         true,
         7001,
         17002,
         {"P:NewHQ"},
         {"正在尝试切换主推服务器..."},
         true,
         1},
        {"both up",
         true,
         true,
         siteAnswerText(now, "17001", now, "17002"),
         true,
         7001,
         7002,
         {},
         {},
         false,
         0},
        {"refusal", false, false, "FALSE#1.5.0.0#1#2#http://up/", false, 7001, 7002, {}, {}, false, 0},
        {"empty", false, false, "  ", false, 7001, 7002, {}, {}, false, 0},
        {"port above 65535",
         false,
         false,
         siteAnswerText(now, "70000", now, "17002"),
         false,
         7001,
         7002,
         {},
         {},
         false,
         0},
        {"port not a number",
         false,
         false,
         siteAnswerText(now, "17001", now, "x1"),
         false,
         7001,
         7002,
         {},
         {},
         false,
         0},
        {"port 0", false, false, siteAnswerText(now, "0", now, "17002"), false, 7001, 7002, {}, {}, false, 0},
        {"no push address",
         false,
         false,
         siteAnswerText(now, "17001", "", "17002"),
         false,
         7001,
         7002,
         {},
         {},
         false,
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SwitchRig rig;
        auto& dir = rig.dir;
        auto& bus = rig.bus;
        auto& session = rig.session;
        auto& routing = rig.routing;
        auto& window = rig.window;
        auto& switchWindow = rig.switchWindow;
        auto& sw = rig.sw;
        // Link 0 is trade and link 1 is push; PushLinkUp is set to agree with link 1.
        routing.Links.SetLinkUp(0, row.tradeUp);
        routing.Links.SetLinkUp(1, row.pushUp);
        routing.PushLinkUp = row.pushUp;
        // The request must come first: it tells the switch which site, number 3, the answer
        // belongs to.
        rig.askSite();
        // Taken after the rig has opened its own two connections, so that the difference below
        // counts only those made by the switch.
        const std::size_t connectionsBefore = bus.connections.size();

        // Called directly on the test thread, with no query to a site. The server list is taken or
        // refused as a whole: with trade port 70000 the push channel stays on 7002 although 17002
        // is usable.
        EXPECT_EQ(sw->ApplyServerList(parsePlainSiteAnswer(row.answer)), row.done);
        EXPECT_EQ(sw->Done(), row.done);
        const TROperator op = session.operatorRecord();
        EXPECT_EQ(op.TradeServerPort, row.tradePort);
        EXPECT_EQ(op.InfoServerPort, row.pushPort);
        EXPECT_EQ(op.TradeCommPwd, "keep"); // the rest of the record is untouched
        // queuedNow() also pumps events for 30 ms, so the window checks that follow see
        // notifications still on their way.
        EXPECT_EQ(rig.queuedNow(), row.queued);
        EXPECT_EQ(texts(window.returns, 0), row.errors);
        EXPECT_EQ(texts(window.returns, 1),
                  row.finished ? std::vector<QString>{"切换服务器完成！"} : std::vector<QString>{});
        EXPECT_EQ(int(bus.connections.size() - connectionsBefore), row.newConnections);
        EXPECT_EQ(routing.SwitchingTradeServer.load(), row.tradePort == 17001);
        EXPECT_EQ(routing.SwitchingPushServer.load(), row.pushPort == 17002);
        // The asked site becomes the current one only when its answer was taken.
        EXPECT_EQ(IniFile(dir.filePath("Client.ini")).readInteger("LoginServer", "index", -1),
                  row.done ? 3 : 1);
        // The name shown is that of the site asked, and a refused answer must not show it.
        EXPECT_EQ(switchWindow.siteNames, row.done ? std::vector<QString>{"站点三"} : std::vector<QString>{});
        EXPECT_EQ(switchWindow.timerOn, row.done ? 1 : 0);
    }
}

TEST_F(SwitchFixture, MovedChannelIsConfiguredForTheNewServerAndNamed) {
    routing.Links.SetLinkUp(0, false);
    // Push is up and its server in the answer is unchanged, so only trade may move.
    routing.Links.SetLinkUp(1, true);
    askSite();
    ASSERT_TRUE(
        sw->ApplyServerList(parsePlainSiteAnswer(siteAnswerText("127.0.0.1", "17001", "127.0.0.1", "7002"))));
    EXPECT_STREQ(trade->Config(TChannel::Trade).GetStringValue("k3sdk", "servers"), "127.0.0.1:17001");
    // The name comes with the server list; it is neither the name of the site asked nor the one
    // the rig set.
    EXPECT_EQ(sw->TradeServerName(), "交易一");
    EXPECT_EQ(sw->PushServerName(), "old push");
    // Exactly one change is reported, trade going down; push must not be mentioned.
    ASSERT_EQ(window.linkChanges.size(), 1u);
    EXPECT_EQ(window.linkChanges[0], std::make_pair(TLinkKind::Trade, false));
    // The replaced connection's loss is expected, and its events are no longer current.
    EXPECT_TRUE(routing.SwitchingTradeServer);
    // Connection 0 is the one the rig opened for trade, before the switch replaced it.
    EXPECT_FALSE(trade->IsCurrentConnection(TChannel::Trade, bus.connections.at(0)));
}

TEST_F(SwitchFixture, SecondRequestWhileBusyIsRefused) {
    TServerItem site{"a", "127.0.0.1", 9};
    // Without Install() the request is never run, so the switch stays busy for the checks that
    // follow.
    EXPECT_EQ(sw->RequestSwitch(site, 1), TSwitchRequest::Started);
    EXPECT_TRUE(sw->IsBusy());
    EXPECT_EQ(sw->RequestSwitch(site, 1), TSwitchRequest::Busy);
    // Port 0 gives Refused even while the switch is busy, so the site is judged before the busy
    // state.
    EXPECT_EQ(sw->RequestSwitch(TServerItem{"b", "127.0.0.1", 0}, 2), TSwitchRequest::Refused);
}

TEST_F(SwitchFixture, SiteThatCannotBeReachedFailsTheSwitchAndClearsBusy) {
    quint16 closedPort = 0;
    {
        // Listening without a port number lets the system choose a free one; leaving the block
        // closes it again, so a connection to it should be turned down.
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        closedPort = server.serverPort();
    }
    // Gives the switch thread its job; without it the request would be dropped and busy would
    // never clear.
    sw->Install();
    routing.Links.SetLinkUp(0, false);
    ASSERT_EQ(sw->RequestSwitch(TServerItem{"gone", "127.0.0.1", closedPort}, 2), TSwitchRequest::Started);
    ASSERT_TRUE(pumpUntil([&] { return !sw->IsBusy(); }));
    // Busy may clear before the window's messages have been delivered, so events are pumped a
    // little longer.
    pumpFor(20);
    EXPECT_FALSE(sw->Done());
    EXPECT_EQ(texts(window.returns, 0), std::vector<QString>{"切换服务器失败!"});
    // Held to the end of the test, since the log may be written from another thread.
    std::lock_guard lock(window.logMutex);
    ASSERT_GE(window.logs.size(), 2u);
    EXPECT_EQ(window.logs[0].text, "切换服务器失败！");
    EXPECT_EQ(window.logs[1].text, "站点 [gone]: 无法连接站点"); // the log speaks one language
    // A failed query leaves the operator record on the old server.
    EXPECT_EQ(session.operatorRecord().TradeServerPort, 7001);
}

TEST_F(SwitchFixture, StoppingTheThreadsEndsAQueryAtOnce) {
    // A listener that accepts and never answers: only the stop can end the query early.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // A copy of the rig's context with long timeouts, so that a query cannot end by timing out
    // within the 3000 ms allowed below.
    TSiteSwitchContext s = sw->Context();
    s.queryTimeouts = {60000, 60000, 60000};
    // The old switch is destroyed before the new one is built, so the two never share the context
    // at the same time.
    sw.reset();
    sw = std::make_unique<TSiteSwitch>(s);
    sw->Install();
    ASSERT_EQ(sw->RequestSwitch(TServerItem{"silent", "127.0.0.1", silent.serverPort()}, 1),
              TSwitchRequest::Started);
    pumpUntil([&] { return silent.hasPendingConnections(); }, 3000);
    // The connection is pending by now; the pause lets the query go on to wait for its answer,
    // which is the state the stop must interrupt.
    pumpFor(100);
    QElapsedTimer timer;
    timer.start();
    // The rig's destructor calls this again, so stopping twice must do no harm.
    threads.StopThreads();
    EXPECT_LT(timer.elapsed(), 3000);
    // The interrupted job must still clear busy on its way out.
    EXPECT_FALSE(sw->IsBusy());
    EXPECT_TRUE(texts(window.returns, 0).empty()); // nothing reported at shutdown
}

} // namespace
