// The cancel-and-reprice dialog's checks of price and amount against the contract's limits
// and price step, its hedge box, and its looks.
#include "dialogs/ufrmModiPrice.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString formatTwoDecimals(const QString&, double, double value) {
    return QString::number(value, 'f', 2);
}

class ModiPriceTest : public ::testing::Test {
protected:
    // The order set here is what a test works on when it types nothing itself: price 4500, amount
    // 3, and a last field that leaves the hedge box unchecked. The test of the locked amount
    // depends on these values passing CheckInput.
    ModiPriceTest() : dialog(formatTwoDecimals) {
        dialog.SetOrder({QStringLiteral("17"), QStringLiteral("01080001"), QStringLiteral("SR409"),
                         QStringLiteral("买入"), QStringLiteral("开仓"), QStringLiteral("4500"), QStringLiteral("3"),
                         QStringLiteral("0")});
    }
    QLineEdit* edit(const char* name) { return dialog.findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // Nothing hands this object to the dialog; it receives the dialog's messages just by existing.
    // Being declared before the dialog, it is also destroyed after it.
    ScriptedPromptService prompts;
    TfrmModiPrice dialog;
};

struct PriceCase {
    const char* price;
    const char* amount;
    // Ten thousandths of the currency unit: 50000000 is 5000.00 and a tick of 5000 is 0.5. A zero
    // turns the check off, as the row with price 123456 shows for the upper limit.
    std::int64_t up, down, tick; // currency scale
    const char* refusal;         // empty: accepted
    const char* focused;
};

class ModiPriceChecks : public ModiPriceTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(ModiPriceChecks, RefusesWithTheFirstFailingRule) {
    const PriceCase& c = GetParam();
    dialog.show();
    dialog.SetLimits(c.up, c.down, c.tick);
    // setText bypasses the filtering of typed keys, so texts such as "4.5.1" reach CheckInput,
    // which has to refuse them itself.
    edit("edtEntrustPrice")->setText(QString::fromUtf8(c.price));
    edit("edtEntrustAmount")->setText(QString::fromUtf8(c.amount));
    const bool accepted = dialog.CheckInput();
    const QString refusal = QString::fromUtf8(c.refusal);
    EXPECT_EQ(accepted, refusal.isEmpty());
    if (refusal.isEmpty()) {
        EXPECT_TRUE(prompts.prompts().isEmpty());
        return;
    }
    // One message exactly: checking stops at the first rule that fails.
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].text, refusal);
    EXPECT_EQ(prompts.prompts()[0].caption, QStringLiteral("操作提示"));
    EXPECT_EQ(prompts.prompts()[0].kind, PromptService::Kind::Warning);
    // The focus must end on the box at fault, so the user can correct it at once. The null test
    // lets a missing focus fail the comparison instead of crashing the run.
    EXPECT_EQ(dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString(),
              QString::fromLatin1(c.focused));
}

// With a step of 0.5, price 3.0 is 30000 / 5000 = 6 whole steps and passes, while 3.2 leaves 32000
// - 30000 = 2000 over and is refused. The limits themselves are allowed: 4000 and 5000 pass
// between 4000.00 and 5000.00. Blank input has a message of its own, apart from the one for
// malformed or zero input.
INSTANTIATE_TEST_SUITE_P(
    Table, ModiPriceChecks,
    ::testing::Values(PriceCase{" ", "3", 0, 0, 0, "请输入委托价格！", "edtEntrustPrice"},
                      PriceCase{"4.5.1", "3", 0, 0, 0, "请正确输入委托价格！", "edtEntrustPrice"},
                      // A withdrawn order never comes back as a market order.
                      PriceCase{"0", "3", 0, 0, 0, "请正确输入委托价格！", "edtEntrustPrice"},
                      PriceCase{"3.0", "3", 0, 0, 5000, "", ""},
                      PriceCase{"3.2", "3", 0, 0, 5000, "该合约最小价差为：0.5", "edtEntrustPrice"},
                      PriceCase{"3999", "3", 50000000, 40000000, 0, "委托价格小于跌停价：4000.00", "edtEntrustPrice"},
                      PriceCase{"5000.5", "3", 50000000, 40000000, 0, "委托价格大于涨停价：5000.00", "edtEntrustPrice"},
                      PriceCase{"4000", "3", 50000000, 40000000, 10000, "", ""},
                      PriceCase{"5000", "3", 50000000, 40000000, 10000, "", ""},
                      PriceCase{"123456", "3", 0, 0, 10000, "", ""},
                      PriceCase{"4500", "0", 0, 0, 0, "请正确输入委托数量！", "edtEntrustAmount"},
                      PriceCase{"4500", "  ", 0, 0, 0, "请输入委托数量！", "edtEntrustAmount"}));

