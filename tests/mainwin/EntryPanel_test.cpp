// The order-entry panel against simbroker: each check of an order with its message and
// field, orders typed in the panel as simbroker receives them, market orders, the Shanghai
// close-today split by simbroker's positions, the confirmation, the contract check's effects,
// the price spinner on a 0.2 tick, the key preferences, the following price on moving
// quotes, the closing order from a deal, and the translation keys.

#include "EntryPanelRig.h"

#include "comm/uPushRecords.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QLabel>
#include <functional>

namespace {

// The fixture adds nothing to the rig and only gives these tests a group name. Tests set
// preferences on `host` first, and those that need the panel built with them call `makePanel()`
// before they touch a control. Server-side results are read by counting requests in simbroker's
// journal before an action and waiting for the count to rise.
class EntryPanelTest : public EntryPanelRig {};

// The next control that Tab reaches.
QWidget* nextTabStop(QWidget* w) {
    // The focus chain is a ring, so coming back to `w` ends the walk. Hidden, disabled and
    // click-only controls are passed over because the Tab key skips them too, which lets the
    // layout test compare neighbours even when labels or unused boxes sit between them in the
    // chain.
    for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
        if ((n->focusPolicy() & Qt::TabFocus) && n->isVisibleTo(w->window()) && n->isEnabled())
            return n;
    // Reached when `w` is the only tab stop in its window.
    return nullptr;
}

// ---- checks ---------------------------------------------------------------------------------

struct CheckCase {
    // Shown by SCOPED_TRACE, so a failure inside the shared loop tells which row it belongs to.
    const char* name;
    // Runs after the loop has put a complete order back, so a row needs to break just one thing.
    // The lambdas capture the fixture and reach the controls through its accessors.
    std::function<void()> change; // applied to a valid SR409 order
    // Empty means the order has to pass: the loop derives the expected return value of
    // `ValidateEntrust` from this text, so there is no separate flag to keep in step.
    QString message;
    // Object name of the control that must hold the focus after a refusal; nullptr skips the focus
    // check.
    const char* focus;
};

// Each row starts from the same good order, a buy of 2 lots of SR409 at 6000, and changes it. The
// two limit rows sit one step outside the daily range of 5640 to 6360: 6361 and 5639 are both
// refused. A price of 0 passes, because it stands for a market order and is not held to the lower
// limit.
TEST_F(EntryPanelTest, EachCheckNamesItsFaultAndFocusesItsField) {
    const std::vector<CheckCase> cases{
        {"valid", [] {}, QString(), nullptr},
        {"bill unconfirmed, opening",
         [this] {
             // The flag stays in the session after the row is done, which is why the loop sets it
             // back to "0" before the next one.
             session.updateOperator([](TROperator& op) { op.TabConfirmFlag = QStringLiteral("1"); });
         },
         QStringLiteral("帐单尚未确认！"), "cbbEntrustCode"},
        {"bill unconfirmed, closing passes",
         [this] {
             session.updateOperator([](TROperator& op) { op.TabConfirmFlag = QStringLiteral("1"); });
             // Index 1 is the closing direction. The unconfirmed bill blocks opening orders only,
             // so with the same flag as the row above this order has to pass.
             kpBox()->setCurrentIndex(1);
         },
         QString(), nullptr},
        {"bill unconfirmed, right '-' passes",
         [this] {
             // Flag and waiver are set together to show that the waiver wins: the same opening
             // order that is refused two rows up goes through.
             session.updateOperator([](TROperator& op) {
                 op.TabConfirmFlag = QStringLiteral("1");
                 op.BillConfirmWaived = true;
             });
         },
         QString(), nullptr},
        {"no contract", [this] { codeBox()->setEditText(QString()); },
         QStringLiteral("请输入合约代码！"), "cbbEntrustCode"},
        {"contract not checked yet", [this] { codeBox()->setEditText(QStringLiteral("SR501")); },
         QStringLiteral("合约代码尚未检查完毕，请稍候重试！"), "cbbEntrustCode"},
        {"no trading code", [this] { tradeCodeBox()->clear(); },
         QStringLiteral("获取交易编码失败,请检查输入的合约代码是否正确!"), "cbbEntrustCode"},
        {"no price", [this] { priceEdit()->clear(); }, QStringLiteral("请输入委托价格！"),
         "edtEntrustPrice"},
        {"negative price", [this] { priceEdit()->setText(QStringLiteral("-1")); },
         QStringLiteral("请输入正确的委托价格！"), "edtEntrustPrice"},
        {"price no number", [this] { priceEdit()->setText(QStringLiteral("6o00")); },
         QStringLiteral("请输入正确的委托价格！"), "edtEntrustPrice"},
        {"price above the system limit",
         [this] { priceEdit()->setText(QStringLiteral("99999999.01")); },
         QStringLiteral("委托价格超出系统限制！"), "edtEntrustPrice"},
        {"price above the up limit", [this] { priceEdit()->setText(QStringLiteral("6361")); },
         QStringLiteral("委托价格超出涨跌停价！"), "edtEntrustPrice"},
        {"price below the down limit", [this] { priceEdit()->setText(QStringLiteral("5639")); },
         QStringLiteral("委托价格超出涨跌停价！"), "edtEntrustPrice"},
        {"price 0 is a market order", [this] { priceEdit()->setText(QStringLiteral("0")); },
         QString(), nullptr},
        {"no amount", [this] { amountEdit()->clear(); }, QStringLiteral("请输入委托手数！"),
         "edtEntrustAmount"},
        {"amount 0", [this] { amountEdit()->setText(QStringLiteral("0")); },
         QStringLiteral("请正确输入委托手数！"), "edtEntrustAmount"},
        {"amount pasted as -3", [this] { amountEdit()->setText(QStringLiteral("-3")); },
         QStringLiteral("请正确输入委托手数！"), "edtEntrustAmount"},
        {"amount abc", [this] { amountEdit()->setText(QStringLiteral("abc")); },
         QStringLiteral("请正确输入委托手数！"), "edtEntrustAmount"},
    };
    // A first contract check outside the loop stops the whole test at once if the check itself
    // does not work, instead of failing in every row.
    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("SR409")));
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share one session, so both operator fields are put back here. Without this, the
        // waiver of one row would hide a missing bill check in a later one.
        session.updateOperator([](TROperator& op) {
            op.TabConfirmFlag = QStringLiteral("0");
            op.BillConfirmWaived = false;
        });
        // Typed again for every row, since a row may have emptied the code, replaced it with SR501
        // or cleared the trading codes. The order fields come after it, so that whatever the check
        // does to them is overwritten.
        ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("SR409")));
        typeOrder(0, 0, QStringLiteral("6000"), QStringLiteral("2"));
        c.change();
        // The focus is parked on a box that no row expects. A later focus on the expected field
        // can then only come from `ValidateEntrust`, not from typing the order.
        sideBox()->setFocus();
        // Drops messages from typing and from the row before, so `lastError()` belongs to this
        // validation. A passing row has to leave it empty.
        host->status.clear();
        TEntrustReqParam order;
        const bool ok = panel->ValidateEntrust(order);
        EXPECT_EQ(ok, c.message.isEmpty());
        EXPECT_EQ(host->lastError(), c.message);
        if (c.focus)
            EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                      QString::fromLatin1(c.focus));
        // A passing order must also be filled in: the record carries the exchange's spelling of
        // the contract and the trading code, not just a true result.
        if (ok) {
            EXPECT_EQ(fieldText(order.ContractCode), QStringLiteral("SR409"));
            EXPECT_EQ(fieldText(order.FuturesAccount), QStringLiteral("01080001"));
        }
    }
}

