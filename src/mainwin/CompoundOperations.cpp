/*
 * Carries out operations made of two orders: it sends the first, keeps what the second needs in
 * the session's pending list, and sends the second when a return settles the first. An entry is
 * recorded before its first order goes out, because a return that finds the list empty is ignored.
 * Both reversals share one path, runReversal to doDropOpen to finishDropOpen, with a running flag
 * held throughout. With method 1 the opening order follows the close at once and no entry is kept.
 * A timer scan drops entries that have waited too long.
 */
#include "mainwin/CompoundOperations.h"

#include "comm/IOrderPanelSink.h"
#include "comm/PendingOperation.h"
#include "comm/Session.h"
#include "comm/uContractList.h"
#include "comm/uFollowUpOrders.h"
#include "comm/uPushRecords.h"
#include "comm/uRecvOrders.h"
#include "dialogs/OrderInputRules.h"
#include "dialogs/ufrmHoldDone.h"
#include "dialogs/ufrmModiPrice.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"
#include "foundation/uBusinessToolKit.h"
#include "foundation/uTranslation.h"
#include "platform/Gbk.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kCaution = QStringLiteral("操作提示");
const QString kLinkDown = QStringLiteral("交易服务器断开连接，请稍候重试！");
constexpr std::int64_t kPendingLifeMs = 6000;

// Grid cells are compared with dictionary words passed through this translation, so both sides of
// a comparison must be in the same display language.
QString dict(const char* text) {
    return TranslateText(QString::fromUtf8(text), kTransDict);
}
QString msg(const char* text) {
    return TranslateText(QString::fromUtf8(text), kTransMsg);
}

QString kindName(int kind) {
    return kind == 3 ? QStringLiteral("市价反手") : QStringLiteral("反向开仓");
}

// A whole number of lots as the grids show it ("5", "5.0"); 0 when not a number.
std::int64_t lots(const QString& text) {
    const auto value = OrderInput::readNumber(text);
    return value ? std::llround(*value) : 0;
}

// Subtotal rows carry their label in the contract code column, so the label is the only sign that
// a row is no position.
bool isSubtotal(const QString& code) {
    return code == dict("买持小计") || code == dict("卖持小计");
}

} // namespace

TCompoundOperations::TCompoundOperations(IPositionOperationsHost& host, std::function<std::int64_t()> tickMs,
                                         std::function<QDateTime()> now)
    : host_(host), tickMs_(std::move(tickMs)), now_(std::move(now)) {}

// Defined here, where TfrmHoldDone is complete: the header only declares it, and unique_ptr needs
// the full type to delete it.
TCompoundOperations::~TCompoundOperations() = default;

// Without a clock given to the constructor the system's local time is used.
QDateTime TCompoundOperations::now() const {
    return now_ ? now_() : QDateTime::currentDateTime();
}

// The length is counted in GBK bytes, as the record's field holds them: a Chinese character takes
// two bytes, a Latin letter one.
bool TCompoundOperations::CodeFitsOrder(const QString& code) {
    return !code.isEmpty() && gbk::byteLength(code) <= qsizetype(sizeof TEntrustReqParam::ContractCode);
}

// An absent contract, a line with too few fields and an unreadable number all give 0, so a caller
// cannot tell these cases apart.
double TCompoundOperations::PriceStepOf(const QStringList& contractLines, const QString& code) {
    const auto line = ContractList::findLine(contractLines, code);
    if (!line)
        return 0;
    const QStringList fields = line->split(u',');
    if (fields.size() <= ContractList::kPriceStep)
        return 0;
    return OrderInput::readNumber(fields[ContractList::kPriceStep]).value_or(0);
}

// The operation is taken by value: the tick and marker are set on this copy, so callers must use
// the returned marker and not their own record.
int TCompoundOperations::AddPending(TPendingOperation operation) {
    operation.Tick = tickMs_();
    if (operation.Kind == 2 || operation.Kind == 3)
        operation.OrderMarker = host_.OperationsSession().nextOrderMarker();
    host_.OperationsSession().addPendingOperation(operation);
    return operation.OrderMarker;
}

