/*
 * Builds push messages by hand as zeroed byte buffers, runs them through the record readers and
 * compares the resulting fields with the values written. Because the offsets are literal numbers
 * and not taken from the record types, a field that moves or changes width makes an expectation
 * fail. Later tests turn to the boundaries: text that fills its member, a double-byte character
 * cut by the member's end, and input shorter or longer than the record. The tests share constants
 * and helpers but no mutable state, so they can run in any order.
 */
#include "comm/uPushRecords.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

// Writes hand-made bytes at an offset of a buffer.
void put(QByteArray& buffer, int offset, std::initializer_list<unsigned char> bytes) {
    // The caller must size the buffer beforehand, since indexing a QByteArray does not grow it in
    // Qt 6.
    for (unsigned char b : bytes)
        buffer[offset++] = char(b);
}

// The terminating zero is not copied. Shorter texts end only because the buffer was zero-filled,
// which lets a test fill a member completely.
void putText(QByteArray& buffer, int offset, const char* text) {
    for (; *text; ++text)
        buffer[offset++] = *text;
}

// 1.5 and -2.25 as little-endian IEEE doubles, 0x01020304 as a little-endian integer.
const std::initializer_list<unsigned char> kOnePointFive = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
const std::initializer_list<unsigned char> kMinusTwoPointTwoFive = {0, 0, 0, 0, 0, 0, 0x02, 0xC0};
// Four different bytes reveal a wrong byte order: read the other way round they would give
// 0x04030201.
const std::initializer_list<unsigned char> k0x01020304 = {0x04, 0x03, 0x02, 0x01};

} // namespace

TEST(PushRecords, QuoteFieldsSitAtTheirOffsets) {
    QByteArray raw(308, '\0');
    putText(raw, 0, "cu2401");
    put(raw, 16, kOnePointFive);             // PreSquarePrice
    put(raw, 40, kMinusTwoPointTwoFive);     // BuyPrice1
    put(raw, 48, k0x01020304);               // BuyAmount1
    put(raw, 64, {7, 0, 0, 0});              // SellAmount1
    // Four 0xFF bytes give -1 only if the field is read as signed.
    put(raw, 108, {0xFF, 0xFF, 0xFF, 0xFF}); // UnRealAmount -1
    put(raw, 120, kOnePointFive);            // UpLimitPrice
    putText(raw, 136, "F3");
    put(raw, 172, kMinusTwoPointTwoFive); // PreUnRealAmount
    put(raw, 212, kOnePointFive);         // buy level 2 price
    put(raw, 220, {9, 0, 0, 0});          // buy level 2 volume
    put(raw, 296, kMinusTwoPointTwoFive); // sell level 5 price
    put(raw, 304, {5, 0, 0, 0});          // sell level 5 volume

    const THqRecord q = readHqRecord(raw);
    EXPECT_EQ(gbk::fromField(q.Code), "cu2401");
    // EXPECT_EQ takes its arguments by reference; the unary plus hands it a temporary copy instead
    // of the field itself, which may sit unaligned, as the double at offset 212 does. Exact
    // comparison is fine because 1.5 and -2.25 have exact binary forms.
    EXPECT_EQ(+q.PreSquarePrice, 1.5);
    EXPECT_EQ(+q.BuyPrice1, -2.25);
    EXPECT_EQ(+q.BuyAmount1, 0x01020304);
    EXPECT_EQ(+q.SellAmount1, 7);
    EXPECT_EQ(+q.UnRealAmount, -1);
    EXPECT_EQ(+q.UpLimitPrice, 1.5);
    EXPECT_EQ(gbk::fromField(q.ExchType), "F3");
    EXPECT_EQ(+q.PreUnRealAmount, -2.25);
    // Level 1 has its own fields such as BuyPrice1, so the arrays start at level 2: index 0 is
    // level 2 and index 3 is level 5.
    EXPECT_EQ(+q.BuyLevel[0].Price, 1.5);
    EXPECT_EQ(+q.BuyLevel[0].Amount, 9);
    EXPECT_EQ(+q.SellLevel[3].Price, -2.25);
    EXPECT_EQ(+q.SellLevel[3].Amount, 5);
}

