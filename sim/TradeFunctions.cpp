/*
 * Answers the numbered trade functions: handlers read text fields from the request, take account,
 * order and contract data from the SimBroker, and write text fields or a failure into the answer.
 * registerAll has to run first, because the dispatch table is the way to the private handlers, and
 * the server tests the guards entered there before it calls one. Paged lists go through page(),
 * which compares position texts, so these must sort as text in the wanted order. The notice, the
 * last login records and the clock offsets are kept in this object under one mutex.
 */
#include "TradeFunctions.h"

#include "SimBroker.h"

#include "foundation/Cl_crypt32.h"
#include "foundation/uBusinessToolKit.h"

#include <QDateTime>
#include <algorithm>

namespace sim {

namespace {

// queryExchangeTime answers one row for each of these, in this order. An offset given to
// setExchangeClockOffset shows up only if its name matches one of them exactly, and queryTradeCode
// tests for "F4" with a literal of its own.
const QString kF[] = {QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3"), QStringLiteral("F4")};

// The decimals of the contract are held within 0 to 4. Callers may pass a null contract, as the
// lookup by code can find none, and then get 4 decimals.
QString price(const SimContract* k, Units units) {
    return formatUnits(units, k ? std::clamp(k->decimals, 0, 4) : 4);
}

QString money(Units units) {
    return formatUnits(units, 2);
}

// Fills with zeros on the left and never cuts: 93005 at width 6 gives "093005". Positions built
// this way sort correctly as text, since "00000009" comes before "00000010" while a bare "9" would
// come after "10".
QString padded(qint64 number, int width) {
    return QString::number(number).rightJustified(width, u'0');
}

// Passes the broker's error number and text on unchanged. It returns void, so handlers can write
// "return refuse(...)" and leave before they set any result field.
void refuse(AnswerBody& answer, const SimStatus& status) {
    answer.fail(status.errorNo, status.errorInfo);
}

// Rows of a paged query: after (ascending) or before (descending) the cursor, at most
// `count` of them (0: all).
template <class Row, class Position>
std::vector<const Row*> page(const std::vector<Row>& rows, Position position, const QString& cursor,
                             bool descending, int count) {
    // The result points into `rows`, so the caller must keep that vector alive and unchanged until
    // the answer is written.
    std::vector<const Row*> sorted;
    for (const Row& r : rows)
        sorted.push_back(&r);
    // Rows with equal positions keep the order in which they came in, in both directions.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Row* a, const Row* b) {
        return descending ? position(*a) > position(*b) : position(*a) < position(*b);
    });
    std::vector<const Row*> out;
    for (const Row* r : sorted) {
        // The cursor row itself is left out, so a client continues by sending the position of its
        // last row. With rows 00000001 to 00000003, cursor 00000001 and count 1, an ascending page
        // holds just 00000002. Rows that share the cursor's position are skipped as well, so
        // positions have to be unique for paging to reach each row.
        if (!cursor.isEmpty() && (descending ? !(position(*r) < cursor) : !(position(*r) > cursor)))
            continue;
        out.push_back(r);
        if (count > 0 && int(out.size()) >= count)
            break;
    }
    return out;
}

// A missing, unreadable or negative number becomes 0, which page() takes as no limit;
// queryBailInfo puts its own page size in its place.
int requestNum(const TradeRequest& request) {
    return std::max(0, request.field(QStringLiteral("request_num")).toInt());
}

QString directionName(QChar d) {
    return TBusinessToolKit::GetKPName(QString(d)).trimmed();
}

} // namespace

TradeFunctions::TradeFunctions(SimBroker& broker, Clock clock) : broker_(broker), clock_(std::move(clock)) {
    if (!clock_)
        clock_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // No lock is needed here, because no handler can reach this object before registerAll has
    // bound it.
    notice_ = QStringLiteral("欢迎使用模拟期货交易系统^本系统行情与成交均为模拟，仅供测试与演示。");
}

void TradeFunctions::setNotice(const QString& text) {
    // querySysMsg reads the notice under the same mutex, so a request sees either the old text or
    // the new one, never a half-written string.
    std::lock_guard lock(mutex_);
    notice_ = text;
}

void TradeFunctions::setExchangeClockOffset(const QString& exchange, int milliseconds) {
    std::lock_guard lock(mutex_);
    // The offset is stored under the trimmed name and replaces an earlier one. It changes only the
    // difference that queryExchangeTime reports, not the time itself.
    clockOffsets_[exchange.trimmed()] = milliseconds;
}