// The visibility test matters because modiPrice_ is set shortly before the dialog is shown; limits
// arriving outside that time are ignored.
TfrmModiPrice* TCompoundOperations::ModiPriceDialog() const {
    return modiPrice_ && modiPrice_->isVisible() ? modiPrice_ : nullptr;
}

// Can be null even while a reversal runs, since the dialog is not made until finishDropOpen first
// needs it.
TfrmHoldDone* TCompoundOperations::ReverseOpenDialog() const {
    return ReversalRunning() ? holdDone_.get() : nullptr;
}

// This dialog takes its limits and step through currencyUnits, unlike ReverseOpenApplyCheck, which
// passes the answer's values on unchanged. Keep the two apart when changing either.
void TCompoundOperations::ModiPriceSetLimits(const TContractCheckAnswer& answer) {
    if (TfrmModiPrice* dialog = ModiPriceDialog())
        dialog->SetLimits(OrderInput::currencyUnits(answer.UpLimitValue),
                          OrderInput::currencyUnits(answer.DownLimitValue),
                          OrderInput::currencyUnits(answer.PriceStepValue));
}

void TCompoundOperations::ReverseOpenApplyCheck(const QString& price, const TContractCheckAnswer& answer) {
    if (TfrmHoldDone* dialog = ReverseOpenDialog()) {
        dialog->SetPrice(price);
        dialog->SetLimits(answer.UpLimitValue, answer.DownLimitValue, answer.PriceStepValue);
    }
}

TfrmHoldDone& TCompoundOperations::HoldDoneDialog() {
    if (!holdDone_)
        holdDone_ = std::make_unique<TfrmHoldDone>(
            [this](const QString& code, double tick, double value) { return host_.FormatPrice(code, tick, value); },
            [this] { return host_.IsTradeLinkUp(); }, host_.DialogParent());
    // The dialog outlives a single use, so the on-top setting is read again on each call and not
    // just at creation.
    holdDone_->SetOnTop(host_.OnTopChecked());
    return *holdDone_;
}

// ---- cancel-and-reprice ---------------------------------------------------------------------

