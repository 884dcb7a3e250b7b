/*
 * Checks the conversions between TColor numbers, their text form and QColor, including names in
 * upper case, decimal text and input that cannot be read.
 */
#include "foundation/ui/uColorText.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorText, NumbersTextsAndQColors) {
    using namespace colortext;
    EXPECT_EQ(toText(0x0000FF), "clRed");
    EXPECT_EQ(toText(0xF5F5F5), "$00F5F5F5");
    EXPECT_EQ(toText(0x123456), "$00123456");
    EXPECT_EQ(fromText("clWhite"), 0xFFFFFFu);
    EXPECT_EQ(fromText("CLMAROON"), 0x000080u);
    EXPECT_EQ(fromText("$00808080"), 0x808080u);
    EXPECT_EQ(fromText("16119285"), 0xF5F5F5u);
    EXPECT_EQ(fromText("clNoSuch"), std::nullopt);
    EXPECT_EQ(fromText("$zz"), std::nullopt);
    EXPECT_EQ(toQColor(0x000080), QColor(0x80, 0, 0)); // BGR order
    // Red sits in the low byte: 0xFF << 16 | 0x80 << 8 | 0 gives 0xFF8000.
    EXPECT_EQ(fromQColor(QColor(0, 0x80, 0xFF)), 0xFF8000u);
    EXPECT_FALSE(toQColor(0x1FFFFFFF).isValid()); // clNone has no RGB
    for (TColor c : {0x000000u, 0x00FFFFu, 0xABCDEFu})
        EXPECT_EQ(fromText(toText(c)), c);
}

} // namespace