// On this exchange a typed price of 0 is refused by default. With the preference on, the same
// order is turned into a limit order at the edge of the daily range: a buy takes the up limit
// 82680, a sell the down limit 73320, so it can meet any price the day allows.
TEST_F(EntryPanelTest, ShanghaiMarketOrderIsRefusedOrTakesTheLimitWithTheHighLowPreference) {
    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("cu2409")));
    typeOrder(0, 0, QStringLiteral("0"), QStringLiteral("1"));
    TEntrustReqParam order;
    EXPECT_FALSE(panel->ValidateEntrust(order));
    EXPECT_EQ(host->lastError(), QStringLiteral("该市场暂不支持市价委托！"));

    // Set without building the panel again: the preference is read when the order is validated.
    host->prefs.ShfeMOrderToHLPrice = true;
    EXPECT_TRUE(panel->ValidateEntrust(order));
    EXPECT_EQ(fieldText(order.Price), QStringLiteral("82680"));
    sideBox()->setCurrentIndex(1);
    // The 0 is typed again after the side change, so the sell is a market order whatever the box
    // held in between.
    priceEdit()->setText(QStringLiteral("0"));
    EXPECT_TRUE(panel->ValidateEntrust(order));
    EXPECT_EQ(fieldText(order.Price), QStringLiteral("73320"));
}

TEST_F(EntryPanelTest, ShanghaiMarketOrderWithoutLimitsIsRefusedNotSentWithAnEmptyPrice) {
    // The preference is on, so the missing limits are the only reason left for the refusal.
    host->prefs.ShfeMOrderToHLPrice = true;
    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("cu2409")));
    // A failed check of the same contract leaves no limits.
    panel->PanelContractCheckFailed();
    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("cu2409")));
    // Both limit boxes are emptied by hand after the contract is typed again, so no limit is left
    // to stand in for the market price. The order must then fall back to the refusal, as an empty
    // price field would otherwise go out with it.
    child<QLineEdit>("lbledtUpLimit")->clear();
    child<QLineEdit>("lbledtDownLimit")->clear();
    typeOrder(0, 0, QStringLiteral("0"), QStringLiteral("1"));
    TEntrustReqParam order;
    EXPECT_FALSE(panel->ValidateEntrust(order));
    EXPECT_EQ(host->lastError(), QStringLiteral("该市场暂不支持市价委托！"));
}

// The danger is a mix of two contracts: the code of one with the exchange, trading code and limits
// of the other. The panel has to refuse until the check of the new code has answered, and must
// then use the new exchange for everything it sends.
TEST_F(EntryPanelTest, OrderForAnUncheckedContractIsNotSentOnThePreviousContractsRules) {
    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("cu2409")));
    // The code changes to a Zhengzhou contract; the exchange is still Shanghai's.
    codeBox()->setEditText(QStringLiteral("SR409"));
    typeOrder(0, 0, QStringLiteral("6000"), QStringLiteral("1"));
    const std::size_t before = orders();
    // Counted before the click, so the wait below is for one request more than the panel had
    // already made for cu2409.
    const std::size_t checks = server->control().requestsOf(1002).size();
    host->status.clear();
    // Called directly rather than clicked with the mouse, so the refusal is shown to come from the
    // handler itself.
    panel->btnEntrustClick();
    EXPECT_EQ(host->lastError(), QStringLiteral("合约代码尚未检查完毕，请稍候重试！"));
    // The check is asked for; once it came, the same click sends on the right exchange.
    ASSERT_TRUE(waitJournal(1002, checks + 1));
    ASSERT_TRUE(pumpUntil([&] { return panel->ExchangeCode() == QLatin1String("F1"); }));
    // Runs what the answer has queued before the order is typed again, so that late updates from
    // the check do not land on the new price and amount.
    QApplication::processEvents();
    typeOrder(0, 0, QStringLiteral("6000"), QStringLiteral("1"));
    panel->btnEntrustClick();
    ASSERT_TRUE(waitJournal(1004, before + 1)) << host->status.join(u'\n').toStdString();
    EXPECT_EQ(lastOrder().field("contract_code"), QStringLiteral("SR409"));
    EXPECT_EQ(lastOrder().field("futures_account"), QStringLiteral("01080001"));
}

// ---- sending --------------------------------------------------------------------------------

TEST_F(EntryPanelTest, TypedLimitOrderReachesSimbrokerAsShownAndItsAnswerTheHintLine) {
    // Typed in lower case on purpose; the order below has to carry the upper-case code that the
    // check brings back.
    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("sr409")));
    EXPECT_EQ(codeBox()->currentText(), QStringLiteral("SR409")); // the exchange's case
    // The first two arguments are list indexes: 1 selects sell and 0 selects open. They reach
    // simbroker as codes that count from 1, "2" for the side and "1" for the direction.
    typeOrder(1, 0, QStringLiteral("6001"), QStringLiteral("3"));
    child<QCheckBox>("chkHedge")->setChecked(true);
    const std::size_t before = orders();
    // The hint line may already have been written while the contract was typed, so the test waits
    // for this count to grow instead of for any hint.
    const int hints = window.countCalls(QStringLiteral("hint("));
    QTest::mouseClick(child<QPushButton>("btnEntrust"), Qt::LeftButton);
    // Price and amount cleared for the next order; the button back.
    EXPECT_TRUE(priceEdit()->text().isEmpty());
    // These checks run before any wait: the panel clears its fields and gives the button back
    // within the click, without waiting for the answer to the order.
    EXPECT_TRUE(amountEdit()->text().isEmpty());
    EXPECT_TRUE(child<QPushButton>("btnEntrust")->isEnabled());
    ASSERT_TRUE(waitJournal(1004, before + 1));
    const sim::JournalEntry sent = lastOrder();
    EXPECT_EQ(sent.field("contract_code"), QStringLiteral("SR409"));
    EXPECT_EQ(sent.field("futures_account"), QStringLiteral("01080001"));
    EXPECT_EQ(sent.field("entrust_bs"), QStringLiteral("2"));
    EXPECT_EQ(sent.field("futures_direction"), QStringLiteral("1"));
    // Compared as a number, because the text form of a price in the request is not what this test
    // fixes.
    EXPECT_EQ(sent.field("futu_entrust_price").toDouble(), 6001.0);
    EXPECT_EQ(sent.field("entrust_amount").toDouble(), 3.0);
    EXPECT_EQ(sent.field("hedge_type"), QStringLiteral("1"));
    ASSERT_TRUE(pumpUntil([&] { return window.countCalls(QStringLiteral("hint(")) > hints; }));
    EXPECT_TRUE(window.lastCall(QStringLiteral("hint(")).startsWith(QStringLiteral("hint(0,")))
        << window.lastCall(QStringLiteral("hint(")).toStdString();
    // One line for one order. The index below is used only after this assertion, since reading an
    // empty list would end the run.
    ASSERT_EQ(host->orderLog.size(), 1);
    EXPECT_TRUE(host->orderLog[0].contains(
        QStringLiteral("委托单:合约:SR409|编码:01080001|卖出(套保)|开仓|价格:6001|数量:3|普通委托")))
        << host->orderLog[0].toStdString();
    // Sent once.
    pumpUntil([] { return false; }, 300);
    // The fixed wait before this line gives a second order time to arrive. A duplicate cannot be
    // waited for by condition, only looked for after some time has passed.
    EXPECT_EQ(orders(), before + 1);
}

