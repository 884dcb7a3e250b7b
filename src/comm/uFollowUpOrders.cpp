/*
 * Decides which order has to follow an earlier one: kind 1 operations wait for a withdrawal and
 * then send a replacement, kinds 2 and 3 wait for a close to fill and then send the opening order.
 * A close gets its order number from its own answer's marker or, failing that, from a row that
 * looks like it. Binding has to come before the status walk, because an operation still at -1
 * matches no row there. Continue then builds the order and removes the finished operation from the
 * caller's list. Nothing is sent here; the result carries the record and its log lines back to the
 * caller.
 */
#include "uFollowUpOrders.h"

#include "comm/Session.h"
#include "comm/uAnswerFields.h"
#include "comm/uContractList.h"
#include "foundation/BizPacket.h"
#include "foundation/uBusinessToolKit.h"
#include "foundation/uTranslation.h"

#include <algorithm>
#include <charconv>

using namespace AnswerFields;

namespace {

QString msg(const QString& text) {
    return TranslateText(text, kTransMsg);
}
QString dict(const QString& text) {
    return TranslateText(text, kTransDict);
}

// EntrustNo -1 marks a close whose order number is not known yet; bindTo ends that state. Kind 1
// never waits here, since it follows an order by number from the start of its matching.
bool waitsForClose(const TPendingOperation& op) {
    return (op.Kind == 2 || op.Kind == 3) && op.EntrustNo == -1;
}

// Prints without decimals, so a delivered 3.0 becomes "3" and compares equal to the lots text
// stored in the operation.
QString amountText(double value) {
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    return QString::fromLatin1(buffer, int(r.ptr - buffer)).trimmed();
}

// Compares a row with the close the operation still describes. Price and amount are brought to the
// stored text form first, so 3500.0 in the row equals "3500" in the operation. A row lacking
// either number never matches. It must run before bindTo, which overwrites the direction compared
// here.
bool rowMatches(const TPendingOperation& op, TBizUnpacker& row) {
    const auto price = number(row, "futu_entrust_price");
    const auto amount = number(row, "entrust_amount");
    if (!price || !amount)
        return false;
    return text(row, "contract_code") == fieldText(op.ContractCode) &&
           text(row, "futures_account") == fieldText(op.FuturesAccount) &&
           text(row, "entrust_bs") == fieldText(op.EntrustBS) &&
           text(row, "futures_direction") == fieldText(op.FuturesDirection) &&
           ContractList::formatDecimal3(*price) == fieldText(op.Price) &&
           amountText(*amount) == fieldText(op.Amount) && text(row, "hedge_type") == fieldText(op.HedgeType);
}

void bindTo(TPendingOperation& op, std::int32_t entrustNo) {
    op.EntrustNo = entrustNo;
    // The operation now describes the opening order to send once this close is filled.
    setFieldText(op.FuturesDirection, QStringLiteral("1"));
}

// The kind 1 text has no colon at its end, unlike the others; LogLine adds one for it. Keep the
// two in step when a text changes.
const char* actionOf(int kind) {
    switch (kind) {
    case 1:
        return "撤单改价，发送新委托";
    case 2:
        return "反向开仓[方式1]，发送新委托：";
    default:
        return "市价反手[方式1]，发送新委托：";
    }
}

// The lots a withdrawal freed: the order's lots less those filled. Amounts that cannot
// belong to one order (negative, or more filled than ordered) free nothing, so they never
// turn into a larger replacement.
std::int64_t withdrawnLots(const TOrderState& order) {
    if (order.EntrustAmount < 0 || order.BusinessAmount < 0 || order.BusinessAmount > order.EntrustAmount)
        return 0;
    // 10 lots ordered and 4 filled free 6.
    return order.EntrustAmount - order.BusinessAmount;
}

const char* failedActionOf(int kind) {
    switch (kind) {
    case 1:
        return "撤单改价，新委托发送失败，请手工下单:";
    case 2:
        return "反向开仓[方式1]，新委托发送失败，请手工下单：";
    default:
        return "市价反手[方式1]，新委托发送失败，请手工下单：";
    }
}

std::optional<TOrderState> rowState(TBizUnpacker& row) {
    const auto no = integer(row, "entrust_no");
    // The range check comes before the cast to 32 bits and keeps negative numbers out, so a row
    // can never carry the -1 that marks an unbound operation.
    if (!no || *no < 0 || *no > 0x7FFFFFFF)
        return std::nullopt;
    TOrderState state;
    state.EntrustNo = std::int32_t(*no);
    state.Status = text(row, "entrust_status");
    // A row without this amount counts as 0 lots ordered, from which withdrawnLots frees nothing.
    state.EntrustAmount = integer(row, "entrust_amount").value_or(0);
    state.BusinessAmount = integer(row, "business_amount").value_or(0);
    return state;
}

} // namespace

