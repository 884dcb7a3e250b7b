/*
 * Exercises the answers to orders (1004), cancellations (1005), cancel-all (1059) and the order
 * query (1504), and the second orders that follow from them. A pending operation waits in the
 * session until it is bound to an order number, either by the marker in that order's own answer or
 * by a look-alike row of the query. A later query row with a final status then makes the operation
 * send its follow-up order or end without one. Each run() changes the session's pending list, so
 * the order of answers within a test matters; w.sent and w.orderLog show the outcome.
 */
#include "TradeAnswerFakes.h"

#include "comm/uFollowUpOrders.h"

namespace {

// Passing this text to run() marks an answer that arrived by itself; hint lines then begin with
// it. Without it the answer counts as waited for and the hint shows no time.
const QString kTime = QStringLiteral("09:30:01 250 ->");

// Kind 1 is cancel-and-reprice, 2 the reverse open and 3 the market reverse, as their log lines
// show. An entrustNo of -1 means not yet bound to an order. In kp, 1 opens and 2 closes.
TPendingOperation operation(int kind, int entrustNo, const char* code, const char* bs, const char* kp,
                            const char* price, const char* amount, const char* hedge = "0",
                            const char* account = "80001234") {
    TPendingOperation op;
    op.Kind = std::int16_t(kind);
    op.EntrustNo = entrustNo;
    setFieldText(op.ContractCode, code);
    setFieldText(op.EntrustBS, bs);
    setFieldText(op.FuturesDirection, kp);
    setFieldText(op.Price, price);
    setFieldText(op.Amount, amount);
    setFieldText(op.HedgeType, hedge);
    setFieldText(op.FuturesAccount, account);
    return op;
}

// An order row of the order query.
AnswerBuilder& orderRow(AnswerBuilder& a, int entrustNo, const char* status = "2", const char* price = "3500",
                        const char* amount = "5", const char* code = "SR501", const char* bs = "2",
                        const char* kp = "2", const char* businessAmount = "0") {
    // The defaults equal operation(2, -1, "SR501", "2", "2", "3500", "5") in all seven compared
    // fields, so a plain row is a look-alike of that close. Status 2 is an order still resting. A
    // test that needs a mismatch sets the field again afterwards.
    return a.with("entrust_no", QString::number(entrustNo))
        .with("entrust_status", status)
        .with("contract_code", code)
        .with("futures_account", "80001234")
        .with("entrust_bs", bs)
        .with("futures_direction", kp)
        .with("futu_entrust_price", price)
        .with("entrust_amount", amount)
        .with("business_amount", businessAmount)
        .with("hedge_type", "0")
        .with("position_str", QStringLiteral("P%1").arg(entrustNo));
}

// The list can be reached only inside the callback, so it is copied out for the checks. The copy
// is a snapshot: after a further run() it has to be taken again, as the binding tests do.
std::vector<TPendingOperation> pendingOf(Session& s) {
    std::vector<TPendingOperation> copy;
    s.withPendingOperations([&](std::vector<TPendingOperation>& p) { copy = p; });
    return copy;
}

// Joining all the fields lets one comparison cover the whole order, so a value in the wrong field
// shows as well as a wrong value.
QString sentText(const TEntrustReqParam& o) {
    return QStringList{fieldText(o.FundAccount),   fieldText(o.Password),  fieldText(o.Station),
                       fieldText(o.ContractCode),  fieldText(o.EntrustBS), fieldText(o.FuturesDirection),
                       fieldText(o.Price),         fieldText(o.Amount),    fieldText(o.HedgeType),
                       fieldText(o.FuturesAccount)}
        .join('|');
}

// ---- report texts of orders, cancellations and cancel-all ---------------------------------

TEST_F(TradeAnswerTest, OrderCancelAndCancelAllReportInTheHintLineWithTheReceiveTime) {
    // An order or cancel refusal shows the trimmed error text, or the error number when that text
    // is blank, hence -50. Cancel-all leaves the server's reason out. After a success the orders
    // are queried again; after a refusal they are not, since nothing changed.
    const struct {
        const char* name;
        AnswerBuilder answer;
        QStringList calls;
    } cases[] = {
        {"order",
         answer(1004).with("entrust_no", 17LL),
         {"status(0,)", "hint(0,09:30:01 250 ->委托指令已发出！委托号：17)", "PanelUnchecked",
          "QueryEntrust(99999999)"}},
        {"order refused",
         answer(1004).fails("-50", " 资金不足 "),
         {"status(0,)", "hint(-1,09:30:01 250 ->委托指令发送失败:资金不足)", "sound(failed)"}},
        {"order refused without error text",
         answer(1004).fails("-50", "  "),
         {"status(0,)", "hint(-1,09:30:01 250 ->委托指令发送失败:-50)", "sound(failed)"}},
        {"cancel",
         answer(1005).with("entrust_no", 17LL),
         {"hint(0,09:30:01 250 ->委托撤单指令已发出！)", "QueryEntrust(99999999)", "sound(withdrawn)"}},
        {"cancel refused",
         answer(1005).fails("-7", "已成交"),
         {"hint(-1,09:30:01 250 ->委托撤单指令发送失败:已成交)"}},
        {"cancel-all",
         answer(1059).with("x", "1"),
         {"hint(0,09:30:01 250 ->全部撤单指令已发出！)", "QueryEntrust(99999999)", "sound(withdrawn)"}},
        {"cancel-all refused shows no server error",
         answer(1059).fails("-7", "忙"),
         {"hint(-1,09:30:01 250 ->全部撤单指令发送失败！)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.calls.clear();
        ASSERT_TRUE(run(c.answer, kTime));
        EXPECT_EQ(w.calls, c.calls);
    }
}

TEST_F(TradeAnswerTest, WaitedAnswerShowsNoTime) {
    ASSERT_TRUE(run(answer(1005).with("entrust_no", 17LL)));
    EXPECT_TRUE(w.has("hint(0,委托撤单指令已发出！)"));
}

TEST_F(TradeAnswerTest, OrderAnswerAlsoReachesTheCompactWindowAndRequeriesPositionsAndFunds) {
    // Each flag adds one call to the plain order case: the compact window gets the text as well,
    // the visible positions are queried again, and so are the funds once routing.RealPLLoaded is
    // set. The full list also fixes the order of these calls.
    w.state.MiniEntrustShowing = true;
    w.showHold = true;
    routing.RealPLLoaded = true;
    ASSERT_TRUE(run(answer(1004).with("entrust_no", 17LL), kTime));
    EXPECT_EQ(w.calls, (QStringList{"status(0,)", "QueryFund",
                                    "MiniAnswer(1,09:30:01 250 ->委托指令已发出！委托号：17)",
                                    "hint(0,09:30:01 250 ->委托指令已发出！委托号：17)", "PanelUnchecked",
                                    "QueryEntrust(99999999)", "QueryHold"}));
    w.calls.clear();
    ASSERT_TRUE(run(answer(1004).fails("-50", "资金不足"), kTime));
    EXPECT_TRUE(w.has("MiniAnswer(0,09:30:01 250 ->委托指令发送失败!资金不足)"));
}

TEST_F(TradeAnswerTest, CancelDuringCancelAllRequeriesNothingAndEndsTheMark) {
    // While cancel-all runs, the answer to one cancellation must not start an order query of its
    // own. It ends the mark and has the panel checked again instead.
    w.cancelAll = true;
    w.state.PanelContract = "SR501";
    ASSERT_TRUE(run(answer(1005).with("entrust_no", 17LL), kTime));
    EXPECT_EQ(w.calls, (QStringList{"hint(0,09:30:01 250 ->委托撤单指令已发出！)", "ResetCancelAll",
                                    "RecheckPanel", "sound(withdrawn)"}));
    EXPECT_FALSE(w.cancelAll);
}

// ---- order query: grids -------------------------------------------------------------------

TEST_F(TradeAnswerTest, OrderQueryFillsTheGridOfTheActivePage) {
    AnswerBuilder a = answer(1504);
    orderRow(a, 5).row();
    orderRow(a, 6);
    // Page 0 fills grid 1504 and page 1 grid 0; on page 2 the answer is reported but no grid is
    // touched. P6 is the position text of the last row, and 2 the number of rows.
    const struct {
        int page;
        QStringList calls;
    } cases[] = {
        {0, {"status(1,『查委托』返回成功！)", "FillGrid(1504,2,P6,row0)"}},
        {1, {"status(1,『查委托』返回成功！)", "FillGrid(0,2,P6,row0)"}},
        {2, {"status(1,『查委托』返回成功！)"}},
    };
    for (const auto& c : cases) {
        w.calls.clear();
        w.page = c.page;
        ASSERT_TRUE(run(a));
        EXPECT_EQ(w.calls, c.calls);
    }
    w.calls.clear();
    // After a failure no FillGrid call follows, so the rows shown before stay as they are.
    ASSERT_TRUE(run(answer(1504).fails("-1", "超时")));
    EXPECT_EQ(w.calls, QStringList{"status(0,『查委托』失败：超时)"});
}

// ---- follow-up binding --------------------------------------------------------------------

struct BindCase {
    const char* name;
    int known; // highest order number known when the operation began
    const char* itemPrice;
    std::vector<int> rows; // order numbers of rows that carry the item's fields
    int otherBound;        // an order number another operation holds already (-1 none)
    int expected;          // the order number bound, -1 none
};

class FollowUpBinding : public TradeAnswerTest, public ::testing::WithParamInterface<BindCase> {};

TEST_P(FollowUpBinding, OnlyANewerUnboundOrderWithTheSameFieldsBinds) {
    const BindCase& c = GetParam();
    // The known number has to be noted before the operation is added, because it is the highest
    // order number at the operation's start that a row must exceed.
    session.noteEntrustNo(c.known);
    session.addPendingOperation(operation(2, -1, "SR501", "2", "2", c.itemPrice, "5"));
    // The second operation already holds the number that the row offers. Its own fields differ, so
    // the number alone must keep the first one from binding.
    if (c.otherBound >= 0)
        session.addPendingOperation(operation(1, c.otherBound, "CF501", "1", "1", "1", "1"));
    AnswerBuilder a = answer(1504);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        if (i)
            a.row();
        orderRow(a, c.rows[i]);
    }
    ASSERT_TRUE(run(a));
    const auto pending = pendingOf(session);
    EXPECT_EQ(pending[0].EntrustNo, c.expected);
    // Binding also turns the stored direction from close (2) into open (1), so the same record can
    // later serve as the opening order. An unbound operation keeps the 2, or its fields would no
    // longer match its close.
    EXPECT_EQ(fieldText(pending[0].FuturesDirection), c.expected >= 0 ? "1" : "2");
    // Binding sends nothing, since the rows still have the resting status.
    EXPECT_TRUE(w.sent.empty());
}

// With 10 known, rows 9 and 10 are too old and 12 binds even behind the older row 8. Prices are
// compared as text, so 3500.0 does not match 3500. A known number of -1 lets even order 1 bind.
INSTANTIATE_TEST_SUITE_P(Cases, FollowUpBinding,
                         ::testing::Values(BindCase{"newer", 10, "3500", {11}, -1, 11},
                                           // The stale identical order: same fields, placed before.
                                           BindCase{"stale identical", 10, "3500", {9, 10}, -1, -1},
                                           BindCase{"stale first, newer later", 10, "3500", {8, 12}, -1, 12},
                                           BindCase{"held by another operation", 10, "3500", {11}, 11, -1},
                                           BindCase{"price with trailing .0", 10, "3500.0", {11}, -1, -1},
                                           BindCase{"nothing known yet", -1, "3500", {1}, -1, 1}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST_F(TradeAnswerTest, BindingComparesEveryField) {
    const struct {
        const char* field;
        const char* value;
    } changes[] = {{"contract_code", "SR505"}, {"futures_account", "80009999"}, {"entrust_bs", "1"},
                   {"futures_direction", "4"}, {"futu_entrust_price", "3501"},  {"entrust_amount", "6"},
                   {"hedge_type", "1"}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.field);
        // Each round starts with one fresh close that equals the default row; then a single field
        // of the row is changed, so that field alone can be what prevents the binding.
        session.withPendingOperations([](auto& p) { p.clear(); });
        session.addPendingOperation(operation(2, -1, "SR501", "2", "2", "3500", "5"));
        AnswerBuilder a = answer(1504);
        orderRow(a, 100).with(change.field, change.value);
        ASSERT_TRUE(run(a));
        EXPECT_EQ(pendingOf(session)[0].EntrustNo, -1);
    }
}

// Row 21 fits the second operation and row 20 the first. The first answer stops after binding 21,
// leaving the first operation at -1. In the second answer 21 is already held, so row 20 gets its
// turn.
TEST_F(TradeAnswerTest, OneOperationIsBoundPerAnswer) {
    session.addPendingOperation(operation(2, -1, "SR501", "2", "4", "3500", "2"));
    session.addPendingOperation(operation(2, -1, "SR501", "2", "2", "3500", "3"));
    AnswerBuilder a = answer(1504);
    orderRow(a, 21, "2", "3500", "3", "SR501", "2", "2").row();
    orderRow(a, 20, "2", "3500", "2", "SR501", "2", "4");
    ASSERT_TRUE(run(a));
    auto pending = pendingOf(session);
    EXPECT_EQ(pending[0].EntrustNo, -1);
    EXPECT_EQ(pending[1].EntrustNo, 21);
    ASSERT_TRUE(run(a));
    pending = pendingOf(session);
    EXPECT_EQ(pending[0].EntrustNo, 20);
    EXPECT_EQ(pending[1].EntrustNo, 21);
}

TEST_F(TradeAnswerTest, CloseIsBoundByItsOwnOrderAnswerBeforeAnyLookAlike) {
    session.noteEntrustNo(10);
    TPendingOperation op = operation(3, -1, "SR501", "2", "2", "3500", "5");
    // The marker links the operation to the answer of its own close. Order numbers and fields can
    // be confused with another order's, the marker cannot.
    op.OrderMarker = session.nextOrderMarker();
    session.addPendingOperation(op);

    // Someone else's identical order, newer, shows up first: the fallback takes it ...
    AnswerBuilder rows = answer(1504);
    orderRow(rows, 11);
    ASSERT_TRUE(run(rows));
    EXPECT_EQ(pendingOf(session)[0].EntrustNo, 11);
    // ... until the close's own answer names its order.
    ASSERT_TRUE(run(answer(1004).with("entrust_no", 12LL).marker(op.OrderMarker), kTime));
    EXPECT_EQ(pendingOf(session)[0].EntrustNo, 12);

    // The look-alike filling opens nothing; the close filling does.
    AnswerBuilder filled = answer(1504);
    // Status 8 is a filled order. Had the operation stayed on 11, this row would open a position
    // while the real close was still resting.
    orderRow(filled, 11, "8");
    ASSERT_TRUE(run(filled));
    EXPECT_TRUE(w.sent.empty());
    AnswerBuilder closed = answer(1504);
    orderRow(closed, 12, "8");
    ASSERT_TRUE(run(closed));
    ASSERT_EQ(w.sent.size(), 1u);
    // The order takes login data from the session and the rest from the operation: side 2 is
    // unchanged, while the direction is now 1, an opening.
    EXPECT_EQ(sentText(w.sent[0]), "123456|pw1|10.0.0.5;AABB|SR501|2|1|3500|5|0|80001234");
    EXPECT_EQ(session.pendingOperationCount(), 0u);
}

TEST_F(TradeAnswerTest, MarkedOrderAnswersAreToldToTheWindow) {
    ASSERT_TRUE(run(answer(1004).with("entrust_no", 12LL).marker(7), kTime));
    ASSERT_TRUE(run(answer(1004).fails("-61", "会话已失效").marker(8), kTime));
    ASSERT_TRUE(run(answer(1004).with("entrust_no", 13LL), kTime));
    const QStringList told = w.calls.filter(QStringLiteral("EntrustAnswered"));
    // The third answer has no marker, so nothing waits for it and the window is not told. Success
    // is passed as 1 with an empty text, failure as 0 with the reason.
    ASSERT_EQ(told.size(), 2) << w.calls.join('\n').toStdString();
    EXPECT_EQ(told[0], QStringLiteral("EntrustAnswered(7,1,)"));
    EXPECT_TRUE(told[1].startsWith(QStringLiteral("EntrustAnswered(8,0,"))) << told[1].toStdString();
    EXPECT_TRUE(told[1].contains(QStringLiteral("会话已失效")));
}

TEST_F(TradeAnswerTest, RefusedCloseEndsItsOperation) {
    TPendingOperation op = operation(2, -1, "SR501", "2", "2", "3500", "5");
    op.OrderMarker = session.nextOrderMarker();
    session.addPendingOperation(op);
    // This operation has the same seven fields but no marker. It must survive, which shows that a
    // refusal ends an operation by marker and not by likeness.
    session.addPendingOperation(operation(2, -1, "SR501", "2", "2", "3500", "5"));
    ASSERT_TRUE(run(answer(1004).fails("-50", "资金不足").marker(op.OrderMarker), kTime));
    EXPECT_EQ(session.pendingOperationCount(), 1u);
    // With its close refused there is nothing to reverse, so the operation ends at once and the
    // order log says that no new order will follow.
    EXPECT_EQ(w.orderLog, QStringList{"09:30:01 250 ->[反向开仓|方式1]平仓委托失败，发送新委托取消"});
}

// ---- follow-up orders ---------------------------------------------------------------------

struct ApplyCase {
    const char* name;
    bool withdrawOnlyPrice;
    const char* itemAmount;
    const char* status;
    const char* entrustAmount;
    const char* businessAmount;
    const char* sentAmount; // nullptr: nothing sent
    bool remains;
};

class CancelAndReprice : public TradeAnswerTest, public ::testing::WithParamInterface<ApplyCase> {};

// The lots freed are entrust_amount minus business_amount. The replacement takes the smaller of
// these and the lots asked for: 10 - 4 = 6 turns a request for 10 into 6, while a request for 3
// stays 3. Sending more would leave a larger position than the user had ordered.
TEST_P(CancelAndReprice, ReplacementFollowsTheWithdrawal) {
    const ApplyCase& c = GetParam();
    session.updateOperator([&](TROperator& op) { op.WithdrawOnlyPrice = c.withdrawOnlyPrice; });
    // The operation is bound to order 30 from the start, so the row is recognised by its number
    // even though its price differs from the operation's 3600.
    session.addPendingOperation(operation(1, 30, "SR501", "1", "1", "3600", c.itemAmount));
    AnswerBuilder a = answer(1504);
    orderRow(a, 30, c.status, "3500", c.entrustAmount, "SR501", "1", "1", c.businessAmount);
    ASSERT_TRUE(run(a));
    if (c.sentAmount) {
        ASSERT_EQ(w.sent.size(), 1u);
        EXPECT_EQ(sentText(w.sent[0]),
                  QStringLiteral("123456|pw1|10.0.0.5;AABB|SR501|1|1|3600|%1|0|80001234").arg(c.sentAmount));
        EXPECT_EQ(w.orderLog.size(), 1);
    } else {
        EXPECT_TRUE(w.sent.empty());
    }
    // A resting order (status 2) is the one outcome here that leaves the operation waiting. The
    // others are final and remove it even if nothing is sent, so it cannot act on a later row.
    EXPECT_EQ(session.pendingOperationCount(), c.remains ? 1u : 0u);
}

// Status 5 is partly cancelled, 6 cancelled, 8 filled and D a refused cancellation. In "nothing
// withdrawn" the status is 6 but 10 - 10 = 0 lots are free, so no order goes out.
INSTANTIATE_TEST_SUITE_P(
    Cases, CancelAndReprice,
    ::testing::Values(ApplyCase{"partly cancelled", false, "6", "5", "10", "4", "6", false},
                      ApplyCase{"cancelled", false, "10", "6", "10", "0", "10", false},
                      ApplyCase{"keep remaining lots", true, "10", "6", "10", "4", "6", false},
                      // Never more than the withdrawal freed.
                      ApplyCase{"asked more than withdrawn", false, "10", "5", "10", "4", "6", false},
                      ApplyCase{"asked fewer than withdrawn", false, "3", "5", "10", "4", "3", false},
                      ApplyCase{"nothing withdrawn", false, "3", "6", "10", "10", nullptr, false},
                      ApplyCase{"filled", false, "10", "8", "10", "10", nullptr, false},
                      ApplyCase{"cancel refused", false, "10", "D", "10", "0", nullptr, false},
                      ApplyCase{"still resting", false, "10", "2", "10", "0", nullptr, true}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST_F(TradeAnswerTest, FilledCloseOpensWithTheOperationsAmountAndLogsIt) {
    // Hedge type 1 has to reach both the order and its log line, where it is written as 套保; the
    // second operation has type 0 and reads 投机.
    session.addPendingOperation(operation(2, 12, "SR501", "2", "1", "3500", "5", "1"));
    session.addPendingOperation(operation(3, 13, "CF501", "1", "1", "15000", "2"));
    AnswerBuilder a = answer(1504);
    orderRow(a, 12, "8").row();
    orderRow(a, 13, "8", "15000", "2", "CF501", "1");
    ASSERT_TRUE(run(a));
    // One follow-up per answer: the first row that decides sends.
    ASSERT_EQ(w.sent.size(), 1u);
    // Price and lots come from the operation, not from the filled row.
    EXPECT_EQ(sentText(w.sent[0]), "123456|pw1|10.0.0.5;AABB|SR501|2|1|3500|5|1|80001234");
    // run() gets no receive time here, yet the line has one: the time in the order log does not
    // depend on the answer's.
    EXPECT_EQ(w.orderLog,
              QStringList{
                  "09:30:01 250 ->反向开仓[方式1]，发送新委托：SR501|编码:80001234| 卖出(套保)|开仓|价格:3500|数量:5"});
    // The same answer again: the operation on order 12 is gone, so its row decides nothing and row
    // 13 sends.
    ASSERT_TRUE(run(a));
    ASSERT_EQ(w.sent.size(), 2u);
    EXPECT_EQ(w.orderLog[1],
              "09:30:01 250 ->市价反手[方式1]，发送新委托：CF501|编码:80001234|买入(投机)|开仓|价格:15000|数量:2");
    EXPECT_EQ(session.pendingOperationCount(), 0u);
}

TEST_F(TradeAnswerTest, CancelAndRepriceLogLine) {
    // Side and direction of the new order are the operation's own. The row says side 2, but the
    // operation was bound by number and still buys with its 1. The 2 as direction stays a close,
    // since a replacement does not turn into an opening.
    session.addPendingOperation(operation(1, 30, "SR501", "1", "2", "3600", "4"));
    AnswerBuilder a = answer(1504);
    orderRow(a, 30, "6", "3500", "4");
    ASSERT_TRUE(run(a));
    EXPECT_EQ(
        w.orderLog,
        QStringList{"09:30:01 250 ->撤单改价，发送新委托:SR501|编码:80001234|买入(投机)| 平仓|3600|4|"});
}

TEST_F(TradeAnswerTest, FollowUpWithACodeTooLongForTheOrderIsNotSent) {
    // The pending record can hold this twelve-character code but the order record cannot. A cut
    // code could name another contract, so the operation ends with one log line and no order.
    session.addPendingOperation(operation(2, 12, "SR501-C-6000", "2", "1", "3500", "5"));
    AnswerBuilder a = answer(1504);
    orderRow(a, 12, "8", "3500", "5", "SR501-C-6000");
    ASSERT_TRUE(run(a));
    EXPECT_TRUE(w.sent.empty());
    EXPECT_EQ(session.pendingOperationCount(), 0u);
    EXPECT_EQ(w.orderLog.size(), 1);
}

TEST_F(TradeAnswerTest, FailedOrderQueryLeavesPendingOperations) {
    session.addPendingOperation(operation(1, 30, "SR501", "1", "1", "3600", "4"));
    // A failed query says nothing about the orders, so the operation must wait for the next good
    // answer.
    ASSERT_TRUE(run(answer(1504).fails("-1", "超时")));
    EXPECT_EQ(session.pendingOperationCount(), 1u);
    EXPECT_TRUE(w.sent.empty());
}

} // namespace

namespace {

// Rows the server should never send: none of them binds an operation, and a replacement is
// sent only when the row says how many lots were withdrawn.
TEST_F(TradeAnswerTest, OrderRowsThatCannotBeReadContinueNothingTheyCannotTell) {
    // Two operations are at stake: an unbound close that looks like the row and a
    // cancel-and-reprice on order 12. An unreadable number or a blank status leaves both. An
    // unreadable entrust_amount still shows that 12 is cancelled, so its operation ends, but
    // without lots it sends nothing. The price is not needed for the replacement, so there it is
    // sent.
    const struct {
        const char* field;
        const char* value;
        std::size_t remaining; // pending operations afterwards
        std::size_t sent;
    } bad[] = {{"entrust_no", "abc", 2, 0},         {"entrust_no", "-12", 2, 0},
               {"entrust_no", "99999999999", 2, 0}, {"entrust_no", "", 2, 0},
               {"entrust_amount", "", 1, 0},        {"entrust_amount", "x", 1, 0},
               {"entrust_status", " ", 2, 0},       {"futu_entrust_price", "x", 1, 1}};
    for (const auto& b : bad) {
        SCOPED_TRACE(std::string(b.field) + "=" + b.value);
        w.sent.clear();
        session.withPendingOperations([](auto& p) {
            p = {operation(2, -1, "SR501", "2", "2", "3500", "5"),
                 operation(1, 12, "SR501", "2", "2", "3500", "5")};
        });
        AnswerBuilder a = answer(1504);
        orderRow(a, 12, "6").with(b.field, b.value);
        ASSERT_TRUE(run(a));
        const auto pending = pendingOf(session);
        EXPECT_EQ(pending.size(), b.remaining);
        // The unbound close must stay unbound in every case, including those where the other
        // operation ends and one entry is left.
        EXPECT_EQ(pending.at(0).EntrustNo, -1);
        EXPECT_EQ(w.sent.size(), b.sent);
    }
}

} // namespace

namespace {

// Two cancel-and-reprice operations on one order (the dialog confirmed twice before the
// withdrawal came back): the order is withdrawn once, so one replacement follows, the
// newest; the older operation must not send a second one on the next row or return.
TEST_F(TradeAnswerTest, SecondCancelAndRepriceOnTheSameOrderSendsNoSecondReplacement) {
    session.addPendingOperation(operation(1, 30, "SR501", "1", "1", "3600", "4"));
    session.addPendingOperation(operation(1, 30, "SR501", "1", "1", "3700", "4"));
    AnswerBuilder a = answer(1504);
    orderRow(a, 30, "6", "3500", "4", "SR501", "1", "1");
    ASSERT_TRUE(run(a));
    // The second pass matters as much as the first: an older operation left in the list would send
    // its 3600 order now.
    ASSERT_TRUE(run(a));
    ASSERT_EQ(w.sent.size(), 1u);
    EXPECT_EQ(fieldText(w.sent[0].Price), "3700");
    EXPECT_EQ(session.pendingOperationCount(), 0u);
}

// Lots a row reports that no order can have must not become the replacement's lots: cut
// to the order record's width they would name another number, and a negative filled
// amount would free more lots than were ordered.
TEST_F(TradeAnswerTest, ReplacementLotsAreNeverCutOrInflatedFromTheRowsAmounts) {
    // The differences look usable but are not: 123456789012 - 0 is too long for the order's field,
    // 10 - (-5) = 15 exceeds the order, -10 - (-15) = 5 comes from a negative order, and the last
    // pair overflows 64 bits. The amounts have to be checked before they are subtracted.
    const struct {
        const char* entrustAmount;
        const char* businessAmount;
    } bad[] = {{"123456789012", "0"}, {"10", "-5"}, {"-10", "-15"}, {"9223372036854775807", "-1"}};
    // With this setting the replacement's lots come from the row, so the row's bad amounts could
    // reach the order; the operation's own 10 must not step in for them.
    session.updateOperator([](TROperator& op) { op.WithdrawOnlyPrice = true; });
    for (const auto& b : bad) {
        SCOPED_TRACE(std::string(b.entrustAmount) + "/" + b.businessAmount);
        w.sent.clear();
        w.orderLog.clear();
        session.withPendingOperations(
            [](auto& p) { p = {operation(1, 30, "SR501", "1", "1", "3600", "10")}; });
        AnswerBuilder a = answer(1504);
        orderRow(a, 30, "6", "3500", b.entrustAmount, "SR501", "1", "1", b.businessAmount);
        ASSERT_TRUE(run(a));
        EXPECT_TRUE(w.sent.empty());
        EXPECT_EQ(session.pendingOperationCount(), 0u);
        EXPECT_EQ(w.orderLog.size(), 1); // "…新委托未发送…"
    }
}

// A second order the sender could not send (link down, bus refused) ends its operation:
// the order log and the hint line say so, instead of nothing at all.
TEST_F(TradeAnswerTest, FollowUpThatCouldNotBeSentIsReportedNotDroppedSilently) {
    // The sender refuses the order after the operation has been taken off the list. It is not
    // tried again, so the message asks the user to place the order by hand and repeats all its
    // details.
    w.sendFails = true;
    session.addPendingOperation(operation(2, 12, "SR501", "2", "1", "3500", "5"));
    AnswerBuilder a = answer(1504);
    orderRow(a, 12, "8");
    ASSERT_TRUE(run(a));
    EXPECT_EQ(session.pendingOperationCount(), 0u);
    const QString line = "09:30:01 250 ->反向开仓[方式1]，新委托发送失败，请手工下单：SR501|编码:80001234| "
                         "卖出(投机)|开仓|价格:3500|数量:5";
    EXPECT_EQ(w.orderLog, QStringList{line});
    // The hint line gets the same text as the log, marked with -1 as a failure.
    EXPECT_TRUE(w.has("hint(-1," + line + ")"));
}

} // namespace

namespace {

// A reverse open and a market reverse of one position at price 0 have closes with the same
// seven fields. When a look-alike row bound the first operation to the second's close before
// the closes' own answers came, the second's answer must take that order over: two
// operations bound to one close would send two opening orders when it fills.
TEST_F(TradeAnswerTest, CloseBoundToTwoOperationsOpensOnlyOnce) {
    // The two differ in kind and marker only. Both are unbound, so the look-alike search has
    // nothing but their place in the list to choose by and takes the first.
    TPendingOperation first = operation(3, -1, "SR501", "2", "2", "0", "5");
    first.OrderMarker = session.nextOrderMarker();
    TPendingOperation second = operation(2, -1, "SR501", "2", "2", "0", "5");
    second.OrderMarker = session.nextOrderMarker();
    session.addPendingOperation(first);
    session.addPendingOperation(second);

    AnswerBuilder rows = answer(1504);
    orderRow(rows, 21, "2", "0", "5");
    ASSERT_TRUE(run(rows, kTime)); // the look-alike binding takes the first operation
    ASSERT_EQ(pendingOf(session).at(0).EntrustNo, 21);

    // The marker names the second operation, but order 21 is held by the first. Giving 21 to the
    // second must also take it from the first, which goes back to -1.
    ASSERT_TRUE(run(answer(1004).with("entrust_no", 21LL).marker(second.OrderMarker), kTime));
    const auto pending = pendingOf(session);
    EXPECT_EQ(pending.at(0).EntrustNo, -1);
    EXPECT_EQ(pending.at(1).EntrustNo, 21);

    AnswerBuilder filled = answer(1504);
    orderRow(filled, 21, "8", "0", "5");
    ASSERT_TRUE(run(filled, kTime));
    // After the first pass the second operation has opened and is gone. The repeated row checks
    // that the first operation does not send on order 21 after all.
    ASSERT_TRUE(run(filled, kTime));
    EXPECT_EQ(w.sent.size(), 1u);
}

} // namespace

namespace {

// A second order that is due but cannot be built (the withdrawal freed no lots the order
// record can carry) ends its operation with the original order gone: the hint line says
// so, not only the order log.
TEST_F(TradeAnswerTest, FollowUpThatCannotBeBuiltIsShownInTheHintLine) {
    // This makes the row's amount the source of the lots; 123456789012 has too many digits for the
    // order record, so no order can be built.
    session.updateOperator([](TROperator& op) { op.WithdrawOnlyPrice = true; });
    session.addPendingOperation(operation(1, 30, "SR501", "1", "1", "3600", "10"));
    AnswerBuilder a = answer(1504);
    orderRow(a, 30, "6", "3500", "123456789012", "SR501", "1", "1");
    ASSERT_TRUE(run(a, kTime));
    EXPECT_TRUE(w.sent.empty());
    // The text names the contract and the amount that could not be used, so the user can see why
    // nothing was sent. "新委托未发送" means that no order was attempted, unlike the message for a
    // failed sending.
    const QString line = "09:30:01 250 ->撤单改价，新委托未发送：SR501|123456789012";
    EXPECT_EQ(w.orderLog, QStringList{line});
    EXPECT_TRUE(w.has("hint(-1," + line + ")"));
}

} // namespace
