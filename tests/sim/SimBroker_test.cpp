/*
 * Drives one SimBroker directly, without a network, from login through orders, fills and cancels
 * to positions, funds and passwords. Time stands still unless a test moves the clock it handed to
 * the broker, and resting orders get their later fills from tick. An order call leaves events,
 * which are drained with takeEvents or delivered to a sink, while orders, deals, positions and
 * funds show the resulting state. Tests therefore read quotes and funds before they place an
 * order, and drain old events before the step they want to observe.
 */
#include "SimBroker.h"

#include <QDateTime>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>

using namespace sim;

namespace {

constexpr qint64 kStart = 1725240600000; // 2024-09-02 01:30:00 UTC

// The test framework builds a new fixture for every test, so order numbers start at 1 and the
// accounts start from the default configuration with nothing left over from another test.
class SimBrokerTest : public ::testing::Test {
protected:
    // The clock function reads now through this at each call, so adding to now moves the broker's
    // time with no real waiting.
    SimBrokerTest() : broker(makeConfig(), [this] { return now; }) {}

    static SimConfig makeConfig() {
        SimConfig c = SimConfig::loadDefault();
        c.server.tradingDate = QStringLiteral("20240902");
        return c;
    }

    // Price and amount are text, which lets a test send "abc" or an empty string. For bs, "1" buys
    // and "2" sells; for kp, "1" opens, "2" closes and "4" closes lots opened today. The second
    // field stays empty.
    static SimOrderRequest order(const char* account, const char* code, const char* bs, const char* kp,
                                 const QString& price, const char* amount, const char* hedge = "0") {
        return {QString::fromUtf8(account), {},    QString::fromUtf8(code),   QString::fromUtf8(bs),
                QString::fromUtf8(kp),      price, QString::fromUtf8(amount), QString::fromUtf8(hedge)};
    }

    // Returns a copy, so a test keeps the book as it was before its order or the next tick. The
    // code must be configured, because the result is dereferenced unchecked.
    SimQuote q(const char* code) const { return *broker.quote(QString::fromUtf8(code)); }

    // Prices are whole numbers of 1/10000, so 60000000 units become "6000.000".
    static QString text(Units price) { return formatUnits(price, 3); }

    // Finds one side of a contract, u'1' for long and u'2' for short, and gives nullptr when that
    // side has no row. The pointer leads into rows, which the next call overwrites, so use it
    // before calling again.
    const SimPositionRow* position(const char* account, const char* code, QChar bs) {
        rows = broker.positions(QString::fromUtf8(account));
        for (const SimPositionRow& r : rows)
            if (r.code == QString::fromUtf8(code) && r.bs == bs)
                return &r;
        return nullptr;
    }

    // Must stay declared before broker: members are initialised in this order, and the broker's
    // clock reads this value.
    qint64 now = kStart;
    SimBroker broker;
    std::vector<SimPositionRow> rows;
};

} // namespace

TEST_F(SimBrokerTest, LoginByAccountOrClientNumber) {
    // Spaces around the account number are dropped: " 80002 " logs in as 80002.
    const SimLoginResult r = broker.login("1", " 80002 ", "123456");
    ASSERT_TRUE(r.status.ok()) << r.status.errorInfo.toStdString();
    EXPECT_EQ(r.fundAccount, "80002");
    EXPECT_EQ(r.clientName, QStringLiteral("李四"));
    EXPECT_EQ(r.clientRights, "78M");
    // "1" means the bill still waits for confirmation; after confirmBill the same login reports
    // "0".
    EXPECT_EQ(r.tabConfirmFlag, "1");
    EXPECT_EQ(r.initDate, "20240902");
    EXPECT_EQ(r.branchNo, "1");
    // Kind "6" takes the client number, so the plain account number is unknown under it, though
    // "1" accepts it. Kind "2" is refused even with a valid account and password.
    EXPECT_TRUE(broker.login("6", "C80001", "111111").status.ok());
    EXPECT_EQ(broker.login("6", "80001", "111111").status.errorNo, int(SimError::NoSuchAccount));
    EXPECT_EQ(broker.login("2", "80001", "111111").status.errorNo, int(SimError::BadLoginKind));
}

