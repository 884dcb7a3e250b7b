// The reconnect jobs and the reconnect timer's tick against a scripted bus: attempts and
// their counters, dropped plain requests during a switch, success effects, the automatic
// switch, coalesced requests, and the push link's full re-subscription.

#include "BusFakes.h"
#include "CommTestSupport.h"
#include "SwitchTestSupport.h"
#include "comm/CommRouting.h"
#include "comm/GuiDispatcher.h"
#include "comm/Session.h"
#include "comm/SubscriptionRegistry.h"
#include "comm/uCommThread.h"
#include "comm/uReconnect.h"
#include "platform/IniFile.h"

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>

namespace {

struct ReconnectFixture : ::testing::Test, SwitchClientParts {
    FakeBus bus;
    TSubscriptionRegistry subscriptions;
    std::unique_ptr<TFuturesK3Comm> trade, push;
    std::unique_ptr<TSiteSwitch> sw;
    std::unique_ptr<TReconnect> reconnect;

    void SetUp() override {
        threads.CreateThreads();
        session.updateOperator([](TROperator& op) {
            op.FundAccount = "8001";
            op.BranchNo = "1";
            op.PushLoginName = "8001_H_X_1";
        });
        TCommContext c;
        c.session = &session;
        c.routing = &routing;
        c.mainWindow = &window;
        trade = std::make_unique<TFuturesK3Comm>(c, bus.factory());
        push = std::make_unique<TFuturesK3Comm>(c, bus.factory());
        trade->CreateTradeConnection(); // connections[0]
        push->CreatePushConnection();   // connections[1]
        routing.TradeLinkState = 1;

        TSiteSwitchContext s = switchContext();
        s.subscriptions = &subscriptions;
        sw = std::make_unique<TSiteSwitch>(s);
        sw->SetComms(trade.get(), push.get());
        reconnect = std::make_unique<TReconnect>(*sw);
    }
    void TearDown() override { threads.StopThreads(); }

