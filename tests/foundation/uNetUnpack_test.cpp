/*
 * Splits byte records into text fields at a separator and compares the fields in order. Each
 * Unpack replaces the fields of the one before, while the separator stays set on the object, so it
 * has to be chosen before unpacking. The overload that takes a length by reference also reports
 * the length with the closing separator counted.
 */
#include "foundation/uNetUnpack.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

QStringList fieldsOf(const TNetUnpack& unpack) {
    QStringList fields;
    for (int i = 0; i < unpack.GetFieldCount(); ++i)
        fields.append(unpack.GetField(i)->GetText());
    return fields;
}

TEST(NetUnpack, SplitsRecords) {
    // A separator closes a field, so a trailing one adds no empty field: "a#b#" and "a#b" both
    // give two, and "##" gives two empty ones. An empty record still has one field. A NUL cuts its
    // field short, dropping "cd" in the seventh case. Fields are trimmed and decoded from GBK.
    const struct {
        QByteArray record;
        char separator;
        QStringList fields;
    } cases[] = {
        {"a#b#", '#', {"a", "b"}},
        {"a#b", '#', {"a", "b"}},
        {"a##b", '#', {"a", "", "b"}},
        {"", '#', {""}},
        {"#", '#', {""}},
        {"##", '#', {"", ""}},
        {"a,b,c", ',', {"a", "b", "c"}},
        {"a#b", ',', {"a#b"}},
        {QByteArray("ab\0cd#e", 7), '#', {"ab", "cd", "e"}},
        {QByteArray("ab\0", 3), '#', {"ab", ""}},
        {" x #\t y\r\n", '#', {"x", "y"}},
        {"\xd6\xd0\xce\xc4#1", '#', {QStringLiteral("中文"), "1"}},
    };
    for (const auto& c : cases) {
        TNetUnpack unpack;
        unpack.SetSeparator(c.separator);
        unpack.Unpack(c.record);
        EXPECT_EQ(fieldsOf(unpack), c.fields) << c.record.toStdString();
    }
}

TEST(NetUnpack, DefaultSeparatorIsComma) {
    TNetUnpack unpack;
    unpack.Unpack(QByteArrayView("a,b#c"));
    EXPECT_EQ(fieldsOf(unpack), QStringList({"a", "b#c"}));
}

TEST(NetUnpack, LongRecordKeepsEveryField) {
    QByteArray record;
    QStringList expected;
    for (int i = 0; i < 200; ++i) {
        const QByteArray field = QByteArray::number(i) + QByteArray(i % 7, 'z');
        record += field + '#';
        expected.append(QString::fromLatin1(field));
    }
    // The 200 fields come to 1284 bytes with their separators.
    ASSERT_GT(record.size(), 511);
    TNetUnpack unpack;
    unpack.SetSeparator('#');
    unpack.Unpack(record);
    EXPECT_EQ(fieldsOf(unpack), expected);
}

TEST(NetUnpack, LengthGrowsWhenTheSeparatorIsImplied) {
    TNetUnpack unpack;
    unpack.SetSeparator('#');
    const char record[] = {'a', '#', 'b', '#', 'X'};
    // Only "a#b" is passed, so the closing '#' is implied and the length becomes 4; with 4 passed
    // the '#' is already there and nothing is added.
    int length = 3;
    unpack.Unpack(record, length);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(fieldsOf(unpack), QStringList({"a", "b"})); // never reads past length
    length = 4;
    unpack.Unpack(record, length);
    EXPECT_EQ(length, 4);
    length = 0;
    // A null pointer is accepted with length 0 and counts as one empty field.
    unpack.Unpack(nullptr, length);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(fieldsOf(unpack), QStringList({""}));
}

TEST(NetUnpack, IndexOutsideTheFieldsGivesNothing) {
    TNetUnpack unpack;
    unpack.Unpack(QByteArrayView("a,b"));
    EXPECT_EQ(unpack.GetField(-1), nullptr);
    EXPECT_EQ(unpack.GetField(2), nullptr);
    ASSERT_NE(unpack.GetField(1), nullptr);
    unpack.Unpack(QByteArrayView("x"));
    EXPECT_EQ(unpack.GetFieldCount(), 1);
    // Index 1 was valid for the previous record; the shorter one must not leave its old field
    // reachable.
    EXPECT_EQ(unpack.GetField(1), nullptr);
    EXPECT_EQ(unpack.GetField(0)->GetText(), QLatin1String("x"));
}

} // namespace