TEST_F(SimBrokerTest, WrongPasswordsLockTheAccountOnTheServer) {
    SimLoginResult r = broker.login("1", "80001", "bad");
    EXPECT_EQ(r.status.errorNo, int(SimError::LoginPasswordWrong));
    // Five failures in a row lock the account, so the first leaves four.
    EXPECT_EQ(r.failuresLeft, 4);
    EXPECT_TRUE(r.status.errorInfo.contains(QStringLiteral("交易密码错误")));
    // A success in between starts the count again.
    EXPECT_TRUE(broker.login("1", "80001", "111111").status.ok());
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(broker.login("1", "80001", "bad").status.errorNo, int(SimError::LoginPasswordWrong)) << i;
    // This fifth failure comes in under the client number and still locks, so the count belongs to
    // the account and not to the name used for login.
    EXPECT_EQ(broker.login("6", "C80001", "bad").status.errorNo, int(SimError::AccountLocked));
    EXPECT_TRUE(broker.isLocked("80001"));
    // Locked: even the right password is refused, and the lock is the account's, whatever
    // name the login used.
    EXPECT_EQ(broker.login("1", "80001", "111111").status.errorNo, int(SimError::AccountLocked));
    EXPECT_TRUE(broker.login("1", "80002", "123456").status.ok());
    // The lock lasts 600 seconds from the fifth failure: after 599 the right password is still
    // refused, one second later it passes. The refused attempts in between do not extend it.
    now += 599 * 1000;
    EXPECT_EQ(broker.login("1", "80001", "111111").status.errorNo, int(SimError::AccountLocked));
    now += 1000;
    EXPECT_TRUE(broker.login("1", "80001", "111111").status.ok());
    EXPECT_FALSE(broker.isLocked("80001"));
}

TEST_F(SimBrokerTest, MarketableOrderFillsWithEventsPositionAndFunds) {
    // The account starts with ten long lots in this contract, so fees and margin are compared with
    // their values before the order.
    const SimFunds before = *broker.funds("80001");
    const SimQuote quote = q("SR409");
    // 6360 is the highest price allowed. A buy there crosses the best ask and trades at the ask,
    // not at its own limit.
    const SimPlaceResult placed = broker.placeOrder(order("80001", "SR409", "1", "1", "6360", "1"));
    ASSERT_TRUE(placed.status.ok()) << placed.status.errorInfo.toStdString();
    EXPECT_EQ(placed.entrustNo, 1);

    const std::vector<SimEvent> events = broker.takeEvents();
    ASSERT_EQ(events.size(), 3u);
    // Even an order that fills at once is first reported as '2', accepted. Then comes '8', filled,
    // and the deal follows its order change.
    EXPECT_EQ(events[0].kind, SimEvent::Kind::OrderChanged);
    EXPECT_EQ(events[0].order.status, u'2');
    EXPECT_EQ(events[1].kind, SimEvent::Kind::OrderChanged);
    EXPECT_EQ(events[1].order.status, u'8');
    EXPECT_EQ(events[1].order.businessAmount, 1);
    ASSERT_EQ(events[2].kind, SimEvent::Kind::Deal);
    const SimDeal& deal = events[2].deal;
    EXPECT_EQ(deal.entrustNo, 1);
    EXPECT_EQ(deal.businessNo, "00000001");
    EXPECT_EQ(deal.price, quote.askPrice[0]);
    EXPECT_EQ(deal.amount, 1);
    EXPECT_EQ(deal.totalBusinessAmount, 1);
    EXPECT_EQ(deal.orderStatus, u'8');
    EXPECT_EQ(deal.futuresAccount, "01080001");
    // The broker reports local time as an HHmmss number, so 09:30:00 is 93000. Deriving it from
    // kStart keeps the test independent of the machine's time zone.
    EXPECT_EQ(deal.businessTime, QDateTime::fromMSecsSinceEpoch(kStart).time().toString("HHmmss").toInt());
    EXPECT_EQ(events[2].time, kStart);
    // takeEvents empties the queue, so a second call finds nothing.
    EXPECT_TRUE(broker.takeEvents().empty());

    const auto orders = broker.orders("80001");
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].status, u'8');
    // Price times one lot times the contract's multiplier of 10.
    EXPECT_EQ(orders[0].businessBalance, quote.askPrice[0] * 10);
    EXPECT_EQ(orders[0].heldMoney, 0);
    EXPECT_EQ(broker.deals("80001").size(), 1u);
    EXPECT_TRUE(broker.deals("80002").empty());

    const SimPositionRow* p = position("80001", "SR409", u'1');
    ASSERT_NE(p, nullptr);
    // Ten earlier lots plus the new one. The new lot is also counted as today's.
    EXPECT_EQ(p->realAmount, 11);
    EXPECT_EQ(p->todayAmount, 1);
    EXPECT_EQ(p->todayOpenAmount, 1);
    EXPECT_EQ(p->enableAmount, 11);
    // The average is weighted by lots: ten at 5980 and one at the ask. With an ask of 6000 that is
    // 658000000 / 11 units, about 5981.82.
    EXPECT_EQ(p->averagePrice, mulDiv(59800000LL * 10 + quote.askPrice[0], 1, 11));

    const SimFunds after = *broker.funds("80001");
    EXPECT_EQ(after.fees, before.fees + 30000);
    // Margin is 7 percent, written as 700 over the scale of 10000. An ask of 6000 gives 6000 * 10
    // * 0.07 = 4200. The fee above is 3 for one lot.
    EXPECT_EQ(after.margin - before.margin, mulDiv(quote.askPrice[0] * 10, 700, kUnitScale));
    EXPECT_EQ(after.frozen, 0);
}

