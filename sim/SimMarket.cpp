/*
 * Keeps one quote per configured contract and moves it on a clock that the caller advances. tick()
 * picks whole steps or a quote rate, sends each move through moveInto(), and finish() then reports
 * what changed and widens the high and low of the combinations. take() eats into the same depth
 * between moves, and recordTrade() applies its fills to the quote just as it does for random
 * moves. All randomness comes from one generator, so adding, removing or reordering a draw()
 * changes every quote after it.
 */
#include "SimMarket.h"

#include <QSet>
#include <algorithm>

namespace sim {

namespace {
constexpr int kMaxStepsPerTick = 1000;
}

// The config is kept by reference and must outlive the market. quotes_, turnover_ and
// config.contracts share one position per contract, which index_ finds from the upper-cased code.
SimMarket::SimMarket(const SimConfig& config, std::uint64_t seed, int intervalMs, int burstFactor)
    : config_(config), random_(seed), intervalMs_(std::max(1, intervalMs)),
      burstFactor_(std::max(1, burstFactor)) {
    quotes_.reserve(config.contracts.size());
    for (std::size_t i = 0; i < config.contracts.size(); ++i) {
        const SimContract& k = config.contracts[i];
        SimQuote q;
        q.code = k.code;
        q.exchange = k.exchange;
        q.preSettle = q.preClose = q.open = q.last = q.high = q.low = q.average = k.preSettle;
        q.upLimit = k.upLimit;
        q.downLimit = k.downLimit;
        q.preOpenInterest = q.openInterest = draw(1000, 50000);
        rebuildDepth(q, k);
        quotes_.push_back(q);
        turnover_.push_back(0);
        index_.insert(k.code.toUpper(), i);
    }
    // Deriving a combination reads the quotes of its legs, so this has to wait until every
    // contract is in quotes_ and index_.
    for (const SimCombination& combo : config.combinations) {
        const SimComboQuote q = deriveCombo(combo);
        comboRange_.insert(combo.code, {q.buyPrice, q.buyPrice});
    }
}

// Both ends are included: draw(-2, 2) has a span of 5, so the remainder 0..4 becomes -2..2. The
// highest must not be below the lowest. Plain modulo gives the same numbers with every standard
// library, which std::uniform_int_distribution does not promise.
int SimMarket::draw(int lowest, int highest) {
    const auto span = static_cast<std::uint64_t>(highest - lowest + 1);
    return lowest + static_cast<int>(random_() % span);
}

void SimMarket::rebuildDepth(SimQuote& q, const SimContract& k) {
    const Units step = k.priceStep;
    // The bid stays a step below the upper limit so that the best ask still fits: with last and
    // limit at 100 and a step of 1, the bid is 99 and the ask 100. The inner max keeps the clamp's
    // bounds in order when the limits are less than a step apart.
    Units bestBid = std::clamp(q.last, k.downLimit, std::max(k.downLimit, k.upLimit - step));
    Units bestAsk = bestBid + step;
    for (int level = 0; level < kDepthLevels; ++level) {
        const Units bid = bestBid - level * step;
        const Units ask = bestAsk + level * step;
        // Both volumes are drawn before the limits are checked, so a rebuild uses the same number
        // of draws wherever the price stands.
        const int bidVolume = draw(1, 60);
        const int askVolume = draw(1, 60);
        const bool bidInside = bid >= k.downLimit;
        const bool askInside = ask <= k.upLimit;
        q.bidPrice[level] = bidInside ? bid : 0;
        q.bidVolume[level] = bidInside ? bidVolume : 0;
        q.askPrice[level] = askInside ? ask : 0;
        q.askVolume[level] = askInside ? askVolume : 0;
    }
}

void SimMarket::recordTrade(SimQuote& q, Units price, int lots, const SimContract& k) {
    const std::size_t i = index_.value(k.code.toUpper());
    q.last = price;
    q.high = std::max(q.high, price);
    q.low = std::min(q.low, price);
    q.volume += lots;
    turnover_[i] += price * lots;
    // The turnover leaves out the contract multiplier, so dividing by lots gives a price. Three
    // lots at 100 and one at 102 make 402 / 4 = 100.5 units, rounded to 101.
    q.average = q.volume > 0 ? mulDiv(turnover_[i], 1, q.volume) : price;
}

void SimMarket::move(std::size_t index) {
    const SimContract& k = config_.contracts[index];
    SimQuote& q = quotes_[index];
    const int delta = draw(-2, 2);
    // At a limit the clamp can leave the price unchanged, as a delta of 0 does; the move still
    // counts as a trade and adds volume.
    const Units next = std::clamp(q.last + delta * k.priceStep, k.downLimit, k.upLimit);
    recordTrade(q, next, draw(1, 30), k);
    q.openInterest = std::max(0, q.openInterest + draw(-10, 10));
    // Comes after the new last price is recorded, because the depth is built around it. The fresh
    // volumes also replace whatever take() had removed.
    rebuildDepth(q, k);
}

void SimMarket::start(qint64 now) {
    lastStep_ = now;
    started_ = true;
}

void SimMarket::setStepInterval(int intervalMs) {
    intervalMs_ = std::max(1, intervalMs);
}

void SimMarket::setQuoteRate(int perSecond, qint64 now) {
    // Marks the clock as started, since otherwise the next tick() would only start it and return
    // without quotes.
    if (!started_)
        start(now);
    quoteRate_ = std::max(0, perSecond);
    rateStart_ = now;
    rateEmitted_ = 0;
    // When the rate is set to 0, stepping resumes from this moment instead of catching up on the
    // time spent in rate mode.
    lastStep_ = now;
}

void SimMarket::moveInto(std::size_t index, TickMoves& moves) {
    move(index);
    // Taken before the push, when the size is the index the new move will get. A later move of the
    // same contract overwrites it, which leaves the last one.
    moves.last[index] = int(moves.quotes.size());
    moves.quotes.push_back(quotes_[index]);
    moves.contract.push_back(index);
}

SimTickResult SimMarket::tick(qint64 now) {
    SimTickResult result;
    if (!started_) {
        start(now);
        return result;
    }
    if (quoteRate_ > 0)
        return tickAtRate(now);
    if (now < lastStep_ + intervalMs_)
        return result;
    const qint64 due = (now - lastStep_) / intervalMs_;
    // Advances by whole intervals, not to now, so the remainder carries over: with 500 ms steps, a
    // last step at 1000 and now at 2300, two steps run and the clock stands at 2000. Steps beyond
    // the cap below are dropped, as the clock has already passed them.
    lastStep_ += due * intervalMs_;
    result.steps = int(std::min<qint64>(due, kMaxStepsPerTick));

    TickMoves moves;
    moves.last.assign(quotes_.size(), -1);
    for (int s = 0; s < result.steps; ++s) {
        for (std::size_t i = 0; i < quotes_.size(); ++i) {
            if (burst_) {
                for (int b = 0; b < burstFactor_; ++b)
                    moveInto(i, moves);
            } else if (draw(0, 2) == 0) {
                // Outside burst mode a contract moves in about one step of three.
                moveInto(i, moves);
            }
        }
    }
    finish(result, moves);
    return result;
}

SimTickResult SimMarket::tickAtRate(qint64 now) {
    SimTickResult result;
    // An empty market has to leave here, as the cursor below is taken modulo the number of quotes.
    if (quotes_.empty() || now <= rateStart_)
        return result;
    // Counts from the moment the rate was set, so the rounding of single ticks does not add up. At
    // 3 a second, 500 ms gives 1 quote and 1000 ms gives 3 - 1 = 2 more.
    qint64 due = qint64(quoteRate_) * (now - rateStart_) / 1000 - rateEmitted_;
    if (due <= 0)
        return result;
    if (due > quoteRate_) {
        // A clock that stalled for more than a second must not flood the subscribers.
        rateEmitted_ += due - quoteRate_;
        due = quoteRate_;
    }
    rateEmitted_ += due;
    lastStep_ = now;
    result.steps = 1;
    TickMoves moves;
    moves.last.assign(quotes_.size(), -1);
    moves.quotes.reserve(std::size_t(due));
    moves.contract.reserve(std::size_t(due));
    for (qint64 k = 0; k < due; ++k) {
        moveInto(rateCursor_, moves);
        // The cursor outlives the tick, so the next one goes on with the following contract even
        // when fewer quotes than contracts were due.
        rateCursor_ = (rateCursor_ + 1) % quotes_.size();
    }
    finish(result, moves);
    return result;
}

void SimMarket::finish(SimTickResult& result, TickMoves& moves) {
    QSet<QString> legs;
    for (std::size_t i = 0; i < quotes_.size(); ++i) {
        if (moves.last[i] >= 0) {
            result.quotes << quotes_[i].code;
            legs.insert(quotes_[i].code.toUpper());
        }
    }
    // Every move but each contract's last: its last is the current quote, which the
    // receiver reads after the orders resting on it have been matched.
    for (std::size_t j = 0; j < moves.quotes.size(); ++j)
        if (moves.last[moves.contract[j]] != int(j))
            result.earlier.push_back(std::move(moves.quotes[j]));
    // Runs once the moves are done, so a combination's high and low see only the quotes that stand
    // at the end of the tick, not the earlier ones.
    for (const SimCombination& combo : config_.combinations) {
        if (!legs.contains(combo.leg1.toUpper()) && !legs.contains(combo.leg2.toUpper()))
            continue;
        const SimComboQuote q = deriveCombo(combo);
        auto& range = comboRange_[combo.code];
        if (q.hasBuy) {
            range.first = std::max(range.first, q.buyPrice);
            range.second = std::min(range.second, q.buyPrice);
        }
        result.combinations << combo.code;
    }
}

const SimQuote* SimMarket::quote(const QString& code) const {
    const auto it = index_.constFind(code.toUpper());
    return it == index_.constEnd() ? nullptr : &quotes_[*it];
}

// A combination with an unknown leg comes back with its code and kind only, and with both sides
// marked absent.
SimComboQuote SimMarket::deriveCombo(const SimCombination& combo) const {
    SimComboQuote out;
    out.code = combo.code;
    out.kind = combo.kind;
    const SimQuote* one = quote(combo.leg1);
    const SimQuote* two = quote(combo.leg2);
    if (!one || !two)
        return out;
    // The spread is widest with leg 1 at its top and leg 2 at its bottom. Legs limited to 90..110
    // and 80..100 give 110 - 80 = 30 and 90 - 100 = -10.
    out.upLimit = one->upLimit - two->downLimit;
    out.downLimit = one->downLimit - two->upLimit;
    int leg1Bids = 0, leg1Asks = 0, leg2Bids = 0, leg2Asks = 0;
    for (int level = 0; level < kDepthLevels; ++level) {
        leg1Bids += one->bidVolume[level];
        leg1Asks += one->askVolume[level];
        leg2Bids += two->bidVolume[level];
        leg2Asks += two->askVolume[level];
    }
    // A spread may be zero or negative, so the flags, not the price, tell whether a side exists.
    // Each side needs volume in both legs, and the smaller leg bounds the lots.
    out.hasBuy = one->bidVolume[0] > 0 && two->askVolume[0] > 0;
    if (out.hasBuy) {
        out.buyPrice = one->bidPrice[0] - two->askPrice[0];
        out.buyAmount = std::min(one->bidVolume[0], two->askVolume[0]);
        out.totalBuyAmount = std::min(leg1Bids, leg2Asks);
    }
    out.hasSell = one->askVolume[0] > 0 && two->bidVolume[0] > 0;
    if (out.hasSell) {
        out.sellPrice = one->askPrice[0] - two->bidPrice[0];
        out.sellAmount = std::min(one->askVolume[0], two->bidVolume[0]);
        out.totalSellAmount = std::min(leg1Asks, leg2Bids);
    }
    return out;
}

std::optional<SimComboQuote> SimMarket::comboQuote(const QString& code) const {
    const SimCombination* combo = config_.combination(code);
    if (!combo)
        return std::nullopt;
    SimComboQuote q = deriveCombo(*combo);
    // Looked up by the configured code, under which the range was stored, not by the caller's
    // text.
    const auto range = comboRange_.value(combo->code, {q.buyPrice, q.buyPrice});
    q.high = range.first;
    q.low = range.second;
    return q;
}

// '1' is a buy and anything else counts as a sell. An unknown contract also gives 0.
Units SimMarket::bestOpposite(const QString& code, QChar bs) const {
    const SimQuote* q = quote(code);
    if (!q)
        return 0;
    const bool buy = bs == u'1';
    for (int level = 0; level < kDepthLevels; ++level) {
        if ((buy ? q->askVolume[level] : q->bidVolume[level]) > 0)
            return buy ? q->askPrice[level] : q->bidPrice[level];
    }
    return 0;
}

// Returns one fill per level touched. With asks of 5 lots at 100 and 10 at 101, a buy of 8 limited
// to 100 gets a single fill of 5; the other 3 lots are the caller's to handle.
std::vector<SimFill> SimMarket::take(const QString& code, QChar bs, Units limit, int lots) {
    std::vector<SimFill> fills;
    const auto it = index_.constFind(code.toUpper());
    if (it == index_.constEnd() || lots <= 0)
        return fills;
    SimQuote& q = quotes_[*it];
    const SimContract& k = config_.contracts[*it];
    const bool buy = bs == u'1';
    auto& prices = buy ? q.askPrice : q.bidPrice;
    auto& volumes = buy ? q.askVolume : q.bidVolume;
    int remaining = lots;
    for (int level = 0; level < kDepthLevels && remaining > 0; ++level) {
        if (volumes[level] <= 0)
            continue;
        const Units price = prices[level];
        // Levels run from best to worst, so the first price beyond the limit ends the search.
        if (limit != 0 && (buy ? price > limit : price < limit))
            break;
        const int n = std::min(remaining, volumes[level]);
        volumes[level] -= n;
        remaining -= n;
        fills.push_back({price, n});
        recordTrade(q, price, n, k);
        q.openInterest += n;
    }
    // Keep level 0 the best price that still has volume.
    int to = 0;
    // Shifts the remaining levels forward in place, which works because the target never overtakes
    // the source: volumes 0, 0, 7, 4, 9 become 7, 4, 9, and the loop after it clears the last two.
    for (int from = 0; from < kDepthLevels; ++from) {
        if (volumes[from] > 0) {
            prices[to] = prices[from];
            volumes[to] = volumes[from];
            ++to;
        }
    }
    for (; to < kDepthLevels; ++to) {
        prices[to] = 0;
        volumes[to] = 0;
    }
    if (!fills.empty()) {
        for (const SimCombination& combo : config_.combinations) {
            // compare() gives 0 for equal texts, so this skips combinations in which neither leg
            // is the traded contract.
            if (combo.leg1.compare(code, Qt::CaseInsensitive) &&
                combo.leg2.compare(code, Qt::CaseInsensitive))
                continue;
            const SimComboQuote c = deriveCombo(combo);
            auto& range = comboRange_[combo.code];
            if (c.hasBuy) {
                range.first = std::max(range.first, c.buyPrice);
                range.second = std::min(range.second, c.buyPrice);
            }
        }
    }
    return fills;
}

} // namespace sim
