/*
 * Starts a simulated broker inside the test process, connects a trade and a push client to it and
 * logs in, so that a test begins with working links. Answers come from the clients' worker threads
 * through the dispatcher to the recorder gui, whose handler passes them to the reply processor or,
 * for condition records, to the condition plug-ins. Requests of the plug-ins go the other way,
 * through bus to the trade client. Members are built in the order they are declared and hold
 * references to one another, so that order matters as much as the steps of SetUp and TearDown.
 */
#pragma once
// The plug-ins wired into the client's real bus clients, worker threads and reply processor
// against an embedded simbroker on loopback, logged in as a test account: the condition
// plug-ins and the module plug-ins over the fixtures, as the main window wires them.

#include "CommTestSupport.h"
#include "ModuleTestSupport.h"
#include "ReplyTestSupport.h"
#include "TradeAnswerFakes.h"

#include "SimBrokerServer.h"

#include "comm/GuiDispatcher.h"
#include "comm/Session.h"
#include "comm/uCommThread.h"
#include "comm/uFuturesK3Comm.h"
#include "comm/uPreParePack.h"
#include "comm/uRCTradeProc.h"
#include "comm/uRecvLogin.h"
#include "comm/uReqParams.h"

#include <QDateTime>

// Milliseconds a wait may last before it counts as failed. It is an upper limit for slow machines,
// not a delay.
inline constexpr int kDeadlineMs = 5000;

// The folder is a constructor argument because the plug-in hosts are members built from it, before
// SetUp runs. A derived fixture that needs other plug-ins has to pass its folder here.
class PluginsAgainstSimbroker : public ::testing::Test {
protected:
    // The program folder the plug-ins are loaded from: the fixtures unless a test names another.
    explicit PluginsAgainstSimbroker(QString folder = QStringLiteral(QM_PLUGIN_FIXTURES))
        : pluginFolder(std::move(folder)) {}

    // A failed ASSERT leaves SetUp at once; the test body is then skipped but TearDown still runs,
    // so it may find later members unset.
    void SetUp() override {
        sim::SimBrokerOptions options;
        options.runMarketClock = false;
        // The broker takes its time from now_, which stands at 10:00 on 2 September 2024 until a
        // test stores another value, so results don't depend on the day the tests run.
        options.clock = [this] { return now_.load(); };
        server = std::make_unique<sim::SimBrokerServer>(sim::SimConfig::loadDefault(), options);
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();

        threads = std::make_unique<TRCThreadManager>(dispatcher, gui, TextScrambler{});
        threads->CreateThreads();
        // What the main window's hand-over does with answers and condition records.
        gui.onEvent = [this](const HandOverEvent& e) {
            if (e.kind == HandOverEvent::Answer) {
                // Noted before processing, so a number in answered means the client got that
                // answer for itself. Tests rely on its absence to show that an answer went to a
                // plug-in alone.
                answered.push_back(e.funcNo);
                replies.ProcessAnswerBody(e.funcNo, e.status, e.time, e.bytes, e.marker);
            }
            else if (e.kind == HandOverEvent::Condition)
                plugins.HandOverConditionRecord(e.bytes);
        };

        session.setLoginResultReceiver(&loginDialog);
        TROperator op;
        op.BranchNo = QStringLiteral("1");
        op.FundAccount = kAccount;
        op.ClientIP = QStringLiteral("127.0.0.1");
        op.MacAddress = QStringLiteral("00AABBCCDDEE");
        op.TradeServerIP = op.InfoServerIP = QStringLiteral("127.0.0.1");
        // Both ports are asked of the running server, so it has to be started before this record
        // is filled.
        op.TradeServerPort = server->tradePort();
        op.InfoServerPort = server->pushPort();
        session.updateOperator([&](TROperator& own) { own = op; });

        TCommContext c;
        c.session = &session;
        c.threads = threads.get();
        c.dispatcher = &dispatcher;
        c.mainWindow = &window;
        c.plugins = &plugins;
        c.routing = &routing;
        c.replies = &replies;
        trade = std::make_unique<TFuturesK3Comm>(c, TBusFactory::Library());
        push = std::make_unique<TFuturesK3Comm>(c, TBusFactory::Library());
        loginHandler = std::make_unique<TRecvLogin>(replies, session);
        trade->SetTradeConfig(op, {});
        push->SetPushConfig(op, {});
        trade->CreateTradeConnection();
        push->CreatePushConnection();
        ASSERT_EQ(trade->ConnectTrade(), 0);
        ASSERT_EQ(push->ConnectPush(), 0);
        // A return of 0 from the connect calls isn't enough to go on: the login waits until both
        // link flags are up.
        ASSERT_TRUE(pumpUntil([&] { return routing.Links.IsLinkUp(0) && routing.Links.IsLinkUp(1); }, kDeadlineMs));

        const QString station = session.stationText();
        session.updateLoginInfo([&](TLoginInfo& l) {
            setFieldText(l.FundAccount, kAccount);
            setFieldText(l.Password, kPassword);
            setFieldText(l.Station, station);
        });
        ASSERT_EQ(trade->SendLogin(session.loginInfo()).Status, TSendStatus::Answered);
        ASSERT_TRUE(pumpUntil([&] { return !loginDialog.lParams(WM_LOGIN_RESULT).empty(); }, kDeadlineMs));
        // Compares the whole list, so a second login result that has already arrived fails as well
        // as a result other than 0.
        ASSERT_EQ(loginDialog.lParams(WM_LOGIN_RESULT), std::vector<std::intptr_t>{0});
        host.op = session.operatorRecord();
        host.login = session.loginInfo();
    }

