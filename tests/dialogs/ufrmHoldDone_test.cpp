// The confirmation of a reverse open, market reverse or quick close: its checks of price
// and amount, the link check of OK, and its looks.
#include "dialogs/ufrmHoldDone.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An order that passes the checks as it stands: the amount 4 equals the available 4, and the price
// is above zero. Tests change just the fields they are about.
THoldDoneOrder reverseOpen() {
    THoldDoneOrder o;
    o.Title = QStringLiteral("反向开仓");
    o.ContractCode = QStringLiteral("cu2409");
    o.ExchType = QStringLiteral("F3");
    o.FutuAccount = QStringLiteral("03080001");
    o.Side = 1;
    o.SideText = QStringLiteral("买入");
    o.DirectionText = QStringLiteral("反向开仓");
    o.Price = QStringLiteral("78000");
    o.Amount = QStringLiteral("4");
    o.AvailableAmount = QStringLiteral("4");
    o.RefuseZeroPrice = true;
    return o;
}

// up and down are the limits handed to SetLimits, 0 for both meaning no limit. refusal is the
// expected prompt, empty when the order has to pass.
struct HoldDoneCase {
    const char* price;
    const char* amount;
    double up, down;
    bool refuseZero;
    const char* refusal;
};

class HoldDoneChecks : public ::testing::TestWithParam<HoldDoneCase> {};

TEST_P(HoldDoneChecks, ValidatesPriceAndAmount) {
    const HoldDoneCase& c = GetParam();
    ScriptedPromptService prompts;
    // The formatter prints without decimals, which is why the expected refusals read 82680. The
    // second callback reports the trade link as up.
    TfrmHoldDone dialog([](const QString&, double, double v) { return QString::number(v, 'f', 0); }, [] { return true; });
    THoldDoneOrder o = reverseOpen();
    o.RefuseZeroPrice = c.refuseZero;
    // SetOrder fills the fields, so it goes before the texts of the case; the other way round the
    // order's own 78000 and 4 would replace them.
    dialog.SetOrder(o);
    dialog.SetLimits(c.up, c.down, 10);
    dialog.findChild<QLineEdit*>(QStringLiteral("edtEntrustPrice"))->setText(QString::fromUtf8(c.price));
    dialog.findChild<QLineEdit*>(QStringLiteral("edtEntrustAmount"))->setText(QString::fromUtf8(c.amount));
    const QString refusal = QString::fromUtf8(c.refusal);
    EXPECT_EQ(dialog.ValidateHoldDone(), refusal.isEmpty());
    if (refusal.isEmpty())
        EXPECT_TRUE(prompts.prompts().isEmpty());
    else {
        ASSERT_EQ(prompts.prompts().size(), 1);
        EXPECT_EQ(prompts.prompts()[0].text, refusal);
        EXPECT_EQ(prompts.prompts()[0].caption, QStringLiteral("操作提示"));
    }
}

// The upper limit itself is allowed: 82680 passes and 82690 does not. Price 0 lies under the lower
// limit 73320 but passes when zero is allowed, so it is exempt from that check. With limits 0 and
// 0 even 99999 passes, and an amount of 5 is refused since 4 are available.
INSTANTIATE_TEST_SUITE_P(
    Table, HoldDoneChecks,
    ::testing::Values(HoldDoneCase{"", "4", 0, 0, true, "请输入委托价格！"},
                      HoldDoneCase{"abc", "4", 0, 0, true, "请输入正确的委托价格！"},
                      // A reverse open the user prices never becomes a market order.
                      HoldDoneCase{"0", "4", 0, 0, true, "请输入正确的委托价格！"},
                      // The market reverse's own price 0 on "F1" passes.
                      HoldDoneCase{"0", "4", 82680, 73320, false, ""},
                      HoldDoneCase{"82680", "4", 82680, 73320, true, ""},
                      HoldDoneCase{"82690", "4", 82680, 73320, true, "委托价格大于涨停价：82680"},
                      HoldDoneCase{"73310", "4", 82680, 73320, true, "委托价格小于跌停价：73320"},
                      HoldDoneCase{"99999", "4", 0, 0, true, ""},
                      HoldDoneCase{"78000", "0", 0, 0, true, "请输入委托数量！"},
                      HoldDoneCase{"78000", "5", 0, 0, true, "委托数量大于可用持仓总数！"}));

TEST(HoldDone, OkNeedsTheTradeLinkAndShowsTheTitle) {
    ScriptedPromptService prompts;
    bool linkUp = false;
    // linkUp is captured by reference, so setting it later changes what the open dialog sees at
    // its next OK.
    TfrmHoldDone dialog([](const QString&, double, double v) { return QString::number(v); }, [&] { return linkUp; });
    dialog.SetOrder(reverseOpen());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("反向开仓"));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("btnOK"));
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].text, QStringLiteral("交易服务器断开连接，请稍候重试！"));
    EXPECT_TRUE(dialog.isVisible());
    qmtest::SaveScreenshot(dialog, QStringLiteral("frmHoldDone"));
    // Joined into one text, so that a failure prints the missing keys.
    EXPECT_EQ(MissingTranslationKeys(&dialog, QStringLiteral("SQuillmark")).join(u'\n').toStdString(), "");
    EXPECT_EQ(UnnamedTextControls(&dialog).join(u'\n').toStdString(), "");
    linkUp = true;
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(HoldDone, MarketReverseShowsItsPriceReadOnly) {
    // Empty callbacks do here, as the test sets no limits and does not click OK.
    TfrmHoldDone dialog({}, {});
    THoldDoneOrder o = reverseOpen();
    o.Title = QStringLiteral("市价反手");
    o.Price = QStringLiteral("82680");
    // PriceEditable closes the price field; the amount is read-only here as well.
    o.PriceEditable = false;
    o.RefuseZeroPrice = false;
    dialog.SetOrder(o);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("市价反手"));
    EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("edtEntrustPrice"))->isReadOnly());
    EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("edtEntrustAmount"))->isReadOnly());
    qmtest::SaveScreenshot(dialog, QStringLiteral("frmHoldDone_market"));
}

} // namespace