TEST_F(EntryPanelTest, MarketOrderGoesOutOnDalianAndIsRefusedOnShanghai) {
    host->prefs.MarketOrder = true;
    // The panel is built again after the preference is set, so that the market button is there to
    // click.
    ASSERT_NO_FATAL_FAILURE(makePanel());
    EXPECT_TRUE(child<QPushButton>("btnMarketOrder")->isVisible());
    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("m2409")));
    typeOrder(0, 0, QStringLiteral("3300"), QStringLiteral("1"));
    std::size_t before = orders();
    // The typed 3300 is ignored by this button: simbroker has to see price 0. It shows that the
    // button decides the kind of order and not the content of the price box.
    QTest::mouseClick(child<QPushButton>("btnMarketOrder"), Qt::LeftButton);
    ASSERT_TRUE(waitJournal(1004, before + 1));
    EXPECT_EQ(lastOrder().field("futu_entrust_price").toDouble(), 0.0);
    EXPECT_EQ(lastOrder().field("contract_code"), QStringLiteral("m2409"));

    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("cu2409")));
    typeOrder(0, 0, QStringLiteral("78000"), QStringLiteral("1"));
    before = orders();
    // Here the price box holds a valid limit price, so the refusal comes from the exchange's lack
    // of market orders and not from a bad field.
    QTest::mouseClick(child<QPushButton>("btnMarketOrder"), Qt::LeftButton);
    EXPECT_EQ(host->lastError(), QStringLiteral("该市场暂不支持市价委托！"));
    // Lets a wrongly sent order reach the journal before the count is read; without the wait the
    // unchanged count would prove nothing.
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(orders(), before);
}

// With 4 short lots from before and 3 sold today, buying back 5 lots has to become two orders: 3
// lots as close-today, which uses up today's position, then 5 - 3 = 2 lots as a plain close. The
// positions come from simbroker, so the split is finished some time after the click.
TEST_F(EntryPanelTest, CloseTodayAndCloseIsSplitBySimbrokersPositions) {
    host->prefs.OpenDropTodayAndHis = true;
    host->prefs.MarketOrder = true;
    ASSERT_NO_FATAL_FAILURE(makePanel());
    // Today: 3 lots sold short on top of the 4 held from before.
    const int no = placeOrder(order(QStringLiteral("cu2409"), QStringLiteral("2"), QStringLiteral("1"),
                                    QStringLiteral("73320"), QStringLiteral("3")));
    ASSERT_GT(no, 0);
    // The short sale has to be complete before the split is tried. If the positions were fetched
    // earlier, today's share could be less than 3 and the amounts below would differ.
    ASSERT_TRUE(pumpUntil([&] {
        const auto r = entrustReturnsOf(no);
        return !r.empty() && r.back().EntrustStatus == '8';
    }));
    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("cu2409")));
    // The exchange's two extra directions are needed for index 3 below; with two items it would
    // select nothing.
    ASSERT_EQ(kpBox()->count(), 4);
    typeOrder(0, 3, QStringLiteral("82680"), QStringLiteral("5"));
    ASSERT_TRUE(kpBox()->currentText().startsWith(QStringLiteral("6")));
    const std::size_t before = orders();
    QTest::mouseClick(child<QPushButton>("btnEntrust"), Qt::LeftButton);
    // Disabled while the positions are fetched; no other way sends the order again.
    EXPECT_FALSE(child<QPushButton>("btnEntrust")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("btnMarketOrder")->isEnabled());
    // The buttons and this flag are two separate guards. The flag is what has to stop callers that
    // do not go through the buttons.
    EXPECT_TRUE(panel->IsSending());
    // Both handlers are called past the disabled buttons, as a shortcut key might do. Either one
    // getting through would raise the final count above `before + 2`.
    panel->btnEntrustClick();
    panel->btnMarketOrderClick();
    ASSERT_TRUE(waitJournal(1004, before + 2));
    // Both parts are read from one list, starting at `before`, so their order is tested too: the
    // close-today part goes out first.
    const auto sent = server->control().requestsOf(1004);
    EXPECT_EQ(sent[before].field("futures_direction"), QStringLiteral("4"));
    EXPECT_EQ(sent[before].field("entrust_amount").toDouble(), 3.0);
    EXPECT_EQ(sent[before + 1].field("futures_direction"), QStringLiteral("2"));
    EXPECT_EQ(sent[before + 1].field("entrust_amount").toDouble(), 2.0);
    // The button comes back by itself once the split is over; a panel that stayed locked would
    // time out here.
    ASSERT_TRUE(pumpUntil([&] { return child<QPushButton>("btnEntrust")->isEnabled(); }));
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(orders(), before + 2);

    // More than the positions: refused, nothing sent, the fields kept. The order answers
    // had the contract checked again first.
    pumpUntil([] { return false; }, 500);
    host->status.clear();
    // 50 is far above the 7 short lots that ever existed in this test, so the refusal does not
    // depend on how much of the first split has been filled. A buy closes short positions, hence
    // the message about the sell side.
    typeOrder(0, 3, QStringLiteral("82680"), QStringLiteral("50"));
    QTest::mouseClick(child<QPushButton>("btnEntrust"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !host->lastError().isEmpty(); }));
    EXPECT_EQ(host->lastError(), QStringLiteral("卖出持仓不足,不能进行[平今+平仓]操作!"));
    EXPECT_EQ(orders(), before + 2);
    // A refusal found after the positions arrived keeps what the user typed, unlike a sent order,
    // so the amount can be corrected in place.
    EXPECT_EQ(amountEdit()->text(), QStringLiteral("50"));
}

// The split waits for an answer while the panel can be closed. Its continuation must then end
// without touching the panel or sending an order, and must release the runner's key, or later
// splits would be refused as still running.
TEST_F(EntryPanelTest, SplitOfAPanelThatClosesWhileItWaitsSendsNothing) {
    host->prefs.OpenDropTodayAndHis = true;
    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("cu2409")));
    typeOrder(0, 3, QStringLiteral("82680"), QStringLiteral("1"));
    const std::size_t fetches = server->control().requestsOf(1002).size();
    const std::size_t before = orders();
    QTest::mouseClick(child<QPushButton>("btnEntrust"), Qt::LeftButton);
    // Makes sure that the split is really waiting; if it had already finished, closing the panel
    // would test nothing.
    ASSERT_TRUE(host->Runner().IsBusy(TEntrustPlacer::kSplitKey));
    // A second split while the first waits is refused with a reason.
    TEntrustReqParam again = order(QStringLiteral("cu2409"), QStringLiteral("1"), QStringLiteral("6"),
                                   QStringLiteral("82680"), QStringLiteral("1"));
    // The refusal is given by the return value and the message. The callback belongs to an
    // accepted split, so it fails the test if it is called.
    EXPECT_FALSE(panel->Placer().SplitCloseTodayOrder(again, [](bool) { FAIL(); }));
    EXPECT_EQ(host->lastError(), QStringLiteral("上一笔[平今+平仓]委托尚未完成，请稍候重试！"));
    closePanel();
    // Waits until simbroker has received the request, so its answer comes back to a panel that is
    // gone. Checking the orders straight after closing would miss that moment.
    ASSERT_TRUE(waitJournal(1002, fetches + 1));
    // The key has to be freed although nobody is left to receive the result.
    ASSERT_TRUE(pumpUntil([&] { return !host->Runner().IsBusy(TEntrustPlacer::kSplitKey); }));
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(orders(), before);
}

TEST_F(EntryPanelTest, ConfirmationNoSendsNothingAndYesSendsOnce) {
    host->prefs.ConfirmEntrust = true;
    // Takes the place of the real dialogs while it is in scope and records what was asked, so no
    // window blocks the test.
    ScriptedPromptService prompts;
    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("SR409")));
    typeOrder(0, 0, QStringLiteral("6000"), QStringLiteral("1"));
    const std::size_t before = orders();
    // The answer is set before the click because the question is asked and answered inside the
    // click handler.
    prompts.answer(false);
    QTest::mouseClick(child<QPushButton>("btnEntrust"), Qt::LeftButton);
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].caption, QStringLiteral("下单确认"));
    EXPECT_EQ(prompts.prompts()[0].text,
              QStringLiteral("合约:SR409\r\n编码:01080001\r\n买入(投机)\r\n开仓\r\n价格:6000\r\n数量:1"));
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(orders(), before);
    // The log lists orders that were sent, so a declined one leaves no line.
    EXPECT_TRUE(host->orderLog.isEmpty());
    EXPECT_TRUE(priceEdit()->text().isEmpty()); // cleared all the same

    // The declined order cleared the fields, so the order has to be typed again before the second
    // click.
    typeOrder(0, 0, QStringLiteral("6000"), QStringLiteral("1"));
    prompts.answer(true);
    QTest::mouseClick(child<QPushButton>("btnEntrust"), Qt::LeftButton);
    ASSERT_TRUE(waitJournal(1004, before + 1));
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(orders(), before + 1);
    EXPECT_EQ(host->orderLog.size(), 1);
}

