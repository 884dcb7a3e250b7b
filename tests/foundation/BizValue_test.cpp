// Conversions of packet values: locale-free, 64-bit integers, no number from junk.
#include "foundation/BizValue.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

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

// Numbers in the forms cells carry are read without the general parser: every such text
// must still give exactly the general parser's value, and every other text its verdict.
TEST(BizValue, NumberTextsReadAsTheGeneralParserReadsThem) {
    std::mt19937_64 random(2024);
    const char alphabet[] = "0123456789-.+e 0099";
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        const int length = int(random() % 22);
        for (int j = 0; j < length; ++j)
            text += (random() % 4 == 0) ? alphabet[random() % (sizeof alphabet - 1)] : char('0' + random() % 10);
        if (random() % 3 == 0 && text.size() > 2)
            text[random() % text.size()] = '.';
        const QByteArrayView view(text.data(), qsizetype(text.size()));

        double expectedDouble = 0;
        const auto [dEnd, dEc] =
            std::from_chars(text.data(), text.data() + text.size(), expectedDouble, std::chars_format::general);
        const bool doubleOk =
            !text.empty() && dEc == std::errc() && dEnd == text.data() + text.size() && std::isfinite(expectedDouble);
        double gotDouble = 0;
        const bool plainText = text.find_first_of("+e ") == std::string::npos;
        if (plainText) {
            ASSERT_EQ(biz_text::parseDouble(view, gotDouble), doubleOk) << text;
            if (doubleOk)
                ASSERT_EQ(std::signbit(gotDouble) ? -gotDouble : gotDouble,
                          std::signbit(expectedDouble) ? -expectedDouble : expectedDouble)
                    << text;
        }

        std::int64_t expectedInt = 0;
        const auto [iEnd, iEc] = std::from_chars(text.data(), text.data() + text.size(), expectedInt, 10);
        const bool intOk = !text.empty() && iEc == std::errc() && iEnd == text.data() + text.size();
        std::int64_t gotInt = 0;
        if (plainText) {
            ASSERT_EQ(biz_text::parseInt64(view, gotInt), intOk) << text;
            if (intOk)
                ASSERT_EQ(gotInt, expectedInt) << text;
        }
    }
}

// Fixed-point printing takes a short way for values of ordinary size: it must give the
// text "%.*f" gives, near halves and signs of zero included.
TEST(BizValue, FixedPrintingMatchesTheExactConversion) {
    std::mt19937_64 random(7);
    const auto check = [](double v, int scale) {
        char got[biz_text::kMaxFixed];
        char expected[biz_text::kMaxFixed];
        const int n = biz_text::formatFixedTo(got, v, scale);
        const auto res = std::to_chars(expected, expected + sizeof expected, v, std::chars_format::fixed, scale);
        ASSERT_EQ(std::string(got, std::size_t(n)), std::string(expected, res.ptr))
            << v << " scale " << scale;
    };
    const double fixed[] = {0.0, -0.0, 0.125, 2.675, 1.005, -0.001, -0.5, 0.5, 1.5, 2.5, 12.5, 3456.75,
                            1e12, -1e12, 1099511627775.5, 1e-7, 999.995, 0.045, 1e300, -123456.785};
    for (double v : fixed) {
        for (int scale = 0; scale <= 16; ++scale)
            check(v, scale);
    }
    for (int i = 0; i < 200000; ++i) {
        const int scale = int(random() % 8);
        const double units = double(std::int64_t(random() % 2000000001) - 1000000000);
        // Values a cent, a half-cent or a random fraction from a whole number.
        const double v = random() % 2 ? units / std::pow(10.0, double(random() % 6))
                                      : (units + double(random() % 1000) / 1000.0) / 100.0;
        check(v, scale);
    }
}

