#include "platform/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>

#include <random>

namespace {

const QString kChinese = QString::fromUtf8("程序启动");  // 4 characters, 8 GBK bytes

TEST(Gbk, RoundTripsChineseAndAscii) {
    const QString text = QString::fromUtf8("F1 买入 ab");
    const QByteArray bytes = gbk::encode(text);
    EXPECT_EQ(bytes.size(), 10);
    EXPECT_EQ(gbk::decode(bytes), text);
    EXPECT_EQ(gbk::encode(kChinese).toHex(), QByteArray("b3ccd0f2c6f4b6af"));
}

TEST(Gbk, CutNeverSplitsADoubleByteCharacter) {
    struct Case {
        QString text;
        int maxBytes;
        QString expected;
    };
    const Case cases[] = {
        {QString::fromUtf8("a程序"), 2, "a"},
        {QString::fromUtf8("a程序"), 3, QString::fromUtf8("a程")},
        {QString::fromUtf8("a程序"), 4, QString::fromUtf8("a程")},
        {QString::fromUtf8("a程序"), 5, QString::fromUtf8("a程序")},
        {QString::fromUtf8("程"), 1, ""},
        {"abc", 0, ""},
        {"abc", 10, "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gbk::decode(gbk::encodeCut(c.text, c.maxBytes)), c.expected) << c.text.toStdString() << " " << c.maxBytes;
}

TEST(Gbk, FieldsAreZeroPaddedAndReadUpToWidth) {
    char field[6];
    std::memset(field, 'x', sizeof field);
    gbk::toField(field, 5, QString::fromUtf8("a程序"));
    EXPECT_EQ(QByteArray(field, 5), gbk::encode(QString::fromUtf8("a程序")));
    EXPECT_EQ(field[5], 'x') << "wrote past the field";

    gbk::toField(field, 4, QString::fromUtf8("a程序"));
    EXPECT_EQ(field[3], '\0');
    EXPECT_EQ(gbk::fromField(field, 4), QString::fromUtf8("a程"));

    const char full[3] = {'a', 'b', 'c'};  // no terminator: read stops at the width
    EXPECT_EQ(gbk::fromField(full, 3), "abc");
}

// The platform converters, as every mapping of the helper must read.
QString platformDecode(QByteArrayView bytes) {
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}
QByteArray platformEncode(const QString& text) {
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

// Regression: a lead byte at the very end was dropped, so a cut or broken text read as a
// shorter but seemingly whole one.
TEST(Gbk, LeadByteWithoutTrailAtTheEndDecodesAsReplacementCharacter) {
    const struct {
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {QByteArray("\x81"), QString(QChar::ReplacementCharacter)},
        {QByteArray("a\xfe"), QString("a") + QChar::ReplacementCharacter},
        {QByteArray("\xb3\xcc\xd0"), QString::fromUtf8("程") + QChar::ReplacementCharacter},
        {QByteArray("\xb3\xcc\xd0\xf2"), QString::fromUtf8("程序")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gbk::decode(c.bytes), c.expected) << c.bytes.toHex().constData();
        QString reused = QStringLiteral("old text");
        gbk::decodeInto(reused, c.bytes);
        EXPECT_EQ(reused, c.expected) << c.bytes.toHex().constData();
    }
}

// Regression: invisible formatting characters (soft hyphen, joiners, direction marks,
// variation selectors, the byte-order mark, ...) and unpaired surrogates vanished from
// the encoded text instead of showing as "?" like every other character GBK lacks.
TEST(Gbk, CharactersWithoutGbkFormEncodeAsQuestionMark) {
    const char16_t missing[] = {0x00AD, 0x034F, 0x061C, 0x115F, 0x17B4, 0x180B, 0x200B, 0x200D, 0x200E,
                                0x202E, 0x2060, 0x206F, 0x3164, 0xFE00, 0xFE0F, 0xFEFF, 0xFFA0, 0xFFF0,
                                0xD800, 0xDC00, 0x30FB, 0x0080, 0xFFFD};
    for (char16_t u : missing) {
        const QString text = QString("a") + QChar(u) + QString("b");
        EXPECT_EQ(gbk::encode(text), QByteArray("a?b")) << std::hex << int(u);
    }
    EXPECT_EQ(gbk::encode(QString::fromUcs4(U"x\U000E0001y")), QByteArray("x?y"));
    EXPECT_EQ(gbk::encode(QString::fromUtf8("😀")), QByteArray("?"));
}

// Every character of the basic plane encodes as the platform encodes it, and as "?"
// where the platform writes nothing.
TEST(Gbk, EncodesEveryCharacterAsThePlatform) {
    int differences = 0;
    for (char32_t u = 0; u < 0x10000; ++u) {
        if (QChar::isSurrogate(u))
            continue;
        const QString text{QChar(char16_t(u))};
        QByteArray expected = platformEncode(text);
        if (expected.isEmpty())
            expected = "?";
        if (gbk::encode(text) != expected && ++differences < 10)
            ADD_FAILURE() << std::hex << int(u);
    }
    EXPECT_EQ(differences, 0);
}

// The platform's reading of bytes, with a lead byte alone at the end read as a broken
// pair (the platform drops it): a line feed is never a trail byte.
QString expectedDecode(const QByteArray& bytes) {
    return platformDecode(bytes + "\n").chopped(1);
}

// Every two-byte sequence, and random texts heavy with lead bytes, decode as the platform
// decodes them.
TEST(Gbk, DecodesEveryByteSequenceAsThePlatform) {
    for (int lead = 0; lead < 0x100; ++lead) {
        for (int trail = 0; trail < 0x100; ++trail) {
            const QByteArray pair = QByteArray(1, char(lead)) + char(trail);
            ASSERT_EQ(gbk::decode(pair), expectedDecode(pair)) << std::hex << lead << " " << trail;
        }
    }
    std::mt19937 random(12345);
    const unsigned char picks[] = {'a', ' ', 0x01, 0x00, 0x40, 0x7f, 0x80, 0x81, 0xa1, 0xb3, 0xcc, 0xd7, 0xfe, 0xff};
    QString reused;
    for (int i = 0; i < 20000; ++i) {
        QByteArray bytes;
        const int length = int(random() % 12);
        for (int j = 0; j < length; ++j)
            bytes.append(random() % 2 ? char(picks[random() % sizeof picks]) : char(random() % 256));
        const QString expected = expectedDecode(bytes);
        ASSERT_EQ(gbk::decode(bytes), expected) << bytes.toHex().constData();
        gbk::decodeInto(reused, bytes);
        ASSERT_EQ(reused, expected) << bytes.toHex().constData();
    }
}

TEST(Gbk, DecodeIntoLeavesACopyTheCallerHoldsUntouched) {
    QString text;
    gbk::decodeInto(text, QByteArray("\xb3\xcc\xd0\xf2"));
    const QString held = text;
    gbk::decodeInto(text, QByteArray("ab"));
    EXPECT_EQ(held, QString::fromUtf8("程序"));
    EXPECT_EQ(text, "ab");
}

} // namespace