// A trade client that is missing at the moment of sending gives `Failed`. The log line may be
// written only after a successful send, or the log would show an order that the server never saw.
TEST_F(EntryPanelTest, RefusedSendIsAFailureWithoutLogLine) {
    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("SR409")));
    TEntrustReqParam order;
    typeOrder(0, 0, QStringLiteral("6000"), QStringLiteral("1"));
    // Fills `order`, which is then handed to the placer twice. The first call failing and the
    // second succeeding with the same record shows that only the client made the difference.
    ASSERT_TRUE(panel->ValidateEntrust(order));
    host->trade = nullptr; // the trade client is gone
    EXPECT_EQ(panel->Placer().PlaceEntrust(order, true), TPlaceOutcome::Failed);
    EXPECT_TRUE(host->orderLog.isEmpty());
    // `host` holds a plain pointer; the fixture's `trade` still owns the client, so it can be put
    // back.
    host->trade = trade.get();
    EXPECT_EQ(panel->Placer().PlaceEntrust(order, true), TPlaceOutcome::Sent);
    EXPECT_EQ(host->orderLog.size(), 1);
}

// ---- the contract check ---------------------------------------------------------------------

TEST_F(EntryPanelTest, ContractCheckSwitchesTheExchangesItemsCaseAndHedgeBox) {
    // Lets the Shanghai list grow to four directions; for the other exchanges below the count has
    // to stay at two in spite of it.
    host->prefs.OpenDropTodayAndHis = true;
    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("CU2409")));
    EXPECT_EQ(codeBox()->currentText(), QStringLiteral("cu2409"));
    EXPECT_EQ(panel->ExchangeCode(), QStringLiteral("F3"));
    ASSERT_EQ(kpBox()->count(), 4);
    EXPECT_TRUE(kpBox()->itemText(2).startsWith(QStringLiteral("4 平今仓")));
    EXPECT_TRUE(kpBox()->itemText(3).startsWith(QStringLiteral("6 平今+平仓")));
    EXPECT_EQ(tradeCodeBox()->currentText(), QStringLiteral("03080001"));
    EXPECT_EQ(child<QLineEdit>("lbledtUpLimit")->text(), QStringLiteral("82680"));
    EXPECT_EQ(child<QLineEdit>("lbledtDownLimit")->text(), QStringLiteral("73320"));
    // Selects an item that the next exchange does not have, so the switch has to deal with a
    // selection whose entry disappears.
    kpBox()->setCurrentIndex(2);

    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("if2409")));
    EXPECT_EQ(codeBox()->currentText(), QStringLiteral("IF2409"));
    EXPECT_EQ(kpBox()->count(), 2);
    EXPECT_EQ(kpBox()->currentIndex(), 0); // the close-today item went with its exchange
    // For this exchange the trading code carries its own kind, shown after the bar, so the
    // separate hedge box is switched off and cleared. A tick left over from before would
    // contradict the code.
    EXPECT_FALSE(child<QCheckBox>("chkHedge")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>("chkHedge")->isChecked());
    EXPECT_EQ(tradeCodeBox()->currentText(), QStringLiteral("04080001|投机"));

    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("m2409")));
    // Going back to a commodity exchange has to undo the lock, not just leave the box as the last
    // contract set it.
    EXPECT_TRUE(child<QCheckBox>("chkHedge")->isEnabled());
    EXPECT_EQ(kpBox()->count(), 2);
}

TEST_F(EntryPanelTest, FinancialOrderSendsTheTradingCodeWithoutItsKind) {
    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("IF2409")));
    typeOrder(0, 0, QStringLiteral("3500.2"), QStringLiteral("1"));
    const std::size_t before = orders();
    QTest::mouseClick(child<QPushButton>("btnEntrust"), Qt::LeftButton);
    ASSERT_TRUE(waitJournal(1004, before + 1)) << host->status.join(u'\n').toStdString();
    // The box shows "04080001|投机", and only the part before the bar may be sent as the account.
    // The kind goes out separately as the hedge type, "0" for this one.
    EXPECT_EQ(lastOrder().field("futures_account"), QStringLiteral("04080001"));
    EXPECT_EQ(lastOrder().field("futu_entrust_price").toDouble(), 3500.2);
    EXPECT_EQ(lastOrder().field("hedge_type"), QStringLiteral("0"));
}

// The trading codes are put into the session directly, so the rule can be tested without a server
// answer: a code with the kind "B" is offered, while "AB" matches no single kind and is left out.
TEST_F(EntryPanelTest, FinancialTradingCodeOfUnknownKindIsNotOffered) {
    TTradeCodeInfo code{};
    setFieldText(code.ExchType, QStringLiteral("F4"));
    setFieldText(code.FuturesAccount, QStringLiteral("04099999"));
    setFieldText(code.FuturesRights, QStringLiteral("AB"));
    session.clearTradeCodes();
    session.appendTradeCode(code);
    // Only the account and the kind change; the exchange stays from the first record, so both
    // codes belong to the same list.
    setFieldText(code.FuturesAccount, QStringLiteral("04088888"));
    setFieldText(code.FuturesRights, QStringLiteral("B"));
    session.appendTradeCode(code);
    panel->GetTradeCode(QStringLiteral("F4"), QString());
    ASSERT_EQ(tradeCodeBox()->count(), 1);
    EXPECT_EQ(tradeCodeBox()->currentText(), QStringLiteral("04088888|套保"));
    // With just the unknown kind left, the list must be empty and the user told why. Otherwise the
    // user would face an empty box with no reason given.
    session.clearTradeCodes();
    code = TTradeCodeInfo{};
    setFieldText(code.ExchType, QStringLiteral("F4"));
    setFieldText(code.FuturesAccount, QStringLiteral("04099999"));
    setFieldText(code.FuturesRights, QStringLiteral("AB"));
    session.appendTradeCode(code);
    panel->GetTradeCode(QStringLiteral("F4"), QString());
    EXPECT_EQ(tradeCodeBox()->count(), 0);
    EXPECT_EQ(host->lastError(), QStringLiteral("获取交易编码失败,请检查输入的合约代码是否正确!"));
}

TEST_F(EntryPanelTest, QuickCodeKeyExpandsToItsContractAndTheListOffersTheCodes) {
    host->prefs.UseQuickCode = true;
    // The index follows the key: 1 and 2 belong to the digits and 10 to the letter "a". SR409 is
    // stored twice to show that the drop-down list removes duplicates.
    host->prefs.CodeShortcuts[10] = QStringLiteral("SR409");
    host->prefs.CodeShortcuts[1] = QStringLiteral("cu2409");
    host->prefs.CodeShortcuts[2] = QStringLiteral("SR409");
    codeBox()->setFocus();
    QTest::keyClicks(codeBox()->lineEdit(), QStringLiteral("a"));
    EXPECT_EQ(codeBox()->currentText(), QStringLiteral("SR409"));
    // The inserted code is selected as a whole, so the next typed character replaces it instead of
    // being added to it.
    EXPECT_EQ(codeBox()->lineEdit()->selectedText(), QStringLiteral("SR409"));
    codeBox()->setEditText(QStringLiteral("ab")); // pasted: two characters stay
    EXPECT_EQ(codeBox()->currentText(), QStringLiteral("ab"));
    // The drop-down list: each entry once, keys in order.
    codeBox()->showPopup();
    ASSERT_EQ(codeBox()->count(), 2);
    // Three slots hold two different codes. Walking them by index gives cu2409 at 1, then SR409 at
    // 2, and the repeat at 10 is dropped, even though 10 was set first.
    EXPECT_EQ(codeBox()->itemText(0), QStringLiteral("cu2409"));
    EXPECT_EQ(codeBox()->itemText(1), QStringLiteral("SR409"));
    codeBox()->hidePopup();
}