// Units printed as decimal text: the digits of the whole number with the point placed
// scale digits from the right, a zero before it when there are too few.
TEST(BizValue, UnitsPrintWithExactlyTheirDecimals) {
    const auto expected = [](bool negative, std::uint64_t units, int scale) {
        std::string digits = std::to_string(units);
        if (int(digits.size()) <= scale)
            digits.insert(0, std::size_t(scale + 1) - digits.size(), '0');
        if (scale > 0)
            digits.insert(digits.size() - std::size_t(scale), ".");
        return (negative ? "-" : "") + digits;
    };
    const auto check = [&](bool negative, std::uint64_t units, int scale) {
        // The printer may use its whole room as scratch, never a byte past it.
        char got[biz_text::kMaxUnits + 8];
        std::memset(got, '#', sizeof got);
        const int n = biz_text::formatUnitsTo(got, negative, units, scale);
        ASSERT_EQ(std::string(got, std::size_t(n)), expected(negative, units, scale)) << units << " scale " << scale;
        ASSERT_EQ(std::string(got + biz_text::kMaxUnits, 8), "########") << units << " scale " << scale;
    };
    const std::uint64_t fixed[] = {0, 1, 9, 10, 99, 100, 101, 351250, 999999999, 1000000000,
                                   9999999999999999999ull, 10000000000000000000ull, ~std::uint64_t{0}};
    for (std::uint64_t units : fixed) {
        for (int scale = 0; scale <= biz_text::kMaxUnitsScale; ++scale) {
            check(false, units, scale);
            check(true, units, scale);
        }
    }
    // Every digit count on both sides of where the printer changes its way (8 and 16
    // digits in all, the point inside or before them).
    std::uint64_t power = 1;
    for (int digits = 1; digits <= 20; ++digits) {
        for (std::uint64_t units : {power - 1, power, power + 1, power * 5 - 1}) {
            for (int scale = 0; scale <= biz_text::kMaxUnitsScale; ++scale) {
                check(false, units, scale);
                check(true, units, scale);
            }
        }
        if (digits < 20)
            power *= 10;
    }
    std::mt19937_64 random(11);
    for (int i = 0; i < 100000; ++i)
        check(random() % 2, random() >> (random() % 64), int(random() % (biz_text::kMaxUnitsScale + 1)));
}

TEST(BizValue, IntegersPrintAsTheirShortestDecimalText) {
    const auto check = [](std::int64_t v) {
        char got[biz_text::kMaxInt64 + 8];
        std::memset(got, '#', sizeof got);
        char expected[biz_text::kMaxInt64];
        const int n = biz_text::formatInt64To(got, v);
        const auto res = std::to_chars(expected, expected + sizeof expected, v);
        ASSERT_EQ(std::string(got, std::size_t(n)), std::string(expected, res.ptr)) << v;
        ASSERT_EQ(std::string(got + biz_text::kMaxInt64, 8), "########") << v;
    };
    std::int64_t power = 1;
    for (int i = 0; i <= 18; ++i) {
        for (std::int64_t v : {power - 1, power, power + 1})
            for (std::int64_t sign : {1, -1})
                check(v * sign);
        if (i < 18)
            power *= 10;
    }
    check(std::numeric_limits<std::int64_t>::min());
    check(std::numeric_limits<std::int64_t>::max());
    std::mt19937_64 random(3);
    for (int i = 0; i < 100000; ++i)
        check(std::int64_t(random()) >> (random() % 64));
}

// A writer's field copies small texts into storage of its own and reuses it row after
// row; a copy someone took of the previous value must not change with the next one.
TEST(BizValue, AnOwnedAssignmentIsTheValueAndLeavesEarlierCopiesAlone) {
    const BizValue values[] = {BizValue(),
                               BizValue::null(),
                               BizValue(42),
                               BizValue(2.5),
                               BizValue(QString::fromUtf8("买入开仓 IF2506")),
                               BizValue::text(QByteArray()),
                               BizValue::text(""),
                               BizValue::text(QByteArray(BizValue::kOwnedBytes + 1, 'L')),
                               BizValue::bytes(QByteArray("\0\1\2", 3)),
                               BizValue(QString("short")),
                               BizValue(7)};
    BizValue field;
    for (const BizValue& v : values) {
        field.assignOwned(v);
        EXPECT_EQ(field, v) << v.toString().toStdString();
        EXPECT_EQ(field.kind(), v.kind());
        EXPECT_EQ(field.toText(), v.toText());
        const BizValue copy = field; // as GetValue hands it out: it shares the field's storage
        field.assignOwned(BizValue(QString("next")));
        EXPECT_EQ(copy, v) << "a copy changed with the next value";
        EXPECT_EQ(field, BizValue(QString("next")));
    }
}

} // namespace

