// Orders of the client against simbroker: a fill with its return, position and funds; a
// resting order cancelled; cancel-all; a refused order; a cancel-and-reprice whose
// replacement the handlers send once the order shows withdrawn.

#include "ClientAgainstSimbroker.h"

#include "comm/IQueryGridSink.h"

namespace {

class ClientOrders : public ClientAgainstSimbroker {
protected:
    void SetUp() override {
        ClientAgainstSimbroker::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(loginAndSubscribe(kAccount, kPassword));
    }
    QString kAccount = QStringLiteral("80001");
    QString kPassword = QStringLiteral("111111");
    // The order as simbroker keeps it.
    std::optional<sim::SimOrder> serverOrder(int entrustNo) {
        for (const sim::SimOrder& o : server->broker().orders(kAccount, QString()))
            if (o.entrustNo == entrustNo)
                return o;
        return std::nullopt;
    }
    int holdLots(const QList<ClientTradeWindow::Row>& rows, const QString& code, const QString& side) {
        int lots = 0;
        for (const auto& row : rows)
            if (row.value(QStringLiteral("contract_code")) == code &&
                row.value(QStringLiteral("entrust_bs")) == side)
                lots += row.value(QStringLiteral("real_amount")).toDouble();
        return lots;
    }
};

TEST_F(ClientOrders, MarketableOrderFillsAndShowsInReturnsPositionsAndFunds) {
    // Positions and funds before.
    window.page = 3;
    ASSERT_EQ(trade->SendQueryHold(query()).Status, TSendStatus::Sent);
    ASSERT_TRUE(pumpUntil([&] { return window.lastFill(GridFill::Hold) != nullptr; }));
    const int before =
        holdLots(window.lastFill(GridFill::Hold)->rows, QStringLiteral("SR409"), QStringLiteral("1"));
    ASSERT_EQ(trade->SendQueryFund(query()).Status, TSendStatus::Sent);
    ASSERT_TRUE(pumpUntil([&] { return !session.operatorRecord().FetchBalance.isEmpty(); }));
    const double fetchBefore = session.operatorRecord().FetchBalance.toDouble();

    // A buy at the up limit is marketable.
    const int no = placeOrder(order(QStringLiteral("SR409"), QStringLiteral("1"), QStringLiteral("1"),
                                    QStringLiteral("6360"), QStringLiteral("2")));
    ASSERT_GT(no, 0) << window.calls.join('\n').toStdString();
    EXPECT_TRUE(window.lastCall(QStringLiteral("hint(0,")).contains(QStringLiteral(" ->")));
    EXPECT_EQ(session.highestEntrustNo(), no);

    // Its returns reach the return hand-over, the last one filled.
    ASSERT_TRUE(pumpUntil([&] {
        const auto returns = entrustReturnsOf(no);
        return !returns.empty() && returns.back().EntrustStatus == '8';
    })) << entrustReturnsOf(no).size();
    EXPECT_FALSE(gui.offGuiThread);
    EXPECT_TRUE(pumpUntil([&] {
        for (const HandOverEvent& e : gui.events)
            if (e.kind == HandOverEvent::BusinessReturn && readBusinessReturn(e.bytes).EntrustNo == no)
                return true;
        return false;
    }));

    // The order answer re-queried the orders; positions and funds show the fill.
    EXPECT_TRUE(window.has(QStringLiteral("QueryEntrust(99999999)")));
    const int holdFills = window.fillCount(GridFill::Hold);
    ASSERT_EQ(trade->SendQueryHold(query()).Status, TSendStatus::Sent);
    ASSERT_TRUE(pumpUntil([&] { return window.fillCount(GridFill::Hold) > holdFills; }));
    EXPECT_EQ(holdLots(window.lastFill(GridFill::Hold)->rows, QStringLiteral("SR409"), QStringLiteral("1")),
              before + 2);
    const QString fetchShown = session.operatorRecord().FetchBalance;
    ASSERT_EQ(trade->SendQueryFund(query()).Status, TSendStatus::Sent);
    ASSERT_TRUE(pumpUntil([&] { return session.operatorRecord().FetchBalance != fetchShown; }));
    EXPECT_LT(session.operatorRecord().FetchBalance.toDouble(), fetchBefore);
    ASSERT_NE(window.lastFill(GridFill::Fund), nullptr);
}

TEST_F(ClientOrders, RestingOrderIsCancelled) {
    const int no = placeOrder(order(QStringLiteral("SR409"), QStringLiteral("1"), QStringLiteral("1"),
                                    QStringLiteral("5640"), QStringLiteral("1")));
    ASSERT_GT(no, 0) << window.calls.join('\n').toStdString();
    ASSERT_TRUE(serverOrder(no).has_value());

    TEntrustReqParam cancel = order(QString(), QString(), QString(), QString(), QString());
    cancel.EntrustNo = no;
    ASSERT_EQ(trade->SendWithdraw(cancel).Status, TSendStatus::Sent);
    ASSERT_TRUE(pumpUntil([&] { return window.has(QStringLiteral("sound(withdrawn)")); }))
        << window.calls.join('\n').toStdString();
    EXPECT_TRUE(window.lastCall(QStringLiteral("hint(0,")).endsWith(replies.SuccessText(1005) + u')'))
        << window.calls.join('\n').toStdString();
    EXPECT_EQ(server->control().requestsOf(1005).back().field(QStringLiteral("entrust_no")),
              QString::number(no));
    // The withdrawal comes back as a return.
    EXPECT_TRUE(pumpUntil([&] {
        const auto returns = entrustReturnsOf(no);
        return !returns.empty() && returns.back().EntrustStatus == '6';
    }));
}

TEST_F(ClientOrders, CancelAllWithdrawsEveryRestingOrder) {
    const int first = placeOrder(order(QStringLiteral("SR409"), QStringLiteral("1"), QStringLiteral("1"),
                                       QStringLiteral("5640"), QStringLiteral("1")));
    const int second = placeOrder(order(QStringLiteral("m2409"), QStringLiteral("2"), QStringLiteral("1"),
                                        QStringLiteral("3498"), QStringLiteral("1")));
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    ASSERT_EQ(trade->SendWithdrawAll().Status, TSendStatus::Sent);
    ASSERT_TRUE(pumpUntil([&] {
        const auto a = entrustReturnsOf(first), b = entrustReturnsOf(second);
        return !a.empty() && a.back().EntrustStatus == '6' && !b.empty() && b.back().EntrustStatus == '6';
    })) << window.calls.join('\n').toStdString();
    EXPECT_TRUE(pumpUntil([&] { return window.countCalls(QStringLiteral("sound(withdrawn)")) == 1; }));
    EXPECT_EQ(serverOrder(first)->status, QChar(u'6'));
    EXPECT_EQ(serverOrder(second)->status, QChar(u'6'));
}

// A refused order shows the server's own reason in the hint line and leaves no order behind.
TEST_F(ClientOrders, RefusedOrdersShowTheServersReason) {
    const struct {
        const char* code;
        const char* bs;
        const char* direction;
        const char* price;
        const char* amount;
        const char* reason;
    } cases[] = {
        {"SR409", "1", "1", "6000.5", "1", "委托价格不是最小变动价位的整数倍"},
        {"SR409", "1", "1", "7000", "1", "委托价格超出涨跌停板"},
        {"SR409", "2", "2", "5640", "11", "可平仓数量不足"}, // 10 lots are held
        {"SR409", "2", "4", "5640", "1", "该交易所不区分平今仓，请用平仓"},
        {"IF2409", "1", "1", "3500", "21", "委托数量超过单笔最大下单量"},
        {"XX999", "1", "1", "100", "1", "合约代码不存在"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const std::size_t orders = server->broker().orders(kAccount, QString()).size();
        const int failed = window.countCalls(QStringLiteral("sound(failed)"));
        const int no = placeOrder(order(QString::fromLatin1(c.code), QString::fromLatin1(c.bs),
                                        QString::fromLatin1(c.direction), QString::fromLatin1(c.price),
                                        QString::fromLatin1(c.amount)));
        EXPECT_EQ(no, -1);
        const QString hint = window.lastCall(QStringLiteral("hint("));
        EXPECT_TRUE(hint.startsWith(QStringLiteral("hint(-1,"))) << hint.toStdString();
        EXPECT_TRUE(hint.contains(QStringLiteral("委托指令发送失败")));
        EXPECT_TRUE(hint.contains(QString::fromUtf8(c.reason))) << hint.toStdString();
        EXPECT_EQ(window.countCalls(QStringLiteral("sound(failed)")), failed + 1);
        EXPECT_EQ(server->broker().orders(kAccount, QString()).size(), orders);
    }
}

// Cancel-and-reprice: the replacement goes out once the order query shows the order
// withdrawn, at the new price and never with more lots than were withdrawn.
TEST_F(ClientOrders, CancelAndRepriceSendsTheReplacementAfterTheWithdrawal) {
    const int no = placeOrder(order(QStringLiteral("SR409"), QStringLiteral("1"), QStringLiteral("1"),
                                    QStringLiteral("5640"), QStringLiteral("3")));
    ASSERT_GT(no, 0);
    ASSERT_TRUE(pumpUntil([&] { return window.has(QStringLiteral("QueryEntrust(99999999)")); }));
    // Let the order answer's re-query come back before the operation exists.
    const std::size_t queries = server->control().requestsOf(1504).size();
    ASSERT_TRUE(pumpUntil([&] { return window.lastFill(GridFill::Entrust) != nullptr; }));

    TPendingOperation op;
    op.Kind = 1;
    op.EntrustNo = no;
    std::memcpy(op.ContractCode, "SR409", 5);
    op.EntrustBS[0] = '1';
    op.FuturesDirection[0] = '1';
    std::memcpy(op.Price, "5650", 4);
    std::memcpy(op.Amount, "5", 1); // more than the order holds: only the withdrawn 3 go
    session.addPendingOperation(op);

    const std::size_t ordersSent = server->control().requestsOf(1004).size();
    TEntrustReqParam cancel = order(QString(), QString(), QString(), QString(), QString());
    cancel.EntrustNo = no;
    ASSERT_EQ(trade->SendWithdraw(cancel).Status, TSendStatus::Sent);

    // Withdrawal answer, order re-query, the withdrawn row, the replacement.
    ASSERT_TRUE(waitJournal(1004, ordersSent + 1)) << window.calls.join('\n').toStdString();
    EXPECT_GT(server->control().requestsOf(1504).size(), queries);
    const sim::JournalEntry replacement = server->control().requestsOf(1004).back();
    EXPECT_EQ(replacement.field(QStringLiteral("contract_code")), QStringLiteral("SR409"));
    EXPECT_EQ(replacement.field(QStringLiteral("entrust_bs")), QStringLiteral("1"));
    EXPECT_EQ(replacement.field(QStringLiteral("futu_entrust_price")).toDouble(), 5650.0);
    EXPECT_EQ(replacement.field(QStringLiteral("entrust_amount")), QStringLiteral("3"));
    EXPECT_EQ(session.pendingOperationCount(), 0u);
    EXPECT_EQ(window.orderLog.size(), 1) << window.orderLog.join('\n').toStdString();

    // The replacement is an order of its own on the server, and nothing else goes out.
    // Hint lines: the first order, the withdrawal, the replacement's order answer.
    ASSERT_TRUE(pumpUntil([&] { return window.countCalls(QStringLiteral("hint(0,")) == 3; }))
        << window.calls.join('\n').toStdString();
    EXPECT_TRUE(window.lastCall(QStringLiteral("hint(0,")).contains(QStringLiteral("委托号：")));
    EXPECT_EQ(server->control().requestsOf(1004).size(), ordersSent + 1);
}

// Reverse open: the close goes out with a route marker, simbroker echoes it in the order
// answer, which binds the operation to that very order; once the order rows show the close
// filled, the opening order follows. An earlier close of the same contract that still
// rests is not taken for it.
TEST_F(ClientOrders, ReverseOpenFollowsItsOwnFilledClose) {
    // The earlier close: one lot at the up limit rests.
    const int stale = placeOrder(order(QStringLiteral("SR409"), QStringLiteral("2"), QStringLiteral("2"),
                                       QStringLiteral("6360"), QStringLiteral("1")));
    ASSERT_GT(stale, 0) << window.calls.join('\n').toStdString();

    TPendingOperation op;
    op.Kind = 2;
    std::memcpy(op.ContractCode, "SR409", 5);
    op.EntrustBS[0] = '2';
    op.FuturesDirection[0] = '2';
    std::memcpy(op.Price, "5640", 4); // at the down limit: marketable
    op.Amount[0] = '2';
    op.HedgeType[0] = '0';
    op.OrderMarker = session.nextOrderMarker();
    session.addPendingOperation(op);

    const std::size_t ordersSent = server->control().requestsOf(1004).size();
    TEntrustReqParam close = order(QStringLiteral("SR409"), QStringLiteral("2"), QStringLiteral("2"),
                                   QStringLiteral("5640"), QStringLiteral("2"));
    ASSERT_TRUE(sender->SendMarkedEntrust(close, op.OrderMarker).Ok());

    // The close's answer, its fill in the order rows, then the opening order.
    ASSERT_TRUE(waitJournal(1004, ordersSent + 2))
        << window.calls.join('\n').toStdString() << window.orderLog.join('\n').toStdString();
    const auto sent = server->control().requestsOf(1004);
    EXPECT_EQ(sent[ordersSent].routeMarker, op.OrderMarker);
    const sim::JournalEntry open = sent.back();
    EXPECT_EQ(open.field(QStringLiteral("contract_code")), QStringLiteral("SR409"));
    EXPECT_EQ(open.field(QStringLiteral("entrust_bs")), QStringLiteral("2"));
    EXPECT_EQ(open.field(QStringLiteral("futures_direction")), QStringLiteral("1"));
    EXPECT_EQ(open.field(QStringLiteral("entrust_amount")), QStringLiteral("2"));
    EXPECT_EQ(open.field(QStringLiteral("futu_entrust_price")).toDouble(), 5640.0);
    EXPECT_EQ(session.pendingOperationCount(), 0u);
    // The stale close still rests, untouched.
    EXPECT_TRUE(serverOrder(stale)->resting());
    pumpUntil([&] { return window.countCalls(QStringLiteral("hint(0,")) == 3; });
    EXPECT_EQ(server->control().requestsOf(1004).size(), ordersSent + 2);
}

// The contract check goes to the window whose contract it names; a check answered after
// the window moved on to another contract is dropped. The price check shows the possible
// lots; the waited check hands its fields to the caller.
TEST_F(ClientOrders, ContractChecksReachTheirWindow) {
    window.state.PanelContract = QStringLiteral("cu2409");
    ASSERT_EQ(trade
                  ->SendCheckContract(order(QStringLiteral("cu2409"), QStringLiteral("1"),
                                            QStringLiteral("1"), QString(), QString()))
                  .Status,
              TSendStatus::Sent);
    ASSERT_TRUE(pumpUntil([&] { return window.countCalls(QStringLiteral("PanelCheck(")) == 1; }))
        << window.calls.join('\n').toStdString();
    EXPECT_EQ(window.lastCall(QStringLiteral("PanelCheck(")), QStringLiteral("PanelCheck(cu2409,F3,10000)"));

    window.state.PanelContract = QStringLiteral("SR409"); // the user moved on
    ASSERT_EQ(trade
                  ->SendCheckContract(order(QStringLiteral("cu2409"), QStringLiteral("1"),
                                            QStringLiteral("1"), QString(), QString()))
                  .Status,
              TSendStatus::Sent);
    ASSERT_TRUE(waitJournal(1002, 2));
    ASSERT_EQ(trade
                  ->SendCheckEntrustPrice(order(QStringLiteral("SR409"), QStringLiteral("1"),
                                                QStringLiteral("1"), QStringLiteral("6000"), QString()))
                  .Status,
              TSendStatus::Sent);
    ASSERT_TRUE(pumpUntil([&] { return window.countCalls(QStringLiteral("PanelAmounts(")) == 1; }))
        << window.calls.join('\n').toStdString();
    EXPECT_EQ(window.countCalls(QStringLiteral("PanelCheck(")), 1);
    EXPECT_NE(window.lastCall(QStringLiteral("PanelAmounts(")), QStringLiteral("PanelAmounts(0,0)"));

    TContractPriceInfo info = zeroRecord<TContractPriceInfo>();
    ASSERT_TRUE(trade->SendCheckContractFetch(QStringLiteral("SR409"), info));
    EXPECT_EQ(fieldText(info.uplimited_price).toDouble(), 6360.0);
    EXPECT_EQ(fieldText(info.downlimited_price).toDouble(), 5640.0);
    EXPECT_EQ(fieldText(info.futu_exch_type), QStringLiteral("F1"));
}

// An account with room for an order larger than the market's depth, which fills in part.
class ClientOrdersLargeAccount : public ClientOrders {
protected:
    ClientOrdersLargeAccount() {
        kAccount = QStringLiteral("80003");
        kPassword = QStringLiteral("000000");
    }
};

// Cancel-and-reprice of an order that filled in part: the replacement carries the lots the
// withdrawal freed, not the lots the operation asked for.
TEST_F(ClientOrdersLargeAccount, ReplacementAfterAPartialFillNeverExceedsTheWithdrawnLots) {
    // The depth holds at most 5 x 60 lots: 400 at the up limit fill in part and rest.
    const int no = placeOrder(order(QStringLiteral("MA409"), QStringLiteral("1"), QStringLiteral("1"),
                                    QStringLiteral("2675"), QStringLiteral("400")));
    ASSERT_GT(no, 0) << window.calls.join('\n').toStdString();
    const std::optional<sim::SimOrder> placed = serverOrder(no);
    ASSERT_TRUE(placed.has_value());
    ASSERT_EQ(placed->status, QChar(u'7'));
    const int filled = placed->businessAmount;
    ASSERT_GT(filled, 0);

    TPendingOperation op;
    op.Kind = 1;
    op.EntrustNo = no;
    std::memcpy(op.ContractCode, "MA409", 5);
    op.EntrustBS[0] = '1';
    op.FuturesDirection[0] = '1';
    std::memcpy(op.Price, "2330", 4);
    std::memcpy(op.Amount, "400", 3);
    session.addPendingOperation(op);

    const std::size_t ordersSent = server->control().requestsOf(1004).size();
    TEntrustReqParam cancel = order(QString(), QString(), QString(), QString(), QString());
    cancel.EntrustNo = no;
    ASSERT_EQ(trade->SendWithdraw(cancel).Status, TSendStatus::Sent);
    ASSERT_TRUE(waitJournal(1004, ordersSent + 1)) << window.calls.join('\n').toStdString();
    EXPECT_EQ(serverOrder(no)->status, QChar(u'5'));
    const sim::JournalEntry replacement = server->control().requestsOf(1004).back();
    EXPECT_EQ(replacement.field(QStringLiteral("contract_code")), QStringLiteral("MA409"));
    EXPECT_EQ(replacement.field(QStringLiteral("futu_entrust_price")).toDouble(), 2330.0);
    EXPECT_EQ(replacement.field(QStringLiteral("entrust_amount")), QString::number(400 - filled));
}

} // namespace
