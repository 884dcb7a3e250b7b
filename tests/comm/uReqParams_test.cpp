/*
 * Checks how values get into the fixed-size text members of request records. Numbers that do not
 * fit are rejected whole and leave an empty member, while texts that are too long are cut. The
 * parked order cases follow one order through entrustFromPreEntrust and back, and through the XML
 * store. The last case covers the header copied out of a query.
 */
#include "comm/uReqParams.h"

#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct NumberCase {
    double value;
    int decimals;
    // The expected return value; where it is false, text is empty because the member must be
    // cleared, not left half written.
    bool fits;
    const char* text;
};

const double kInf = std::numeric_limits<double>::infinity();

// Written into a 16-byte price member whose neighbour must stay untouched.
const NumberCase kNumberCases[] = {
    {1234.5, 3, true, "1234.500"},
    {-0.5, 2, true, "-0.50"},
    {0, 3, true, "0.000"},
    {123456789012.345, 3, true, "123456789012.345"}, // exactly 16 characters
    {1234567890123.456, 3, false, ""},               // 17 characters
    {1e300, 3, false, ""},
    {-1e20, 0, false, ""},
    {std::numeric_limits<double>::quiet_NaN(), 3, false, ""},
    {kInf, 3, false, ""},
    {-kInf, 2, false, ""},
};

} // namespace

TEST(ReqParams, NumbersInFixedTextsAreBounded) {
    for (const NumberCase& c : kNumberCases) {
        TContractPriceInfo info;
        // The fill makes stray writes visible: a byte past the 16 of buy_high_price would replace
        // the 'Z' that sale_low_price starts with.
        std::memset(&info, 'Z', sizeof info);
        EXPECT_EQ(setNumberText(info.buy_high_price, c.value, c.decimals), c.fits) << c.text;
        // The read is limited to 16 bytes because a text of exactly 16 characters leaves no room
        // for a terminating zero.
        EXPECT_EQ(gbk::fieldBytes(info.buy_high_price, 16), QByteArray(c.text)) << c.value;
        EXPECT_EQ(info.sale_low_price[0], 'Z') << c.value;
    }
}

TEST(ReqParams, IntegersInFixedTextsAreBounded) {
    TContractPriceInfo info;
    std::memset(&info, 'Z', sizeof info);
    // Ten digits fill the 10-byte member completely, again without a terminator.
    EXPECT_TRUE(setIntegerText(info.buy_amount, 1234567890));
    EXPECT_EQ(gbk::fieldBytes(info.buy_amount, 10), "1234567890");
    EXPECT_TRUE(setIntegerText(info.sale_amount, -5));
    EXPECT_EQ(gbk::fieldBytes(info.sale_amount, 10), "-5");
    // The smallest 64-bit value needs 20 characters, a sign and 19 digits, so it cannot fit into
    // 10.
    EXPECT_FALSE(setIntegerText(info.real_buy_amount, std::numeric_limits<std::int64_t>::min()));
    EXPECT_EQ(gbk::fieldBytes(info.real_buy_amount, 10), "");
    EXPECT_EQ(info.real_sale_amount[0], 'Z');
}

TEST(ReqParams, ParkedOrderBecomesAnOrderCutToTheMembers) {
    TPreEntrustOrder parked;
    parked.ContractCode = "SR401abcd";                             // longer than the 7-byte member
    parked.FuturesAccount = QString::fromUtf8("交易编码一二三四"); // 16 GBK bytes into 13
    parked.EntrustBS = "1";
    parked.FuturesDirection = "2";
    parked.Price = "5321.5";
    parked.Amount = "3";
    parked.HedgeType = "0";
    parked.UpLimitPrice = "5600";
    parked.DownLimitPrice = "5000";

    const TEntrustReqParam order = entrustFromPreEntrust(parked);
    EXPECT_EQ(fieldText(order.ContractCode), "SR401ab");
    // Each character takes two GBK bytes, so 13 bytes hold six characters (12 bytes); the odd byte
    // stays unused rather than keeping half of the seventh.
    EXPECT_EQ(fieldText(order.FuturesAccount), QString::fromUtf8("交易编码一二"));
    EXPECT_EQ(fieldText(order.Price), "5321.5");
    // The unary plus yields an int, so that even a one-byte member is compared and printed as a
    // number.
    EXPECT_EQ(+order.EntrustKind, 1);
    EXPECT_EQ(+order.EntrustNo, 0);
    EXPECT_EQ(fieldText(order.FundAccount), "");
    EXPECT_EQ(fieldText(order.ExchType), "");

    const TPreEntrustOrder back = preEntrustOrderOf(order);
    // The way back cannot restore what the cut removed: the trailing "cd" is gone.
    EXPECT_EQ(back.ContractCode, "SR401ab");
    EXPECT_EQ(back.Amount, "3");
    EXPECT_EQ(back.DownLimitPrice, "5000");
}

TEST(ReqParams, ParkedOrderReadBackFromTheStoreIsCutToSevenCharacters) {
    QTemporaryDir dir;
    const QString file = dir.filePath("PreEntrust.xml");
    TPreEntrustStore store;
    auto order = zeroRecord<TEntrustReqParam>();
    TPreEntrustOrder parked = preEntrustOrderOf(order);
    parked.ContractCode = "abcdefghij";
    const QString id = store.AddPreEntrust(file, parked, "10:00:00");
    ASSERT_EQ(id, "1");
    const auto read = store.ReadPreEntrust(file, id);
    ASSERT_TRUE(read);
    // Checked after both the store and the conversion, so this holds whichever of the two shortens
    // the ten characters.
    EXPECT_EQ(fieldText(entrustFromPreEntrust(*read).ContractCode), "abcdefg");
}

TEST(ReqParams, HeaderOfCopiesTheThreeHeadFields) {
    auto query = zeroRecord<TQueryReqParam>();
    setFieldText(query.FundAccount, "0012345");
    setFieldText(query.Password, "secret");
    setFieldText(query.Station, "127.0.0.1;00AABBCCDDEE");
    const TReqHeader head = headerOf(query);
    EXPECT_EQ(fieldText(head.FundAccount), "0012345");
    EXPECT_EQ(fieldText(head.Password), "secret");
    EXPECT_EQ(fieldText(head.Station), "127.0.0.1;00AABBCCDDEE");
}
