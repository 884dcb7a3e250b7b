/*
 * Exercises THqCache by storing hand-built quote and combination records and reading them back
 * through its finders and through CalcArbiPrices. The two record helpers turn short literals into
 * zeroed records, so a test states just the fields it cares about. The implied-price rules run as
 * a table with one parameterised test per row; the other tests cover leg parsing, key matching,
 * stores from raw bytes and concurrent access. Tests that need a cache build their own, so no
 * state carries over, and both legs have to be stored before a combination can be priced from
 * them.
 */
#include "comm/uHqCache.h"

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

namespace {

// The order of the fields matters: the tables fill this struct by position as last price, bid, bid
// lots, ask, ask lots.
struct Leg {
    double current, bid;
    int bidLots;
    double ask;
    int askLots;
};

THqRecord quote(const char* code, const Leg& leg) {
    THqRecord q;
    // Gives the fields that no argument sets a defined value of zero; one test also stores the raw
    // bytes of such a record.
    std::memset(&q, 0, sizeof q);
    // Latin-1 is enough for the plain ASCII codes passed here. A code with Chinese characters has
    // to be written into the field by the test itself.
    gbk::toField(q.Code, sizeof q.Code, QString::fromLatin1(code));
    q.CurrentPrice = leg.current;
    q.BuyPrice1 = leg.bid;
    q.BuyAmount1 = leg.bidLots;
    q.SellPrice1 = leg.ask;
    q.SellAmount1 = leg.askLots;
    return q;
}

// The defaults describe a combination with no book of its own, which the pricing then fills with
// implied prices.
TArbiHqRecord combination(const char* code, double buy = 0, int buyLots = 0, double sell = 0,
                          int sellLots = 0) {
    TArbiHqRecord a;
    std::memset(&a, 0, sizeof a);
    gbk::toField(a.Code, sizeof a.Code, QString::fromLatin1(code));
    a.BuyPrice = buy;
    a.BuyAmount = buyLots;
    a.SellPrice = sell;
    a.SellAmount = sellLots;
    return a;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
// The ceiling for added lots: the last table row starts at this value minus 1, adds 3 implied lots
// and expects exactly this value.
const int kMaxLots = std::numeric_limits<std::int32_t>::max();

// One pricing row: the two legs and the combination's own book go in, the returned value and the
// book afterwards come out. The name also becomes part of the test's name.
struct ArbiCase {
    const char* name;
    Leg leg1, leg2;
    double ownBuy;
    int ownBuyLots;
    double ownSell;
    int ownSellLots;
    // Difference of the two last prices, 100.3 - 98.1 = 2.2 for the shared legs. It is 0 when a
    // last price is zero or not a number, even if the book is still updated.
    double result;
    double buy;
    int buyLots;
    double sell;
    int sellLots;
};

// Leg 1 bids 100.2 x5 / asks 100.4 x7, leg 2 bids 97.8 x9 / asks 98.0 x3: implied bid
// 100.2 - 98.0 = 2.2 x3, implied ask 100.4 - 97.8 = 2.6 x7. In doubles 100.2 - 98.0 is not
// 2.2, so equal prices are only recognised in exact units.
const Leg kLeg1{100.3, 100.2, 5, 100.4, 7};
const Leg kLeg2{98.1, 97.8, 9, 98.0, 3};

// The lots of an implied side are the smaller of the two lots it trades against. In the row about
// the smaller lots, the bid is 10 - 6 = 4 with min(9, 8) = 8 lots and the ask is 11 - 5 = 6 with
// min(1, 2) = 1 lot. For the negative spread, 50 - 61 = -11 and 51 - 60 = -9, so a price below
// zero is a valid result and not a sign of a missing side.
const ArbiCase kArbiCases[] = {
    {"empty own book takes the implied prices", kLeg1, kLeg2, 0, 0, 0, 0, 2.2, 2.2, 3, 2.6, 7},
    {"equal own bid adds the implied lots", kLeg1, kLeg2, 2.2, 4, 0, 0, 2.2, 2.2, 7, 2.6, 7},
    {"equal own ask adds the implied lots", kLeg1, kLeg2, 0, 0, 2.6, 2, 2.2, 2.2, 3, 2.6, 9},
    {"better own bid stays", kLeg1, kLeg2, 2.4, 1, 0, 0, 2.2, 2.4, 1, 2.6, 7},
    {"worse own bid is replaced", kLeg1, kLeg2, 1.8, 10, 0, 0, 2.2, 2.2, 3, 2.6, 7},
    {"better own ask stays", kLeg1, kLeg2, 0, 0, 2.4, 1, 2.2, 2.2, 3, 2.4, 1},
    {"worse own ask is replaced", kLeg1, kLeg2, 0, 0, 3.0, 8, 2.2, 2.2, 3, 2.6, 7},
    {"own lots of 0 or less count as no book", kLeg1, kLeg2, 5.0, -1, 1.0, 0, 2.2, 2.2, 3, 2.6, 7},
    {"first leg without a bid leaves the buy side",
     {100.3, 0, 5, 100.4, 7},
     kLeg2,
     1.0,
     1,
     0,
     0,
     2.2,
     1.0,
     1,
     2.6,
     7},
    {"second leg without a bid leaves the sell side",
     kLeg1,
     {98.1, 0, 9, 98.0, 3},
     0,
     0,
     9.0,
     1,
     2.2,
     2.2,
     3,
     9.0,
     1},
    {"no last price gives result 0", {0, 100.2, 5, 100.4, 7}, kLeg2, 0, 0, 0, 0, 0, 2.2, 3, 2.6, 7},
    {"negative spread",
     {50.5, 50.0, 2, 51.0, 2},
     {60.5, 60.0, 4, 61.0, 4},
     0,
     0,
     0,
     0,
     -10.0,
     -11.0,
     2,
     -9.0,
     2},
    {"lots are the smaller of the two books", {10, 10, 9, 11, 1}, {5, 5, 2, 6, 8}, 0, 0, 0, 0, 5, 4, 8, 6, 1},
    {"a price that is not a number counts as absent",
     {kNaN, kNaN, 5, 100.4, 7},
     kLeg2,
     1.0,
     1,
     0,
     0,
     0,
     1.0,
     1,
     2.6,
     7},
    {"an own price that is not a number is replaced", kLeg1, kLeg2, kNaN, 4, 0, 0, 2.2, 2.2, 3, 2.6, 7},
    {"added lots never overflow", kLeg1, kLeg2, 2.2, kMaxLots - 1, 0, 0, 2.2, 2.2, kMaxLots, 2.6, 7},
};

class ArbiPrices : public ::testing::TestWithParam<ArbiCase> {};

} // namespace

TEST_P(ArbiPrices, FollowTheLegs) {
    const ArbiCase& c = GetParam();
    THqCache cache;
    cache.StoreQuote(quote("a2401", c.leg1));
    cache.StoreQuote(quote("a2405", c.leg2));
    TArbiHqRecord record = combination("SP a2401&a2405", c.ownBuy, c.ownBuyLots, c.ownSell, c.ownSellLots);

    // No combination is stored in this cache, so the own book comes from the record passed in,
    // which is also updated in place.
    const double result = cache.CalcArbiPrices(record, true);

    EXPECT_NEAR(result, c.result, 1e-9);
    EXPECT_NEAR(record.BuyPrice, c.buy, 1e-9);
    // The unary plus passes a value, so the macro does not bind a reference to the record's field.
    // EXPECT_NEAR takes its doubles by value and needs no plus.
    EXPECT_EQ(+record.BuyAmount, c.buyLots);
    EXPECT_NEAR(record.SellPrice, c.sell, 1e-9);
    EXPECT_EQ(+record.SellAmount, c.sellLots);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArbiPrices, ::testing::ValuesIn(kArbiCases), [](const auto& info) {
    // GoogleTest accepts only letters, digits and underscores here and needs unique names, so two
    // rows must differ in more than their punctuation.
    std::string name;
    // The cast below is needed because isalnum is undefined for negative char values.
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// With only the first leg stored no side can be implied, so the record must come back with its own
// prices and lots.
TEST(HqCache, OneLegMissingLeavesTheRecordAndGivesZero) {
    THqCache cache;
    cache.StoreQuote(quote("a2401", kLeg1));
    TArbiHqRecord record = combination("a2401&a2405", 1.0, 1, 2.0, 2);
    EXPECT_EQ(cache.CalcArbiPrices(record, true), 0);
    EXPECT_EQ(+record.BuyPrice, 1.0);
    EXPECT_EQ(+record.BuyAmount, 1);
    EXPECT_EQ(+record.SellAmount, 2);
}

TEST(HqCache, NotFreshTakesTheStoredCombinationFirst) {
    THqCache cache;
    cache.StoreQuote(quote("a2401", kLeg1));
    cache.StoreQuote(quote("a2405", kLeg2));
    cache.StoreArbiQuote(combination("SP a2401&a2405", 2.2, 4, 2.6, 1));
    TArbiHqRecord row = combination("a2401&a2405"); // a grid row knows the legs only

    EXPECT_NEAR(cache.CalcArbiPrices(row, false), 2.2, 1e-9);
    // The kind word proves that the row was replaced by the stored combination before pricing; the
    // row itself held just the legs.
    EXPECT_EQ(gbk::fromField(row.Code), "SP a2401&a2405");
    EXPECT_EQ(+row.BuyAmount, 7); // stored 4 + implied 3 at the same price
    // Stored 1 + implied 7 at the same ask of 2.6.
    EXPECT_EQ(+row.SellAmount, 8);

    TArbiHqRecord lonely = combination("b1&b2", 1.0, 1);
    EXPECT_EQ(cache.CalcArbiPrices(lonely, false), 0); // no legs, nothing stored
    EXPECT_EQ(+lonely.BuyAmount, 1);
}

TEST(HqCache, LegsDropTheKindWord) {
    using Legs = std::pair<QString, QString>;
    EXPECT_EQ(THqCache::legsOf("SP a2401&a2405"), Legs("a2401", "a2405"));
    EXPECT_EQ(THqCache::legsOf("a2401&a2405"), Legs("a2401", "a2405"));
    // Legs after the second are dropped.
    EXPECT_EQ(THqCache::legsOf("SPD a1&b2&c3"), Legs("a1", "b2"));
    // Without a separator the whole code is the first leg and the second one is empty.
    EXPECT_EQ(THqCache::legsOf("a2401"), Legs("a2401", ""));
}

TEST(HqCache, KeysIgnoreCaseAndStoresReplace) {
    THqCache cache;
    cache.StoreQuote(quote("IF2401", {1, 0, 0, 0, 0}));
    cache.StoreQuote(quote("if2401", {2, 0, 0, 0, 0}));
    ASSERT_TRUE(cache.FindQuote("If2401"));
    EXPECT_EQ(+cache.FindQuote("IF2401")->CurrentPrice, 2);
    // A prefix of a stored key is not a match.
    EXPECT_FALSE(cache.FindQuote("IF24"));
}

// Codes of a whole market, in either case and with Chinese characters, each find their own
// latest record.
TEST(HqCache, EveryCodeOfAWholeMarketFindsItsOwnLatestRecord) {
    THqCache cache;
    auto codeOf = [](int i) {
        return i % 7 == 0 ? QStringLiteral("豆%1").arg(i) : QStringLiteral("zz%1").arg(i);
    };
    constexpr int count = 3000;
    // The price encodes round and index: code 5 holds 100005 after the first round and 200005
    // after the second. A stale record or one of another code therefore shows up as a wrong
    // number.
    for (int round = 1; round <= 2; ++round)
        for (int i = 0; i < count; ++i) {
            THqRecord q = quote("", {double(round * 100000 + i), 0, 0, 0, 0});
            gbk::toField(q.Code, sizeof q.Code, codeOf(i));
            cache.StoreQuote(q);
        }
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        // The Latin codes were stored in lower case, so this lookup also depends on case folding.
        const auto found = cache.FindQuote(codeOf(i).toUpper());
        ASSERT_TRUE(found);
        EXPECT_EQ(+found->CurrentPrice, 200000 + i);
    }
    // Index 3000 is the first one not stored, and its code has the same form as the stored ones.
    EXPECT_FALSE(cache.FindQuote(QStringLiteral("zz%1").arg(count)));
}

// A record stored from its pushed bytes reads as readHqRecord reads them: a short value
// leaves the rest zero (nothing of the record stored before it), a long one is cut, and a
// value too short to reach past the code field keeps the code it carries.
TEST(HqCache, QuotesStoredFromTheirBytesReadAsTheRecordOfThoseBytes) {
    THqCache cache;
    const THqRecord full = quote("cu2401", {5, 4, 3, 6, 7});
    const QByteArray bytes(reinterpret_cast<const char*>(&full), qsizetype(sizeof full));
    const struct {
        const char* name;
        QByteArray value;
    } cases[] = {
        {"whole", bytes},
        {"longer", bytes + QByteArray(20, 'x')},
        {"cut after the prices", bytes.left(qsizetype(offsetof(THqRecord, SellAmount1)))},
        {"cut inside the code", bytes.left(qsizetype(offsetof(THqRecord, Code)) + 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cache.StoreQuote(quote("cu2401", {9, 9, 9, 9, 9})); // an older record under the key
        // The value cut three bytes into the code is stored under "cu2", so that key needs an
        // older record too.
        cache.StoreQuote(quote("cu2", {9, 9, 9, 9, 9}));
        cache.StoreQuote(QByteArrayView(c.value));
        const THqRecord expected = readHqRecord(c.value);
        const auto stored = cache.FindQuote(gbk::fromField(expected.Code));
        ASSERT_TRUE(stored);
        // Comparing all bytes catches any 9 left over from the older record in the part a short
        // value does not reach.
        EXPECT_EQ(std::memcmp(&*stored, &expected, sizeof expected), 0);
    }
    cache.StoreQuote(QByteArrayView()); // no code at all: stored under the empty code
    EXPECT_TRUE(cache.FindQuote(QString()));
}

TEST(HqCache, FindQuoteExMatchesTheCodeOrAKindWordAndTheCodeOnly) {
    THqCache cache;
    cache.StoreArbiQuote(combination("SP a2401&a2405", 1));
    cache.StoreArbiQuote(combination("SPC a2401&a2405", 2));
    cache.StoreArbiQuote(combination("SP a2401&a2405x", 3)); // contains the code, names another one
    cache.StoreArbiQuote(combination("xa2401&a2405", 4));    // likewise
    cache.StoreArbiQuote(combination("b1&b2", 5));

    // Not a key, but two keys are a kind word and the code: the later one.
    ASSERT_TRUE(cache.FindQuoteEx("a2401&a2405"));
    EXPECT_EQ(+cache.FindQuoteEx("a2401&a2405")->BuyPrice, 2);
    EXPECT_EQ(+cache.FindQuoteEx("A2401&A2405")->BuyPrice, 2);
    EXPECT_EQ(+cache.FindQuoteEx("b1&b2")->BuyPrice, 5);
    // An exact key wins over the scan for kind words, although the SPC record was stored later.
    EXPECT_EQ(+cache.FindQuoteEx("SP a2401&a2405")->BuyPrice, 1);
    EXPECT_FALSE(cache.FindQuoteEx("a2401&a24"));  // contained in every key above
    EXPECT_FALSE(cache.FindQuoteEx("2401&a2405")); // likewise
    EXPECT_FALSE(cache.FindQuoteEx("b1"));         // no "&": exact keys only

    // A newer record of an existing key keeps its place in the list.
    cache.StoreArbiQuote(combination("SP a2401&a2405", 6));
    // Had the new store moved the record to the end of the list, this would give 6.
    EXPECT_EQ(+cache.FindQuoteEx("a2401&a2405")->BuyPrice, 2);
    EXPECT_EQ(+cache.FindArbiQuote("sp A2401&a2405")->BuyPrice, 6);
}

TEST(HqCache, ConcurrentStoresAndReadsSeeWholeRecords) {
    THqCache cache;
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 1; i <= 20000; ++i)
            cache.StoreQuote(quote("cu2401", {double(i), double(i), i, double(i), i}));
        stop = true;
    });
    int reads = 0;
    // The second condition forces at least one pass when the writer finishes before the loop
    // starts.
    while (!stop || reads == 0) {
        if (const auto q = cache.FindQuote("cu2401")) {
            ASSERT_EQ(+q->CurrentPrice, +q->SellPrice1);
            ASSERT_EQ(+q->BuyAmount1, +q->SellAmount1);
        }
        ++reads;
    }
    // Joining first guarantees that the last store, i = 20000, is visible to the final check.
    writer.join();
    EXPECT_EQ(+cache.FindQuote("cu2401")->BuyAmount1, 20000);
}