void TCompoundOperations::ModifyEntrustPrice() {
    const TOrderSelection selection = host_.SelectedOrder();
    if (!selection.OrderPage)
        return;
    PromptService& prompts = PromptService::instance();
    if (selection.Count > 1) {
        prompts.warning(QStringLiteral("每次只能对单笔委托撤单改价！"), kCaution);
        return;
    }
    if (selection.Count < 1 || !selection.Row)
        return;
    const TGridRow& row = *selection.Row;
    if (!host_.IsTradeLinkUp()) {
        prompts.warning(kLinkDown, kCaution);
        return;
    }
    const QString status = row.value(QStringLiteral("Status")).trimmed();
    const QStringList withdrawable{dict("未报"), dict("已报"), dict("部成"), dict("撤废")};
    // An empty status is let through; only a known status outside the list stops the command.
    if (!status.isEmpty() && !withdrawable.contains(status)) {
        prompts.error(msg("委托状态为%s时不可撤单！").replace(QStringLiteral("%s"), status), kCaution);
        return;
    }
    const QString weave = row.value(QStringLiteral("WeaveType")).trimmed();
    const QString property = row.value(QStringLiteral("EntrustProperty")).trimmed();
    if (weave != dict("基本订单") || property != dict("限价单")) {
        QString text = msg("暂不支持对类型为[%s:%s]的委托进行撤单改价！");
        // Each replacement takes the first placeholder still present, so weave fills the first one
        // and property the second.
        text.replace(text.indexOf(QStringLiteral("%s")), 2, weave);
        text.replace(text.indexOf(QStringLiteral("%s")), 2, property);
        prompts.error(text, kCaution);
        return;
    }

    const QString code = row.value(QStringLiteral("ContractCode")).trimmed();
    if (!CodeFitsOrder(code))
        return;
    // Only the part not yet dealt is ordered again: 10 lots entrusted with 4 dealt leave 6. A
    // negative difference is shown as 0.
    const std::int64_t remaining =
        lots(row.value(QStringLiteral("EntrustAmount"))) - lots(row.value(QStringLiteral("RealAmount")));
    TfrmModiPrice dialog(
        [this](const QString& c, double tick, double value) { return host_.FormatPrice(c, tick, value); },
        host_.DialogParent());
    dialog.SetOrder({row.value(QStringLiteral("EntrustNo")).trimmed(), row.value(QStringLiteral("FutuAccount")).trimmed(),
                     code, row.value(QStringLiteral("EntrustBS")).trimmed(),
                     row.value(QStringLiteral("EntrustKP")).trimmed(), row.value(QStringLiteral("EntrustPrice")).trimmed(),
                     QString::number(std::max<std::int64_t>(remaining, 0)), row.value(QStringLiteral("Hedge")).trimmed()});
    dialog.SetOnTop(host_.OnTopChecked());
    // The step is known at once from the contract list. Both price limits start at 0 and are
    // filled by ModiPriceSetLimits when the answer to the contract check below arrives.
    dialog.SetLimits(0, 0, OrderInput::currencyUnits(PriceStepOf(host_.OperationsSession().contractLines(), code)));
    Session& session = host_.OperationsSession();
    dialog.SetAmountEditable(!session.operatorRecord().WithdrawOnlyPrice);
    host_.SendContractCheck(code);
    // Publishes the stack dialog so that the contract-check answer can reach it during run. The
    // pointer must be cleared before this function returns, or it would point at a destroyed
    // dialog.
    modiPrice_ = &dialog;
    const int result = DialogRunner::instance().run(dialog);
    modiPrice_ = nullptr;
    if (result != QDialog::Accepted)
        return;
    // The link is tested again because it may have dropped while the dialog was open.
    if (!host_.IsTradeLinkUp()) {
        prompts.warning(kLinkDown, kCaution);
        return;
    }
    bool ok = false;
    // The order number is what ties the entry to the withdrawn order, so a text that is no number,
    // or a negative one, ends the command before anything is recorded.
    const int entrustNo = row.value(QStringLiteral("EntrustNo")).trimmed().toInt(&ok);
    if (!ok || entrustNo < 0)
        return;
    TPendingOperation op;
    op.Kind = 1;
    op.EntrustNo = entrustNo;
    setFieldText(op.ContractCode, dialog.ContractCode());
    // The dialog holds display texts for side and direction; the pending record needs their codes.
    setFieldText(op.EntrustBS, TBusinessToolKit::GetBSCode(dialog.EntrustBS()));
    setFieldText(op.FuturesDirection, TBusinessToolKit::GetKPCode(dialog.EntrustKP()));
    setFieldText(op.Price, dialog.Price());
    setFieldText(op.Amount, dialog.Amount());
    setFieldText(op.HedgeType, dialog.Hedge() ? QStringLiteral("1") : QStringLiteral("0"));
    // The dialog keeps limits in ten-thousandths: 36505000 becomes 3650.5 before it is formatted.
    setFieldText(op.UpLimitPrice, ContractList::formatDecimal3(double(dialog.UpLimit()) / 10000.0));
    setFieldText(op.DownLimitPrice, ContractList::formatDecimal3(double(dialog.DownLimit()) / 10000.0));
    setFieldText(op.FuturesAccount, dialog.FutuAccount());
    // Recorded before the withdrawal is sent, so that even a quick return finds the entry waiting.
    AddPending(op);
    host_.WriteLog(1, TFollowUpOrders::TimeStamp(now()) + msg("撤单改价，即将进行撤单操作"));
    host_.SendWithdraw(QString::number(entrustNo), dialog.FutuAccount());
}

// ---- reverse open and market reverse ----------------------------------------------------------

void TCompoundOperations::ReverseOpen() {
    runReversal(2, reverseOpenRunning_);
}

void TCompoundOperations::MarketReverse() {
    runReversal(3, marketReverseRunning_);
}

// Common gate of both reversals; running is the member flag that belongs to the kind. The flag of
// the other kind blocks as well, so the two commands exclude each other.
void TCompoundOperations::runReversal(int kind, bool& running) {
    // A reversal whose fetch is still out keeps the command busy: no second one starts.
    if (ReversalRunning())
        return;
    const TROperator op = host_.OperationsSession().operatorRecord();
    if (!op.ShowDropOpen)
        return;
    // Flag "1" stops a reversal until the bill is confirmed, unless the operator record waives the
    // confirmation.
    if (op.TabConfirmFlag.trimmed() == u"1" && !op.BillConfirmWaived) {
        PromptService::instance().warning(QStringLiteral("帐单尚未确认！"), kindName(kind));
        return;
    }
    if (!host_.IsTradeLinkUp()) {
        PromptService::instance().warning(kLinkDown, kCaution);
        return;
    }
    // The flag lasts as long as the command, through its waited fetch: the last holder of
    // the token clears it, also when the command ends by an exception or the fetch is dropped.
    doDropOpen(kind, TRunningToken::For(running));
}

