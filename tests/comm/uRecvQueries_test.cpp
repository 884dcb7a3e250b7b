/*
 * Feeds query answers to the trade handlers and checks what the window is told: the status line,
 * the grid that is filled and the amounts passed on. Each fixture test builds an answer, sets the
 * state of the fake window w, the session or the routing, and calls run. It then compares the
 * whole recorded call list, so a missing, extra or reordered call fails as well. The withdrawable
 * amount is also checked on its own, without a window or an answer.
 */
#include "TradeAnswerFakes.h"

namespace {

// Two rows, with row() starting the second. The expected FillGrid(…,2,H2,…) shows the row count
// and the position string of the last row, trimmed; that string is H2 and not H1.
AnswerBuilder holdAnswer() {
    return std::move(answer(1503)
                         .with("contract_code", "SR501")
                         .with("futu_position_str", "H1")
                         .row()
                         .with("contract_code", "CF501")
                         .with("futu_position_str", " H2 "));
}

// The first number in FillGrid says which grid is filled. It is usually the function number, but
// positions can go to 1503, 150301 or 150300 depending on the page, showHold and the owner of the
// answer.
TEST_F(TradeAnswerTest, QueryReportsAndGrids) {
    const struct {
        const char* name;
        AnswerBuilder answer;
        // Runs after the loop has reset the window, so a case names only the state that differs
        // from page 2 with nothing showing.
        std::function<void(FakeTradeWindow&)> setup;
        QStringList calls;
    } cases[] = {
        {"positions, position page",
         holdAnswer(),
         [](auto& w) { w.page = 4; },
         {"status(1,『查持仓』返回成功！)", "FillGrid(1503,2,H2,row0)"}},
        {"positions, order book without positions",
         holdAnswer(),
         [](auto& w) { w.page = 0; },
         {"status(1,『查持仓』返回成功！)", "FillGrid(1503,2,H2,row0)"}},
        {"positions, order book with positions",
         holdAnswer(),
         [](auto& w) {
             // On page 0 showHold decides: set, the positions go to grid 150301; unset, as in the
             // case before, they go to 1503.
             w.page = 0;
             w.showHold = true;
         },
         {"status(1,『查持仓』返回成功！)", "FillGrid(150301,2,H2,row0)"}},
        // The lock dialog takes the answer to its own query only; the pages' answers keep
        // their grids while it shows, and a late answer of the dialog fills nothing.
        {"positions, lock dialog's own answer",
         std::move(holdAnswer().marker(7)),
         [](auto& w) {
             // Page 0 with showHold would lead to 150301, but the owner registered under marker 7
             // takes precedence and sends the rows to 150300.
             w.page = 0;
             w.showHold = true;
             w.holdOwners[7] = THoldAnswerOwner::LockDialog;
         },
         {"status(1,『查持仓』返回成功！)", "FillGrid(150300,2,H2,row0)"}},
        {"positions, the page's answer while the lock dialog waits",
         holdAnswer(),
         [](auto& w) {
             // The answer does not carry marker 7, so the waiting dialog has no claim on it and
             // the page's grid is filled as usual.
             w.page = 4;
             w.holdOwners[7] = THoldAnswerOwner::LockDialog;
         },
         {"status(1,『查持仓』返回成功！)", "FillGrid(1503,2,H2,row0)"}},
        {"positions, a late answer of the lock dialog",
         std::move(holdAnswer().marker(6)),
         [](auto& w) {
             // Marker 6 is known but belongs to Nobody. The status line still appears, but page 4
             // does not get the rows, although an unmarked answer would fill it.
             w.page = 4;
             w.holdOwners[6] = THoldAnswerOwner::Nobody;
         },
         {"status(1,『查持仓』返回成功！)"}},
        {"positions refused",
         answer(1503).fails("-1", "系统忙"),
         [](auto&) {},
         {"status(0,『查持仓』失败：系统忙)"}},
        {"deals",
         answer(1506).with("entrust_no", 1LL).with("futu_position_str", "D9"),
         [](auto&) {},
         {"status(1,『查成交』返回成功！)", "FillGrid(1506,1,D9,row0)"}},
        {"deals refused", answer(1506).fails("-1", "x"), [](auto&) {}, {"status(0,『查成交』失败：x)"}},
        {"fund flow",
         answer(404).with("serial_no", 1LL).with("position_str", "F1"),
         [](auto&) {},
         {"status(1,『查流水』成功！)", "FillGrid(404,1,F1,row0)"}},
        {"fund flow refused", answer(404).fails("-1", "x"), [](auto&) {}, {"status(0,『查流水』失败：x)"}},
        {"history orders, dialog showing",
         answer(1505).with("position_str", "E1"),
         [](auto& w) { w.historyShowing = true; },
         {"status(0,)", "FillGrid(1505,1,E1,row0)"}},
        {"history deals, dialog gone", answer(1507).with("position_str", "E1"), [](auto&) {}, {"status(0,)"}},
        {"history transfers",
         answer(418).with("position_str", "T1"),
         [](auto& w) { w.historyShowing = true; },
         {"status(0,)", "FillGrid(418,1,T1,row0)"}},
        {"history orders refused",
         answer(1505).fails("-1", "x"),
         [](auto&) {},
         {"status(0,『查历史委托』失败：x)"}},
        {"history deals refused",
         answer(1507).fails("-1", "x"),
         [](auto&) {},
         {"status(0,『查历史成交』失败：x)"}},
        {"history transfers refused",
         answer(418).fails("-1", "x"),
         [](auto&) {},
         {"status(0,『查历史转账』失败：x)"}},
        {"empty answer",
         answer(1506).empty({"entrust_no", "futu_position_str"}),
         [](auto&) {},
         {"status(1,『查成交』返回成功！)", "FillGrid(1506,0,,row0)"}},
    };
    // All cases share one window, so calls and state are reset each time. Without that, a showHold
    // or an owner from one case would change the grid expected in the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.calls.clear();
        w.page = 2;
        w.showHold = w.historyShowing = false;
        w.holdOwners.clear();
        c.setup(w);
        // A failing ASSERT ends the whole test, so the cases after it do not run; a wrong call
        // list only marks its own case.
        ASSERT_TRUE(run(c.answer));
        EXPECT_EQ(w.calls, c.calls);
    }
}

