// The bus client against a scripted connection: configuration, connecting, waited status
// handling, refused sends, step posting and stale connections.

#include "BusFakes.h"
#include "CommTestSupport.h"
#include "comm/CommRouting.h"
#include "comm/Session.h"
#include "comm/uRCTradeProc.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <thread>

namespace {

// Fixture for the client tests. After SetUp the client exists but has no connection; a test makes
// the channels it needs with CreateTradeConnection or CreatePushConnection, and the order of those
// calls decides the index in bus.connections.
struct CommFixture : ::testing::Test, BusClientParts {
    MessageSink loginWindow;

    // The session is told where login results go, so messages for the login dialog land in
    // loginWindow and can be counted apart from those for the main window.
    void SetUp() override {
        makeComm();
        session.setLoginResultReceiver(&loginWindow);
    }
    // Ends the client while loginWindow still exists. Without this, loginWindow, a member of the
    // derived struct, would be destroyed before the client held by the base.
    void TearDown() override { comm.reset(); }

    // Configurations are told apart by index alone, so a test that reads both must configure the
    // trade channel before the push channel. at() throws when the index does not exist yet.
    FakeConfig& tradeConfig() { return *bus.configs.at(0); }
    FakeConfig& pushConfig() { return *bus.configs.at(1); }

    // Fills a communication password and a certificate for both channels, whatever their safe
    // level, so a key missing from a configuration shows that the level selected it, not that the
    // value was empty. The two channels share no address, port, level or password, so a mix-up
    // between them is visible.
    static TROperator operatorRecord() {
        TROperator op;
        op.FundAccount = "00801";
        op.TradeServerIP = "10.0.0.1";
        op.TradeServerPort = 9001;
        op.InfoServerIP = "10.0.0.2";
        op.InfoServerPort = 9002;
        op.TradeSafeLevel = "pwd";
        op.TradeCommPwd = "tp";
        op.TradeCertFile = "t.p12";
        op.TradeCertPwd = "tc";
        op.InfoSafeLevel = "ssl";
        op.InfoCommPwd = "ip";
        op.InfoCertFile = "i.p12";
        op.InfoCertPwd = "ic";
        return op;
    }

    // A waited request of a number the test registered a handler for.
    TSendResult sendWaited(int funcNo, TStatusPolicy policy = TStatusPolicy::Standard,
                           TWaitedAnswer* answer = nullptr) {
        // The answer pointer may stay null when a test looks only at the returned status; the
        // reply's content is then not handed back.
        TRequestOptions o;
        o.FuncNo = funcNo;
        o.Mode = TWaitMode::Waited;
        o.Policy = policy;
        return comm->SendPacked(
            o,
            [](TBizPacker& p) {
                // A minimal body: one declared field with no value set. The scripted reply is
                // chosen by function number, so this content does not matter.
                p.BeginPack();
                p.AddStrField("x", 1);
                p.EndPack();
            },
            answer);
    }
};

// The status is always written, even 0, but an empty body or error text leaves its tag out
// altogether, so the client meets an absent item and not an empty one.
std::string answerMessage(int funcNo, int status, const QByteArray& body = {},
                          const std::string& errorText = {}) {
    MessageBuilder m(funcNo);
    m.integer(k3sdk::TagStatus, status);
    if (!body.isEmpty())
        m.raw(k3sdk::TagBody, body);
    if (!errorText.empty())
        m.text(k3sdk::TagErrorText, errorText);
    return m.bytes();
}

} // namespace

