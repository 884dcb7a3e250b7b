/*
 * Checks the trading state a session keeps between replies: the highest order number seen, order
 * markers and the page cursors of the contract list.
 */
#include "comm/Session.h"

#include <gtest/gtest.h>

namespace {

TEST(SessionTradeState, PendingOperationRemembersTheOrdersKnownWhenItBegan) {
    Session s;
    EXPECT_EQ(s.highestEntrustNo(), -1);
    s.noteEntrustNo(12);
    s.noteEntrustNo(7); // an older order seen later lowers nothing
    TPendingOperation op;
    op.Kind = 2;
    op.KnownEntrustNo = 99; // whatever the caller wrote: the session's knowledge counts
    // Adding replaces the caller's 99 with the highest number at this moment, 12. The 20 noted
    // afterwards leaves the stored operation unchanged.
    s.addPendingOperation(op);
    s.noteEntrustNo(20);
    s.withPendingOperations([](std::vector<TPendingOperation>& p) { EXPECT_EQ(p.at(0).KnownEntrustNo, 12); });
    EXPECT_EQ(s.highestEntrustNo(), 20);
}

TEST(SessionTradeState, OrderMarkersArePositiveAndDistinct) {
    Session s;
    const std::int32_t a = s.nextOrderMarker();
    const std::int32_t b = s.nextOrderMarker();
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    EXPECT_NE(a, b);
}

TEST(SessionTradeState, ContractPageCursorsStartAgainWithANewList) {
    Session s;
    EXPECT_TRUE(s.noteContractPageCursor("200"));
    EXPECT_FALSE(s.noteContractPageCursor("200"));
    EXPECT_TRUE(s.noteContractPageCursor("400"));
    // Clearing the lines also forgets the cursors, so "200" counts as new again instead of as a
    // repeat.
    s.clearContractLines();
    EXPECT_TRUE(s.noteContractPageCursor("200"));
}

} // namespace
