// The position actions against simbroker: quick close with and without confirmation, the
// "F3" split into close-today and close, the close at once that withdraws and re-prices
// the position's resting close orders, the lock, the stop loss and the double-click fill.

#include "OperationsRig.h"

#include "ReplyTestSupport.h"

using namespace opstest;

namespace {

// Each test starts with the confirmation and the close at once both off, and switches on what it
// is about.
class PositionActions : public OperationsAgainstSimbroker {
protected:
    void SetUp() override {
        OperationsAgainstSimbroker::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the preferences would be set on a fixture that never finished starting.
        if (HasFatalFailure())
            return;
        setPreferences([](TROperator& op) {
            op.QuickDropNeedConfirm = false;
            op.DbFastClose = false;
        });
    }
    // Works out the expected prices from what the broker quotes at that moment, so the tests need
    // no fixed market price. Call it before the action under test.
    TClosePrices prices(const QString& code, const QString& exch) {
        TContractPriceInfo info{};
        EXPECT_TRUE(trade->SendCheckContractFetch(code, info));
        return TPositionActions::ClosePrices(info, exch);
    }
    // Orders are compared as text, so an expected price needs the same three decimals as the price
    // that was sent.
    static QString price3(const QString& text) { return ContractList::formatDecimal3(text.toDouble()); }
    // The close at once switched on, and 4 of the 10 SR409 lots resting in a close far above
    // the market; the resting order's number and the position row.
    int restingClose(std::optional<TGridRow>& row) {
        // The row is read after the order is placed, because the callers need a position whose
        // free lots are already reduced by the 4 resting ones.
        setPreferences([](TROperator& op) { op.DbFastClose = true; });
        const int resting = place(QStringLiteral("SR409"), QStringLiteral("2"), QStringLiteral("2"),
                                  QStringLiteral("6300"), QStringLiteral("4"));
        row = holdRow(QStringLiteral("SR409"), kBuy);
        // Returning -1 for a missing row lets a caller cover both the order and the later use of
        // the row with one check that the result is above 0.
        return row ? resting : -1;
    }
};

TEST_F(PositionActions, QuickCloseWithoutConfirmationSellsEveryClosableLotAtTheBid) {
    selectedHold = holdRow(QStringLiteral("SR409"), kBuy);
    ASSERT_TRUE(selectedHold);
    const QString lots = selectedHold->value(QStringLiteral("TotalEnable")).trimmed();
    const QString bid = price3(prices(QStringLiteral("SR409"), QStringLiteral("F1")).P1);
    // ordersSent(before) starts at this count, so index 0 is the first order the test itself
    // caused. Taking the count after the action could miss that order.
    const std::size_t before = orderCount();
    actions->QuickClose();
    ASSERT_TRUE(waitOrders(before + 1));
    EXPECT_EQ(ordersSent(before)[0], (SentOrder{QStringLiteral("SR409"), QStringLiteral("2"), QStringLiteral("2"),
                                                 bid, lots, QStringLiteral("0"), QStringLiteral("01080001"), 0}));
    // The part before the slash is the direction; the part after it is c when the order may still
    // ask for confirmation and - when it may not.
    EXPECT_EQ(placed, QStringList{QStringLiteral("2/-")});
    EXPECT_TRUE(dialogs.ran().isEmpty());
}

TEST_F(PositionActions, ASecondCloseWhileThePricesAreFetchedSendsNothingTwice) {
    selectedHold = holdRow(QStringLiteral("SR409"), kBuy);
    ASSERT_TRUE(selectedHold);
    const std::size_t before = orderCount();
    // No events are pumped between these calls, so the later ones arrive while the first is still
    // waiting for its prices.
    actions->QuickClose();
    actions->QuickClose();
    actions->HoldDoubleClick(*selectedHold, QStringLiteral("ContractCode"));
    // With this switch on, the double-click is itself a close, so the guard has to cover both ways
    // in and not just a repeated QuickClose.
    setPreferences([](TROperator& op) { op.DbFastClose = true; });
    actions->HoldDoubleClick(*selectedHold, QStringLiteral("ContractCode"));
    EXPECT_EQ(fetches, 1);
    ASSERT_TRUE(waitOrders(before + 1));
    // The condition is never true, so this simply runs the event loop for 300 ms. A duplicate
    // order would have that time to show up; checking the count at once would prove nothing.
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(orderCount(), before + 1);
    // Once the first has run, the next may start.
    actions->QuickClose();
    EXPECT_EQ(fetches, 2);
}

TEST_F(PositionActions, QuickCloseWithConfirmationSendsOnlyWhatTheUserConfirmed) {
    setPreferences([](TROperator& op) { op.QuickDropNeedConfirm = true; });
    selectedHold = holdRow(QStringLiteral("SR409"), kBuy);
    ASSERT_TRUE(selectedHold);
    const std::size_t before = orderCount();
    // The handler must be registered before the action that opens the dialog, since it is what
    // presses a button there.
    dialogs.expect(QStringLiteral("frmHoldDone"), [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("快捷平仓"));
        EXPECT_TRUE(d.findChild<QLineEdit*>(QStringLiteral("edtEntrustPrice"))->isReadOnly());
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    actions->QuickClose();
    // Cancelling should lead to no order, and there is no event to wait for, so the test gives a
    // wrong order 200 ms to appear.
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(orderCount(), before);
    dialogs.expect(QStringLiteral("frmHoldDone"), [](QDialog& d) {
        qmtest::SaveScreenshot(d, QStringLiteral("frmHoldDone_quickClose"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    // The second run also shows that a cancelled dialog leaves the quick close ready to start
    // again.
    actions->QuickClose();
    ASSERT_TRUE(waitOrders(before + 1));
    EXPECT_EQ(dialogs.ran().size(), 2);
    EXPECT_EQ(ordersSent(before)[0].direction, u"2");
}

TEST_F(PositionActions, QuickCloseOnF3ClosesTodayThenTheEarlierLots) {
    ASSERT_NO_FATAL_FAILURE(openTodaysCopperLot());
    selectedHold = holdRow(QStringLiteral("cu2409"), kSell);
    // A sold position is closed by buying, so the expected price is the ask, P2; the bought SR409
    // position is sold at the bid, P1.
    const QString ask = price3(prices(QStringLiteral("cu2409"), QStringLiteral("F3")).P2);
    const std::size_t before = orderCount();
    actions->QuickClose();
    ASSERT_TRUE(waitOrders(before + 2));
    const auto sent = ordersSent(before);
    // The position holds 5 sold lots, 1 of them opened today. They go out as 1 lot with direction
    // 4 and then 4 lots with direction 2, both at the same ask.
    EXPECT_EQ(sent[0], (SentOrder{QStringLiteral("cu2409"), QStringLiteral("1"), QStringLiteral("4"), ask,
                                  QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("03080001"), 0}));
    EXPECT_EQ(sent[1], (SentOrder{QStringLiteral("cu2409"), QStringLiteral("1"), QStringLiteral("2"), ask,
                                  QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("03080001"), 0}));
    // The close-today order may ask for confirmation, the close of earlier lots may not.
    EXPECT_EQ(placed, (QStringList{QStringLiteral("4/c"), QStringLiteral("2/-")}));
}

TEST_F(PositionActions, QuickCloseRefusals) {
    // The four calls below change one more thing each time and never undo the last, so the
    // messages also show the order in which the checks are made.
    failPriceFetch = true;
    selectedHold = holdRow(QStringLiteral("SR409"), kBuy);
    actions->QuickClose();
    (*selectedHold)[QStringLiteral("TotalEnable")] = QStringLiteral("0");
    // No closable lots are reported although the price fetch is still set to fail, so the amount
    // is checked before prices are asked for.
    actions->QuickClose();
    (*selectedHold)[QStringLiteral("ContractCode")] = QStringLiteral("买持小计");
    // A subtotal row is no position and is passed over without a message, which is why four calls
    // leave three texts.
    actions->QuickClose();
    linkUp = false;
    // The row is still the subtotal, yet this time there is a message: the link is checked before
    // the row is looked at.
    actions->QuickClose();
    QStringList texts;
    for (const auto& p : prompts.prompts())
        texts << p.text;
    EXPECT_EQ(texts, (QStringList{QStringLiteral("获取合约当前价格失败!"), QStringLiteral("当前合约无可用仓位！"),
                                  QStringLiteral("交易服务器断开连接，请稍候重试！")}));
    EXPECT_TRUE(placed.isEmpty());
}

TEST_F(PositionActions, AContractCodeTooLongForTheOrderRecordNeverBecomesAnotherContract) {
    setPreferences([](TROperator& op) {
        op.ShowDropOpen = true;
        op.DbFastClose = true;
    });
    // The code set below is ten characters long and begins with SR409, a contract that is really
    // held. Cutting it to fit would therefore produce a valid order for the wrong contract, so the
    // operation has to be dropped instead.
    selectedHold = holdRow(QStringLiteral("SR409"), kBuy);
    ASSERT_TRUE(selectedHold);
    (*selectedHold)[QStringLiteral("ContractCode")] = QStringLiteral("SR409SR501");
    const std::size_t before = orderCount();
    // Five different operations are tried in a row and share one wait afterwards. If the count
    // differs, run them one by one to find which of them sent the order.
    actions->QuickClose();
    actions->LockHold();
    actions->HoldDoubleClick(*selectedHold, QStringLiteral("ContractCode"));
    ops->MarketReverse();
    ops->ReverseOpen();
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(orderCount(), before);
    EXPECT_TRUE(dialogs.ran().isEmpty());
    EXPECT_TRUE(placed.isEmpty());
}

TEST_F(PositionActions, CloseAtOnceWithdrawsTheRestingCloseAndRepricesItsLots) {
    std::optional<TGridRow> row;
    const int resting = restingClose(row);
    ASSERT_GT(resting, 0);
    // The free lots are today's and earlier ones together. With 10 lots held and 4 in the resting
    // close this is 6, and the check below stops the test if the resting order did not tie up any
    // lots.
    const std::int64_t free =
        row->value(QStringLiteral("TodayOpen")).toLongLong() + row->value(QStringLiteral("HisOpen")).toLongLong();
    ASSERT_LT(free, row->value(QStringLiteral("TotalHold")).toLongLong());
    // The close at once sells at the ask, P2, whereas QuickClose sells the same bought position at
    // the bid, P1.
    const QString ask = price3(prices(QStringLiteral("SR409"), QStringLiteral("F1")).P2);
    const std::size_t before = orderCount();

    actions->HoldDoubleClick(*row, QStringLiteral("ContractCode"));
    // Request 1005 is the withdrawal; it has to name the resting order, because the 4 lots cannot
    // be sent again while that order still holds them.
    ASSERT_TRUE(waitJournal(1005, 1));
    EXPECT_EQ(server->control().requestsOf(1005)[0].field(QStringLiteral("entrust_no")), QString::number(resting));
    ASSERT_TRUE(waitOrders(before + 2)) << window.calls.join('\n').toStdString();
    const auto sent = ordersSent(before);
    // The free lots at once; the withdrawn lots again at the new price once withdrawn.
    EXPECT_EQ(sent[0], (SentOrder{QStringLiteral("SR409"), QStringLiteral("2"), QStringLiteral("2"), ask,
                                  QString::number(free), QStringLiteral("0"), QStringLiteral("01080001"), 0}));
    EXPECT_EQ(sent[1], (SentOrder{QStringLiteral("SR409"), QStringLiteral("2"), QStringLiteral("2"), ask,
                                  QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("01080001"), 0}));
    // Once the withdrawn lots are sent again nothing may stay pending, or a later withdrawal could
    // trigger another order. The extra 300 ms would reveal a third one.
    EXPECT_TRUE(waitNoPending());
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(orderCount(), before + 2);
}

TEST_F(PositionActions, CloseAtOnceLeavesCloseOrdersOfAnotherTradingCodeOrHedgeAlone) {
    std::optional<TGridRow> row;
    const int resting = restingClose(row);
    ASSERT_GT(resting, 0);
    // The live orders as the fetch reads them: the position's own close and two look-alikes
    // that close other positions of the same contract.
    liveOrdersBody = PackAnswer(
        {"entrust_no", "contract_code", "entrust_bs", "futures_direction", "entrust_status", "entrust_amount",
         "business_amount", "hedge_type", "futures_account"},
        {{QString::number(resting), "SR409", "2", "2", "2", "4", "0", "0", "01080001"},
         {"99991", "SR409", "2", "2", "2", "3", "0", "1", "01080001"},
         {"99992", "SR409", "2", "2", "2", "2", "0", "0", "01089999"},
         {"99993", "SR409", "2", "1", "2", "2", "0", "0", "01080001"}});
    // Clicking the TotalEnable cell starts the close at once too, not just the ContractCode cell
    // used in the other tests.
    actions->HoldDoubleClick(*row, QStringLiteral("TotalEnable"));
    ASSERT_TRUE(waitJournal(1005, 1)) << window.calls.join('\n').toStdString();
    // The right withdrawal may come first, so the test waits on before counting; a wrong one could
    // follow it.
    pumpUntil([] { return false; }, 300);
    const auto withdrawals = server->control().requestsOf(1005);
    ASSERT_EQ(withdrawals.size(), 1u);
    EXPECT_EQ(withdrawals[0].field(QStringLiteral("entrust_no")), QString::number(resting));
}

TEST_F(PositionActions, CloseAtOnceWithoutTheLiveOrdersStillClosesTheFreeLots) {
    std::optional<TGridRow> row;
    ASSERT_GT(restingClose(row), 0);
    // The rule on request 1504 keeps the live orders from being read. It is set after restingClose
    // so that the resting order is still placed in the normal way.
    server->control().setRule(1504, {0, true, 0, {}, 0, {}, -1});
    const std::size_t before = orderCount();
    actions->HoldDoubleClick(*row, QStringLiteral("ContractCode"));
    // The failure has to be reported to the user's window, since the lots in the resting order
    // stay where they are.
    EXPECT_TRUE(pumpUntil([&] { return !window.calls.filter(QStringLiteral("平仓挂单处理失败！")).isEmpty(); }));
    ASSERT_TRUE(waitOrders(before + 1));
    // Without the live orders no order number is known to withdraw, so just the free lots are
    // closed.
    EXPECT_EQ(server->control().requestsOf(1005).size(), 0u);
}

TEST_F(PositionActions, LockOnF3SplitsTheCloseByTodaysLots) {
    ASSERT_NO_FATAL_FAILURE(openTodaysCopperLot());
    selectedHold = holdRow(QStringLiteral("cu2409"), kSell);
    dialogs.expect(QStringLiteral("frmLockHold"), [&](QDialog& d) {
        // The cast relies on the object name: the handler is registered for frmLockHold, and that
        // dialog has to be a TfrmLockHold.
        auto& lock = static_cast<TfrmLockHold&>(d);
        // The query-grid logic's rows: 1 lot bought, 5 sold of which 1 today.
        EXPECT_EQ(holdQueries, QStringList{QStringLiteral("cu2409|0|03080001")});
        TGridModel* g = lock.Grid();
        // Row 0 is the header, so two rows leave one for data. The cells are written by hand
        // because the rig records the hold query instead of answering it.
        g->SetRowCount(2);
        g->SetCellByName(QStringLiteral("EntrustCode"), 1, QStringLiteral("cu2409"));
        g->SetCellByName(QStringLiteral("BHoldAmount"), 1, QStringLiteral("1"));
        g->SetCellByName(QStringLiteral("SHoldAmount"), 1, QStringLiteral("5"));
        g->SetCellByName(QStringLiteral("Hedge"), 1, QStringLiteral("投机"));
        g->SetCellByName(QStringLiteral("TodayBuyOpen"), 1, QStringLiteral("0"));
        g->SetCellByName(QStringLiteral("TodaySellOpen"), 1, QStringLiteral("1"));
        // The double-click takes the difference between the two sides: 5 sold less 1 bought gives
        // 4 lots, on the buying side.
        lock.DoubleClickCell(QStringLiteral("BHoldAmount"), 1); // buy 4 to close
        auto* price = d.findChild<QLineEdit*>(QStringLiteral("edtEntrustPrice"));
        // The dialog fills in a price by itself when the contract check is answered. The test
        // waits for that before entering 82000, so that the two cannot cross.
        EXPECT_TRUE(pumpUntil([&] { return !price->text().isEmpty(); })); // the check's ask
        price->setText(QStringLiteral("82000"));
        qmtest::SaveScreenshot(d, QStringLiteral("frmLockHold_cu2409"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    // The handler above runs during LockHold, so this count is still taken before the first order
    // goes out.
    const std::size_t before = orderCount();
    actions->LockHold();
    ASSERT_TRUE(waitOrders(before + 2));
    const auto sent = ordersSent(before);
    // Of the 4 lots, TodaySellOpen allows 1 to be closed as today's with direction 4; the
    // remaining 3 follow with direction 2.
    EXPECT_EQ(sent[0], (SentOrder{QStringLiteral("cu2409"), QStringLiteral("1"), QStringLiteral("4"),
                                  QStringLiteral("82000"), QStringLiteral("1"), QStringLiteral("0"),
                                  QStringLiteral("03080001"), 0}));
    EXPECT_EQ(sent[1], (SentOrder{QStringLiteral("cu2409"), QStringLiteral("1"), QStringLiteral("2"),
                                  QStringLiteral("82000"), QStringLiteral("3"), QStringLiteral("0"),
                                  QStringLiteral("03080001"), 0}));
    // Here both orders may ask for confirmation, unlike the quick close, where the second may not.
    EXPECT_EQ(placed, (QStringList{QStringLiteral("4/c"), QStringLiteral("2/c")}));
    // The lock is announced once, although it goes out as two orders.
    EXPECT_EQ(window.orderLog.filter(QStringLiteral("即将进行锁仓操作")).size(), 1);
}

TEST_F(PositionActions, StopLossHandsThePositionToTheConditionPlugin) {
    selectedHold = holdRow(QStringLiteral("SR409"), kBuy);
    actions->StopLoss();
    // Without an active plug-in the call ends quietly; the later check for exactly one prompt
    // covers this call as well.
    EXPECT_TRUE(stopLoss.isEmpty()); // no plug-in active
    conditionActive = true;
    actions->StopLoss();
    ASSERT_EQ(stopLoss.size(), 1);
    // The recorded text joins the values with semicolons. Just the contract and the side are
    // compared, as the values after them are left open here.
    EXPECT_TRUE(stopLoss[0].startsWith(QStringLiteral("SR409;买入;"))) << stopLoss[0].toStdString();
    (*selectedHold)[QStringLiteral("TotalEnable")] = QStringLiteral("0");
    actions->StopLoss();
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].text, QStringLiteral("该笔持仓可用数量为零,无法进行止损(盈)!"));
    // The count stays at 1, so the refused call handed nothing over besides showing its prompt.
    EXPECT_EQ(stopLoss.size(), 1);
}

// ---- double-click fill of the order panel ----

struct FillCase {
    // The first four fields describe the position as texts, just as a grid row holds them:
    // exchange, today's lots, earlier lots and all closable lots.
    const char* exch;
    const char* today;
    const char* earlier;
    const char* enable;
    // The cell that is double-clicked; it decides which lots are meant, as TodayOpen and HisOpen
    // each ask for their own part.
    const char* column;
    // These two become the operator's SHFirstCloseToday and OpenDropTodayAndHis. In the table they
    // change the result for the ContractCode cell on F3.
    bool firstCloseToday;
    bool todayAndEarlier;
    const char* direction; // "" when no amount is applied
    const char* amount;
};

// The test is its own host, so no server, window or dialog is needed. What matters arrives in
// fills; the other functions refuse, do nothing or answer with an empty value. A new function in
// the interface has to be given such an answer here before the tests compile.
class DoubleClickFill : public ::testing::TestWithParam<FillCase>, public IPositionOperationsHost {
public:
    Session session;
    std::vector<TPanelCloseFill> fills;
    Session& OperationsSession() override { return session; }
    bool IsTradeLinkUp() const override { return true; }
    // There is no context to return a reference to, so a fill that asks for one ends the test run
    // at once.
    const TTradeAnswerContext& AnswerContext() override { std::abort(); }
    bool PlaceEntrust(const TEntrustReqParam&, bool, int) override { return false; }
    bool SendEntrustDirect(const TEntrustReqParam&) override { return false; }
    bool SendWithdraw(const QString&, const QString&) override { return false; }
    void SendContractCheck(const QString&) override {}
    // The callback is called at once with no prices, so a caller is not left waiting for an
    // answer.
    void FetchContractPrices(const QString&, PricesThen then) override { then(std::nullopt); }
    void FetchLiveOrders(OrdersThen then) override { then(nullptr); }
    void QueryEntrust() override {}
    void QueryHoldForCode(const QString&, bool, const QString&) override {}
    TOrderSelection SelectedOrder() override { return {}; }
    std::optional<TGridRow> SelectedHoldRow() override { return std::nullopt; }
    bool HoldsByHedge() const override { return false; }
    void ShowHintMsg(int, const QString&) override {}
    void WriteLog(int, const QString&) override {}
    QString FormatPrice(const QString&, double, double v) const override { return QString::number(v); }
    QWidget* DialogParent() override { return nullptr; }
    bool OnTopChecked() const override { return false; }
    bool ConditionPluginActive() const override { return false; }
    void StopLossFromPosition(const QStringList&, const QString&) override {}
    bool GeneralOrderModuleActive() const override { return false; }
    void HandToFirstModule(const QString&, int) override {}
    void FillPanelWithClose(const TPanelCloseFill& fill) override { fills.push_back(fill); }
};

TEST_P(DoubleClickFill, FillsThePanelWithTheRightCloseAndLots) {
    const FillCase& c = GetParam();
    session.updateOperator([&](TROperator& op) {
        op.SHFirstCloseToday = c.firstCloseToday;
        op.OpenDropTodayAndHis = c.todayAndEarlier;
    });
    // The clock stands at 0, as the fill is not meant to depend on time.
    TCompoundOperations ops(*this, [] { return std::int64_t(0); });
    TPositionActions actions(*this, ops, [] { return std::int64_t(0); });
    const TGridRow row{{QStringLiteral("ContractCode"), QStringLiteral("cu2409")},
                       {QStringLiteral("EntrustBS"), QStringLiteral("卖出")},
                       {QStringLiteral("TodayOpen"), QString::fromLatin1(c.today)},
                       {QStringLiteral("HisOpen"), QString::fromLatin1(c.earlier)},
                       {QStringLiteral("TotalEnable"), QString::fromLatin1(c.enable)},
                       {QStringLiteral("HedgeType"), QStringLiteral("套保")},
                       {QStringLiteral("ExchType"), QString::fromLatin1(c.exch)},
                       {QStringLiteral("FutuAccount"), QStringLiteral("03080001")}};
    actions.HoldDoubleClick(row, QString::fromLatin1(c.column));
    ASSERT_EQ(fills.size(), 1u);
    const TPanelCloseFill& f = fills[0];
    // The row is a sold position, so closing it means buying, side 1.
    EXPECT_EQ(f.CloseSide, QStringLiteral("1"));
    // The row is a hedge position, hence true; on F4 the value is left empty, so the fill makes no
    // choice about hedging there.
    EXPECT_EQ(f.HedgeChecked, QString::fromLatin1(c.exch) == u"F4" ? std::optional<bool>() : std::optional<bool>(true));
    // A direction of "" begins with the terminating zero character, so this expects ApplyAmount to
    // be false for just the case without lots.
    EXPECT_EQ(f.ApplyAmount, *c.direction != 0);
    EXPECT_EQ(f.Direction, QString::fromLatin1(c.direction));
    EXPECT_EQ(f.Amount, QString::fromLatin1(c.amount));
    EXPECT_EQ(f.CloseTodayItem, QString::fromLatin1(c.exch) == u"F3");
}

// With 2 lots of today and 3 earlier ones, the ContractCode cell on F3 gives direction 4 with 2
// lots when today's go first, direction 2 with 3 lots when they do not, and direction 6 with all 5
// when both are closed together. On F1 there is no split: direction 2 with all 5. On F4 the
// TodayOpen cell still limits the amount to 2, but the direction stays 2.
INSTANTIATE_TEST_SUITE_P(
    Table, DoubleClickFill,
    ::testing::Values(FillCase{"F1", "2", "3", "5", "ContractCode", true, false, "2", "5"},
                      FillCase{"F4", "2", "3", "5", "TodayOpen", true, false, "2", "2"},
                      FillCase{"F3", "2", "3", "5", "TodayOpen", true, false, "4", "2"},
                      FillCase{"F3", "2", "3", "5", "HisOpen", true, false, "2", "3"},
                      // HisOpen of 0 falls back to every closable lot.
                      FillCase{"F3", "5", "0", "5", "HisOpen", true, false, "4", "5"},
                      FillCase{"F3", "2", "3", "5", "ContractCode", true, false, "4", "2"},
                      FillCase{"F3", "2", "3", "5", "ContractCode", false, false, "2", "3"},
                      FillCase{"F3", "2", "3", "5", "ContractCode", false, true, "6", "5"},
                      FillCase{"F3", "0", "0", "0", "ContractCode", true, false, "", ""}));

} // namespace

namespace {

// The prices a close takes when the book is thin: the bid (P1) and the ask (P2), else the
// last price, and on "F3" at last the up limit for P1 and the down limit for P2.
struct PriceCase {
    // The prices are texts in the form the contract record carries them; 0.000 stands for a price
    // that is not there.
    const char* exch;
    const char* bid;
    const char* ask;
    const char* last;
    const char* p1;
    const char* p2;
};

class ClosePriceFallbacks : public ::testing::TestWithParam<PriceCase> {};

TEST_P(ClosePriceFallbacks, FallBackToTheLastPriceThenOnF3ToTheLimits) {
    const PriceCase& c = GetParam();
    // The braces clear the whole record, so fields the test does not set are empty rather than
    // random.
    TContractPriceInfo info{};
    setFieldText(info.buy_high_price, QString::fromLatin1(c.bid));
    setFieldText(info.sale_low_price, QString::fromLatin1(c.ask));
    setFieldText(info.futu_last_price, QString::fromLatin1(c.last));
    // The limits are filled in for F1 as well, so that its row of zeros proves they are ignored
    // there and not merely absent.
    setFieldText(info.uplimited_price, QStringLiteral("82680.000"));
    setFieldText(info.downlimited_price, QStringLiteral("73320.000"));
    const TClosePrices p = TPositionActions::ClosePrices(info, QString::fromLatin1(c.exch));
    EXPECT_EQ(p.P1, QString::fromLatin1(c.p1));
    EXPECT_EQ(p.P2, QString::fromLatin1(c.p2));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClosePriceFallbacks,
    ::testing::Values(PriceCase{"F3", "78000.000", "78010.000", "78005.000", "78000.000", "78010.000"},
                      PriceCase{"F3", "0.000", "0.000", "78005.000", "78005.000", "78005.000"},
                      PriceCase{"F3", "0.000", "0.000", "0.000", "82680.000", "73320.000"},
                      PriceCase{"F1", "0.000", "0.000", "0.000", "0.000", "0.000"},
                      PriceCase{"F1", "0.000", "5990.000", "5985.000", "5985.000", "5990.000"}));

} // namespace
