// Amounts typed by the user as exact cents, and the query rate limit on a monotonic clock.

#include "foundation/MoneyText.h"
#include "foundation/QueryRateLimit.h"

#include <gtest/gtest.h>

namespace {

// A missing digit on one side of the point counts as zero, so ".5" is 50 and "5." is 500. Outer
// blanks are dropped, but a third decimal is refused, not rounded.
TEST(MoneyText, OnlyPlainDecimalTextIsAnAmount) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> cents;
    } cases[] = {
        {"1000", 100000},   {" 1000.5 ", 100050}, {"0.01", 1},          {".5", 50},
        {"5.", 500},        {"007", 700},         {"999999999999.99", 99999999999999},
        {"", std::nullopt}, {".", std::nullopt},  {"1e5", std::nullopt}, {"-3", std::nullopt},
        {"+3", std::nullopt}, {"1,000", std::nullopt}, {"1.234", std::nullopt}, {"1.2.3", std::nullopt},
        {"0x10", std::nullopt}, {"1 000", std::nullopt}, {"inf", std::nullopt}, {"１０", std::nullopt},
        {"1000000000000", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(money_text::ParseCents(QString::fromUtf8(c.text)), c.cents) << c.text;
}

TEST(MoneyText, CentsPrintWithTwoDecimals) {
    EXPECT_EQ(money_text::CentsText(100050), "1000.50");
    EXPECT_EQ(money_text::CentsText(7), "0.07");
    EXPECT_EQ(money_text::CentsText(-150), "-1.50");
}

TEST(QueryRateLimit, IntervalMeasuredOnTheMonotonicClockOnly) {
    // 86'395'000 ms is five seconds before 86'400'000, the length of a day, so the interval ends
    // exactly on a midnight.
    qint64 now = 86'395'000; // the steady clock knows no midnight: nothing changes at one
    // The lambda captures now by reference, so each addition below moves the clock the limit
    // reads.
    QueryRateLimit limit(5000, [&] { return now; });
    EXPECT_TRUE(limit.TryAccept());
    now += 3000;
    EXPECT_FALSE(limit.TryAccept());
    now += 1999;
    EXPECT_FALSE(limit.Allowed());
    // 3000 + 1999 + 1 = 5000: the bound is inclusive, and the refused try at 3000 did not restart
    // the interval.
    now += 1;
    EXPECT_TRUE(limit.TryAccept());
    now += 6000;
    EXPECT_TRUE(limit.Allowed());
    limit.Reset();
    EXPECT_TRUE(limit.Allowed());
}

} // namespace
