/*
 * Checks the state that a session shares between threads: the operator record, the login record,
 * clock offsets, pending operations and trade codes. Readers get copies, and changes go through
 * session calls, some of which run a callback on the stored data.
 */
#include "comm/Session.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

TEST(Session, ClockOffsetsByExchangeCode) {
    Session session;
    EXPECT_TRUE(session.setClockOffset("F1", 5250));
    EXPECT_TRUE(session.setClockOffset("F4", -100));
    EXPECT_FALSE(session.setClockOffset("F5", 1));
    EXPECT_FALSE(session.setClockOffset("", 1));
    EXPECT_EQ(session.clockOffset("F1"), 5250);
    // F2 is a known code that was not set, so it reads 0; F5 above is refused outright.
    EXPECT_EQ(session.clockOffset("F2"), 0);
    EXPECT_EQ(session.clockOffset("F4"), -100);
    // Codes are case-sensitive: F1 holds 5250 by now, yet f1 finds nothing.
    EXPECT_FALSE(session.clockOffset("f1"));
    // The array runs in code order, with F1 at index 0 and F4 at index 3.
    EXPECT_EQ(session.clockOffsets(), (std::array<std::int32_t, 4>{5250, 0, 0, -100}));
}

TEST(Session, StartsWithAZeroLoginRecordAndNoRights) {
    Session session;
    const TLoginInfo login = session.loginInfo();
    // Comparing raw bytes covers every field, and any padding, without naming them.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&login);
    for (std::size_t i = 0; i < sizeof login; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    const TROperator op = session.operatorRecord();
    EXPECT_FALSE(op.RightQuote || op.RightBankTransfer || op.UseCA || op.RightUnifiedAuth);
    EXPECT_FALSE(session.isLoggedIn());
}

TEST(Session, StationTextIsClientAddressAndAdapter) {
    Session session;
    session.updateOperator([](TROperator& op) {
        op.ClientIP = "127.0.0.1";
        op.MacAddress = "00AABBCCDDEE";
    });
    EXPECT_EQ(session.stationText(), "127.0.0.1;00AABBCCDDEE");
}

// The site-switch thread moves a server while the GUI thread reads the record: a reader
// never sees the address of one server with the port of another.
TEST(Session, ServerMovesFromAnotherThreadAreNeverTorn) {
    Session session;
    session.setTradeServer("127.0.0.1", 1111);
    std::atomic<bool> stop{false};
    std::thread switcher([&] {
        for (int i = 0; i < 20000; ++i) {
            if (i % 2)
                session.setTradeServer("127.0.0.1", 1111);
            else
                session.setTradeServer("127.0.0.2", 2222);
        }
        stop = true;
    });
    while (!stop) {
        // One copy is taken per round and both fields are checked in it. Two separate reads could
        // straddle a move and differ without any tearing.
        const TROperator op = session.operatorRecord();
        ASSERT_EQ(op.TradeServerPort, op.TradeServerIP == "127.0.0.1" ? 1111 : 2222);
    }
    switcher.join();
}

TEST(Session, PendingOperationsAreChangedUnderTheirLock) {
    Session session;
    TPendingOperation first;
    first.Kind = 1;
    TPendingOperation second;
    second.Kind = 2;
    session.addPendingOperation(first);
    session.addPendingOperation(second);
    EXPECT_EQ(session.pendingOperationCount(), 2u);
    session.withPendingOperations([](std::vector<TPendingOperation>& list) {
        // Removal happens inside the callback, on the stored list itself, so the count drops from
        // 2 to 1.
        std::erase_if(list, [](const TPendingOperation& op) { return op.Kind == 1; });
    });
    EXPECT_EQ(session.pendingOperationCount(), 1u);
    session.withPendingOperations([](std::vector<TPendingOperation>& list) {
        EXPECT_EQ(list.front().Kind, 2);
        // The test never set this number; -1 is what an operation holds until it has one.
        EXPECT_EQ(list.front().EntrustNo, -1);
    });
}

TEST(Session, TradeCodesKeepTheirOrder) {
    Session session;
    TTradeCodeInfo code{};
    gbk::toField(code.ExchType, sizeof code.ExchType, "F1");
    gbk::toField(code.FuturesAccount, sizeof code.FuturesAccount, "0123456789012"); // full width
    session.appendTradeCode(code);
    // The same variable is reused with a new exchange code. The first entry must still read F1
    // afterwards, so appending has to store a copy.
    gbk::toField(code.ExchType, sizeof code.ExchType, "F4");
    session.appendTradeCode(code);
    const auto codes = session.tradeCodes();
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(gbk::fromField(codes[0].ExchType), "F1");
    EXPECT_EQ(gbk::fromField(codes[0].FuturesAccount), "0123456789012");
    EXPECT_EQ(gbk::fromField(codes[1].ExchType), "F4");
}
