/*
 * Encodes texts and raw bytes to digit strings, decodes them again and compares. A code is a
 * six-digit random prefix followed by three decimal digits per byte, and texts pass through GBK
 * first, so sizes are computed from the GBK bytes. The prefix comes from the shared random source,
 * which two tests reseed to get repeatable codes. Hand-computed codes pin the decoder on its own,
 * since a round trip would also pass if both directions changed together.
 */
#include "foundation/Cl_crypt32.h"
#include "foundation/RandomSource.h"
#include "foundation/ScramblerKeys.h"
#include "platform/Gbk.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString kMarker = QString::fromLatin1(scrambler_keys::kDecodeMarker);

QByteArray everyByte() {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    return all;
}

TEST(ClCrypt32, RoundTripsTexts) {
    const QString texts[] = {
        QString(),
        QStringLiteral("a"),
        QStringLiteral("Pass#123"),
        QStringLiteral("监控中心密钥 key"),
        QString(300, u'x') + QStringLiteral("长文本"),
    };
    for (const QString& text : texts) {
        const QString code = EncodeText(text);
        // "Pass#123" is 8 GBK bytes, so its code has 6 + 3 * 8 = 30 digits; the empty text leaves
        // the bare prefix.
        EXPECT_EQ(code.size(), 6 + 3 * gbk::encode(text).size());
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{6,}$")).match(code).hasMatch())
            << code.toStdString();
        EXPECT_EQ(DecodeText(code), text);
        EXPECT_EQ(TryDecodeText(code), std::optional<QString>(text));
    }
}

TEST(ClCrypt32, EveryByteValueAndNulRoundTrip) {
    // The explicit length 4 keeps the NULs; without it the array would end at the first one and be
    // empty.
    const QByteArray inputs[] = {everyByte(), QByteArray("\0\0a\0", 4), everyByte().repeated(3)};
    for (const QByteArray& bytes : inputs) {
        const QString code = EncodeBytes(bytes);
        ASSERT_EQ(code.size(), 6 + 3 * bytes.size());
        for (QChar c : code)
            ASSERT_TRUE(c >= u'0' && c <= u'9') << code.toStdString();
        EXPECT_EQ(DecodeBytes(code), std::optional<QByteArray>(bytes));
    }
}

TEST(ClCrypt32, PrefixIsSixDigitsAndDiffersBetweenCalls) {
    random_source::reseedForTests(7);
    const QString first = EncodeText(QStringLiteral("same"));
    const QString second = EncodeText(QStringLiteral("same"));
    EXPECT_NE(first.left(6), second.left(6));
    EXPECT_GE(first.left(6).toInt(), 100000);
    EXPECT_EQ(EncodeText(QString()).size(), 6);
}

TEST(ClCrypt32, SameSeedGivesSameCode) {
    random_source::reseedForTests(42);
    const QString first = EncodeText(QStringLiteral("abc"));
    // Seeding again rewinds the generator, so the second call draws the same prefix as the first.
    random_source::reseedForTests(42);
    EXPECT_EQ(EncodeText(QStringLiteral("abc")), first);
}

// Pinned by hand: N = 123456, multiplier (123456 * 0x2F5B + 0x0A41) | 1 mod 2^16, state
// 123456 mod 2^16 = 0xE240. "A" = 0x41 ^ 0xE2 = 0xA3 = 163.
TEST(ClCrypt32, GoldenCode) {
    EXPECT_EQ(DecodeBytes(u"123456163"), std::optional<QByteArray>("A"));
    EXPECT_EQ(DecodeBytes(u"123456163066"), std::optional<QByteArray>("AB"));
    // 999999 mod 2^16 = 0x423F, and 148 = 0x94; 0x94 ^ 0x42 = 0xD6, the first GBK byte of the
    // character.
    EXPECT_EQ(DecodeText(QStringLiteral("999999148197")), QStringLiteral("中"));
    EXPECT_EQ(DecodeBytes(u"123456"), std::optional<QByteArray>(""));
}

TEST(ClCrypt32, BadCodesGiveTheMarker) {
    const char16_t* bad[] = {
        u"",                // empty
        u"12345",           // shorter than the prefix
        u"12a456123",       // prefix not digits
        u" 12345123",       // blank in the prefix
        u"-12345123",       // sign in the prefix
        u"1234561",         // rest not whole groups
        u"12345612",        // rest not whole groups
        u"123456256",       // group above 255
        u"12345612x",       // group not digits
        u"１２３４５６123", // full-width digits
    };
    for (const char16_t* code : bad) {
        EXPECT_EQ(DecodeText(QString::fromUtf16(code)), kMarker) << QString::fromUtf16(code).toStdString();
        // DecodeText reports failure as marker text, TryDecodeText as nullopt, which no decoded
        // text can be mistaken for.
        EXPECT_EQ(TryDecodeText(QString::fromUtf16(code)), std::nullopt);
    }
}

} // namespace