// Starts by zeroing the whole record, so call it before setting any other member. The login is
// read once into a local, which keeps account and password from the same read.
void fillEntrustHead(TEntrustReqParam& order, const Session& session) {
    order = zeroRecord<TEntrustReqParam>();
    const TLoginInfo login = session.loginInfo();
    std::memcpy(order.FundAccount, login.FundAccount, sizeof order.FundAccount);
    std::memcpy(order.Password, login.Password, sizeof order.Password);
    setFieldText(order.Station, session.stationText());
}

bool TFollowUpOrders::BindByOrderAnswer(List& pending, std::int32_t marker, std::int32_t entrustNo) {
    // Markers of 0 or less identify no order; without this test an answer carrying 0 could bind to
    // an operation whose marker is also 0.
    if (marker <= 0 || entrustNo < 0)
        return false;
    const auto own = std::find_if(pending.begin(), pending.end(), [marker](const TPendingOperation& op) {
        return (op.Kind == 2 || op.Kind == 3) && op.OrderMarker == marker;
    });
    if (own == pending.end())
        return false;
    // The order is this operation's own close. Another operation that a look-alike row bound
    // to it was bound wrongly: left bound, both would open when this close fills. It waits
    // again, for its own answer or the time-out.
    for (TPendingOperation& other : pending)
        if (&other != &*own && (other.Kind == 2 || other.Kind == 3) && other.EntrustNo == entrustNo)
            other.EntrustNo = -1;
    bindTo(*own, entrustNo);
    return true;
}

// Removes the close that the marker names and returns a copy, taken before the erase destroys the
// element. None when no kind 2 or 3 operation holds the marker; the list is then unchanged.
std::optional<TPendingOperation> TFollowUpOrders::DropRefusedClose(List& pending, std::int32_t marker) {
    if (marker <= 0)
        return std::nullopt;
    const auto it = std::find_if(pending.begin(), pending.end(), [marker](const TPendingOperation& op) {
        return (op.Kind == 2 || op.Kind == 3) && op.OrderMarker == marker;
    });
    if (it == pending.end())
        return std::nullopt;
    TPendingOperation dropped = *it;
    pending.erase(it);
    return dropped;
}

QString TFollowUpOrders::RefusedCloseLine(const QDateTime& now, int kind) {
    return TimeStamp(now) + msg(kind == 2 ? QStringLiteral("[反向开仓|方式1]平仓委托失败，发送新委托取消")
                                          : QStringLiteral("[市价反手|方式1]平仓委托失败，发送新委托取消"));
}

// Finds the order number of a waiting close by its looks, for the case where its own answer has
// not bound it. At most one operation is bound per call. Two identical closes with rows 121 and
// 122 need two calls: the first binds 121, the second finds 121 taken and binds 122.
void TFollowUpOrders::BindFollowUpOrders(List& pending, TBizUnpacker& rows) {
    if (pending.empty())
        return;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const auto no = integer(rows, "entrust_no");
        if (!no || *no < 0 || *no > 0x7FFFFFFF)
            continue;
        const auto entrustNo = std::int32_t(*no);
        // One order number serves one operation. Without this test a second look-alike would bind
        // to the same close, and its fill would call for two opening orders.
        const bool taken =
            std::any_of(pending.begin(), pending.end(),
                        [entrustNo](const TPendingOperation& op) { return op.EntrustNo == entrustNo; });
        if (taken)
            continue;
        for (TPendingOperation& op : pending) {
            // Only numbers above KnownEntrustNo qualify: with 120 stored, row 120 is passed over
            // and row 121 may match. This keeps an older order with the same fields from being
            // taken for the new close.
            if (waitsForClose(op) && entrustNo > op.KnownEntrustNo && rowMatches(op, rows)) {
                bindTo(op, entrustNo);
                return;
            }
        }
    }
}

