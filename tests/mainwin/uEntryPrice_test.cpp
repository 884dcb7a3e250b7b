// Exact price arithmetic of the entry panel and the field order of [EntrustOrder].

#include "mainwin/uEntryPrice.h"
#include "mainwin/uRCSetEntrustOrder.h"

#include <gtest/gtest.h>

namespace {

using namespace EntryPrice;

TEST(EntryPrice, ParsesPlainDecimalsOnly) {
    // Prices are whole millionths, so 3.25 is 3,250,000 and a seventh decimal, as in "1.0000001",
    // cannot be held and is refused.
    EXPECT_EQ(Parse("3.25"), 3'250'000);
    EXPECT_EQ(Parse(" 0.005 "), 5'000);
    EXPECT_EQ(Parse("99999999"), kSystemLimit);
    EXPECT_EQ(Parse(".5"), 500'000);
    for (const char* bad : {"", "-1", "1e3", "1.2.3", "abc", ".", "1.0000001", "+1"})
        EXPECT_FALSE(Parse(bad)) << bad;
}

TEST(EntryPrice, FormatsShortest) {
    EXPECT_EQ(Format(3'200'000), "3.2");
    EXPECT_EQ(Format(0), "0");
    EXPECT_EQ(Format(5'000), "0.005");
    EXPECT_EQ(Format(99'999'999 * kScale), "99999999");
}

TEST(EntryPrice, SnapsToTheTickAndRefusesWhatDoesNotFit) {
    const Units tick = *TickOfTag(200); // 0.2
    // 3.25 is 16.25 ticks of 0.2 and goes to 16 ticks, 3.2; 3.3 is 16.5 ticks and goes to 17, 3.4.
    EXPECT_EQ(Snap(*Parse("3.25"), tick), *Parse("3.2"));
    EXPECT_EQ(Snap(*Parse("3.3"), tick), *Parse("3.4")); // halfway goes up
    EXPECT_FALSE(Snap(*Parse("99999999"), *TickOfTag(5)));
    EXPECT_FALSE(TickOfTag(0));
}

TEST(EntryPrice, StepsDownToZeroButNotBelowTheFloor) {
    const Units tick = *TickOfTag(200);
    // 0.1 less a tick of 0.2 would be negative, so the step stops at 0. The next price, 0.0001, is
    // already under the floor and stays as it is.
    EXPECT_EQ(StepDown(*Parse("0.1"), tick), 0);
    EXPECT_EQ(StepDown(*Parse("0.0001"), tick), *Parse("0.0001"));
    EXPECT_EQ(StepUp(*Parse("3.2"), tick), *Parse("3.4"));
}

TEST(EntryPrice, AmountsFromOneUp) {
    EXPECT_EQ(ParseAmount("12"), 12);
    // 3000000000 is all digits but exceeds the signed 32-bit maximum of 2147483647, so it is
    // refused and not wrapped.
    for (const char* bad : {"", "0", "-3", "1.5", "abc", "99999999999", "3000000000"})
        EXPECT_FALSE(ParseAmount(bad)) << bad;
}

TEST(FieldOrder, WordsGiveDigitsAndAnythingElseTheDefault) {
    EXPECT_EQ(TSetEntrustOrder::FieldOrderDigits("合约|买卖|开平|价格|数量|"), "12345");
    // Each digit is the word's place in the default order: price is 4 and amount 5, so putting
    // them first gives "45123".
    EXPECT_EQ(TSetEntrustOrder::FieldOrderDigits("价格|数量|合约|买卖|开平|"), "45123");
    EXPECT_EQ(TSetEntrustOrder::FieldOrderDigits("价格|数量|合约|买卖|价格|"), "12345"); // repeated
    EXPECT_EQ(TSetEntrustOrder::FieldOrderDigits("价格|数量|合约|买卖|报价|"), "12345"); // unknown
    EXPECT_EQ(TSetEntrustOrder::FieldOrderDigits("价格|数量|"), "12345");
    EXPECT_EQ(TSetEntrustOrder::FieldOrderDigits(""), "12345");
}

} // namespace