TEST_F(SimBrokerTest, RestingOrderHoldsMoneyUntilCancelled) {
    // 5640 is the lowest price allowed, so a buy there stays below the ask and rests.
    const SimPlaceResult placed = broker.placeOrder(order("80001", "SR409", "1", "1", "5640", "2"));
    ASSERT_TRUE(placed.status.ok());
    EXPECT_EQ(broker.orders("80001")[0].status, u'2');
    // For one lot the margin is 5640 * 10 * 0.07 = 3948 and the fee 3, so two lots hold 7902.
    // Multiplying by 7 before dividing by 100 keeps the sum exact in whole numbers.
    const Units perLot = 5640 * kUnitScale * 10 * 7 / 100 + 3 * kUnitScale; // margin 0.07, fee 3
    EXPECT_EQ(broker.funds("80001")->frozen, 2 * perLot);
    // The second argument is a set of status characters: "27" matches an order in '2' or in '7'.
    EXPECT_EQ(broker.orders("80001", "27").size(), 1u);
    EXPECT_TRUE(broker.orders("80001", "8").empty());
    broker.takeEvents();

    // To another account the order does not exist. Its owner gets a different error below once the
    // order is finished, so the two cases can be told apart.
    EXPECT_EQ(broker.cancelOrder("80002", placed.entrustNo).errorNo, int(SimError::NoSuchOrder));
    ASSERT_TRUE(broker.cancelOrder("80001", placed.entrustNo).ok());
    const auto events = broker.takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].order.status, u'6');
    EXPECT_EQ(events[0].order.withdrawAmount, 2);
    EXPECT_EQ(broker.funds("80001")->frozen, 0);
    EXPECT_EQ(broker.cancelOrder("80001", placed.entrustNo).errorNo, int(SimError::OrderNotCancellable));
    EXPECT_EQ(broker.cancelOrder("80001", 999).errorNo, int(SimError::NoSuchOrder));
}

