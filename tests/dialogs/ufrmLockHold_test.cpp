// The position lock dialog: the side rule of a double-click on the buy or sell column, the
// price spinner, the refresh rate limit, the checks of "下单", and its looks.
#include "dialogs/ufrmLockHold.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "platform/grid/TGridModel.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The dialog gets its surroundings as callbacks, and the fixture supplies them from its own
// members. dialog is declared last, so the members the callbacks use are built before it and
// destroyed after it.
class LockHoldTest : public ::testing::Test {
protected:
    LockHoldTest() : dialog(services()) {
        dialog.SetContract(QStringLiteral("cu2409"), QStringLiteral("F3"), QStringLiteral("03080001"));
    }
    TLockHoldServices services() {
        TLockHoldServices s;
        s.isLinkUp = [this] { return linkUp; };
        // Each query is kept as one text, code|hedge flag|account, so a test can compare it whole.
        s.queryHolds = [this](const QString& code, bool byHedge, const QString& account) {
            queries << code + u'|' + (byHedge ? u'1' : u'0') + u'|' + account;
        };
        s.checkContract = [this](const QString& code) { checks << code; };
        // Reads the member at the time of the call, so a test moves the clock by changing tick.
        s.tickMs = [this] { return tick; };
        s.formatPrice = [](const QString&, double, double v) { return QString::number(v, 'f', 0); };
        return s;
    }
    // One position row as the query-grid logic writes it.
    void setRow(const QString& buy, const QString& sell, const QString& hedge = QStringLiteral("投机"),
                int todayBuy = 0, int todaySell = 0) {
        // Row 0 is the header, so two rows hold one position. Cells are set by column name, so the
        // column order does not matter here.
        TGridModel* g = dialog.Grid();
        g->SetRowCount(2);
        g->SetCellByName(QStringLiteral("EntrustCode"), 1, QStringLiteral("cu2409"));
        g->SetCellByName(QStringLiteral("BHoldAmount"), 1, buy);
        g->SetCellByName(QStringLiteral("SHoldAmount"), 1, sell);
        g->SetCellByName(QStringLiteral("Hedge"), 1, hedge);
        g->SetCellByName(QStringLiteral("TodayBuyOpen"), 1, QString::number(todayBuy));
        g->SetCellByName(QStringLiteral("TodaySellOpen"), 1, QString::number(todaySell));
    }
    QLineEdit* edit(const char* name) { return dialog.findChild<QLineEdit*>(QString::fromLatin1(name)); }

    ScriptedPromptService prompts;
    bool linkUp = true;
    std::int64_t tick = 100000;
    QStringList queries, checks;
    TfrmLockHold dialog;
};

// One double-click: the held amounts, the column hit, and what the fields then show. Empty
// expected texts mean the fields stay blank.
struct SideCase {
    const char* buy;
    const char* sell;
    const char* column;
    const char* side; // "" when refused
    const char* direction;
    const char* amount;
    const char* refusal;
};

// WithParamInterface adds just the parameter; TestWithParam would bring a second Test base next to
// the one from LockHoldTest.
class LockSideRule : public LockHoldTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(LockSideRule, DoubleClickFillsSideDirectionAndAmount) {
    const SideCase& c = GetParam();
    setRow(QString::fromUtf8(c.buy), QString::fromUtf8(c.sell));
    dialog.DoubleClickCell(QString::fromLatin1(c.column), 1);
    // The contract check is asked for even when the click is refused or hits another column.
    EXPECT_EQ(checks, QStringList{QStringLiteral("cu2409")});
    EXPECT_EQ(edit("edtEntrustBS")->text(), QString::fromUtf8(c.side));
    EXPECT_EQ(edit("edtEntrustKP")->text(), QString::fromUtf8(c.direction));
    EXPECT_EQ(edit("edtEntrustAmount")->text(), QString::fromUtf8(c.amount));
    if (*c.refusal) {
        ASSERT_EQ(prompts.prompts().size(), 1);
        EXPECT_EQ(prompts.prompts()[0].text, QString::fromUtf8(c.refusal));
        EXPECT_EQ(prompts.prompts()[0].caption, QStringLiteral("锁仓提示"));
    } else {
        EXPECT_TRUE(prompts.prompts().isEmpty());
    }
}

// The amount is the difference, so that both sides end equal. With 5 bought and 2 sold, a click on
// the larger side sells 3 to open, making 5 and 5; on the smaller side it sells 3 to close, making
// 2 and 2. With 2 and 5 the same holds for buying. A clicked side holding 0, or equal sides, are
// refused with a prompt; the Hedge column fills nothing and prompts nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, LockSideRule,
    ::testing::Values(SideCase{"5", "2", "BHoldAmount", "卖出", "开仓", "3", ""},
                      SideCase{"5", "2", "SHoldAmount", "卖出", "平仓", "3", ""},
                      SideCase{"2", "5", "BHoldAmount", "买入", "平仓", "3", ""},
                      SideCase{"2", "5", "SHoldAmount", "买入", "开仓", "3", ""},
                      SideCase{"4", "0", "BHoldAmount", "卖出", "开仓", "4", ""},
                      SideCase{"4", "0", "SHoldAmount", "", "", "", "cu2409在卖出方向没有未平仓位！"},
                      SideCase{"3", "3", "BHoldAmount", "", "", "", "cu2409在买卖方向仓位相同！"},
                      SideCase{"4", "1", "Hedge", "", "", "", ""}));

