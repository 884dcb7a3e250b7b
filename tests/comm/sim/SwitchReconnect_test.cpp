// Site switching and reconnection of the real bus client against simbroker on loopback:
// a switch moves a lost channel to the server the site names; answers without usable
// servers keep the old one; a trade link that simbroker cuts and lets back reconnects; a
// push link that simbroker cuts comes back with every subscription it had.

#include "../BusFakes.h"
#include "../CommTestSupport.h"
#include "../SwitchTestSupport.h"
#include "SimBrokerServer.h"
#include "comm/CommRouting.h"
#include "comm/GuiDispatcher.h"
#include "comm/Session.h"
#include "comm/SubscriptionRegistry.h"
#include "comm/uCommThread.h"
#include "comm/uReconnect.h"
#include "platform/IniFile.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString kAccount = QStringLiteral("80001");

// Lets the system pick a free port and returns its number; the listener closes as the function
// returns. A client that tries the port then finds nobody listening, unless another program has
// taken it meanwhile.
quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// The client side as the main window wires it: session, link state, threads, both bus
// clients, the switch and the reconnection, and a 100 ms stand-in for the reconnect timer.
struct ClientRig : SwitchClientParts {
    // Kept apart from the push client, so the list of subscriptions outlasts a lost link and can
    // be sent again.
    TSubscriptionRegistry subscriptions;
    // The switch is given plain pointers to these two clients and the reconnection a reference to
    // the switch. That fixes the order in which they are built and, reversed, destroyed.
    std::unique_ptr<TFuturesK3Comm> trade, push;
    std::unique_ptr<TSiteSwitch> sw;
    std::unique_ptr<TReconnect> reconnect;
    QList<TServerItem> sites;
    QTimer timer;

    // Takes the three ports separately, so a test can start with dead trade and push servers and
    // still reach a living site.
    ClientRig(quint16 tradePort, quint16 pushPort, quint16 sitePort) {
        threads.CreateThreads();
        session.updateLoginInfo([](TLoginInfo& l) { setFieldText(l.FundAccount, "80001"); });
        // The trade and push addresses go into the operator record because the clients are
        // configured from it below, and because a switch writes the new ports back to it.
        session.updateOperator([&](TROperator& op) {
            op.FundAccount = kAccount;
            op.BranchNo = "1";
            op.TradeServerIP = "127.0.0.1";
            op.TradeServerPort = tradePort;
            op.InfoServerIP = "127.0.0.1";
            op.InfoServerPort = pushPort;
        });
        // The site list is read from a real ini file in the temporary folder. An entry has the
        // form name;address;port, and entry 1 becomes sites[0].
        const QString ini = dir.filePath("Client.ini");
        IniFile(ini).writeInteger("LoginServer", "Count", 1);
        IniFile(ini).writeString("LoginServer", "Server1", QStringLiteral("模拟;127.0.0.1;%1").arg(sitePort));
        IniFile(ini).writeInteger("LoginServer", "index", 1);
        sites = LoadSiteList(IniFile(ini));

        // Both clients share one session, thread set, dispatcher and routing, so the state of both
        // links can be read from routing: link 0 is trade and link 1 is push.
        TCommContext c;
        c.session = &session;
        c.threads = &threads;
        c.dispatcher = &dispatcher;
        c.mainWindow = &window;
        c.routing = &routing;
        trade = std::make_unique<TFuturesK3Comm>(c);
        push = std::make_unique<TFuturesK3Comm>(c);
        const TROperator op = session.operatorRecord();
        trade->SetTradeConfig(op, {});
        push->SetPushConfig(op, {});
        // Nothing is connected yet: the connection is opened later, by connectBoth() or by a
        // switch.
        trade->CreateTradeConnection();
        push->CreatePushConnection();

        TSiteSwitchContext s = switchContext();
        s.subscriptions = &subscriptions;
        s.clientVersion = "1.2.3.4";
        // These limits have to run out well within the 8000 ms that the test with a silent site
        // waits.
        s.queryTimeouts = {2000, 1000, 2000};
        sw = std::make_unique<TSiteSwitch>(s);
        // The switch must know both clients before it is installed and before the reconnection is
        // built on it.
        sw->SetComms(trade.get(), push.get());
        sw->Install();
        reconnect = std::make_unique<TReconnect>(*sw);
        reconnect->Install();

        // The main window's reconnect timer: runs while a link is down.
        timer.setInterval(100);
        // Stopped before the tick and started again only if the tick asks for it, so ticks can't
        // pile up during a slow attempt, and the timer rests once there is nothing left to
        // reconnect.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            timer.stop();
            if (reconnect->ReconnectTimerTick(sites))
                timer.start();
        });
    }
    // The timer and the threads stop first, so no tick or worker can reach an object being freed.
    // Then the users go before what they use: the reconnection, the switch, and last the two
    // clients.
    ~ClientRig() {
        timer.stop();
        threads.StopThreads();
        reconnect.reset();
        sw.reset();
        trade.reset();
        push.reset();
    }

    // Both channels connected as after the login.
    void connectBoth() {
        ASSERT_EQ(trade->ConnectTrade(), 0)
            << trade->GetTradeErrorText(trade->GetTradeLastError()).toStdString();
        ASSERT_EQ(push->ConnectPush(), 0) << push->GetPushErrorText(push->GetPushLastError()).toStdString();
        // A connect call that returns 0 is not enough: the link state is waited for while events
        // are pumped, so later checks start from links that routing knows to be up.
        ASSERT_TRUE(pumpUntil([&] { return routing.Links.IsLinkUp(0) && routing.Links.IsLinkUp(1); }));
        // Set by hand because no login takes place here.
        routing.TradeLinkState = 1;
    }
    // Pumps the GUI thread; a lost link (the callback's StartReconnect) starts the timer.
    bool waitFor(const std::function<bool()>& pred, int ms = 15000) {
        // Turns the count of lost links reported to the window into a running timer. The count is
        // reset first so that one report starts the timer once; while the timer is active a new
        // report stays counted and is picked up on a later pass.
        return pumpUntil(
            [&] {
                if (window.reconnects > 0 && !timer.isActive()) {
                    window.reconnects = 0;
                    timer.start();
                }
                return pred();
            },
            ms);
    }
};

class SwitchReconnectTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::SimBrokerOptions options;
        // With the clock off, simbroker sends no quotes by itself, so the quotes counted later
        // come from an explicit publish.
        options.runMarketClock = false;
        server_ = std::make_unique<sim::SimBrokerServer>(sim::SimConfig::loadDefault(), options);
        QString error;
        // Stops the test here if the server can't start, since every port used later comes from
        // it.
        ASSERT_TRUE(server_->start(&error)) << error.toStdString();
    }
    std::unique_ptr<sim::SimBrokerServer> server_;
};

TEST_F(SwitchReconnectTest, SwitchMovesTheLostChannelsToTheNamedServers) {
    // The client still points at servers that are gone.
    ClientRig rig(closedPort(), closedPort(), server_->sitePort());
    // The rig has connected nothing, so the trade state is set by hand to that of a client already
    // logged in.
    rig.routing.TradeLinkState = 1;
    ASSERT_EQ(rig.sw->RequestSwitch(rig.sites[0], 1), TSwitchRequest::Started);

    // The links can be up before the switch has finished its own work, so the end of the switch is
    // waited for as well.
    ASSERT_TRUE(rig.waitFor(
        [&] { return rig.routing.Links.IsLinkUp(0) && rig.routing.Links.IsLinkUp(1) && !rig.sw->IsBusy(); }));
    pumpFor(50);
    EXPECT_TRUE(rig.sw->Done());
    EXPECT_FALSE(rig.sw->IsBusy());
    const TROperator op = rig.session.operatorRecord();
    // Both ports in the record started as closed ones, so these values can only have come from the
    // site's answer.
    EXPECT_EQ(op.TradeServerPort, server_->tradePort());
    EXPECT_EQ(op.InfoServerPort, server_->pushPort());
    // The account and the client version set in the rig both reach the site in this request.
    EXPECT_EQ(server_->site().lastRequestText(), "|80001|******|1.2.3.4|S");
    // Exactly one connection on each channel: the switch must not leave a second one open beside
    // it.
    EXPECT_EQ(server_->trade().connections().size(), 1u);
    EXPECT_EQ(server_->push().connections().size(), 1u);
    EXPECT_FALSE(rig.routing.SwitchingTradeServer);
    EXPECT_FALSE(rig.routing.SwitchingPushServer);
    EXPECT_EQ(rig.switchWindow.siteNames, std::vector<QString>{"模拟"});
    // The second argument selects the kind of message: success texts are looked for under 1,
    // failures and attempts under 0.
    const std::vector<QString> info = texts(rig.window.returns, 1);
    EXPECT_NE(std::find(info.begin(), info.end(), "切换服务器完成！"), info.end());
    EXPECT_NE(std::find(info.begin(), info.end(), "与交易服务器重新建立连接成功！"), info.end());
    EXPECT_NE(std::find(info.begin(), info.end(), "与主推服务器重新建立连接成功！"), info.end());
    EXPECT_TRUE(texts(rig.window.returns, 0).size() >= 2); // the two "正在尝试切换..." lines
}

