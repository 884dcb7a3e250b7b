#include "platform/Gbk.h"

#include <gtest/gtest.h>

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

} // namespace