    ScriptedConnection& tradeConn() { return *bus.connections.at(0); }
    ScriptedConnection& pushConn() { return *bus.connections.at(1); }
    std::vector<std::string> pushSent() {
        std::vector<std::string> out;
        std::lock_guard lock(pushConn().mutex);
        for (const auto& s : pushConn().sent)
            out.push_back(describePushRequest(s.bytes));
        return out;
    }
};

TEST_F(ReconnectFixture, TradeAttemptsTable) {
    const struct Row {
        const char* name;
        bool linkUp, switching;
        const char* request;
        int connectResult; // both tries
        bool ready;
        int connectCalls, countAfter;
        bool upAfter;
    } rows[] = {
        {"link up: nothing", true, false, "Trade", 0, true, 0, 0, true},
        {"connect fails", false, false, "Trade", 1003, false, 2, 1, false},
        {"connected but not ready", false, false, "Trade", 0, false, 1, 1, false},
        {"plain request during a switch is dropped", false, true, "Trade", 0, true, 0, 0, false},
        {"new server after a switch", false, true, "NewTrade", 0, true, 1, 0, true},
        {"plain reconnection", false, false, "Trade", 0, true, 1, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        threads.TradeReconnectThread()->ReconnectCount = 0;
        window.returns.clear();
        switchWindow = RecordingSwitchWindow();
        routing.Links.SetLinkUp(0, row.linkUp);
        routing.SwitchingTradeServer = row.switching;
        ScriptedConnection& conn = tradeConn();
        conn.connectCalls = 0;
        conn.connectResults = {row.connectResult, row.connectResult};
        conn.status = row.ready ? k3sdk::StatusReady : 0;

        reconnect->DoReconnectTrade(row.request);

        EXPECT_EQ(conn.connectCalls, row.connectCalls);
        EXPECT_EQ(reconnect->TradeReconnectCount(), row.countAfter);
        EXPECT_EQ(routing.Links.IsLinkUp(0), row.upAfter);
        const bool succeeded = row.connectCalls > 0 && row.upAfter;
        EXPECT_EQ(switchWindow.menus, succeeded ? 1 : 0);
        EXPECT_EQ(switchWindow.refreshes, succeeded ? 1 : 0);
        EXPECT_EQ(window.returns.size(), succeeded ? 1u : 0u);
        if (succeeded) {
            EXPECT_EQ(window.returns[0].kind, 1);
            EXPECT_EQ(window.returns[0].text, "与交易服务器重新建立连接成功！");
            EXPECT_FALSE(routing.SwitchingTradeServer);
        }
    }
}

TEST_F(ReconnectFixture, TwoFailedAttemptsStartAnAutomaticSwitchOfTheCurrentSite) {
    IniFile ini(dir.filePath("Client.ini"));
    ini.writeInteger("LoginServer", "index", 2);
    const QList<TServerItem> sites = {{"one", "127.0.0.1", 9001}, {"two", "127.0.0.1", 9002}};
    routing.Links.SetLinkUp(0, false);
    routing.Links.SetLinkUp(1, true);
    tradeConn().connectResults = {1003, 1003, 1003, 1003};

    reconnect->DoReconnectTrade("Trade");
    EXPECT_TRUE(reconnect->ReconnectTimerTick(sites));
    EXPECT_FALSE(sw->IsBusy()); // one attempt is not enough
    reconnect->DoReconnectTrade("Trade");
    EXPECT_EQ(reconnect->TradeReconnectCount(), 2);
    EXPECT_TRUE(reconnect->ReconnectTimerTick(sites));
    EXPECT_TRUE(sw->IsBusy()); // the switch thread has no job here; the request waits
    // No second switch while one runs.
    EXPECT_TRUE(reconnect->ReconnectTimerTick(sites));
}

TEST_F(ReconnectFixture, AutomaticSwitchNeedsAListedCurrentSite) {
    const QList<TServerItem> sites = {{"one", "127.0.0.1", 9001}};
    routing.Links.SetLinkUp(1, false);
    threads.PushReconnectThread()->ReconnectCount = 5;
    for (int index : {0, 2, -1}) {
        IniFile(dir.filePath("Client.ini")).writeInteger("LoginServer", "index", index);
        reconnect->ReconnectTimerTick(sites);
        EXPECT_FALSE(sw->IsBusy()) << index;
    }
    routing.Links.SetLinkUp(0, true);
    routing.Links.SetLinkUp(1, true);
    EXPECT_FALSE(reconnect->ReconnectTimerTick(sites)); // both up: the timer stops
}

TEST_F(ReconnectFixture, TickQueuesByTheSwitchFlagsAndNeverPilesUpRequests) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> entered{0};
    tradeConn().onConnect = [&] {
        ++entered;
        released.wait();
    };
    tradeConn().connectResults = {1003, 1003, 1003, 1003, 1003, 1003};
    std::mutex seenMutex;
    std::vector<QString> seen;
    threads.PushReconnectThread()->SetHandler([&](const QString& r) {
        std::lock_guard lock(seenMutex);
        seen.push_back(r);
    });
    reconnect->Install();
    threads.PushReconnectThread()->SetHandler([&](const QString& r) {
        std::lock_guard lock(seenMutex);
        seen.push_back(r);
    });
    routing.Links.SetLinkUp(0, false);
    routing.Links.SetLinkUp(1, false);
    routing.SwitchingPushServer = true;

    reconnect->ReconnectTimerTick({});
    ASSERT_TRUE(pumpUntil([&] { return entered.load() == 1; })); // first attempt holds
    for (int i = 0; i < 5; ++i)
        reconnect->ReconnectTimerTick({}); // one more waits; the rest are the same request
    release.set_value();
    const auto calls = [&] {
        std::lock_guard lock(tradeConn().mutex);
        return tradeConn().connectCalls;
    };
    EXPECT_TRUE(pumpUntil([&] { return calls() >= 4; }));
    // The push thread runs its request on its own time: wait for it before stopping.
    EXPECT_TRUE(pumpUntil([&] {
        std::lock_guard lock(seenMutex);
        return !seen.empty();
    }));
    threads.StopThreads(); // nothing runs on past the promise
    EXPECT_EQ(calls(), 4); // two attempts of two tries each
    std::lock_guard lock(seenMutex);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0], "NewHQ");
}

TEST_F(ReconnectFixture, PushReconnectionSubscribesEverythingAgain) {
    subscriptions.SetOwnAccount("8001", "1");
    subscriptions.ReplaceVisible(TQuoteKind::Contract, {"cu2501", "al2501"});
    subscriptions.ReplaceVisible(TQuoteKind::Combination, {"a2501&b2501"});
    subscriptions.Pin(TQuoteKind::Contract, TSubscriptionRegistry::SplitCodeList("zn2501,cu2501,"));
    subscriptions.Pin(TQuoteKind::Combination, {"c&d"});
    routing.Links.SetLinkUp(1, false);
    routing.PushLinkUp = false;
    pushConn().status = k3sdk::StatusReady;
    threads.PushReconnectThread()->ReconnectCount = 3;

    reconnect->DoReconnectPush("HQ");

    EXPECT_TRUE(routing.Links.IsLinkUp(1));
    EXPECT_TRUE(routing.PushLinkUp);
    EXPECT_EQ(reconnect->PushReconnectCount(), 0);
    EXPECT_EQ(switchWindow.menus, 1);
    EXPECT_EQ(switchWindow.refreshes, 0);
    const std::vector<std::string> expected = {
        "620002/16 *",
        "620002/18 *",
        "620001/16 cu2501,al2501,zn2501",
        "620200 cu2501,al2501,zn2501",
        "620001/18 a2501&b2501,c&d",
        "620201 a2501&b2501,c&d",
        "620001/17 1@8001",
        "620001/19 1@8001",
        "620001/19 1@0",
        "620001/19 0@0",
        "620001/21 1@8001",
    };
    EXPECT_EQ(pushSent(), expected);
    ASSERT_EQ(window.returns.size(), 1u);
    EXPECT_EQ(window.returns[0].text, "与主推服务器重新建立连接成功！");
}

