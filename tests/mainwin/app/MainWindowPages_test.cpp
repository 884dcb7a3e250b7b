// The trading pages inside the real main window against simbroker: scrolling a price page
// subscribes what came into view, a double-click on an ask fills the order panel, "加入自选"
// adds the row, the cancel buttons and menu items cancel after the question, the view
// switches, "总在最前" in its three places, and the password and phrase dialogs from the menu.

#include "MainWindowRig.h"

#include "AccountSecurityHost.h"
#include "MainMenus.h"
#include "OrderBookWiring.h"
#include "PricePagesHost.h"
#include "QueryPagesHost.h"
#include "WindowMenus.h"
#include "comm/Session.h"
#include "foundation/ui/uSelfComponent.h"
#include "login/ufrmChangePass.h"
#include "login/ufrmSetIdentityInfo.h"
#include "mainwin/EntryPanel.h"
#include "mainwin/MenuToolbar.h"
#include "mainwin/QueryRefresh.h"
#include "mainwin/QuoteOrderLink.h"
#include "mainwin/WatchLists.h"
#include "mainwin/uRCPriceGrid.h"
#include "platform/IniFile.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

using namespace mainwintest;

// The helpers here are meant to be called in a fixed order: loggedIn() first, since the others
// reach through the window's frame and panel. Grid rows are counted with row 0 as the header, so
// data starts at row 1 and RowCount() is one more than the number of data rows. Waits go through
// pumpUntil, which keeps the event loop running, because the answers of the simulated server
// arrive as events.
class MainWindowPages : public MainWindowRig {
protected:
    // Logs in with the window at a known size and waits until the exchange page of F1
    // has its contracts and the push link is up.
    void loggedIn() {
        // A fatal assertion only leaves the function it stands in, so a helper's failure has to be
        // checked by its caller. The tests wrap their calls of loggedIn() and placeRestingOrder()
        // in the same way.
        ASSERT_NO_FATAL_FAILURE(showLoggedIn());
        // RowCount() includes the header, so more than 2 means at least two contracts, enough for
        // tests that use rows 1 and 2. A test that needs row 3 relies on the later wait for that
        // row's price.
        ASSERT_TRUE(pumpUntil([&] { return zz().RowCount() > 2 && window->IsLinkUp(TLinkKind::Push); }, 10000));
    }

    // The grid is looked up on each call and not kept in the fixture, because a test may destroy
    // the window and log in again. Page 1 is the exchange page; page 0 is the watch list.
    TGridModel& zz() { return *window->Frame().PriceGrids[1]; }
    TGridView& zzView() { return *window->Frame().PriceViews[1]; }
    QString accountFolder() const { return programFolder() + QStringLiteral("/") + kAccount; }

    // The codes of every request of a function and sub-type since the journal was cleared.
    QStringList journalCodes(int functionNo, int subType) const {
        // Codes stay in the order they were sent, and repeated ones are kept. Comparing this list
        // with an expected one therefore also fails on a contract requested twice or in another
        // order.
        QStringList codes;
        for (const auto& e : server->control().requestsOf(functionNo))
            if (e.subType == subType)
                for (const auto& row : e.rows)
                    codes << row.value("contract_code");
        return codes;
    }

    // The codes of the rows from the top row through the row after the last fully shown one.
    static QStringList codesInView(const TGridModel& grid) {
        QStringList codes;
        // The upper bound is inclusive to take in a row that is only partly visible. With TopRow 1
        // and VisibleRowCount 4 the loop covers rows 1 to 5; near the end of the grid, RowCount()
        // cuts it short.
        for (int row = grid.TopRow(); row <= grid.TopRow() + grid.VisibleRowCount() && row < grid.RowCount(); ++row)
            codes << grid.CellByName(QStringLiteral("Code"), row).trimmed();
        return codes;
    }

    // Waits until the row's cell reads as a price.
    bool waitPrice(const TGridModel& grid, int row, const char* column) {
        // Text that does not parse as a price keeps the wait going. After 8 seconds the result is
        // false, so the caller has to assert on it.
        return pumpUntil([&] { return ExactPrice::Parse(grid.CellByName(QLatin1String(column), row)).has_value(); },
                         8000);
    }

    QPoint cellCentre(TGridView& view, int gridRow, const QString& column) {
        // The Qt model has no header row, so grid row 1 is model row 0.
        const QModelIndex index = view.model()->index(gridRow - 1, view.Grid()->ColumnByName(column));
        // Scrolling comes before the rectangle is read, since visualRect is in viewport
        // coordinates and moves with the scroll position. The returned point holds only until the
        // view scrolls again.
        view.scrollTo(index);
        QApplication::processEvents();
        return view.visualRect(index).center();
    }

    // The context menu a right-click opens on the grid's cell.
    void rightClick(TGridView& view, int gridRow, const char* column) {
        const QPoint at = cellCentre(view, gridRow, QLatin1String(column));
        // The context menu event below is sent on its own, without a mouse press before it. This
        // click supplies the press, so the row is the selected one when the menu opens.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        // Both positions name the same point, once in the viewport's coordinates and once on the
        // screen. The event goes to the viewport, which is the widget that receives mouse and menu
        // events in a scroll area.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &event);
    }

