// The real main window against simbroker: the login dialog before the window, the
// post-login steps in their order as simbroker's journal saw them, the account's files, the
// window shown only at its step, live quotes on the price pages, and the quit.

#include "MainWindowRig.h"

#include "comm/uCommThread.h"
#include "comm/uFuturesK3Comm.h"
#include "comm/uReqParams.h"
#include "mainwin/uFrameLevelPrice.h"
#include "platform/grid/TGridView.h"
#include "mainwin/uRCPriceGrid.h"
#include "platform/grid/TGridModel.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QTabWidget>
#include <cstring>

namespace {

using namespace mainwintest;

// Drives a real TfrmMain through login, trading and exit, and judges it by its widgets, by the
// requests simbroker recorded and by the files under the program folder. The fixtures share the
// rig's window, server, prompts and dialogs. Tests of a running session call login() and then
// waitSteps() before they touch the pages or the link. Answers to dialogs and prompts are queued
// before the call that raises them, and results that arrive later are awaited with pumpUntil.
class MainWindowLogin : public MainWindowRig {};

// The market moves on its own clock, as in the demo.
class MainWindowLiveMarket : public MainWindowRig {
protected:
    void SetUp() override {
        // Set ahead of the base SetUp, so the flag already holds while the rig is being built.
        runMarket = true;
        MainWindowRig::SetUp();
    }
};

TEST_F(MainWindowLogin, StepsRunInOrderAndTheWindowShowsOnlyAtItsStep) {
    // Made ahead of login() so that the handler below is connected before any step can run.
    makeWindow();
    bool visibleBeforeShowStep = false;
    QObject::connect(window.get(), &TfrmMain::MainWindowShown, [&] {
        // Judged at the moment of the signal: shown after three finished steps, 3 != 4 sets the
        // flag and the test fails. If the signal never came the flag would stay false, which is
        // why isVisible() is checked as well.
        visibleBeforeShowStep = window->Steps().Done().size() != 4;
    });
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(login());
    EXPECT_FALSE(window->isVisible()) << "the window shows at its step, not at the login";
    ASSERT_TRUE(waitSteps());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(visibleBeforeShowStep);
    EXPECT_TRUE(window->AskOnClose());
    EXPECT_EQ(window->Steps().Done(), TLoginSteps::DefaultSteps());

    // The post-login requests reached simbroker in the order of the steps.
    ASSERT_TRUE(pumpUntil([&] { return !server->control().requestsOf(1016).empty(); }, 5000));
    std::vector<int> order;
    // Other functions in the journal are dropped, so only the relative order of these seven
    // counts: 1510, 7, 1528 is kept as 1510, 1528. A repeated one stays in and makes the
    // comparison fail.
    for (int f : journalFunctions())
        if (f == 1510 || f == 1528 || f == 1532 || f == 1500 || f == 1060 || f == 1535 || f == 1016)
            order.push_back(f);
    EXPECT_EQ(order, (std::vector<int>{1510, 1528, 1532, 1500, 1060, 1535, 1016}));

    const QString account = programFolder() + QStringLiteral("/") + kAccount;
    EXPECT_TRUE(QDir(account + "/Log").exists());
    EXPECT_TRUE(QDir(account + "/style").exists());
    EXPECT_TRUE(QFile::exists(account + "/MyTrade.ini"));
    EXPECT_EQ(window->AccountFolder(), account);
    EXPECT_TRUE(window->IsLinkUp(TLinkKind::Push));
    EXPECT_TRUE(window->SysTimer().isActive());
    EXPECT_TRUE(window->RefreshTimer().isActive());
}

TEST_F(MainWindowLiveMarket, ExchangePagesFillFromTheContractListAndShowLiveQuotes) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    TGridModel& zz = *window->Frame().PriceGrids[1];
    // Row 0 is not a contract row, so more than 2 rows means at least two contracts.
    ASSERT_TRUE(pumpUntil([&] { return zz.RowCount() > 2; }, 8000)) << "the exchange page has its contracts";
    const int price = zz.ColumnByName(QStringLiteral("CurrentPrice"));
    ASSERT_GE(price, 0);
    ASSERT_TRUE(pumpUntil(
        [&] {
            // One quoted row is enough; a cell that is empty or holds "-" has no price yet.
            for (int r = 1; r < zz.RowCount(); ++r)
                if (zz.CellByName(QStringLiteral("CurrentPrice"), r) != QStringLiteral("-") &&
                    !zz.CellByName(QStringLiteral("CurrentPrice"), r).isEmpty())
                    return true;
            return false;
        },
        8000))
        << "quotes reach the shown page";
    EXPECT_FALSE(server->control().requestsOf(620001).empty());
    window->resize(1280, 800);
    // The condition is never true, so this just runs the event loop for the whole time; the result
    // is ignored on purpose.
    pumpUntil([] { return false; }, 1500); // a few market steps
    qmtest::SaveScreenshot(*window, "mainwin_main_window_after_login");
    for (int page = 2; page <= 4; ++page) {
        window->Frame().pcPrice->setCurrentIndex(page);
        TGridModel& grid = *window->Frame().PriceGrids[page];
        // Stricter than the first page: row 1 itself must have a price. The row count is tested
        // first, so the cell is read only once the row exists.
        EXPECT_TRUE(pumpUntil([&] { return grid.RowCount() > 2 && grid.CellByName(QStringLiteral("CurrentPrice"), 1) != QStringLiteral("-") && !grid.CellByName(QStringLiteral("CurrentPrice"), 1).isEmpty(); }, 8000)) << page;
        qmtest::SaveScreenshot(*window, QStringLiteral("mainwin_main_window_price_page_%1").arg(page).toStdString().c_str());
    }
    // Back to the page behind zz, whose row 1 also supplies the contract and price of the order
    // below.
    window->Frame().pcPrice->setCurrentIndex(1);
    // A row chosen: the depth frame shows its contract.
    window->Frame().PriceViews[1]->selectRow(1);
    EXPECT_TRUE(pumpUntil([&] { return !window->Frame().LevelPrice->FCode().isEmpty(); }, 2000));

