#include "SimMarket.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

using namespace sim;

namespace {

const SimConfig& config() {
    static const SimConfig c = SimConfig::loadDefault();
    return c;
}

void expectSane(const SimQuote& q, const SimContract& k) {
    SCOPED_TRACE(k.code.toStdString());
    EXPECT_GE(q.last, k.downLimit);
    EXPECT_LE(q.last, k.upLimit);
    EXPECT_EQ(q.last % k.priceStep, 0);
    EXPECT_LE(q.low, q.last);
    EXPECT_GE(q.high, q.last);
    for (int level = 0; level < kDepthLevels; ++level) {
        for (auto [price, volume] : {std::pair{q.bidPrice[level], q.bidVolume[level]},
                                     std::pair{q.askPrice[level], q.askVolume[level]}}) {
            if (volume == 0)
                continue;
            EXPECT_GT(volume, 0);
            EXPECT_GE(price, k.downLimit);
            EXPECT_LE(price, k.upLimit);
            EXPECT_EQ(price % k.priceStep, 0);
        }
        if (level > 0 && q.bidVolume[level] > 0)
            EXPECT_LT(q.bidPrice[level], q.bidPrice[level - 1]);
        if (level > 0 && q.askVolume[level] > 0)
            EXPECT_GT(q.askPrice[level], q.askPrice[level - 1]);
    }
    if (q.bidVolume[0] > 0 && q.askVolume[0] > 0)
        EXPECT_LT(q.bidPrice[0], q.askPrice[0]);
}

} // namespace

TEST(SimMarket, RandomWalkStaysInsideLimitsOnSteps) {
    SimMarket market(config(), 7, 500, 10);
    market.start(0);
    market.setBurst(true);
    // Burst mode: 10 moves of every contract per step, 4000 moves each in all, enough to
    // press the tighter contracts against their limits.
    int atLimit = 0;
    for (int i = 1; i <= 400; ++i) {
        const SimTickResult r = market.tick(i * 500);
        EXPECT_EQ(r.steps, 1);
        EXPECT_EQ(r.quotes.size(), qsizetype(config().contracts.size()));
        for (std::size_t c = 0; c < config().contracts.size(); ++c) {
            const SimQuote& q = market.quotes()[c];
            expectSane(q, config().contracts[c]);
            atLimit += q.last == q.upLimit || q.last == q.downLimit;
        }
    }
    EXPECT_GT(atLimit, 0); // the walk did press against a limit
}

TEST(SimMarket, SameSeedSameQuotesOtherSeedOtherQuotes) {
    SimMarket a(config(), 42, 500, 10), b(config(), 42, 500, 10), c(config(), 43, 500, 10);
    for (SimMarket* m : {&a, &b, &c})
        m->start(1000);
    bool differs = false;
    for (qint64 t = 1000; t <= 60000; t += 250) {
        const SimTickResult ra = a.tick(t);
        const SimTickResult rb = b.tick(t);
        c.tick(t);
        EXPECT_EQ(ra.quotes, rb.quotes);
        for (std::size_t i = 0; i < a.quotes().size(); ++i) {
            EXPECT_EQ(a.quotes()[i].last, b.quotes()[i].last);
            EXPECT_EQ(a.quotes()[i].bidVolume, b.quotes()[i].bidVolume);
            differs = differs || a.quotes()[i].last != c.quotes()[i].last;
        }
    }
    EXPECT_TRUE(differs);
}

TEST(SimMarket, StepsFollowTheInjectedClockOnly) {
    SimMarket market(config(), 1, 500, 10);
    market.start(10000);
    EXPECT_EQ(market.tick(10499).steps, 0);
    EXPECT_EQ(market.tick(10500).steps, 1);
    EXPECT_EQ(market.tick(12100).steps, 3); // 11000, 11500, 12000
    EXPECT_EQ(market.tick(12400).steps, 0);
    EXPECT_EQ(market.tick(12500).steps, 1);
}

TEST(SimMarket, CombinationQuoteIsDerivedFromItsLegs) {
    SimMarket market(config(), 5, 500, 10);
    market.start(0);
    for (int i = 1; i <= 50; ++i) {
        const SimTickResult r = market.tick(i * 500);
        const SimQuote& one = *market.quote("m2409");
        const SimQuote& two = *market.quote("m2501");
        const auto combo = market.comboQuote("SP m2409&m2501");
        ASSERT_TRUE(combo);
        EXPECT_EQ(combo->kind, u'1');
        EXPECT_EQ(combo->buyPrice, one.bidPrice[0] - two.askPrice[0]);
        EXPECT_EQ(combo->sellPrice, one.askPrice[0] - two.bidPrice[0]);
        EXPECT_EQ(combo->buyAmount, std::min(one.bidVolume[0], two.askVolume[0]));
        EXPECT_EQ(combo->sellAmount, std::min(one.askVolume[0], two.bidVolume[0]));
        EXPECT_EQ(combo->upLimit, one.upLimit - two.downLimit);
        EXPECT_EQ(combo->downLimit, one.downLimit - two.upLimit);
        EXPECT_LE(combo->low, combo->buyPrice);
        EXPECT_GE(combo->high, combo->buyPrice);
        if (r.quotes.contains("m2409") || r.quotes.contains("m2501"))
            EXPECT_TRUE(r.combinations.contains("SP m2409&m2501"));
    }
    EXPECT_FALSE(market.comboQuote("SP x&y"));
}