TEST_F(CommFixture, ConfigurationKeysOfBothChannels) {
    TProxyInfo proxy;
    proxy.UseProxy = true;
    proxy.ProxyType = 1;
    proxy.Address = "127.0.0.1";
    proxy.Port = 1081;
    proxy.UserName = "u";
    proxy.Password = "p";
    comm->SetTradeConfig(operatorRecord(), proxy);
    comm->SetPushConfig(operatorRecord(), proxy);

    // Both login names end in the process id. With id 4242 the trade name is 00801_H_4242, while
    // the push name starts with 00801_H_, ends in _4242 and has a further part between.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    // The integer flag tells whether the key was written as a number or as text; the value is
    // compared in text form either way. The difference matters: send_queue_size is expected as a
    // number, heartbeat_time as text.
    struct Row {
        FakeConfig* config;
        const char *section, *key;
        std::string value;
        bool integer;
    };
    // The middle of the push name is generated, so the expected value is read back from the
    // session, and only after both channels have been configured.
    const QString pushName = session.operatorRecord().PushLoginName;
    const Row rows[] = {
        {&tradeConfig(), "k3sdk", "servers", "10.0.0.1:9001", false},
        {&tradeConfig(), "k3sdk", "login_name", ("00801_H_" + pid).toStdString(), false},
        {&tradeConfig(), "k3sdk", "lang", "1033", true},
        {&tradeConfig(), "k3sdk", "send_queue_size", "1000", true},
        {&tradeConfig(), "k3sdk", "heartbeat_time", "30", false},
        {&tradeConfig(), "safe", "safe_level", "pwd", false},
        {&tradeConfig(), "safe", "comm_pwd", "tp", false},
        {&tradeConfig(), "proxy", "proxy_type", "socks5", false},
        {&tradeConfig(), "proxy", "ip", "127.0.0.1", false},
        {&tradeConfig(), "proxy", "port", "1081", true},
        {&tradeConfig(), "proxy", "user_name", "u", false},
        {&tradeConfig(), "proxy", "password", "p", false},
        {&pushConfig(), "k3sdk", "servers", "10.0.0.2:9002", false},
        {&pushConfig(), "k3sdk", "login_name", pushName.toStdString(), false},
        {&pushConfig(), "safe", "safe_level", "ssl", false},
        {&pushConfig(), "safe", "cert_file", "i.p12", false},
        {&pushConfig(), "safe", "cert_pwd", "ic", false},
    };
    for (const Row& r : rows) {
        auto v = r.config->get(r.section, r.key);
        // Must stop the test here, because the optional is dereferenced on the next line.
        ASSERT_TRUE(v) << r.section << "/" << r.key;
        EXPECT_EQ(v->text, r.value) << r.key;
        EXPECT_EQ(v->integer, r.integer) << r.key;
    }
    // Only the keys of the channel's own safe level.
    EXPECT_FALSE(tradeConfig().has("safe", "cert_file"));
    EXPECT_FALSE(pushConfig().has("safe", "comm_pwd"));
    EXPECT_TRUE(pushName.startsWith("00801_H_"));
    EXPECT_TRUE(pushName.endsWith("_" + pid));
}

TEST_F(CommFixture, ProxyKeysFollowTheUseFlagAndKnownKinds) {
    TProxyInfo off;
    off.UseProxy = false;
    // An address is present on purpose: the flag alone must keep the whole proxy section out.
    off.Address = "127.0.0.1";
    comm->SetTradeConfig(operatorRecord(), off);
    EXPECT_EQ(tradeConfig().countIn("proxy"), 0);

    struct Case {
        int type;
        const char* word;
    } cases[] = {{0, "socks4"}, {1, "socks5"}, {2, "http"}, {3, nullptr}, {-1, nullptr}};
    for (const Case& c : cases) {
        // A new bus and client for each case, so a proxy_type left by an earlier case cannot hide
        // a missing one or fake a present one.
        FakeBus other;
        TFuturesK3Comm client(TCommContext{}, other.factory());
        TProxyInfo proxy;
        proxy.UseProxy = true;
        proxy.ProxyType = c.type;
        proxy.Address = "127.0.0.1";
        client.SetTradeConfig(operatorRecord(), proxy);
        FakeConfig& cfg = *other.configs.at(0);
        if (c.word)
            EXPECT_EQ(cfg.get("proxy", "proxy_type")->text, c.word);
        else
            EXPECT_FALSE(cfg.has("proxy", "proxy_type")) << c.type;
        // The four other keys are written for every kind, even for 3 and -1, which have no word,
        // and even though the user name and password were never set here.
        EXPECT_TRUE(cfg.has("proxy", "ip"));
        EXPECT_TRUE(cfg.has("proxy", "port"));
        EXPECT_TRUE(cfg.has("proxy", "user_name"));
        EXPECT_TRUE(cfg.has("proxy", "password"));
    }
}

TEST_F(CommFixture, SafeLevelIsComparedExactly) {
    TROperator op = operatorRecord();
    op.TradeSafeLevel = "PWD";
    comm->SetTradeConfig(op, {});
    // The level is passed on as given, but "PWD" does not select the password key, although the
    // record holds a password.
    EXPECT_FALSE(tradeConfig().has("safe", "comm_pwd"));
    EXPECT_EQ(tradeConfig().get("safe", "safe_level")->text, "PWD");
}