TEST_F(SimBrokerTest, CancelAllWithdrawsEveryRestingOrderOfTheAccount) {
    ASSERT_TRUE(broker.placeOrder(order("80001", "SR409", "1", "1", "5640", "1")).status.ok());
    // A resting close reserves its lots: of the ten long lots, six remain to be closed until the
    // cancel gives the four back.
    ASSERT_TRUE(
        broker.placeOrder(order("80001", "SR409", "2", "2", "6360", "4")).status.ok()); // closes longs
    ASSERT_TRUE(broker.placeOrder(order("80003", "SR409", "1", "1", "5640", "1")).status.ok());
    EXPECT_EQ(broker.checkContract("80001", "SR409").buyAmount, 6);
    const SimCancelAllResult r = broker.cancelAll("80001");
    ASSERT_TRUE(r.status.ok());
    // Order numbers run across accounts, so the order of 80003 is number 3 and must be missing
    // from this list.
    EXPECT_EQ(r.cancelled, (QList<int>{1, 2}));
    EXPECT_EQ(broker.checkContract("80001", "SR409").buyAmount, 10);
    EXPECT_EQ(broker.funds("80001")->frozen, 0);
    EXPECT_EQ(broker.orders("80003")[0].status, u'2');
    EXPECT_TRUE(broker.cancelAll("80001").cancelled.isEmpty());
}

TEST_F(SimBrokerTest, PartialFillRestsTheRemainder) {
    const SimQuote quote = q("SR409");
    const int available = quote.askVolume[0];
    // Two lots more than the best ask offers, at exactly that price, so the next level is out of
    // reach and two lots must rest.
    const QByteArray amount = QByteArray::number(available + 2);
    const SimPlaceResult placed =
        broker.placeOrder(order("80003", "SR409", "1", "1", text(quote.askPrice[0]), amount.constData()));
    ASSERT_TRUE(placed.status.ok());
    SimOrder o = broker.orders("80003")[0];
    EXPECT_EQ(o.status, u'7');
    EXPECT_EQ(o.businessAmount, available);
    // Money stays held for the two unfilled lots alone; the traded ones have moved on to margin
    // and fees.
    EXPECT_EQ(broker.funds("80003")->frozen,
              2 * SimAccountBook::openingCostPerLot(*broker.config().contract("SR409"), quote.askPrice[0]));
    ASSERT_TRUE(broker.cancelOrder("80003", placed.entrustNo).ok());
    o = broker.orders("80003")[0];
    // '5' marks an order withdrawn after part of it traded, while '6' is one withdrawn with
    // nothing traded.
    EXPECT_EQ(o.status, u'5');
    EXPECT_EQ(o.withdrawAmount, 2);
    EXPECT_EQ(broker.funds("80003")->frozen, 0);
}

TEST_F(SimBrokerTest, RestingOrderFillsOnLaterTicks) {
    broker.setBurst(true);
    const SimQuote quote = q("a2409");
    // Buying at the best bid does not reach the ask, so the order waits for the price to come down
    // to it.
    ASSERT_TRUE(
        broker.placeOrder(order("80001", "a2409", "1", "1", text(quote.bidPrice[0]), "1")).status.ok());
    EXPECT_EQ(broker.orders("80001")[0].status, u'2');
    broker.takeEvents();
    int ticks = 0;
    // At most 2000 steps of half a second, or 1000 seconds of simulated time, so an order that is
    // never reached fails the test instead of hanging it.
    while (broker.orders("80001")[0].status != u'8' && ticks < 2000) {
        now += 500;
        broker.tick(now);
        ++ticks;
    }
    ASSERT_EQ(broker.orders("80001")[0].status, u'8') << "no fill after " << ticks << " steps";
    const auto events = broker.takeEvents();
    // The acceptance was drained above, and a single lot cannot fill in parts, so one order change
    // and one deal remain.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].kind, SimEvent::Kind::Deal);
    // The limit is the worst price allowed; a fill below it is fine.
    EXPECT_LE(events[1].deal.price, quote.bidPrice[0]);
    EXPECT_EQ(events[1].time, now);
    EXPECT_EQ(position("80001", "a2409", u'1')->realAmount, 1);
}