TEST_F(SwitchReconnectTest, AnswersWithoutUsableServersKeepTheOldServer) {
    // Each row prepares the shared site server in its own way before a fresh client asks it.
    const struct {
        const char* name;
        std::function<void(SiteServer&)> answer;
    } rows[] = {
        {"refusal", [](SiteServer& s) { s.setRefusal("9.0.0.0", "1", "1", "http://127.0.0.1/"); }},
        {"empty answer", [](SiteServer& s) { s.setPlainAnswer(QByteArray()); }},
        {"bad trade port",
         [this](SiteServer& s) {
             SiteAnswerRows rows = SiteAnswerRows::pointingAt("127.0.0.1", server_->tradePort(), "127.0.0.1",
                                                              server_->pushPort());
             // 70000 is above 65535, the highest port number. The push row is left usable, so this
             // shows that one bad row is enough to reject the whole answer.
             rows.setTrade("交易", "127.0.0.1", "70000");
             s.setAnswer(rows);
         }},
        {"no answer in time", [](SiteServer& s) { s.setFault(SiteServer::Fault::Silent); }},
    };
    // Taken once and kept, because the record is compared with it after each failed switch.
    const quint16 oldTrade = closedPort();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.answer(server_->site());
        ClientRig rig(oldTrade, closedPort(), server_->sitePort());
        rig.routing.TradeLinkState = 1;
        ASSERT_EQ(rig.sw->RequestSwitch(rig.sites[0], 1), TSwitchRequest::Started);
        // Longer than the switch's own limits, so the row in which the site stays silent also ends
        // by itself.
        ASSERT_TRUE(pumpUntil([&] { return !rig.sw->IsBusy(); }, 8000));
        pumpFor(50);
        EXPECT_FALSE(rig.sw->Done());
        // The whole list is compared: one failure message and nothing else, so no attempt to move
        // to a new server was announced.
        EXPECT_EQ(texts(rig.window.returns, 0), std::vector<QString>{"切换服务器失败!"});
        EXPECT_EQ(rig.session.operatorRecord().TradeServerPort, oldTrade);
        EXPECT_FALSE(rig.routing.SwitchingTradeServer);
        EXPECT_TRUE(rig.switchWindow.siteNames.empty());
        // The bad port row does name simbroker's working push server, but an answer that is
        // rejected must not lead to a trade connection either.
        EXPECT_EQ(server_->trade().connections().size(), 0u);
        // The server outlives the row, so a fault that was set would otherwise carry over into the
        // next one.
        server_->site().setFault(SiteServer::Fault::None);
    }
}

TEST_F(SwitchReconnectTest, TradeLinkCutAndLetBackReconnects) {
    ClientRig rig(server_->tradePort(), server_->pushPort(), server_->sitePort());
    rig.connectBoth();
    // Refusal is switched on before the cut. In the other order a fast client could be back before
    // simbroker began to refuse, and no failed attempts would be counted.
    server_->setRefuseConnections(sim::Channel::Trade, true);
    server_->dropConnections(sim::Channel::Trade);

    // Lost: the callback reports it, and the attempts fail while simbroker refuses.
    ASSERT_TRUE(rig.waitFor([&] { return rig.reconnect->TradeReconnectCount() >= 2; }));
    EXPECT_FALSE(rig.routing.Links.IsLinkUp(0));
    // Only the trade channel was cut; its repair must not touch the push link.
    EXPECT_TRUE(rig.routing.Links.IsLinkUp(1));
    const std::vector<QString> errors = texts(rig.window.returns, 0);
    EXPECT_NE(std::find(errors.begin(), errors.end(), "与交易服务器通信中断，正在尝试重连..."), errors.end());

    server_->setRefuseConnections(sim::Channel::Trade, false);
    ASSERT_TRUE(rig.waitFor([&] { return rig.routing.Links.IsLinkUp(0); }));
    // The refresh of the window may come after the link is up, so it has a wait of its own.
    ASSERT_TRUE(rig.waitFor([&] { return rig.switchWindow.refreshes > 0; }));
    // A success resets the count, so the next loss starts counting from zero.
    EXPECT_EQ(rig.reconnect->TradeReconnectCount(), 0);
    EXPECT_EQ(rig.routing.TradeLinkState.load(), 1);
    EXPECT_EQ(server_->trade().connections().size(), 1u);
    const std::vector<QString> info = texts(rig.window.returns, 1);
    EXPECT_NE(std::find(info.begin(), info.end(), "与交易服务器重新建立连接成功！"), info.end());
    // The site named the same server: the automatic switch moved nothing.
    EXPECT_EQ(rig.session.operatorRecord().TradeServerPort, server_->tradePort());
    // A request reaches simbroker over the restored link.
    const std::size_t journal = server_->control().journalSize();
    // An open link alone does not prove that requests pass. The journal size was noted before
    // sending, so any growth counts from here.
    EXPECT_EQ(rig.trade->SendQueryTradeCode(rig.session.loginInfo()).Status, TSendStatus::Sent);
    EXPECT_TRUE(pumpUntil([&] { return server_->control().journalSize() > journal; }));
}

