#include "mainwin/uPriceFormat.h"

#include <gtest/gtest.h>

namespace {

const QStringList kLines{
    "F3,SC2409,原油2409,1000,0.1,1,500,0.1,1,1",
    "F2,C2409,玉米2409,10,1,1,1000,0.08,1,2",
    "F1,SR501,白糖501,10,1,1,1000,0.08,1,%s%s%n",
    "F1,CF501,棉花501,5,5,1,1000,0.08,1,12",
    "F4,IF2409,沪深2409,300,0.2,1,20,0.12,1,1",
};

struct PriceCase {
    const char* code;
    double tick;
    double value;
    const char* shown;
};

TEST(FormatPrice, DecimalsComeFromTheTickOrTheContractsOwnLine) {
    const PriceCase cases[] = {
        {"IF2409", 0.2, 3500.26, "3500.3"},  // the tick wins: one decimal
        {"IF2409", 0.05, 3500, "3500.00"},
        {"IF2409", 1, 3500.4, "3500"},
        {"IF2409", 0.001, 1, "1.000"},
        {"C2409", 0, 2400, "2400.00"},       // its line's tenth field
        {"c2409", 0, 2400, "2400.00"},       // codes compare without case
        {"SC2409", 0, 610.5, "610.5"},       // the first line is a line like any other
        {"C240", 0, 1, "1.000"},             // not on any line: three decimals
        {"SR501", 0, 5000, "5000.000"},      // a format string in the field is never used
        {"CF501", 0, 15000, "15000.000"},    // more than 8 decimals is not a field to trust
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPriceFormat::FormatPrice(kLines, c.code, c.tick, c.value), c.shown) << c.code;
}

TEST(FormatPrice, ShortCodeNeverTakesTheDecimalsOfALongerCodeThatContainsIt) {
    const QStringList lines{"F3,SC2409,原油2409,1000,0.1,1,500,0.1,1,1", "F2,C2409,玉米2409,10,1,1,1000,0.08,1,2"};
    EXPECT_EQ(TPriceFormat::PriceDecimals(lines, "C2409", 0), 2);
}

TEST(QuoteTexts, ValuesCountsAndPercents) {
    EXPECT_EQ(TPriceFormat::FormatValue(3500.5), "3500.5");
    EXPECT_EQ(TPriceFormat::FormatValue(3500.12345), "3500.123");
    EXPECT_EQ(TPriceFormat::FormatValue(0.000001), "-");
    EXPECT_EQ(TPriceFormat::FormatValue(-12.5), "-12.5");
    EXPECT_EQ(TPriceFormat::FormatCount(0), "-");
    EXPECT_EQ(TPriceFormat::FormatCount(120), "120");
    EXPECT_EQ(TPriceFormat::FormatPercent(0, 0), "0.00%");
    EXPECT_EQ(TPriceFormat::FormatPercent(10, 0), "-");
    EXPECT_EQ(TPriceFormat::FormatPercent(35, 3500), "1.00%");
    EXPECT_EQ(TPriceFormat::FormatPercent(-10, 3000), "-0.33%");
}

TEST(QuoteTexts, CellNumbersReadWithoutTheLocale) {
    EXPECT_EQ(TPriceFormat::CellNumber("1,234.5"), 1234.5);
    EXPECT_EQ(TPriceFormat::CellNumber("-0.33%"), -0.33);
    EXPECT_EQ(TPriceFormat::CellNumber("-", 7), 7);
    EXPECT_EQ(TPriceFormat::CellNumber("abc"), 0);
    EXPECT_EQ(TPriceFormat::Thousandths(3500.1234), 3500123);
}

} // namespace