TEST_F(EntryPanelTest, KeptFieldsAndTheJumpToTheOrderPage) {
    // Read during the send, so the panel does not have to be built again.
    host->prefs.DonotClearLastEntrustData = true;
    host->prefs.AutoJumpToQuery = true;
    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("SR409")));
    typeOrder(0, 0, QStringLiteral("6000"), QStringLiteral("1"));
    const std::size_t before = orders();
    QTest::mouseClick(child<QPushButton>("btnEntrust"), Qt::LeftButton);
    EXPECT_EQ(priceEdit()->text(), QStringLiteral("6000"));
    EXPECT_EQ(amountEdit()->text(), QStringLiteral("1"));
    // Checked before the wait for the order: the page changes as part of the click and does not
    // depend on the answer.
    EXPECT_TRUE(host->orderPage);
    ASSERT_TRUE(waitJournal(1004, before + 1));
}

TEST_F(EntryPanelTest, CodeCompletionListFollowsTheTypedCode) {
    host->completion = true;
    QWidget* list = child<QWidget>("pnlautocode");
    // The list reacts to typing in the code box, so the box needs the focus before the keys are
    // sent.
    codeBox()->setFocus();
    QTest::keyClicks(codeBox()->lineEdit(), QStringLiteral("s"));
    EXPECT_TRUE(list->isVisible());
    QTest::keyClicks(codeBox()->lineEdit(), QStringLiteral("r"));
    EXPECT_EQ(host->completionTexts.last(), QStringLiteral("sr"));
    // The arrows and Enter move in the module's list, not between fields.
    QTest::keyClick(codeBox()->lineEdit(), Qt::Key_Down);
    QTest::keyClick(codeBox()->lineEdit(), Qt::Key_Return);
    // Down arrives as 40 and Return as 13, the Windows key codes, in the order pressed. The focus
    // staying in the box shows that the keys were not used a second time to move between fields.
    EXPECT_EQ(host->completionKeys, (QList<int>{40, 13}));
    EXPECT_TRUE(codeBox()->hasFocus());
    QTest::keyClick(codeBox()->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
}

TEST_F(EntryPanelTest, WholeOrderPutIntoThePanelIsCheckedAndSentAsShown) {
    host->prefs.OpenDropTodayAndHis = true;
    panel->FillOrder(QStringLiteral("cu2409"), QStringLiteral("03080001"), QStringLiteral("1"), QStringLiteral("4"),
                     false, QStringLiteral("78000"), QStringLiteral("2"));
    // Checked right after the call: close-today has to be selectable although the contract check
    // has not answered, because the list at this moment is still that of no exchange in
    // particular.
    EXPECT_EQ(kpBox()->currentText().left(1), QStringLiteral("4"));
    EXPECT_EQ(panel->SideCode(), QStringLiteral("1"));
    EXPECT_EQ(priceEdit()->text(), QStringLiteral("78000"));
    // The order can be sent only after the check has set the exchange; a click before it would be
    // refused as not checked.
    ASSERT_TRUE(pumpUntil([&] { return panel->ExchangeCode() == QLatin1String("F3"); }));
    QApplication::processEvents();
    EXPECT_EQ(priceEdit()->text(), QStringLiteral("78000")); // the check keeps the price
    const std::size_t before = orders();
    panel->btnEntrustClick();
    ASSERT_TRUE(waitJournal(1004, before + 1)) << host->status.join(u'\n').toStdString();
    EXPECT_EQ(lastOrder().field("futures_direction"), QStringLiteral("4"));
    EXPECT_EQ(lastOrder().field("futures_account"), QStringLiteral("03080001"));
    EXPECT_EQ(lastOrder().field("entrust_amount").toDouble(), 2.0);
}

// A whole order put in over another contract's order: the possible-amount check (1003) is
// never asked with the other contract's price, nor with an empty price.
TEST_F(EntryPanelTest, OrderPutOverAnotherContractsOrderAsksNoCheckWithItsPrice) {
    // Leaves a full SR409 order in the fields, which is the state that could leak: a price of 6000
    // next to a new code m2409.
    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("SR409")));
    typeOrder(0, 0, QStringLiteral("6000"), QStringLiteral("1"));
    pumpUntil([] { return false; }, 300); // the price check of the typed order has arrived
    // Taken after the wait, so the request caused by typing the order is already part of the
    // baseline.
    const std::size_t checks = server->control().requestsOf(1003).size();
    // A position's close: no price until the check's best price comes.
    panel->FillOrder(QStringLiteral("m2409"), QStringLiteral("02080001"), QStringLiteral("2"),
                     QStringLiteral("2"), true, QString(), QStringLiteral("5"));
    // The old price has to be gone as soon as the call returns. The amount is set in the same
    // call, and it must not start a check together with the price of the other contract.
    EXPECT_EQ(priceEdit()->text(), QString());
    EXPECT_EQ(amountEdit()->text(), QStringLiteral("5"));
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(server->control().requestsOf(1003).size(), checks);
    // A parked order brings its own price: one check, with it.
    panel->FillOrder(QStringLiteral("SR409"), QStringLiteral("01080001"), QStringLiteral("1"),
                     QStringLiteral("1"), false, QStringLiteral("6010"), QStringLiteral("2"));
    ASSERT_TRUE(waitJournal(1003, checks + 1));
    pumpUntil([] { return false; }, 300);
    const auto sent = server->control().requestsOf(1003);
    // An exact count, read after a further wait: filling several fields one after the other must
    // not ask once per field.
    ASSERT_EQ(sent.size(), checks + 1);
    EXPECT_EQ(sent.back().field("contract_code"), QStringLiteral("SR409"));
    EXPECT_EQ(sent.back().field("futu_entrust_price").toDouble(), 6010.0);
}

// ---- spinners and keys ----------------------------------------------------------------------

TEST_F(EntryPanelTest, PriceSpinnerStepsAFifthTickExactly) {
    // The contract has a tick of 0.2, which binary floating point cannot hold exactly, so repeated
    // adding would show up as stray digits.
    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("IF2409")));
    priceEdit()->clear();
    // An empty box counts as 0, so the first step up gives one tick.
    panel->udEntrustPriceClick(true);
    EXPECT_EQ(priceEdit()->text(), QStringLiteral("0.2"));
    priceEdit()->setText(QStringLiteral("3.25"));
    panel->udEntrustPriceClick(true);
    EXPECT_EQ(priceEdit()->text(), QStringLiteral("3.4")); // 3.25 snaps to 3.2
    priceEdit()->setText(QStringLiteral("3.25"));
    // Down snaps in the same way as up: 3.25 / 0.2 = 16.25, which becomes 16 ticks or 3.2, and one
    // tick less is 3.
    panel->udEntrustPriceClick(false);
    EXPECT_EQ(priceEdit()->text(), QStringLiteral("3"));
    priceEdit()->setText(QStringLiteral("3500"));
    for (int i = 0; i < 5; ++i)
        panel->udEntrustPriceClick(true);
    EXPECT_EQ(priceEdit()->text(), QStringLiteral("3501")); // five steps, no drift
    priceEdit()->setText(QStringLiteral("0.1"));
    // The result stops at 0 for a price below one tick and does not become negative.
    panel->udEntrustPriceClick(false);
    EXPECT_EQ(priceEdit()->text(), QStringLiteral("0"));
    priceEdit()->setText(QStringLiteral("0.0001"));
    // A price far smaller than the tick is left as it is; turning it into 0 would make a market
    // order of it.
    panel->udEntrustPriceClick(false);
    EXPECT_EQ(priceEdit()->text(), QStringLiteral("0.0001"));
    // Leaving the box snaps to the tick.
    priceEdit()->setFocus();
    priceEdit()->setText(QStringLiteral("3500.3"));
    // Moving the focus away is what starts the snap. 3500.3 lies halfway between 3500.2 and 3500.4
    // and goes to the upper one.
    amountEdit()->setFocus();
    EXPECT_EQ(priceEdit()->text(), QStringLiteral("3500.4"));
}