TEST_F(CommFixture, ConnectRetriesOnceAndReturnsTheSecondError) {
    EXPECT_EQ(comm->ConnectTrade(), -1); // no connection yet
    EXPECT_FALSE(comm->IsTradeReady());
    EXPECT_EQ(comm->GetTradeLastError(), 0);
    EXPECT_TRUE(comm->GetTradeErrorText(1).isEmpty());

    // Row by row: 1002 then 0 is a success after two calls; 1002 then 1003 returns the second
    // error, 1003; an immediate 0 makes no second call.
    struct Case {
        std::deque<int> results;
        std::deque<int> errors;
        int expected;
        int calls;
    } cases[] = {
        {{1002, 0}, {1002}, 0, 2},
        {{1002, 1003}, {1002, 1003}, 1003, 2},
        {{0}, {}, 0, 1},
    };
    for (const Case& c : cases) {
        // Must be set before CreateTradeConnection, since it scripts the connection as it is made.
        // Each round makes a new connection, so connectCalls starts again from zero.
        bus.prepare = [&](ScriptedConnection& s) {
            s.connectResults = c.results;
            s.errorAfterConnect = c.errors;
        };
        comm->CreateTradeConnection();
        EXPECT_EQ(comm->ConnectTrade(), c.expected);
        EXPECT_EQ(bus.last().connectCalls, c.calls);
    }
    // When the callback cannot be attached, the result is -1, as with no connection at all, and no
    // connect is tried.
    bus.prepare = [](ScriptedConnection& s) { s.attachResult = 5; };
    comm->CreateTradeConnection();
    EXPECT_EQ(comm->ConnectTrade(), -1);
    EXPECT_EQ(bus.last().connectCalls, 0);
}

TEST_F(CommFixture, ReadyIsBit0x20) {
    comm->CreatePushConnection();
    // 0x1F sets all five bits below 0x20, so a check for a nonzero status or for a lower bit would
    // fail here.
    bus.last().status = 0x1F;
    EXPECT_FALSE(comm->IsPushReady());
    bus.last().status = 0x20;
    EXPECT_TRUE(comm->IsPushReady());
    // No trade connection was created, so readiness of the push channel must not spill over to the
    // trade channel.
    EXPECT_FALSE(comm->IsTradeReady());
}

TEST_F(CommFixture, WaitedStatusTable) {
    int handled = 0, lastStatus = 0;
    replies.RegisterHandler(1056, [&](TReplyAnswer& a) {
        ++handled;
        lastStatus = a.Status;
    });
    comm->CreateTradeConnection();
    // Only -1 and 1 stop an answer before its handler. Other statuses, such as -61, count as
    // answered and reach the handler unchanged, which must deal with them itself. For -1 the bus's
    // own text is shown, for 1 a fixed one.
    struct Case {
        int status;
        std::string errorText;
        TSendStatus expected;
        bool handled;
        QString shown;
    } cases[] = {
        {-1, "bus down", TSendStatus::BusError, false, "bus down"},
        {1, "", TSendStatus::NotForwarded, false, "请求不能成功转发！"},
        {0, "", TSendStatus::Answered, true, {}},
        {-61, "", TSendStatus::Answered, true, {}},
    };
    for (const Case& c : cases) {
        window.returns.clear();
        handled = 0;
        // The number beside the message is its delay: 10 falls within the wait, while the 6000
        // used further down falls beyond it.
        bus.last().answers[1056].push_back(
            {answerMessage(1056, c.status, answerBody({{"a", "1"}}), c.errorText), 10});
        TWaitedAnswer answer;
        TSendResult r = sendWaited(1056, TStatusPolicy::Standard, &answer);
        EXPECT_EQ(r.Status, c.expected) << c.status;
        // A waited send only hands the answer back; the handler runs when the caller passes it to
        // ApplyAnswer. If the send applied it as well, the count below would be 2, not 1.
        if (r.Status == TSendStatus::Answered)
            comm->ApplyAnswer(1056, answer);
        EXPECT_EQ(handled, c.handled ? 1 : 0) << c.status;
        if (c.handled) {
            EXPECT_EQ(lastStatus, c.status);
            EXPECT_TRUE(window.returns.empty());
        } else {
            ASSERT_EQ(window.returns.size(), 1u);
            EXPECT_EQ(window.returns[0].kind, 0);
            EXPECT_EQ(window.returns[0].text, c.shown);
        }
    }
    // An answer later than the wait: nothing shown, nothing applied.
    bus.last().answers[1056].push_back({answerMessage(1056, 0), 6000});
    window.returns.clear();
    EXPECT_EQ(sendWaited(1056).Status, TSendStatus::NoAnswer);
    EXPECT_TRUE(window.returns.empty());
    EXPECT_EQ(bus.last().sent.back().mode, k3sdk::SendWaited);
}