void TradeFunctions::registerAll(TradeDispatch& table) {
    // The stored functions hold a plain `this`, so this object must outlive the table and any call
    // made through it.
    const auto bind = [this](void (TradeFunctions::*fn)(const TradeCall&, AnswerBody&)) {
        return [this, fn](const TradeCall& call, AnswerBody& answer) { (this->*fn)(call, answer); };
    };
    // Login runs without a guard because no session exists yet, and it must not read call.session,
    // which may be null. A handler that uses call.session without testing it needs a guard that
    // includes GuardSession.
    table.set(200, GuardNone, bind(&TradeFunctions::login));
    table.set(1002, GuardFull, bind(&TradeFunctions::checkContract));
    table.set(1003, GuardFull, bind(&TradeFunctions::checkEntrustPrice));
    table.set(1004, GuardFull, bind(&TradeFunctions::entrust));
    table.set(1005, GuardFull, bind(&TradeFunctions::withdraw));
    table.set(1059, GuardFull, bind(&TradeFunctions::withdrawAll));
    table.set(1503, GuardFull, bind(&TradeFunctions::queryHold));
    table.set(1504, GuardFull, bind(&TradeFunctions::queryEntrust));
    table.set(1506, GuardFull, bind(&TradeFunctions::queryBusiness));
    table.set(1508, GuardFull, bind(&TradeFunctions::queryFund));
    table.set(404, GuardFull, bind(&TradeFunctions::queryCurrent));
    table.set(1510, GuardFull, bind(&TradeFunctions::queryBailInfo));
    table.set(1533, GuardFull, bind(&TradeFunctions::queryArbiContracts));
    table.set(1500, GuardFull, bind(&TradeFunctions::queryTradeCode));
    table.set(1528, GuardFull, bind(&TradeFunctions::queryExchangeTime));
    // The login record carries neither password nor check field.
    table.set(1060, GuardSession, bind(&TradeFunctions::terminalInfo));
    // The notices request carries its password scrambled, checked by the handler.
    table.set(1016, GuardSession | GuardCheckField, bind(&TradeFunctions::querySysMsg));
    table.set(719022, GuardSession, bind(&TradeFunctions::unifiedAuth));
    table.set(719001, GuardSession, bind(&TradeFunctions::terminalAuth));
}

// ---- login ----

void TradeFunctions::login(const TradeCall& call, AnswerBody& answer) {
    // The broker decides on the login; this handler turns its result into a session for the
    // connection and then into answer fields. Later requests on the same connection find the
    // session by its connection id.
    const TradeRequest& r = call.request;
    const SimLoginResult result =
        broker_.login(r.field(QStringLiteral("input_content")), r.field(QStringLiteral("account_content")),
                      r.field(QStringLiteral("password")));
    if (!result.status.ok()) {
        // A failed login on a connection ends what was logged in over it.
        call.sessions.close(r.connectionId);
        return refuse(answer, result.status);
    }
    // The session keeps the account the broker resolved, not the text the client sent. Later
    // handlers take the account from here, and the server compares initDate with the check field
    // of guarded requests.
    TradeSession session;
    session.connectionId = r.connectionId;
    session.busLoginName = r.busLoginName;
    session.fundAccount = result.fundAccount;
    session.initDate = result.initDate;
    session.station = r.field(QStringLiteral("op_station"));
    // Uses the injected clock, so a clock handed to the constructor also governs login times.
    session.loginTimeMs = clock_();
    call.sessions.open(session);
    answer.set(QStringLiteral("fund_account"), result.fundAccount);
    answer.set(QStringLiteral("client_name"), result.clientName);
    answer.set(QStringLiteral("client_id"), result.clientId);
    answer.set(QStringLiteral("client_rights"), result.clientRights);
    answer.set(QStringLiteral("branch_no"), result.branchNo);
    answer.set(QStringLiteral("tabconfirm_flag"), result.tabConfirmFlag);
    answer.set(QStringLiteral("init_date"), result.initDate);
    // An empty last date is sent as "0", the same form querySysMsg uses.
    answer.set(QStringLiteral("last_date"),
               result.lastDate.isEmpty() ? QStringLiteral("0") : result.lastDate);
    answer.set(QStringLiteral("risk_info"), result.riskInfo);
}

