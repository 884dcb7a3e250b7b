/*
 * Checks the lookups between the codes of orders, exchanges, statuses, functions and grids and
 * their display names, mostly through tables of input and expected text. What an unknown input
 * gives differs by lookup: a fixed "unknown" name, the input itself, an empty text, an untouched
 * result or 255. Turning names back into codes also depends on the translation library loaded at
 * that moment, which is process-wide state. The last test reseeds the random source and takes the
 * padded text apart by position.
 */
#include "foundation/RandomSource.h"
#include "foundation/TranslationFixture.h"
#include "foundation/uBusinessToolKit.h"

#include <gtest/gtest.h>

namespace {

using TK = TBusinessToolKit;

struct TextCase {
    const char* input;
    const char* expected;
};

TEST(BusinessToolKit, CodeNames) {
    // The code is trimmed before the lookup, but the blank in front of some names belongs to the
    // name and must stay.
    const TextCase bs[] = {{"1", "买入"}, {" 2 ", " 卖出"}, {"3", "未知"}, {"x", "未知"}, {"", "未知"}};
    for (const auto& c : bs)
        EXPECT_EQ(TK::GetBSName(c.input), QString::fromUtf8(c.expected)) << c.input;
    const TextCase kp[] = {
        {"1", "开仓"}, {"2", " 平仓"}, {"4", " 平今仓"}, {"6", "平今+平仓"}, {"3", "未知"}};
    for (const auto& c : kp)
        EXPECT_EQ(TK::GetKPName(c.input), QString::fromUtf8(c.expected)) << c.input;
    // "x" gets the name of code 0, whereas the number 2 has no name and is reported as unknown.
    const TextCase hedge[] = {{"0", "投机"}, {"1", "套保"}, {"x", "投机"}, {"2", "未知"}};
    for (const auto& c : hedge)
        EXPECT_EQ(TK::GetHedgeName(c.input), QString::fromUtf8(c.expected)) << c.input;
    EXPECT_EQ(TK::GetEntrustKindName(0), "普通委托");
    EXPECT_EQ(TK::GetEntrustKindName(1), "预埋委托");
    EXPECT_EQ(TK::GetEntrustKindName(4), "一键下单");
    // A kind without a name is shown as its number.
    EXPECT_EQ(TK::GetEntrustKindName(7), "7");
}

TEST(BusinessToolKit, NamesBackToCodesAlsoFromTranslations) {
    // Without a library "Buy" is no known name and comes back unchanged; the same input gives "1"
    // once the English library is loaded below.
    const TextCase chinese[] = {{" 买入 ", "1"}, {"卖出", "2"}, {"Buy", "Buy"}};
    for (const auto& c : chinese)
        EXPECT_EQ(TK::GetBSCode(c.input), c.expected) << c.input;
    EXPECT_EQ(TK::GetKPCode("平今仓"), "4");
    EXPECT_EQ(TK::GetKPCode("其他"), "其他");

    // Lives until the end of the test; its destructor frees the library, so later tests see
    // Chinese names again.
    TranslationFolder folder(kEnglishLType);
    ASSERT_TRUE(folder.load());
    // The Chinese name must still give its code while the translation is active.
    const TextCase english[] = {{"Buy", "1"}, {"Sell", "2"}, {"买入", "1"}};
    for (const auto& c : english)
        EXPECT_EQ(TK::GetBSCode(c.input), c.expected) << c.input;
    EXPECT_EQ(TK::GetKPCode("Open"), "1");
    EXPECT_EQ(TK::GetKPCode("Close"), "2");
    EXPECT_EQ(TK::GetKPCode("Close today"), "4");
}

TEST(BusinessToolKit, ExchangeCodes) {
    struct Case {
        const char* value;
        // True turns a code into a name, false a name into a code. A value that matches nothing is
        // returned as it is, in both directions.
        bool toName;
        const char* expected;
    };
    const Case cases[] = {
        {"F1", true, "郑州"},  {"F2", true, "大连"},    {"F3", true, "上海"},
        {"F4", true, "中金"},  {"F5", true, "F5"},      {"郑州商品交易所", false, "F1"},
        {"大连", false, "F2"}, {"上海", false, "F3"},   {"中金所", false, "F4"},
        {"金融", false, "F4"}, {"东京", false, "东京"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TK::ConvertExchangeCode(QString::fromUtf8(c.value), c.toName),
                  QString::fromUtf8(c.expected))
            << c.value;
}

TEST(BusinessToolKit, ArbitrageKind) {
    struct Case {
        char kind;
        const char* code;
        const char* expected;
    };
    // Kinds 1 and 2 decide alone, with an empty code. For '0' and '-' the two legs are compared:
    // a1109 and a1201 share the product letter and differ in month, a1109 and m1201 differ in
    // product. A leading "SP " or "SPC " does not count as part of the first leg.
    const Case cases[] = {
        {'1', "", "跨期"},
        {'2', "", "跨品种"},
        {'0', "SP a1109&a1201", "跨期"},
        {'-', "a1109&m1201", "跨品种"},
        {'0', "SPC a1109&m1201", "跨品种"},
        {'9', "a1109&a1201", "unchanged"},
    };
    for (const auto& c : cases) {
        // The preset text shows that an unknown kind leaves the output argument alone, even when
        // the code could be compared.
        QString result = "unchanged";
        TK::GetArbitrageKind(QChar(c.kind), c.code, result);
        EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.kind << " " << c.code;
    }
}

TEST(BusinessToolKit, OrderStatusSets) {
    struct Case {
        char status;
        const char* version;
        const char* expected;
    };
    // The version picks the table, and one letter can mean different things: '1' is waiting to be
    // reported under "2006" but waiting for cancellation under "". The rows with "2005" and "1999"
    // expect the same table as the empty version. A letter missing from the chosen table gives an
    // empty text.
    const Case cases[] = {
        {'0', "2006", "未报"},     {'1', "2006", "待报"},   {'2', "2006", "已报"}, {'3', "2006", "已报待撤"},
        {'4', "2006", "部成待撤"}, {'5', "2006", "部撤"},   {'6', "2006", "已撤"}, {'7', "2006", "部成"},
        {'8', "2006", "已成"},     {'9', "2006", "废单"},   {'C', "2006", "正报"}, {'D', "2006", "撤废"},
        {'G', "2006", "单腿成交"}, {'W', "2006", "待确认"}, {'A', "2006", ""},     {'1', "", "待撤"},
        {'2', "", "正撤"},         {'3', "", "部撤"},       {'4', "", "已撤"},     {'5', "", "未报"},
        {'6', "", "待报"},         {'7', "", "正报"},       {'8', "", "待查"},     {'9', "", "已查"},
        {'A', "", "已报"},         {'B', "", "部成"},       {'C', "", "已成"},     {'D', "", "查错"},
        {'E', "", "撤废"},         {'F', "", "废单"},       {'G', "2005", "转帐"}, {'0', "", ""},
        {'W', "1999", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TK::GetEntrustStatusName(QChar(c.status), c.version), QString::fromUtf8(c.expected))
            << c.status << " " << c.version;
}

TEST(BusinessToolKit, FunctionNames) {
    struct Case {
        int no;
        const char* expected;
    };
    // Some functions answer to two numbers, such as 1002 and 622102. An unknown number, negative
    // ones included, is printed inside the brackets.
    const Case cases[] = {
        {200, "客户校验"},
        {201888, "客户修改资金密码"},
        {1002, "检查合约代码"},
        {622102, "检查合约代码"},
        {622104, "委托确认"},
        {1057, "设置预留信息"},
        {622106, "设置预留信息"},
        {622201, "查委托"},
        {622202, "查成交"},
        {1535, "查询预留身份验证信息"},
        {622203, "查询预留身份验证信息"},
        {1534, "查询转帐保底资金"},
        {999, "未定义[999]"},
        {-1, "未定义[-1]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TK::GetFunctionName(c.no), QString::fromUtf8(c.expected)) << c.no;
}

TEST(BusinessToolKit, GridIndex) {
    // The position in this array is the expected index, so a name inserted in the middle would
    // shift the ones after it.
    const char* names[] = {"AdvGridPrice_Select", "AdvGridEntrust",      "AdvGridQueryEntrust",
                           "AdvGridQueryBusin",   "AdvGridQueryHold",    "AdvGridQueryCurrent",
                           "AdvGridBankReq",      "AdvGridPreEntrust",   "AdvGridPrice_ZZ",
                           "AdvGridPrice_DL",     "AdvGridPrice_SH",     "AdvGridPrice_ZJ",
                           "AdvGridPrice_Arbit",  "AdvGridEntrustBusin", "AdvGridQueryHoldF"};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(TK::GetGridIndex(names[i]), i) << names[i];
    // The names are matched with case; 255 stands for no match.
    EXPECT_EQ(TK::GetGridIndex("advgridentrust"), 255);
    EXPECT_EQ(TK::GetGridIndex(""), 255);
}

TEST(BusinessToolKit, PadWithRandomDigitsHidesTheTextBetweenDigitGroups) {
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        random_source::reseedForTests(seed);
        const QString padded = TK::PadWithRandomDigits("ab");
        ASSERT_GE(padded.size(), 2);
        // The second character is the gap: that many digits stand before each letter. For g = 3,
        // 'a' is at 5, 'b' at 9, and the tail starts at 10.
        const int g = padded[1].digitValue();
        ASSERT_GE(g, 2);
        ASSERT_LE(g, 9);
        // Two leading digits and two groups of g digits plus a letter come off the size; the rest
        // is the tail of 1 to 4 digits.
        const qsizetype tail = padded.size() - 2 - 2 * (g + 1);
        EXPECT_GE(tail, 1) << padded.toStdString();
        EXPECT_LE(tail, 4) << padded.toStdString();
        EXPECT_EQ(padded[2 + g], u'a') << padded.toStdString();
        EXPECT_EQ(padded[2 + 2 * g + 1], u'b') << padded.toStdString();
        for (qsizetype i = 0; i < padded.size(); ++i) {
            if (i != 2 + g && i != 2 + 2 * g + 1) {
                EXPECT_TRUE(padded[i].isDigit()) << padded.toStdString();
            }
        }
    }
    // Two calls right after one another still differ: the generator is not re-seeded.
    EXPECT_NE(TK::PadWithRandomDigits("abcdef"), TK::PadWithRandomDigits("abcdef"));
}

} // namespace