    // Puts a buy order at the lower limit of the page's row into the window's panel and sends it;
    // at the upper limit it trades at once.
    void placeRestingOrder(int row, const char* priceColumn = "DownLimitPrice") {
        const QString priceName = QLatin1String(priceColumn);
        // The cell's text is handed to the panel as the order price, so it must hold a real price
        // before FillOrder reads it.
        ASSERT_TRUE(waitPrice(zz(), row, priceColumn));
        TEntryPanel* panel = window->EntryPanel();
        ASSERT_NE(panel, nullptr);
        auto* tradeCode = panel->findChild<QComboBox*>(QStringLiteral("cbbFutuAccount"));
        const QString code = zz().CellByName(QStringLiteral("Code"), row).trimmed();
        panel->FillOrder(code, QString(), QStringLiteral("1"), QStringLiteral("1"), false,
                         zz().CellByName(priceName, row).trimmed(), QStringLiteral("1"));
        // The check of this contract, not of the one before, has come back.
        ASSERT_TRUE(pumpUntil(
            [&] {
                const TEntryPanelContents shown = panel->Contents();
                return shown.CheckedCode.compare(code, Qt::CaseInsensitive) == 0 && shown.CodeTag == 0 &&
                       !tradeCode->currentText().isEmpty();
            },
            8000));
        // Earlier orders stay in the journal, so the end of the wait is a higher count and not
        // merely a journal that is not empty. This lets a test call the helper several times in a
        // row.
        const std::size_t before = server->control().requestsOf(1004).size();
        // The answer has to be in place before the click that raises the question, and it is given
        // only when the preference makes the window ask.
        if (window->Preferences().ConfirmEntrust)
            prompts.answer(true);
        QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("btnEntrust")), Qt::LeftButton);
        // This proves only that the request reached the server. A test that needs the order in the
        // grid must still wait for it, which is what openOrders() is for.
        ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(1004).size() > before; }, 8000));
    }

    // The data rows of the order page whose status can be cancelled.
    int openOrders() const {
        const TGridModel& orders = *window->Frame().TradePages[0].Grid;
        int n = 0;
        for (int r = 1; r < orders.RowCount(); ++r) {
            const QString status = orders.CellByName(QStringLiteral("Status"), r).trimmed();
            // The comparison yields 0 or 1 and is added to the count, so rows with another status,
            // such as filled or cancelled ones, add nothing.
            n += status == QStringLiteral("已报") || status == QStringLiteral("未报");
        }
        return n;
    }
};

class MainWindowLivePages : public MainWindowPages {
protected:
    void SetUp() override {
        // The flag belongs to the rig and is set before the base SetUp, so that it already holds
        // when the rig is brought up.
        runMarket = true;
        MainWindowPages::SetUp();
    }
};

// Two views are compared: the codes in view before and after a scroll of one step. If rows 1 to 5
// were shown and then rows 2 to 6, the unsubscribe request must name only the code of row 1 and
// the subscribe request only that of row 6. Contracts in both views must not appear in either.
TEST_F(MainWindowPages, ScrollingAnExchangePageSendsExactlyTheSubscriptionDifferences) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    window->Frame().pcPrice->setCurrentIndex(1);
    // A price area of a few rows, so the exchange's contracts do not all fit.
    window->Frame().Split->setSizes({140, 0, 600}); // price pages, one-row strip, trade pages
    QScrollBar* bar = zzView().verticalScrollBar();
    // The new splitter sizes reach the scroll bar through layout events, so its range is waited
    // for. A maximum of 0 would mean everything fits and there is nothing to scroll.
    ASSERT_TRUE(pumpUntil([&] { return bar->maximum() > 0; }, 5000)) << "more contracts than rows in view";
    ASSERT_TRUE(pumpUntil([&] { return !server->control().requestsOf(620001).empty(); }, 5000));
    // A condition that is never true makes this a fixed pause with the event loop running. It lets
    // the requests for the first view finish, so that none of them lands in the journal after it
    // is cleared.
    pumpUntil([] { return false; }, 200);
    const QStringList before = codesInView(zz());
    server->control().clearJournal();

    bar->setValue(bar->value() + 1);
    const QStringList after = codesInView(zz());
    // Guards the comparisons below: with equal views both difference lists would be empty, and the
    // test could pass without any scrolling.
    ASSERT_NE(before, after);
    // The snapshot request marks the reaction to the scroll. The further 200 ms give a surplus
    // request time to show up, which would then make the exact comparisons fail.
    ASSERT_TRUE(pumpUntil([&] { return !server->control().requestsOf(620200).empty(); }, 5000));
    pumpUntil([] { return false; }, 200);
    QStringList left, entered;
    for (const QString& code : before)
        if (!after.contains(code))
            left << code;
    for (const QString& code : after)
        if (!before.contains(code))
            entered << code;
    EXPECT_EQ(journalCodes(620002, 16), left);
    EXPECT_EQ(journalCodes(620001, 16), entered);
    // Unlike the subscriptions, the snapshot covers every code now in view and not just the new
    // ones, so its row count is that of the whole view.
    EXPECT_EQ(server->control().requestsOf(620200).back().rows.size(), after.size()) << "a snapshot of the view";
}

