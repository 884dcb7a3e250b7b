// The callback's routing: link state, probe answer, pushes by sub-type, answers by route
// marker and ordering mode, and events of replaced connections.

#include "BusFakes.h"
#include "CommTestSupport.h"
#include "comm/CommRouting.h"
#include "comm/GuiDispatcher.h"
#include "comm/Session.h"
#include "comm/uCommThread.h"
#include "comm/uFuturesK3Callback.h"
#include "comm/uPushRecords.h"
#include "comm/uRCTradeProc.h"
#include "foundation/BizPacket2Impl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>

namespace {

struct PushRow {
    std::vector<std::pair<QString, BizValue>> fields;
};

// A version-2 push body: every row carries the same fields.
QByteArray pushBody(const std::vector<PushRow>& rows) {
    TBiz2Packer p;
    p.BeginPack();
    for (const auto& [name, value] : rows.at(0).fields) {
        if (value.kind() == BizValue::Kind::Bytes)
            p.AddRawField(name, 2048);
        else if (value.kind() == BizValue::Kind::Int)
            p.AddIntField(name);
        else
            p.AddStrField(name, 255);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i)
            p.AddRecord();
        for (const auto& [name, value] : rows[i].fields)
            p.GetField(name)->SetValue(value);
    }
    p.EndPack();
    return QByteArray(p.GetBuffer(), p.GetLength());
}

std::string pushMessage(int subType, const QByteArray& body) {
    return MessageBuilder(620003).integer(k3sdk::TagPushType, subType).raw(k3sdk::TagBody, body).bytes();
}

QByteArray entrustReturnRaw(std::int32_t account, std::int32_t entrustNo) {
    TEntrustReturn r;
    std::memset(&r, 0, sizeof r);
    r.FundAccount = account;
    r.EntrustNo = entrustNo;
    r.EntrustStatus = '2';
    return recordBytes(r).toByteArray();
}

struct CallbackFixture : ::testing::Test {
    FakeBus bus;
    Session session;
    TCommRouting routing;
    RecordingWindow window;
    RecordingPlugins plugins;
    RecordingHandover gui;
    GuiDispatcher dispatcher;
    TRCThreadManager threads{dispatcher, gui, {}};
    TProcessRecvData replies{window};
    std::unique_ptr<TFuturesK3Comm> trade, push;

    void SetUp() override {
        threads.CreateThreads();
        TCommContext c;
        c.session = &session;
        c.threads = &threads;
        c.dispatcher = &dispatcher;
        c.mainWindow = &window;
        c.plugins = &plugins;
        c.routing = &routing;
        c.replies = &replies;
        trade = std::make_unique<TFuturesK3Comm>(c, bus.factory());
        push = std::make_unique<TFuturesK3Comm>(c, bus.factory());
        trade->CreateTradeConnection();
        ASSERT_EQ(trade->ConnectTrade(), 0);
        push->CreatePushConnection();
        ASSERT_EQ(push->ConnectPush(), 0);
        session.updateLoginInfo([](TLoginInfo& l) { setFieldText(l.FundAccount, " 8001 "); });
        session.updateOperator([](TROperator& op) { op.PushLoginName = "8001_H_X_1"; });
    }
    void TearDown() override {
        trade.reset();
        push.reset();
        threads.StopThreads();
    }
    ScriptedConnection& tradeConn() { return *bus.connections.at(0); }
    ScriptedConnection& pushConn() { return *bus.connections.at(1); }
    // Delivers on a thread of its own, as the library does.
    void deliverOn(ScriptedConnection& c, const std::string& bytes) {
        std::thread t([&] { c.deliver(bytes); });
        t.join();
    }
};

} // namespace