TEST_F(LockHoldTest, ShowingQueriesTheContractAndRefreshIsRateLimited) {
    dialog.show();
    EXPECT_EQ(queries, QStringList{QStringLiteral("cu2409|0|03080001")});
    QPushButton* refresh = dialog.findChild<QPushButton*>(QStringLiteral("btnRefresh"));
    // The tick has not moved since show(), so the query made on showing does not count against the
    // button.
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_EQ(queries.size(), 2);
    tick += 500;
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_EQ(queries.size(), 2);
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].text, QStringLiteral("您的查询频率太快了，请减慢按键速度！"));
    tick += 1000;
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_EQ(queries.size(), 3);
    // The hedge distinction queries again with its flag.
    dialog.findChild<QCheckBox*>(QStringLiteral("chkFilterHedge"))->setChecked(true);
    // The clock stands where it stood at the refresh above, so the rate limit does not hold this
    // query back.
    EXPECT_EQ(queries.last(), QStringLiteral("cu2409|1|03080001"));
}

TEST_F(LockHoldTest, PriceStepsByTheContractTickAndZeroIsRefusedOnF3) {
    setRow(QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("投机"), 2, 1);
    // 5 bought and 2 sold, clicked on the smaller side: sell 3 to close. That gives the side and
    // direction codes 2 and 2 checked below.
    dialog.DoubleClickCell(QStringLiteral("SHoldAmount"), 1);
    // Plays the answer to the contract check: price, tick, upper limit, lower limit, exchange. The
    // price then moves in steps of 10.
    dialog.ApplyCheck(QStringLiteral("78000"), 10000, 82680, 73320, QStringLiteral("F3"));
    QLineEdit* price = edit("edtEntrustPrice");
    EXPECT_EQ(price->text(), QStringLiteral("78000"));
    dialog.show();
    price->setFocus();
    QTest::keyClick(price, Qt::Key_Up);
    EXPECT_EQ(price->text(), QStringLiteral("78010"));
    // Left steps down like Down: 78010, 78000, 77990.
    QTest::keyClick(price, Qt::Key_Left);
    QTest::keyClick(price, Qt::Key_Down);
    EXPECT_EQ(price->text(), QStringLiteral("77990"));
    // Price 0 would be a market order, which is refused on F3 before the limits matter.
    price->setText(QStringLiteral("0"));
    EXPECT_FALSE(dialog.ValidateLockOrder());
    EXPECT_EQ(prompts.prompts().last().text, QStringLiteral("该市场暂不支持市价委托！"));
    price->setText(QStringLiteral("82690"));
    EXPECT_FALSE(dialog.ValidateLockOrder());
    EXPECT_EQ(prompts.prompts().last().text, QStringLiteral("委托价格大于涨停价：82680"));
    price->setText(QStringLiteral("78000"));
    EXPECT_TRUE(dialog.ValidateLockOrder());
    EXPECT_EQ(dialog.SideCode(), QStringLiteral("2"));
    EXPECT_EQ(dialog.DirectionCode(), QStringLiteral("2"));
    EXPECT_EQ(dialog.TodayBuyOpen(), 2);
    qmtest::SaveScreenshot(dialog, QStringLiteral("frmLockHold"));
    EXPECT_EQ(MissingTranslationKeys(&dialog, QStringLiteral("SQuillmark")).join(u'\n').toStdString(), "");
    EXPECT_EQ(UnnamedTextControls(&dialog).join(u'\n').toStdString(), "");
}

TEST_F(LockHoldTest, ZeroPriceIsAMarketOrderOutsideF3AndEmptyFieldsStopTheLock) {
    // No row has been double-clicked, so the order fields are still empty.
    EXPECT_FALSE(dialog.ValidateLockOrder());
    EXPECT_EQ(prompts.prompts().last().text, QStringLiteral("参数条件不满足，操作终止！"));
    dialog.SetContract(QStringLiteral("SR409"), QStringLiteral("F1"), QStringLiteral("01080001"));
    setRow(QStringLiteral("5"), QStringLiteral("2"));
    // setRow writes cu2409, so the code is replaced to match the contract set above.
    dialog.Grid()->SetCellByName(QStringLiteral("EntrustCode"), 1, QStringLiteral("SR409"));
    dialog.DoubleClickCell(QStringLiteral("BHoldAmount"), 1);
    edit("edtEntrustPrice")->setText(QStringLiteral("0"));
    EXPECT_TRUE(dialog.ValidateLockOrder());
}

} // namespace