// The expected fill is worked out by the order link itself from the row's cells, checked against
// the offset rule, and then compared with what the double-click leaves in the panel.
TEST_F(MainWindowPages, DoubleClickOnAnAskFillsTheOrderPanelWithTheDefaultLotsAndOffset) {
    // The quote-link defaults of the first F1 contract: two lots to buy, five price units up.
    QString code;
    for (const auto& c : config().contracts)
        if (c.exchange == QLatin1String("F1")) {
            code = c.code;
            break;
        }
    ASSERT_FALSE(code.isEmpty());
    // The defaults are written before the login, so the file is already in the account's folder
    // when the window reads it. The folder may not exist yet at this point.
    ASSERT_TRUE(QDir().mkpath(accountFolder()));
    QFile csv(accountFolder() + QStringLiteral("/DefaultAmount.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // Of these numbers, the 2 comes back as the panel's amount and the 5 as the offset added to
    // the ask price.
    csv.write(code.toLatin1() + ",2,3,5,0,0\r\n");
    csv.close();

    ASSERT_NO_FATAL_FAILURE(loggedIn());
    window->Frame().pcPrice->setCurrentIndex(1);
    // Stays at -1 if the contract is not on the page, which the assertion after the loop catches.
    // The search begins at row 1 to leave out the header.
    int row = -1;
    for (int r = 1; r < zz().RowCount(); ++r)
        if (zz().CellByName(QStringLiteral("Code"), r).trimmed() == code)
            row = r;
    ASSERT_GE(row, 1);
    ASSERT_TRUE(waitPrice(zz(), row, "SellPrice1"));

    const TQuoteOrderFill expected =
        window->PricePages().OrderLink().FillOf(zz(), row, zz().ColumnByName(QStringLiteral("SellPrice1")));
    const auto ask = ExactPrice::Parse(zz().CellByName(QStringLiteral("SellPrice1"), row));
    const auto up = ExactPrice::Parse(zz().CellByName(QStringLiteral("UpLimitPrice"), row));
    ASSERT_TRUE(ask && up);
    // Parsed prices count 1'000'000 to one price unit, so 5'000'000 is the offset of 5 from the
    // file. With an ask of 100 and an upper limit of 103 the result is 103, not 105; with a limit
    // of 110 it is 105.
    EXPECT_EQ(ExactPrice::Parse(expected.Price), std::min(*ask + 5'000'000, *up)) << "the offset, clamped to the limit";

    // Counted before the double-click, so that only a check caused by the click can end the wait
    // further down.
    const std::size_t checks = server->control().requestsOf(1002).size();
    const QPoint askCell = cellCentre(zzView(), row, "SellPrice1");
    // As a trader's hand does: the first press selects the row, the second one doubles it.
    QTest::mouseClick(zzView().viewport(), Qt::LeftButton, {}, askCell);
    QApplication::processEvents();
    QTest::mouseDClick(zzView().viewport(), Qt::LeftButton, {}, askCell);
    TEntryPanel* panel = window->EntryPanel();
    ASSERT_TRUE(pumpUntil([&] { return panel->ContractText().trimmed() == code; }, 5000))
        << panel->ContractText().toStdString() << " " << code.toStdString();
    EXPECT_TRUE(pumpUntil([&] { return server->control().requestsOf(1002).size() > checks; }, 5000))
        << "the contract is checked";
    EXPECT_EQ(panel->SideCode(), QStringLiteral("1"));
    EXPECT_EQ(panel->DirectionCode(), QStringLiteral("1"));
    EXPECT_EQ(panel->Contents().Amount, QStringLiteral("2"));
    // Both sides are parsed, so the test compares the values and not how the two texts are
    // written.
    EXPECT_EQ(ExactPrice::Parse(panel->Contents().Price), ExactPrice::Parse(expected.Price))
        << panel->Contents().Price.toStdString();
}

TEST_F(MainWindowPages, AddToWatchListAddsTheRowToTheWatchListPageOnce) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    window->Frame().pcPrice->setCurrentIndex(1);
    const QString code = zz().CellByName(QStringLiteral("Code"), 2).trimmed();
    QMenu* popup = window->PricePages().Popup();
    QAction* add = popup->findChild<QAction*>(QStringLiteral("NAddToSelect"));
    ASSERT_NE(add, nullptr);
    // The second pass repeats the same steps on the same row, to show that a contract already on
    // the list is not added again.
    for (int twice = 0; twice < 2; ++twice) {
        // A right-click selects the row and opens the page's menu with "加入自选" in it.
        rightClick(zzView(), 2, "Code");
        ASSERT_TRUE(pumpUntil([&] { return popup->isVisible(); }, 3000));
        EXPECT_TRUE(add->isVisible());
        popup->hide();
        // The action is triggered directly after the menu is hidden. It still works on row 2,
        // because the selection made by the right-click outlives the menu.
        add->trigger();
    }
    const TGridModel& watch = *window->Frame().PriceGrids[0];
    EXPECT_EQ(watch.CellByName(QStringLiteral("Code"), 1).trimmed(), code);
    // A separate TWatchLists object reads the list from the account's folder, so this checks what
    // was stored and not what the grid shows. A duplicate would give two lines.
    const QStringList lines = TWatchLists(accountFolder()).ReadLines(TWatchLists::kContracts);
    ASSERT_EQ(lines.size(), 1) << "the second time changes nothing";
    EXPECT_TRUE(lines[0].startsWith(code + QLatin1Char('|'))) << lines[0].toStdString();

    // The watch-list page's menu has no "加入自选".
    window->Frame().pcPrice->setCurrentIndex(0);
    TGridView& watchView = *window->Frame().PriceViews[0];
    // Row 1 exists here only because the steps above put a contract on the list.
    rightClick(watchView, 1, "Code");
    ASSERT_TRUE(pumpUntil([&] { return popup->isVisible(); }, 3000));
    EXPECT_FALSE(add->isVisible());
    popup->hide();
}

// Covers two routes: the button sends one 1005 request for each marked order, while the menu item,
// with kind 3, sends a single 1059 for all of them.
TEST_F(MainWindowPages, CancelButtonsAndMenuItemsCancelAfterTheQuestion) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    window->Frame().pcTrade->setCurrentIndex(0);
    ASSERT_NO_FATAL_FAILURE(placeRestingOrder(1));
    ASSERT_NO_FATAL_FAILURE(placeRestingOrder(2));
    ASSERT_TRUE(pumpUntil([&] { return openOrders() >= 2; }, 8000));

    // "撤单" of the button cancels the marked orders after one question.
    const TQueryPage& page = window->Frame().TradePages[0];
    QTest::mouseClick(page.View->viewport(), Qt::LeftButton, {}, cellCentre(*page.View, 1, "Status"));
    // The Ctrl key adds this row to the marks; a plain click would replace the mark on row 1.
    QTest::mouseClick(page.View->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(*page.View, 2, "Status"));
    ASSERT_EQ(window->OrderBook().Book().Marks(0).size(), 2);
    const std::size_t cancels = server->control().requestsOf(1005).size();
    prompts.answer(false);
    auto* cancelButton = window->findChild<QPushButton*>(QStringLiteral("btnWithDraw"));
    ASSERT_NE(cancelButton, nullptr);
    QTest::mouseClick(cancelButton, Qt::LeftButton);
    // That nothing is sent can only be seen by letting some time pass with events running.
    // Checking at once would also pass if the request were merely late.
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(server->control().requestsOf(1005).size(), cancels) << "declined: nothing is sent";
    ASSERT_FALSE(prompts.prompts().isEmpty());
    EXPECT_EQ(prompts.prompts().last().text, QStringLiteral("真的要撤消所选委托吗？"));
    prompts.answer(true);
    // The rows are not marked again: the declined question must have left both marks in place, or
    // the two requests expected next would not come.
    QTest::mouseClick(cancelButton, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(1005).size() == cancels + 2; }, 8000));

    // "全部撤单" of the menu with the server-side kind sends 1059 after its question.
    ASSERT_NO_FATAL_FAILURE(placeRestingOrder(3));
    // The kind is changed in the session's record after the login, not in the ini file, so the
    // menu item has to read it when it is triggered.
    window->Comm().session.updateOperator([](TROperator& op) { op.WithDrawAllType = 3; });
    prompts.answer(true);
    window->Menus().Action(QStringLiteral("mniNWithDrawAll"))->trigger();
    ASSERT_TRUE(pumpUntil([&] { return !server->control().requestsOf(1059).empty(); }, 8000));
    EXPECT_EQ(prompts.prompts().last().text, QStringLiteral("真的要撤销全部可撤委托吗？"));
    EXPECT_TRUE(pumpUntil([&] { return openOrders() == 0; }, 10000));
}

