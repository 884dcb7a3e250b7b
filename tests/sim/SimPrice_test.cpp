/*
 * Pins down the fixed-point price arithmetic: text to units of one ten-thousandth, units back to
 * text, and multiply-then-divide with rounding.
 */
#include "SimPrice.h"

#include <gtest/gtest.h>

using namespace sim;

// Four decimals are the finest that fit: 1.00010 is exactly 10001 units, while 1.00001 would need
// a tenth of a unit and is refused, not rounded.
TEST(SimPrice, ParsesExactUnits) {
    struct Case {
        const char* text;
        std::optional<Units> units;
    } cases[] = {
        {"6000", 60000000},
        {" 0.2 ", 2000},
        {"104.435", 1044350},
        {"3500.000", 35000000},
        {"0", 0},
        {"-0.25", -2500},
        {".5", 5000},
        {"7.", 70000},
        {"1.00010", 10001},
        {"1.00001", {}},
        {"", {}},
        {"abc", {}},
        {"1e3", {}},
        {"1,5", {}},
        {".", {}},
        {"-", {}},
        {"99999999999999", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseUnits(QString::fromUtf8(c.text)), c.units) << c.text;
}

TEST(SimPrice, FormatsWithDecimalsAndTrimmed) {
    EXPECT_EQ(formatUnits(1044350, 3), "104.435");
    EXPECT_EQ(formatUnits(60000000, 0), "6000");
    EXPECT_EQ(formatUnits(-2500, 2), "-0.25");
    EXPECT_EQ(formatUnits(15, 3), "0.002"); // rounds half away from zero
    EXPECT_EQ(formatUnits(-4, 3), "0.000"); // no "-0.000"
    EXPECT_EQ(formatUnitsTrimmed(2000), "0.2");
    EXPECT_EQ(formatUnitsTrimmed(10000), "1");
    EXPECT_EQ(formatUnitsTrimmed(50), "0.005");
}

TEST(SimPrice, MulDivKeepsLargeProductsExact) {
    // 3850 x 300 lots multiplier x 0.12 margin ratio: 138600.
    EXPECT_EQ(mulDiv(38500000LL * 300, 1200, kUnitScale), 1386000000LL);
    EXPECT_EQ(mulDiv(Units{4'000'000'000'000'000}, 4, 8), Units{2'000'000'000'000'000});
    // -5 x 1 / 2 is -2.5, which rounds away from zero to -3, as formatUnits does.
    EXPECT_EQ(mulDiv(-5, 1, 2), -3);
}