TEST_F(SimBrokerTest, MarketOrderTradesTheBookAndWithdrawsTheRest) {
    const SimQuote quote = q("SR409");
    int depth = 0;
    for (int v : quote.bidVolume)
        depth += v;
    // A price of 0 makes this a market order. It sells into every bid level and never rests, so
    // with 120 lots bid in total, 181 of the 301 would be withdrawn at once.
    ASSERT_TRUE(broker.placeOrder(order("80003", "SR409", "2", "1", "0", "301")).status.ok());
    const SimOrder o = broker.orders("80003")[0];
    EXPECT_TRUE(o.market);
    EXPECT_EQ(o.businessAmount, depth);
    EXPECT_EQ(o.withdrawAmount, 301 - depth);
    EXPECT_EQ(o.status, u'5');
    EXPECT_EQ(broker.funds("80003")->frozen, 0);
    EXPECT_EQ(position("80003", "SR409", u'2')->realAmount, depth);
}

TEST_F(SimBrokerTest, ClosingEarlierLotsRealisesProfitBothWays) {
    const SimPlaceResult placed = broker.placeOrder(order("80001", "SR409", "2", "2", "5640", "3"));
    ASSERT_TRUE(placed.status.ok());
    Units proceeds = 0;
    // The fill may spread over several price levels, so the proceeds are summed deal by deal.
    for (const SimDeal& d : broker.deals("80001"))
        proceeds += d.price * d.amount;
    EXPECT_EQ(broker.orders("80001")[0].status, u'8');
    const SimFunds f = *broker.funds("80001");
    // Two profits are kept for the same close. If all three lots sold at 6010, the gain would be
    // 30 * 3 * 10 = 900 against the opening price of 5980 and 10 * 3 * 10 = 300 against the
    // settlement price of 6000.
    EXPECT_EQ(f.realDropFloat, (proceeds - 59800000LL * 3) * 10); // against the opening price
    EXPECT_EQ(f.realDrop, (proceeds - 60000000LL * 3) * 10);      // against the settlement price
    EXPECT_EQ(f.fees, 3 * 30000);
    EXPECT_EQ(position("80001", "SR409", u'1')->realAmount, 7);
}

TEST_F(SimBrokerTest, ShanghaiKeepsTodayAndEarlierLotsApart) {
    const SimQuote quote = q("al2409");
    ASSERT_TRUE(broker.placeOrder(order("80001", "al2409", "1", "1", "21200", "1")).status.ok());
    // Only today's lots: a plain close is refused, a close-today passes.
    EXPECT_EQ(broker.placeOrder(order("80001", "al2409", "2", "2", "18800", "1")).status.errorNo,
              int(SimError::CloseNeedsCloseToday));
    const SimContractCheck check = broker.checkContract("80001", "al2409");
    // Still one lot to close: the refused order above has reserved nothing.
    EXPECT_EQ(check.buyAmount, 1);
    EXPECT_EQ(check.realBuyAmount, 1);
    ASSERT_TRUE(broker.placeOrder(order("80001", "al2409", "2", "4", "18800", "1")).status.ok());
    // A side with no lots left disappears from the list instead of staying as a row of zeros.
    EXPECT_EQ(position("80001", "al2409", u'1'), nullptr);
    // The earlier short copper lots close with "2" and not with "4".
    EXPECT_EQ(broker.placeOrder(order("80001", "cu2409", "1", "4", "82680", "1")).status.errorNo,
              int(SimError::CloseTodayExceedsToday));
    EXPECT_TRUE(broker.placeOrder(order("80001", "cu2409", "1", "2", "82680", "4")).status.ok());
    EXPECT_EQ(position("80001", "cu2409", u'2'), nullptr);
    (void)quote;
}