TEST_F(CommFixture, LoginStatusesPostTheRefusal) {
    comm->CreateTradeConnection();
    // Replies for one function number are used up in the order they were queued, so the three
    // sends below meet status -1, then 1, then 0.
    bus.last().answers[200].push_back({answerMessage(200, -1, {}, "no such account"), 0});
    bus.last().answers[200].push_back({answerMessage(200, 1), 0});
    bus.last().answers[200].push_back({answerMessage(200, 0, answerBody({{"error_no", "0"}})), 0});

    EXPECT_EQ(sendWaited(200, TStatusPolicy::Login).Status, TSendStatus::BusError);
    EXPECT_EQ(session.loginError(), "no such account");
    EXPECT_EQ(sendWaited(200, TStatusPolicy::Login).Status, TSendStatus::NotForwarded);
    EXPECT_EQ(session.loginError(), "请求不能成功转发！");
    EXPECT_EQ(sendWaited(200, TStatusPolicy::Login).Status, TSendStatus::Answered);
    // Lets posted messages arrive before counting. The successful third login must add none, hence
    // exactly two.
    pumpFor(20);
    ASSERT_EQ(loginWindow.count(WM_LOGIN_RESULT), 2);
    for (const auto& g : loginWindow.got) {
        EXPECT_EQ(g.wParam, kWindowMessageTag);
        // Both refusals carry the same -1; what tells them apart is the text kept in the session.
        EXPECT_EQ(g.lParam, -1);
    }
    EXPECT_TRUE(window.returns.empty()); // the login dialog shows the refusal, not the status line
}

TEST_F(CommFixture, UnifiedAuthenticationFailuresGoToTheWindow) {
    comm->CreateTradeConnection();
    bus.last().answers[719022].push_back({answerMessage(719022, -1, {}, "secret detail"), 0});
    bus.last().answers[719022].push_back({answerMessage(719022, 1), 0});
    sendWaited(719022, TStatusPolicy::UnifiedAuth);
    sendWaited(719022, TStatusPolicy::UnifiedAuth);
    ASSERT_EQ(window.authFails.size(), 2u);
    // Under this policy the bus's own error text is replaced by a fixed one, whereas the standard
    // policy shows it as it came.
    EXPECT_EQ(window.authFails[0], "系统错误.");
    EXPECT_EQ(window.authFails[1], "请求不能成功转发！");
}

TEST_F(CommFixture, RefusedSendIsReportedNotDropped) {
    comm->CreateTradeConnection();
    bus.last().refuseSends = true;
    // The mode stays at its default, which does not wait, so a refusal can be learned only from
    // the send itself: from the returned status and the line shown in the window.
    TRequestOptions o;
    o.FuncNo = 1004;
    TSendResult r = comm->SendPacked(o, [](TBizPacker& p) {
        p.BeginPack();
        p.AddStrField("a", 1);
        p.EndPack();
    });
    EXPECT_EQ(r.Status, TSendStatus::BusRefused);
    EXPECT_FALSE(r.Ok());
    ASSERT_EQ(window.returns.size(), 1u);
    EXPECT_EQ(window.returns[0].kind, 0);
    EXPECT_TRUE(window.returns[0].text.startsWith("请求发送失败："));
    EXPECT_TRUE(window.returns[0].text.contains(QString::number(k3sdk::ErrQueueFull)));

    // Without any connection the caller learns it too.
    FakeBus none;
    // A separate window keeps this count apart from the message already recorded above. The
    // context holds nothing else, so reporting a missing connection needs only the window.
    RecordingWindow w2;
    TCommContext c2;
    c2.mainWindow = &w2;
    TFuturesK3Comm bare(c2, none.factory());
    EXPECT_EQ(bare.SendPacked(o,
                              [](TBizPacker& p) {
                                  p.BeginPack();
                                  p.EndPack();
                              })
                  .Status,
              TSendStatus::NoConnection);
    EXPECT_EQ(w2.returns.size(), 1u);
}

