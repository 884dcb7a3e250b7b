/*
 * Pins the exact wording of the lines shown for order and deal returns, including punctuation and
 * trimmed fields. Expected texts are compared whole, so a changed colon or space fails a test.
 */
#include "comm/ReturnTexts.h"

#include <gtest/gtest.h>

namespace {

// Already ends in the arrow; the text functions put it in front unchanged.
const QString kTime = QStringLiteral("09:30:05 007 ->");

TEST(ReturnTextsTest, OrderReturnTextByStatus) {
    struct Case {
        char status;
        const char* text;
    };
    // '3' and '6' share one text, the one that shows the cancelled amount. A status without a text
    // gives an empty result, without even the time.
    const Case cases[] = {
        {'2', "09:30:05 007 ->委托号：[17] 下单成功：[本地单号：L01]"},
        {'3', "09:30:05 007 ->委托号：[17] 撤单成功：[撤单数量：4][本地单号:L01]"},
        {'6', "09:30:05 007 ->委托号：[17] 撤单成功：[撤单数量：4][本地单号:L01]"},
        {'D', "09:30:05 007 ->委托号：[17] 撤单废单：[本地单号：L01]"},
        {'9', "09:30:05 007 ->委托号：[17] 下单废单：[本地单号：L01]"},
        {'7', ""},
        {'8', ""},
        {'\0', ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // The padded local number must come out as L01.
        EntrustReturnTextFields f{17, c.status, QStringLiteral(" L01  "), 4};
        EXPECT_EQ(EntrustReturnText(kTime, f), QString::fromUtf8(c.text));
    }
}

TEST(ReturnTextsTest, DealReturnTextTranslatesItsWords) {
    BusinessReturnTextFields f;
    f.EntrustNo = 17;
    f.FundAccount = 80012;
    f.ContractCode = QStringLiteral("IF2701 ");
    f.BsName = QStringLiteral("买入");
    f.KpName = QStringLiteral("开仓");
    f.PriceText = QStringLiteral("3521.4");
    f.BusinessAmount = 2;
    f.LocalNo = QStringLiteral("L01");
    f.HedgeName = QStringLiteral("投机");
    f.BusinessNo = QStringLiteral(" 900 ");
    EXPECT_EQ(
        BusinessReturnText(kTime, f),
        QStringLiteral("09:30:05 007 ->委托号：[17] 回报[ 资金帐号：80012,IF2701,买入,开仓,成交价格：3521.4,"
                       "数量：2,本地单号：L01,投机,成交编号：900]"));
    // Brackets every word sent for translation: the labels and the buy/sell, open/close and hedge
    // names, but not the contract code or the numbers.
    const WordTranslator bracket = [](const QString& w) { return "<" + w + ">"; };
    EXPECT_EQ(BusinessReturnText(kTime, f, bracket),
              QStringLiteral("09:30:05 007 -><委托号>：[17] <回报>[ <资金帐号>：80012,IF2701,<买入>,<开仓>,"
                             "<成交价格>：3521.4,<数量>：2,<本地单号>：L01,<投机>,<成交编号>：900]"));
}

TEST(ReturnTextsTest, GeneralNumbers) {
    EXPECT_EQ(GeneralNumberText(2), "2");
    EXPECT_EQ(GeneralNumberText(1.5), "1.5");
    // The sum is slightly above 0.3 as a double; the text must not show that.
    EXPECT_EQ(GeneralNumberText(0.1 + 0.2), "0.3");
}

} // namespace
