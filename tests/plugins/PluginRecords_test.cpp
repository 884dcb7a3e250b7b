// The records and texts the host hands to plug-ins, pinned by bytes worked out from the
// record layouts, and the bounded reads and writes of plug-in memory.

#include "plugins/PluginRecords.h"
#include "platform/Gbk.h"

#include <QByteArray>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Copies the bytes out instead of casting the pointer, because fields of the packed layout sit at
// offsets such as 33 or 291 that are not aligned for their type. It checks no bounds: offset plus
// the size of T has to lie inside the array, so the tests assert the record's size first.
template <class T> T at(const QByteArray& bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.constData() + offset, sizeof value);
    return value;
}

// The text a record member names, read as a plug-in reads it.
QString textAt(const QByteArray& bytes, std::size_t recordStart, std::size_t memberOffset) {
    // The stored value counts from the start of its record, not of the array. That lets one helper
    // read an operator record standing alone (start 0) and the copy inside the init record (start
    // 150).
    const auto offset = at<std::uint32_t>(bytes, recordStart + memberOffset);
    return gbk::decode(QByteArray(PluginRecordText(bytes.constData() + recordStart, offset)));
}

// Both tests of the operator layout share these values. Numbers such as 0x1F41 and 0x01020304 have
// differing bytes, so a swapped byte order or a field shifted by one shows up. ClientIP and
// RightConditionServer stay unset on purpose of the checks for 0.
TROperator sampleOperator() {
    TROperator op;
    op.BranchNo = "8";
    op.FundAccount = "123456789012345678";
    op.ClientName = QStringLiteral("张三");
    op.CAPassword = "ca-secret";
    op.TradeServerPort = 0x1F41;
    op.InfoServerPort = 0x2233;
    op.UseCA = true;
    op.WithDrawAllType = 7;
    op.DropOpenType = -2;
    op.MonthBillQueryType = 3;
    op.FundHold = 0x01020304;
    op.RiskInfo = QStringLiteral("风险");
    op.RightCondition = true;
    op.DbFastClose = true;
    return op;
}

} // namespace

TEST(PluginOperator, NumbersSitAtTheirOffsetsAndTextsInThePool) {
    const QByteArray r = BuildPluginOperator(sampleOperator());
    // The fixed part ends with byte 301, the last flag read below, and the texts follow from 302.
    // This has to be an ASSERT, since the reads after it would run off the end of a shorter
    // record.
    ASSERT_GT(r.size(), 302);
    EXPECT_EQ(at<std::uint8_t>(r, 12), 1);              // UseCA
    EXPECT_EQ(at<std::uint16_t>(r, 33), 0x1F41);        // TradeServerPort
    EXPECT_EQ(at<std::uint16_t>(r, 47), 0x2233);        // InfoServerPort
    EXPECT_EQ(at<std::uint8_t>(r, 135), 7);             // WithDrawAllType
    EXPECT_EQ(at<std::int32_t>(r, 142), -2);            // DropOpenType
    EXPECT_EQ(at<std::int32_t>(r, 222), 3);             // MonthBillQueryType
    EXPECT_EQ(at<std::int32_t>(r, 291), 0x01020304);    // FundHold
    EXPECT_EQ(at<std::uint8_t>(r, 297), 1);             // RightCondition
    EXPECT_EQ(at<std::uint8_t>(r, 298), 0);             // RightConditionServer
    EXPECT_EQ(at<std::uint8_t>(r, 301), 1);             // DbFastClose
    EXPECT_EQ(textAt(r, 0, 0), "8");
    EXPECT_EQ(textAt(r, 0, 4), "123456789012345678");  // an 18-digit account whole
    EXPECT_EQ(textAt(r, 0, 8), QStringLiteral("张三"));
    EXPECT_EQ(textAt(r, 0, 17), "ca-secret");
    EXPECT_EQ(textAt(r, 0, 284), QStringLiteral("风险"));
    // Empty texts are 0, not a pointer to an empty string.
    EXPECT_EQ(at<std::uint32_t>(r, 21), 0u); // ClientIP
    // Every offset points into the pool, and every pool text ends with its NUL.
    EXPECT_EQ(r.back(), '\0');
    // An offset below 302 would point back into the numbers and flags of the fixed part.
    for (std::size_t member : {0u, 4u, 8u, 17u, 284u})
        EXPECT_GE(at<std::uint32_t>(r, member), 302u);
}

