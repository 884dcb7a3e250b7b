/*
 * Keeps one account's holdings, one per contract, side and hedge type, and derives its position
 * rows and funds from them on demand. A closing order first reserves lots with holdLots();
 * applyClose() then releases that reservation and takes the lots out, while applyOpen() adds to
 * today's lots. Fees and realised profit accumulate as fills are applied, whereas margin and
 * unrealised profit are worked out afresh from the market's quotes at each call of positions() or
 * funds().
 */
#include "SimAccountBook.h"

#include <algorithm>

namespace sim {

namespace {

bool isShanghai(const SimContract& k) {
    return k.exchange == QLatin1String("F3");
}
// The financial exchange closes today's lots first, the others earlier lots first.
bool todayFirst(const SimContract& k) {
    return k.exchange == QLatin1String("F4");
}

// Profit on the long side ('1') grows with the price; any other side gets the opposite sign.
Units signedFor(QChar bs, Units value) {
    return bs == u'1' ? value : -value;
}

} // namespace

// The book keeps a reference to the account and pointers to the config's contracts, so both must
// outlive it. Positions in contracts the config doesn't know are left out.
SimAccountBook::SimAccountBook(const SimAccount& account, const SimConfig& config) : account_(account) {
    for (const SimInitialPosition& p : account.positions) {
        const SimContract* k = config.contract(p.code);
        if (!k)
            continue;
        Holding& h = obtain(*k, p.bs, p.hedge);
        h.earlierLots += p.lots;
        h.earlierCost += p.openPrice * p.lots;
    }
}

SimAccountBook::Holding* SimAccountBook::find(const SimContract& k, QChar bs, QChar hedge) {
    for (Holding& h : holdings_)
        if (h.contract == &k && h.bs == bs && h.hedge == hedge)
            return &h;
    return nullptr;
}

const SimAccountBook::Holding* SimAccountBook::find(const SimContract& k, QChar bs, QChar hedge) const {
    return const_cast<SimAccountBook*>(this)->find(k, bs, hedge);
}

// Adding a holding can reallocate the vector, so a returned reference holds only until the next
// call that adds one.
SimAccountBook::Holding& SimAccountBook::obtain(const SimContract& k, QChar bs, QChar hedge) {
    if (Holding* h = find(k, bs, hedge))
        return *h;
    Holding h;
    h.contract = &k;
    h.bs = bs;
    h.hedge = hedge;
    holdings_.push_back(h);
    return holdings_.back();
}

int SimAccountBook::closable(const SimContract& k, QChar positionBs, QChar hedge, QChar direction) const {
    const Holding* h = find(k, positionBs, hedge);
    if (!h)
        return 0;
    if (isShanghai(k)) {
        if (direction == u'4')
            return h->todayLots - h->heldToday;
        return h->earlierLots - h->heldEarlier;
    }
    if (direction == u'4')
        return 0;
    // With 5 lots of today, 3 earlier and 2 held by resting orders, 6 may still be closed.
    return h->todayLots + h->earlierLots - h->heldAny;
}

void SimAccountBook::holdLots(const SimContract& k, QChar positionBs, QChar hedge, QChar direction,
                              int lots) {
    Holding& h = obtain(k, positionBs, hedge);
    if (!isShanghai(k))
        h.heldAny += lots;
    else if (direction == u'4')
        h.heldToday += lots;
    else
        h.heldEarlier += lots;
}

void SimAccountBook::releaseLots(const SimContract& k, QChar positionBs, QChar hedge, QChar direction,
                                 int lots) {
    // Releasing is holding a negative number of lots, so both go through the same choice of
    // counter.
    holdLots(k, positionBs, hedge, direction, -lots);
}

Units SimAccountBook::openingCostPerLot(const SimContract& k, Units price) {
    // The margin ratio is scaled by kUnitScale: a ratio of half that scale holds half the
    // contract's value, plus the fee.
    return mulDiv(price * k.multiplier, k.marginRatio, kUnitScale) + k.feePerLot;
}

void SimAccountBook::charge(const SimContract& k, int lots) {
    fees_ += k.feePerLot * lots;
}

void SimAccountBook::applyOpen(const SimContract& k, QChar positionBs, QChar hedge, Units price, int lots) {
    Holding& h = obtain(k, positionBs, hedge);
    h.todayLots += lots;
    h.todayCost += price * lots;
    charge(k, lots);
}

void SimAccountBook::applyClose(const SimContract& k, QChar positionBs, QChar hedge, QChar direction,
                                Units price, int lots) {
    Holding& h = obtain(k, positionBs, hedge);
    // The hold is released first, under the same direction code it was made with, so the same
    // counter goes down. The holding already exists by now, so the lookup inside adds nothing and
    // `h` stays valid.
    releaseLots(k, positionBs, hedge, direction, lots);
    auto closeFrom = [&](bool today, int n) {
        // An untouched bucket may be empty, and the cost share below divides by its lots.
        if (n <= 0)
            return;
        int& bucketLots = today ? h.todayLots : h.earlierLots;
        Units& bucketCost = today ? h.todayCost : h.earlierCost;
        // Closed lots carry the bucket's average cost: 1 of 4 lots that cost 400 together takes
        // 100 and leaves 300 for the other 3.
        const Units cost = mulDiv(bucketCost, n, bucketLots);
        const Units proceeds = price * n;
        // Earlier lots are measured from the previous settlement, today's from their cost. A long
        // earlier lot opened at 100, settled at 110 and closed at 115 with multiplier 10 adds 150
        // to realDropFloat_ but 50 to realDrop_.
        const Units basis = today ? cost : k.preSettle * n;
        realDropFloat_ += signedFor(positionBs, (proceeds - cost) * k.multiplier);
        realDrop_ += signedFor(positionBs, (proceeds - basis) * k.multiplier);
        bucketCost -= cost;
        bucketLots -= n;
    };
    int rest = lots;
    if (isShanghai(k)) {
        closeFrom(direction == u'4', rest);
    } else {
        const bool first = todayFirst(k);
        // Closing 4 lots out of 3 of today and 2 earlier takes 3 and 1 on "F4", but 2 earlier and
        // 2 of today where earlier lots go first.
        const int fromFirst = std::min(rest, first ? h.todayLots : h.earlierLots);
        closeFrom(first, fromFirst);
        closeFrom(!first, rest - fromFirst);
    }
    charge(k, lots);
}

std::vector<SimPositionRow> SimAccountBook::positions(const SimMarket& market) const {
    std::vector<SimPositionRow> rows;
    for (const Holding& h : holdings_) {
        const int total = h.todayLots + h.earlierLots;
        // A fully closed holding stays in the list with no lots; skipping it also keeps the
        // average price from dividing by zero.
        if (total <= 0)
            continue;
        const SimContract& k = *h.contract;
        const SimQuote* q = market.quote(k.code);
        // Without a quote the previous settlement stands in, which makes the marked profit of
        // earlier lots zero.
        const Units last = q ? q->last : k.preSettle;
        SimPositionRow r;
        r.code = k.code;
        r.exchange = k.exchange;
        r.futuresAccount = account_.tradeCodes.value(k.exchange);
        r.bs = h.bs;
        r.hedge = h.hedge;
        r.realAmount = total;
        r.todayAmount = h.todayLots;
        if (isShanghai(k)) {
            r.todayOpenAmount = h.todayLots - h.heldToday;
            r.enableAmount = r.todayOpenAmount + h.earlierLots - h.heldEarlier;
        } else {
            // Resting closes take lots in the exchange's own order; what is left of today's
            // lots is what they have not reached.
            const int earlierTaken =
                todayFirst(k) ? std::max(0, h.heldAny - h.todayLots) : std::min(h.heldAny, h.earlierLots);
            // With 3 lots of today, 2 earlier and 4 held, "F4" leaves none of today's lots and
            // elsewhere 1 is left; enableAmount is 1 either way.
            const int todayTaken = h.heldAny - earlierTaken;
            r.todayOpenAmount = h.todayLots - todayTaken;
            r.enableAmount = total - h.heldAny;
        }
        const Units cost = h.todayCost + h.earlierCost;
        r.averagePrice = mulDiv(cost, 1, total);
        r.margin = mulDiv(cost * k.multiplier, k.marginRatio, kUnitScale);
        r.holdProfitFloat = signedFor(h.bs, (last * total - cost) * k.multiplier);
        r.holdProfit = signedFor(
            h.bs, (last * h.todayLots - h.todayCost + (last - k.preSettle) * h.earlierLots) * k.multiplier);
        r.positionStr = k.code + u'|' + h.bs + u'|' + h.hedge;
        rows.push_back(r);
    }
    return rows;
}

SimFunds SimAccountBook::funds(const SimMarket& market) const {
    SimFunds f;
    for (const SimPositionRow& r : positions(market)) {
        f.margin += r.margin;
        f.holdProfit += r.holdProfit;
        f.holdProfitFloat += r.holdProfitFloat;
    }
    f.exchangeMargin = f.margin;
    f.preRights = account_.balance;
    f.transfers = transfers_;
    f.fees = fees_;
    f.realDrop = realDrop_;
    f.realDropFloat = realDropFloat_;
    f.frozen = frozen_;
    // Margin and frozen money still belong to the account, so they lower `enable` but not
    // `rights`. From 1000 with margin 300, a holding profit of 50 gives rights 1050 and enable
    // 700; a loss of 50 gives 950 and 650.
    f.rights = f.preRights + f.transfers + f.realDrop + f.holdProfit - f.fees;
    // Unrealised gains cannot be spent; unrealised losses reduce what can.
    f.enable = f.preRights + f.transfers + f.realDrop - f.fees + std::min<Units>(0, f.holdProfit) - f.margin -
               f.frozen;
    // `enable` can fall below zero; the amount that can be withdrawn stops there.
    f.fetch = std::max<Units>(0, f.enable);
    return f;
}

} // namespace sim