TEST_F(SimBrokerTest, RefusesLikeATradeServer) {
    // The cases share one broker, so none may leave a trace: an order accepted by mistake would
    // change what later cases meet. Several sit just past an edge: 6361 and 5639 around the limits
    // 6360 and 5640, 1001 lots against a maximum of 1000, and a close of 11 lots where ten are
    // held.
    struct Case {
        SimOrderRequest request;
        SimError error;
    } cases[] = {
        {order("80001", "XX999", "1", "1", "1", "1"), SimError::UnknownContract},
        {order("80001", "SP a2409&a2501", "1", "1", "1", "1"), SimError::ComboNotTradable},
        {order("80009", "SR409", "1", "1", "6000", "1"), SimError::NoSuchAccount},
        {order("80001", "SR409", "3", "1", "6000", "1"), SimError::BadParameter},
        {order("80001", "SR409", "1", "6", "6000", "1"), SimError::BadParameter},
        {order("80001", "SR409", "1", "1", "6000", "1", "2"), SimError::BadParameter},
        {order("80001", "SR409", "1", "1", "6361", "1"), SimError::PriceOutOfLimits},
        {order("80001", "SR409", "1", "1", "5639", "1"), SimError::PriceOutOfLimits},
        {order("80001", "CF409", "1", "1", "14501", "1"), SimError::PriceOffStep},
        {order("80001", "au2412", "1", "1", "560.01", "1"), SimError::PriceOffStep},
        {order("80001", "T2409", "1", "1", "104.502", "1"), SimError::PriceOffStep},
        {order("80001", "SR409", "1", "1", "abc", "1"), SimError::BadPrice},
        {order("80001", "SR409", "1", "1", "-6000", "1"), SimError::BadPrice},
        {order("80001", "cu2409", "1", "1", "0", "1"), SimError::MarketOrderRefused},
        {order("80001", "cu2409", "1", "2", "0.000", "1"), SimError::MarketOrderRefused},
        {order("80001", "SR409", "1", "1", "6000", "0"), SimError::BadAmount},
        {order("80001", "SR409", "1", "1", "6000", "abc"), SimError::BadAmount},
        {order("80001", "SR409", "1", "1", "6000", "-1"), SimError::BadAmount},
        {order("80001", "SR409", "1", "1", "6000", ""), SimError::BadAmount},
        {order("80001", "SR409", "1", "1", "6000", "1001"), SimError::AmountAboveLimit},
        {order("80001", "SR409", "2", "2", "6000", "11"), SimError::CloseExceedsPosition},
        {order("80001", "SR409", "1", "2", "6000", "1"), SimError::CloseExceedsPosition}, // no short lots
        {order("80001", "m2409", "2", "2", "3300", "1", "0"),
         SimError::CloseExceedsPosition}, // lots are hedging
        {order("80001", "SR409", "2", "4", "6000", "1"), SimError::CloseTodayNotOffered},
        {order("80001", "cu2409", "1", "4", "78000", "1"), SimError::CloseTodayExceedsToday},
        {order("80002", "SR409", "1", "1", "6000", "1"), SimError::BillUnconfirmed},
        {order("80001", "IF2409", "1", "1", "3500", "20"), SimError::InsufficientFunds},
    };
    for (const Case& c : cases) {
        const SimPlaceResult r = broker.placeOrder(c.request);
        EXPECT_EQ(r.status.errorNo, int(c.error))
            << c.request.contractCode.toStdString() << " " << c.request.price.toStdString() << " "
            << c.request.amount.toStdString() << ": " << r.status.errorInfo.toStdString();
        // The fixed text of the error comes first; details of the case may follow it.
        EXPECT_EQ(r.status.errorInfo.startsWith(errorText(c.error)), true);
    }
    SimOrderRequest wrongCode = order("80001", "SR409", "1", "1", "6000", "1");
    // The helper sends no futures account and is accepted, but one that is given must be the
    // account's own.
    wrongCode.futuresAccount = QStringLiteral("99999999");
    EXPECT_EQ(broker.placeOrder(wrongCode).status.errorNo, int(SimError::BadTradeCode));
    // A refused order is neither listed nor reported as an event.
    EXPECT_TRUE(broker.orders("80001").empty());
    EXPECT_TRUE(broker.takeEvents().empty());
}