// "全部撤单" cancels what WithDrawAllType of MyTrade.ini says: 1 the most recent order only,
// after its own question; nothing else of the page goes.
TEST_F(MainWindowPages, CancelAllOfTheMostRecentKindCancelsOnlyTheLastOrder) {
    // Written before the login, so that the value takes the normal way from the file into the
    // session.
    IniFile(accountPrefs()).writeInteger("Param", "WithDrawAllType", 1);
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    window->Frame().pcTrade->setCurrentIndex(0);
    ASSERT_NO_FATAL_FAILURE(placeRestingOrder(1));
    ASSERT_NO_FATAL_FAILURE(placeRestingOrder(2));
    ASSERT_TRUE(pumpUntil([&] { return openOrders() >= 2; }, 8000));
    // The last 1004 request is the newest order. The two orders are for the contracts of different
    // rows, so the contract code is enough to tell them apart later.
    const QString latest = server->control().requestsOf(1004).back().field(QStringLiteral("contract_code"));
    const std::size_t cancels = server->control().requestsOf(1005).size();
    prompts.answer(true);
    window->Menus().Action(QStringLiteral("mniNWithDrawAll"))->trigger();
    // Checked without a wait, since the question is asked and answered while the trigger is still
    // running.
    ASSERT_FALSE(prompts.prompts().isEmpty());
    EXPECT_EQ(prompts.prompts().last().text, QStringLiteral("真的撤销委托界面最后一次发出的可撤委托吗？"));
    ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(1005).size() > cancels; }, 8000));
    // The count has already passed its old value; the extra half second would expose a second
    // cancel, which the exact count then rejects.
    pumpUntil([] { return false; }, 500);
    EXPECT_EQ(server->control().requestsOf(1005).size(), cancels + 1);
    EXPECT_TRUE(pumpUntil([&] { return openOrders() == 1; }, 8000));
    // The order left open is the earlier one.
    const TGridModel& orders = *window->Frame().TradePages[0].Grid;
    // The cancelled order may still be listed with its new status, so only rows still open are
    // compared with the latest contract.
    for (int r = 1; r < orders.RowCount(); ++r)
        if (orders.CellByName(QStringLiteral("Status"), r).trimmed() == QStringLiteral("已报"))
            EXPECT_NE(orders.CellByName(QStringLiteral("ContractCode"), r).trimmed(), latest);
}

TEST_F(MainWindowPages, HidingThePricePagesShrinksTheWindowAndIsStored) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    QAction* item = window->Menus().Action(QStringLiteral("NShowPrice"));
    ASSERT_TRUE(item->isEnabled());
    EXPECT_TRUE(item->isChecked());
    QWidget* prices = window->Frame().pcPrice;
    // Both heights are taken while the panel is visible, since the expected window height is
    // worked out from them.
    const int panel = prices->height();
    const int height = window->height();
    item->trigger();
    EXPECT_FALSE(prices->isVisible());
    EXPECT_FALSE(item->isChecked());
    // The window gives back the panel's height, as far as what is left can shrink.
    EXPECT_EQ(window->height(), std::max(height - panel, window->minimumSizeHint().height()));
    EXPECT_LT(window->height(), height);
    const QString ini = accountFolder() + QStringLiteral("/MyTrade.ini");
    // The file is opened afresh for each check, to see what has really been written. The empty
    // default tells a missing key apart from a stored "0".
    EXPECT_EQ(IniFile(ini).readString("Param", "ShowPrice", ""), QStringLiteral("0"));
    item->trigger();
    EXPECT_TRUE(prices->isVisible());
    EXPECT_EQ(IniFile(ini).readString("Param", "ShowPrice", ""), QStringLiteral("1"));

    QAction* status = window->Menus().Action(QStringLiteral("NShowStatus"));
    status->trigger();
    EXPECT_FALSE(window->statusBar()->isVisible());
    EXPECT_EQ(IniFile(ini).readString("Param", "ShowStatus", ""), QStringLiteral("0"));
}

