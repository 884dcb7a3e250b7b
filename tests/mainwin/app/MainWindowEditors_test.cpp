// The real main window against simbroker: the watch-list editor changes the personal and
// combination pages and their subscriptions, the grid style editor changes the grid and the
// order-state colours, and a shortcut set in the menu shortcut editor works and comes back
// with the next login.

#include "MainWindowRig.h"

#include "GridStyleHost.h"
#include "PricePagesHost.h"
#include "QueryPagesHost.h"
#include "MenuHotkeyHost.h"
#include "mainwin/app/MainMenus.h"
#include "dialogs/ufrmGridStyleConfig.h"
#include "foundation/ui/uColorText.h"
#include "mainwin/OrderBook.h"
#include "mainwin/app/OrderBookWiring.h"
#include "mainwin/uRCPriceGrid.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"
#include "support/Screenshot.h"
#include "foundation/ui/uWidgetToolKit.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

using namespace mainwintest;

// Each test logs in, registers a handler for each dialog it wants to drive, then triggers a menu
// action. The handler runs while the action does and works the dialog through its own widgets.
// Afterwards the test compares the grids, the preferences and the requests in the server's journal
// with what the handler chose. A handler therefore has to be registered before the trigger, and
// the journal cleared before the step being measured. Tests of lasting settings destroy the window
// and log in again.
class MainWindowEditors : public MainWindowRig {
protected:
    // The codes of every push subscription of a sub-type since the journal was cleared.
    QStringList subscribed(int subType) const {
        // The codes keep the journal's order and its duplicates, so a comparison with a list also
        // checks the order and finds a double subscription.
        QStringList codes;
        for (const auto& e : server->control().requestsOf(620001)) {
            if (e.subType != subType)
                continue;
            // A row with an arbicontract_id yields that field, any other row its contract_code, so
            // one helper serves both the watch list and the combinations.
            for (const auto& row : e.rows)
                codes << (row.contains("arbicontract_id") ? row.value("arbicontract_id") : row.value("contract_code"));
        }
        return codes;
    }
    // Row 0 holds the headers, so the data starts at row 1. Blank rows are skipped, which lets an
    // empty page give an empty list.
    static QStringList pageCodes(const TGridModel& grid) {
        QStringList codes;
        for (int r = 1; r < grid.RowCount(); ++r)
            if (!grid.CellByName(QStringLiteral("Code"), r).trimmed().isEmpty())
                codes << grid.CellByName(QStringLiteral("Code"), r).trimmed();
        return codes;
    }
    // The button is found by its object name and gets real mouse events, so a disabled button does
    // not react.
    static void click(QWidget& dialog, const char* button) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
    }
    QString myTrade() const { return programFolder() + QLatin1Char('/') + kAccount + QStringLiteral("/MyTrade.ini"); }
};

TEST_F(MainWindowEditors, WatchListEditorOkChangesThePersonalPageAndItsSubscriptions) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    // More than two rows means the header and at least two contract rows on page 1.
    ASSERT_TRUE(pumpUntil([&] { return window->Frame().PriceGrids[1]->RowCount() > 2; }, 8000));
    window->Frame().pcPrice->setCurrentIndex(0);
    // The login's own subscriptions are dropped here, otherwise they would be counted with those
    // the editor causes.
    server->control().clearJournal();

    QString chosen;
    dialogs.expect(QStringLiteral("frmSelfPriceSelect"), [&](QDialog& d) {
        auto* all = d.findChild<QListWidget*>("lstAll");
        ASSERT_GT(all->count(), 1) << "the contracts of F1 are offered";
        for (int row : {0, 0}) { // the first two, each taken from the top
            // Moving a contract to the right takes it out of this list and the next one slides up
            // to row 0. Using rows 0 and 1 would pick the first and the third.
            all->setCurrentRow(row);
            // The code is the text before the first '|'. It is read before the click because the
            // item leaves the list with it.
            chosen += all->currentItem()->text().section(QLatin1Char('|'), 0, 0) + QLatin1Char(' ');
            click(d, "btnToRight");
        }
        qmtest::SaveScreenshot(d, "mainwin_watch_list_editor");
        click(d, "btnOK");
    });
    window->Menus().Action(QStringLiteral("NSelfPriceSelect"))->trigger();
    const QStringList codes = chosen.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A failed ASSERT in a handler leaves only the handler, so the test checks here that both
    // codes were really collected. The space after the last code adds no third part, because empty
    // parts are skipped.
    ASSERT_EQ(codes.size(), 2);
    TGridModel& page = *window->Frame().PriceGrids[0];
    EXPECT_EQ(pageCodes(page), codes) << "the page shows the list in its order";
    // The page is compared at once, but the requests reach the server through the event loop and
    // have to be waited for.
    ASSERT_TRUE(pumpUntil([&] { return subscribed(16).size() >= 2; }, 5000));
    EXPECT_EQ(subscribed(16), codes);

    // Cancel changes nothing.
    server->control().clearJournal();
    dialogs.expect(QStringLiteral("frmSelfPriceSelect"), [&](QDialog& d) {
        // The list is emptied before Cancel, so an editor that applied its changes anyway would
        // leave the page without the two codes.
        click(d, "btnAllToLeft");
        click(d, "btnCancel");
    });
    window->Menus().Action(QStringLiteral("NSelfPriceSelect"))->trigger();
    EXPECT_EQ(pageCodes(page), codes);
    // The condition is never true, so this just runs the event loop for 200 ms and gives an
    // unwanted subscription time to arrive.
    pumpUntil([] { return false; }, 200);
    EXPECT_TRUE(server->control().requestsOf(620001).empty());
}

