// The order sender over a scripted connection: a close order carries its operation's
// route marker, a follow-up order none.

#include "BusFakes.h"
#include "comm/CommRouting.h"
#include "comm/Session.h"
#include "comm/uOrderSender.h"
#include "comm/uRCTradeProc.h"

#include <gtest/gtest.h>

namespace {

// Sends the same order twice over one connection, so the marker is the one thing meant to differ
// between the two messages.
TEST(OrderSender, CloseOrderCarriesItsMarkerFollowUpNone) {
    FakeBus bus;
    Session session;
    TCommRouting routing;
    RecordingWindow window;
    TProcessRecvData replies{window};
    // The context holds plain pointers to these locals. They are declared before comm and so are
    // destroyed after it.
    TCommContext context;
    context.session = &session;
    context.mainWindow = &window;
    context.routing = &routing;
    context.replies = &replies;
    TFuturesK3Comm comm(context, bus.factory());
    // The fake connection has to exist before sending, because the sent messages are read from it
    // below.
    comm.CreateTradeConnection();

    auto order = zeroRecord<TEntrustReqParam>();
    setFieldText(order.ContractCode, "SR501");
    setFieldText(order.EntrustBS, "2");
    setFieldText(order.FuturesDirection, "2");
    setFieldText(order.Price, "3500");
    setFieldText(order.Amount, "5");
    setFieldText(order.HedgeType, "0");

    TCommOrderSender sender(comm);
    const int marker = session.nextOrderMarker();
    ASSERT_TRUE(sender.SendMarkedEntrust(order, marker).Ok());
    ASSERT_TRUE(sender.SendEntrust(order));
    // Stops the test before messages 0 and 1 are read if one was not sent.
    ASSERT_EQ(bus.connections.at(0)->sentCount(), 2u);
    auto close = bus.connections[0]->sentMessage(0);
    EXPECT_EQ(close->GetItem(k3sdk::TagFunction)->GetInt(), 1004);
    EXPECT_EQ(close->GetItem(k3sdk::TagRouteMarker)->GetInt(), marker);
    auto followUp = bus.connections[0]->sentMessage(1);
    EXPECT_EQ(followUp->GetItem(k3sdk::TagFunction)->GetInt(), 1004);
    // The field must be absent altogether; a marker of 0 would not pass.
    EXPECT_FALSE(followUp->GetItem(k3sdk::TagRouteMarker)->IsPresent());
    comm.CloseTrade();
}

} // namespace
