// The module plug-ins wired into the client's real bus clients against an embedded
// simbroker: a batch order's raw request answered and routed back with its marker, the
// profit module's waited hold query, and the answers the client keeps for itself while
// agent ordering is on.

#include "PluginsSimbrokerRig.h"

#include <algorithm>

namespace {

bool contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

class ModulesAgainstSimbroker : public PluginsAgainstSimbroker {
protected:
    ModuleFixture fixture(const char* name) const { return ModuleFixture(fixturePath({}, name)); }
    // Waits until the fixture holds a successful answer of the function, with a body.
    bool waitAnswer(const ModuleFixture& module, int funcNo) {
        return pumpUntil(
            [&] {
                for (const QString& c : module.deals(funcNo)) {
                    const QStringList head = c.section('|', 0, 0).split(' ');
                    if (head.size() == 4 && head[2].toInt() > 0 && head[3] == "0")
                        return true;
                }
                return false;
            },
            kDeadlineMs);
    }
};

TEST_F(ModulesAgainstSimbroker, ABatchRequestIsAnsweredAndRoutedBackWithItsMarker) {
    moduleWindow.op.RightBatchOrder = true;
    modules.Batch().LoadPlugin();
    ASSERT_TRUE(modules.Batch().Loaded());
    const ModuleFixture bulk = fixture("pl_bulk");
    bulk.reset();
    auto packer = orderQueryPacker();
    QByteArray body(packer->GetBuffer(), packer->GetLength());

    // Asynchronous: the answer carries the batch marker back and goes to pl_bulk alone.
    bulk.callBack(body.data(), int(body.size()), 1504, 1);
    ASSERT_TRUE(waitAnswer(bulk, 1504));
    EXPECT_EQ(server->control().requestsOf(1504).back().routeMarker, kMarkerBatchOrder);
    EXPECT_FALSE(contains(answered, 1504));

    // Waited: the answer reaches pl_bulk as soon as the request has returned.
    bulk.reset();
    bulk.callBack(body.data(), int(body.size()), 1504, 0);
    ASSERT_TRUE(waitAnswer(bulk, 1504));
    EXPECT_EQ(bulk.deals(1504).size(), 1);
    EXPECT_EQ(server->control().requestsOf(1504).back().routeMarker, kMarkerBatchOrder);
    EXPECT_FALSE(contains(answered, 1504));
}

TEST_F(ModulesAgainstSimbroker, TheProfitModulesHoldQueryComesBackToIt) {
    modules.RealPL().LoadPlugin();
    ASSERT_TRUE(modules.RealPL().Loaded());
    const ModuleFixture pnl = fixture("pl_livepnl");
    pnl.reset();
    auto packer = holdQueryPacker();
    QByteArray body(packer->GetBuffer(), packer->GetLength());
    pnl.callBack(body.data(), int(body.size()), 1503, 0);
    ASSERT_TRUE(waitAnswer(pnl, 1503));
    EXPECT_EQ(server->control().requestsOf(1503).back().routeMarker, kMarkerRealPL);
    EXPECT_FALSE(contains(answered, 1503));
}

TEST_F(ModulesAgainstSimbroker, AgentOrderingKeepsOnlyItsListOfAnswersForTheClient) {
    modules.Host().mniNCombineTradeClick();
    ASSERT_TRUE(modules.Host().AgentOrdering());
    const ModuleFixture agent = fixture("pl_agentorder");
    agent.reset();
    auto packer = orderQueryPacker();
    const QByteArray body(packer->GetBuffer(), packer->GetLength());

    // An order query is left to the module; a quote snapshot the client applies as well.
    ASSERT_TRUE(trade->SendPluginRequest(body, 1504, 1, 0).Ok());
    ASSERT_TRUE(push->SendQueryQuotes({QStringLiteral("SR409")}).Ok());
    ASSERT_TRUE(waitAnswer(agent, 1504));
    ASSERT_TRUE(pumpUntil([&] { return contains(answered, 620200); }, kDeadlineMs));
    EXPECT_FALSE(contains(answered, 1504));
    ASSERT_TRUE(pumpUntil([&] { return !agent.deals(620200).isEmpty(); }, kDeadlineMs));

    // Back to normal ordering: the client applies every answer again.
    modules.Host().NNormalEntrustClick();
    ASSERT_FALSE(routing.AgentOrdering);
    answered.clear();
    ASSERT_TRUE(trade->SendPluginRequest(body, 1504, 1, 0).Ok());
    ASSERT_TRUE(pumpUntil([&] { return contains(answered, 1504); }, kDeadlineMs));
}