TEST_F(SwitchReconnectTest, PushLinkCutComesBackWithEverySubscription) {
    ClientRig rig(server_->tradePort(), server_->pushPort(), server_->sitePort());
    rig.connectBoth();
    // Fills the registry from its different sources: own and added accounts, visible codes and
    // pinned ones. That makes four contracts and two combinations, all of which must be there
    // again after the cut.
    rig.subscriptions.SetOwnAccount(kAccount, "1");
    rig.subscriptions.AddPushAccount("80002", "1");
    rig.subscriptions.ReplaceVisible(TQuoteKind::Contract, {"SR409", "cu2409"});
    // The list ends in a comma, yet gives just a2409 and m2409: the exact lists checked below
    // leave no room for an empty code.
    rig.subscriptions.Pin(TQuoteKind::Contract, TSubscriptionRegistry::SplitCodeList("a2409,m2409,"));
    rig.subscriptions.ReplaceVisible(TQuoteKind::Combination, {"SPD SR409&SR501"});
    rig.subscriptions.Pin(TQuoteKind::Combination, {"SP a2409&a2501"});
    rig.subscriptions.Restore(*rig.push); // what the login and the price pages subscribed
    // Waits until the first round of requests has reached simbroker, so the cut does not fall in
    // the middle of it.
    ASSERT_TRUE(pumpUntil([&] { return server_->control().requestsOf(620001).size() >= 7; }));

    server_->dropConnections(sim::Channel::Push);
    // The loss must be seen first. Without this step the next wait could find the old link still
    // up.
    ASSERT_TRUE(rig.waitFor([&] { return !rig.routing.Links.IsLinkUp(1); }, 5000));
    ASSERT_TRUE(rig.waitFor([&] { return rig.routing.Links.IsLinkUp(1) && rig.switchWindow.menus > 0; }));
    const auto connections = server_->push().connections();
    ASSERT_EQ(connections.size(), 1u);
    // Simbroker keeps subscriptions per connection, so what is listed under the new id was sent
    // again after the cut.
    const int id = connections[0].connectionId;
    // This is the one list waited for; the others are read straight after it and must have arrived
    // by then.
    ASSERT_TRUE(pumpUntil([&] { return server_->push().subscriptions(id, 21).size() == 1; }));
    // The order of sending is not part of the rule, so lists are compared sorted. Capitals come
    // before small letters, so SR409 precedes a2409, and a blank precedes D, so the SP code
    // precedes the SPD one.
    auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    EXPECT_EQ(sorted(server_->push().subscriptions(id, 16)),
              QStringList({"SR409", "a2409", "cu2409", "m2409"}));
    EXPECT_EQ(sorted(server_->push().subscriptions(id, 18)),
              QStringList({"SP a2409&a2501", "SPD SR409&SR501"}));
    EXPECT_EQ(sorted(server_->push().subscriptions(id, 17)), QStringList({"80001", "80002"}));
    EXPECT_EQ(sorted(server_->push().subscriptions(id, 19)), QStringList({"0", "80001"}));
    EXPECT_EQ(server_->push().subscriptions(id, 21), QStringList({"80001"}));

    // Quotes of the restored subscriptions arrive again, the pinned ones included.
    const std::size_t before = rig.gui.count();
    server_->push().publishAllQuotes();
    ASSERT_TRUE(pumpUntil([&] {
        int quotes = 0;
        for (std::size_t i = before; i < rig.gui.events.size(); ++i)
            quotes += rig.gui.events[i].kind == HandOverEvent::Quote;
        // Four is the number of contract codes, visible and pinned together.
        return quotes >= 4;
    }));
    EXPECT_EQ(server_->push().pushSystemMessage(kAccount, 2, "abc"), 1);
    ASSERT_TRUE(pumpUntil([&] { return rig.routing.Notices.Count() == 1; }));
    // The notice is kept as its number followed directly by its text: 2 and abc give 2abc.
    EXPECT_EQ(rig.routing.Notices.TakeAll(), QStringList({"2abc"}));
}

} // namespace