// ---- contract and price checks ----

void TradeFunctions::checkContract(const TradeCall& call, AnswerBody& answer) {
    const QString account = call.session->fundAccount;
    const SimContractCheck check =
        broker_.checkContract(account, call.request.field(QStringLiteral("contract_code")));
    if (!check.status.ok())
        return refuse(answer, check.status);
    // The contract may be used only after the status test above, since a refused check need not
    // carry one.
    const SimContract* k = check.contract;
    const auto funds = broker_.funds(account);
    // The quote may be absent. The previous settlement price then comes from the contract's own
    // preSettle, while the other market prices come from the check result.
    const auto quote = broker_.quote(k->code);
    answer.set(QStringLiteral("futu_exch_type"), k->exchange);
    answer.set(QStringLiteral("contract_code"), k->code);
    answer.set(QStringLiteral("contract_name"), k->name);
    answer.set(QStringLiteral("futu_price_step"), formatUnitsTrimmed(k->priceStep));
    answer.set(QStringLiteral("amount_per_hand"), QString::number(k->multiplier));
    answer.set(QStringLiteral("hold_unit"), QString::number(k->openUnit));
    answer.set(QStringLiteral("drop_unit"), QString::number(k->closeUnit));
    answer.set(QStringLiteral("uplimited_price"), price(k, k->upLimit));
    answer.set(QStringLiteral("downlimited_price"), price(k, k->downLimit));
    // The buy side gets the best bid and the sale side the best ask, each with the amount waiting
    // at that price.
    answer.set(QStringLiteral("buy_high_price"), price(k, check.bestBid));
    answer.set(QStringLiteral("buy_high_amount"), QString::number(check.bestBidAmount));
    answer.set(QStringLiteral("sale_low_price"), price(k, check.bestAsk));
    answer.set(QStringLiteral("sale_low_amount"), QString::number(check.bestAskAmount));
    answer.set(QStringLiteral("futu_last_price"), price(k, check.last));
    answer.set(QStringLiteral("futu_open_price"), price(k, check.open));
    answer.set(QStringLiteral("pre_square_price"), price(k, quote ? quote->preSettle : k->preSettle));
    answer.set(QStringLiteral("buy_amount"), QString::number(check.buyAmount));
    answer.set(QStringLiteral("sale_amount"), QString::number(check.saleAmount));
    answer.set(QStringLiteral("real_buy_amount"), QString::number(check.realBuyAmount));
    answer.set(QStringLiteral("real_sale_amount"), QString::number(check.realSaleAmount));
    // Missing funds are shown as a zero balance instead of failing the whole contract check.
    answer.set(QStringLiteral("enable_balance"), money(funds ? funds->enable : 0));
}

void TradeFunctions::checkEntrustPrice(const TradeCall& call, AnswerBody& answer) {
    const TradeRequest& r = call.request;
    SimOrderRequest request;
    request.fundAccount = call.session->fundAccount;
    request.contractCode = r.field(QStringLiteral("contract_code"));
    request.entrustBs = r.field(QStringLiteral("entrust_bs"));
    request.futuresDirection = r.field(QStringLiteral("futures_direction"));
    request.hedgeType = r.field(QStringLiteral("hedge_type"));
    request.price = r.field(QStringLiteral("futu_entrust_price"));
    // The question is how much could be ordered, so the amount is fixed at 1 and an amount in the
    // request is not read. The broker's two limits are the answer.
    request.amount = QStringLiteral("1");
    const SimPossibleAmount possible = broker_.possibleAmount(request);
    if (!possible.status.ok())
        return refuse(answer, possible.status);
    answer.set(QStringLiteral("enable_amount"), QString::number(possible.enableAmount));
    answer.set(QStringLiteral("max_entrust_amount"), QString::number(possible.maxEntrustAmount));
}

// ---- orders ----