TEST_F(CommFixture, StepIsPostedEvenWhenPackingThrows) {
    comm->CreateTradeConnection();
    TRequestOptions o;
    o.FuncNo = 1500;
    o.PostStep = true;
    TSendResult r = comm->SendPacked(
        o, [](TBizPacker&) { throw BizPackRefused(BizPackRefused::Reason::ForbiddenByte, "bad price"); });
    // The exception does not escape SendPacked: it becomes a status, its text is kept for the
    // caller, and nothing goes out on the bus.
    EXPECT_EQ(r.Status, TSendStatus::PackFailed);
    EXPECT_TRUE(r.Text.contains("bad price"));
    EXPECT_EQ(bus.last().sentCount(), 0u);
    // and after a normal send, once each
    comm->SendPacked(o, [](TBizPacker& p) {
        p.BeginPack();
        p.AddStrField("a", 1);
        p.EndPack();
    });
    pumpFor(20);
    // One step from the failed packing and one from the normal send. Waiting before the count
    // would also reveal a step posted twice.
    ASSERT_EQ(steps.count(WM_LOGIN_STEP), 2);
    EXPECT_EQ(steps.got[0].wParam, kWindowMessageTag);
    EXPECT_EQ(steps.got[0].lParam, 0);
}

TEST_F(CommFixture, MessageCarriesMarkerAndBodyOrSubscriptionTags) {
    session.updateOperator([](TROperator& op) { op.PushLoginName = "8001_H_AA_1"; });
    // The push connection is made first, so here index 0 is the push channel and index 1 the trade
    // channel.
    comm->CreatePushConnection();
    comm->CreateTradeConnection();
    TRequestOptions o;
    o.FuncNo = 1503;
    o.HasMarker = true;
    o.Marker = kMarkerRealPL;
    const auto pack = [](TBizPacker& p) {
        p.BeginPack();
        p.AddStrField("a", 1);
        p.EndPack();
    };
    ASSERT_TRUE(comm->SendPacked(o, pack).Ok());
    auto m = bus.connections[1]->sentMessage(0);
    EXPECT_EQ(m->GetItem(k3sdk::TagFunction)->GetInt(), 1503);
    EXPECT_EQ(m->GetItem(k3sdk::TagRouteMarker)->GetInt(), kMarkerRealPL);
    EXPECT_TRUE(m->GetItem(k3sdk::TagBody)->IsPresent());
    EXPECT_EQ(bus.connections[1]->sent[0].mode, k3sdk::SendNoWait);

    TRequestOptions s;
    s.Channel = TChannel::Push;
    s.FuncNo = 620001;
    s.Version = 2;
    // With a push type set, the same packed bytes travel under the subscription tag instead of the
    // body tag, together with the login name taken from the session. No marker was requested, so
    // that tag must be absent, not zero.
    s.PushType = 17;
    ASSERT_TRUE(comm->SendPacked(s, pack).Ok());
    auto sub = bus.connections[0]->sentMessage(0);
    EXPECT_STREQ(sub->GetItem(k3sdk::TagLoginName)->GetString(), "8001_H_AA_1");
    EXPECT_EQ(sub->GetItem(k3sdk::TagPushType)->GetInt(), 17);
    EXPECT_TRUE(sub->GetItem(k3sdk::TagSubscription)->IsPresent());
    EXPECT_FALSE(sub->GetItem(k3sdk::TagBody)->IsPresent());
    EXPECT_FALSE(sub->GetItem(k3sdk::TagRouteMarker)->IsPresent());
}

TEST_F(CommFixture, TwoWaitedSendsOnOneChannelEachGetTheirOwnAnswer) {
    comm->CreateTradeConnection();
    // 0 means the send did not succeed, 1 that the thread got its own answer, and -1 that it got
    // something else, such as the other thread's.
    std::atomic<int> seen1056{0}, seen1057{0};
    bus.last().answers[1056].push_back({answerMessage(1056, 0, answerBody({{"who", "a"}})), 0});
    bus.last().answers[1057].push_back({answerMessage(1057, 0, answerBody({{"who", "b"}})), 0});
    const auto run = [&](int fn, std::atomic<int>& seen) {
        TWaitedAnswer answer;
        TRequestOptions o;
        o.FuncNo = fn;
        o.Mode = TWaitMode::Waited;
        if (comm->SendPacked(
                    o,
                    [](TBizPacker& p) {
                        p.BeginPack();
                        p.AddStrField("a", 1);
                        p.EndPack();
                    },
                    &answer)
                .Ok())
            seen = answer.Body == answerBody({{"who", fn == 1056 ? "a" : "b"}}) ? 1 : -1;
    };
    // Both threads send on the same connection at once, and each passes its own answer object. The
    // results are read only after both joins.
    std::thread a(run, 1056, std::ref(seen1056));
    std::thread b(run, 1057, std::ref(seen1057));
    a.join();
    b.join();
    EXPECT_EQ(seen1056, 1);
    EXPECT_EQ(seen1057, 1);
}
