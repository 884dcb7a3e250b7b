// Conversions of packet values: locale-free, 64-bit integers, no number from junk.
#include "foundation/BizValue.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

TEST(BizValue, TextToInteger) {
    struct Case {
        const char* text;
        bool ok;
        std::int64_t value;
    };
    const Case cases[] = {
        {"12", true, 12},
        {" -12 ", true, -12},
        {"+5", true, 5},
        {"3000000001", true, 3000000001},
        {"9223372036854775807", true, 9223372036854775807},
        {"9223372036854775808", false, 0},
        {"12.5", true, 12}, // decimal text rounds half to even
        {"13.5", true, 14},
        {"", false, 0},
        {"abc", false, 0},
        {"1x", false, 0},
        {"--1", false, 0},
        {"+-1", false, 0},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(BizValue(c.text).toInt64(&ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(BizValue, TextToDoubleRefusesNonFinite) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"12.50", true, 12.5}, {"1e3", true, 1000}, {" -0.5", true, -0.5}, {"nan", false, 0},
        {"inf", false, 0},     {"1e999", false, 0}, {"1,5", false, 0},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(BizValue(c.text).toDouble(&ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(BizValue, PrintingIgnoresTheUserLocale) {
    // Qt programs take the C library locale from the environment; a comma locale must not
    // reach the wire.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(biz_text::formatFixed(12.5, 2), "12.50");
    EXPECT_EQ(BizValue(0.1 + 0.2).toString(), "0.3");
    EXPECT_DOUBLE_EQ(BizValue("2.25").toDouble(), 2.25);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(BizValue, KindsAndText) {
    EXPECT_TRUE(BizValue().isUnset());
    EXPECT_TRUE(BizValue::null().isNull());
    EXPECT_EQ(BizValue(std::int64_t{3000000000}).toString(), "3000000000");
    EXPECT_EQ(BizValue(QString::fromUtf8("平仓")).toText(), QByteArray("\xc6\xbd\xb2\xd6"));
    EXPECT_EQ(BizValue::text("\xc6\xbd\xb2\xd6").toString(), QString::fromUtf8("平仓"));
    EXPECT_EQ(BizValue::bytes("\x01\x02").toBytes(), QByteArray("\x01\x02"));
    EXPECT_TRUE(BizValue("x").toBytes().isEmpty());
    EXPECT_EQ(BizValue::null().toString(), "");
}

} // namespace