TFollowUpResult TFollowUpOrders::ApplyFollowUpOrders(List& pending, TBizUnpacker& rows,
                                                     const Session& session, const QDateTime& now) {
    if (pending.empty())
        return {};
    // First() rewinds the rows, so this walk can follow BindFollowUpOrders on the same unpacker.
    // The first row that Continue claims ends it, giving at most one order per call.
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const auto state = rowState(rows);
        if (!state)
            continue;
        if (auto result = Continue(pending, *state, session, now))
            return *result;
    }
    return {};
}

// Applies one order state to the list, searching from its end. No value means that no operation
// claimed the state; a value with neither order nor text means that a kind 1 operation matched but
// has nothing to send.
std::optional<TFollowUpResult> TFollowUpOrders::Continue(List& pending, const TOrderState& order,
                                                         const Session& session, const QDateTime& now) {
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        TPendingOperation& op = *it;
        if (op.EntrustNo < 0 || op.EntrustNo != order.EntrustNo)
            continue;
        const QString& s = order.Status;
        if (op.Kind == 1) {
            TFollowUpResult result;
            if (s == u"5" || s == u"6") {
                // The replacement never sends more than the withdrawal freed: with the preference
                // it keeps the remaining lots, otherwise the lots asked, at most the remaining.
                const std::int64_t withdrawn = withdrawnLots(order);
                std::int64_t amount = withdrawn;
                if (!session.operatorRecord().WithdrawOnlyPrice) {
                    std::int64_t asked = 0;
                    const QByteArray askedText = gbk::fieldBytes(op.Amount, sizeof op.Amount).trimmed();
                    if (!biz_text::parseInt64(askedText, asked))
                        asked = 0;
                    // With 10 lots ordered and 4 filled, 6 are free: asking for 8 sends 6, asking
                    // for 3 sends 3. Text that is no number counts as 0 and ends in the refusal
                    // below.
                    amount = std::min(asked, withdrawn);
                }
                const auto record = OrderOf(op, QString::number(amount), session);
                if (amount > 0 && record)
                    result.Send = TFollowUpOrder{*record, LogLine(now, op.Kind, *record),
                                                 FailedLine(now, op.Kind, *record)};
                else
                    result.RefusedText = TimeStamp(now) + msg(QStringLiteral("撤单改价，新委托未发送：")) +
                                         fieldText(op.ContractCode) + u'|' + QString::number(amount);
            }
            // Statuses 8 and D end the wait without a replacement; with a status outside these
            // four the operation stays in the list.
            if (s == u"5" || s == u"6" || s == u"8" || s == u"D") {
                // The order is withdrawn once, so one replacement at most follows it: every
                // cancel-and-reprice still waiting for the same order ends with this one.
                const std::int32_t decided = op.EntrustNo;
                // op refers into the list, so its number is copied and the result built before
                // this erase; neither op nor it may be used afterwards.
                std::erase_if(pending, [decided](const TPendingOperation& other) {
                    return other.Kind == 1 && other.EntrustNo == decided;
                });
            }
            return result;
        }
        // A partly filled close is not enough: until status 8 arrives the operation stays listed
        // and the search goes on.
        if ((op.Kind == 2 || op.Kind == 3) && s == u"8") {
            TFollowUpResult result;
            const auto record = OrderOf(op, fieldText(op.Amount), session);
            if (record)
                result.Send = TFollowUpOrder{*record, LogLine(now, op.Kind, *record),
                                             FailedLine(now, op.Kind, *record)};
            else
                result.RefusedText = TimeStamp(now) + msg(QStringLiteral("反向开仓，新委托未发送：")) +
                                     fieldText(op.ContractCode);
            // A reverse iterator's base() points one element past its own, so next(it).base() is
            // the forward iterator to this very operation. The erase comes last because op is read
            // above.
            pending.erase(std::next(it).base());
            return result;
        }
    }
    return std::nullopt;
}