// Turns the selected position into a closing order and settles its price. Depending on kind,
// exchange and settings it goes on to finishDropOpen directly or from the callback of a price
// fetch. The callbacks copy the row and order, because the locals here are gone when a later
// answer comes.
void TCompoundOperations::doDropOpen(int kind, const std::shared_ptr<TRunningToken>& token) {
    const auto selected = host_.SelectedHoldRow();
    if (!selected)
        return;
    const TGridRow& row = *selected;
    const QString code = row.value(QStringLiteral("ContractCode")).trimmed();
    if (code.isEmpty() || isSubtotal(code) || !CodeFitsOrder(code))
        return;
    PromptService& prompts = PromptService::instance();
    const std::int64_t enable = lots(row.value(QStringLiteral("TotalEnable")));
    if (enable <= 0) {
        prompts.warning(QStringLiteral("当前合约无可用仓位！"), kCaution);
        return;
    }
    // A position is closed by the opposite side, "1" being buy and "2" sell: a bought position
    // gives closeSide "2".
    const bool buyPosition = row.value(QStringLiteral("EntrustBS")).trimmed() == dict("买入");
    const QString closeSide = buyPosition ? QStringLiteral("2") : QStringLiteral("1");
    Session& session = host_.OperationsSession();

    // One reversal at a time on a position, whatever its kind: a second one would open twice.
    int running = 0;
    // The close side is compared along with the code, so a bought and a sold position in the same
    // contract do not block each other.
    session.withPendingOperations([&](std::vector<TPendingOperation>& pending) {
        for (const TPendingOperation& p : pending)
            if ((p.Kind == 2 || p.Kind == 3) && fieldText(p.ContractCode) == code &&
                fieldText(p.EntrustBS) == closeSide)
                running = p.Kind;
    });
    if (running != 0) {
        prompts.information(QStringLiteral("该笔持仓正在进行[%1]操作,请稍候再试!").arg(kindName(running)),
                            kindName(running));
        return;
    }

    const TROperator op = session.operatorRecord();
    const QString exch = row.value(QStringLiteral("ExchType")).trimmed();
    const int side = buyPosition ? 2 : 1;
    THoldDoneOrder order;
    order.Title = kindName(kind);
    order.ContractCode = code;
    order.ExchType = exch;
    order.FutuAccount = row.value(QStringLiteral("FutuAccount")).trimmed();
    order.Side = side;
    order.SideText = side == 1 ? dict("买入") : dict("卖出");
    order.DirectionText = dict(kind == 3 ? "市价反手" : "反向开仓");
    // The whole available quantity is proposed; where the dialog is shown, the amount is read back
    // from it afterwards.
    order.Amount = QString::number(enable);
    order.AvailableAmount = order.Amount;
    order.HedgeVisible = host_.HoldsByHedge();
    order.Hedge = order.HedgeVisible && row.value(QStringLiteral("HedgeType")).trimmed() == dict("套保");

    const bool buySide = side == 1;
    if (kind == 2) {
        order.PriceEditable = true;
        order.RefuseZeroPrice = true;
        // With a confirmation the dialog may open without a price, since the answer to this check
        // can fill it through ReverseOpenApplyCheck while it shows.
        if (op.DopOpenNeedConfirm) {
            host_.SendContractCheck(code);
            finishDropOpen(kind, row, order, true, token);
            return;
        }
        // Without the dialog nobody sees the price: with none known the close is not sent,
        // so the reversal never becomes a market order.
        host_.FetchContractPrices(code, [this, kind, row, order, buySide, token](std::optional<TContractPriceInfo> info) {
            // The close must meet the other side of the market: a buy takes the lowest selling
            // price, a sell the highest buying price. With 3650 bid and 3651 asked, a buy is
            // priced 3651 and a sell 3650.
            const QString best = !info ? QString()
                                 : buySide ? fieldText(info->sale_low_price)
                                           : fieldText(info->buy_high_price);
            const double value = OrderInput::readNumber(best).value_or(0);
            if (value <= 0) {
                PromptService::instance().warning(QStringLiteral("取合约当前价格失败!"), kindName(kind));
                return;
            }
            // The captured order is const inside this lambda, so the price goes into a copy.
            THoldDoneOrder priced = order;
            priced.Price = ContractList::formatDecimal3(value);
            finishDropOpen(kind, row, priced, false, token);
        });
        return;
    }
    order.PriceEditable = false;
    // Price 0 marks the market order and stays for exchanges other than "F3".
    order.Price = QStringLiteral("0");
    const bool confirm = op.QuickDropOpenNeedConfirm;
    if (exch != u"F3") {
        finishDropOpen(kind, row, order, confirm, token);
        return;
    }
    host_.FetchContractPrices(code, [this, kind, row, order, buySide, confirm,
                                     token](std::optional<TContractPriceInfo> info) {
        // A buy is priced at the upper limit and a sell at the lower one, the furthest price
        // allowed on its side, to come as close to a market order as a limit order can. A missing
        // answer and an unreadable limit both end as 0.
        const double limit =
            !info ? 0
                  : OrderInput::readNumber(buySide ? fieldText(info->uplimited_price) : fieldText(info->downlimited_price))
                        .value_or(0);
        // "F3" takes no market order: without a limit price there is nothing to send.
        if (limit <= 0) {
            PromptService::instance().warning(QStringLiteral("取合约当前价格失败!"), QStringLiteral("提示"));
            return;
        }
        THoldDoneOrder priced = order;
        priced.Price = ContractList::formatDecimal3(limit);
        finishDropOpen(kind, row, priced, confirm, token);
    });
}