void TradeFunctions::entrust(const TradeCall& call, AnswerBody& answer) {
    const TradeRequest& r = call.request;
    // Price, amount and direction go to the broker as the texts that were sent; nothing is parsed
    // or checked here, so each refusal of an order's content comes from placeOrder. The account is
    // taken from the session, so a request cannot name another one.
    SimOrderRequest request;
    request.fundAccount = call.session->fundAccount;
    request.futuresAccount = r.field(QStringLiteral("futures_account"));
    request.contractCode = r.field(QStringLiteral("contract_code"));
    request.entrustBs = r.field(QStringLiteral("entrust_bs"));
    request.futuresDirection = r.field(QStringLiteral("futures_direction"));
    request.price = r.field(QStringLiteral("futu_entrust_price"));
    request.amount = r.field(QStringLiteral("entrust_amount"));
    request.hedgeType = r.field(QStringLiteral("hedge_type"));
    const SimPlaceResult result = broker_.placeOrder(request);
    if (!result.status.ok())
        return refuse(answer, result.status);
    answer.set(QStringLiteral("entrust_no"), QString::number(result.entrustNo));
}

void TradeFunctions::withdraw(const TradeCall& call, AnswerBody& answer) {
    bool ok = false;
    const int entrustNo = call.request.field(QStringLiteral("entrust_no")).toInt(&ok);
    // Text that is no whole number, such as "12a", reaches the broker as order number 0, and the
    // status of cancelOrder decides what the client is told. The session's account goes along with
    // the number.
    const SimStatus status = broker_.cancelOrder(call.session->fundAccount, ok ? entrustNo : 0);
    if (!status.ok())
        return refuse(answer, status);
    answer.set(QStringLiteral("entrust_no"), QString::number(entrustNo));
}

void TradeFunctions::withdrawAll(const TradeCall& call, AnswerBody& answer) {
    const SimCancelAllResult result = broker_.cancelAll(call.session->fundAccount);
    if (!result.status.ok())
        return refuse(answer, result.status);
    // One row is written for each order cancelled. If the broker reports success with an empty
    // list, no row is added.
    for (int no : result.cancelled) {
        answer.newRow();
        answer.set(QStringLiteral("entrust_no"), QString::number(no));
    }
}

// ---- queries ----

void TradeFunctions::queryHold(const TradeCall& call, AnswerBody& answer) {
    const TradeRequest& r = call.request;
    const QString code = r.field(QStringLiteral("contract_code"));
    const QString tradeCode = r.field(QStringLiteral("futures_account"));
    std::vector<SimPositionRow> rows;
    // An empty filter lets every row through. The contract code is compared without regard to
    // case, the futures account exactly. Matching rows are copied into `rows`, because page()
    // returns pointers that must stay valid through the loop below.
    for (const SimPositionRow& p : broker_.positions(call.session->fundAccount))
        if ((code.isEmpty() || p.code.compare(code, Qt::CaseInsensitive) == 0) &&
            (tradeCode.isEmpty() || p.futuresAccount == tradeCode))
            rows.push_back(p);
    // Holdings are paged in ascending order only; a query_direction in the request is not read
    // here.
    const auto selected = page(
        rows, [](const SimPositionRow& p) { return p.positionStr; },
        r.field(QStringLiteral("futu_position_str")), false, requestNum(r));
    for (const SimPositionRow* p : selected) {
        // The contract is looked up for its decimals alone, and price() copes with a null result.
        const SimContract* k = broker_.config().contract(p->code);
        answer.newRow();
        answer.set(QStringLiteral("futu_exch_type"), p->exchange);
        answer.set(QStringLiteral("futures_account"), p->futuresAccount);
        answer.set(QStringLiteral("contract_code"), p->code);
        answer.set(QStringLiteral("entrust_bs"), QString(p->bs));
        answer.set(QStringLiteral("hedge_type"), QString(p->hedge));
        answer.set(QStringLiteral("today_open_amount"), QString::number(p->todayOpenAmount));
        answer.set(QStringLiteral("enable_amount"), QString::number(p->enableAmount));
        answer.set(QStringLiteral("real_amount"), QString::number(p->realAmount));
        answer.set(QStringLiteral("today_amount"), QString::number(p->todayAmount));
        answer.set(QStringLiteral("futu_average_price"), price(k, p->averagePrice));
        answer.set(QStringLiteral("hold_balance"), money(p->margin));
        answer.set(QStringLiteral("hold_profit"), money(p->holdProfit));
        answer.set(QStringLiteral("hold_profit_float"), money(p->holdProfitFloat));
        answer.set(QStringLiteral("futu_position_str"), p->positionStr);
    }
}