TEST(OwnAccount, ComparesExactlyAndNeverMatchesEmptyOrZero) {
    struct Case {
        long long record;
        const char* own;
        bool match;
    } cases[] = {
        {8001, "8001", true},       {8001, " 8001 ", true}, {8001, "008001", true},
        {8002, "8001", false},      {0, "", false},         {0, "0", false},
        {0, "abc", false},          {8001, "8001x", false}, {-5, "-5", false},
        {4294967297LL, "1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOwnAccount(c.record, OwnAccountNumber(c.own)), c.match) << c.record << " " << c.own;
}

TEST_F(CallbackFixture, LinkUpAndDownFollowTheRightChannel) {
    std::thread([&] { pushConn().callback->OnConnected(&pushConn()); }).join();
    EXPECT_TRUE(routing.Links.IsLinkUp(1));
    EXPECT_FALSE(routing.Links.IsLinkUp(0));
    EXPECT_TRUE(routing.PushLinkUp);
    std::thread([&] { tradeConn().callback->OnConnected(&tradeConn()); }).join();
    EXPECT_TRUE(routing.Links.IsLinkUp(0));
    ASSERT_TRUE(pumpUntil([&] { return window.linkChanges.size() == 2; }));
    EXPECT_EQ(window.linkChanges[0], std::make_pair(TLinkKind::Push, true));
    EXPECT_EQ(window.linkChanges[1], std::make_pair(TLinkKind::Trade, true));

    // Before the trade channel was ever ready a loss changes nothing.
    std::thread([&] { tradeConn().callback->OnClosed(&tradeConn()); }).join();
    EXPECT_TRUE(routing.Links.IsLinkUp(0));

    routing.TradeLinkState = 1;
    std::thread([&] { tradeConn().callback->OnClosed(&tradeConn()); }).join();
    EXPECT_FALSE(routing.Links.IsLinkUp(0));
    ASSERT_TRUE(pumpUntil([&] { return window.reconnects == 1; }));
    ASSERT_EQ(window.returns.size(), 1u);
    EXPECT_EQ(window.returns[0].text, "与交易服务器通信中断，正在尝试重连...");
    EXPECT_EQ(window.alerts, std::vector<QString>{"TradeDisConnect"});
}

TEST_F(CallbackFixture, EventsOfAReplacedConnectionAreIgnored) {
    routing.TradeLinkState = 1;
    routing.Links.SetLinkUp(0, true);
    // An event presented for another connection than the callback's own is not taken.
    std::thread([&] { tradeConn().callback->OnClosed(&pushConn()); }).join();
    std::thread([&] { pushConn().callback->OnClosed(&tradeConn()); }).join();
    // A site switch replaces the trade connection; the old one reports its loss as it goes.
    tradeConn().closedOnDestroy = true;
    trade->CreateTradeConnection();
    pumpFor(30);
    EXPECT_TRUE(routing.Links.IsLinkUp(0));
    EXPECT_EQ(window.reconnects, 0);
    EXPECT_TRUE(window.returns.empty());
    EXPECT_TRUE(window.alerts.empty());
    // The new connection's loss counts.
    ScriptedConnection& fresh = *bus.connections.back();
    ASSERT_EQ(trade->ConnectTrade(), 0);
    std::thread([&] { fresh.callback->OnClosed(&fresh); }).join();
    EXPECT_FALSE(routing.Links.IsLinkUp(0));
    ASSERT_TRUE(pumpUntil([&] { return window.reconnects == 1; }));
}

TEST_F(CallbackFixture, ProbeIsAnsweredOnceOnThePushLink) {
    const std::string probe = MessageBuilder(620000).integer(k3sdk::TagOrigin, 0).bytes();
    deliverOn(pushConn(), probe);
    ASSERT_EQ(pushConn().sentCount(), 1u);
    EXPECT_EQ(pushConn().sent[0].mode, k3sdk::SendNoWait);
    auto answer = pushConn().sentMessage(0);
    EXPECT_TRUE(answer->IsAnswer());
    EXPECT_STREQ(answer->GetItem(k3sdk::TagLoginName)->GetString(), "8001_H_X_1");
    // Not a probe: no origin tag, or an origin other than 0; nothing reaches the answer queue.
    deliverOn(pushConn(), MessageBuilder(620000).bytes());
    deliverOn(pushConn(), MessageBuilder(620000).integer(k3sdk::TagOrigin, 1).bytes());
    EXPECT_EQ(pushConn().sentCount(), 1u);
    pumpFor(30);
    EXPECT_EQ(gui.count(), 0u);
}

TEST_F(CallbackFixture, PushSubTypesReachTheirQueues) {
    THqRecord hq;
    std::memset(&hq, 0, sizeof hq);
    std::memcpy(hq.Code, "cu2501", 6);
    hq.CurrentPrice = 70000;
    QByteArray shortArbi("SP a&b"); // shorter than the record: the rest must be zero
    deliverOn(
        pushConn(),
        pushMessage(16, pushBody({{{{"futu_hq_raw", BizValue::bytes(recordBytes(hq).toByteArray())}}}})));
    deliverOn(pushConn(), pushMessage(18, pushBody({{{{"futu_hq_raw", BizValue::bytes(shortArbi)}}}})));
    deliverOn(pushConn(),
              pushMessage(19, pushBody({{{{"msglevel", BizValue("2")}, {"content", BizValue("abc")}}}})));
    deliverOn(pushConn(), pushMessage(21, pushBody({{{{"type", BizValue(1)},
                                                      {"data_type", BizValue(2)},
                                                      {"condition_sys_no", BizValue(3)},
                                                      {"raw_data", BizValue::bytes("xyz")}}}})));
    // A row without its raw field and an unknown sub-type are dropped.
    deliverOn(pushConn(), pushMessage(16, pushBody({{{{"other", BizValue("1")}}}})));
    deliverOn(pushConn(), pushMessage(99, pushBody({{{{"futu_hq_raw", BizValue::bytes("zz")}}}})));

    ASSERT_TRUE(pumpUntil([&] { return gui.count() >= 3; }));
    pumpFor(30);
    ASSERT_EQ(gui.count(), 3u);
    std::vector<HandOverEvent> quotes, others;
    for (const auto& e : gui.events)
        (e.kind == HandOverEvent::Quote || e.kind == HandOverEvent::ArbiQuote ? quotes : others).push_back(e);
    ASSERT_EQ(quotes.size(), 2u);
    EXPECT_EQ(quotes[0].kind, HandOverEvent::Quote);
    EXPECT_EQ(quotes[0].bytes, recordBytes(hq).toByteArray());
    EXPECT_EQ(quotes[1].kind, HandOverEvent::ArbiQuote);
    ASSERT_EQ(quotes[1].bytes.size(), 128);
    EXPECT_EQ(quotes[1].bytes.left(6), shortArbi);
    EXPECT_EQ(quotes[1].bytes.mid(6), QByteArray(122, '\0'));
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].kind, HandOverEvent::Condition);
    const auto cond = readConditionRecord(1, 2, 3, "xyz");
    EXPECT_EQ(others[0].bytes, recordBytes(cond).toByteArray());
    EXPECT_EQ(routing.Notices.TakeAll(), QStringList{"2abc"});
}