// With a tick of 0.005 the price 99999999 is 19999999800 ticks, more than a 32-bit integer holds.
// The step has to be refused with a message and the text left alone, not replaced by a small price
// that looks valid.
TEST_F(EntryPanelTest, PriceTooLargeToSnapIsRefusedNotMadeOneTick) {
    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("T2409"))); // tick 0.005
    ScriptedPromptService prompts;
    priceEdit()->setText(QStringLiteral("99999999"));
    panel->udEntrustPriceClick(true);
    EXPECT_EQ(priceEdit()->text(), QStringLiteral("99999999"));
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].text, QStringLiteral("委托价格超出系统限制！"));
}

// The spinner has a floor of 1: an empty box stepped down becomes 1, and a further step down stays
// there, since 0 lots would be refused by the order check.
TEST_F(EntryPanelTest, AmountSpinnerAndFilters) {
    amountEdit()->clear();
    panel->udEntrustAmountClick(false);
    EXPECT_EQ(amountEdit()->text(), QStringLiteral("1"));
    panel->udEntrustAmountClick(false);
    EXPECT_EQ(amountEdit()->text(), QStringLiteral("1"));
    panel->udEntrustAmountClick(true);
    EXPECT_EQ(amountEdit()->text(), QStringLiteral("2"));
    // Typed text: the amount takes digits only, the price digits and one ".".
    amountEdit()->clear();
    amountEdit()->setFocus();
    // Sent key by key so that the input filter sees every character. "-" and "a" are dropped and
    // the digits join to 31, whereas text set by the program, as in the check table, is not
    // filtered.
    QTest::keyClicks(amountEdit(), QStringLiteral("-3a1"));
    EXPECT_EQ(amountEdit()->text(), QStringLiteral("31"));
    priceEdit()->clear();
    priceEdit()->setFocus();
    // The second "." and the "x" are dropped and the digit between them is kept, which gives 1.25.
    QTest::keyClicks(priceEdit(), QStringLiteral("1.2.5x"));
    EXPECT_EQ(priceEdit()->text(), QStringLiteral("1.25"));
}

// One row of the key table. Both results are given for every row, so a key that moves the focus
// must leave the price alone, and a key that steps the price must keep the focus.
struct KeyCase {
    // The first makes Up and Down move between fields, the second does the same for Left and
    // Right. Arrows that do not move step the price instead.
    bool upDownTab, leftRightTab;
    Qt::Key key;
    const char* expectFocus; // the field that has the focus afterwards
    const char* expectPrice; // the price afterwards (it starts at 6000)
};

// Return goes to the next field in each combination of the two preferences listed. Right and Up
// raise the price by SR409's tick of 1, to 6001, and Left and Down lower it to 5999, unless the
// preference has given them to moving.
TEST_F(EntryPanelTest, KeyPreferenceMatrix) {
    const std::vector<KeyCase> cases{
        {true, false, Qt::Key_Down, "edtEntrustAmount", "6000"},
        {true, false, Qt::Key_Return, "edtEntrustAmount", "6000"},
        {true, false, Qt::Key_Up, "cbbEntrustKP", "6000"},
        {true, false, Qt::Key_Right, "edtEntrustPrice", "6001"},
        {true, false, Qt::Key_Left, "edtEntrustPrice", "5999"},
        {false, true, Qt::Key_Return, "edtEntrustAmount", "6000"},
        {false, true, Qt::Key_Right, "edtEntrustAmount", "6000"},
        {false, true, Qt::Key_Left, "cbbEntrustKP", "6000"},
        {false, true, Qt::Key_Up, "edtEntrustPrice", "6001"},
        {false, true, Qt::Key_Down, "edtEntrustPrice", "5999"},
        {false, false, Qt::Key_Return, "edtEntrustAmount", "6000"},
        {false, false, Qt::Key_Up, "edtEntrustPrice", "6001"},
        {true, true, Qt::Key_Return, "edtEntrustAmount", "6000"},
        {true, true, Qt::Key_Right, "edtEntrustAmount", "6000"},
    };
    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("SR409")));
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.upDownTab) + std::to_string(c.leftRightTab) + " key " + std::to_string(c.key));
        // Set for a panel that already exists, so the preferences are read at each key press.
        host->prefs.UPDOWNTAB = c.upDownTab;
        host->prefs.LEFTRIGHTTAB = c.leftRightTab;
        // Both the price and the focus are put back, because the row before may have changed
        // either of them.
        priceEdit()->setText(QStringLiteral("6000"));
        priceEdit()->setFocus();
        QTest::keyClick(priceEdit(), c.key);
        EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                  QString::fromLatin1(c.expectFocus));
        EXPECT_EQ(priceEdit()->text(), QString::fromLatin1(c.expectPrice));
    }
}

// ---- quote-linked prices --------------------------------------------------------------------

TEST_F(EntryPanelTest, FollowingPriceMovesWithSimbrokersQuotes) {
    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("SR409")));
    QTest::mouseDClick(child<QLabel>("lblEntrustPrice"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>("lblEntrustPrice")->text(), QStringLiteral("跟随价"));
    // The switch is stored as a preference by the double click itself.
    EXPECT_EQ(host->written[QStringLiteral("FlashEntrustPrice")], 1);
    // Following replaces the price only while its whole text is selected; the selection is how the
    // panel tells an untouched price from one being typed.
    priceEdit()->selectAll();
    ASSERT_EQ(push->SendSubscribeQuotes({QStringLiteral("SR409")}, 16).Status, TSendStatus::Sent);
    // Starts behind the events already received, so only quotes from the subscription on are
    // followed.
    std::size_t seen = gui.events.size();
    int followed = 0;
    QStringList shown;
    ASSERT_TRUE(pumpUntil([&] {
        for (; seen < gui.events.size(); ++seen) {
            if (gui.events[seen].kind != HandOverEvent::Quote)
                continue;
            const THqRecord q = readHqRecord(gui.events[seen].bytes);
            // The test hands each quote to the panel itself, in place of the window that would
            // pass it on. Both calls get the same record, so the price and the labels describe the
            // same moment.
            panel->FollowMarketPrice(q);
            panel->UpdateBidAskLabels(q);
            if (gbk::fromField(q.Code) == QLatin1String("SR409")) {
                // The panel stands on buy, so it follows the best ask. An ask of 0 means there is
                // none, and the last price is used so that the order does not turn into a market
                // order.
                const double expected = q.SellPrice1 != 0 ? q.SellPrice1 : q.CurrentPrice;
                EXPECT_EQ(priceEdit()->text().toDouble(), expected);
                // The new text has to be selected again, or the next quote would take it for typed
                // input and following would stop after one step.
                EXPECT_EQ(priceEdit()->selectedText(), priceEdit()->text());
                shown << priceEdit()->text();
                ++followed;
            }
        }
        // Three quotes show that following goes on after the first change.
        if (followed >= 3)
            return true;
        // The market moves only when told to, so the clock is advanced and a tick asked for on
        // every round that has not yet seen enough quotes.
        now_ += 500;
        server->tickMarket();
        return false;
    }, 15000)) << followed;
    EXPECT_FALSE(child<QLineEdit>("lbledtSellPrice")->text().isEmpty());

    // While the user types, quotes leave the price alone.
    priceEdit()->setText(QStringLiteral("6123"));
    // Setting the text alone may leave a selection; removing it gives the state of a user in the
    // middle of typing.
    priceEdit()->deselect();
    THqRecord q{};
    // Copies the five letters without a terminator; the record was set to zero just above, so the
    // rest of the field ends the text.
    std::memcpy(q.Code, "SR409", 5);
    q.SellPrice1 = 6010;
    panel->FollowMarketPrice(q);
    EXPECT_EQ(priceEdit()->text(), QStringLiteral("6123"));
}