void TradeFunctions::queryEntrust(const TradeCall& call, AnswerBody& answer) {
    const TradeRequest& r = call.request;
    // The status filter is applied by the broker, so paging and request_num count only the orders
    // that passed it.
    const std::vector<SimOrder> orders =
        broker_.orders(call.session->fundAccount, r.field(QStringLiteral("en_entrust_status")));
    // Only the exact text "1" turns the order round. A missing field or another value gives
    // ascending rows, and the cursor then means "after" instead of "before".
    const bool descending = r.field(QStringLiteral("query_direction")) == QLatin1String("1");
    // The cursor field is called position_str here and in queryCurrent, but futu_position_str for
    // holdings, deals and contracts. The name read must match the name written in the rows, or
    // clients could not continue a list.
    const auto selected = page(
        orders, [](const SimOrder& o) { return o.positionStr; }, r.field(QStringLiteral("position_str")),
        descending, requestNum(r));
    for (const SimOrder* o : selected) {
        const SimContract* k = broker_.config().contract(o->contractCode);
        answer.newRow();
        answer.set(QStringLiteral("init_date"), o->initDate);
        // The time is kept as a number without leading zeros, so 9:30:05 is 93005 and goes out as
        // "093005".
        answer.set(QStringLiteral("entrust_time"), padded(o->entrustTime, 6));
        answer.set(QStringLiteral("entrust_no"), QString::number(o->entrustNo));
        answer.set(QStringLiteral("futu_exch_type"), o->exchange);
        answer.set(QStringLiteral("futures_account"), o->futuresAccount);
        answer.set(QStringLiteral("contract_code"), o->contractCode);
        answer.set(QStringLiteral("entrust_bs"), QString(o->entrustBs));
        answer.set(QStringLiteral("futures_direction"), QString(o->futuresDirection));
        answer.set(QStringLiteral("hedge_type"), QString(o->hedgeType));
        answer.set(QStringLiteral("futu_entrust_price"), price(k, o->price));
        answer.set(QStringLiteral("entrust_amount"), QString::number(o->entrustAmount));
        answer.set(QStringLiteral("business_amount"), QString::number(o->businessAmount));
        answer.set(QStringLiteral("withdraw_amount"), QString::number(o->withdrawAmount));
        answer.set(QStringLiteral("business_balance"), money(o->businessBalance));
        // An order whose contract is not in the configuration is still listed, with a multiplier
        // of 1 and prices at 4 decimals.
        answer.set(QStringLiteral("amount_per_hand"), QString::number(k ? k->multiplier : 1));
        answer.set(QStringLiteral("hold_balance"), money(o->heldMoney));
        answer.set(QStringLiteral("entrust_status"), QString(o->status));
        answer.set(QStringLiteral("status_name"),
                   TBusinessToolKit::GetEntrustStatusName(o->status, QStringLiteral("2006")));
        answer.set(QStringLiteral("confirm_no"), o->confirmNo);
        answer.set(QStringLiteral("futu_entrust_prop"),
                   o->market ? QStringLiteral("1") : QStringLiteral("0"));
        // This field and the next three are the same for every order; they do not depend on the
        // order's state.
        answer.set(QStringLiteral("weave_type"), QStringLiteral("0"));
        answer.set(QStringLiteral("arbitrage_code"), QString());
        answer.set(QStringLiteral("forceclose_reason_name"), QString());
        answer.set(QStringLiteral("error_message"), QString());
        answer.set(QStringLiteral("position_str"), o->positionStr);
    }
}

void TradeFunctions::queryBusiness(const TradeCall& call, AnswerBody& answer) {
    const TradeRequest& r = call.request;
    // Deals are fetched without a filter, and direction, cursor and count work as in queryEntrust.
    const std::vector<SimDeal> deals = broker_.deals(call.session->fundAccount);
    const bool descending = r.field(QStringLiteral("query_direction")) == QLatin1String("1");
    const auto selected = page(
        deals, [](const SimDeal& d) { return d.positionStr; }, r.field(QStringLiteral("futu_position_str")),
        descending, requestNum(r));
    for (const SimDeal* d : selected) {
        const SimContract* k = broker_.config().contract(d->contractCode);
        answer.newRow();
        answer.set(QStringLiteral("futu_business_no"), d->businessNo);
        answer.set(QStringLiteral("entrust_no"), QString::number(d->entrustNo));
        answer.set(QStringLiteral("futu_exch_type"), d->exchange);
        answer.set(QStringLiteral("futures_account"), d->futuresAccount);
        answer.set(QStringLiteral("contract_code"), d->contractCode);
        answer.set(QStringLiteral("entrust_bs"), QString(d->entrustBs));
        answer.set(QStringLiteral("futures_direction"), QString(d->futuresDirection));
        answer.set(QStringLiteral("hedge_type"), QString(d->hedgeType));
        answer.set(QStringLiteral("futu_business_price"), price(k, d->price));
        answer.set(QStringLiteral("business_amount"), QString::number(d->amount));
        answer.set(QStringLiteral("business_time"), padded(d->businessTime, 6));
        // Here frozen_fare carries the fee of this one deal; in queryFund the same field carries
        // the fees of the account.
        answer.set(QStringLiteral("frozen_fare"), money(d->fee));
        answer.set(QStringLiteral("init_date"), d->initDate);
        answer.set(QStringLiteral("futu_position_str"), d->positionStr);
    }
}