TEST(PluginOperator, ATextWithANulKeepsWhatComesBeforeIt) {
    TROperator op;
    // The length 5 is spelled out because without it the conversion would stop at the NUL and the
    // test would see a plain "ab".
    op.Caption = QString::fromLatin1("ab\0cd", 5);
    const QByteArray r = BuildPluginOperator(op);
    EXPECT_EQ(textAt(r, 0, 95), "ab");
}

TEST(DLLInitParam, FieldsListsAndTheOperatorCopyKeepTheirPlaces) {
    // The init record carries the addresses of these three lists, not their contents, so they have
    // to outlive any use of the record.
    const TPluginTextList contracts{"F1;ag2412"};
    const TPluginTextList products{"F"};
    const TPluginTradeCodeList codes;
    TDLLInitSource s;
    s.BranchNo = "8";
    s.MonthBillQueryType = 2;
    s.CheckField = "check";
    s.CommFiled[1] = true;
    s.LastDate = "20240830";
    s.ShowLevelPrice = true;
    // The dashes make the conversion to a number fail, so the field at 122 holds 0, while LastDate
    // above arrives at 117 as 20240830.
    s.InitDate = "2024-09-02"; // not a number
    s.TradeCodeList = &codes;
    s.AuthProductList = &products;
    s.ContractList = &contracts;
    s.Operator = sampleOperator();
    const QByteArray r = BuildDLLInitParam(s);
    ASSERT_GT(r.size(), qsizetype(sizeof(TDLLInitParam)));
    EXPECT_EQ(gbk::fromField(r.constData(), 12), "8");
    EXPECT_EQ(at<std::int32_t>(r, 12), 2);
    EXPECT_EQ(gbk::fromField(r.constData() + 16, 97), "check");
    // Four flags of one byte with the second one set. The length is given because the expected
    // bytes begin with a NUL.
    EXPECT_EQ(QByteArray(r.constData() + 113, 4), QByteArray("\0\1\0\0", 4));
    EXPECT_EQ(at<std::int32_t>(r, 117), 20240830);
    EXPECT_EQ(at<std::uint8_t>(r, 121), 1);
    EXPECT_EQ(at<std::int32_t>(r, 122), 0);
    // Three pointers of eight bytes at 126, 134 and 142 bring the operator copy to 150; these
    // offsets hold for a 64-bit build.
    EXPECT_EQ(at<const void*>(r, 126), &codes);
    EXPECT_EQ(at<const void*>(r, 134), &products);
    EXPECT_EQ(at<const void*>(r, 142), &contracts);
    // The operator copy at 150 with offsets counted from its own start.
    EXPECT_EQ(at<std::uint16_t>(r, 150 + 33), 0x1F41);
    EXPECT_EQ(textAt(r, 150, 4), "123456789012345678");
    EXPECT_EQ(textAt(r, 150, 8), QStringLiteral("张三"));
}

// Blanks around the digits are accepted. Empty text, text with dashes and a number beyond the
// 32-bit range (99999999999) all give 0 instead of a partial value.
TEST(DateAsInteger, NumbersOnly) {
    EXPECT_EQ(DateAsInteger("20240902"), 20240902);
    EXPECT_EQ(DateAsInteger(" 20240902 "), 20240902);
    EXPECT_EQ(DateAsInteger(""), 0);
    EXPECT_EQ(DateAsInteger("2024-09-02"), 0);
    EXPECT_EQ(DateAsInteger("99999999999"), 0);
}