// Confirms the order if asked, builds one or two closes, records and sends them, and with method 1
// sends the opening order too.
void TCompoundOperations::finishDropOpen(int kind, const TGridRow& row, const THoldDoneOrder& order, bool confirm,
                                         const std::shared_ptr<TRunningToken>& token) {
    // The token is not read here; the callers' hold on it keeps the running flag set until this
    // call is over, which covers the dialog and the sending.
    Q_UNUSED(token);
    Session& session = host_.OperationsSession();
    const TROperator op = session.operatorRecord();
    const QString code = order.ContractCode;
    const QString exch = order.ExchType;
    TfrmHoldDone& dialog = HoldDoneDialog();
    // The dialog carries the values even when it is not shown: the order is set here and read back
    // below, so both ways share the same code and edits made by the user count.
    dialog.SetOrder(order);
    if (confirm && DialogRunner::instance().run(dialog) != QDialog::Accepted)
        return;

    const auto price = OrderInput::readNumber(dialog.Price());
    const std::int64_t amount = lots(dialog.Amount());
    if (amount <= 0)
        return;
    TEntrustReqParam close;
    fillEntrustHead(close, session);
    setFieldText(close.ContractCode, code);
    setFieldText(close.FuturesAccount, dialog.FutuAccount());
    setFieldText(close.EntrustBS, QString::number(dialog.Side()));
    // An unreadable price is sent as "0".
    setFieldText(close.Price, price ? ContractList::formatDecimal3(*price) : QStringLiteral("0"));
    setFieldText(close.Amount, QString::number(amount));
    setFieldText(close.HedgeType, dialog.Hedge() ? QStringLiteral("1") : QStringLiteral("0"));
    // Direction codes used below: "1" opens, "2" closes and "4" closes what was opened today.
    setFieldText(close.FuturesDirection, QStringLiteral("2"));

    std::vector<TEntrustReqParam> closes;
    if (exch == u"F3") {
        const std::int64_t today = lots(row.value(QStringLiteral("TodayOpen")));
        // On "F3" today's lots are closed under their own code. Closing 5 with 3 opened today
        // gives two orders, 3 with "4" and then 2 with "2". When today's lots cover the whole
        // amount one order with "4" is enough, and with none opened today the plain "2" stays.
        if (today > 0 && today < amount) {
            TEntrustReqParam closeToday = close;
            setFieldText(closeToday.FuturesDirection, QStringLiteral("4"));
            setFieldText(closeToday.Amount, QString::number(today));
            setFieldText(close.Amount, QString::number(amount - today));
            closes.push_back(closeToday);
        } else if (today > 0) {
            setFieldText(close.FuturesDirection, QStringLiteral("4"));
        }
    }
    closes.push_back(close);

    const int method = op.DropOpenType;
    // Marker 0 means that no pending entry belongs to the close; it stays so for method 1.
    std::vector<int> markers(closes.size(), 0);
    if (method == 0) {
        // Each close gets an entry of its own with its own amount, so after a split of 3 and 2
        // each part waits separately. All entries exist before the first close is sent.
        for (std::size_t i = 0; i < closes.size(); ++i) {
            TPendingOperation pending;
            pending.Kind = std::int16_t(kind);
            // The close has no order number yet, hence -1; until one is known the marker passed to
            // PlaceEntrust identifies the entry.
            pending.EntrustNo = -1;
            // The raw fields are copied at the size of the destination, so each source field must
            // be at least that large.
            std::memcpy(pending.ContractCode, closes[i].ContractCode, sizeof pending.ContractCode);
            std::memcpy(pending.EntrustBS, closes[i].EntrustBS, sizeof pending.EntrustBS);
            std::memcpy(pending.FuturesDirection, closes[i].FuturesDirection, sizeof pending.FuturesDirection);
            std::memcpy(pending.Price, closes[i].Price, sizeof pending.Price);
            std::memcpy(pending.Amount, closes[i].Amount, sizeof pending.Amount);
            std::memcpy(pending.HedgeType, closes[i].HedgeType, sizeof pending.HedgeType);
            std::memcpy(pending.FuturesAccount, closes[i].FuturesAccount, sizeof pending.FuturesAccount);
            markers[i] = AddPending(pending);
        }
    }
    // The log counts methods from 1: setting 0 is shown as 方式1.
    host_.WriteLog(1, TFollowUpOrders::TimeStamp(now()) + msg(kind == 3 ? "市价反手[方式" : "反向开仓[方式") +
                          QString::number(method + 1) + msg("]，即将进行平仓操作"));
    for (std::size_t i = 0; i < closes.size(); ++i) {
        if (!host_.PlaceEntrust(closes[i], false, markers[i]) && markers[i] > 0) {
            // A close that never went out must not leave an operation waiting to open.
            const int marker = markers[i];
            session.withPendingOperations([marker](std::vector<TPendingOperation>& pending) {
                TFollowUpOrders::DropRefusedClose(pending, marker);
            });
        }
    }
    if (method == 1) {
        TEntrustReqParam open = close;
        fillEntrustHead(open, session);
        std::memcpy(open.ContractCode, close.ContractCode, sizeof open.ContractCode);
        std::memcpy(open.FuturesAccount, close.FuturesAccount, sizeof open.FuturesAccount);
        std::memcpy(open.EntrustBS, close.EntrustBS, sizeof open.EntrustBS);
        std::memcpy(open.Price, close.Price, sizeof open.Price);
        std::memcpy(open.HedgeType, close.HedgeType, sizeof open.HedgeType);
        // The full amount is set again because a split has reduced close.Amount: with 5 lots split
        // into 3 and 2, close holds 2 while the opening order needs 5. The side stays that of the
        // close, since selling out a bought position and opening a sold one are both sells.
        setFieldText(open.Amount, QString::number(amount));
        setFieldText(open.FuturesDirection, QStringLiteral("1"));
        if (host_.SendEntrustDirect(open))
            host_.WriteLog(1, TFollowUpOrders::TimeStamp(now()) +
                                  msg(kind == 3 ? "市价反手[方式2]，发送新委托：" : "反向开仓[方式2]，发送新委托：") +
                                  TFollowUpOrders::OrderText(1, open));
    }
    // The dialog is only hidden, as HoldDoneDialog hands out the same object next time.
    dialog.hide();
}