TEST_F(EntryPanelTest, QuoteLinkedPriceKeepsTheUpLimit) {
    // The numbers after the code start with the lots for a buy, then for a sell, followed by the
    // two price offsets, here 2 for both sides.
    host->priceLinks = {QStringLiteral("SR409,4,6,2,2,1")};
    host->priceRows[QStringLiteral("SR409")] = {QStringLiteral("SR409"), QStringLiteral("6000"), QStringLiteral("2999"),
                                                QStringLiteral("3000"), QStringLiteral("3001"), QStringLiteral("2900")};
    codeBox()->setEditText(QStringLiteral("sr409"));
    // A buy starts at the row's ask: 3000 + 2 = 3002, which is above the up limit of 3001, so the
    // limit itself is taken.
    panel->PriceFromQuote();
    EXPECT_EQ(codeBox()->currentText(), QStringLiteral("SR409")); // the page's spelling
    EXPECT_EQ(priceEdit()->text(), QStringLiteral("3001"));       // 3002 is above the limit
    EXPECT_EQ(amountEdit()->text(), QStringLiteral("4"));
    // Following: the offset that would pass the limit is not added.
    THqRecord q{};
    std::memcpy(q.Code, "SR409", 5);
    q.SellPrice1 = 3000;
    q.UpLimitPrice = 3001;
    QTest::mouseDClick(child<QLabel>("lblEntrustPrice"), Qt::LeftButton);
    priceEdit()->selectAll();
    // Following treats the limit differently from the call above: 3000 + 2 would pass 3001, so the
    // offset is left out and the plain ask of 3000 is shown.
    panel->FollowMarketPrice(q);
    EXPECT_EQ(priceEdit()->text(), QStringLiteral("3000"));
    // A contract missing from the page has no price to take: the price stays empty (0 would
    // be a market order), the status line says why, the line's lots are taken.
    host->priceLinks << QStringLiteral("m2409,7,8,1,1,1");
    codeBox()->setEditText(QStringLiteral("m2409"));
    // An old price is put in first, so the empty box below proves that it was removed and not just
    // never filled.
    priceEdit()->setText(QStringLiteral("3001"));
    panel->PriceFromQuote();
    EXPECT_EQ(priceEdit()->text(), QString());
    EXPECT_EQ(amountEdit()->text(), QStringLiteral("7"));
    EXPECT_EQ(host->lastError(), QStringLiteral("m2409不在当前行情页，无法按行情关联取价！"));
    // A row that was never quoted likewise.
    host->priceRows[QStringLiteral("m2409")] = {QStringLiteral("m2409"), QStringLiteral("-"),
                                                QStringLiteral("-"),     QStringLiteral("-"),
                                                QStringLiteral("-"),     QStringLiteral("-")};
    // Now the row exists but shows "-" in each cell, so the message has to tell this case from the
    // missing row.
    panel->PriceFromQuote();
    EXPECT_EQ(priceEdit()->text(), QString());
    EXPECT_EQ(host->lastError(), QStringLiteral("m2409尚无行情价格，无法按行情关联取价！"));
}