// Regression: the exchange answer of the contract request was written over the plug-in's
// text whatever its buffer held. Every capacity, with a guard byte past the end.
TEST(WritePluginText, ExchangeAnswerNeverWritesPastThePluginsBuffer) {
    for (const QString& text : {QStringLiteral("F3"), QStringLiteral("上海期货交易所")}) {
        const QByteArray full = gbk::encode(text);
        // Runs from no room at all to one byte more than the text and its NUL need. The Chinese
        // name takes two bytes a character, so a capacity of 4 leaves three bytes for text and one
        // whole character fits.
        for (int capacity = 0; capacity <= full.size() + 2; ++capacity) {
            // The extra byte at index capacity is the guard. Filling the rest with the same value
            // also exposes a missing NUL: the text read back would then run through the guard and
            // be longer than allowed.
            QByteArray buffer(capacity + 1, '\x7f');
            const bool written = WritePluginText(buffer.data(), capacity, text);
            EXPECT_EQ(written, capacity > 0);
            EXPECT_EQ(buffer[capacity], '\x7f') << "capacity " << capacity;
            // With no capacity the buffer is the guard alone, so there is no text to read back.
            if (capacity == 0)
                continue;
            const QByteArray got(buffer.constData());
            EXPECT_LT(got.size(), capacity);
            EXPECT_TRUE(full.startsWith(got));
            EXPECT_FALSE(gbk::decode(got).contains(QChar(0xFFFD))) << "cut inside a character";
        }
    }
    EXPECT_FALSE(WritePluginText(nullptr, 8, "F1"));
}

TEST(ReadPluginText, StopsAtTheNulOrTheSizeGiven) {
    const char text[] = "ag2412\0tail";
    EXPECT_EQ(ReadPluginText(text), "ag2412");
    EXPECT_EQ(ReadPluginText(text, 3), "ag2");
    // The array is 12 bytes long with both NULs, so the condition passes 12, which keeps the limit
    // inside the array; reading still ends at the first NUL, after six characters.
    EXPECT_EQ(ReadPluginText(text, 100 > sizeof text ? sizeof text : 100), "ag2412");
    EXPECT_EQ(ReadPluginText(nullptr, 5), "");
    const QByteArray chinese = gbk::encode(QStringLiteral("白银"));
    EXPECT_EQ(ReadPluginText(chinese.constData()), QStringLiteral("白银"));
}

// The smaller of the given length and 21 wins: 40 gives 21 and 5 gives 5. A null pointer gives an
// empty id whatever the length says.
TEST(ReadAuthId, KeepsAtMostTwentyOneBytes) {
    const QByteArray id(40, 'x');
    EXPECT_EQ(ReadAuthId(id.constData(), 40).size(), 21);
    EXPECT_EQ(ReadAuthId(id.constData(), 5).size(), 5);
    EXPECT_TRUE(ReadAuthId(nullptr, 5).isEmpty());
}

TEST(PluginQuote, TheCodeKeepsSevenBytesAndPricesTheirFields) {
    TPluginQuote q;
    std::memset(&q, 0, sizeof q);
    // The code fills its seven bytes exactly and leaves no NUL among them, which is why the check
    // passes the length. The longer code below is cut to the same seven bytes.
    FillPluginQuote(q, {"IF2409C", "3500.2", "3500", "3500.4", "3100", "3900"});
    EXPECT_EQ(QByteArray(q.Code, 7), "IF2409C");
    EXPECT_EQ(gbk::fromField(q.CurrentPrice, 16), "3500.2");
    EXPECT_EQ(gbk::fromField(q.UpLimitPrice, 16), "3900");
    FillPluginQuote(q, {"IF2409-C-3500", "", "", "", "", ""});
    EXPECT_EQ(QByteArray(q.Code, 7), "IF2409-");
}

TEST(ConditionTexts, PriceRowAndStopLoss) {
    // A cell showing "-" goes out as 0 and the closing semicolon stays. The stop-loss text
    // differs: its eight values have no closing semicolon, and the ninth member, "5", is left out.
    EXPECT_EQ(ConditionPriceRowText("ag2412;1;-;5601;-;-;"), "ag2412;1;0;5601;0;0;");
    TStopLossPosition p{"ag2412", "1", "2", "3", "5600.5", "0", "F3", "01234567", "5"};
    EXPECT_EQ(StopLossText(p), "ag2412;1;2;3;5600.5;0;F3;01234567");
}