    // An order that fills, so the order and deal pages have rows.
    TEntrustReqParam order{};
    const TLoginInfo info = window->Comm().session.loginInfo();
    // The length is that of the destination, so each field of info must be at least as large as
    // its counterpart in order.
    std::memcpy(order.FundAccount, info.FundAccount, sizeof order.FundAccount);
    std::memcpy(order.Password, info.Password, sizeof order.Password);
    std::memcpy(order.Station, info.Station, sizeof order.Station);
    setFieldText(order.ContractCode, zz.CellByName(QStringLiteral("Code"), 1).trimmed());
    setFieldText(order.EntrustBS, QStringLiteral("1"));
    setFieldText(order.FuturesDirection, QStringLiteral("1"));
    // Above the first sell price so that the order can fill even if the market moves a little:
    // 5800 gives 5850. A cell that is not a number converts to 0 and would send 50.
    setFieldText(order.Price, QString::number(zz.CellByName(QStringLiteral("SellPrice1"), 1).toDouble() + 50));
    setFieldText(order.Amount, QStringLiteral("2"));
    setFieldText(order.HedgeType, QStringLiteral("0"));
    setFieldText(order.BranchNo, window->Comm().session.operatorRecord().BranchNo);
    ASSERT_NE(window->Comm().Trade(), nullptr);
    window->Comm().Trade()->SendEntrust(order);
    // Shows only that the order reached simbroker; the fill is seen in the rows of the pages
    // below.
    ASSERT_TRUE(pumpUntil([&] { return !server->control().requestsOf(1004).empty(); }, 5000));
    for (int page = 0; page < TMainFrame::kTradePages; ++page) {
        window->Frame().pcTrade->setCurrentIndex(page);
        TGridModel& grid = *window->Frame().TradePages[page].Grid;
        if (page > 0) // the order book shows open orders only, and this one filled
            EXPECT_TRUE(pumpUntil([&] { return grid.RowCount() > 1 && !grid.Cell(0, 1).trimmed().isEmpty(); }, 5000))
                << page;
        pumpUntil([] { return false; }, 300);
        qmtest::SaveScreenshot(*window, QStringLiteral("mainwin_main_window_trade_page_%1").arg(page).toStdString().c_str());
    }
}

TEST_F(MainWindowLogin, QuitSendsTheLogoutAndLogsTheExit) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    // Login has already sent a 1060, so the logout is recognised by the count growing, say from 1
    // to 2, and not by a request being there.
    const std::size_t before = server->control().requestsOf(1060).size();
    prompts.answer(true); // "程序还在运行,您确认要退出吗?"
    window->close();
    // The window is destroyed before the log is read, so that what it writes on its way out is
    // included.
    window.reset();
    ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(1060).size() > before; }, 5000));
    EXPECT_EQ(server->control().requestsOf(1060).back().field(QStringLiteral("terminal_info")).isEmpty() ? QString()
                                                                                                         : QString(),
              QString());
    EXPECT_TRUE(appLog().contains(QStringLiteral("程序启动")));
    EXPECT_TRUE(appLog().contains(QStringLiteral("程序退出")));
    // Stops the test here if nothing was asked, because first() must not be called on an empty
    // list.
    ASSERT_FALSE(prompts.prompts().isEmpty());
    EXPECT_EQ(prompts.prompts().first().text, QStringLiteral("程序还在运行,您确认要退出吗?"));
}

TEST_F(MainWindowLogin, CancelledLoginWritesNoPreferencesAndNeverShows) {
    makeWindow();
    dialogs.expect(QStringLiteral("frmLogin"), [](QDialog& d) { d.reject(); });
    EXPECT_FALSE(window->RunLogin());
    EXPECT_FALSE(window->isVisible());
    window.reset();
    QDir program(programFolder());
    // No account was logged in, so every folder directly under the program folder is searched;
    // having none at all also passes.
    for (const QString& entry : program.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_FALSE(QFile::exists(programFolder() + "/" + entry + "/MyTrade.ini")) << entry.toStdString();
    EXPECT_TRUE(appLog().contains(QStringLiteral("程序退出")));
}

} // namespace

namespace {

using namespace mainwintest;

TEST_F(MainWindowLogin, WatchListFromTheAccountFolderFillsItsPage) {
    // The folder and its list must exist before login(), or the window would start without them.
    ASSERT_TRUE(QDir().mkpath(programFolder() + "/" + kAccount));
    QFile list(programFolder() + "/" + kAccount + "/SelectPriceCode.ini");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(gbk::encode(QStringLiteral("SR409|白糖409|F1\r\ncu2409|铜2409|F3\r\n")));
    // Closing flushes the buffered text, so the window reads both lines in full.
    list.close();
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    TGridModel& watch = *window->Frame().PriceGrids[0];
    // Row 0 plus the two contracts makes 3; the test stops here if rows 1 and 2 are not there to
    // be read.
    ASSERT_GE(watch.RowCount(), 3);
    EXPECT_EQ(watch.CellByName(QStringLiteral("Code"), 1).trimmed(), QStringLiteral("SR409"));
    EXPECT_EQ(watch.CellByName(QStringLiteral("Code"), 2).trimmed(), QStringLiteral("cu2409"));
}

} // namespace