// Builds the complete order from the operation and the given lots, or none when code or lots do
// not fit their members. Widths are measured in GBK bytes, not characters. The direction is copied
// as it stands, so for kinds 2 and 3 it is the "1" that bindTo stored.
std::optional<TEntrustReqParam> TFollowUpOrders::OrderOf(const TPendingOperation& op, const QString& amount,
                                                         const Session& session) {
    TEntrustReqParam order;
    fillEntrustHead(order, session);
    const QString code = fieldText(op.ContractCode).trimmed();
    if (code.isEmpty() || gbk::byteLength(code) > qsizetype(sizeof order.ContractCode))
        return std::nullopt;
    // Cutting the lots to the member's width would send another number of lots.
    if (gbk::byteLength(amount) > qsizetype(sizeof order.Amount))
        return std::nullopt;
    setFieldText(order.ContractCode, code);
    std::memcpy(order.EntrustBS, op.EntrustBS, sizeof order.EntrustBS);
    std::memcpy(order.FuturesDirection, op.FuturesDirection, sizeof order.FuturesDirection);
    std::memcpy(order.Price, op.Price, sizeof order.Price);
    std::memcpy(order.HedgeType, op.HedgeType, sizeof order.HedgeType);
    std::memcpy(order.FuturesAccount, op.FuturesAccount, sizeof order.FuturesAccount);
    setFieldText(order.Amount, amount);
    return order;
}

// Gives, for example, "09:05:07 042 ->", the prefix shared by the log, failure and refusal lines.
QString TFollowUpOrders::TimeStamp(const QDateTime& now) {
    return now.time().toString(QStringLiteral("HH:mm:ss zzz")) + QStringLiteral(" ->");
}

namespace {

// The short form (cancel-and-reprice, the opening order of method 2) ends in the price and
// amount; the opening order of a filled close names them ("价格:", "数量:").
QString orderDescription(int kind, const TEntrustReqParam& o) {
    const QString head =
        fieldText(o.ContractCode) + u'|' + dict(QStringLiteral("编码")) + u':' + fieldText(o.FuturesAccount) +
        u'|' + TBusinessToolKit::TranslatedName(TBusinessToolKit::GetBSName(fieldText(o.EntrustBS))) + u'(' +
        dict(TBusinessToolKit::GetHedgeName(fieldText(o.HedgeType))) + u')' + u'|' +
        TBusinessToolKit::TranslatedName(TBusinessToolKit::GetKPName(fieldText(o.FuturesDirection))) + u'|';
    // At price 3500 and 2 lots, kind 1 ends in "3500|2|"; the other kinds end in "价格:3500|数量:2",
    // with the labels put through dict.
    if (kind == 1)
        return head + fieldText(o.Price) + u'|' + fieldText(o.Amount) + u'|';
    return head + dict(QStringLiteral("价格")) + u':' + fieldText(o.Price) + u'|' + dict(QStringLiteral("数量")) +
           u':' + fieldText(o.Amount);
}

} // namespace

QString TFollowUpOrders::OrderText(int kind, const TEntrustReqParam& o) {
    return orderDescription(kind, o);
}

QString TFollowUpOrders::LogLine(const QDateTime& now, int kind, const TEntrustReqParam& o) {
    const QString colon = kind == 1 ? QStringLiteral(":") : QString();
    return TimeStamp(now) + msg(QString::fromUtf8(actionOf(kind))) + colon + orderDescription(kind, o);
}

// Adds no colon, since the failure texts of all kinds already end in one.
QString TFollowUpOrders::FailedLine(const QDateTime& now, int kind, const TEntrustReqParam& o) {
    return TimeStamp(now) + msg(QString::fromUtf8(failedActionOf(kind))) + orderDescription(kind, o);
}
