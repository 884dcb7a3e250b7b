// The condition plug-ins wired into the client's real bus clients, worker threads and reply
// processor, against an embedded simbroker on loopback: quotes and returns forwarded with
// their kinds and sizes, waited and asynchronous requests of both plug-ins answered by the
// server, a pushed condition record reaching pl_guard, and the trade link's loss and return.

#include "CommTestSupport.h"
#include "ConditionTestSupport.h"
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

namespace {

constexpr int kDeadlineMs = 5000;

class ConditionPluginsAgainstSimbroker : public ::testing::Test {
protected:
    void SetUp() override {
        sim::SimBrokerOptions options;
        options.runMarketClock = false;
        options.clock = [this] { return now_.load(); };
        server = std::make_unique<sim::SimBrokerServer>(sim::SimConfig::loadDefault(), options);
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();

        threads = std::make_unique<TRCThreadManager>(dispatcher, gui, TextScrambler{});
        threads->CreateThreads();
        // What the main window's hand-over does with answers and condition records.
        gui.onEvent = [this](const HandOverEvent& e) {
            if (e.kind == HandOverEvent::Answer)
                replies.ProcessAnswerBody(e.funcNo, e.status, e.time, e.bytes, e.marker);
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
        ASSERT_TRUE(pumpUntil([&] { return routing.Links.IsLinkUp(0) && routing.Links.IsLinkUp(1); }, kDeadlineMs));

        const QString station = session.stationText();
        session.updateLoginInfo([&](TLoginInfo& l) {
            setFieldText(l.FundAccount, kAccount);
            setFieldText(l.Password, kPassword);
            setFieldText(l.Station, station);
        });
        ASSERT_EQ(trade->SendLogin(session.loginInfo()).Status, TSendStatus::Answered);
        ASSERT_TRUE(pumpUntil([&] { return !loginDialog.lParams(WM_LOGIN_RESULT).empty(); }, kDeadlineMs));
        ASSERT_EQ(loginDialog.lParams(WM_LOGIN_RESULT), std::vector<std::intptr_t>{0});
        host.op = session.operatorRecord();
        host.login = session.loginInfo();
    }

    void TearDown() override {
        plugins.Unload();
        trade.reset();
        push.reset();
        if (threads)
            threads->StopThreads();
        if (server)
            server->stop();
    }

    void subscribeAccount(int subType) {
        const std::size_t before = server->control().requestsOf(620001).size();
        const QString branch = session.operatorRecord().BranchNo;
        const TSendResult r = subType == 21 ? push->SendSubscribeCondition(kAccount, branch)
                                            : push->SendSubscribeAccount(kAccount, branch);
        ASSERT_TRUE(r.Ok()) << r.Text.toStdString();
        ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(620001).size() > before; }));
    }

    // A marketable buy of SR409, packed as a plug-in packs its order.
    std::unique_ptr<TBizPacker> orderPacker() {
        TEntrustReqParam o = zeroRecord<TEntrustReqParam>();
        const TLoginInfo info = session.loginInfo();
        std::memcpy(o.FundAccount, info.FundAccount, sizeof o.FundAccount);
        std::memcpy(o.Password, info.Password, sizeof o.Password);
        std::memcpy(o.Station, info.Station, sizeof o.Station);
        setFieldText(o.ContractCode, QStringLiteral("SR409"));
        setFieldText(o.EntrustBS, QStringLiteral("1"));
        setFieldText(o.FuturesDirection, QStringLiteral("1"));
        setFieldText(o.Price, QStringLiteral("6360"));
        setFieldText(o.Amount, QStringLiteral("1"));
        setFieldText(o.HedgeType, QStringLiteral("0"));
        setFieldText(o.BranchNo, session.operatorRecord().BranchNo);
        auto packer = CreatePacker(1);
        TPreParePack::PackEntrust(*packer, o, session);
        return packer;
    }
    std::unique_ptr<TBizPacker> orderQueryPacker() {
        TQueryReqParam q = zeroRecord<TQueryReqParam>();
        const TLoginInfo info = session.loginInfo();
        std::memcpy(q.FundAccount, info.FundAccount, sizeof q.FundAccount);
        std::memcpy(q.Password, info.Password, sizeof q.Password);
        std::memcpy(q.Station, info.Station, sizeof q.Station);
        auto packer = CreatePacker(1);
        TPreParePack::PackQueryEntrust(*packer, q, session);
        return packer;
    }

    // Waits until the fixture holds a call of the function matching pred.
    template <class Pred> bool waitCall(const FixtureView& view, int funcNo, Pred pred) {
        return pumpUntil(
            [&] {
                for (const auto& c : view.functions(funcNo))
                    if (pred(c))
                        return true;
                return false;
            },
            kDeadlineMs);
    }

    const QString kAccount = QStringLiteral("80001");
    const QString kPassword = QStringLiteral("111111");
    std::atomic<qint64> now_{QDateTime(QDate(2024, 9, 2), QTime(10, 0)).toMSecsSinceEpoch()};
    std::unique_ptr<sim::SimBrokerServer> server;
    Session session;
    TCommRouting routing;
    FakeTradeWindow window;
    MessageRecorder loginDialog;
    RecordingHandover gui;
    GuiDispatcher dispatcher;
    FakeConditionHost host;
    TPluginBusOnComm bus{[this] { return trade.get(); }};
    TConditionPlugins plugins{QStringLiteral(QM_PLUGIN_FIXTURES), host, bus, routing};
    std::unique_ptr<TRCThreadManager> threads;
    TProcessRecvData replies{window};
    std::unique_ptr<TFuturesK3Comm> trade, push;
    std::unique_ptr<TRecvLogin> loginHandler;
    FixtureView trigger{fixturePath({}, "pl_trigger")};
    FixtureView guard{fixturePath({}, "pl_guard")};
};

} // namespace

