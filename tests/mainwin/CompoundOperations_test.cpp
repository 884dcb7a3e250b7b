// Cancel-and-reprice, reverse open and market reverse against simbroker: the first order
// goes out, the second follows only once simbroker reports the first withdrawn or filled,
// never twice, never after the time-out, never after a refused close.

#include "OperationsRig.h"

using namespace opstest;

namespace {

// Starts each test with confirmations off, so an operation runs straight through without a dialog.
// DropOpenType 0 is the method that holds the opening order back until the close is filled; 1
// sends both at once.
class CompoundOperations : public OperationsAgainstSimbroker {
protected:
    void SetUp() override {
        OperationsAgainstSimbroker::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so it has to be asked for
        // here before going on.
        if (HasFatalFailure())
            return;
        setPreferences([](TROperator& op) {
            op.ShowDropOpen = true;
            op.DopOpenNeedConfirm = false;
            op.QuickDropOpenNeedConfirm = false;
            op.DropOpenType = 0;
        });
    }
};

TEST_F(CompoundOperations, ReverseOpenClosesThenOpensOnceTheCloseIsFilled) {
    selectedHold = holdRow(QStringLiteral("SR409"), kBuy);
    ASSERT_TRUE(selectedHold);
    // Read before the operation starts, because the close changes the position this row describes.
    const QString lots = selectedHold->value(QStringLiteral("TotalEnable")).trimmed();
    // Orders are counted from here on; ordersSent(before) returns only those sent after this
    // point.
    const std::size_t before = orderCount();

    ops->ReverseOpen();
    ASSERT_TRUE(waitOrders(before + 2)) << window.calls.join('\n').toStdString();
    const auto sent = ordersSent(before);
    ASSERT_EQ(sent.size(), 2u);
    // The close goes out with the operation's marker, at the bid, for every closable lot.
    EXPECT_EQ(sent[0].bs, u"2");
    EXPECT_EQ(sent[0].direction, u"2");
    EXPECT_EQ(sent[0].amount, lots);
    // The marker is what ties the broker's answer back to the waiting operation; a plain order
    // carries 0.
    EXPECT_GT(sent[0].marker, 0);
    // The opening order follows at the same price once the close is filled.
    EXPECT_EQ(sent[1].bs, u"2");
    EXPECT_EQ(sent[1].direction, u"1");
    EXPECT_EQ(sent[1].amount, lots);
    EXPECT_EQ(sent[1].price, sent[0].price);
    EXPECT_TRUE(waitNoPending());
    EXPECT_EQ(placed, QStringList{QStringLiteral("2/-")});
    // Each log line must appear exactly once, since a second one would mean that the step ran
    // twice.
    EXPECT_TRUE(window.orderLog.filter(QStringLiteral("反向开仓[方式1]，即将进行平仓操作")).size() == 1);
    EXPECT_TRUE(pumpUntil([&] { return window.orderLog.filter(QStringLiteral("反向开仓[方式1]，发送新委托")).size() == 1; }));
    // Nothing more follows.
    pumpUntil([] { return false; }, 300);
    // The pump before this never meets its condition, so it runs the full 300 ms and gives a stray
    // order time to show.
    EXPECT_EQ(orderCount(), before + 2);
}

TEST_F(CompoundOperations, MarketReverseOnF3SplitsTodaysLotsAndUsesTheLimitPrice) {
    ASSERT_NO_FATAL_FAILURE(openTodaysCopperLot());
    selectedHold = holdRow(QStringLiteral("cu2409"), kSell);
    ASSERT_TRUE(selectedHold);
    // One lot opened today plus four older ones; the close must be split along that line.
    EXPECT_EQ(selectedHold->value(QStringLiteral("TotalEnable")).trimmed(), QStringLiteral("5"));
    // Taken after the copper lot was opened, so that order is not counted among the four.
    const std::size_t before = orderCount();

    ops->MarketReverse();
    ASSERT_TRUE(waitOrders(before + 4)) << window.calls.join('\n').toStdString();
    auto sent = ordersSent(before);
    // The two closes first (close-today first), bought at the up limit; then one opening
    // order for each filled close, in whatever order the fills came.
    EXPECT_EQ(sent[0], (SentOrder{QStringLiteral("cu2409"), QStringLiteral("1"), QStringLiteral("4"),
                                  QStringLiteral("82680"), QStringLiteral("1"), QStringLiteral("0"),
                                  QStringLiteral("03080001"), sent[0].marker}));
    EXPECT_EQ(sent[1], (SentOrder{QStringLiteral("cu2409"), QStringLiteral("1"), QStringLiteral("2"),
                                  QStringLiteral("82680"), QStringLiteral("4"), QStringLiteral("0"),
                                  QStringLiteral("03080001"), sent[1].marker}));
    // Two closes wait at the same time, and separate markers keep a fill of one from releasing the
    // opening order of the other.
    EXPECT_NE(sent[0].marker, sent[1].marker);
    // Direction and amount are joined, so "11" is an opening of one lot and "14" of four. Sorting
    // removes the order in which the fills arrived.
    QStringList opens{sent[2].direction + sent[2].amount, sent[3].direction + sent[3].amount};
    opens.sort();
    EXPECT_EQ(opens, (QStringList{QStringLiteral("11"), QStringLiteral("14")}));
    // Closing a short position and opening a long one are both buys, so the side stays 1 for all
    // four orders.
    EXPECT_EQ(sent[2].bs, u"1");
    EXPECT_EQ(sent[3].price, QStringLiteral("82680"));
    EXPECT_TRUE(waitNoPending());
    EXPECT_EQ(placed, (QStringList{QStringLiteral("4/-"), QStringLiteral("2/-")}));
}

TEST_F(CompoundOperations, MarketReverseOnF1ClosesAtTheMarketPrice) {
    selectedHold = holdRow(QStringLiteral("SR409"), kBuy);
    ASSERT_TRUE(selectedHold);
    const std::size_t before = orderCount();
    ops->MarketReverse();
    ASSERT_TRUE(waitOrders(before + 1));
    // Price 0 goes out in place of a limit price, unlike the copper closes above.
    EXPECT_EQ(ordersSent(before)[0].price.toDouble(), 0.0);
    EXPECT_EQ(ordersSent(before)[0].direction, u"2");
}

TEST_F(CompoundOperations, ARefusedCloseIsNeverFollowedByItsOpen) {
    // The broker refuses the order request with an error and its text, so no fill can ever come
    // for this close.
    server->control().setRule(1004, {0, false, 30025, QStringLiteral("可平仓数量不足"), 0, {}, 1});
    selectedHold = holdRow(QStringLiteral("SR409"), kBuy);
    ASSERT_TRUE(selectedHold);
    const std::size_t before = orderCount();
    ops->MarketReverse();
    ASSERT_TRUE(waitOrders(before + 1));
    EXPECT_TRUE(waitNoPending());
    EXPECT_TRUE(pumpUntil([&] { return !window.orderLog.filter(QStringLiteral("平仓委托失败，发送新委托取消")).isEmpty(); }));
    // Whatever returns and order rows come later, nothing opens.
    QueryEntrust();
    // The refused operation has already been dropped, so neither the order rows just asked for nor
    // the time-out scan finds anything to act on.
    scanTimeouts();
    pumpUntil([] { return false; }, 500);
    EXPECT_EQ(orderCount(), before + 1);
}

TEST_F(CompoundOperations, AFillAfterTheTimeOutOpensNothing) {
    // The close's answer leaves late, so the operation cannot bind before the time-out.
    server->control().setRule(1004, {1500, false, 0, {}, 0, {}, 1});
    // Order queries stay unanswered too; otherwise an order row could bind the close to its
    // operation before the time-out.
    server->control().setRule(1504, {0, true, 0, {}, 0, {}, -1});
    selectedHold = holdRow(QStringLiteral("SR409"), kBuy);
    ASSERT_TRUE(selectedHold);
    const std::size_t before = orderCount();
    ops->MarketReverse();
    ASSERT_TRUE(waitOrders(before + 1));
    ASSERT_EQ(session.pendingOperationCount(), 1u);
    // The clock is a variable that the test moves, so the time-out is reached without waiting. At
    // 6000 ms the operation stays, at 7000 ms it goes.
    tick += 6000;
    scanTimeouts();
    EXPECT_EQ(session.pendingOperationCount(), 1u); // 6000 ms is not yet too old
    tick += 1000;
    scanTimeouts();
    EXPECT_EQ(session.pendingOperationCount(), 0u);
    EXPECT_FALSE(window.calls.filter(QStringLiteral("[市价反手|方式1]等待平仓委托状态超时，发送新委托取消")).isEmpty());
    // The answer and the fill come; the second order never goes out.
    server->control().clearRule(1504);
    // Longer than the 1500 ms by which the answer is held back, so the late answer falls inside
    // this wait.
    pumpUntil([] { return false; }, 2500);
    EXPECT_EQ(orderCount(), before + 1);
}

TEST_F(CompoundOperations, OnlyOneReversalRunsOnAPositionWhateverItsKind) {
    server->control().setRule(1004, {0, true, 0, {}, 0, {}, -1}); // the close stays unanswered
    selectedHold = holdRow(QStringLiteral("SR409"), kBuy);
    ASSERT_TRUE(selectedHold);
    const std::size_t before = orderCount();
    ops->MarketReverse();
    ASSERT_TRUE(waitOrders(before + 1));
    // One call of each kind, both while the market reverse still waits for its close.
    ops->ReverseOpen();
    ops->MarketReverse();
    ASSERT_EQ(prompts.prompts().size(), 2);
    for (const auto& p : prompts.prompts()) {
        // Both prompts name the operation that is running and not the one asked for: the refused
        // ReverseOpen also reports 市价反手.
        EXPECT_EQ(p.text, QStringLiteral("该笔持仓正在进行[市价反手]操作,请稍候再试!"));
        EXPECT_EQ(p.caption, QStringLiteral("市价反手"));
    }
    pumpUntil([] { return false; }, 300);
    // Still only the first close: the two refused calls sent nothing.
    EXPECT_EQ(orderCount(), before + 1);
}

TEST_F(CompoundOperations, ASecondReversalWhileTheFirstFetchesItsPriceIsNotStarted) {
    selectedHold = holdRow(QStringLiteral("SR409"), kBuy);
    ASSERT_TRUE(selectedHold);
    const std::size_t before = orderCount();
    ops->ReverseOpen();
    // ReverseOpen returns before its price is there. The running flag has to cover this gap, since
    // no close has gone out yet for a second call to run into.
    EXPECT_TRUE(ops->ReverseOpenRunning());
    ops->ReverseOpen();
    ops->MarketReverse();
    // A single fetch shows that the two later calls stopped before asking for a price.
    EXPECT_EQ(fetches, 1);
    ASSERT_TRUE(waitOrders(before + 2));
    // The flag must fall once the operation is under way, or no later reversal could start.
    EXPECT_FALSE(ops->ReversalRunning());
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(orderCount(), before + 2); // one close, one open
}

TEST_F(CompoundOperations, TheTimeOutScanAsksForTheOrdersOnceWhateverWaits) {
    ASSERT_NO_FATAL_FAILURE(openTodaysCopperLot());
    // Kept aside because selectedHold is about to point at the other position.
    const auto copper = holdRow(QStringLiteral("cu2409"), kSell);
    server->control().setRule(1004, {0, true, 0, {}, 0, {}, -1});
    selectedHold = holdRow(QStringLiteral("SR409"), kBuy);
    ops->MarketReverse();
    selectedHold = copper;
    ops->MarketReverse(); // waits for the limit price first
    // Three operations wait: one close for SR409 and two for copper, whose lots are split into
    // today's and older ones.
    ASSERT_TRUE(pumpUntil([&] { return session.pendingOperationCount() == 3u; }));
    // Queries sent before the scans are set apart here, so only what the scans cause is counted.
    const std::size_t queries = server->control().requestsOf(1504).size();
    ops->CheckPendingTimeouts();
    ops->CheckPendingTimeouts();
    // The first two scans ask for nothing; the query comes with the third.
    EXPECT_EQ(entrustQueries, 0);
    ops->CheckPendingTimeouts();
    // One query serves all three waiting operations, as its answer brings the order rows for each
    // of them.
    EXPECT_EQ(entrustQueries, 1);
    EXPECT_TRUE(waitJournal(1504, queries + 1));
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(server->control().requestsOf(1504).size(), queries + 1);
}

TEST_F(CompoundOperations, ReverseOpenWithoutAKnownPriceIsRefusedBeforeAnyClose) {
    // The opening order goes out at the price of the close, so without a price the operation must
    // stop before the position is touched.
    failPriceFetch = true;
    selectedHold = holdRow(QStringLiteral("SR409"), kBuy);
    const std::size_t before = orderCount();
    ops->ReverseOpen();
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].text, QStringLiteral("取合约当前价格失败!"));
    // A refusal leaves nothing pending, which would otherwise block the next reversal on this
    // position.
    EXPECT_EQ(session.pendingOperationCount(), 0u);
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(orderCount(), before);
}

