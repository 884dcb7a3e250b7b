// The order-entry panel inside the real main window against simbroker: an order typed into
// the window's own panel goes out with the logged-in account and comes back on the order
// page.

#include "MainWindowRig.h"

#include "OrderBookWiring.h"
#include "DepthFill.h"
#include "MainMenus.h"
#include "mainwin/uEntryPrice.h"
#include "foundation/ui/Sound.h"
#include "mainwin/EntryPanel.h"
#include "mainwin/uFrameLevelPrice.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

using namespace mainwintest;

class MainWindowOrderEntry : public MainWindowRig {
protected:
    void SetUp() override {
        runMarket = true;
        MainWindowRig::SetUp();
    }

    template <class W> W* panelChild(const char* name) {
        W* w =
            window->EntryPanel() ? window->EntryPanel()->findChild<W*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Logs in and types a buy order at the lower limit into the window's panel; the order
    // that reached simbroker.
    void typeOrderAtLowerLimit(sim::JournalEntry& sent, QString& code) {
        ASSERT_NO_FATAL_FAILURE(loginWithQuotes(code));
        EXPECT_TRUE(window->Frame().pnlEntrust->isAncestorOf(window->EntryPanel()));
        // At the lower limit the order waits in the book instead of filling.
        const QString price = window->Frame().PriceGrids[1]->CellByName(QStringLiteral("DownLimitPrice"), 1).trimmed();
        ASSERT_NO_FATAL_FAILURE(typeAndSend(code, price, QStringLiteral("1"), sent));
    }

    // Logs in; the code of the exchange page's first contract once its quote and limits are there.
    void loginWithQuotes(QString& code) {
        ASSERT_TRUE(login());
        ASSERT_TRUE(waitSteps());
        ASSERT_NE(window->EntryPanel(), nullptr);
        window->resize(1280, 800);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        TGridModel& page = *window->Frame().PriceGrids[1];
        ASSERT_TRUE(pumpUntil(
            [&] {
                const QString limit = page.RowCount() > 1 ? page.CellByName(QStringLiteral("DownLimitPrice"), 1) : QString();
                return !limit.isEmpty() && limit != QStringLiteral("-");
            },
            8000));
        code = page.CellByName(QStringLiteral("Code"), 1).trimmed();
    }

    // Types a buy-to-open order into the window's panel and sends it; the order that
    // reached simbroker.
    void typeAndSend(const QString& code, const QString& price, const QString& amount,
                     sim::JournalEntry& sent) {

        auto* codeBox = panelChild<QComboBox>("cbbEntrustCode");
        auto* sideBox = panelChild<QComboBox>("cbbEntrustBS");
        auto* kpBox = panelChild<QComboBox>("cbbEntrustKP");
        auto* priceEdit = panelChild<QLineEdit>("edtEntrustPrice");
        auto* amountEdit = panelChild<QLineEdit>("edtEntrustAmount");
        auto* tradeCodeBox = panelChild<QComboBox>("cbbFutuAccount");
        ASSERT_TRUE(codeBox && sideBox && kpBox && priceEdit && amountEdit && tradeCodeBox);

        const std::size_t checks = server->control().requestsOf(1002).size();
        codeBox->setFocus();
        codeBox->lineEdit()->selectAll();
        QTest::keyClicks(codeBox->lineEdit(), code);
        sideBox->setFocus();
        ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(1002).size() > checks; }, 5000));
        ASSERT_TRUE(pumpUntil(
            [&] {
                return !window->EntryPanel()->ExchangeCode().isEmpty() &&
                       !tradeCodeBox->currentText().isEmpty();
            },
            5000));
        // The checked contract shows in the depth frame.
        EXPECT_EQ(window->Frame().LevelPrice->FCode().compare(code, Qt::CaseInsensitive), 0);

        sideBox->setCurrentIndex(0);
        kpBox->setCurrentIndex(0);
        priceEdit->setFocus();
        priceEdit->selectAll();
        QTest::keyClicks(priceEdit, price);
        amountEdit->setFocus();
        amountEdit->clear();
        QTest::keyClicks(amountEdit, amount);
        prompts.answer(true); // the order confirmation, when the preferences ask it

        const std::size_t before = server->control().requestsOf(1004).size();
        QTest::mouseClick(panelChild<QPushButton>("btnEntrust"), Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(1004).size() > before; }, 5000));
        sent = server->control().requestsOf(1004).back();
    }

    // The first data row with a cell of the text; -1 for none.
    static int rowWith(const TGridModel& grid, const QString& text) {
        for (int r = 1; r < grid.RowCount(); ++r)
            for (int c = 0; c < grid.ColCount(); ++c)
                if (grid.Cell(c, r).trimmed() == text)
                    return r;
        return -1;
    }
    static bool gridHas(const TGridModel& grid, const QString& text) { return rowWith(grid, text) >= 1; }
};