void TradeFunctions::queryFund(const TradeCall& call, AnswerBody& answer) {
    const auto funds = broker_.funds(call.session->fundAccount);
    // Without funds there is nothing to format, so the query fails as a whole, unlike
    // checkContract, which falls back to zero.
    if (!funds)
        return refuse(answer, SimStatus::failure(SimError::NoSuchAccount));
    answer.set(QStringLiteral("money_type"), QStringLiteral("0"));
    answer.set(QStringLiteral("pre_rights_balance"), money(funds->preRights));
    answer.set(QStringLiteral("rights_balance"), money(funds->rights));
    answer.set(QStringLiteral("enable_balance"), money(funds->enable));
    answer.set(QStringLiteral("fetch_balance"), money(funds->fetch));
    answer.set(QStringLiteral("futu_impawn_balance"), money(funds->impawn));
    answer.set(QStringLiteral("real_drop"), money(funds->realDrop));
    answer.set(QStringLiteral("real_drop_float"), money(funds->realDropFloat));
    answer.set(QStringLiteral("hold_profit"), money(funds->holdProfit));
    answer.set(QStringLiteral("hold_profit_float"), money(funds->holdProfitFloat));
    // The field names here do not mirror the broker's names: this one carries the frozen money,
    // frozen_fare the fees and bail_balance the margin. Go by the value on the right when changing
    // them.
    answer.set(QStringLiteral("real_hold_balanceA"), money(funds->frozen));
    answer.set(QStringLiteral("frozen_fare"), money(funds->fees));
    answer.set(QStringLiteral("bail_balance"), money(funds->margin));
    answer.set(QStringLiteral("exch_bail_balance"), money(funds->exchangeMargin));
}

void TradeFunctions::queryCurrent(const TradeCall& call, AnswerBody& answer) {
    // The day's money flow is the fees of the deals, each against the running balance.
    const QString account = call.session->fundAccount;
    const SimAccount* a = broker_.config().account(account);
    // The running balance starts from the account's configured balance, or from 0 if the account
    // is unknown.
    Units balance = a ? a->balance : 0;
    struct Flow {
        QString serial, remark;
        Units occur = 0, post = 0;
    };
    std::vector<Flow> flows;
    int serial = 0;
    // All flows are built before paging, because each balance depends on every fee before it. From
    // 1000.00, deals with fees 3.00, 0 and 2.00 give flow 00000001 with -3.00 and 997.00 left,
    // then 00000002 with -2.00 and 995.00 left. The deal without a fee takes no serial number.
    for (const SimDeal& d : broker_.deals(account)) {
        if (d.fee == 0)
            continue;
        balance -= d.fee;
        const SimContract* k = broker_.config().contract(d.contractCode);
        Flow f;
        f.serial = padded(++serial, 8);
        f.occur = -d.fee;
        f.post = balance;
        // The texts go into one arg() call, which fills all places in a single pass. With chained
        // calls, a percent sign and digit inside an inserted text could be taken for a place
        // marker.
        f.remark = QStringLiteral("帐号%1合约%2价格%3%4%5")
                       .arg(account, d.contractCode, price(k, d.price),
                            TBusinessToolKit::GetBSName(QString(d.entrustBs)).trimmed(),
                            directionName(d.futuresDirection));
        flows.push_back(f);
    }
    const TradeRequest& r = call.request;
    // The serial number serves as the cursor. It is counted afresh on each request, so a list can
    // be continued only while the broker returns the earlier deals in the same order.
    const auto selected = page(
        flows, [](const Flow& f) { return f.serial; }, r.field(QStringLiteral("position_str")), false,
        requestNum(r));
    for (const Flow* f : selected) {
        answer.newRow();
        answer.set(QStringLiteral("serial_no"), f->serial);
        answer.set(QStringLiteral("business_flag"), QStringLiteral("4002"));
        answer.set(QStringLiteral("business_name"), QStringLiteral("手续费"));
        answer.set(QStringLiteral("occur_balance"), money(f->occur));
        answer.set(QStringLiteral("post_balance"), money(f->post));
        answer.set(QStringLiteral("remark"), f->remark);
        answer.set(QStringLiteral("position_str"), f->serial);
    }
}