// A number cell shown as its own bytes must read exactly as the parse-and-print path
// gives it; every text the check accepts is compared with that path, and the forms the
// writers send must be accepted (else the fast path would never run).
TEST(BizWrittenForm, AcceptedTextsAreExactlyWhatTheirNumberIsWrittenAs) {
    const auto viaNumber = [](const QByteArray& text, bool whole) {
        if (whole) {
            std::int64_t v = 0;
            return biz_text::parseInt64(text, v) ? biz_text::formatInt64(v) : QByteArray("0");
        }
        double d = 0;
        return biz_text::parseDouble(text, d) ? biz_text::formatGeneral(d) : QByteArray("0");
    };
    struct Case {
        const char* text;
        bool whole;
        bool accepted;
    };
    const Case cases[] = {
        {"0", true, true},           {"-0", true, false},          {"007", true, false},
        {"3000000007", true, true},  {"-42", true, true},          {"999999999999999999", true, true},
        {"9223372036854775807", true, false}, {"", true, false},   {" 5", true, false},
        {"+5", true, false},         {"5.0", true, false},         {"0", false, true},
        {"-0", false, false},        {"3456.75", false, true},     {"3456.50", false, false},
        {"3456.", false, false},     {".5", false, false},         {"-0.5", false, true},
        {"0.0001", false, true},     {"0.00001", false, false},    {"1e5", false, false},
        {"123456789012345", false, true}, {"1234567890123456", false, false},
        {"12345678.1234567", false, true}, {"12345678.12345678", false, false},
        {"0.000123456789012345", false, true}, {"0.0001234567890123456", false, false},
        {"-", false, false},         {"-.", false, false},         {"1.2.3", false, false},
    };
    // Fixed places as a v2 writer sends them: the zeros that end the fraction go.
    const std::pair<const char*, const char*> fixedPlaces[] = {
        {"3456.50", "3456.5"}, {"3457.00", "3457"}, {"-0.50", "-0.5"}, {"100", "100"}, {"0.000", "0"}};
    for (const auto& [text, shown] : fixedPlaces) {
        QByteArrayView written;
        ASSERT_TRUE(biz_text::writtenFormOf(QByteArrayView(text), false, written)) << text;
        EXPECT_EQ(written.toByteArray(), QByteArray(shown));
        EXPECT_EQ(viaNumber(QByteArray(text), false), QByteArray(shown));
    }
    QByteArrayView none;
    EXPECT_FALSE(biz_text::writtenFormOf(QByteArrayView("-0.00"), false, none)); // printed "-0"
    for (const Case& c : cases) {
        const QByteArray text(c.text);
        EXPECT_EQ(biz_text::isWrittenForm(text, c.whole), c.accepted) << c.text << " whole " << c.whole;
        if (biz_text::isWrittenForm(text, c.whole)) {
            EXPECT_EQ(viaNumber(text, c.whole), text) << c.text;
        }
    }
    // Many shapes of decimals: whatever is accepted reads back as itself.
    std::uint64_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return unsigned(seed >> 33);
    };
    int accepted = 0;
    for (int i = 0; i < 200000; ++i) {
        QByteArray text;
        if (next() % 4 == 0)
            text += '-';
        const int intDigits = int(next() % 18);
        for (int d = 0; d < intDigits; ++d)
            text += char('0' + next() % 10);
        if (intDigits == 0 || next() % 3 != 0) {
            if (intDigits == 0)
                text += '0';
            text += '.';
            const int fracDigits = int(next() % 18);
            for (int d = 0; d < fracDigits; ++d)
                text += char('0' + (next() % 5 == 0 ? 0 : next() % 10));
        }
        for (bool whole : {false, true}) {
            if (biz_text::isWrittenForm(text, whole)) {
                ++accepted;
                ASSERT_EQ(viaNumber(text, whole), text) << text.constData() << " whole " << whole;
            }
            QByteArrayView written;
            if (biz_text::writtenFormOf(text, whole, written)) {
                ++accepted;
                ASSERT_EQ(viaNumber(text, whole), written.toByteArray()) << text.constData() << " whole " << whole;
            }
        }
    }
    EXPECT_GT(accepted, 10000);
}
