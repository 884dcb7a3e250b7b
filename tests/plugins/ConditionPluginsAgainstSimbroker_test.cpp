// The condition plug-ins wired into the client's real bus clients, worker threads and reply
// processor, against an embedded simbroker on loopback: quotes and returns forwarded with
// their kinds and sizes, waited and asynchronous requests of both plug-ins answered by the
// server, a pushed condition record reaching pl_guard, and the trade link's loss and return.

#include "PluginsSimbrokerRig.h"

class ConditionPluginsAgainstSimbroker : public PluginsAgainstSimbroker {};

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
            if (c.raw.Kind == 0 && c.raw.Size == 308 && gbk::fromField(readHqRecord(c.bytes).Code) == "SR409")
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