void TradeFunctions::queryBailInfo(const TradeCall& call, AnswerBody& answer) {
    const TradeRequest& r = call.request;
    const QString exchange = r.field(QStringLiteral("futu_exch_type"));
    const QString code = r.field(QStringLiteral("contract_code"));
    struct Line {
        QString position;
        const SimContract* k;
    };
    // The lines point into the broker's configuration, so its contract list must not change while
    // this answer is being built.
    std::vector<Line> lines;
    int ordinal = 0;
    for (const SimContract& k : broker_.config().contracts) {
        // Counted before the filters, so a contract keeps its position whatever the request asks
        // for: the third contract is 00000003 even if the first two are filtered out.
        ++ordinal;
        if ((exchange.isEmpty() || k.exchange == exchange) &&
            (code.isEmpty() || k.code.compare(code, Qt::CaseInsensitive) == 0))
            lines.push_back({padded(ordinal, 8), &k});
    }
    // Without a usable request_num the list is cut at kContractPage rows instead of running
    // without limit. With 450 matching contracts the client gets 200, 200 and 50 rows by sending
    // back the last position each time.
    const int count = requestNum(r) > 0 ? requestNum(r) : kContractPage;
    const auto selected = page(
        lines, [](const Line& l) { return l.position; }, r.field(QStringLiteral("futu_position_str")), false,
        count);
    for (const Line* l : selected) {
        const SimContract& k = *l->k;
        answer.newRow();
        answer.set(QStringLiteral("futu_exch_type"), k.exchange);
        answer.set(QStringLiteral("contract_code"), k.code);
        answer.set(QStringLiteral("contract_name"), k.name);
        answer.set(QStringLiteral("amount_per_hand"), QString::number(k.multiplier));
        answer.set(QStringLiteral("futu_price_step"), formatUnitsTrimmed(k.priceStep));
        answer.set(QStringLiteral("hold_unit"), QString::number(k.openUnit));
        answer.set(QStringLiteral("limited_amount"), QString::number(k.maxAmount));
        answer.set(QStringLiteral("open_bail_ratio"), formatUnits(k.marginRatio, 4));
        answer.set(QStringLiteral("drop_unit"), QString::number(k.closeUnit));
        answer.set(QStringLiteral("futu_position_str"), l->position);
    }
}

void TradeFunctions::queryArbiContracts(const TradeCall& call, AnswerBody& answer) {
    const QString exchange = call.request.field(QStringLiteral("futu_exch_type"));
    // This list is not paged: every combination of the exchange is sent at once, or all of them if
    // no exchange is given.
    for (const SimCombination& c : broker_.config().combinations) {
        if (!exchange.isEmpty() && c.exchange != exchange)
            continue;
        answer.newRow();
        answer.set(QStringLiteral("futu_exch_type"), c.exchange);
        answer.set(QStringLiteral("arbicontract_id"), c.code);
        answer.set(QStringLiteral("arbitrage_type"), QString(c.kind));
    }
}

// ---- post-login answers ----

void TradeFunctions::queryTradeCode(const TradeCall& call, AnswerBody& answer) {
    int seat = 0;
    for (const SimTradeCode& code : broker_.tradeCodes(call.session->fundAccount)) {
        answer.newRow();
        answer.set(QStringLiteral("futu_exch_type"), code.exchange);
        // Seats are numbered in the order the broker lists the codes, starting at 0001 in each
        // answer, so the number is not a lasting key.
        answer.set(QStringLiteral("seat_no"), padded(++seat, 4));
        answer.set(QStringLiteral("futures_account"), code.futuresAccount);
        // The financial exchange names the kind of its codes: "A" speculation.
        answer.set(QStringLiteral("futures_rights"),
                   code.exchange == QLatin1String("F4") ? QStringLiteral("A") : QStringLiteral("OC"));
        answer.set(QStringLiteral("futures_restricts"), QString());
        answer.set(QStringLiteral("main_flag"), QStringLiteral("1"));
    }
}