// The plug-in forward of quotes is decided on the bus thread: with no plug-in loaded a quote
// push gives the GUI thread nothing to do; with one, a push of several quotes is one post.
TEST_F(CallbackFixture, QuotePushesPostToTheGuiOnlyForLoadedPluginsAndOncePerPush) {
    threads.MarketThread()->Stop(); // leaves the dispatcher to the plug-in forwards alone
    auto quote = [](const char* code) {
        THqRecord hq;
        std::memset(&hq, 0, sizeof hq);
        std::memcpy(hq.Code, code, std::strlen(code));
        return BizValue::bytes(recordBytes(hq).toByteArray());
    };
    const std::string threeQuotes = pushMessage(
        16, pushBody({{{{"futu_hq_raw", quote("a1")}}}, {{{"futu_hq_raw", quote("a2")}}}, {{{"futu_hq_raw", quote("a3")}}}}));
    deliverOn(pushConn(), threeQuotes);
    EXPECT_EQ(dispatcher.PendingCalls(), 0);

    routing.ModuleLoaded = true;
    deliverOn(pushConn(), threeQuotes);
    EXPECT_EQ(dispatcher.PendingCalls(), 1);
    ASSERT_TRUE(pumpUntil([&] { return plugins.calls.size() == 3; }));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(plugins.calls[i].what, "modulePrice");
        EXPECT_EQ(plugins.calls[i].data.size(), 308);
        EXPECT_TRUE(plugins.calls[i].data.startsWith("a" + QByteArray::number(int(i) + 1))) << i;
    }
}

