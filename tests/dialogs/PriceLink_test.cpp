/*
 * Checks the price-link settings from the arithmetic up to the saved file. The plain tests call
 * the unit functions and validateRow directly; the fixture tests click through TfrmPriceLink and
 * the editor it opens. Queued scripts play the user inside the editor, the prompt service records
 * messages and supplies answers, and results are read back from a temporary account folder.
 * Scripts and answers are queued before the click that needs them, since the editor runs while
 * that click is handled.
 */
#include "dialogs/ufrmPriceLink.h"
#include "dialogs/ufrmSetPriceLinkConfig.h"
#include "dialogs/uPriceLinkDefaults.h"

#include "DialogTestSupport.h"
#include "TGridModel.h"
#include "TGridView.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "platform/IniFile.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace PriceLink;

namespace {

// A unit is 0.0001, so 0.6 is 6000. Further decimals are rounded, not cut: 0.00005 gives 1,
// 0.00004 gives 0. Blanks around the number are ignored, while an exponent, a lone sign or a
// second point gives nullopt. 999999999999999 fits an int64 itself but not once multiplied by
// 10000, so it is refused too.
TEST(PriceLinkUnits, DecimalTextsBecomeExactTenThousandths) {
    const struct {
        const char* text;
        std::optional<std::int64_t> units;
    } cases[] = {
        {"0.6", 6000},      {"0.2", 2000},   {" 12 ", 120000}, {"3.", 30000},      {".5", 5000},
        {"-0.0005", -5},    {"0.00005", 1},  {"0.00004", 0},   {"1.23456", 12346}, {"", std::nullopt},
        {"abc", std::nullopt}, {"1.2.3", std::nullopt}, {"1e2", std::nullopt}, {"-", std::nullopt},
        {"99999999999999999999", std::nullopt}, {"999999999999999", std::nullopt}, // no overflow on scaling
        {"99999999999", 999999999990000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decimalToUnits(QString::fromUtf8(c.text)), c.units) << c.text;
    EXPECT_EQ(unitsToDecimal(6000), "0.6");
    EXPECT_EQ(unitsToDecimal(120000), "12");
    EXPECT_EQ(unitsToDecimal(-5), "-0.0005");
    EXPECT_EQ(unitsToDecimal(0), "0");
}

// With doubles, 0.6 / 0.2 is 2.9999999999999996 and a whole number of ticks was refused.
TEST(PriceLinkUnits, TickArithmeticIsDoneInIntegerUnits) {
    // In units 0.6 / 0.2 is 6000 / 2000 with remainder 0, while 0.5 leaves 5000 - 2 * 2000 = 1000.
    // The tick 0.00001 rounds to 0 units, so no remainder can be taken by it; it is refused and
    // not treated like the empty tick.
    const struct {
        const char* offset;
        const char* tick;
        RowVerdict verdict;
    } cases[] = {
        {"0.6", "0.2", RowVerdict::Accepted},
        {"0.5", "0.2", RowVerdict::OffsetNotMultiple},
        {"0.1", "0.2", RowVerdict::OffsetBelowTick},
        {"0.3", "0.1", RowVerdict::Accepted},
        {"0.7", "0.1", RowVerdict::Accepted},
        {"2.5", "0.05", RowVerdict::Accepted},
        {"5", "5", RowVerdict::Accepted},
        {"abc", "0.2", RowVerdict::PriceInvalid},
        {"0.6", "x", RowVerdict::PriceInvalid},
        {"0", "0.2", RowVerdict::Accepted},      // no offset: nothing to check
        {"0.5", "", RowVerdict::Accepted},       // no tick known: taken unchecked
        {"0.5", "0.00001", RowVerdict::OffsetNotMultiple}, // a tick finer than our units divides nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(validateRow("rb2405", c.offset, c.tick, {}), c.verdict) << c.offset << " / " << c.tick;
    // Three ticks of 2000 units make 6000. Zero ticks give an empty text and not 0, the same as an
    // unknown tick.
    EXPECT_EQ(offsetFromTicks("0.2", "3"), "0.6");
    EXPECT_EQ(offsetFromTicks("0.2", "0"), "");
    EXPECT_EQ(offsetFromTicks("", "3"), "");
}

TEST(PriceLinkUnits, CodeIsRequiredAndOnlyOnceWhateverItsCase) {
    // Saved rows as they stand in the file; the code is the part before the first comma. The typed
    // code is compared after trimming and without regard to case.
    const QStringList configured{"RB2405,1,1,,,1", "cu2406,2,2,10,1,10"};
    EXPECT_EQ(validateRow("  ", "", "", configured), RowVerdict::NoCode);
    EXPECT_EQ(validateRow("rb2405", "", "", configured), RowVerdict::DuplicateCode);
    EXPECT_EQ(validateRow(" CU2406 ", "", "", configured), RowVerdict::DuplicateCode);
    EXPECT_EQ(validateRow("al2406", "", "", configured), RowVerdict::Accepted);
}

// The folder, prompts and runner are declared before the dialog, so they exist before it is built
// and outlive it. Prompts and runner are not passed to it, yet its messages and editors reach
// them.
class PriceLinkDialogTest : public ::testing::Test {
protected:
    // The contract list is written before the dialog is given the folder. The fifth field is the
    // tick: 0.2 for IF2406, which the offset tests build on.
    void SetUp() override {
        qmtest::writeGbkLines(account.filePath("BailInfo.csv"),
                              {"F3,rb2405,螺纹钢2405,10,1,1,1000,0.1,1,0", "F4,IF2406,沪深300指数2406,300,0.2,1,20,0.12,1,1"});
        dialog.SetAccountDir(account.path());
    }
    TGridView* view() { return dialog.findChild<TGridView*>("AdvGrid_DefaultAmount"); }
    TGridModel& grid() { return *view()->Grid(); }
    void click(const char* name) { QTest::mouseClick(dialog.findChild<QPushButton*>(name), Qt::LeftButton); }
    QString fileText() { return qmtest::readGbk(account.filePath("DefaultAmount.csv")); }

    QTemporaryDir account;
    ScriptedPromptService prompts;
    ScriptedDialogRunner runner;
    TfrmPriceLink dialog;
};

// Fills the editor as a user would. When an entry is modified the code field is disabled and code
// is ignored. setText does not emit editingFinished, so the signal is emitted by hand.
void typeEntry(QDialog& d, const QString& code, const QString& buy, const QString& sell, int ticks) {
    auto* codeEdit = d.findChild<QLineEdit*>("edtCodeName");
    if (codeEdit->isEnabled()) {
        codeEdit->setFocus();
        codeEdit->setText(code);
        emit codeEdit->editingFinished();
    }
    d.findChild<QLineEdit*>("edtBuyAmount")->setText(buy);
    d.findChild<QLineEdit*>("edtSellAmount")->setText(sell);
    // The tick count starts empty so that the clicks alone set it. In the modify test the entry
    // already holds 2 ticks; without the clear one click would give 3 and an offset of 0.6 instead
    // of 0.2.
    d.findChild<QLineEdit*>("edtPricePoint")->clear();
    for (int i = 0; i < ticks; ++i)
        QTest::mouseClick(d.findChild<QToolButton*>("udPricePointUp"), Qt::LeftButton);
}

TEST_F(PriceLinkDialogTest, AddedEntryTakesTheTickFromTheContractListAndIsSavedAtOnce) {
    dialog.show();
    runner.expect("frmSetPriceLinkConfig", [](QDialog& d) {
        typeEntry(d, "if2406", "2", "3", 3);
        EXPECT_EQ(d.findChild<QLabel*>("lblPriceStep")->text(), "0.2");
        EXPECT_EQ(d.findChild<QLineEdit*>("edtPrice")->text(), "0.6");
        qmtest::SaveScreenshot(d, "frmSetPriceLinkConfig");
        QTest::mouseClick(d.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    click("btnNew");
    EXPECT_TRUE(prompts.prompts().isEmpty());
    // The file is already written though OK of the outer dialog was not clicked. Fields are code,
    // buy amount, sell amount, offset, tick count and tick.
    EXPECT_EQ(fileText(), "IF2406,2,3,0.6,3,0.2\r\n");
    ASSERT_EQ(grid().RowCount(), 2); // the header and one data row
    // An empty list also has two rows, so it is this cell that proves the entry was added.
    EXPECT_EQ(grid().Cell(kCode, 1), "IF2406");
    EXPECT_TRUE(view()->isColumnHidden(kTick));

    // The same contract again, typed in another case, is refused and nothing is added.
    runner.expect("frmSetPriceLinkConfig", [](QDialog& d) {
        typeEntry(d, "If2406", "1", "1", 0);
        QTest::mouseClick(d.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
    });
    click("btnNew");
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].text, "该合约代码设置已存在！");
    EXPECT_EQ(prompts.prompts()[0].caption, "错误信息");
    EXPECT_EQ(fileText(), "IF2406,2,3,0.6,3,0.2\r\n");
}

TEST_F(PriceLinkDialogTest, OffsetBelowTheTickIsRefusedNamingTheContractsTick) {
    dialog.show();
    runner.expect("frmSetPriceLinkConfig", [](QDialog& d) {
        typeEntry(d, "IF2406", "1", "1", 0);
        // Set directly, past the tick buttons: 0.1 is below the tick 0.2, and 0.5 further down is
        // 2.5 ticks.
        d.findChild<QLineEdit*>("edtPrice")->setText("0.1");
        QTest::mouseClick(d.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        d.findChild<QLineEdit*>("edtPrice")->setText("0.5");
        QTest::mouseClick(d.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
    });
    click("btnNew");
    ASSERT_EQ(prompts.prompts().size(), 2);
    EXPECT_EQ(prompts.prompts()[0].text, "超买超卖价不能小于该合约最小价差！\r\n合约IF2406最小价差:0.2");
    EXPECT_EQ(prompts.prompts()[1].text, "超买超卖价应为为该合约最小价差的整倍数！");
    EXPECT_FALSE(QFileInfo::exists(account.filePath("DefaultAmount.csv")));
}

TEST_F(PriceLinkDialogTest, ModifyKeepsTheCodeAndDeleteAsksFirst) {
    qmtest::writeGbkLines(account.filePath("DefaultAmount.csv"), {"rb2405,1,1,,,1", "IF2406,2,2,0.4,2,0.2"});
    dialog.show();
    ASSERT_EQ(grid().RowCount(), 3);
    EXPECT_EQ(grid().CellColors(2, 0).Brush, QColor(0xF5, 0xF5, 0xF5)); // data row 2, not current
    qmtest::SaveScreenshot(dialog, "frmPriceLink");
    grid().SetRow(2);
    runner.expect("frmSetPriceLinkConfig", [](QDialog& d) {
        EXPECT_FALSE(d.findChild<QLineEdit*>("edtCodeName")->isEnabled());
        EXPECT_EQ(d.findChild<QLineEdit*>("edtPrice")->text(), "0.4");
        typeEntry(d, "", "5", "6", 1);
        QTest::mouseClick(d.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    click("btnModify");
    EXPECT_EQ(fileText(), "rb2405,1,1,,,1\r\nIF2406,5,6,0.2,1,0.2\r\n");

    grid().SetRow(1);
    click("btnDelete"); // No: the script ran dry
    EXPECT_EQ(grid().RowCount(), 3);
    prompts.answer(true);
    click("btnDelete");
    prompts.answer(true);
    click("btnDelete");
    EXPECT_EQ(prompts.prompts().last().text, "确实要删除本条记录吗？");
    EXPECT_EQ(grid().RowCount(), 2); // only the empty row the grid always keeps
    EXPECT_EQ(grid().Cell(kCode, 1), "");
    // Deleting the last entry leaves an empty file, not a missing one.
    EXPECT_TRUE(QFileInfo::exists(account.filePath("DefaultAmount.csv")));
    EXPECT_EQ(fileText(), "");
}

TEST_F(PriceLinkDialogTest, SwitchIsWrittenOnlyOnOkAndGovernsTheButtonsAtOnce) {
    // SetUp has already handed over the folder, so show() is what picks up this 0. The other tests
    // have no such file and their buttons work, so a missing value counts as on.
    IniFile(account.filePath("MyTrade.ini")).writeString("PriceLink", "UsePriceLink", "0");
    dialog.show();
    auto* check = dialog.findChild<QCheckBox*>("chkUsePriceLinkEntrust");
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("btnNew")->isEnabled());
    check->click();
    EXPECT_TRUE(dialog.findChild<QPushButton*>("btnNew")->isEnabled());
    EXPECT_TRUE(dialog.findChild<QPushButton*>("btnDelete")->isEnabled());
    click("btnCancel");
    EXPECT_EQ(IniFile(account.filePath("MyTrade.ini")).readString("PriceLink", "UsePriceLink"), "0");

    // Showing the dialog again reloads the saved 0, so one click switches it on. Had the cancelled
    // state been kept, the click would switch it off and the last check would fail.
    dialog.show();
    dialog.findChild<QCheckBox*>("chkUsePriceLinkEntrust")->click();
    click("btnOK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(IniFile(account.filePath("MyTrade.ini")).readString("PriceLink", "UsePriceLink"), "1");
}

TEST_F(PriceLinkDialogTest, EveryTextHasItsTranslationKey) {
    TfrmSetPriceLinkConfig editor(account.path(), {});
    qmtest::expectFullyTranslatable(&dialog);
    qmtest::expectFullyTranslatable(&editor);
}

} // namespace