void TradeFunctions::queryExchangeTime(const TradeCall&, AnswerBody& answer) {
    // The clock is read once, so all rows carry the same local time.
    const QTime now = QDateTime::fromMSecsSinceEpoch(clock_()).time();
    // The parts are packed into one decimal number: 9:30:05.007 gives 90000000 + 3000000 + 5000 +
    // 7 = 93005007. It is sent without padding, so times before ten o'clock have fewer than nine
    // digits.
    const qint64 hhmmssmmm =
        qint64(now.hour()) * 10000000 + now.minute() * 100000 + now.second() * 1000 + now.msec();
    std::lock_guard lock(mutex_);
    for (const QString& exchange : kF) {
        answer.newRow();
        answer.set(QStringLiteral("futu_exch_type"), exchange);
        answer.set(QStringLiteral("curr_time"), QString::number(hhmmssmmm));
        // The offset is reported beside the time and not added to it; an exchange without a stored
        // offset gets 0.
        answer.set(QStringLiteral("futu_diff_time"), QString::number(clockOffsets_.value(exchange, 0)));
    }
}

void TradeFunctions::terminalInfo(const TradeCall& call, AnswerBody& answer) {
    const TradeRequest& r = call.request;
    const QString account = call.session->fundAccount;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock_());
    // Held across the read and the write, so two requests for one account cannot slip in between
    // each other's steps.
    std::lock_guard lock(mutex_);
    // The old record has to be read before it is replaced below, or the client would be shown its
    // current login as the last one. An account with no record gets an empty text.
    answer.set(QStringLiteral("last_login_info"), lastLogin_.value(account));
    // Only a request marked "I" leaves a new record; others just read. The record lives in memory
    // and ends with this object.
    if (r.field(QStringLiteral("login_no")) == QLatin1String("I")) {
        lastLogin_[account] =
            QStringLiteral("%1;%2;%3")
                .arg(r.field(QStringLiteral("fuclient_curr_ip")), now.toString(QStringLiteral("yyyyMMdd")),
                     now.toString(QStringLiteral("HHmmsszzz")));
    }
}

void TradeFunctions::querySysMsg(const TradeCall& call, AnswerBody& answer) {
    const std::optional<QString> password =
        TryDecodeText(call.request.field(QStringLiteral("combine_password")));
    // A password that cannot be decoded gets the same answer as a wrong one. The test comes before
    // the lock, so the mutex is not held during the broker call.
    if (!password || !broker_.passwordMatches(call.session->fundAccount, *password))
        return answer.fail(int(TradeCheckError::PasswordMismatch),
                           tradeCheckErrorText(TradeCheckError::PasswordMismatch));
    const QString lastDate = broker_.config().server.lastDate;
    std::lock_guard lock(mutex_);
    answer.set(QStringLiteral("last_date"), lastDate.isEmpty() ? QStringLiteral("0") : lastDate);
    answer.set(QStringLiteral("remark"), notice_);
}

void TradeFunctions::unifiedAuth(const TradeCall& call, AnswerBody& answer) {
    const SimAccount* account = broker_.config().account(call.session->fundAccount);
    // An account missing from the configuration and one without the right 'R' are refused with the
    // same code and text.
    if (!account || !account->rights.contains(u'R'))
        return answer.fail(710043, QStringLiteral("客户未开通统一认证"));
    answer.set(QStringLiteral("app_system_id"), QStringLiteral("1"));
    answer.set(QStringLiteral("auth_product_type"), QStringLiteral("2"));
    answer.set(QStringLiteral("app_user_id"), call.request.field(QStringLiteral("app_user_id")));
}

void TradeFunctions::terminalAuth(const TradeCall& call, AnswerBody& answer) {
    // The auth_id goes back as it was sent; neither the broker nor the session is consulted here.
    answer.set(QStringLiteral("auth_id"), call.request.field(QStringLiteral("auth_id")));
}

} // namespace sim