TEST_F(ConditionPluginsAgainstSimbroker, TriggerGetsQuotesReturnsAndAnswersOfItsOrders) {
    host.op.RightCondition = true;
    plugins.StartConditionPlugin();
    ASSERT_TRUE(plugins.Trigger().Active());
    EXPECT_EQ(trigger.sequence().mid(0, 11),
              QStringList({"GetDllVersion", "RegFunc", "DllInit(0)", "f1", "f2", "f3", "f4", "f12", "f13", "f8",
                           "form0"}));
    ASSERT_NO_FATAL_FAILURE(subscribeAccount(17));

    // A quote of the market, pushed after a subscription.
    ASSERT_TRUE(push->SendSubscribeQuote(QStringLiteral("SR409"), 16).Ok());
    ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(620001).size() >= 2; }));
    // Each step of the market's clock moves some contracts: step until the code came.
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto& c : trigger.functions(5))
            if (c.raw.Kind == 0 && c.raw.Size == 308 && readHqRecord(c.bytes).code() == "SR409")
                return true;
        now_ += 500;
        server->tickMarket();
        return false;
    }));

    // A waited order: the whole answer in host memory, then its returns as pushes.
    auto packer = orderPacker();
    TBizPacker* variable = packer.get();
    const TPluginData request{&variable, 0, 1004, 0, 0};
    TPluginAnswer answer{nullptr, -1, 0};
    const std::size_t orders = server->control().requestsOf(1004).size();
    trigger.callBack(&request, &answer, 10000, 1);
    EXPECT_EQ(server->control().requestsOf(1004).size(), orders + 1);
    ASSERT_GT(answer.Size, 0);
    ASSERT_NE(answer.Data, nullptr);
    EXPECT_EQ(answer.FuncNo, 1004);
    EXPECT_TRUE(QByteArray(answer.Data, answer.Size).contains("entrust_no"));
    ASSERT_TRUE(waitCall(trigger, 5, [](const FixtureView::Call& c) { return c.raw.Kind == 2 && c.raw.Size == 248; }));
    ASSERT_TRUE(waitCall(trigger, 5, [](const FixtureView::Call& c) { return c.raw.Kind == 3 && c.raw.Size == 248; }));

    // The asynchronous form: the answer comes back whole as kind 4.
    packer = orderQueryPacker();
    variable = packer.get();
    const TPluginData query{&variable, 0, 1504, 0, 0};
    trigger.callBack(&query, nullptr, 10000, 0);
    ASSERT_TRUE(waitCall(trigger, 5, [](const FixtureView::Call& c) {
        return c.raw.Kind == 4 && c.raw.Size > 0 && c.bytes.contains("entrust_no");
    }));
    EXPECT_EQ(server->control().requestsOf(1504).back().routeMarker, kMarkerCondition);
}