TEST_F(CallbackFixture, ReturnsOfTheOwnAccountReachTheGridOthersTheModule) {
    routing.ModuleLoaded = true;
    const auto returnPush = [](std::int32_t account, const char* type) {
        return pushMessage(17,
                           pushBody({{{{"business_type", BizValue(type)},
                                       {"futu_hb_raw", BizValue::bytes(entrustReturnRaw(account, 7))}}}}));
    };
    deliverOn(pushConn(), returnPush(8001, "0"));
    deliverOn(pushConn(), returnPush(8002, "0"));
    deliverOn(pushConn(), returnPush(0, "0"));
    ASSERT_TRUE(pumpUntil([&] { return gui.count() >= 1 && plugins.count("modulePush") == 2; }));
    pumpFor(30);
    ASSERT_EQ(gui.count(), 1u);
    EXPECT_EQ(gui.events[0].kind, HandOverEvent::EntrustReturn);
    EXPECT_EQ(gui.events[0].bytes, entrustReturnRaw(8001, 7));

    // With agent ordering on, the own account's return goes to the module too.
    routing.AgentOrdering = true;
    deliverOn(pushConn(), returnPush(8001, "B"));
    ASSERT_TRUE(pumpUntil([&] { return plugins.count("modulePush") == 3; }));
    EXPECT_EQ(plugins.calls.back().a, 3); // a deal
    EXPECT_EQ(gui.count(), 1u);
}

TEST_F(CallbackFixture, AnswersAreRoutedByMarkerAndOrderingMode) {
    const auto answer = [](int fn, int marker, int status = 0) {
        MessageBuilder m(fn);
        m.integer(k3sdk::TagStatus, status).raw(k3sdk::TagBody, "body");
        if (marker)
            m.integer(k3sdk::TagRouteMarker, marker);
        return m.bytes();
    };
    // Plain answer: the answer thread, marker kept.
    deliverOn(tradeConn(), answer(1503, kMarkerRealPL));
    ASSERT_TRUE(pumpUntil([&] { return gui.count() == 1; }));
    EXPECT_EQ(gui.events[0].funcNo, 1503);
    EXPECT_EQ(gui.events[0].marker, kMarkerRealPL);
    EXPECT_EQ(gui.events[0].bytes, "body");

    // Condition marker: pl_trigger takes the whole message; else pl_guard the body; else on.
    routing.ConditionPluginActive = true;
    deliverOn(tradeConn(), answer(2001, kMarkerCondition));
    routing.ConditionPluginActive = false;
    routing.ConditionServerActive = true;
    deliverOn(tradeConn(), answer(2002, kMarkerCondition));
    routing.ConditionServerActive = false;
    ASSERT_TRUE(pumpUntil([&] { return plugins.count("trigger") == 1 && plugins.count("guard") == 1; }));
    EXPECT_EQ(plugins.calls[0].data, QByteArray::fromStdString(answer(2001, kMarkerCondition)));
    EXPECT_EQ(plugins.calls[1].data, "body");

    // Batch marker while the batch module is loaded.
    routing.BatchOrderLoaded = true;
    deliverOn(tradeConn(), answer(1050, kMarkerBatchOrder));
    ASSERT_TRUE(pumpUntil([&] { return plugins.count("batch") == 1; }));

    // Agent ordering: 1504 to the module only, 1505 to both; 1062 gives the whole message.
    routing.ModuleLoaded = true;
    routing.AgentOrdering = true;
    deliverOn(tradeConn(), answer(1504, 0));
    deliverOn(tradeConn(), answer(1505, 0));
    deliverOn(tradeConn(), answer(1062, 0));
    ASSERT_TRUE(pumpUntil([&] { return plugins.count("module") == 3; }));
    pumpFor(30);
    ASSERT_EQ(gui.count(), 2u);
    EXPECT_EQ(gui.events[1].funcNo, 1505);
    EXPECT_EQ(plugins.calls.back().data, QByteArray::fromStdString(answer(1062, 0)));

    // Subscription answers are dropped; bus errors are shown and dropped.
    deliverOn(tradeConn(), answer(620001, 0));
    deliverOn(tradeConn(),
              MessageBuilder(1504).integer(k3sdk::TagStatus, -1).text(k3sdk::TagErrorText, "down").bytes());
    deliverOn(tradeConn(), answer(1504, 0, 1));
    ASSERT_TRUE(pumpUntil([&] { return window.returns.size() == 2; }));
    EXPECT_EQ(window.returns[0].text, "down");
    EXPECT_EQ(window.returns[1].text, "请求不能成功转发！");
    EXPECT_EQ(gui.count(), 2u);
}