    // Plug-ins go first, while the clients and threads they may still use exist. The clients
    // follow, then the worker threads, and the server goes last so that it outlives its
    // connections. The null checks cover a SetUp that ended early.
    void TearDown() override {
        modules.Host().UnloadPluginModule(QString::fromUtf8(TModuleHost::kClearAll));
        modules.RealPL().UnloadPlugin();
        modules.Batch().UnloadPlugin();
        plugins.Unload();
        modules.AutoCode().UnloadPlugin();
        trade.reset();
        push.reset();
        if (threads)
            threads->StopThreads();
        if (server)
            server->stop();
    }

    void subscribeAccount(int subType) {
        // Earlier subscriptions may already be recorded under 620001, so the wait is for one more
        // than before: with one on record it ends at two. It ends when the server has the request,
        // which says nothing of the answer. A failed ASSERT leaves this helper but not the calling
        // test.
        const std::size_t before = server->control().requestsOf(620001).size();
        const QString branch = session.operatorRecord().BranchNo;
        const TSendResult r = subType == 21 ? push->SendSubscribeCondition(kAccount, branch)
                                            : push->SendSubscribeAccount(kAccount, branch);
        ASSERT_TRUE(r.Ok()) << r.Text.toStdString();
        ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(620001).size() > before; }));
    }

    // A marketable buy of SR409, packed as a plug-in packs its order.
    std::unique_ptr<TBizPacker> orderPacker() { return orderPackerOf(session); }
    // A query of the logged-in account, packed by pack.
    template <class Pack> std::unique_ptr<TBizPacker> queryPacker(Pack pack) {
        // Starts from zeros so that fields not set here hold no leftover memory. The copies below
        // take whole fixed-size fields, including the zeros after the text.
        TQueryReqParam q = zeroRecord<TQueryReqParam>();
        const TLoginInfo info = session.loginInfo();
        std::memcpy(q.FundAccount, info.FundAccount, sizeof q.FundAccount);
        std::memcpy(q.Password, info.Password, sizeof q.Password);
        std::memcpy(q.Station, info.Station, sizeof q.Station);
        auto packer = CreatePacker(1);
        pack(*packer, q, session);
        return packer;
    }
    std::unique_ptr<TBizPacker> orderQueryPacker() { return queryPacker(&TPreParePack::PackQueryEntrust); }
    std::unique_ptr<TBizPacker> holdQueryPacker() { return queryPacker(&TPreParePack::PackQueryHold); }

    // Waits until the fixture holds a call of the function matching pred.
    template <class Pred> bool waitCall(const FixtureView& view, int funcNo, Pred pred) {
        // Looks through the recorded calls anew at each poll, so a matching call made before the
        // wait began counts too.
        return pumpUntil(
            [&] {
                for (const auto& c : view.functions(funcNo))
                    if (pred(c))
                        return true;
                return false;
            },
            kDeadlineMs);
    }

    const QString pluginFolder;
    const QString kAccount = QStringLiteral("80001");
    const QString kPassword = QStringLiteral("111111");
    std::atomic<qint64> now_{QDateTime(QDate(2024, 9, 2), QTime(10, 0)).toMSecsSinceEpoch()};
    std::unique_ptr<sim::SimBrokerServer> server;
    Session session;
    TCommRouting routing;
    FakeTradeWindow window;
    MessageRecorder loginDialog;
    RecordingHandover gui;
    std::vector<int> answered; // the functions whose answers reached the reply processor
    GuiDispatcher dispatcher;
    FakeConditionHost host;
    // Looks trade up at each call because the client is created later, in SetUp. Before that, and
    // after TearDown resets it, the bus gets a null pointer.
    TPluginBusOnComm bus{[this] { return trade.get(); }};
    FakeModuleWindow moduleWindow;
    // Has to stay below the folder, window, bus and routing it is built from, and above plugins,
    // which takes its address.
    TModulePlugins modules{pluginFolder, moduleWindow, bus, routing};
    TConditionPlugins plugins{pluginFolder, host, bus, routing, &modules};
    std::unique_ptr<TRCThreadManager> threads;
    TProcessRecvData replies{window};
    std::unique_ptr<TFuturesK3Comm> trade, push;
    std::unique_ptr<TRecvLogin> loginHandler;
    FixtureView trigger{fixturePath({}, "pl_trigger")};
    FixtureView guard{fixturePath({}, "pl_guard")};
};