// Each of the three items is triggered once and must carry the other two, the window flag and the
// session record with it. They take turns: the first switches on, the second off, the third on
// again.
TEST_F(MainWindowPages, AlwaysOnTopIsTheSameInItsThreePlaces) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    QAction* items[3] = {window->Menus().Action(QStringLiteral("mniOnTop")), window->PricePages().OnTopItem(),
                         window->QueryPages().OnTopItem()};
    const auto allAre = [&](bool state) {
        for (QAction* a : items)
            if (a->isChecked() != state)
                return false;
        return true;
    };
    ASSERT_TRUE(allAre(false));
    for (int i = 0; i < 3; ++i) {
        const bool expected = i % 2 == 0;
        items[i]->trigger();
        EXPECT_TRUE(allAre(expected)) << i;
        EXPECT_EQ(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), expected) << i;
        EXPECT_EQ(window->Comm().session.operatorRecord().OnTop, expected) << i;
        // Qt hides a window when its flags are changed, so the handler has to show it again.
        // Without that the window would vanish at the first switch.
        EXPECT_TRUE(window->isVisible());
    }
}

TEST_F(MainWindowPages, ThePagesItemsShowTheirTradePages) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    QTabWidget* trade = window->Frame().pcTrade;
    // The deals may have been queried already during the login, so the test looks for one request
    // more than before.
    const std::size_t deals = server->control().requestsOf(1506).size();
    window->Menus().Action(QStringLiteral("mnuEntrust2"))->trigger();
    EXPECT_EQ(trade->currentIndex(), 2);
    EXPECT_TRUE(pumpUntil([&] { return server->control().requestsOf(1506).size() > deals; }, 5000));
    window->Menus().Action(QStringLiteral("mnuEntrust0"))->trigger();
    EXPECT_EQ(trade->currentIndex(), 0);
}

TEST_F(MainWindowPages, AfterADealF8ShowsTheFlowPageWithItsFee) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    // A buy at the upper limit trades at once, and that deal produces the fee entry looked for
    // below. A resting order would leave no fee.
    ASSERT_NO_FATAL_FAILURE(placeRestingOrder(1, "UpLimitPrice"));
    const std::size_t flows = server->control().requestsOf(404).size();
    QAction* item = window->Menus().Action(QStringLiteral("mnuEntrust5"));
    ASSERT_TRUE(item->isEnabled());
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F8));
    item->trigger();
    const TMainFrame& frame = window->Frame();
    EXPECT_EQ(frame.pcTrade->currentWidget(), frame.tsQueryCurrent);
    EXPECT_EQ(frame.TradePageNumber(), TMainFrame::kFlowPage);
    ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(404).size() > flows; }, 5000));
    const TGridModel& flow = *frame.FlowPage.Grid;
    // The query has only reached the server so far; the grid is filled when the answer comes back.
    // The first row's serial number shows that it has.
    ASSERT_TRUE(pumpUntil([&] { return !flow.CellByName(QStringLiteral("SerialNo"), 1).trimmed().isEmpty(); }, 8000));
    EXPECT_EQ(flow.CellByName(QStringLiteral("EventName"), 1).trimmed(), QStringLiteral("手续费"));
    EXPECT_TRUE(flow.CellByName(QStringLiteral("Summary"), 1).contains(zz().CellByName(QStringLiteral("Code"), 1).trimmed()));
    // The fee is taken out of the account, so the amount is negative.
    EXPECT_TRUE(flow.CellByName(QStringLiteral("OccurBala"), 1).trimmed().startsWith(QLatin1Char('-')));
    // Even data rows stand out in light grey, odd ones keep the grid's colour.
    TCellColors even;
    // The colour handler is called directly, with data row 2 and column 0, so no pixels need to be
    // read. For an odd row it must leave the brush unset, which is what an invalid colour means.
    frame.FlowPage.Grid->OnGetCellColor(*frame.FlowPage.Grid, 2, 0, even);
    EXPECT_EQ(even.Brush, QColor(0xF5, 0xF5, 0xF5));
    TCellColors odd;
    frame.FlowPage.Grid->OnGetCellColor(*frame.FlowPage.Grid, 1, 0, odd);
    EXPECT_FALSE(odd.Brush.isValid());
    qmtest::SaveScreenshot(*window, "mainwin_flow_page");

    // The parked page goes by the number the refresh knows it by, not by its tab position.
    frame.pcTrade->setTabVisible(frame.pcTrade->indexOf(frame.tsPreEntrust), true);
    frame.pcTrade->setCurrentWidget(frame.tsPreEntrust);
    EXPECT_EQ(frame.TradePageNumber(), TMainFrame::kParkedPage);
}