// The quote-linked price of a price-page row, by side: never a market order because a cell
// shows no price, held to the limits the row shows.
TEST(QuoteLinkedPrice, TakesTheOppositeBestPriceWithinTheShownLimits) {
    // The rows cover both sides with and without an opposite price. For example, a buy at 3299
    // with offset 2 gives 3301 and is cut to the up limit 3300. A sell at 3 with offset 3 would
    // give 0, which means a market order, so it must yield no price at all.
    const struct {
        const char* name;
        // Cells are text as the page shows them; "-" is a cell without a value. For a limit it
        // means that no bound applies, not a bound of 0.
        TPriceRowCells row; // Code, CurrentPrice, BuyPrice1, SellPrice1, UpLimitPrice, DownLimitPrice
        bool sell;
        const char* offset;
        const char* price; // "" for none
    } cases[] = {
        {"buy at the ask plus the offset", {"c", "3000", "2999", "3001", "3300", "2700"}, false, "2", "3003"},
        {"buy above the up limit", {"c", "3000", "2999", "3299", "3300", "2700"}, false, "2", "3300"},
        {"buy below the down limit takes the down limit",
         {"c", "2600", "2599", "2601", "3300", "2700"},
         false,
         "0",
         "2700"},
        {"buy without an ask takes the last price",
         {"c", "3000", "-", "-", "3300", "2700"},
         false,
         "1",
         "3001"},
        {"buy with no price at all", {"c", "-", "-", "-", "3300", "2700"}, false, "1", ""},
        {"buy with a last price of 0", {"c", "0", "-", "-", "3300", "2700"}, false, "1", ""},
        {"buy without limits is not held to 0", {"c", "3000", "2999", "3001", "-", "-"}, false, "2", "3003"},
        {"sell at the bid minus the offset",
         {"c", "3000", "2999", "3001", "3300", "2700"},
         true,
         "2",
         "2997"},
        {"sell at or below the down limit", {"c", "2701", "2701", "2702", "3300", "2700"}, true, "1", "2700"},
        {"sell without a bid takes the last price",
         {"c", "3000", "-", "3001", "3300", "2700"},
         true,
         "0",
         "3000"},
        {"sell with no price at all", {"c", "-", "-", "-", "-", "-"}, true, "0", ""},
        {"sell whose offset leaves no price", {"c", "3", "3", "4", "-", "-"}, true, "3", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto price =
            TEntryPanel::QuoteLinkedPrice(c.row, c.sell, *EntryPrice::Parse(QString::fromLatin1(c.offset)));
        EXPECT_EQ(price ? EntryPrice::Format(*price) : QString(), QString::fromLatin1(c.price));
    }
}

// The row number of the depth table decides the side: row 6 is a price to sell at, so a click
// selects sell and open and takes 5998. Row 10 changes the contract and leaves the side as it was.
TEST_F(EntryPanelTest, DepthClickFillsSideDirectionAndPrice) {
    panel->FillFromDepth(QStringLiteral("SR409"), 6, QStringLiteral("5998"), QStringLiteral("6000"),
                         QStringLiteral("6360"), QStringLiteral("5640"));
    EXPECT_EQ(codeBox()->currentText(), QStringLiteral("SR409"));
    EXPECT_EQ(panel->SideCode(), QStringLiteral("2"));
    EXPECT_EQ(kpBox()->currentIndex(), 0);
    EXPECT_EQ(priceEdit()->text(), QStringLiteral("5998"));
    // The last-price row takes only the contract.
    panel->FillFromDepth(QStringLiteral("SR501"), 10, QStringLiteral("5880"), QStringLiteral("5880"),
                         QStringLiteral("6232"), QStringLiteral("5528"));
    EXPECT_EQ(codeBox()->currentText(), QStringLiteral("SR501"));
    EXPECT_EQ(panel->SideCode(), QStringLiteral("2"));
}

// A frame without the contract's limits yet gives "0": clamped to it, a linked buy became a
// market order.
TEST_F(EntryPanelTest, DepthClickWithLimitsNotYetKnownKeepsTheLinkedPrice) {
    // 3 lots for a buy and 2 for a sell, with an offset of 4 either way.
    host->priceLinks << QStringLiteral("SR409,3,2,4,4,1");
    panel->FillFromDepth(QStringLiteral("SR409"), 4, QStringLiteral("6000"), QStringLiteral("5999"), QStringLiteral("0"),
                         QStringLiteral("0"));
    EXPECT_EQ(panel->SideCode(), QStringLiteral("1"));
    // Row 4 selects buy: 6000 + 4 = 6004. Limits of "0" are taken as unknown, so nothing is cut.
    EXPECT_EQ(priceEdit()->text(), QStringLiteral("6004"));
    EXPECT_EQ(amountEdit()->text(), QStringLiteral("3"));
    panel->FillFromDepth(QStringLiteral("SR409"), 5, QStringLiteral("5998"), QStringLiteral("5999"), QStringLiteral("0"),
                         QStringLiteral("0"));
    // Row 5 selects sell, which subtracts the offset, 5998 - 4 = 5994, and takes the second lot
    // number.
    EXPECT_EQ(priceEdit()->text(), QStringLiteral("5994"));
    EXPECT_EQ(amountEdit()->text(), QStringLiteral("2"));
    // Known limits still hold the price.
    panel->FillFromDepth(QStringLiteral("SR409"), 4, QStringLiteral("6000"), QStringLiteral("5999"),
                         QStringLiteral("6002"), QStringLiteral("5640"));
    // The same buy as at first, but with a known up limit: 6004 is cut to 6002.
    EXPECT_EQ(priceEdit()->text(), QStringLiteral("6002"));
}

// The deal comes from a real order on simbroker, so the texts handed to the panel are those of an
// actual push. A buy that opened has to produce a sell that closes, with the same contract,
// trading code and lots, and no price.
TEST_F(EntryPanelTest, DealOfAnOpeningOrderFillsItsClosingOrder) {
    const int no = placeOrder(order(QStringLiteral("SR409"), QStringLiteral("1"), QStringLiteral("1"),
                                    QStringLiteral("6360"), QStringLiteral("2")));
    ASSERT_GT(no, 0);
    std::optional<TBusinessReturn> deal;
    // Goes through all events on each round and compares the order number, since the list can hold
    // returns of other kinds and other orders.
    ASSERT_TRUE(pumpUntil([&] {
        for (const HandOverEvent& e : gui.events)
            if (e.kind == HandOverEvent::BusinessReturn && readBusinessReturn(e.bytes).EntrustNo == no)
                deal = readBusinessReturn(e.bytes);
        return deal.has_value();
    }));
    ASSERT_TRUE(gbk::fromField(deal->FuturesDirectionName).contains(QStringLiteral("开仓")));
    // A lambda, because the same deal is put in twice to act as two deals of one kind.
    const auto fill = [&] {
        panel->FillFromTradePush(gbk::fromField(deal->ContractCode), gbk::fromField(deal->HedgeName),
                                 (long long)deal->BusinessAmount, gbk::fromField(deal->ExchangeName),
                                 gbk::fromField(deal->FuturesAccount), gbk::fromField(deal->EntrustBsName));
    };
    fill();
    EXPECT_EQ(codeBox()->currentText(), QStringLiteral("SR409"));
    EXPECT_EQ(panel->SideCode(), QStringLiteral("2"));
    EXPECT_EQ(panel->DirectionCode(), QStringLiteral("2"));
    EXPECT_EQ(amountEdit()->text(), QString::number((long long)deal->BusinessAmount));
    EXPECT_EQ(tradeCodeBox()->currentText(), QStringLiteral("01080001"));
    EXPECT_TRUE(priceEdit()->text().isEmpty());
    // A second deal of the same kind adds its lots.
    const QString first = amountEdit()->text();
    fill();
    // The second fill finds its own closing order in the fields and adds to it: with a first
    // amount of n the box has to show 2n, not n.
    EXPECT_EQ(amountEdit()->text().toLongLong(), 2 * first.toLongLong());
    // The closing order goes out once the contract is checked.
    ASSERT_TRUE(pumpUntil([&] { return panel->ExchangeCode() == QLatin1String("F1"); }));
    QApplication::processEvents();
    // The fill leaves the price empty, so one has to be given before sending. 5640 is the down
    // limit and still passes the check.
    priceEdit()->setText(QStringLiteral("5640"));
    const std::size_t before = orders();
    QTest::mouseClick(child<QPushButton>("btnEntrust"), Qt::LeftButton);
    ASSERT_TRUE(waitJournal(1004, before + 1)) << host->status.join(u'\n').toStdString();
    EXPECT_EQ(lastOrder().field("futures_direction"), QStringLiteral("2"));
    EXPECT_EQ(lastOrder().field("entrust_bs"), QStringLiteral("2"));
}

// ---- layout and screenshots -----------------------------------------------------------------

TEST_F(EntryPanelTest, BothStylesPlaceEveryFieldInTheConfiguredOrder) {
    // Style 1 stacks the fields and style 0 puts them in a row, so "first" is judged by `y` in one
    // and by `x` in the other.
    for (int style : {1, 0}) {
        SCOPED_TRACE(style);
        host->prefs.EntrustStyle = style;
        host->prefs.MarketOrder = true;
        // Names the fields in the wanted order, each closed by a bar, with the price first instead
        // of the contract. The panel is built again afterwards so that it is laid out by this
        // text.
        host->prefs.EntrustFieldOrder = QStringLiteral("价格|数量|合约|买卖|开平|");
        ASSERT_NO_FATAL_FAILURE(makePanel());
        // 4 is the panel's own number for the price field and not a position in the text.
        EXPECT_EQ(panel->FirstField(), 4);
        QWidget* price = priceEdit();
        QWidget* amount = amountEdit();
        QWidget* code = codeBox();
        if (style == 1) {
            EXPECT_LT(price->y(), amount->y());
            EXPECT_LT(amount->y(), code->y());
        } else {
            EXPECT_EQ(price->y(), code->y());
            EXPECT_LT(price->x(), amount->x());
            EXPECT_LT(amount->x(), code->x());
        }
        // The Tab order has to follow the configured order as well, not the order in which the
        // controls were created.
        EXPECT_EQ(nextTabStop(price), amount);
        EXPECT_EQ(nextTabStop(amount), code);
        panel->FocusFirstEntryField();
        EXPECT_EQ(QApplication::focusWidget(), price);
        // No two inputs overlap.
        const QList<QWidget*> inputs{codeBox(), tradeCodeBox(), sideBox(), kpBox(), priceEdit(), amountEdit(),
                                     child<QPushButton>("btnEntrust"), child<QPushButton>("btnMarketOrder")};
        // Compares each pair once. `geometry()` is relative to the parent, so the controls listed
        // must share one parent for the comparison to mean anything.
        for (int i = 0; i < inputs.size(); ++i)
            for (int j = i + 1; j < inputs.size(); ++j)
                EXPECT_FALSE(inputs[i]->geometry().intersects(inputs[j]->geometry()))
                    << inputs[i]->objectName().toStdString() << " " << inputs[j]->objectName().toStdString();
    }
}

TEST_F(EntryPanelTest, ScreenshotsOfBothStylesForBuyAndSell) {
    host->prefs.MarketOrder = true;
    // Four pictures, two styles by two sides. The panel is built again for each, so no field
    // content from the previous picture is carried over.
    for (int style : {1, 0})
        for (int side : {0, 1}) {
            host->prefs.EntrustStyle = style;
            ASSERT_NO_FATAL_FAILURE(makePanel());
            ASSERT_NO_FATAL_FAILURE(typeContract(side == 0 ? QStringLiteral("SR409") : QStringLiteral("cu2409")));
            typeOrder(side, 0, side == 0 ? QStringLiteral("6000") : QStringLiteral("78000"), QStringLiteral("2"));
            // The name is put together from style and side, for example entry-panel-vertical-buy,
            // so no picture overwrites another. The pictures are for viewing; nothing is compared
            // here.
            qmtest::SaveScreenshot(*panel, QStringLiteral("entry-panel-%1-%2")
                                               .arg(style == 1 ? QStringLiteral("vertical") : QStringLiteral("row"))
                                               .arg(side == 0 ? QStringLiteral("buy") : QStringLiteral("sell")));
        }
}

TEST_F(EntryPanelTest, EveryTextHasItsTranslationKey) {
    // Both helpers return the names of the controls at fault, so comparing with an empty list
    // prints them when the test fails.
    EXPECT_EQ(MissingTranslationKeys(panel.get(), "SQuillmark"), QStringList());
    EXPECT_EQ(UnnamedTextControls(panel.get()), QStringList());
}

} // namespace