// A close order of a reverse open that the bus could not deliver (status -1 or 1) never
// reaches the order handler; its operation must end at once, not wait to be bound to a
// look-alike order that would then open a position.
TEST_F(CallbackFixture, UndeliveredCloseOfAPendingOperationEndsIt) {
    TPendingOperation op;
    op.Kind = 2;
    op.OrderMarker = session.nextOrderMarker();
    session.addPendingOperation(op);
    TPendingOperation other = op;
    other.OrderMarker = session.nextOrderMarker();
    session.addPendingOperation(other);

    deliverOn(tradeConn(), MessageBuilder(1004)
                               .integer(k3sdk::TagStatus, 1)
                               .integer(k3sdk::TagRouteMarker, op.OrderMarker)
                               .bytes());
    ASSERT_TRUE(pumpUntil([&] { return session.pendingOperationCount() == 1; }));
    ASSERT_EQ(window.returns.size(), 1u);
    EXPECT_EQ(window.returns[0].text, "请求不能成功转发！");
    ASSERT_EQ(window.logs.size(), 1u);
    EXPECT_EQ(window.logs[0].kind, 1);
    EXPECT_TRUE(window.logs[0].text.endsWith("[反向开仓|方式1]平仓委托失败，发送新委托取消"));
    session.withPendingOperations(
        [&](auto& pending) { EXPECT_EQ(pending.at(0).OrderMarker, other.OrderMarker); });
}

// The record holds 32-bit integers: a number the server sends beyond that range, cut to 32
// bits, would name another condition order, and text that is no number would name order 0.
TEST_F(CallbackFixture, ConditionRecordWhoseNumbersDoNotFit32BitsIsDroppedNotWrapped) {
    const auto conditionPush = [](BizValue sysNo) {
        return pushMessage(21, pushBody({{{{"type", BizValue(1)},
                                           {"data_type", BizValue(2)},
                                           {"condition_sys_no", sysNo},
                                           {"raw_data", BizValue::bytes("xyz")}}}}));
    };
    const BizValue dropped[] = {BizValue(std::int64_t(4294967299LL)), BizValue("4294967299"),
                                BizValue("-2147483649"), BizValue("abc"), BizValue("")};
    for (const BizValue& v : dropped)
        deliverOn(pushConn(), conditionPush(v));
    deliverOn(pushConn(), conditionPush(BizValue("-2147483648")));
    deliverOn(pushConn(), conditionPush(BizValue(std::int64_t(2147483647))));

    ASSERT_TRUE(pumpUntil([&] { return gui.count() >= 2; }));
    pumpFor(30);
    ASSERT_EQ(gui.count(), 2u);
    EXPECT_EQ(gui.events[0].bytes, recordBytes(readConditionRecord(1, 2, INT32_MIN, "xyz")).toByteArray());
    EXPECT_EQ(gui.events[1].bytes, recordBytes(readConditionRecord(1, 2, INT32_MAX, "xyz")).toByteArray());
}

// A 20-byte push may declare 2^31 - 1 rows of no field. No such row can carry a record, so
// the push is dropped at once; walked row by row it held the push link's thread (and every
// quote and return behind it) for tens of seconds. The bound only detects that hang.
TEST_F(CallbackFixture, PushDatasetWithoutFieldsIsNotWalkedRowByRow) {
    const QByteArray fieldless = QByteArray::fromHex("21 01 03 00 00000000 7fffffff 00000000 00000000");
    auto delivered = std::async(std::launch::async, [&] { pushConn().deliver(pushMessage(16, fieldless)); });
    ASSERT_EQ(delivered.wait_for(std::chrono::seconds(5)), std::future_status::ready);

    THqRecord hq;
    std::memset(&hq, 0, sizeof hq);
    std::memcpy(hq.Code, "cu2501", 6);
    deliverOn(
        pushConn(),
        pushMessage(16, pushBody({{{{"futu_hq_raw", BizValue::bytes(recordBytes(hq).toByteArray())}}}})));
    ASSERT_TRUE(pumpUntil([&] { return gui.count() >= 1; }));
    pumpFor(30);
    EXPECT_EQ(gui.count(), 1u);
}

