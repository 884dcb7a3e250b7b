/*
 * Closes, locks or hands on the position row the user picked, turning its cell texts into order
 * requests that the host sends. The closes are asynchronous: a method checks the row, asks the
 * host for prices, and a callback builds the orders, while fetching_ keeps a second close from
 * starting. The close at once first fetches the live orders when part of the position is tied up
 * in them, and queues a replacement for what it withdraws. Exchange type "F3" is handled apart,
 * because there the closes sent from here split today's lots (direction "4") from earlier ones
 * ("2").
 */
#include "mainwin/PositionActions.h"

#include "comm/IOrderPanelSink.h"
#include "comm/PendingOperation.h"
#include "comm/Session.h"
#include "comm/uAnswerFields.h"
#include "comm/uContractList.h"
#include "comm/uFollowUpOrders.h"
#include "dialogs/OrderInputRules.h"
#include "dialogs/ufrmHoldDone.h"
#include "dialogs/ufrmLockHold.h"
#include "foundation/BizPacket.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"
#include "foundation/uTranslation.h"
#include "mainwin/CompoundOperations.h"

#include <cmath>

namespace {

const QString kCaution = QStringLiteral("操作提示");
const QString kLinkDown = QStringLiteral("交易服务器断开连接，请稍候重试！");

QString dict(const char* text) {
    return TranslateText(QString::fromUtf8(text), kTransDict);
}
QString msg(const char* text) {
    return TranslateText(QString::fromUtf8(text), kTransMsg);
}

// Rounds to whole lots. Text that is no number gives 0, which the callers treat as nothing to
// close.
std::int64_t lots(const QString& text) {
    const auto value = OrderInput::readNumber(text);
    return value ? std::llround(*value) : 0;
}

// Blank or unreadable text counts as a zero price too, so that the fallbacks in ClosePrices also
// cover a field that came without a value.
bool zeroPrice(const QString& text) {
    return OrderInput::currencyUnits(OrderInput::readNumber(text).value_or(0)) == 0;
}

QString cell(const TGridRow& row, const char* column) {
    return row.value(QString::fromLatin1(column)).trimmed();
}

// Nothing acts on an empty row or on the subtotal rows of the position totals.
bool actionable(const TGridRow& row) {
    // The subtotal rows are recognised by their translated captions, so the texts here must be the
    // same dictionary keys that the totals grid uses.
    const QString code = cell(row, "ContractCode");
    return !code.isEmpty() && code != dict("买持小计") && code != dict("卖持小计") &&
           TCompoundOperations::CodeFitsOrder(code);
}

// The closing side is the opposite of the held one: a bought position closes with "2" (sell). Any
// other text, a blank one included, gives "1" (buy).
QString closeSideOf(const TGridRow& row) {
    return cell(row, "EntrustBS") == dict("买入") ? QStringLiteral("2") : QStringLiteral("1");
}

QString hedgeOf(const TGridRow& row) {
    return cell(row, "HedgeType") == dict("套保") ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TPositionActions::TPositionActions(IPositionOperationsHost& host, TCompoundOperations& operations,
                                   std::function<std::int64_t()> tickMs, std::function<QDateTime()> now)
    : host_(host), operations_(operations), tickMs_(std::move(tickMs)), now_(std::move(now)) {}

TPositionActions::~TPositionActions() = default;

// Uses the clock given to the constructor, or the system's local time when that function is empty.
QDateTime TPositionActions::now() const {
    return now_ ? now_() : QDateTime::currentDateTime();
}

// Each price falls back in steps: the quoted one, then the last price, then on "F3" a limit. With
// a bid of 0 and a last price of 0, "F3" with an up limit of 105 gives P1 = 105, while another
// exchange type keeps the zero last price. The order matters, since the limit may step in only
// after the last price has failed.
TClosePrices TPositionActions::ClosePrices(const TContractPriceInfo& info, const QString& exchType) {
    TClosePrices p;
    const QString last = fieldText(info.futu_last_price).trimmed();
    p.UpLimit = fieldText(info.uplimited_price).trimmed();
    p.DownLimit = fieldText(info.downlimited_price).trimmed();
    p.P1 = fieldText(info.buy_high_price).trimmed();
    if (zeroPrice(p.P1))
        p.P1 = last;
    if (exchType == u"F3" && zeroPrice(p.P1))
        p.P1 = p.UpLimit;
    p.P2 = fieldText(info.sale_low_price).trimmed();
    if (zeroPrice(p.P2))
        p.P2 = last;
    if (exchType == u"F3" && zeroPrice(p.P2))
        p.P2 = p.DownLimit;
    return p;
}

void TPositionActions::fetchPrices(const QString& code, const QString& exchType,
                                   std::function<void(std::optional<TClosePrices>)> then) {
    // The exchange type is captured by value because the answer may come after the caller's string
    // is gone. A failed fetch is passed on as an empty optional, so that the caller can show its
    // own message.
    host_.FetchContractPrices(code, [exchType, then = std::move(then)](std::optional<TContractPriceInfo> info) {
        then(info ? std::optional<TClosePrices>(ClosePrices(*info, exchType)) : std::nullopt);
    });
}

// Builds one close request from ready codes and sends nothing itself. The head is filled from the
// session first, then the order's own fields; a price text that is no number is written as "0".
TEntrustReqParam TPositionActions::closeOrder(const QString& code, const QString& futuAccount, const QString& side,
                                              const QString& direction, const QString& price, std::int64_t amount,
                                              const QString& hedge) const {
    TEntrustReqParam order;
    fillEntrustHead(order, host_.OperationsSession());
    setFieldText(order.ContractCode, code);
    setFieldText(order.FuturesAccount, futuAccount);
    setFieldText(order.EntrustBS, side);
    setFieldText(order.FuturesDirection, direction);
    const auto value = OrderInput::readNumber(price);
    setFieldText(order.Price, value ? ContractList::formatDecimal3(*value) : QStringLiteral("0"));
    setFieldText(order.Amount, QString::number(amount));
    setFieldText(order.HedgeType, hedge);
    return order;
}

std::optional<TGridRow> TPositionActions::linkedSelectedRow() {
    if (!host_.IsTradeLinkUp()) {
        PromptService::instance().warning(kLinkDown, kCaution);
        return std::nullopt;
    }
    auto selected = host_.SelectedHoldRow();
    if (!selected || !actionable(*selected))
        return std::nullopt;
    return selected;
}

// ---- quick close ------------------------------------------------------------------------------

void TPositionActions::QuickClose() {
    PromptService& prompts = PromptService::instance();
    const auto selected = linkedSelectedRow();
    if (!selected)
        return;
    const TGridRow& row = *selected;
    const std::int64_t enable = lots(cell(row, "TotalEnable"));
    if (enable <= 0) {
        prompts.warning(QStringLiteral("当前合约无可用仓位！"), kCaution);
        return;
    }
    // The flag is shared with FastCloseHold, so a quick close asked for while either kind of close
    // still waits is dropped without a message.
    if (fetching_)
        return;
    // The callback below holds the token without using it. That capture keeps it alive after this
    // method returns; without it the token would end here, before the prices arrive.
    auto token = TRunningToken::For(fetching_);
    // Capturing row copies the whole row, though row is a reference here. The copy is needed
    // because the local selection ends with this method, and it also pins the close to the row
    // picked now, whatever is selected when the answer comes.
    fetchPrices(cell(row, "ContractCode"), cell(row, "ExchType"),
                [this, row, enable, token](std::optional<TClosePrices> prices) { quickCloseAt(row, enable, prices); });
}

void TPositionActions::quickCloseAt(const TGridRow& row, std::int64_t enable, const std::optional<TClosePrices>& prices) {
    if (!prices) {
        PromptService::instance().warning(QStringLiteral("获取合约当前价格失败!"), kCaution);
        return;
    }
    const QString code = cell(row, "ContractCode");
    const QString exch = cell(row, "ExchType");
    const QString side = closeSideOf(row);
    const QString price = side == u"2" ? prices->P1 : prices->P2;
    const QString account = cell(row, "FutuAccount");
    const QString hedge = hedgeOf(row);

    // The question is asked after the price fetch, so the dialog can show the price of the order.
    // Any result but Accepted ends the close with nothing sent; without the preference the orders
    // go out unasked.
    if (host_.OperationsSession().operatorRecord().QuickDropNeedConfirm) {
        THoldDoneOrder shown;
        shown.Title = QStringLiteral("快捷平仓");
        shown.ContractCode = code;
        shown.ExchType = exch;
        shown.FutuAccount = account;
        shown.Side = side.toInt();
        shown.SideText = side == u"1" ? dict("买入") : dict("卖出");
        shown.DirectionText = dict("平仓");
        shown.Price = price;
        shown.Amount = QString::number(enable);
        shown.AvailableAmount = shown.Amount;
        shown.PriceEditable = false;
        TfrmHoldDone& dialog = operations_.HoldDoneDialog();
        dialog.SetOrder(shown);
        if (DialogRunner::instance().run(dialog) != QDialog::Accepted)
            return;
    }
    // Outside "F3" one order covers all available lots. On "F3" the amounts come from the two open
    // columns instead: 3 opened today and 5 earlier give an order for 3 with direction "4" and one
    // for 5 with "2", and a part of 0 lots sends no order.
    if (exch != u"F3") {
        host_.PlaceEntrust(closeOrder(code, account, side, QStringLiteral("2"), price, enable, hedge), false, 0);
        return;
    }
    const std::int64_t today = lots(cell(row, "TodayOpen"));
    const std::int64_t earlier = lots(cell(row, "HisOpen"));
    if (today > 0)
        host_.PlaceEntrust(closeOrder(code, account, side, QStringLiteral("4"), price, today, hedge), true, 0);
    if (earlier > 0)
        host_.PlaceEntrust(closeOrder(code, account, side, QStringLiteral("2"), price, earlier, hedge), false, 0);
}

// ---- close at once ----------------------------------------------------------------------------

void TPositionActions::withdrawRestingCloses(const TGridRow& row, const QString& closeSide, const QString& price,
                                             const TClosePrices& prices, TBizUnpacker* orders) {
    const QString stampNoSpace = now().time().toString(QStringLiteral("HH:mm:ss zzz")) + QStringLiteral("->");
    if (!orders) {
        host_.ShowHintMsg(-1, stampNoSpace + msg("平仓挂单处理失败！"));
        return;
    }
    using namespace AnswerFields;
    const QString code = cell(row, "ContractCode");
    // Only the position's own close orders: another trading code or hedge type holds
    // another position, which this close must leave alone.
    const QString account = cell(row, "FutuAccount");
    const QString hedge = hedgeOf(row);
    // The status codes that count as still withdrawable. The length test in the filter below has
    // to stay, because contains() is true for an empty string and would also accept a pair such as
    // "02".
    const QString live = QStringLiteral("027D");
    // One price for all replacements, formatted once before the loop; text that is no number
    // counts as 0.
    const auto price3 = ContractList::formatDecimal3(OrderInput::readNumber(price).value_or(0));
    for (orders->First(); !orders->Eof(); orders->Next()) {
        TBizUnpacker& r = *orders;
        const QString status = text(r, "entrust_status");
        if (text(r, "contract_code") != code || text(r, "entrust_bs") != closeSide ||
            text(r, "futures_direction") == u"1" || text(r, "futures_direction").isEmpty() ||
            text(r, "futures_account") != account || text(r, "hedge_type") != hedge || status.size() != 1 ||
            !live.contains(status))
            continue;
        // The pending operation stores the number in 32 bits, so a missing, negative or larger
        // number is skipped rather than cut down to one that names another order.
        const auto no = integer(r, "entrust_no");
        if (!no || *no < 0 || *no > 0x7FFFFFFF)
            continue;
        // Just the unfilled part is closed again: 10 ordered with 4 done leaves 6. An order that
        // is fully done, or whose amount is missing, has nothing left and is passed over.
        const std::int64_t remaining =
            integer(r, "entrust_amount").value_or(0) - integer(r, "business_amount").value_or(0);
        if (remaining <= 0)
            continue;
        TPendingOperation op;
        op.Kind = 1;
        op.EntrustNo = std::int32_t(*no);
        setFieldText(op.ContractCode, code);
        setFieldText(op.EntrustBS, closeSide);
        setFieldText(op.FuturesDirection, text(r, "futures_direction"));
        setFieldText(op.Price, price3);
        setFieldText(op.Amount, QString::number(remaining));
        setFieldText(op.HedgeType, hedge);
        setFieldText(op.UpLimitPrice, prices.UpLimit);
        setFieldText(op.DownLimitPrice, prices.DownLimit);
        setFieldText(op.FuturesAccount, account);
        // Queued before the withdrawal goes out, so that the entry is already there when the
        // answer to the withdrawal comes.
        operations_.AddPending(op);
        host_.WriteLog(1, TFollowUpOrders::TimeStamp(now()) + msg("撤单改价，即将进行撤单操作"));
        host_.SendWithdraw(QString::number(*no), account);
    }
}

// Closes the whole row without a confirmation dialog. It shares fetching_ with QuickClose and
// returns silently while either is waiting.
void TPositionActions::FastCloseHold(const TGridRow& row) {
    if (!actionable(row) || fetching_)
        return;
    auto token = TRunningToken::For(fetching_);
    // The two open columns hold the lots still free to close, so a sum below the total means the
    // rest is tied up in orders: 2 today and 3 earlier of 8 held leave 3 resting.
    const bool resting =
        lots(cell(row, "TodayOpen")) + lots(cell(row, "HisOpen")) < lots(cell(row, "TotalHold"));
    if (!resting) {
        fastCloseWith(row, false, nullptr, token);
        return;
    }
    // Part of the position rests in close orders: the live orders first, then the prices.
    host_.FetchLiveOrders([this, row, token](std::shared_ptr<TBizUnpacker> orders) {
        fastCloseWith(row, true, std::move(orders), token);
    });
}

// Second stage of the close at once, reached with or without an order list. The callback shares
// ownership of the list, which keeps the bare pointer handed to fastCloseAt valid during that
// call.
void TPositionActions::fastCloseWith(const TGridRow& row, bool resting, std::shared_ptr<TBizUnpacker> orders,
                                     std::shared_ptr<TRunningToken> token) {
    fetchPrices(cell(row, "ContractCode"), cell(row, "ExchType"),
                [this, row, resting, orders, token](std::optional<TClosePrices> prices) {
                    fastCloseAt(row, resting, orders.get(), prices);
                });
}

void TPositionActions::fastCloseAt(const TGridRow& row, bool resting, TBizUnpacker* orders,
                                   const std::optional<TClosePrices>& prices) {
    const QString code = cell(row, "ContractCode");
    const QString exch = cell(row, "ExchType");
    const QString account = cell(row, "FutuAccount");
    const std::int64_t today = lots(cell(row, "TodayOpen"));
    const std::int64_t earlier = lots(cell(row, "HisOpen"));
    // On "F1" the new close orders carry hedge type "0" whatever the row says.
    const QString hedge = exch == u"F1" ? QStringLiteral("0") : hedgeOf(row);
    const QString side = closeSideOf(row);
    // Checked before anything is withdrawn: without prices there is nothing to re-price with, so
    // the resting orders are left as they are.
    if (!prices) {
        PromptService::instance().warning(QStringLiteral("取合约当前价格失败!"), kCaution);
        return;
    }
    const QString price = side == u"2" ? prices->P2 : prices->P1;
    // The resting orders are dealt with first. The orders below cover just the free lots, while
    // the tied-up ones come back through the pending operations, so no lot is closed twice.
    if (resting)
        withdrawRestingCloses(row, side, price, *prices, orders);
    if (exch != u"F3") {
        // The sum is 0 when the whole position rests in orders; then the withdrawals above are all
        // that happens here.
        if (today + earlier > 0)
            host_.PlaceEntrust(closeOrder(code, account, side, QStringLiteral("2"), price, today + earlier, hedge),
                               false, 0);
        return;
    }
    if (today > 0)
        host_.PlaceEntrust(closeOrder(code, account, side, QStringLiteral("4"), price, today, hedge), true, 0);
    if (earlier > 0)
        host_.PlaceEntrust(closeOrder(code, account, side, QStringLiteral("2"), price, earlier, hedge), false, 0);
}

// ---- lock -------------------------------------------------------------------------------------

void TPositionActions::LockApplyCheck(const QString& price, const TContractCheckAnswer& answer) {
    if (TfrmLockHold* dialog = LockDialog())
        dialog->ApplyCheck(price, answer.PriceStepThousandths, answer.UpLimitValue, answer.DownLimitValue,
                           answer.ExchType);
}

void TPositionActions::LockHold() {
    PromptService& prompts = PromptService::instance();
    const TROperator op = host_.OperationsSession().operatorRecord();
    // An unconfirmed bill stops the lock before the link and the row are looked at, unless the
    // operator's record waives the confirmation.
    if (op.TabConfirmFlag.trimmed() == u"1" && !op.BillConfirmWaived) {
        prompts.warning(QStringLiteral("帐单尚未确认！"), QStringLiteral("锁仓"));
        return;
    }
    const auto selected = linkedSelectedRow();
    if (!selected)
        return;
    const TGridRow& row = *selected;
    if (lots(cell(row, "TotalEnable")) <= 0) {
        prompts.warning(QStringLiteral("当前合约无可用仓位！"), kCaution);
        return;
    }
    // Set together with lockDialog_ further down; LockDialog() hands out the dialog just while
    // both hold.
    lockRunning_ = true;
    TLockHoldServices services;
    // The dialog reaches the host through these functions alone. They capture this, so they may be
    // used while this object lives, which the dialog, being local, does not outlast in the normal
    // run.
    services.isLinkUp = [this] { return host_.IsTradeLinkUp(); };
    services.queryHolds = [this](const QString& code, bool byHedge, const QString& account) {
        host_.QueryHoldForCode(code, byHedge, account);
    };
    services.checkContract = [this](const QString& code) { host_.SendContractCheck(code); };
    services.tickMs = tickMs_;
    services.formatPrice = [this](const QString& code, double tick, double value) {
        return host_.FormatPrice(code, tick, value);
    };
    TfrmLockHold dialog(services, host_.DialogParent());
    dialog.SetContract(cell(row, "ContractCode"), cell(row, "ExchType"), cell(row, "FutuAccount"));
    // While run() is busy, LockApplyCheck finds the dialog through this pointer. The dialog is a
    // local object, so the pointer must be cleared as soon as run() returns, before any of the
    // exits below, or it would dangle.
    lockDialog_ = &dialog;
    const int result = DialogRunner::instance().run(dialog);
    lockDialog_ = nullptr;
    lockRunning_ = false;
    if (result != QDialog::Accepted)
        return;

    const std::int64_t amount = lots(dialog.Amount());
    if (amount <= 0)
        return;
    const QString side = dialog.SideCode();
    QString direction = dialog.DirectionCode();
    const QString hedge = dialog.Hedge() ? QStringLiteral("1") : QStringLiteral("0");
    std::int64_t rest = amount;
    std::optional<TEntrustReqParam> closeToday;
    // Splits a plain close on "F3". For an amount of 5 on side "1" with 2 sold lots opened today,
    // 2 go out as "4" and the other 3 as "2". If today's lots cover the whole amount, the single
    // order turns into "4"; if there are none, it stays "2".
    if (dialog.ExchType() == u"F3" && direction == u"2") {
        // The lots opened today on the side being closed go as close-today first.
        const std::int64_t today = side == u"1" ? dialog.TodaySellOpen() : dialog.TodayBuyOpen();
        if (today > 0 && today < amount) {
            closeToday = closeOrder(dialog.ContractCode(), dialog.FutuAccount(), side, QStringLiteral("4"),
                                    dialog.Price(), today, hedge);
            rest = amount - today;
        } else if (today > 0) {
            direction = QStringLiteral("4");
        }
    }
    host_.WriteLog(1, TFollowUpOrders::TimeStamp(now()) + msg("即将进行锁仓操作"));
    if (closeToday)
        host_.PlaceEntrust(*closeToday, true, 0);
    // The amount left is above 0 here, since a split happens just when today's lots are fewer than
    // the amount.
    host_.PlaceEntrust(
        closeOrder(dialog.ContractCode(), dialog.FutuAccount(), side, direction, dialog.Price(), rest, hedge), true,
        0);
}

// ---- stop loss ----------------------------------------------------------------------------------

void TPositionActions::StopLoss() {
    if (!host_.ConditionPluginActive())
        return;
    const auto selected = host_.SelectedHoldRow();
    if (!selected || !actionable(*selected))
        return;
    const TGridRow& row = *selected;
    const QString enable = cell(row, "TotalEnable");
    // The small margin treats a tiny fraction as zero, and text that is no number counts as zero
    // as well.
    if (std::fabs(OrderInput::readNumber(enable).value_or(0)) < 0.000001) {
        PromptService::instance().warning(QStringLiteral("该笔持仓可用数量为零,无法进行止损(盈)!"),
                                          QStringLiteral("提示"));
        return;
    }
    QStringList cells;
    // The host receives a bare list without column names, so the order of these names is part of
    // the agreement with StopLossFromPosition.
    for (const char* column :
         {"ContractCode", "EntrustBS", "TodayOpen", "HisOpen", "AvgPrice", "HedgeType", "ExchType", "FutuAccount"})
        cells << cell(row, column);
    host_.StopLossFromPosition(cells, enable);
}

// ---- double-click -------------------------------------------------------------------------------

void TPositionActions::HoldDoubleClick(const TGridRow& row, const QString& column) {
    if (!actionable(row))
        return;
    if (host_.OperationsSession().operatorRecord().DbFastClose) {
        FastCloseHold(row);
        return;
    }
    if (host_.GeneralOrderModuleActive()) {
        QString text;
        // The cells are joined in fixed order with a bar after each, and a last digit tells the
        // clicked column: "0" for TodayOpen, "1" for HisOpen, "2" for any other. The receiver gets
        // no names, so neither order nor count can change on this side alone.
        for (const char* c : {"ContractCode", "EntrustBS", "HedgeType", "ExchType", "TotalEnable", "TodayOpen", "HisOpen"})
            text += cell(row, c) + u'|';
        text += column == u"TodayOpen" ? u'0' : column == u"HisOpen" ? u'1' : u'2';
        host_.HandToFirstModule(text, -2021);
        return;
    }
    const TROperator op = host_.OperationsSession().operatorRecord();
    const QString exch = cell(row, "ExchType");
    TPanelCloseFill fill;
    fill.ContractCode = cell(row, "ContractCode");
    fill.ExchType = exch;
    fill.FutuAccount = cell(row, "FutuAccount");
    fill.CloseSide = closeSideOf(row);
    // On "F4" HedgeChecked keeps the value that a new TPanelCloseFill has.
    if (exch != u"F4")
        fill.HedgeChecked = cell(row, "HedgeType") == dict("套保");

    const QString todayText = cell(row, "TodayOpen");
    const QString earlierText = cell(row, "HisOpen");
    // A click on one of the two open columns asks for just those lots. If that column holds 0, or
    // another column was clicked, the available total is used instead.
    QString chosen = column == u"TodayOpen" || column == u"HisOpen" ? column : QStringLiteral("TotalEnable");
    if (chosen != u"TotalEnable" && lots(cell(row, chosen.toLatin1().constData())) == 0)
        chosen = QStringLiteral("TotalEnable");
    const std::int64_t value = lots(cell(row, chosen.toLatin1().constData()));
    fill.CloseTodayItem = exch == u"F3";
    fill.CombinedItem = exch == u"F3" && op.OpenDropTodayAndHis;
    // With no lots to close the panel still gets contract, account and side, but ApplyAmount is
    // left unset, as are amount and direction.
    if (value == 0) {
        host_.FillPanelWithClose(fill);
        return;
    }
    fill.ApplyAmount = true;
    if (exch != u"F3") {
        fill.Amount = QString::number(value);
        fill.Direction = QStringLiteral("2");
        host_.FillPanelWithClose(fill);
        return;
    }
    // Decides below whether a click on the whole position has to choose between today's and
    // earlier lots.
    const bool bothHeld = todayText != u"0" && earlierText != u"0";
    if (chosen == u"TodayOpen") {
        fill.Direction = QStringLiteral("4");
        fill.Amount = QString::number(lots(todayText));
    } else if (chosen == u"HisOpen") {
        fill.Direction = QStringLiteral("2");
        fill.Amount = QString::number(lots(earlierText));
    } else if (op.SHFirstCloseToday && bothHeld) {
        fill.Direction = QStringLiteral("4");
        fill.Amount = QString::number(lots(todayText));
    } else if (earlierText != u"0") {
        fill.Direction = QStringLiteral("2");
        fill.Amount = QString::number(lots(earlierText));
    } else {
        fill.Direction = QStringLiteral("4");
        fill.Amount = QString::number(lots(todayText));
    }
    // The combined direction "6" takes today's and earlier lots in one entry, 5 for 2 and 3. It
    // overrides the choice above, but not when one open column was clicked or when today's lots
    // are to go first.
    if (op.OpenDropTodayAndHis && !op.SHFirstCloseToday && chosen == u"TotalEnable" && bothHeld) {
        fill.Direction = QStringLiteral("6");
        fill.Amount = QString::number(value);
    }
    host_.FillPanelWithClose(fill);
}