TEST_F(ModiPriceTest, HedgeBoxFollowsTheHintAndTheAmountMayBeLocked) {
    // The first element names std::pair so that the list gets its element type; the other braces
    // convert to it. The hint may be a code or a word, and both forms must give the same box.
    for (const auto& [hint, checked] : {std::pair{"1", true}, {"套保", true}, {"投机", false}, {"0", false}}) {
        // A fresh dialog for each hint, so a box checked by one hint cannot show up under the
        // next.
        TfrmModiPrice d(formatTwoDecimals);
        d.SetOrder({QStringLiteral("1"), {}, QStringLiteral("SR409"), {}, {}, {}, {}, QString::fromUtf8(hint)});
        d.show();
        EXPECT_EQ(d.findChild<QCheckBox*>(QStringLiteral("chkHedge"))->isChecked(), checked) << hint;
        // The box stays disabled whether checked or not: it shows the hedge setting of the order
        // and cannot change it here.
        EXPECT_FALSE(d.findChild<QCheckBox*>(QStringLiteral("chkHedge"))->isEnabled());
    }
    // A locked amount box is checked all the same: it holds the remaining lots.
    dialog.SetAmountEditable(false);
    dialog.show();
    EXPECT_FALSE(edit("edtEntrustAmount")->isEnabled());
    EXPECT_TRUE(dialog.CheckInput());
}

TEST_F(ModiPriceTest, KeysOkCancelTranslationAndLooks) {
    dialog.show();
    QLineEdit* price = edit("edtEntrustPrice");
    price->clear();
    price->setFocus();
    // Keys, unlike setText, are filtered one by one: the letter is dropped and the decimal point
    // kept, giving 45.5.
    QTest::keyClicks(price, QStringLiteral("4a5.5"));
    EXPECT_EQ(price->text(), QStringLiteral("45.5"));
    QLineEdit* amount = edit("edtEntrustAmount");
    amount->clear();
    // The amount counts whole lots, so the point is dropped along with the letter, and "2.x1"
    // leaves 21.
    QTest::keyClicks(amount, QStringLiteral("2.x1"));
    EXPECT_EQ(amount->text(), QStringLiteral("21"));
    // Return in the amount box moves the focus to the OK button and does not yet submit the order.
    QTest::keyClick(amount, Qt::Key_Return);
    ASSERT_NE(dialog.focusWidget(), nullptr);
    EXPECT_EQ(dialog.focusWidget()->objectName(), QStringLiteral("btnOK"));

    price->setText(QStringLiteral("4510"));
    amount->setText(QStringLiteral("3"));
    qmtest::SaveScreenshot(dialog, QStringLiteral("frmModiPrice"));
    EXPECT_EQ(MissingTranslationKeys(&dialog, QStringLiteral("SQuillmark")).join(u'\n').toStdString(), "");
    EXPECT_EQ(UnnamedTextControls(&dialog).join(u'\n').toStdString(), "");
    // No limits were set in this test, so 4510 passes and the click closes the dialog as accepted.
    // Price still returns the text as entered after that.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Price(), QStringLiteral("4510"));
}

} // namespace