TEST(PushRecords, CombinationQuoteFieldsSitAtTheirOffsets) {
    QByteArray raw(128, '\0');
    putText(raw, 0, "SP a2401&a2405");
    // The type is a character code, so the byte holds '1' (0x31), not the number 1.
    raw[60] = '1';
    put(raw, 64, kOnePointFive);
    put(raw, 72, {3, 0, 0, 0});
    put(raw, 80, kMinusTwoPointTwoFive);
    put(raw, 88, k0x01020304);
    put(raw, 120, kOnePointFive);

    const TArbiHqRecord a = readArbiHqRecord(raw);
    EXPECT_EQ(gbk::fromField(a.Code), "SP a2401&a2405");
    EXPECT_EQ(+a.ArbiType, '1');
    EXPECT_EQ(+a.BuyPrice, 1.5);
    EXPECT_EQ(+a.BuyAmount, 3);
    EXPECT_EQ(+a.SellPrice, -2.25);
    EXPECT_EQ(+a.SellAmount, 0x01020304);
    EXPECT_EQ(+a.DownLimitPrice, 1.5);
}

TEST(PushRecords, ReturnsReadTheirFieldsAndGbkNames) {
    QByteArray order(248, '\0');
    put(order, 0, k0x01020304);
    // Low byte first: 0x39 + 0x30 * 256 = 57 + 12288 = 12345.
    put(order, 76, {0x39, 0x30, 0, 0}); // FundAccount 12345
    putText(order, 80, "L0001");
    put(order, 124, {10, 0, 0, 0});
    put(order, 128, {4, 0, 0, 0});
    put(order, 132, {6, 0, 0, 0});
    order[144] = '5';
    putText(order, 176, "123456789012345678901"); // full 21 bytes, no terminator
    // The 21 digits occupy offsets 176 to 196, so this byte directly follows them and would show
    // up in ConfirmNo if the text were read until a zero.
    order[197] = 'X';

    const TEntrustReturn e = readEntrustReturn(order);
    EXPECT_EQ(+e.EntrustNo, 0x01020304);
    EXPECT_EQ(+e.FundAccount, 12345);
    EXPECT_EQ(gbk::fromField(e.LocalNo), "L0001");
    EXPECT_EQ(+e.EntrustAmount, 10);
    EXPECT_EQ(+e.BusinessAmount, 4);
    EXPECT_EQ(+e.WithdrawAmount, 6);
    EXPECT_EQ(+e.EntrustStatus, '5');
    EXPECT_EQ(gbk::fromField(e.ConfirmNo), "123456789012345678901");

    QByteArray deal(248, '\0');
    put(deal, 0, {17, 0, 0, 0});
    putText(deal, 4, "0012345678");
    putText(deal, 57, "IF2401");
    put(deal, 79, {0xBF, 0xAA, 0xB2, 0xD6}); // "开仓" in GBK
    put(deal, 88, kOnePointFive);
    put(deal, 96, kMinusTwoPointTwoFive);
    put(deal, 104, {0xCC, 0xD7, 0xB1, 0xA3}); // "套保" in GBK
    put(deal, 168, {2, 0, 0, 0});
    deal[184] = '8';

    const TBusinessReturn b = readBusinessReturn(deal);
    EXPECT_EQ(+b.EntrustNo, 17);
    EXPECT_EQ(gbk::fromField(b.FuturesAccount), "0012345678");
    EXPECT_EQ(gbk::fromField(b.ContractCode), "IF2401");
    EXPECT_EQ(gbk::fromField(b.FuturesDirectionName), QString::fromUtf8("开仓"));
    EXPECT_EQ(+b.BusinessPrice, 1.5);
    EXPECT_EQ(+b.BusinessAmount, -2.25);
    EXPECT_EQ(gbk::fromField(b.HedgeName), QString::fromUtf8("套保"));
    EXPECT_EQ(+b.TotalBusinessAmount, 2);
    EXPECT_EQ(+b.EntrustStatus, '8');
}