TEST_F(ConditionPluginsAgainstSimbroker, TriggerHearsTheTradeLinkGoAndComeBack) {
    host.op.RightCondition = true;
    plugins.StartConditionPlugin();
    ASSERT_TRUE(plugins.Trigger().Active());
    routing.TradeLinkState = 1; // as the login dialog sets it once the trade link was ready
    server->dropConnections(sim::Channel::Trade);
    ASSERT_TRUE(waitCall(trigger, -2023, [](const FixtureView::Call& c) { return c.raw.Flag == 1; }));
    trade->CreateTradeConnection();
    ASSERT_EQ(trade->ConnectTrade(), 0);
    ASSERT_TRUE(waitCall(trigger, -2023, [](const FixtureView::Call& c) { return c.raw.Flag == 0; }));
}

TEST_F(ConditionPluginsAgainstSimbroker, GuardsRequestsAreAnsweredAndItsConditionRecordsArrive) {
    host.op.RightConditionServer = true;
    plugins.StartConditionPlugin();
    plugins.StartConditionServer();
    ASSERT_TRUE(plugins.Guard().Active());

    // Waited: the answer reaches the plug-in as function 15 with flag 1 before the call returns.
    auto packer = orderQueryPacker();
    const QByteArray body(packer->GetBuffer(), packer->GetLength());
    const TPluginData waited{body.constData(), std::int32_t(body.size()), 1504, 0, 0};
    guard.callBack(&waited, nullptr, 10000, 1);
    QCoreApplication::processEvents();
    auto answers = guard.functions(15);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].raw.Flag, 1);
    EXPECT_EQ(answers[0].raw.AnswerFunc, 1504);
    EXPECT_EQ(answers[0].raw.Kind, 4);
    EXPECT_EQ(answers[0].raw.Status, 0);
    EXPECT_EQ(server->control().requestsOf(1504).back().routeMarker, kMarkerCondition);

    // Asynchronous: the answer comes back through the callback's marker routing, flag 0.
    TBizPacker* variable = packer.get();
    const TPluginData async{&variable, 0, 1504, 0, 0};
    guard.callBack(&async, nullptr, 10000, 0);
    ASSERT_TRUE(waitCall(guard, 15, [](const FixtureView::Call& c) { return c.raw.Flag == 0 && c.raw.Size > 0; }));

    // A condition record pushed by the server.
    ASSERT_NO_FATAL_FAILURE(subscribeAccount(21));
    ASSERT_EQ(server->push().pushConditionRecord(kAccount, 2, 1, 4711, "raw condition"), 1);
    ASSERT_TRUE(waitCall(guard, 5, [](const FixtureView::Call& c) {
        if (c.raw.Kind != 7 || c.raw.Size != 1036)
            return false;
        const TConditionRecord r = readPushRecord<TConditionRecord>(c.bytes);
        return r.Type == 2 && r.DataType == 1 && r.ConditionSysNo == 4711 &&
               QByteArray(r.RawData).startsWith("raw condition");
    }));
}