TEST(SimMarket, TakingConsumesDepthAndRespectsTheLimit) {
    SimMarket market(config(), 9, 500, 10);
    const SimQuote before = *market.quote("SR409");
    // A buy limited to the best ask takes only that level.
    const auto fills = market.take("SR409", u'1', before.askPrice[0], 1000);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].price, before.askPrice[0]);
    EXPECT_EQ(fills[0].lots, before.askVolume[0]);
    const SimQuote after = *market.quote("SR409");
    EXPECT_EQ(after.askPrice[0], before.askPrice[1]); // the next level moved up
    EXPECT_EQ(after.last, before.askPrice[0]);
    EXPECT_EQ(after.volume, before.volume + before.askVolume[0]);
    // A market sell walks down the bids.
    const auto sells = market.take("SR409", u'2', 0, before.bidVolume[0] + 1);
    ASSERT_EQ(sells.size(), 2u);
    EXPECT_EQ(sells[1].price, before.bidPrice[1]);
    EXPECT_EQ(sells[1].lots, 1);
}

// Burst mode used to move every contract many times but report one quote per contract per
// step: each move is a quote now, the last one the current quote.
TEST(SimMarket, BurstGivesEveryMoveAsAQuote) {
    SimMarket market(config(), 5, 500, 10);
    market.start(0);
    market.setBurst(true);
    const SimTickResult r = market.tick(500);
    const std::size_t contracts = config().contracts.size();
    ASSERT_EQ(r.quotes.size(), qsizetype(contracts));
    ASSERT_EQ(r.earlier.size(), contracts * 9);
    // Per contract in order, and never the current quote itself among the earlier ones.
    for (std::size_t c = 0; c < contracts; ++c) {
        const QString code = config().contracts[c].code;
        EXPECT_EQ(r.earlier[c * 9].code, code);
        EXPECT_EQ(r.earlier[c * 9 + 8].code, code);
    }
    EXPECT_EQ(r.earlier.back().code, config().contracts.back().code);
}

// A push interval shorter than the quote interval used to push the same quotes more often:
// the step follows it now.
TEST(SimMarket, AShorterStepMovesTheMarketMoreOften) {
    SimMarket market(config(), 5, 500, 10);
    market.start(0);
    market.setBurst(true);
    market.setStepInterval(20);
    EXPECT_EQ(market.tick(100).steps, 5);
    EXPECT_EQ(market.tick(110).steps, 0);
}

// The rate counts from the moment it was set, so ticks at any moments add up to exactly the
// rate; a stalled clock gets at most a second's quotes, not a flood.
TEST(SimMarket, QuoteRateHoldsWhereverTheTicksFall) {
    SimMarket market(config(), 5, 500, 10);
    market.setQuoteRate(20000, 1000);
    const std::size_t contracts = config().contracts.size();
    qint64 made = 0;
    std::map<QString, int> perContract;
    for (qint64 t : {1000, 1003, 1007, 1010, 1250, 1999, 2000}) {
        const SimTickResult r = market.tick(t);
        made += r.quotes.size() + qsizetype(r.earlier.size());
        for (const SimQuote& q : r.earlier)
            ++perContract[q.code];
        for (const QString& code : r.quotes)
            ++perContract[code];
        for (std::size_t c = 0; c < contracts; ++c)
            expectSane(market.quotes()[c], config().contracts[c]);
    }
    EXPECT_EQ(made, 20000);
    // One contract after the other: every contract within one quote of the others.
    ASSERT_EQ(perContract.size(), contracts);
    int low = INT_MAX, high = 0;
    for (const auto& [code, n] : perContract) {
        low = std::min(low, n);
        high = std::max(high, n);
    }
    EXPECT_LE(high - low, 1);

    const SimTickResult late = market.tick(7000); // five seconds without a tick
    EXPECT_EQ(late.quotes.size() + qsizetype(late.earlier.size()), 20000);
    const SimTickResult next = market.tick(7010);
    EXPECT_EQ(next.quotes.size() + qsizetype(next.earlier.size()), 200);
}
