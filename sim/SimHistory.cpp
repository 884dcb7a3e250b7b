/*
 * Builds a made-up past for each configured account and answers the history queries from it. The
 * constructor generates the weekdays before the trading day, drawing trades from a generator
 * seeded per account and date, then works the balances backwards from the configured opening
 * equity. The days land in one map, account to date to day, which recordDay() extends and the
 * queries read under the mutex. Queries copy the matching days out, turn their records into answer
 * rows and cut them to the requested size. Dates are yyyymmdd strings throughout, so comparing
 * text also compares time.
 */
#include "SimHistory.h"

#include <QDate>
#include <algorithm>
#include <random>

namespace sim {

namespace {

// Pads on the left with zeros and never cuts: 85500 at width 6 becomes "085500", while a number
// longer than the width stays whole. Row keys built from it sort correctly as text only while the
// numbers fit the width.
QString padded(qint64 number, int width) {
    return QString::number(number).rightJustified(width, u'0');
}

// A stable mix of the seed, the account and the date: the same history on every start.
// The fields that say which order it is, alike in the order and the deal history.
template <class Record> void setOrderFields(SimRow& row, const Record& r) {
    // Works for SimOrder and SimDeal alike because both have these members under the same names;
    // renaming one in either record breaks the instantiation.
    row[QStringLiteral("entrust_no")] = QString::number(r.entrustNo);
    row[QStringLiteral("futu_exch_type")] = r.exchange;
    row[QStringLiteral("futures_account")] = r.futuresAccount;
    row[QStringLiteral("contract_code")] = r.contractCode;
    row[QStringLiteral("entrust_bs")] = QString(r.entrustBs);
    row[QStringLiteral("futures_direction")] = QString(r.futuresDirection);
    row[QStringLiteral("hedge_type")] = QString(r.hedgeType);
}

// Xors in each UTF-16 unit and then multiplies, relying on unsigned 64-bit wraparound. The '|'
// keeps the end of the account apart from the start of the date. Changing a constant or the order
// of the parts gives every account a different generated history.
std::uint64_t daySeed(quint64 seed, const QString& account, const QString& date) {
    std::uint64_t h = 1469598103934665603ull ^ seed;
    for (QChar c : account + u'|' + date) {
        h ^= c.unicode();
        h *= 1099511628211ull;
    }
    return h;
}

// Turns the configured holdings into position rows valued at the previous settlement price. A
// holding whose contract is not configured is left out, since its multiplier, margin ratio and
// settlement price would be unknown.
std::vector<SimPositionRow> openingPositions(const SimAccount& account, const SimConfig& config) {
    std::vector<SimPositionRow> rows;
    for (const SimInitialPosition& p : account.positions) {
        const SimContract* k = config.contract(p.code);
        if (!k)
            continue;
        SimPositionRow r;
        r.code = k->code;
        r.exchange = k->exchange;
        r.futuresAccount = account.tradeCodes.value(k->exchange);
        r.bs = p.bs;
        r.hedge = p.hedge;
        r.realAmount = r.enableAmount = p.lots;
        r.averagePrice = p.openPrice;
        // marginRatio is itself a scaled number (0.08 is held as 800), so the product is divided
        // by kUnitScale to come back to Units of money.
        r.margin = mulDiv(k->preSettle * p.lots * k->multiplier, k->marginRatio, kUnitScale);
        // A long gains when settlement lies above the open price and a short when it lies below.
        // Two short lots opened 10 above settlement with multiplier 10 give -1 * -10 * 2 * 10 =
        // 200.
        r.holdProfitFloat = (p.bs == u'1' ? 1 : -1) * (k->preSettle - p.openPrice) * p.lots * k->multiplier;
        r.positionStr = k->code + u'|' + p.bs + u'|' + p.hedge;
        rows.push_back(r);
    }
    return rows;
}

} // namespace

// An unlisted status gives an empty string, not an error. Generated orders use only '8' (filled)
// and '6' (withdrawn).
QString orderStatusName(QChar status) {
    switch (status.unicode()) {
    case u'0':
        return QStringLiteral("未报");
    case u'1':
        return QStringLiteral("待报");
    case u'2':
        return QStringLiteral("已报");
    case u'3':
        return QStringLiteral("已报待撤");
    case u'4':
        return QStringLiteral("部成待撤");
    case u'5':
        return QStringLiteral("部撤");
    case u'6':
        return QStringLiteral("已撤");
    case u'7':
        return QStringLiteral("部成");
    case u'8':
        return QStringLiteral("已成");
    case u'9':
        return QStringLiteral("废单");
    default:
        return {};
    }
}

SimRow transferRow(const SimTransferRecord& t) {
    SimRow row;
    row[QStringLiteral("entrust_no")] = QString::number(t.serialNo);
    row[QStringLiteral("init_date")] = t.date;
    row[QStringLiteral("entrust_time")] = padded(t.time, 6);
    row[QStringLiteral("trans_name")] = t.transName;
    row[QStringLiteral("entrust_name")] = t.statusName;
    row[QStringLiteral("occur_balance")] = money(t.amount);
    row[QStringLiteral("cancel_info")] = t.remark;
    row[QStringLiteral("bank_no")] = t.bankNo;
    row[QStringLiteral("bank_name")] = t.bankName;
    row[QStringLiteral("money_type")] = QStringLiteral("0");
    row[QStringLiteral("money_name")] = QStringLiteral("人民币");
    // Date plus an eight-digit serial number makes a key of fixed width while the serial fits.
    row[QStringLiteral("position_str")] = t.date + padded(t.serialNo, 8);
    return row;
}

SimRow historyOrderRow(const SimOrder& o, const SimConfig& config) {
    const SimContract* k = config.contract(o.contractCode);
    // An order may name a contract that the configuration does not list; it is then shown with
    // three decimals and, below, a multiplier of 1.
    const int decimals = k ? k->decimals : 3;
    SimRow row;
    row[QStringLiteral("init_date")] = o.initDate;
    row[QStringLiteral("entrust_time")] = padded(o.entrustTime, 6);
    setOrderFields(row, o);
    row[QStringLiteral("futu_entrust_price")] = formatUnits(o.price, decimals);
    row[QStringLiteral("entrust_amount")] = QString::number(o.entrustAmount);
    row[QStringLiteral("business_amount")] = QString::number(o.businessAmount);
    row[QStringLiteral("withdraw_amount")] = QString::number(o.withdrawAmount);
    row[QStringLiteral("business_balance")] = money(o.businessBalance);
    row[QStringLiteral("amount_per_hand")] = QString::number(k ? k->multiplier : 1);
    row[QStringLiteral("entrust_status")] = QString(o.status);
    row[QStringLiteral("status_name")] = orderStatusName(o.status);
    row[QStringLiteral("hold_balance")] = money(0);
    row[QStringLiteral("confirm_no")] = o.confirmNo;
    row[QStringLiteral("forceclose_reason_name")] = QString();
    row[QStringLiteral("error_message")] = QString();
    row[QStringLiteral("futu_entrust_prop")] = QStringLiteral("F0");
    row[QStringLiteral("weave_type")] = QStringLiteral("0");
    row[QStringLiteral("arbitrage_code")] = QString();
    // This is the key that page() sorts and continues by. It is built from the date and the padded
    // order number, so order 3 of 20240830 becomes "2024083000000003"; the order's own positionStr
    // is not used, as it lacks the date when generated.
    row[QStringLiteral("position_str")] = o.initDate + padded(o.entrustNo, 8);
    return row;
}

SimRow historyDealRow(const SimDeal& d) {
    SimRow row;
    row[QStringLiteral("futu_business_no")] = d.businessNo;
    row[QStringLiteral("init_date")] = d.initDate;
    row[QStringLiteral("business_time")] = padded(d.businessTime, 6);
    setOrderFields(row, d);
    // No configuration is passed in, so the contract's decimals are not at hand and the price is
    // written trimmed instead.
    row[QStringLiteral("open_drop_price")] = formatUnitsTrimmed(d.price);
    row[QStringLiteral("business_amount")] = QString::number(d.amount);
    row[QStringLiteral("frozen_fare")] = money(d.fee);
    // The deal number goes in as it stands. generate() pads it to eight digits; deals of recorded
    // days need one fixed width too, or text order stops matching number order.
    row[QStringLiteral("position_str")] = d.initDate + d.businessNo;
    return row;
}

// Steps back one day and then over Sunday and Saturday; holidays are not considered. From Monday
// 20240902 it passes 20240901 and 20240831 and returns 20240830. An unreadable date ends the loop
// at once and gives an empty string.
QString SimHistory::previousWeekday(const QString& date) {
    QDate d = QDate::fromString(date, QStringLiteral("yyyyMMdd")).addDays(-1);
    while (d.dayOfWeek() > 5)
        d = d.addDays(-1);
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// Only a reference to config is kept, so config must outlive this object. No lock is taken,
// because no other thread can hold the object yet.
SimHistory::SimHistory(const SimConfig& config, const QString& tradingDate) : config_(config) {
    for (const SimAccount& account : config.accounts)
        generate(account, tradingDate);
}

// Makes all days of one account in two passes: trades, fees and transfers from the oldest day to
// the newest, then balances from the newest to the oldest. It writes days_ without the mutex and
// so belongs to construction only.
void SimHistory::generate(const SimAccount& account, const QString& tradingDate) {
    std::vector<const SimContract*> tradable;
    // Only contracts of exchanges where the account has a trade code take part. Their order
    // follows the configuration, and the draws pick by index, so reordering the contracts changes
    // the generated trades.
    for (const SimContract& k : config_.contracts)
        if (account.tradeCodes.contains(k.exchange))
            tradable.push_back(&k);
    QStringList dates; // newest first
    QString date = tradingDate;
    for (int i = 0; i < config_.server.historyDays; ++i)
        dates << (date = previousWeekday(date));
    const SimBank* bank = nullptr;
    for (const SimBank& b : account.banks)
        if (b.transfer && !bank)
            bank = &b;

    std::vector<SimHistoryDay> made;
    for (qsizetype i = dates.size() - 1; i >= 0; --i) {
        SimHistoryDay day;
        day.date = dates[i];
        day.positions = openingPositions(account, config_);
        for (const SimPositionRow& p : day.positions)
            day.margin += p.margin;
        // Each day has its own generator, so a date's trades do not depend on how many days are
        // generated. Within a day the sequence of draws matters: an added or moved draw shifts the
        // values after it. The distribution's algorithm is left to the standard library, so
        // another library may give other trades from the same seed.
        std::mt19937_64 random(daySeed(config_.server.seed, account.fundAccount, day.date));
        auto draw = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        int entrustNo = 0;
        int dealNo = 0;
        // Seconds after midnight, written as HHMMSS: the trading day starts at 09:01:00 and a
        // round trip takes twelve minutes.
        int seconds = 9 * 3600 + 60;
        // Packs a time into decimal digits: 32460 seconds become 90100, and padded() adds the
        // leading zero when the row is written.
        auto hhmmss = [](int t) { return (t / 3600) * 10000 + (t / 60 % 60) * 100 + t % 60; };
        // With nothing to trade there are no trips, which also keeps the index draw below from
        // getting an upper bound of -1.
        const int trips = tradable.empty() ? 0 : draw(2, 4);
        for (int t = 0; t < trips; ++t) {
            const SimContract& k = *tradable[std::size_t(draw(0, int(tradable.size()) - 1))];
            const QChar bs = draw(0, 1) ? u'1' : u'2';
            // Lots stay a multiple of the opening unit: with a unit of 5 the trip trades 5, 10 or
            // 15.
            const int lots = draw(1, 3) * k.openUnit;
            // Moves up to ten price steps either way and then holds the result within the day's
            // limits; std::clamp needs downLimit not above upLimit. The closing price starts from
            // the opening one, so it can lie up to twenty steps from the previous settlement.
            auto price = [&](Units around) {
                return std::clamp(around + k.priceStep * draw(-10, 10), k.downLimit, k.upLimit);
            };
            const Units open = price(k.preSettle);
            const Units close = price(open);
            // Leg 0 opens and leg 1 closes the same lots on the opposite side, both filled in
            // full. Nothing stays open from a trip, which is why the configured holdings can serve
            // as every generated day's closing positions.
            for (int leg = 0; leg < 2; ++leg) {
                SimOrder o;
                o.entrustNo = ++entrustNo;
                o.fundAccount = account.fundAccount;
                o.futuresAccount = account.tradeCodes.value(k.exchange);
                o.exchange = k.exchange;
                o.contractCode = k.code;
                o.entrustBs = leg == 0 ? bs : (bs == u'1' ? QChar(u'2') : QChar(u'1'));
                o.futuresDirection = leg == 0 ? u'1' : u'2';
                o.hedgeType = u'0';
                o.price = leg == 0 ? open : close;
                o.entrustAmount = o.businessAmount = lots;
                o.businessBalance = o.price * lots * k.multiplier;
                o.status = u'8';
                // Order 1 gets "000000100001".
                o.confirmNo = padded(o.entrustNo + 100000, 12);
                o.entrustTime = hhmmss(seconds);
                o.initDate = day.date;
                o.positionStr = padded(o.entrustNo, 8);
                SimDeal d;
                d.businessNo = padded(++dealNo, 8);
                d.entrustNo = o.entrustNo;
                d.fundAccount = o.fundAccount;
                d.futuresAccount = o.futuresAccount;
                d.exchange = o.exchange;
                d.contractCode = o.contractCode;
                d.entrustBs = o.entrustBs;
                d.futuresDirection = o.futuresDirection;
                d.hedgeType = o.hedgeType;
                d.price = o.price;
                d.amount = d.totalBusinessAmount = lots;
                d.orderStatus = o.status;
                d.fee = k.feePerLot * lots;
                // The deal comes three seconds after its order.
                d.businessTime = hhmmss(seconds + 3);
                d.initDate = day.date;
                d.positionStr = d.businessNo;
                day.fees += d.fee;
                day.orders.push_back(o);
                day.deals.push_back(d);
                // The clock moves on after each leg by 12 minutes 7 seconds, so the first trip's
                // orders carry 90100 and 91307. Four trips end well inside the same day, so the
                // time never runs past midnight.
                seconds += 727;
            }
            // Profit of the trip before fees, which are summed apart. A short of 2 lots with
            // multiplier 10, opened at 100 and closed at 95, adds -1 * -5 * 2 * 10 = 100.
            day.realDrop += (bs == u'1' ? 1 : -1) * (close - open) * lots * k.multiplier;
        }
        // The emptiness test must come first, as front() below needs a contract. The draw then
        // decides with even odds whether the day has such an order.
        if (!tradable.empty() && draw(0, 1)) {
            // An order withdrawn untouched: history lists more than fills.
            const SimContract& k = *tradable.front();
            SimOrder o;
            o.entrustNo = ++entrustNo;
            o.fundAccount = account.fundAccount;
            o.futuresAccount = account.tradeCodes.value(k.exchange);
            o.exchange = k.exchange;
            o.contractCode = k.code;
            o.entrustBs = u'1';
            o.futuresDirection = u'1';
            o.hedgeType = u'0';
            o.price = k.downLimit;
            // The whole amount is withdrawn and no deal is added, so this order touches neither
            // fees nor balances.
            o.entrustAmount = o.withdrawAmount = k.openUnit;
            o.status = u'6';
            o.confirmNo = padded(o.entrustNo + 100000, 12);
            o.entrustTime = hhmmss(seconds);
            o.initDate = day.date;
            day.orders.push_back(o);
        }
        // The dates run newest first, so the last index is the oldest day. That day alone receives
        // a deposit, and only if a bank allows transfers.
        if (i == dates.size() - 1 && bank) {
            // The values are matched to SimTransferRecord's fields by position, so reordering that
            // struct silently changes their meaning where the types agree. The time, 08:55:00,
            // lies before the first order.
            SimTransferRecord t{1,
                                day.date,
                                85500,
                                QStringLiteral("银行转期货"),
                                QStringLiteral("成功"),
                                100000 * kUnitScale,
                                QString(),
                                bank->bankNo,
                                bank->bankName};
            day.deposits += t.amount;
            day.transfers.push_back(t);
        }
        made.push_back(std::move(day));
    }
    // Balances run backwards from the configured opening balance of the trading day.
    Units closing = account.balance;
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        it->closingBalance = closing;
        // Solves closing = opening + realDrop - fees + deposits - withdrawals for the opening. A
        // closing balance of 1000000 with a profit of 500 and fees of 20 gives an opening of
        // 999520, which becomes the closing balance of the day before, so the days join without
        // gaps.
        it->openingBalance = closing - it->realDrop + it->fees - it->deposits + it->withdrawals;
        closing = it->openingBalance;
    }
    auto& store = days_[account.fundAccount];
    for (SimHistoryDay& d : made)
        store[d.date] = std::move(d);
}

// A day already stored for the same date is replaced whole, not merged. The account name is
// trimmed as in day() and days(), so that a padded name reaches the same entry.
void SimHistory::recordDay(const QString& fundAccount, SimHistoryDay day) {
    std::lock_guard lock(mutex_);
    const QString date = day.date;
    days_[fundAccount.trimmed()][date] = std::move(day);
}

// Returns a copy, so the caller can go on using the day after the lock is released, even if
// recordDay() replaces it.
std::optional<SimHistoryDay> SimHistory::day(const QString& fundAccount, const QString& date) const {
    std::lock_guard lock(mutex_);
    const auto a = days_.find(fundAccount.trimmed());
    if (a == days_.end())
        return std::nullopt;
    const auto d = a->second.find(date);
    return d == a->second.end() ? std::nullopt : std::optional<SimHistoryDay>(d->second);
}

std::vector<SimHistoryDay> SimHistory::days(const QString& fundAccount, const QString& from,
                                            const QString& to) const {
    std::lock_guard lock(mutex_);
    std::vector<SimHistoryDay> out;
    const auto a = days_.find(fundAccount.trimmed());
    if (a == days_.end())
        return out;
    // The map is ordered by date text, so this starts at the first day not before `from` and stops
    // after `to`. Missing dates are simply passed over, and a range with `from` after `to` gives
    // nothing.
    for (auto it = a->second.lower_bound(from); it != a->second.end() && it->first <= to; ++it)
        out.push_back(it->second);
    return out;
}

// Shared by the order and deal queries. It takes no lock itself: days() does so and returns
// copies, and holding the non-recursive mutex_ across that call would deadlock.
SimAnswer SimHistory::page(const SimRow& request, bool deals) const {
    const auto begin = dateField(request, "begin_date");
    const auto end = dateField(request, "end_date");
    if (!begin || !end || *begin > *end)
        return SimAnswer::failure(SimError::BadDate);
    const QString account = field(request, "fund_account");
    const QString statuses = field(request, "en_entrust_status");
    std::vector<SimRow> rows;
    for (const SimHistoryDay& day : days(account, *begin, *end)) {
        if (deals) {
            for (const SimDeal& d : day.deals)
                rows.push_back(historyDealRow(d));
        } else {
            for (const SimOrder& o : day.orders)
                if (statuses.isEmpty() || statuses.contains(o.status))
                    rows.push_back(historyOrderRow(o, config_));
        }
    }
    const QString key = QStringLiteral("position_str");
    // The days arrive oldest first, but paging goes from the newest row back, so the rows are
    // sorted by descending key before pageBefore() continues from the key in the request.
    std::sort(rows.begin(), rows.end(),
              [&](const SimRow& a, const SimRow& b) { return a.value(key) > b.value(key); });
    // A missing number means 50 rows; others are forced into 1 to 1000, so 0 asks for one row and
    // 5000 for a thousand.
    const int size = int(std::clamp<qint64>(intField(request, "request_num").value_or(50), 1, 1000));
    return SimAnswer::ok(pageBefore(rows, field(request, "position_str"), size));
}

SimAnswer SimHistory::queryOrders(const SimRow& request) const {
    return page(request, false);
}

SimAnswer SimHistory::queryDeals(const SimRow& request) const {
    return page(request, true);
}

// Unlike page(), this reads start_date instead of begin_date, keeps the rows oldest first and
// takes no continuation key. When there are more rows than request_num, the earliest ones are
// returned.
SimAnswer SimHistory::queryTransfers(const SimRow& request) const {
    const auto begin = dateField(request, "start_date");
    const auto end = dateField(request, "end_date");
    if (!begin || !end || *begin > *end)
        return SimAnswer::failure(SimError::BadDate);
    std::vector<SimRow> rows;
    for (const SimHistoryDay& day : days(field(request, "fund_account"), *begin, *end))
        for (const SimTransferRecord& t : day.transfers)
            rows.push_back(transferRow(t));
    const int size = int(std::clamp<qint64>(intField(request, "request_num").value_or(1000), 1, 1000));
    if (int(rows.size()) > size)
        rows.resize(std::size_t(size));
    return SimAnswer::ok(std::move(rows));
}

} // namespace sim