TEST_F(SimBrokerTest, UnconfirmedBillStopsOpeningOnly) {
    // Closing is allowed, the right "-" waives the bill, and confirming lifts the stop.
    EXPECT_TRUE(broker.placeOrder(order("80002", "rb2410", "2", "2", "3800", "1")).status.ok());
    // This account holds the right "-", so it may open without a confirmed bill.
    EXPECT_TRUE(broker.placeOrder(order("80003", "SR409", "1", "1", "5640", "1")).status.ok());
    ASSERT_TRUE(broker.confirmBill("80002").ok());
    EXPECT_TRUE(broker.placeOrder(order("80002", "SR409", "1", "1", "5640", "1")).status.ok());
    EXPECT_EQ(broker.login("1", "80002", "123456").tabConfirmFlag, "0");
}

TEST_F(SimBrokerTest, PriceCheckAnswersPossibleLots) {
    // The amount is empty because it is what is being asked for; placeOrder refuses the same text
    // with BadAmount.
    SimOrderRequest request = order("80001", "SR409", "2", "2", "6000", "");
    SimPossibleAmount a = broker.possibleAmount(request);
    ASSERT_TRUE(a.status.ok());
    EXPECT_EQ(a.enableAmount, 10);
    // The limit for one order is reported apart from what can be closed, so it stays 1000 although
    // ten lots are held.
    EXPECT_EQ(a.maxEntrustAmount, 1000);
    request = order("80001", "IF2409", "1", "1", "3500", "");
    a = broker.possibleAmount(request);
    const Units perLot = SimAccountBook::openingCostPerLot(*broker.config().contract("IF2409"), 35000000);
    // When opening, the answer is the smaller of 20 lots and what the free money pays for.
    // Whole-number division drops a part lot: money for 7.9 lots gives 7.
    EXPECT_EQ(a.enableAmount, std::min<Units>(20, broker.funds("80001")->enable / perLot));
    EXPECT_EQ(broker.possibleAmount(order("80001", "cu2409", "1", "1", "0", "")).status.errorNo,
              int(SimError::MarketOrderRefused));
}

TEST_F(SimBrokerTest, SinkReceivesEventsInOrderAndMayCallBack) {
    std::vector<QChar> seen;
    // With a sink set, events go to it and no longer collect for takeEvents, as the last check
    // shows.
    broker.setEventSink([&](const SimEvent& e) {
        seen.push_back(e.kind == SimEvent::Kind::Deal ? QChar(u'B') : e.order.status);
        // A push server that re-queries from inside the sink must not deadlock.
        (void)broker.orders("80001");
        // Cancels from inside the delivery of the order's own acceptance. The resulting '6' must
        // come after the '2' and must not be lost.
        if (e.order.status == u'2' && e.order.entrustNo == 1)
            broker.cancelOrder("80001", 1);
    });
    ASSERT_TRUE(broker.placeOrder(order("80001", "SR409", "1", "1", "5640", "1")).status.ok());
    EXPECT_EQ(seen, (std::vector<QChar>{u'2', u'6'}));
    EXPECT_TRUE(broker.takeEvents().empty());
}