TEST_F(MainWindowPages, InformationBarAndQuickToolbarFollowTheirSwitchesAcrossALogin) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    const TMainFrame& frame = window->Frame();
    QWidget* info = frame.pnlEntrustBackInfo;
    auto* fast = window->findChild<QToolBar*>(QStringLiteral("tlbFast"));
    auto* menuBar = window->findChild<QToolBar*>(QStringLiteral("tlbMenu"));
    ASSERT_NE(fast, nullptr);
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(info->height(), 24);
    EXPECT_TRUE(info->isAncestorOf(frame.pnlReturnMsg));
    EXPECT_TRUE(info->isAncestorOf(frame.pnlEntrustHint));
    auto* coolBar = window->findChild<QWidget*>(QStringLiteral("clbrMain"));
    ASSERT_NE(coolBar, nullptr);
    EXPECT_TRUE(fast->isVisible());
    EXPECT_TRUE(fast->isMovable());
    // The quick toolbar starts on the cool bar's second row, the bar two rows high.
    EXPECT_TRUE(coolBar->isAncestorOf(fast));
    EXPECT_TRUE(coolBar->isAncestorOf(menuBar));
    // Both positions are mapped into the cool bar, since the toolbars' own coordinates need not
    // share a parent. The quick toolbar must start at or below the lower edge of the menu bar.
    EXPECT_GE(fast->mapTo(coolBar, QPoint(0, 0)).y(), menuBar->mapTo(coolBar, QPoint(0, 0)).y() + menuBar->height());
    // Two rows of 27; with one row left the height is 27, as checked after locking.
    EXPECT_EQ(coolBar->height(), 54);
    for (const char* entry : {"mnuEntrust0", "mnuEntrust1", "mnuEntrust2", "mnuEntrust4", "mnuEntrust5",
                              "mnuEntrust6", "mnuFlash", "NWithDraw", "mniNWithDrawAll", "NLockScreen"}) {
        QAction* action = window->Menus().Action(QString::fromLatin1(entry));
        // The toolbar must hold the very same QAction objects as the menu. That is why enabling,
        // checking or triggering an entry works alike in both places.
        EXPECT_TRUE(fast->actions().contains(action)) << entry;
        EXPECT_TRUE(action->isEnabled()) << entry;
    }
    qmtest::SaveScreenshot(*window, "mainwin_quick_toolbar");

    // A button is its menu entry: the F8 button shows the flow page.
    QWidget* flowButton = fast->widgetForAction(window->Menus().Action(QStringLiteral("mnuEntrust5")));
    ASSERT_NE(flowButton, nullptr);
    QTest::mouseClick(flowButton, Qt::LeftButton);
    EXPECT_EQ(frame.pcTrade->currentWidget(), frame.tsQueryCurrent);

    const QString ini = accountFolder() + QStringLiteral("/MyTrade.ini");
    window->Menus().Action(QStringLiteral("NShowInfoHint"))->trigger();
    EXPECT_FALSE(info->isVisible());
    // Besides being hidden, the bar has its maximum height set to 0, so it takes no space in the
    // layout.
    EXPECT_EQ(info->maximumHeight(), 0);
    EXPECT_EQ(IniFile(ini).readString("Param", "ShowInfoHint", ""), QStringLiteral("0"));
    window->Menus().Action(QStringLiteral("mniLockTB"))->trigger();
    EXPECT_FALSE(fast->isMovable());
    EXPECT_EQ(coolBar->height(), 27) << "locking keeps the toolbar on the first row";
    EXPECT_EQ(IniFile(ini).readString("Param", "LockToolBar", ""), QStringLiteral("1"));
    window->Menus().Action(QStringLiteral("mniShowToolBar"))->trigger();
    EXPECT_FALSE(fast->isVisible());
    EXPECT_EQ(coolBar->height(), 27);
    EXPECT_EQ(IniFile(ini).readString("Param", "ShowToolBar", ""), QStringLiteral("0"));

    // The next login starts with the bars as they were left.
    window.reset();
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    window->show();
    fast = window->findChild<QToolBar*>(QStringLiteral("tlbFast"));
    EXPECT_FALSE(fast->isVisible());
    EXPECT_FALSE(fast->isMovable());
    EXPECT_FALSE(window->Frame().pnlEntrustBackInfo->isVisible());
    EXPECT_FALSE(window->Menus().Action(QStringLiteral("NShowInfoHint"))->isChecked());
    EXPECT_FALSE(window->Menus().Action(QStringLiteral("mniShowToolBar"))->isChecked());
    EXPECT_TRUE(window->Menus().Action(QStringLiteral("mniLockTB"))->isChecked());
    coolBar = window->findChild<QWidget*>(QStringLiteral("clbrMain"));
    EXPECT_EQ(coolBar->height(), 27);
    window->Menus().Action(QStringLiteral("mniShowToolBar"))->trigger();
    EXPECT_TRUE(fast->isVisible());
    EXPECT_EQ(coolBar->height(), 27) << "a locked toolbar shows on the first row";
}

TEST_F(MainWindowPages, ShowPositionsPutsTheAccountsPositionsUnderTheOrderBookAndIsStored) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    const TMainFrame& frame = window->Frame();
    frame.pcTrade->setCurrentIndex(0);
    auto* box = window->findChild<QCheckBox*>(QStringLiteral("chkShowHold"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(frame.pnlHold->isVisible());
    // The login may have queried positions already, so only a higher count shows that ticking the
    // box sent a query.
    const std::size_t holds = server->control().requestsOf(1503).size();
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(frame.pnlHold->isVisible());
    EXPECT_TRUE(frame.TradePages[0].View->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(1503).size() > holds; }, 5000));
    const TGridModel& panel = *frame.HoldPanel.Grid;
    // Waits for the data itself, not just for the request, so that the screenshot shows a filled
    // panel.
    ASSERT_TRUE(pumpUntil([&] { return !panel.CellByName(QStringLiteral("ContractCode"), 1).trimmed().isEmpty(); }, 8000));
    EXPECT_EQ(frame.pnlHold->height(), 145);
    qmtest::SaveScreenshot(*window, "mainwin_order_page_positions");
    const QString ini = accountFolder() + QStringLiteral("/MyTrade.ini");
    EXPECT_EQ(IniFile(ini).readString("Param", "EntrustShowHold", ""), QStringLiteral("1"));

    // The page's refresh asks for the positions too while the panel is shown. A refresh the
    // window made by itself just before (a return's answer, say) makes the trader's refused
    // as too quick, with its warning; the trader presses again.
    const std::size_t before = server->control().requestsOf(1503).size();
    const auto refusedAsTooQuick = [&] {
        return !prompts.prompts().isEmpty() && prompts.prompts().last().text == TQueryRefresh::kRateWarning;
    };
    for (int press = 0; press < 5; ++press) {
        // Only a prompt that appears during this press counts. Without the size, a warning left
        // from an earlier press would be taken for a new refusal.
        const qsizetype shown = prompts.prompts().size();
        window->Menus().Action(QStringLiteral("mnuEntrust0"))->trigger();
        // Leaves the loop when the press was accepted, meaning no new prompt, or when the new
        // prompt is about something else. Only the rate warning is worth another try, and at most
        // five presses are made.
        if (prompts.prompts().size() == shown || !refusedAsTooQuick())
            break;
        // Waits a little longer than the limit, so the next press is not refused because of the
        // one just made.
        QTest::qWait(TQueryRefresh::kF5LimitMs + 50);
    }
    EXPECT_TRUE(pumpUntil([&] { return server->control().requestsOf(1503).size() > before; }, 5000));

    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(frame.pnlHold->isVisible());
    EXPECT_EQ(IniFile(ini).readString("Param", "EntrustShowHold", ""), QStringLiteral("0"));
    // Hiding the panel also stores its height, the 145 measured while it was shown, so it can come
    // back at the same size.
    EXPECT_EQ(IniFile(ini).readString("Param", "HoldFHeight", ""), QStringLiteral("145"));
}