TEST(PushRecords, FullTextMemberIsReadOnlyUpToItsWidth) {
    QByteArray raw(308, '\0');
    putText(raw, 0, "ABCDEFGHIJKLM"); // 13 bytes: no terminator
    putText(raw, 13, "ZZZ");          // reserved bytes right after it
    // Reading on to the first zero would give "ABCDEFGHIJKLMZZZ" instead.
    EXPECT_EQ(gbk::fromField(readHqRecord(raw).Code), "ABCDEFGHIJKLM");
}

TEST(PushRecords, DoubleByteCharacterCutByTheWidthDoesNotLeakPastIt) {
    QByteArray raw(248, '\0');
    // Eight bytes of "开仓" pairs and a lead byte in the ninth, the last of the member.
    put(raw, 79, {0xBF, 0xAA, 0xB2, 0xD6, 0xBF, 0xAA, 0xB2, 0xD6, 0xBF});
    put(raw, 88, {0xAA}); // the trailing byte belongs to the next member
    const QString name = gbk::fromField(readBusinessReturn(raw).FuturesDirectionName);
    // Only the four whole characters are required; what the lone lead byte turns into is left
    // open. The next check rules out a fifth character formed by pairing 0xBF at offset 87 with
    // 0xAA at 88.
    EXPECT_TRUE(name.startsWith(QString::fromUtf8("开仓开仓")));
    EXPECT_NE(name, QString::fromUtf8("开仓开仓开"));
}

// Every record takes at most its own size and zero-fills what a short value lacks.
template <class Record> class PushRecordCopy : public ::testing::Test {};
using PushRecordTypes = ::testing::Types<THqRecord, TArbiHqRecord, TEntrustReturn, TBusinessReturn>;
TYPED_TEST_SUITE(PushRecordCopy, PushRecordTypes);

TYPED_TEST(PushRecordCopy, TakesAtMostTheRecordAndZeroFillsTheRest) {
    constexpr int size = int(sizeof(TypeParam));
    // Covers empty input, a single byte, a cut in the middle, one byte short, an exact fit and a
    // surplus. A 248-byte record would be tried with 0, 1, 124, 247, 248 and 340 bytes.
    for (int length : {0, 1, size / 2, size - 1, size, size + 92}) {
        QByteArray raw(length, '\0');
        // Bytes inside the record run from 1 to 250 and then repeat, so none is zero and a copied
        // byte cannot be mistaken for a filled one.
        for (int i = 0; i < length; ++i)
            raw[i] = char(i < size ? 1 + i % 250 : 0xEE);
        const TypeParam record = readPushRecord<TypeParam>(raw);
        const QByteArrayView bytes = recordBytes(record);
        // Must hold before the loop below indexes up to size, hence ASSERT and not EXPECT.
        ASSERT_EQ(bytes.size(), size);
        for (int i = 0; i < size; ++i)
            ASSERT_EQ(static_cast<unsigned char>(bytes[i]), i < length ? 1 + i % 250 : 0)
                << "length " << length << " byte " << i;
    }
}

TEST(PushRecords, ConditionRecordTakesAtMost1024RawBytes) {
    QByteArray raw(2000, '\0');
    for (int i = 0; i < raw.size(); ++i)
        raw[i] = char(i < 1024 ? 'a' + i % 26 : 0xEE);
    const TConditionRecord c = readConditionRecord(3, 4, 99, raw);
    EXPECT_EQ(+c.Type, 3);
    EXPECT_EQ(+c.DataType, 4);
    EXPECT_EQ(+c.ConditionSysNo, 99);
    // The length is given explicitly because the data fills all 1024 bytes and leaves no
    // terminator to stop at.
    EXPECT_EQ(QByteArrayView(c.RawData, 1024), QByteArrayView(raw).first(1024));

    const TConditionRecord shortOne = readConditionRecord(1, 2, 3, QByteArrayView("xyz"));
    EXPECT_EQ(QByteArrayView(shortOne.RawData, 3), QByteArrayView("xyz"));
    // The view of "xyz" has length 3 without the literal's terminator, so this zero comes from the
    // record's own fill; index 1023 checks that the fill reaches the last byte.
    EXPECT_EQ(+shortOne.RawData[3], 0);
    EXPECT_EQ(+shortOne.RawData[1023], 0);
}