TEST_F(MainWindowOrderEntry, LimitOrderTypedInTheWindowsPanelReachesSimbrokerAndFillsTheOrderPage) {
    sim::JournalEntry sent;
    QString code;
    ASSERT_NO_FATAL_FAILURE(typeOrderAtLowerLimit(sent, code));
    auto* tradeCodeBox = panelChild<QComboBox>("cbbFutuAccount");
    EXPECT_EQ(sent.field("contract_code").compare(code, Qt::CaseInsensitive), 0);
    EXPECT_FALSE(sent.field("futures_account").isEmpty());
    EXPECT_TRUE(tradeCodeBox->currentText().contains(sent.field("futures_account")));
    EXPECT_EQ(sent.field("entrust_amount"), QStringLiteral("1"));

    window->Frame().pcTrade->setCurrentIndex(0);
    TGridModel& orders = *window->Frame().TradePages[0].Grid;
    EXPECT_TRUE(pumpUntil([&] { return gridHas(orders, sent.field("contract_code")); }, 8000))
        << "the order waits on the order page";
    qmtest::SaveScreenshot(*window, "mainwin_main_window_order_entry");
}

TEST_F(MainWindowOrderEntry, DoubleClickOnAnOpenOrderCancelsItAfterTheQuestion) {
    sim::JournalEntry sent;
    QString code;
    ASSERT_NO_FATAL_FAILURE(typeOrderAtLowerLimit(sent, code));
    window->Frame().pcTrade->setCurrentIndex(0);
    const TQueryPage& page = window->Frame().TradePages[0];
    ASSERT_TRUE(pumpUntil([&] { return gridHas(*page.Grid, sent.field("contract_code")); }, 8000));
    const int row = rowWith(*page.Grid, sent.field("contract_code"));
    ASSERT_GE(row, 1) << "the order's row";
    const std::size_t cancels = server->control().requestsOf(1005).size();
    const int asked = prompts.prompts().size();
    prompts.answer(true);
    // The view's rows do not count the grid's header row.
    const QModelIndex index =
        page.View->model()->index(row - 1, page.Grid->ColumnByName(QStringLiteral("Status")));
    page.View->scrollTo(index);
    QApplication::processEvents();
    const QRect cell = page.View->visualRect(index);
    QTest::mouseClick(page.View->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(window->OrderBook().Book().Marks(0).size(), 1) << "the clicked order is marked";
    QTest::mouseDClick(page.View->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(1005).size() > cancels; }, 5000))
        << prompts.prompts().size() - asked << " prompts";
    // The cancelled order leaves the open orders, or shows as cancelled until the next refresh.
    const auto cancelled = [&] {
        const int r = rowWith(*page.Grid, sent.field("contract_code"));
        return r < 1 || page.Grid->CellByName(QStringLiteral("Status"), r).contains(QStringLiteral("撤"));
    };
    EXPECT_TRUE(pumpUntil(cancelled, 8000))
        << page.Grid->CellByName(QStringLiteral("Status"), row).toStdString();
}

// ---- the depth frame, the preference dialogs and the quick codes through the window's menus -----