TEST_F(ReconnectFixture, ExtraAccountsAreSubscribedTogetherWithTheOwnTopics) {
    subscriptions.SetOwnAccount("8001", "1");
    subscriptions.AddPushAccount("9001", "2");
    routing.Links.SetLinkUp(1, false);
    pushConn().status = k3sdk::StatusReady;

    reconnect->DoReconnectPush("HQ");

    const std::vector<std::string> expected = {
        "620002/16 *",   "620002/18 *",   "620001/17 1@8001,2@9001", "620001/19 1@8001",
        "620001/19 1@0", "620001/19 0@0", "620001/21 1@8001",
    };
    EXPECT_EQ(pushSent(), expected);
}

TEST_F(ReconnectFixture, PlainPushRequestDuringASwitchIsDropped) {
    routing.Links.SetLinkUp(1, false);
    routing.SwitchingPushServer = true;
    pushConn().status = k3sdk::StatusReady;
    reconnect->DoReconnectPush("HQ");
    EXPECT_EQ(pushConn().connectCalls, 0);
    reconnect->DoReconnectPush("NewHQ");
    EXPECT_EQ(pushConn().connectCalls, 1);
    EXPECT_FALSE(routing.SwitchingPushServer);
}

} // namespace

namespace {

// A reconnection whose success lands while a switch moves the same channel: the switch
// takes the link as down, the reconnection then marks it up, and the switch puts in a new
// connection that was never connected. With the link up and the switch flag cleared, the
// "NewTrade" attempt was dropped as needless and the channel stayed dead behind an "up"
// icon.
TEST_F(ReconnectFixture, ReconnectSuccessDuringAMoveNeverLeavesAnUnconnectedLinkUp) {
    routing.Links.SetLinkUp(0, false);
    routing.Links.SetLinkUp(1, true); // the push channel stays where it is
    session.updateOperator([](TROperator& op) {
        op.TradeServerIP = "127.0.0.1";
        op.TradeServerPort = 17001;
        op.InfoServerIP = "127.0.0.1";
        op.InfoServerPort = 7002;
    });
    ScriptedConnection& old = tradeConn();
    old.status = k3sdk::StatusReady;
    std::future<bool> switching;
    std::atomic<bool> looked{false};
    old.onStatus = [&] {
        if (looked.exchange(true))
            return;
        // The switch runs while the reconnection looks at its result; it may wait for the
        // reconnection, but never longer than this look lasts.
        switching = std::async(std::launch::async, [&] {
            return sw->ApplyServerList(
                parsePlainSiteAnswer(siteAnswerText("127.0.0.1", "17009", "127.0.0.1", "7002")));
        });
        switching.wait_for(std::chrono::milliseconds(300));
    };

    reconnect->DoReconnectTrade("Trade");
    ASSERT_TRUE(switching.valid());
    EXPECT_TRUE(switching.get());
    // Connections 0 and 1 are the trade and the push client's; a moved trade channel adds one.
    ScriptedConnection& current = bus.connections.size() > 2 ? *bus.connections.back() : old;
    if (&current != &old) {
        // The switch went first: the channel waits for its new server's attempt.
        reconnect->DoReconnectTrade("NewTrade");
        EXPECT_EQ(current.connectCalls, 1);
    }
    // Whoever went first, an "up" trade link runs on a connection that was connected.
    EXPECT_TRUE(routing.Links.IsLinkUp(0));
    EXPECT_GE(current.connectCalls, 1);
    EXPECT_FALSE(routing.SwitchingTradeServer);
}

} // namespace

namespace {

// The program ends while an attempt's first try is failing: the reconnect thread is joined
// at shutdown, so a second try of its own connect time-out held the program's end for it.
TEST_F(ReconnectFixture, ShutdownDuringAFailedTryNeverWaitsForASecondTry) {
    routing.Links.SetLinkUp(0, false);
    routing.Links.SetLinkUp(1, false);
    for (const TChannel channel : {TChannel::Trade, TChannel::Push}) {
        const bool trade = channel == TChannel::Trade;
        SCOPED_TRACE(trade ? "trade" : "push");
        ScriptedConnection& conn = trade ? tradeConn() : pushConn();
        TReConnectServerThread* t = trade
                                        ? static_cast<TReConnectServerThread*>(threads.TradeReconnectThread())
                                        : threads.PushReconnectThread();
        conn.connectResults = {1003, 1003};
        conn.onConnect = [t] { t->Terminate(); };

        if (trade)
            reconnect->DoReconnectTrade("Trade");
        else
            reconnect->DoReconnectPush("HQ");

        EXPECT_EQ(conn.connectCalls, 1);
        EXPECT_FALSE(routing.Links.IsLinkUp(trade ? 0 : 1));
    }
}

} // namespace