// The fetched balance is stored as it came, with its trailing blank, and still counts as a number:
// 1000.5 minus the lower limit of 200 gives CanDraw(800.50). FundAnswer gets enable_balance
// instead, which is a separate amount.
TEST_F(TradeAnswerTest, FundAnswerKeepsTheWithdrawableAmountAndFillsTheFundPage) {
    session.updateOperator([](TROperator& op) { op.LowerLimitOut = "200"; });
    // The next test sets neither bankVisible nor RealPLLoaded and expects neither CanDraw nor
    // ProfitModuleFunds.
    w.bankVisible = true;
    w.page = 3;
    routing.RealPLLoaded = true;
    ASSERT_TRUE(run(
        answer(1508).with("fetch_balance", "1000.5 ").with("enable_balance", "655653.4").with("position_str", "")));
    EXPECT_EQ(session.operatorRecord().FetchBalance, "1000.5 ");
    EXPECT_EQ(w.calls, (QStringList{"ProfitModuleFunds", "status(1,『查资金』返回成功！)", "CanDraw(800.50)",
                                    "FundAnswer(655653.4)", "FillGrid(1508,1,,row0)"}));
}

// The same answer is sent twice on page 4, so the FundHold switch alone accounts for the extra
// FillGrid.
TEST_F(TradeAnswerTest, FundGridOnThePositionPageOnlyWithTheFundHoldSwitch) {
    w.page = 4;
    ASSERT_TRUE(run(answer(1508).with("fetch_balance", "1").with("enable_balance", "7")));
    // Whatever the page, the order panel hears of the available funds.
    EXPECT_EQ(w.calls, (QStringList{"status(1,『查资金』返回成功！)", "FundAnswer(7)"}));
    session.updateOperator([](TROperator& op) { op.FundHold = 1; });
    w.calls.clear();
    ASSERT_TRUE(run(answer(1508).with("fetch_balance", "1").with("enable_balance", "7")));
    EXPECT_EQ(w.calls, (QStringList{"status(1,『查资金』返回成功！)", "FundAnswer(7)", "FillGrid(1508,1,,row0)"}));
}

// The result never goes below zero: 100 minus 200 shows 0.00. An empty limit counts as 0, an
// unreadable balance shows 0.00, and blanks around the numbers are ignored. The text has two
// decimals and commas between thousands, so 803720 becomes 803,720.00.
TEST(CanDrawMoney, FetchBalanceMinusLowerLimit) {
    const struct {
        const char* fetch;
        const char* lower;
        const char* shown;
    } cases[] = {{"1000.5", "200", "800.50"},  {"100", "200", "0.00"},
                 {"0.3", "0.1", "0.20"},       {"abc", "0", "0.00"},
                 {"500", "", "500.00"},        {"100000000.25", "0", "100,000,000.25"},
                 {" 300 ", " 100 ", "200.00"}, {"803720", "0", "803,720.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(TRecvQueries::CanDrawMoney(c.fetch, c.lower), c.shown) << c.fetch << " - " << c.lower;
}

} // namespace