// An account that may trade combinations.
class MainWindowCombinations : public MainWindowEditors {
protected:
    // The right is appended to those the rig's account already has, so the login works as in the
    // other tests.
    sim::SimConfig config() const override {
        return withRights([](QString& rights) { rights += QLatin1Char('5'); });
    }
};

TEST_F(MainWindowCombinations, CombinationEditorAsksTheServerAndItsOkSubscribesTheCombination) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    QAction* item = window->Menus().Action(QStringLiteral("mniNSelfArbiPriceSelect"));
    ASSERT_TRUE(item->isVisible());
    window->Frame().pcPrice->setCurrentIndex(TRCPriceGrid::kArbiPage);
    server->control().clearJournal();

    QString chosen;
    dialogs.expect(QStringLiteral("frmSelfPriceSelect"), [&](QDialog& d) {
        auto* all = d.findChild<QListWidget*>("lstAll");
        // None kept yet: asked from the server, offered when the answer arrives.
        ASSERT_TRUE(pumpUntil([&] { return all->count() > 0; }, 8000));
        // The journal was cleared before the editor opened, so the one request is the editor's
        // own.
        EXPECT_EQ(server->control().requestsOf(1533).size(), 1u);
        all->setCurrentRow(0);
        // Here the whole item text is the combination's code, with no part to cut off at a '|'.
        chosen = all->currentItem()->text();
        click(d, "btnToRight");
        qmtest::SaveScreenshot(d, "mainwin_combination_list_editor");
        click(d, "btnOK");
    });
    item->trigger();
    // The text stays empty if the handler never ran or stopped early.
    ASSERT_FALSE(chosen.isEmpty());
    EXPECT_EQ(server->control().requestsOf(1533).front().field("futu_exch_type"), QStringLiteral("F1"));
    ASSERT_TRUE(pumpUntil([&] { return subscribed(18).contains(chosen); }, 5000));
}