class MainWindowEntryPreferences : public MainWindowOrderEntry {
protected:
    void trigger(const char* entry) {
        QAction* action = window->Menus().Action(QString::fromLatin1(entry));
        ASSERT_NE(action, nullptr) << entry;
        ASSERT_TRUE(action->isEnabled()) << entry;
        action->trigger();
        // The window takes the keys again once a dialog has closed.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    static void click(QDialog& d, const char* button) {
        auto* b = d.findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Clicks the price cell of a row of the depth frame.
    void clickDepthRow(int row) {
        TFrameLevelPrice& depth = *window->Frame().LevelPrice;
        auto* view = depth.findChild<TGridView*>();
        ASSERT_NE(view, nullptr);
        const QRect cell = view->visualRect(view->model()->index(row, 1));
        ASSERT_TRUE(cell.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }

    static EntryPrice::Units units(const QString& text) { return EntryPrice::Parse(text.trimmed()).value_or(-1); }
    static EntryPrice::Units units(double price) { return EntryPrice::Parse(TDepthFill::LimitText(price)).value_or(-1); }

    int questionsAsked() const {
        int n = 0;
        for (const auto& p : prompts.prompts())
            n += p.kind == PromptService::Kind::Question;
        return n;
    }
};

TEST(DepthFillTexts, ModulesReceiveTheLevelWithItsSideAndTheFramesLimits) {
    const struct {
        int row;
        const char* cell;
        const char* last;
        const char* text;
    } cases[] = {
        {0, "3001", "3000", "rb2410;1;3001;;3150;2850;"},
        {4, "-", "3000", "rb2410;1;3000;;3150;2850;"},     // no price at the level: the last price
        {5, "2999.5", "3000", "rb2410;2;2999.5;;3150;2850;"},
        {9, "0.00005", "-", "rb2410;2;0;;3150;2850;"},       // neither gives a price: "0"
        {10, "3000", "3000", "rb2410;1;3000;;3150;2850;"},   // the last-price row counts as side 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDepthFill::ModuleText(QStringLiteral("rb2410"), c.row,
                                         TDepthFill::LevelPrice(QString::fromLatin1(c.cell), QString::fromLatin1(c.last)),
                                         TDepthFill::LimitText(3150), TDepthFill::LimitText(2850)),
                  QString::fromLatin1(c.text))
            << c.row << " " << c.cell;
    EXPECT_EQ(TDepthFill::LimitText(3150.4), QStringLiteral("3150.4"));
    EXPECT_EQ(TDepthFill::LimitText(0), QStringLiteral("0"));
    EXPECT_EQ(TDepthFill::LimitText(std::nan("")), QStringLiteral("0"));
}

// The quote-linked defaults entered in their dialog are used by the next depth click, whose
// price is held to the frame's limits; the order sent carries what the panel shows.
TEST_F(MainWindowEntryPreferences, DepthClickFillsThePanelWithTheNewDefaultsWithinTheLimitsAndTheOrderCarriesThem) {
    QString code;
    ASSERT_NO_FATAL_FAILURE(loginWithQuotes(code));

    // The trader picks the contract's row on the price page: the depth frame follows it.
    TGridView& prices = *window->Frame().PriceViews[1];
    window->Frame().pcPrice->setCurrentIndex(1);
    QApplication::processEvents();
    // The page's first row is current from the start: the second contract is the one chosen.
    QTest::mouseClick(prices.viewport(), Qt::LeftButton, {}, prices.visualRect(prices.model()->index(1, 0)).center());
    code = window->Frame().PriceGrids[1]->CellByName(QStringLiteral("Code"), 2).trimmed();
    TFrameLevelPrice& depth = *window->Frame().LevelPrice;
    ASSERT_TRUE(pumpUntil(
        [&] {
            return depth.FCode().compare(code, Qt::CaseInsensitive) == 0 && units(depth.PriceCell(4)) > 0 &&
                   depth.FUpLimitPrice > 0 && depth.FDownLimitPrice > 0;
        },
        8000))
        << depth.FCode().toStdString() << " / " << code.toStdString() << " sell1 " << depth.PriceCell(4).toStdString()
        << " limits " << depth.FUpLimitPrice << " " << depth.FDownLimitPrice;
    const EntryPrice::Units up = units(depth.FUpLimitPrice), down = units(depth.FDownLimitPrice);
    dialogs.expect(QStringLiteral("frmPriceLink"), [&](QDialog& d) {
        click(d, "btnNew");
        qmtest::SaveScreenshot(d, "mainwin_price_link");
        click(d, "btnOK");
    });
    dialogs.expect(QStringLiteral("frmSetPriceLinkConfig"), [&](QDialog& d) {
        d.findChild<QLineEdit*>("edtCodeName")->setText(code);
        d.findChild<QLineEdit*>("edtBuyAmount")->setText(QStringLiteral("3"));
        d.findChild<QLineEdit*>("edtSellAmount")->setText(QStringLiteral("2"));
        // Far beyond any day's range: the limits must hold the price.
        d.findChild<QLineEdit*>("edtPrice")->setText(QStringLiteral("100000"));
        click(d, "btnOK");
    });
    ASSERT_NO_FATAL_FAILURE(trigger("NPriceLink"));
    ASSERT_EQ(dialogs.pending(), 0);

    auto* codeBox = panelChild<QComboBox>("cbbEntrustCode");
    auto* sideBox = panelChild<QComboBox>("cbbEntrustBS");
    auto* kpBox = panelChild<QComboBox>("cbbEntrustKP");
    auto* priceEdit = panelChild<QLineEdit>("edtEntrustPrice");
    auto* amountEdit = panelChild<QLineEdit>("edtEntrustAmount");
    ASSERT_NO_FATAL_FAILURE(clickDepthRow(4)); // the best offer: a buy
    EXPECT_EQ(codeBox->currentText().trimmed().compare(code, Qt::CaseInsensitive), 0);
    EXPECT_EQ(sideBox->currentIndex(), 0);
    EXPECT_EQ(kpBox->currentIndex(), 0);
    EXPECT_EQ(units(priceEdit->text()), up) << priceEdit->text().toStdString();
    EXPECT_EQ(amountEdit->text(), QStringLiteral("3"));

    ASSERT_TRUE(pumpUntil([&] { return !window->EntryPanel()->ExchangeCode().isEmpty(); }, 5000));
    prompts.answer(true); // the confirmation, when the preferences ask for it
    const std::size_t before = server->control().requestsOf(1004).size();
    QTest::mouseClick(panelChild<QPushButton>("btnEntrust"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(1004).size() > before; }, 5000));
    const sim::JournalEntry sent = server->control().requestsOf(1004).back();
    EXPECT_EQ(sent.field("contract_code").compare(code, Qt::CaseInsensitive), 0);
    EXPECT_EQ(sent.field("entrust_bs"), QStringLiteral("1"));
    EXPECT_EQ(units(sent.field("futu_entrust_price")), up) << sent.field("futu_entrust_price").toStdString();
    EXPECT_EQ(sent.field("entrust_amount"), QStringLiteral("3"));