// While the window is hidden for the lock, a key such as F5 must not reach the menu. The action
// therefore loses its shortcut and must get exactly the same one back afterwards.
TEST_F(MainWindowPages, LockTakesTheMenuShortcutsAwayAndGivesThemBack) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    QAction* refresh = window->Menus().Action(QStringLiteral("mnuFlash"));
    ASSERT_EQ(refresh->shortcut(), QKeySequence(Qt::Key_F5));
    window->HideForLock();
    EXPECT_TRUE(refresh->shortcut().isEmpty());
    window->RestoreAfterLock();
    EXPECT_EQ(refresh->shortcut(), QKeySequence(Qt::Key_F5));
}

TEST_F(MainWindowPages, DepthPanelSwitchShowsTheFrameBesideThePanelAndExportWritesTheGrid) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    auto* box = window->findChild<QCheckBox*>(QStringLiteral("chkShowLevelPrice"));
    ASSERT_NE(box, nullptr);
    QWidget* panel = window->Frame().pnlLevelPrice;
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(panel->isVisible());
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->width(), 175);
    EXPECT_TRUE(window->Preferences().ShowLevelPrice);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());

    // "数据导出" of the deals grid's popup menu writes the grid to the chosen file.
    window->Frame().pcTrade->setCurrentIndex(2);
    const TQueryPage& deals = window->Frame().TradePages[2];
    // No click comes first here, because the export concerns the whole grid and needs no selected
    // row.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), deals.View->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(deals.View->viewport(), &event);
    QMenu* popup = window->QueryPages().Popup();
    ASSERT_TRUE(pumpUntil([&] { return popup->isVisible(); }, 3000));
    QAction* exportItem = popup->findChild<QAction*>(QStringLiteral("mniNExportData"));
    ASSERT_NE(exportItem, nullptr);
    EXPECT_TRUE(exportItem->isVisible());
    // The popup is shared by the query pages, so the cancel item exists in it but must be hidden
    // for the deals.
    EXPECT_FALSE(popup->findChild<QAction*>(QStringLiteral("NWithDraw"))->isVisible()) << "deals cancel nothing";
    popup->hide();
    const QString file = programFolder() + QStringLiteral("/deals.csv");
    // The handler is registered before the trigger, because the dialog opens and closes inside it.
    // It can treat the dialog as a QFileDialog only because the object name picks out the export
    // dialog.
    dialogs.expect(QStringLiteral("dlgExportData"), [&](QDialog& d) {
        static_cast<QFileDialog&>(d).selectFile(file);
        d.accept();
    });
    exportItem->trigger();
    EXPECT_TRUE(QFile::exists(file));
    ASSERT_FALSE(prompts.prompts().isEmpty());
    EXPECT_EQ(prompts.prompts().last().text, QStringLiteral("数据导出成功！"));
}

TEST_F(MainWindowPages, ShowCancellableAsksTheOrderPageForTheCancellableStatusesAndIsStored) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    window->Frame().pcTrade->setCurrentIndex(0);
    auto* box = window->findChild<QCheckBox*>(QStringLiteral("chkShowCanWithdraw"));
    ASSERT_NE(box, nullptr);
    // The order page has been queried before, so the test waits for a further request and then
    // looks at the newest one for the status filter.
    const std::size_t before = server->control().requestsOf(1504).size();
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(1504).size() > before; }, 5000));
    EXPECT_EQ(server->control().requestsOf(1504).back().field("en_entrust_status"), QStringLiteral("027CD"));
    EXPECT_EQ(IniFile(accountFolder() + QStringLiteral("/MyTrade.ini")).readString("Param", "MainShowCanWithDraw", ""),
              QStringLiteral("1"));
}