TEST_F(MainWindowEditors, StyleEditorOkRestylesTheOrderGridAndItsStatusColours) {
    ASSERT_TRUE(login());
    // No right click is needed: the popup already refers to the order grid, so its item can be
    // triggered directly.
    ASSERT_TRUE(waitSteps());
    // The query grids' popup, opened on the order grid.
    ASSERT_EQ(window->QueryPages().PopupGrid(), window->Frame().TradePages[0].Grid);
    QAction* item = window->QueryPages().Popup()->findChild<QAction*>(QStringLiteral("MenuStyleConfig"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("外观自定义"));

    const QColor bodyColour(0x80, 0, 0x80);
    const QColor reportedColour(0, 0x99, 0x33);
    dialogs.expect(QStringLiteral("dlgFont"), [](QDialog& d) {
        auto& fonts = static_cast<QFontDialog&>(d);
        // Starting from the current font changes the size alone and keeps the family and style.
        QFont font = fonts.currentFont();
        font.setPointSize(14);
        fonts.setCurrentFont(font);
        d.accept();
    });
    // Two handlers wait for the same dialog name and are used in the order registered: the first
    // sets the colour of the cell text, the second the colour of the order state.
    dialogs.expect(QStringLiteral("dlgColor"), [&](QDialog& d) {
        static_cast<QColorDialog&>(d).setCurrentColor(bodyColour);
        d.accept();
    });
    dialogs.expect(QStringLiteral("dlgColor"), [&](QDialog& d) {
        static_cast<QColorDialog&>(d).setCurrentColor(reportedColour);
        d.accept();
    });
    // The editor opens first although it is registered last, since handlers are matched by name.
    // The font and colour handlers must already be there when its buttons open those dialogs.
    dialogs.expect(QStringLiteral("frmGridStyleConfig"), [&](QDialog& d) {
        auto& editor = static_cast<TfrmGridStyleConfig&>(d);
        click(d, "btnFont");
        auto* states = d.findChild<QComboBox*>("CbbEntrustStatusColor");
        ASSERT_EQ(states->count(), TfrmGridStyleConfig::kStatusCount);
        // The state colours show with the status column chosen.
        auto* fields = d.findChild<QListWidget*>("chklstFiledSelect");
        const QList<QListWidgetItem*> status = fields->findItems(QStringLiteral("状态"), Qt::MatchExactly);
        ASSERT_EQ(status.size(), 1);
        fields->setCurrentItem(status.first());
        // Setting the current item in code is not a click, so the editor's click method is called
        // directly to make it react to the chosen field.
        editor.chklstFiledSelectClick();
        EXPECT_TRUE(states->isVisible());
        // The position in this box is also the index in StatusColours, which is why entry 3 is
        // checked below.
        states->setCurrentIndex(3); // "已报"
        editor.pnlDemoStatusClick();
        qmtest::SaveScreenshot(d, "mainwin_grid_style_editor");
        click(d, "btnOK");
    });
    item->trigger();
    ASSERT_TRUE(dialogs.ran().contains(QStringLiteral("frmGridStyleConfig")));

    TGridModel& grid = *window->Frame().TradePages[0].Grid;
    // The Qt model leaves out the header row, so model row 0 is grid row 1.
    const QModelIndex cell = grid.index(0, 0); // the first data row
    const QFont font = grid.data(cell, Qt::FontRole).value<QFont>();
    EXPECT_EQ(font.pointSize(), 14);
    EXPECT_EQ(grid.Column(0).Font.pointSize(), 14);
    // A column without a valid colour of its own takes the grid's, so either place may hold the
    // chosen colour.
    EXPECT_EQ(grid.Column(0).FontColor.isValid() ? grid.Column(0).FontColor : grid.FontColor, bodyColour);
    EXPECT_EQ(grid.SortColumn, -1);

    // The order-state colour in the preferences, the file and the order grids' painting.
    const int reported = int(colortext::fromQColor(reportedColour));
    EXPECT_EQ(window->Preferences().StatusColours[3], reported);
    // The default 0 differs from the expected colour, so a missing key fails the check.
    EXPECT_EQ(IniFile(myTrade()).readInteger("EntrustStatusColor", "ColorReported", 0), reported);
    EXPECT_EQ(TOrderBook::StatusColor(window->OrderBook().Book().StatusColours, QStringLiteral("已报")),
              reportedColour);

    // The style comes back on the next login.
    window.reset();
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    EXPECT_EQ(window->Frame().TradePages[0].Grid->Column(0).Font.pointSize(), 14);
    EXPECT_EQ(TOrderBook::StatusColor(window->OrderBook().Book().StatusColours, QStringLiteral("已报")),
              reportedColour);
}

TEST_F(MainWindowEditors, StyleEditorOkOnAPriceGridSwitchesGridLinesOnEveryPageAndHighlighting) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    // The price grids' popup on the page shown.
    window->Frame().pcPrice->setCurrentIndex(1);
    QAction* item = window->PricePages().Popup()->findChild<QAction*>(QStringLiteral("NStyleConfig"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("外观自定义"));
    QString styled;
    // The first run only reads the name of the first field, to show which grid the editor was
    // opened for, and cancels.
    dialogs.expect(QStringLiteral("frmGridStyleConfig"), [&](QDialog& d) {
        styled = d.findChild<QListWidget*>("chklstFiledSelect")->item(0)->text();
        click(d, "btnCancel");
    });
    item->trigger();
    EXPECT_EQ(styled, window->Frame().PriceGrids[1]->Column(0).Header.trimmed()) << "the grid of the page shown";
    // All pages must start with lines, or finding them without lines later would prove nothing.
    for (TGridModel* grid : window->Frame().PriceGrids)
        ASSERT_TRUE(grid->ShowGridLines);
    // The spy is created after the cancelled run, so it counts the signals of the OK run alone.
    QSignalSpy switched(&window->GridStyles(), &TGridStyleHost::PriceSwitchesChanged);
    dialogs.expect(QStringLiteral("frmGridStyleConfig"), [&](QDialog& d) {
        auto* lines = d.findChild<QCheckBox*>("chkUseHQGrid");
        auto* flash = d.findChild<QCheckBox*>("chkUseHQFlash");
        ASSERT_TRUE(lines->isVisible());
        EXPECT_TRUE(lines->isChecked());
        EXPECT_FALSE(d.findChild<QComboBox*>("CbbEntrustStatusColor")->isVisible());
        // The two switches get opposite values, so mixing them up on the way to the grids, the
        // signal or the file would show.
        lines->setChecked(false);
        flash->setChecked(true);
        qmtest::SaveScreenshot(d, "mainwin_price_grid_style_editor");
        click(d, "btnOK");
    });
    item->trigger();
    for (TGridModel* grid : window->Frame().PriceGrids) {
        EXPECT_FALSE(grid->ShowGridLines) << grid->Name().toStdString();
        EXPECT_FALSE(grid->RowOutline) << "the price pages took the new switches";
    }
    EXPECT_TRUE(window->PriceGridLogic().UseHQFlash);
    EXPECT_FALSE(window->PriceGridLogic().UseQuotationNet);
    ASSERT_EQ(switched.count(), 1);
    EXPECT_EQ(switched.first().value(1).toBool(), true);
    IniFile ini(myTrade());
    // Each default is the opposite of the expected value, so a key missing from the file fails the
    // check.
    EXPECT_FALSE(ini.readBool("PriceLink", "UseQuotationNet", true));
    EXPECT_TRUE(ini.readBool("PriceLink", "UseHQFlash", false));

    // A grid that is not the window's does nothing.
    EXPECT_FALSE(window->GridStyles().StyleConfig(QStringLiteral("AdvGridNoSuch")));
}

TEST_F(MainWindowEditors, ShortcutSetInTheEditorWorksAndComesBackWithTheNextLogin) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    dialogs.expect(QStringLiteral("frmSetMenuHotKey"), [&](QDialog& d) {
        auto* mains = d.findChild<QListWidget*>("lstMenuList");
        const QList<QListWidgetItem*> help = mains->findItems(QStringLiteral("帮助"), Qt::MatchExactly);
        ASSERT_EQ(help.size(), 1);
        mains->setCurrentItem(help.first());
        auto* view = d.findChild<TGridView*>("AdvGridShortCut");
        const TGridModel& grid = *view->Grid();
        // The row stays -1 if no entry matches, and the check after the loop then stops before the
        // click. Cell takes the column first and the row second.
        int row = -1;
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.Cell(0, r) == QStringLiteral("关于"))
                row = r;
        ASSERT_GT(row, 0);
        // The click goes to the viewport, which receives a view's mouse events. Grid row 1 is view
        // row 0, hence row - 1.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row - 1, 0)).center());
        auto* edit = d.findChild<QLineEdit*>("edtShortCut");
        // The field turns the key press into the shortcut's name instead of typing a letter.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(edit->text(), QStringLiteral("Ctrl+Alt+A"));
        click(d, "btnModify");
        qmtest::SaveScreenshot(d, "mainwin_menu_shortcut_editor");
        click(d, "btnExit");
    });
    window->Menus().Action(QStringLiteral("mniNMenuHotKey"))->trigger();
    QAction* about = window->Menus().Action(QStringLiteral("mniNAbout"));
    EXPECT_EQ(about->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+A")));
    EXPECT_TRUE(QFile::exists(window->MenuHotkeys().FilePath()));

    // The key opens the about box in the window.
    window->activateWindow();
    // Qt fires a window's shortcuts only while that window is active, so the key press has to wait
    // for this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(dialogs.ran().count(QStringLiteral("frmAbout")), 1);

    // While locked the menus keep no shortcuts; the unlock takes them from the file again.
    dialogs.expect(QStringLiteral("frmLock"), [&](QDialog& d) {
        // The handler removes the shortcuts itself. Without this the action would still hold the
        // old one, and the check after the unlock would pass even if nothing were read back.
        TWidgetToolKit::ClearMenuHotkeys(window->Menus().ToolBar(), window->Menus().Actions());
        d.findChild<QLineEdit*>("edtPass")->setText(kPassword);
        click(d, "btnOk");
    });
    window->Menus().Action(QStringLiteral("NLockScreen"))->trigger();
    ASSERT_TRUE(dialogs.ran().contains(QStringLiteral("frmLock")));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(about->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+A")));

    // The action held in about dies with the window, so the checks after the login look the
    // actions up again.
    window.reset();
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    EXPECT_EQ(window->Menus().Action(QStringLiteral("mniNAbout"))->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+Alt+A")));
    // Only one shortcut was edited, so F5 shows that saving it did not drop the others.
    EXPECT_EQ(window->Menus().Action(QStringLiteral("mnuFlash"))->shortcut(), QKeySequence(Qt::Key_F5))
        << "the shortcuts the file keeps include the built-in ones";
}

} // namespace