    ASSERT_TRUE(pumpUntil([&] { return !panelChild<QPushButton>("btnEntrust") || !window->EntryPanel()->IsSending(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(clickDepthRow(5)); // the best bid: a sell, held to the lower limit
    EXPECT_EQ(sideBox->currentIndex(), 1);
    EXPECT_EQ(units(priceEdit->text()), down) << priceEdit->text().toStdString();
    EXPECT_EQ(amountEdit->text(), QStringLiteral("2"));

    // A combination needs the general-order window.
    depth.SetCode(QStringLiteral("SP a2501&a2505"));
    const int shown = prompts.prompts().size();
    emit depth.LevelPriceClickCell(4);
    ASSERT_EQ(prompts.prompts().size(), shown + 1);
    EXPECT_EQ(prompts.prompts().back().text, QStringLiteral("请先打开通用委托界面！"));
    EXPECT_EQ(codeBox->currentText().trimmed().compare(code, Qt::CaseInsensitive), 0);
}

// Enter in the contract box takes the quote-linked price from the active price page. A
// contract the page does not show has no price there: the price stays empty with the
// reason in the status line, never 0 (a market order); a contract on the page takes its ask
// plus the offset.
TEST_F(MainWindowEntryPreferences, QuoteLinkedPriceOfAContractOffThePageStaysEmptyNeverMarket) {
    accountPrefs();
    QFile lines(programFolder() + QLatin1Char('/') + kAccount + QStringLiteral("/DefaultAmount.csv"));
    ASSERT_TRUE(lines.open(QIODevice::WriteOnly));
    lines.write("m2409,3,2,1,1,1\r\n");
    lines.close();
    QString code;
    ASSERT_NO_FATAL_FAILURE(loginWithQuotes(code));
    ASSERT_TRUE(window->Preferences().UsePriceLink);
    window->Frame().pcPrice->setCurrentIndex(1); // the first exchange's page: no m2409 on it
    auto* codeBox = panelChild<QComboBox>("cbbEntrustCode");
    auto* priceEdit = panelChild<QLineEdit>("edtEntrustPrice");
    auto* amountEdit = panelChild<QLineEdit>("edtEntrustAmount");
    panelChild<QComboBox>("cbbEntrustBS")->setCurrentIndex(0);
    codeBox->setFocus();
    codeBox->lineEdit()->selectAll();
    QTest::keyClicks(codeBox->lineEdit(), QStringLiteral("m2409"));
    QTest::keyClick(codeBox->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(priceEdit->text(), QString());
    EXPECT_EQ(amountEdit->text(), QStringLiteral("3"));
    EXPECT_EQ(window->Frame().pnlReturnMsg->text(),
              QStringLiteral("m2409不在当前行情页，无法按行情关联取价！"));
    // The contract's check answer may put its last price into the empty box: a price, never 0.
    ASSERT_TRUE(
        pumpUntil([&] { return window->EntryPanel()->CheckedCode() == QStringLiteral("m2409"); }, 8000));
    EXPECT_NE(priceEdit->text(), QStringLiteral("0"));
    if (!priceEdit->text().isEmpty())
        EXPECT_GT(EntryPrice::Parse(priceEdit->text()).value_or(0), EntryPrice::kScale);

    // On its exchange's page the contract has an ask: the buy takes it plus the offset.
    window->Frame().pcPrice->setCurrentIndex(2);
    TGridModel& page = *window->Frame().PriceGrids[2];
    int row = -1;
    ASSERT_TRUE(pumpUntil(
        [&] {
            row = rowWith(page, QStringLiteral("m2409"));
            return row > 0 && EntryPrice::Parse(page.CellByName(QStringLiteral("SellPrice1"), row).trimmed());
        },
        8000));
    codeBox->setFocus();
    QTest::keyClick(codeBox->lineEdit(), Qt::Key_Return);
    const auto price = EntryPrice::Parse(priceEdit->text());
    ASSERT_TRUE(price) << priceEdit->text().toStdString();
    EXPECT_GT(*price, EntryPrice::kScale); // a real price, far above a market order's
}

// OK in the order-entry preferences changes what the panel does: the confirmation switched
// off lets the next order go without the question; a new field order moves the first field
// and the focus; Up and Down step the amount once they no longer move between the fields;
// the row style lays the panel out in one row.
TEST_F(MainWindowEntryPreferences, PreferencesOkSwitchesTheConfirmationOffAndReordersTheFields) {
    IniFile(accountPrefs()).writeBool("Param", "ConfirmEntrust", true);
    QString code;
    ASSERT_NO_FATAL_FAILURE(loginWithQuotes(code));
    ASSERT_TRUE(window->Preferences().ConfirmEntrust);
    EXPECT_EQ(window->EntryPanel()->FirstField(), 1);
    qmtest::SaveScreenshot(*window->EntryPanel(), "mainwin_entry_panel_vertical");
    // Up and Down move between the fields.
    auto* amountEdit = panelChild<QLineEdit>("edtEntrustAmount");
    amountEdit->setText(QStringLiteral("1"));
    amountEdit->setFocus();
    QTest::keyClick(amountEdit, Qt::Key_Up);
    EXPECT_NE(window->focusWidget(), amountEdit);
    EXPECT_EQ(amountEdit->text(), QStringLiteral("1"));

    dialogs.expect(QStringLiteral("frmEntrustConfig"), [&](QDialog& d) {
        auto* pages = d.findChild<QTabWidget*>("pgc1");
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i))
                continue;
            pages->setCurrentIndex(i);
            qmtest::SaveScreenshot(d, QStringLiteral("mainwin_entrust_config_%1").arg(i));
        }
        d.findChild<QCheckBox*>("chkConfirmEntrust")->setChecked(false);
        d.findChild<QCheckBox*>("chkUpDownTab")->setChecked(false);
        auto* order = d.findChild<QListWidget*>("lstEntrustOrder");
        order->setCurrentRow(3); // "价格" to the top
        for (int i = 0; i < 3; ++i)
            click(d, "btnUp");
        click(d, "btnOk");
    });
    ASSERT_NO_FATAL_FAILURE(trigger("NEntrustConfig"));
    ASSERT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(window->Preferences().ConfirmEntrust);
    EXPECT_EQ(window->EntryPanel()->FirstField(), 4);
    EXPECT_EQ(window->focusWidget(), panelChild<QLineEdit>("edtEntrustPrice"));
    // Up and Down now step the amount instead.
    amountEdit->setText(QStringLiteral("1"));
    amountEdit->setFocus();
    QTest::keyClick(amountEdit, Qt::Key_Up);
    EXPECT_EQ(window->focusWidget(), amountEdit);
    EXPECT_EQ(amountEdit->text(), QStringLiteral("2"));

    const int questions = questionsAsked();
    sim::JournalEntry sent;
    const QString price = window->Frame().PriceGrids[1]->CellByName(QStringLiteral("DownLimitPrice"), 1).trimmed();
    ASSERT_NO_FATAL_FAILURE(typeAndSend(code, price, QStringLiteral("1"), sent));
    EXPECT_EQ(questionsAsked(), questions) << "no confirmation asked";
    EXPECT_EQ(sent.field("contract_code").compare(code, Qt::CaseInsensitive), 0);

    dialogs.expect(QStringLiteral("frmEntrustConfig"), [&](QDialog& d) {
        d.findChildren<QRadioButton*>()[0]->click(); // "横向排列"
        click(d, "btnOk");
    });
    ASSERT_NO_FATAL_FAILURE(trigger("NEntrustConfig"));
    EXPECT_EQ(window->Preferences().EntrustStyle, 0);
    QApplication::processEvents();
    qmtest::SaveScreenshot(*window->EntryPanel(), "mainwin_entry_panel_horizontal");
    qmtest::SaveScreenshot(*window, "mainwin_main_window_entry_horizontal");
}

// A quick contract entered in its editor expands in the contract box; "清空委托数据" empties it.
TEST_F(MainWindowEntryPreferences, QuickCodeEnteredInItsEditorExpandsInTheContractBoxAndEscClearsIt) {
    IniFile(accountPrefs()).writeBool("Param", "UseQuickCode", true);
    QString code;
    ASSERT_NO_FATAL_FAILURE(loginWithQuotes(code));
    dialogs.expect(QStringLiteral("frmSetQuickCode"), [&](QDialog& d) {
        click(d, "btnAdd");
        qmtest::SaveScreenshot(d, "mainwin_quick_codes");
    });
    dialogs.expect(QStringLiteral("frmSetHotkey"), [&](QDialog& d) {
        QTest::keyClicks(d.findChild<QLineEdit*>("edtKey"), QStringLiteral("7"));
        d.findChild<QLineEdit*>("edtContent")->setText(code.toLower());
        click(d, "btnOK");
    });
    ASSERT_NO_FATAL_FAILURE(trigger("NQuickCode"));
    ASSERT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(window->Preferences().CodeShortcuts[7].compare(code, Qt::CaseInsensitive), 0);
    EXPECT_EQ(IniFile(accountPrefs()).readString("quickcode", "7").compare(code, Qt::CaseInsensitive), 0);

    auto* codeBox = panelChild<QComboBox>("cbbEntrustCode");
    codeBox->setFocus();
    codeBox->lineEdit()->selectAll();
    QTest::keyClicks(codeBox->lineEdit(), QStringLiteral("7"));
    EXPECT_EQ(codeBox->currentText().trimmed(), window->Preferences().CodeShortcuts[7]);

    panelChild<QLineEdit>("edtEntrustAmount")->setText(QStringLiteral("4"));
    ASSERT_NO_FATAL_FAILURE(trigger("mnuEntrust8"));
    EXPECT_TRUE(codeBox->currentText().isEmpty());
    EXPECT_TRUE(panelChild<QLineEdit>("edtEntrustAmount")->text().isEmpty());
}

} // namespace

namespace {

using namespace mainwintest;

class MainWindowSounds : public MainWindowRig {};

class MainWindowDeals : public MainWindowOrderEntry {};

TEST_F(MainWindowDeals, DealOfAnOpeningOrderPreparesItsCloseInThePanelWhenAskedFor) {
    ASSERT_TRUE(QDir().mkpath(programFolder() + QLatin1Char('/') + kAccount));
    const QString prefs = programFolder() + QLatin1Char('/') + kAccount + QStringLiteral("/MyTrade.ini");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QM_BIN_DIR "/Default.ini"), prefs));
    IniFile(prefs).writeBool("Param", "AutoFillClosing", true);
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    ASSERT_TRUE(window->Preferences().AutoFillClosing);
    TGridModel& page = *window->Frame().PriceGrids[1];
    ASSERT_TRUE(pumpUntil(
        [&] {
            return page.RowCount() > 1 && !page.CellByName(QStringLiteral("SellPrice1"), 1).isEmpty() &&
                   page.CellByName(QStringLiteral("SellPrice1"), 1) != QStringLiteral("-");
        },
        8000));
    const QString code = page.CellByName(QStringLiteral("Code"), 1).trimmed();
    // Above the best offer: the buy fills at once.
    const QString price = page.CellByName(QStringLiteral("UpLimitPrice"), 1).trimmed();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    sim::JournalEntry sent;
    ASSERT_NO_FATAL_FAILURE(typeAndSend(code, price, QStringLiteral("2"), sent));
    auto* kpBox = panelChild<QComboBox>("cbbEntrustKP");
    auto* sideBox = panelChild<QComboBox>("cbbEntrustBS");
    EXPECT_TRUE(pumpUntil([&] { return kpBox->currentIndex() == 1 && sideBox->currentIndex() == 1; }, 8000))
        << "a sell to close " << kpBox->currentText().toStdString() << " "
        << sideBox->currentText().toStdString();
    EXPECT_EQ(panelChild<QComboBox>("cbbEntrustCode")->currentText().compare(code, Qt::CaseInsensitive), 0);
    EXPECT_EQ(panelChild<QLineEdit>("edtEntrustAmount")->text(), QStringLiteral("2"));
}

TEST_F(MainWindowSounds, LostLinkPlaysTheAccountsAlertOnceWithinItsInterval) {
    ASSERT_TRUE(QDir().mkpath(programFolder() + QStringLiteral("/res/sound")));
    const QString file = QStringLiteral("/res/sound/交易断开.wav");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QM_BIN_DIR) + file, programFolder() + file));
    ASSERT_TRUE(QDir().mkpath(programFolder() + QLatin1Char('/') + kAccount));
    IniFile ini(programFolder() + QLatin1Char('/') + kAccount + QStringLiteral("/Sound.ini"));
    ini.writeInteger("TradeDisConnect", "Delay", 60);
    auto* sound = new RecordingSound;
    makeWindow([sound] { return std::unique_ptr<Sound>(sound); });
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    window->PlayLinkAlert(QStringLiteral("TradeDisConnect"));
    window->PlayLinkAlert(QStringLiteral("TradeDisConnect"));
    ASSERT_EQ(sound->Played().size(), 1) << sound->Played().join(u'\n').toStdString();
    EXPECT_TRUE(sound->Played()[0].endsWith(QStringLiteral("交易断开.wav")));
}

} // namespace