TEST_F(CompoundOperations, ConfirmedReverseOpenTakesTheDialogsPriceAndMethod2OpensAtOnce) {
    setPreferences([](TROperator& op) {
        op.DopOpenNeedConfirm = true;
        op.DropOpenType = 1;
    });
    selectedHold = holdRow(QStringLiteral("SR409"), kBuy);
    ASSERT_TRUE(selectedHold);
    // Registered before ReverseOpen is called, because the dialog runs inside that call and the
    // handler must be there to answer it.
    dialogs.expect(QStringLiteral("frmHoldDone"), [&](QDialog& d) {
        // The contract check's answer puts the bid in.
        auto* price = d.findChild<QLineEdit*>(QStringLiteral("edtEntrustPrice"));
        // Wait for the bid before typing, or its late arrival could replace the 5900.
        EXPECT_TRUE(pumpUntil([&] { return !price->text().isEmpty(); }));
        qmtest::SaveScreenshot(d, QStringLiteral("frmHoldDone_reverseOpen"));
        price->setText(QStringLiteral("5900"));
        d.findChild<QLineEdit*>(QStringLiteral("edtEntrustAmount"))->setText(QStringLiteral("3"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    const std::size_t before = orderCount();
    ops->ReverseOpen();
    EXPECT_EQ(dialogs.ran(), QStringList{QStringLiteral("frmHoldDone")});
    ASSERT_TRUE(waitOrders(before + 2));
    const auto sent = ordersSent(before);
    // Direction, price and amount in one text: "25900|3" is direction 2 at 5900 for 3 lots, and
    // the opening order below starts with 1.
    EXPECT_EQ(sent[0].direction + sent[0].price + u'|' + sent[0].amount, QStringLiteral("25900|3"));
    // No marker, because the opening order does not wait for this close and nothing has to be tied
    // back to it.
    EXPECT_EQ(sent[0].marker, 0);
    EXPECT_EQ(sent[1].direction + sent[1].price + u'|' + sent[1].amount, QStringLiteral("15900|3"));
    EXPECT_EQ(session.pendingOperationCount(), 0u);
    EXPECT_EQ(window.orderLog.filter(QStringLiteral("反向开仓[方式2]，发送新委托：")).size(), 1);
}

TEST_F(CompoundOperations, APartlyFilledCloseOpensNothingUntilItIsFilledWhole) {
    // A reverse open whose 10-lot close is bound to order 4242.
    TPendingOperation op;
    op.Kind = 2;
    setFieldText(op.ContractCode, QStringLiteral("SR409"));
    setFieldText(op.EntrustBS, QStringLiteral("2"));
    setFieldText(op.FuturesDirection, QStringLiteral("2"));
    setFieldText(op.Price, QStringLiteral("5900"));
    setFieldText(op.Amount, QStringLiteral("10"));
    setFieldText(op.HedgeType, QStringLiteral("0"));
    setFieldText(op.FuturesAccount, QStringLiteral("01080001"));
    ops->AddPending(op);
    // Sets by hand what the binding of an answer leaves behind: the order number that returns are
    // matched by, and the direction of the order still to be sent, which is the 1 expected at the
    // end.
    session.withPendingOperations([](std::vector<TPendingOperation>& pending) {
        pending[0].EntrustNo = 4242;
        setFieldText(pending[0].FuturesDirection, QStringLiteral("1"));
    });
    // Builds the raw bytes of a return. QByteArray copies them, so the local record may go out of
    // scope.
    const auto deal = [](char status, int total) {
        TBusinessReturn r{};
        r.EntrustNo = 4242;
        r.EntrustStatus = status;
        r.TotalBusinessAmount = total;
        return QByteArray(reinterpret_cast<const char*>(&r), sizeof r);
    };
    const std::size_t before = orderCount();
    // 7 of 10 lots are filled: the operation stays and nothing is sent.
    ops->HandOverBusinessReturn(deal('7', 7));
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(orderCount(), before);
    EXPECT_EQ(session.pendingOperationCount(), 1u);
    ops->HandOverBusinessReturn(deal('8', 10));
    // The same final return a second time. The first one uses the operation up, so the repeat must
    // not open another 10 lots.
    ops->HandOverBusinessReturn(deal('8', 10));
    ASSERT_TRUE(waitOrders(before + 1));
    pumpUntil([] { return false; }, 200);
    ASSERT_EQ(orderCount(), before + 1);
    EXPECT_EQ(ordersSent(before)[0], (SentOrder{QStringLiteral("SR409"), QStringLiteral("2"), QStringLiteral("1"),
                                                 QStringLiteral("5900"), QStringLiteral("10"), QStringLiteral("0"),
                                                 QStringLiteral("01080001"), 0}));
    EXPECT_EQ(window.orderLog.filter(QStringLiteral("价格:5900|数量:10")).size(), 1);
}

// ---- cancel-and-reprice ----

class CancelAndReprice : public CompoundOperations {
protected:
    // A resting buy of SR409 below the market, in the order grid and selected.
    int restingOrder(const QString& lots) {
        // The price of 5700 keeps the order from filling, so there is something left to withdraw.
        const int no = place(QStringLiteral("SR409"), QStringLiteral("1"), QStringLiteral("1"),
                             QStringLiteral("5700"), lots);
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns int.
        EXPECT_GT(no, 0);
        orderSelection.OrderPage = true;
        orderSelection.Count = 1;
        // The row comes from the order grid, so the operation sees the same cells as it would for
        // a user's selection.
        orderSelection.Row = entrustRow(no);
        EXPECT_TRUE(orderSelection.Row);
        return no;
    }
};

TEST_F(CancelAndReprice, WithdrawsThenSendsTheNewPriceForNoMoreThanTheWithdrawnLots) {
    const int no = restingOrder(QStringLiteral("3"));
    dialogs.expect(QStringLiteral("frmModiPrice"), [&](QDialog& d) {
        auto* amount = d.findChild<QLineEdit*>(QStringLiteral("edtEntrustAmount"));
        EXPECT_EQ(amount->text(), QStringLiteral("3"));
        qmtest::SaveScreenshot(d, QStringLiteral("frmModiPrice_order"));
        d.findChild<QLineEdit*>(QStringLiteral("edtEntrustPrice"))->setText(QStringLiteral("5710"));
        amount->setText(QStringLiteral("5")); // more than rests: never sent
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    const std::size_t before = orderCount();
    ops->ModifyEntrustPrice();
    ASSERT_TRUE(waitJournal(1005, 1));
    // The withdrawal must name the resting order; the new order may follow only after it.
    EXPECT_EQ(server->control().requestsOf(1005).back().field(QStringLiteral("entrust_no")), QString::number(no));
    ASSERT_TRUE(waitOrders(before + 1)) << window.calls.join('\n').toStdString();
    const auto sent = ordersSent(before);
    // Five lots were typed, but three were withdrawn, so three go out, at the new price 5710.
    EXPECT_EQ(sent[0], (SentOrder{QStringLiteral("SR409"), QStringLiteral("1"), QStringLiteral("1"),
                                  QStringLiteral("5710"), QStringLiteral("3"), QStringLiteral("0"),
                                  QStringLiteral("01080001"), 0}));
    EXPECT_TRUE(waitNoPending());
    EXPECT_EQ(window.orderLog.filter(QStringLiteral("撤单改价，即将进行撤单操作")).size(), 1);
}

// Four refusals in a row, each call changing the state the one before it left. The order of the
// texts at the end therefore shows which check speaks first.
TEST_F(CancelAndReprice, RefusesTheOrdersItCannotReprice) {
    orderSelection.OrderPage = true;
    orderSelection.Count = 2;
    ops->ModifyEntrustPrice();
    orderSelection.Count = 1;
    // A row made by hand, with just the cells needed to reach the status and type checks.
    orderSelection.Row = TGridRow{{QStringLiteral("EntrustNo"), QStringLiteral("9")},
                                  {QStringLiteral("Status"), QStringLiteral("已成")},
                                  {QStringLiteral("WeaveType"), QStringLiteral("基本订单")},
                                  {QStringLiteral("EntrustProperty"), QStringLiteral("限价单")}};
    ops->ModifyEntrustPrice();
    (*orderSelection.Row)[QStringLiteral("Status")] = QStringLiteral("已报");
    (*orderSelection.Row)[QStringLiteral("EntrustProperty")] = QStringLiteral("市价单");
    ops->ModifyEntrustPrice();
    // The row still holds the market order refused a moment ago, yet the text is now about the
    // connection, so the link is checked before the order's type.
    linkUp = false;
    ops->ModifyEntrustPrice();
    QStringList texts;
    for (const auto& p : prompts.prompts())
        texts << p.text;
    EXPECT_EQ(texts, (QStringList{QStringLiteral("每次只能对单笔委托撤单改价！"),
                                  QStringLiteral("委托状态为已成时不可撤单！"),
                                  QStringLiteral("暂不支持对类型为[基本订单:市价单]的委托进行撤单改价！"),
                                  QStringLiteral("交易服务器断开连接，请稍候重试！")}));
    EXPECT_TRUE(dialogs.ran().isEmpty());
    // No dialog was shown and no withdrawal request reached the broker.
    EXPECT_EQ(server->control().requestsOf(1005).size(), 0u);
}

} // namespace
