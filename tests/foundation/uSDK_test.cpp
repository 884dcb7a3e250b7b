/*
 * Pins the results of the static helpers of TToolKit: password rating, date and money formatting,
 * text splitting, machine queries and a reversible scrambler that turns bytes into capital
 * letters. Most tests walk a local table of inputs and expected results, and stream the input into
 * the failure message where the values alone would not tell the row. The machine queries are
 * compared with system_info, since their results differ between computers. The scrambler tests
 * build on each other: round trips show that both directions agree, fixed outputs pin the format
 * itself, and malformed texts show what the reverse direction refuses.
 */
#include "foundation/uSDK.h"
#include "platform/Gbk.h"
#include "platform/SystemInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Below six characters the rating is 1 whatever the mix, so "Ab1#x" gets 1. From six on it counts
// the kinds present (capitals, small letters, digits, anything else) and stops at 3: "ABCdef" has
// two kinds and gets 2, while "Abcd1#" has four and still gets 3. A blank counts as the fourth
// kind, which lifts "abc 12" to 3.
TEST(ToolKit, PasswordStrength) {
    const struct {
        const char* password;
        int strength;
    } cases[] = {
        {"abc123", 2}, {"abcdef", 1}, {"Abc12#", 3}, {"A1", 1},     {"Ab1#x", 1},
        {"ABCDEF", 1}, {"ABCdef", 2}, {"abc 12", 3}, {"Abcd1#", 3}, {"######", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TToolKit::PasswordStrength(QString::fromLatin1(c.password)), c.strength) << c.password;
    // Characters outside ASCII fall into the "anything else" kind, so this text has three kinds.
    EXPECT_EQ(TToolKit::PasswordStrength(QStringLiteral("密码abc12")), 3);
}

TEST(ToolKit, DaysInMonth) {
    // The day within the month must not matter; only year and month decide.
    EXPECT_EQ(TToolKit::DaysInMonth(QDate(2012, 2, 10)), 29);
    EXPECT_EQ(TToolKit::DaysInMonth(QDate(2011, 2, 1)), 28);
    EXPECT_EQ(TToolKit::DaysInMonth(QDate(2000, 2, 1)), 29);
    // Century years are leap years only when divisible by 400, hence 29 days for 2000 but 28 for
    // 1900.
    EXPECT_EQ(TToolKit::DaysInMonth(QDate(1900, 2, 1)), 28);
    EXPECT_EQ(TToolKit::DaysInMonth(QDate(2011, 4, 30)), 30);
    EXPECT_EQ(TToolKit::DaysInMonth(QDate(2011, 12, 31)), 31);
    // An invalid date yields 0 instead of a month length.
    EXPECT_EQ(TToolKit::DaysInMonth(QDate()), 0);
}

// The fill is put in front as a whole until the length is reached, so a longer fill can overshoot:
// "x" with "ab" and length 4 grows to "abx" (3), then "ababx" (5), and is not cut back. A text
// that is already too long keeps its first characters, "1234" becoming "123". An empty fill means
// blanks.
TEST(ToolKit, PadLeft) {
    const struct {
        const char* text;
        const char* fill;
        int length;
        const char* expected;
    } cases[] = {
        {"7", "0", 3, "007"},   {"1234", "0", 3, "123"}, {"ab", "", 4, "  ab"},
        {"abc", "0", 3, "abc"}, {"x", "ab", 4, "ababx"}, {"abc", "0", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TToolKit::PadLeft(QString::fromLatin1(c.text), QString::fromLatin1(c.fill), c.length),
                  QString::fromLatin1(c.expected))
            << c.text << " " << c.length;
}

// Halves round away from zero as written in decimal, not as stored in binary: 1.005 is held
// slightly below its decimal value, yet must give "1.01". The sign of a tiny negative amount
// survives at -0.004 but is dropped at -0.000001, so both rows are needed to hold that boundary.
TEST(ToolKit, FormatMoney) {
    const struct {
        double amount;
        const char* expected;
    } cases[] = {
        {1234567.891, "1,234,567.89"},
        {-0.004, "-0.00"},
        {-0.000001, "0.00"},
        {0, "0.00"},
        {123, "123.00"},
        {1000, "1,000.00"},
        {-1234.5, "-1,234.50"},
        {999.995, "1,000.00"},
        {1.005, "1.01"},
        {0.125, "0.13"},
        {-2.675, "-2.68"},
        {1e15, "1,000,000,000,000,000.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TToolKit::FormatMoney(c.amount), QString::fromLatin1(c.expected)) << c.amount;
}

// Runs of zeros collapse into one 零, as in 1001, and a zero in the units place before the jiao is
// spoken too, as in 10.5. 整 closes an amount without fen. Amounts that come to nothing give a bare
// 零 without a sign; -0.005 belongs here, although FormatMoney rounds halves away from zero.
// 100000000000 is still spelled out, while 123456789012 already falls back to digits.
TEST(ToolKit, AmountToChineseCapital) {
    const struct {
        double amount;
        const char* expected;
    } cases[] = {
        {1.05, "壹元零伍分"},
        {100, "壹佰元整"},
        {105000000, "壹亿零伍佰万元整"},
        {-3.2, "负叁元贰角整"},
        {0.001, "零"},
        {-0.005, "零"},
        {0.01, "壹分"},
        {0.5, "伍角整"},
        {10.5, "壹拾元零伍角整"},
        {1001, "壹仟零壹元整"},
        {1234567.89, "壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分"},
        {100000000000.0, "壹仟亿元整"},
        {12345678901.23, "壹佰贰拾叁亿肆仟伍佰陆拾柒万捌仟玖佰零壹元贰角叁分"},
        // Beyond the range: digits, and the sign kept.
        {123456789012.0, "123,456,789,012.00"},
        {-123456789012.0, "-123,456,789,012.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TToolKit::AmountToChineseCapital(c.amount), QString::fromUtf8(c.expected)) << c.amount;
}

// Fields count from 0. An index past the end or below 0 gives an empty text, the same result as an
// empty field, so callers cannot tell the two apart.
TEST(ToolKit, GetDelimitedField) {
    const struct {
        const char* text;
        int n;
        char separator;
        const char* expected;
    } cases[] = {
        {"a,b,c", 1, ',', "b"}, {"a,b,c", 3, ',', ""}, {"a,b,c", 0, ',', "a"},
        {"a,b,c", 2, ',', "c"}, {"a,,c", 1, ',', ""},  {"a#b#", 2, '#', ""},
        {"", 0, ',', ""},       {"a,b", -1, ',', ""},  {"a&1&2", 2, '&', "2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TToolKit::GetDelimitedField(QString::fromLatin1(c.text), c.n, QLatin1Char(c.separator)),
                  QString::fromLatin1(c.expected))
            << c.text << " " << c.n;
}

// The text to look for comes first, the text to search second. Matches may overlap: "aa" starts at
// positions 0, 1 and 2 of "aaaa", which makes 3. An empty search text counts as 0.
TEST(ToolKit, CountSubStr) {
    EXPECT_EQ(TToolKit::CountSubStr(QStringLiteral("aa"), QStringLiteral("aaaa")), 3);
    EXPECT_EQ(TToolKit::CountSubStr(QStringLiteral("#"), QStringLiteral("a#b#c#")), 3);
    EXPECT_EQ(TToolKit::CountSubStr(QStringLiteral("x"), QStringLiteral("abc")), 0);
    EXPECT_EQ(TToolKit::CountSubStr(QString(), QStringLiteral("abc")), 0);
    EXPECT_EQ(TToolKit::CountSubStr(QStringLiteral("abcd"), QStringLiteral("abc")), 0);
}

// The number is padded to eight digits and cut after the fourth and sixth, without any check that
// it is a real date: 10101 becomes 00010101 and then "0001-01-01".
TEST(ToolKit, FormatIntDate) {
    EXPECT_EQ(TToolKit::FormatIntDate(20110915), QLatin1String("2011-09-15"));
    EXPECT_EQ(TToolKit::FormatIntDate(0), QLatin1String("0000-00-00"));
    EXPECT_EQ(TToolKit::FormatIntDate(10101), QLatin1String("0001-01-01"));
    EXPECT_EQ(TToolKit::FormatIntDate(-20110915), QLatin1String("-2011-09-15"));
    // The magnitude of INT_MIN does not fit in an int, so negating it as an int would overflow.
    // Its ten digits leave four for the last part.
    EXPECT_EQ(TToolKit::FormatIntDate(INT_MIN), QLatin1String("-2147-48-3648"));
}

// Replacement runs once from left to right and does not look again at inserted text; otherwise "-"
// to "--" would never end. In "aaa" the first two letters are taken, leaving "ba". An empty search
// text changes nothing.
TEST(ToolKit, ReplaceAll) {
    EXPECT_EQ(TToolKit::ReplaceAll(QStringLiteral("a-b-c"), QStringLiteral("-"), QStringLiteral("--")),
              QLatin1String("a--b--c"));
    EXPECT_EQ(TToolKit::ReplaceAll(QStringLiteral("aaa"), QStringLiteral("aa"), QStringLiteral("b")),
              QLatin1String("ba"));
    EXPECT_EQ(TToolKit::ReplaceAll(QStringLiteral("abc"), QString(), QStringLiteral("x")),
              QLatin1String("abc"));
}

// Each row is checked in both directions. The sign is no digit for the grouping, so "-123" must
// not become "-,123".
TEST(ToolKit, ThousandsSeparators) {
    const struct {
        const char* digits;
        const char* grouped;
    } cases[] = {
        {"1234567", "1,234,567"},   {"123", "123"},   {"1234", "1,234"},     {"", ""},
        {"-1234567", "-1,234,567"}, {"-123", "-123"}, {"123456", "123,456"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TToolKit::InsertThousandsSeparators(QString::fromLatin1(c.digits)),
                  QString::fromLatin1(c.grouped));
        EXPECT_EQ(TToolKit::RemoveThousandsSeparators(QString::fromLatin1(c.grouped)),
                  QString::fromLatin1(c.digits));
    }
}

TEST(ToolKit, ZeroFill) {
    char record[8];
    // The two bytes behind the filled length keep their 'x', which shows that nothing is written
    // past it.
    std::memset(record, 'x', sizeof record);
    TToolKit::ZeroFill(record, 6);
    EXPECT_EQ(QByteArray(record, 8), QByteArray("\0\0\0\0\0\0xx", 8));
}

TEST(ToolKit, GetMacAddressFormatsTheAdapterAddress) {
    const QByteArray address = system_info::adapterAddress();
    const QString text = TToolKit::GetMacAddress(QStringLiteral("-"));
    // A machine without a usable adapter address is a valid case: the text must then be empty, not
    // a row of zeros or separators.
    if (address.isEmpty()) {
        EXPECT_TRUE(text.isEmpty());
        return;
    }
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9A-F]{2}-){5}[0-9A-F]{2}$")).match(text).hasMatch())
        << text.toStdString();
    // With an empty separator the result is the plain run of capital hex digits.
    EXPECT_EQ(TToolKit::GetMacAddress(QString()), QString::fromLatin1(address.toHex()).toUpper());
}

TEST(ToolKit, GetFileVersion) {
    // This test program carries its own note (tests/foundation/CMakeLists.txt).
    EXPECT_EQ(TToolKit::GetFileVersion(QCoreApplication::applicationFilePath()), QLatin1String("3.4.5.6"));
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.txt");
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no version here");
    // Closing flushes the text to disk before the version lookup opens the file by its path.
    f.close();
    EXPECT_EQ(TToolKit::GetFileVersion(plain), QLatin1String("1.0.0.0"));
    EXPECT_EQ(TToolKit::GetFileVersion(dir.filePath("missing")), QLatin1String("1.0.0.0"));
    EXPECT_EQ(TToolKit::GetFileVersion(QString()), QLatin1String("1.0.0.0"));
}

// The name is compared with system_info rather than a literal, so the test holds on different
// systems.
TEST(ToolKit, WindowsVersionNameIsTheOsName) {
    EXPECT_EQ(TToolKit::GetWindowsVersionName(), system_info::osName());
    EXPECT_FALSE(TToolKit::GetWindowsVersionName().isEmpty());
}

// ---- the text scrambler ----

QByteArray everyByte() {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    return all;
}

bool onlyCapitals(QByteArrayView text) {
    for (char c : text)
        if (c < 'A' || c > 'Z')
            return false;
    return true;
}

TEST(Scrambler, RoundTripsEveryByteValue) {
    // Each byte value at the start (fixed key) and after every other byte (varied keys).
    QByteArray inputs[257];
    for (int b = 0; b < 256; ++b)
        inputs[b] = QByteArray(1, static_cast<char>(b)) + everyByte();
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    inputs[256] = QByteArray("\0a\0\0b", 5);
    for (const QByteArray& bytes : inputs) {
        const QByteArray scrambled = TToolKit::ScrambleBytes(bytes);
        // One byte becomes exactly two letters. The ASSERT forms stop at the first bad input
        // instead of flooding the log.
        ASSERT_EQ(scrambled.size(), 2 * bytes.size());
        ASSERT_TRUE(onlyCapitals(scrambled));
        ASSERT_EQ(TToolKit::UnscrambleBytes(scrambled), std::optional<QByteArray>(bytes));
    }
}

TEST(Scrambler, RoundTripsGbkText) {
    const QString texts[] = {QString(), QStringLiteral("a"), QStringLiteral("行情服务器#1#127.0.0.1#8000#"),
                             QStringLiteral("程序启动"), QString(600, u'中')};
    for (const QString& text : texts) {
        const QString scrambled = TToolKit::ScrambleText(text);
        // The length follows the GBK bytes, not the characters: 600 times 中 is 1200 bytes and so
        // 2400 letters.
        EXPECT_EQ(scrambled.size(), 2 * gbk::byteLength(text));
        bool ok = false;
        EXPECT_EQ(TToolKit::UnscrambleText(scrambled, &ok), text);
        EXPECT_TRUE(ok);
    }
}

// Pinned by hand from the constants: seed 0x6A3D, state = (byte + state) * 0x9E37 + 0x3C5B.
TEST(Scrambler, GoldenForms) {
    // Worked through: 'a' (0x61) xor the high state byte 0x6A is 11 = 0 * 26 + 11, written "AL".
    // The scrambled 11, not the 'a', feeds the next state, 0x81D3 in 16 bits; 'b' (0x62) xor 0x81
    // is 227 = 8 * 26 + 19, "IT". Changing a constant or the feedback makes texts scrambled
    // earlier unreadable.
    EXPECT_EQ(TToolKit::ScrambleText(QStringLiteral("abc")), QLatin1String("ALITHQ"));
    EXPECT_EQ(TToolKit::ScrambleBytes(QByteArray("\0\xff", 2)), QByteArray("ECHR"));
    EXPECT_EQ(TToolKit::ScrambleText(QStringLiteral("中")), QLatin1String("HGCB"));
}

// A lone last letter is half a pair and is dropped, but it must still be a capital: the list below
// has the same text ending in '!' refused.
TEST(Scrambler, TrailingSingleLetterIsIgnored) {
    EXPECT_EQ(TToolKit::UnscrambleText(QStringLiteral("ALITHQZ")), QLatin1String("abc"));
}

TEST(Scrambler, RejectsTextItDidNotMake) {
    const char16_t* bad[] = {
        u"alithq",   // lower case
        u"AL1THQ",   // digit
        u"ALIT HQ",  // blank
        u"ALITHQ\n", // line end
        u"KA",       // 10 * 26 = 260 > 255
        u"JW",       // 9 * 26 + 22 = 256
        u"ZZ",       // 675
        u"ALÄT",     // Latin-1 letter
        u"AL中T",    // beyond Latin-1
        u"ALITHQ!",  // trailing odd character that is no letter
    };
    for (const char16_t* text : bad) {
        // Starts as true so that the call has to clear it. An empty result alone proves nothing,
        // because an empty text also unscrambles to an empty text.
        bool ok = true;
        EXPECT_TRUE(TToolKit::UnscrambleText(QString::fromUtf16(text), &ok).isEmpty());
        EXPECT_FALSE(ok) << QString::fromUtf16(text).toStdString();
    }
    EXPECT_EQ(TToolKit::UnscrambleBytes("JV").has_value(), true); // 255 is the largest pair
}

} // namespace