// ---- continuations ----------------------------------------------------------------------------

void TCompoundOperations::sendFollowUp(const TFollowUpResult& result) {
    TRecvOrders::SendFollowUp(host_.AnswerContext(), result);
}

// The empty-list test comes first, so ordinary returns are not even decoded while nothing waits.
void TCompoundOperations::HandOverEntrustReturn(const QByteArray& raw) {
    Session& session = host_.OperationsSession();
    if (session.pendingOperationCount() == 0)
        return;
    const TEntrustReturn r = readEntrustReturn(raw);
    TOrderState state;
    state.EntrustNo = r.EntrustNo;
    // The status is a single character; a blank one becomes an empty text after trimming.
    state.Status = QString(QChar::fromLatin1(r.EntrustStatus)).trimmed();
    state.EntrustAmount = r.EntrustAmount;
    state.BusinessAmount = r.BusinessAmount;
    std::optional<TFollowUpResult> result;
    // The decision is made inside the list access, but its result is carried out and sent
    // afterwards, so no order is sent from within the callback.
    session.withPendingOperations([&](std::vector<TPendingOperation>& pending) {
        result = TFollowUpOrders::Continue(pending, state, session, now());
    });
    if (result)
        sendFollowUp(*result);
}

void TCompoundOperations::HandOverBusinessReturn(const QByteArray& raw) {
    Session& session = host_.OperationsSession();
    if (session.pendingOperationCount() == 0)
        return;
    const TBusinessReturn r = readBusinessReturn(raw);
    // Only a close filled whole opens; a partial fill sends nothing yet.
    if (r.EntrustStatus != '8')
        return;
    TOrderState state;
    state.EntrustNo = r.EntrustNo;
    state.Status = QStringLiteral("8");
    // The deal total fills both amounts, so the state reads as filled whole, for example 5 of 5.
    state.EntrustAmount = r.TotalBusinessAmount;
    state.BusinessAmount = r.TotalBusinessAmount;
    std::optional<TFollowUpResult> result;
    session.withPendingOperations([&](std::vector<TPendingOperation>& pending) {
        result = TFollowUpOrders::Continue(pending, state, session, now());
    });
    if (result)
        sendFollowUp(*result);
}