TEST_F(MainWindowPages, PasswordChangeThroughTheMenuIsTakenByTheLoginRecord) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    // The checks in the handler run only if the dialog really opens. This flag makes the test fail
    // when it never does.
    bool shown = false;
    dialogs.expect(QStringLiteral("frmChangePass"), [&](QDialog& d) {
        shown = true;
        qmtest::SaveScreenshot(d, "mainwin_change_password");
        // The assertion inside leaves only this lambda, so a missing field is reported under its
        // name and the remaining fields are still filled.
        const auto type = [&](const char* name, const QString& text) {
            auto* edit = d.findChild<TPasswordEdit*>(QLatin1String(name));
            ASSERT_NE(edit, nullptr) << name;
            edit->setValue(text);
        };
        type("edtOld", kPassword);
        type("edtNew", QStringLiteral("abc123"));
        type("edtConfirm", QStringLiteral("abc123"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    window->Menus().Action(QStringLiteral("mnuChangePass"))->trigger();
    EXPECT_TRUE(shown);
    // Exactly one request, and no wait: the dialog has finished with the server's answer by the
    // time the trigger returns.
    ASSERT_EQ(server->control().requestsOf(201).size(), 1u);
    ASSERT_FALSE(prompts.prompts().isEmpty());
    EXPECT_EQ(prompts.prompts().last().text, QStringLiteral("密码修改成功！请牢记新密码！"));
    // The login record must hold the new password; with the old one, anything that later reads the
    // record would use a password that is no longer valid.
    EXPECT_EQ(fieldText(window->Comm().session.loginInfo().Password), QStringLiteral("abc123"));
}

TEST_F(MainWindowPages, PhraseSetThroughTheMenuBecomesTheAccountsPhrase) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    window->Menus().Action(QStringLiteral("mnuSetIdentityInfo"))->trigger();
    // Unlike the password dialog, this one stays open after the trigger returns. The test
    // therefore works on it directly instead of registering a handler.
    TfrmSetIdentityInfo* dialog = window->AccountSecurity().IdentityDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("edtNewIdentityInfo"));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->setText(QStringLiteral("春眠不觉晓"));
    QTest::keyClick(edit, Qt::Key_End); // the remaining length follows the key
    qmtest::SaveScreenshot(*dialog, "mainwin_set_identity_info");
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !server->control().requestsOf(1057).empty(); }, 5000));
    // The dialog closes by itself once the phrase has been accepted. The session record is read
    // only after that.
    EXPECT_TRUE(pumpUntil([&] { return !dialog->isVisible(); }, 5000));
    EXPECT_EQ(window->Comm().session.operatorRecord().IdentityInfo, QStringLiteral("春眠不觉晓"));
}

TEST_F(MainWindowLivePages, EachPricePageWithMovingQuotesAndAnOpenMenu) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    // The names are indexed by page number and serve only for messages and screenshot files. Their
    // order and count must match the price pages.
    static const char* kNames[] = {"select", "zz", "dl", "sh", "zj", "arbit"};
    // The watch list gets a few contracts of its own first.
    window->Frame().pcPrice->setCurrentIndex(1);
    for (int row = 1; row <= 3; ++row) {
        // The row is made current first, so that each pass adds a different contract.
        zz().SetRow(row);
        window->PricePages().Actions().AddToWatchList(zz(), 1);
    }
    for (int page = 0; page < TMainFrame::kPricePages; ++page) {
        // A page without a visible tab is passed over, since it could not be shown for the
        // screenshot.
        if (!window->Frame().pcPrice->isTabVisible(page))
            continue;
        window->Frame().pcPrice->setCurrentIndex(page);
        TGridModel& grid = *window->Frame().PriceGrids[page];
        // The arbitrage page is waited for on a different price column from the other pages.
        const char* column = page == TRCPriceGrid::kArbiPage ? "LastPrice" : "CurrentPrice";
        EXPECT_TRUE(pumpUntil(
            [&] { return grid.RowCount() > 1 && ExactPrice::Parse(grid.CellByName(QLatin1String(column), 1)); },
            10000))
            << kNames[page];
        pumpUntil([] { return false; }, 600); // a few moves, highlighted
        qmtest::SaveScreenshot(*window, QStringLiteral("mainwin_price_page_") + QLatin1String(kNames[page]));
    }
    // The view menu open under its toolbar button.
    auto* button = window->findChild<QToolButton*>(QStringLiteral("mnuViewButton"));
    ASSERT_NE(button, nullptr);
    QMenu* view = window->Menus().Menu(TMenuGroup::View);
    // popup() returns at once, unlike exec(), which would block the test until the menu was
    // closed.
    view->popup(button->mapToGlobal(QPoint(0, button->height())));
    ASSERT_TRUE(pumpUntil([&] { return view->isVisible(); }, 3000));
    qmtest::SaveScreenshot(*view, "mainwin_view_menu");
    view->hide();
}

TEST_F(MainWindowLivePages, OrderBookWithMarkedRowsAndASortedHeader) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    window->Frame().pcTrade->setCurrentIndex(0);
    for (int row = 1; row <= 3; ++row)
        ASSERT_NO_FATAL_FAILURE(placeRestingOrder(row));
    ASSERT_TRUE(pumpUntil([&] { return openOrders() >= 3; }, 8000));
    const TQueryPage& page = window->Frame().TradePages[0];
    QTest::mouseClick(page.View->viewport(), Qt::LeftButton, {}, cellCentre(*page.View, 1, "Status"));
    // Row 2 is left out on purpose, so the picture shows marked rows on both sides of an unmarked
    // one.
    QTest::mouseClick(page.View->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(*page.View, 3, "Status"));
    EXPECT_EQ(window->OrderBook().Book().Marks(0).size(), 2);
    const int column = page.Grid->ColumnByName(QStringLiteral("EntrustNo"));
    ASSERT_GE(column, 0);
    // The header's signal is emitted directly, which spares finding the section's position on the
    // screen. The assertion above keeps an unknown column, with a negative index, from getting
    // here.
    emit page.View->horizontalHeader()->sectionClicked(column);
    EXPECT_EQ(page.Grid->SortColumn, column);
    EXPECT_EQ(page.Grid->SortDirection, 1);
    qmtest::SaveScreenshot(*window, "mainwin_order_book_marked_sorted");

    // The funds page: closed and floating amounts in the profit or loss colour about a black "/".
    window->Frame().pcTrade->setCurrentIndex(3);
    const TGridModel& funds = *window->Frame().TradePages[3].Grid;
    // The separator appears only once the account's figures are in the grid, so its presence tells
    // that the page has been filled.
    EXPECT_TRUE(pumpUntil([&] { return funds.Cell(3, 0).contains(QLatin1Char('/')); }, 8000));
    qmtest::SaveScreenshot(*window->Frame().TradePages[3].View, "mainwin_funds_page");
}

} // namespace
