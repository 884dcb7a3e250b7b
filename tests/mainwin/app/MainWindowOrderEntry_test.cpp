// The order-entry panel inside the real main window against simbroker: an order typed into
// the window's own panel goes out with the logged-in account and comes back on the order
// page.

#include "MainWindowRig.h"

#include "OrderBookWiring.h"
#include "foundation/ui/Sound.h"
#include "mainwin/EntryPanel.h"
#include "mainwin/uFrameLevelPrice.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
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
        ASSERT_TRUE(login());
        ASSERT_TRUE(waitSteps());
        ASSERT_NE(window->EntryPanel(), nullptr);
        EXPECT_TRUE(window->Frame().pnlEntrust->isAncestorOf(window->EntryPanel()));
        window->resize(1280, 800);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

        // A contract with its quote, from the exchange page.
        TGridModel& page = *window->Frame().PriceGrids[1];
        ASSERT_TRUE(pumpUntil(
            [&] {
                return page.RowCount() > 1 &&
                       !page.CellByName(QStringLiteral("DownLimitPrice"), 1).isEmpty() &&
                       page.CellByName(QStringLiteral("DownLimitPrice"), 1) != QStringLiteral("-");
            },
            8000));
        code = page.CellByName(QStringLiteral("Code"), 1).trimmed();
        // At the lower limit the order waits in the book instead of filling.
        const QString price = page.CellByName(QStringLiteral("DownLimitPrice"), 1).trimmed();
        ASSERT_NO_FATAL_FAILURE(typeAndSend(code, price, QStringLiteral("1"), sent));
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