TEST(SimBrokerThreads, ServersMayCallFromManyThreads) {
    // Atomic because the ticker thread advances it while other threads have the broker read it.
    std::atomic<qint64> clock{kStart};
    SimConfig config = SimConfig::loadDefault();
    SimBroker broker(config, [&] { return clock.load(); });
    broker.setBurst(true);
    std::mutex seenMutex;
    std::map<int, std::vector<QChar>> seen; // order number -> statuses in delivery order
    broker.setEventSink([&](const SimEvent& e) {
        if (e.kind == SimEvent::Kind::OrderChanged) {
            // Events can be delivered on whichever thread caused them, a trader or the ticker, so
            // the map needs a lock of its own.
            std::lock_guard lock(seenMutex);
            seen[e.order.entrustNo].push_back(e.order.status);
        }
    });
    auto trader = [&](const char* account) {
        // Even rounds sell at the second ask and odd ones buy at the second bid, one level behind
        // the best price, so that orders tend to rest and the ticks have something to fill. The
        // quote may move before the order arrives, and either outcome is accepted.
        for (int i = 0; i < 200; ++i) {
            const SimQuote q = *broker.quote("m2409");
            const SimPlaceResult r = broker.placeOrder({account,
                                                        {},
                                                        "m2409",
                                                        i % 2 ? "1" : "2",
                                                        "1",
                                                        formatUnits(i % 2 ? q.bidPrice[1] : q.askPrice[1], 0),
                                                        "1",
                                                        "0"});
            ASSERT_TRUE(r.status.ok()) << r.status.errorInfo.toStdString();
            // The result is ignored because a tick may have filled the order before the cancel
            // reaches it.
            if (i % 3 == 0)
                broker.cancelOrder(account, r.entrustNo);
        }
    };
    std::thread a(trader, "80001"), b(trader, "80003");
    std::thread ticker([&] {
        for (int i = 0; i < 300; ++i)
            broker.tick(clock += 500);
    });
    std::thread reader([&] {
        for (int i = 0; i < 300; ++i) {
            (void)broker.funds("80001");
            (void)broker.positions("80003");
        }
    });
    // The threads use the broker, the clock and the map by reference, so they must end before
    // these go out of scope. From here on the map is read without the lock.
    for (std::thread* t : {&a, &b, &ticker, &reader})
        t->join();
    // Withdraws what still rests, so that every order has reached a final state before the checks.
    broker.cancelAll("80001");
    broker.cancelAll("80003");

    // Two traders with 200 orders each; fewer entries would mean a lost event or a number given
    // out twice.
    ASSERT_EQ(seen.size(), 400u);
    for (const auto& [no, statuses] : seen) {
        ASSERT_FALSE(statuses.empty());
        // '2' first and a final status last shows that an order's events keep their sequence even
        // when different threads cause them.
        EXPECT_EQ(statuses.front(), u'2') << no;
        const QChar last = statuses.back();
        EXPECT_TRUE(last == u'8' || last == u'5' || last == u'6')
            << no << " ends " << QString(last).toStdString();
    }
    // Any money still held now would have been lost track of between a fill and a cancel running
    // at the same time.
    EXPECT_EQ(broker.funds("80001")->frozen, 0);
    EXPECT_EQ(broker.funds("80003")->frozen, 0);
}

TEST_F(SimBrokerTest, PasswordChangesAreKeptOnTheServer) {
    // "2" selects the trading password and "1" the fund password; "3" is refused. The old password
    // must match and the new one must not be blank, and a refused change leaves the old one valid.
    EXPECT_EQ(broker.changePassword("80001", "2", "wrong", "222222").errorNo, int(SimError::WrongPassword));
    EXPECT_EQ(broker.changePassword("80001", "2", "111111", " ").errorNo, int(SimError::BadNewPassword));
    EXPECT_EQ(broker.changePassword("80001", "3", "111111", "222222").errorNo, int(SimError::BadParameter));
    ASSERT_TRUE(broker.changePassword("80001", "2", "111111", "abc123").ok());
    EXPECT_EQ(broker.login("1", "80001", "111111").status.errorNo, int(SimError::LoginPasswordWrong));
    EXPECT_TRUE(broker.login("1", "80001", "abc123").status.ok());
    EXPECT_TRUE(broker.passwordMatches("80001", "abc123"));

    EXPECT_TRUE(broker.fundPasswordMatches("80001", "222222"));
    // Changing the fund password checks the old fund password, not the trading one.
    ASSERT_TRUE(broker.changePassword("80001", "1", "222222", "765432").ok());
    EXPECT_TRUE(broker.fundPasswordMatches("80001", "765432"));
    EXPECT_TRUE(broker.passwordMatches("80001", "abc123")); // the trading password stays
}