// A switch's new server that accepts the connection and drops it before the reconnection
// has taken its success: the loss was swallowed as "expected", the link stayed marked up
// (by the connection's own OnConnected), the timer stopped, and no attempt was ever queued.
TEST_F(CallbackFixture, NewServerLostDuringASwitchReadsDownAndRestartsTheTimer) {
    routing.TradeLinkState = 1;
    for (const TChannel channel : {TChannel::Trade, TChannel::Push}) {
        const bool trade = channel == TChannel::Trade;
        SCOPED_TRACE(trade ? "trade" : "push");
        window.returns.clear();
        window.alerts.clear();
        window.linkChanges.clear();
        window.reconnects = 0;
        (trade ? routing.SwitchingTradeServer : routing.SwitchingPushServer) = true;
        ScriptedConnection& conn = trade ? tradeConn() : pushConn();
        std::thread([&] { conn.callback->OnConnected(&conn); }).join();
        ASSERT_TRUE(routing.Links.IsLinkUp(trade ? 0 : 1));

        std::thread([&] { conn.callback->OnClosed(&conn); }).join();

        EXPECT_FALSE(routing.Links.IsLinkUp(trade ? 0 : 1));
        if (!trade)
            EXPECT_FALSE(routing.PushLinkUp);
        ASSERT_TRUE(pumpUntil([&] { return window.reconnects == 1; }));
        const TLinkKind kind = trade ? TLinkKind::Trade : TLinkKind::Push;
        ASSERT_FALSE(window.linkChanges.empty());
        EXPECT_EQ(window.linkChanges.back(), std::make_pair(kind, false));
        // Still a switch under way: no loss message, no alert.
        EXPECT_TRUE(window.returns.empty());
        EXPECT_TRUE(window.alerts.empty());
    }
}

namespace {

std::string quotePushOf(int n) {
    THqRecord hq;
    std::memset(&hq, 0, sizeof hq);
    std::memcpy(hq.Code, "cu2501", 6);
    hq.CurrentPrice = 70000 + n;
    return pushMessage(16, pushBody({{{{"futu_hq_raw", BizValue::bytes(recordBytes(hq).toByteArray())}}}}));
}

std::vector<std::int32_t> pricesHandedOver(const RecordingHandover& gui) {
    std::vector<std::int32_t> prices;
    for (const auto& e : gui.events) {
        THqRecord hq;
        std::memcpy(&hq, e.bytes.constData(), sizeof hq);
        prices.push_back(hq.CurrentPrice);
    }
    return prices;
}

} // namespace

// The quotes of one read go to the market thread together when the library says the read is
// done, in the order they came, and none is held past it.
TEST_F(CallbackFixture, QuotesOfOneReadAreQueuedAtItsEndInTheirOrder) {
    std::thread reader([&] {
        for (int i = 0; i < 5; ++i) {
            const std::string bytes = quotePushOf(i);
            pushConn().callback->OnReceived(&pushConn(), 0, bytes.data(), int(bytes.size()));
        }
    });
    reader.join();
    pumpFor(30);
    EXPECT_EQ(gui.count(), 0u);
    std::thread end([&] { pushConn().callback->OnReceivedAll(&pushConn()); });
    end.join();
    ASSERT_TRUE(pumpUntil([&] { return gui.count() >= 5; }));
    EXPECT_EQ(pricesHandedOver(gui), (std::vector<std::int32_t>{70000, 70001, 70002, 70003, 70004}));
}

// A long read does not hold its quotes back until its end, and a link lost in the middle of a
// read hands on what came before the loss.
TEST_F(CallbackFixture, QuotesOfALongReadOrOfALostLinkAreNotHeldBack) {
    constexpr int kLong = 600;
    std::thread reader([&] {
        for (int i = 0; i < kLong; ++i) {
            const std::string bytes = quotePushOf(i);
            pushConn().callback->OnReceived(&pushConn(), 0, bytes.data(), int(bytes.size()));
        }
    });
    reader.join();
    // All but the last part of a gathering are on their way without the read's end.
    ASSERT_TRUE(pumpUntil([&] { return gui.count() >= std::size_t(kLong - 256); }));
    std::thread lost([&] { pushConn().callback->OnClosed(&pushConn()); });
    lost.join();
    ASSERT_TRUE(pumpUntil([&] { return gui.count() >= std::size_t(kLong); }));
    pumpFor(30);
    const std::vector<std::int32_t> prices = pricesHandedOver(gui);
    ASSERT_EQ(prices.size(), std::size_t(kLong));
    for (int i = 0; i < kLong; ++i)
        ASSERT_EQ(prices[std::size_t(i)], 70000 + i);
}