void TCompoundOperations::CheckPendingTimeouts() {
    Session& session = host_.OperationsSession();
    if (session.pendingOperationCount() == 0)
        return;
    // Two calls pass and the third scans, which at 200 ms a tick means about every 600 ms. Calls
    // made while the list is empty do not count.
    if (++timeoutCalls_ < 3)
        return;
    timeoutCalls_ = 0;
    ScanPendingOperations();
}

// Splits the list by age. Expired entries are removed and reported by kind; if others remain, one
// order query is made so that its rows can decide them.
void TCompoundOperations::ScanPendingOperations() {
    Session& session = host_.OperationsSession();
    if (session.pendingOperationCount() == 0)
        return;
    const std::int64_t tick = tickMs_();
    std::vector<int> expiredKinds;
    bool waiting = false;
    session.withPendingOperations([&](std::vector<TPendingOperation>& pending) {
        // Walking backwards keeps the iterator valid across erase: it returns the position after
        // the removed entry, and the next step moves to the one before.
        for (auto it = pending.end(); it != pending.begin();) {
            --it;
            // An entry exactly 6000 ms old still waits; at 6001 ms it is dropped.
            if (tick - it->Tick <= kPendingLifeMs) {
                waiting = true;
                continue;
            }
            expiredKinds.push_back(it->Kind);
            it = pending.erase(it);
        }
    });
    const QString stamp = TFollowUpOrders::TimeStamp(now());
    // Messages are shown after the list access has ended, one for each dropped entry, so a split
    // close can report twice.
    for (int kind : expiredKinds) {
        const char* text =
            kind == 1   ? "[撤单改价]等待原委托撤单状态超时，发送新委托取消，请手工查询委托进行相应的委托操作！"
            : kind == 2 ? "[反向开仓|方式1]等待平仓委托状态超时，发送新委托取消，请手工查询委托进行相应的委托操作！"
                        : "[市价反手|方式1]等待平仓委托状态超时，发送新委托取消，请手工查询委托进行相应的委托操作！";
        host_.ShowHintMsg(-1, stamp + msg(text));
    }
    // One order query answers every waiting operation at once.
    if (waiting)
        host_.QueryEntrust();
}
