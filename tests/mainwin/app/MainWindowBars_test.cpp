// The window's bars and what follows them, against simbroker: the cool bar's rows after the
// toolbar switches and a drag, the compact order window minimised to the tray and brought back
// by the tray icon, and the layout notices a hosted module receives.

#include "MainWindowRig.h"
#include "ModuleTestSupport.h"
#include "support/Screenshot.h"

#include "CompactWindowHost.h"
#include "CoolBar.h"
#include "MainMenus.h"
#include "mainwin/TrayIcon.h"
#include "mainwin/ufrmMiniEntrust.h"
#include "plugins/ModulePlugins.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <QToolBar>

using namespace mainwintest;

namespace {

// Where a widget's box lies in the cool bar.
QRect inBar(const QWidget& bar, const QWidget& w) {
    return QRect(w.mapTo(&bar, QPoint(0, 0)), w.size());
}

} // namespace

class MainWindowBars : public MainWindowRig {
protected:
    void loggedIn() { showLoggedIn(); }
    QAction* action(const char* name) const { return window->Menus().Action(QString::fromLatin1(name)); }
};

// ---- the cool bar --------------------------------------------------------------------------

TEST_F(MainWindowBars, CoolBarIsAsHighAsTheRowsOfItsToolbars) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    auto* bar = window->findChild<TCoolBar*>(QStringLiteral("clbrMain"));
    auto* menu = window->findChild<QToolBar*>(QStringLiteral("tlbMenu"));
    auto* fast = window->findChild<QToolBar*>(QStringLiteral("tlbFast"));
    auto* grip = window->findChild<QWidget*>(QStringLiteral("clbrMainGrip"));
    ASSERT_TRUE(bar && menu && fast && grip);
    EXPECT_EQ(window->menuWidget(), bar);
    const auto wholeInBar = [&](const QWidget& w) { return bar->rect().contains(inBar(*bar, w)); };

    // Two rows: the menu on the first, the quick toolbar on the second, neither cut.
    EXPECT_EQ(bar->height(), 54);
    EXPECT_EQ(bar->QuickToolbarRow(), 2);
    EXPECT_EQ(inBar(*bar, *menu).top(), 0);
    EXPECT_EQ(inBar(*bar, *fast).top(), 27);
    EXPECT_TRUE(wholeInBar(*menu));
    EXPECT_TRUE(wholeInBar(*fast));
    EXPECT_GE(window->centralWidget()->y(), bar->y() + bar->height()) << "the pages start below the bar";
    qmtest::SaveScreenshot(*window, QStringLiteral("mainwin_toolbar_two_rows"));

    // The menu item hides the toolbar: one row; again: two rows; ShowToolBar written each time.
    const QString ini = window->AccountFolder() + QStringLiteral("/MyTrade.ini");
    action("mniShowToolBar")->trigger();
    EXPECT_FALSE(fast->isVisible());
    EXPECT_EQ(bar->height(), 27);
    EXPECT_EQ(IniFile(ini).readString("Param", "ShowToolBar", ""), QStringLiteral("0"));
    action("mniShowToolBar")->trigger();
    EXPECT_TRUE(fast->isVisible());
    EXPECT_EQ(bar->height(), 54);
    EXPECT_EQ(IniFile(ini).readString("Param", "ShowToolBar", ""), QStringLiteral("1"));

    // Dragged by its grip above y = 26 the toolbar goes beside the menu: one row.
    const QPoint hold = grip->rect().center();
    QTest::mousePress(grip, Qt::LeftButton, {}, hold);
    QTest::mouseMove(grip, grip->mapFrom(bar, QPoint(hold.x(), 10)));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, grip->mapFrom(bar, QPoint(hold.x(), 10)));
    EXPECT_EQ(bar->height(), 27);
    EXPECT_EQ(bar->QuickToolbarRow(), 1);
    EXPECT_EQ(inBar(*bar, *fast).top(), 0);
    EXPECT_GE(inBar(*bar, *fast).left(), inBar(*bar, *menu).right()) << "beside the menu, not over it";
    EXPECT_TRUE(wholeInBar(*fast));
    pumpUntil([] { return false; }, 100);
    qmtest::SaveScreenshot(*window, QStringLiteral("mainwin_toolbar_one_row"));

    // Moving the pointer without a button held does nothing; dragged down it goes back.
    QTest::mouseMove(grip, grip->mapFrom(bar, QPoint(hold.x(), 40)));
    EXPECT_EQ(bar->height(), 27);
    QTest::mousePress(grip, Qt::LeftButton, {}, grip->rect().center());
    QTest::mouseMove(grip, grip->mapFrom(bar, QPoint(hold.x(), 40)));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, grip->mapFrom(bar, QPoint(hold.x(), 40)));
    EXPECT_EQ(bar->height(), 54);
    EXPECT_EQ(bar->QuickToolbarRow(), 2);

    // Locked, the toolbar goes to the first row and a drag no longer moves it.
    action("mniLockTB")->trigger();
    EXPECT_EQ(bar->height(), 27);
    QTest::mousePress(grip, Qt::LeftButton, {}, grip->rect().center());
    QTest::mouseMove(grip, grip->mapFrom(bar, QPoint(hold.x(), 40)));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, grip->mapFrom(bar, QPoint(hold.x(), 40)));
    EXPECT_EQ(bar->height(), 27);
    EXPECT_TRUE(wholeInBar(*fast));
    // Unlocked it follows the drag again.
    action("mniLockTB")->trigger();
    QTest::mousePress(grip, Qt::LeftButton, {}, grip->rect().center());
    QTest::mouseMove(grip, grip->mapFrom(bar, QPoint(hold.x(), 40)));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, grip->mapFrom(bar, QPoint(hold.x(), 40)));
    EXPECT_EQ(bar->height(), 54);
}

// The status line shows the link icons, the site and a running clock; the return and
// order-hint lines sit in their own bar above it, both shown.
TEST_F(MainWindowBars, StatusLineShowsTheClockBesideTheSiteAndTheHintLinesAbove) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    QStatusBar* status = window->statusBar();
    auto* clock = window->findChild<QLabel*>(QStringLiteral("pnlExchTime"));
    auto* site = window->findChild<QLabel*>(QStringLiteral("pnlChangeSite"));
    ASSERT_TRUE(clock && site);
    for (const char* name : {"pnlReturnMsg", "pnlEntrustHint"}) {
        auto* line = window->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_TRUE(line) << name;
        EXPECT_TRUE(line->isVisibleTo(window.get())) << name;
        EXPECT_FALSE(status->isAncestorOf(line)) << name;
    }
    EXPECT_TRUE(clock->isVisibleTo(window.get()));
    EXPECT_TRUE(status->isAncestorOf(clock));
    EXPECT_GE(clock->width(), 130);
    EXPECT_GE(clock->x(), site->x() + site->width());
    // The system timer writes the time there.
    EXPECT_TRUE(pumpUntil([&] { return QTime::fromString(clock->text().right(8), QStringLiteral("HH:mm:ss")).isValid(); }))
        << clock->text().toStdString();
}

TEST_F(MainWindowBars, HiddenToolbarStaysHiddenAndOneRowAfterANewLogin) {
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    action("mniShowToolBar")->trigger();
    window.reset();
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    auto* bar = window->findChild<TCoolBar*>(QStringLiteral("clbrMain"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(action("mniShowToolBar")->isChecked());
    EXPECT_FALSE(window->findChild<QToolBar*>(QStringLiteral("tlbFast"))->isVisible());
    EXPECT_EQ(bar->height(), 27);
    action("mniShowToolBar")->trigger();
    EXPECT_EQ(bar->height(), 54);
    window.reset();
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    EXPECT_EQ(window->findChild<TCoolBar*>(QStringLiteral("clbrMain"))->height(), 54);
}

// ---- the compact order window and the tray ---------------------------------------------------

class CompactWindowTray : public MainWindowBars {
protected:
    // A window with its tray icon on a desktop that has a tray.
    void makeTrayWindow(bool miniToTray) {
        IniFile(accountPrefs()).writeString("Param", "MiniToTray", miniToTray ? "1" : "0");
        TMainWindowOptions options;
        options.ProgramFolder = programFolder();
        options.TrayAvailable = [] { return true; };
        window = std::make_unique<TfrmMain>(options);
    }

    // Opens the compact window from its menu item and runs it modally for real (exec), while
    // step(window, step number, notes) is tried every 50 ms until it returns true for each
    // step in turn. Gives the notes; a window still open after 20 s is closed ("timeout").
    using Step = std::function<bool(TfrmMiniEntrust&, int, QStringList&)>;
    QStringList runModally(const Step& step) {
        ExecDialogRunner exec;
        DialogRunner::setInstance(&exec);
        QStringList seen;
        int done = 0;
        QElapsedTimer clock;
        clock.start();
        QTimer driver;
        driver.setInterval(50);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            TfrmMiniEntrust* mini = window->CompactWindow().Window();
            if (!mini)
                return;
            if (clock.elapsed() > 20000) { // never leave the test hanging
                seen << QStringLiteral("timeout");
                if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != mini)
                    modal->close();
                mini->close();
                return;
            }
            if (step(*mini, done, seen))
                ++done;
        });
        driver.start();
        action("mniMiniEntrust")->trigger();
        driver.stop();
        DialogRunner::setInstance(&dialogs);
        return seen;
    }
};

TEST_F(CompactWindowTray, MinimiseHidesTheCompactWindowAndTheTrayBringsItBack) {
    makeTrayWindow(true);
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    ASSERT_NE(window->Tray(), nullptr);
    bool ran = false;
    dialogs.expect(QStringLiteral("frmMiniEntrust"), [&](QDialog& d) {
        ran = true;
        auto& mini = static_cast<TfrmMiniEntrust&>(d);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        d.setWindowState(Qt::WindowMinimized);
        ASSERT_TRUE(pumpUntil([&] { return !d.isVisible(); }, 5000)) << "minimised to the tray";
        EXPECT_TRUE(mini.HiddenToTray());
        EXPECT_EQ(window->CompactWindow().Window(), &mini) << "still open";
        EXPECT_FALSE(window->isVisible()) << "the main window stays aside";

        // A click on the tray icon brings the compact window back, not the main window.
        window->Tray()->OnActivated(QSystemTrayIcon::Trigger);
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(d.isMinimized());
        EXPECT_FALSE(mini.HiddenToTray());
        EXPECT_FALSE(window->isVisible());
        d.close();
    });
    action("mniMiniEntrust")->trigger();
    ASSERT_TRUE(ran);
    EXPECT_EQ(window->CompactWindow().Window(), nullptr);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(CompactWindowTray, WithoutTheTrayPreferenceMinimiseLeavesTheWindowMinimised) {
    makeTrayWindow(false);
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    bool ran = false;
    dialogs.expect(QStringLiteral("frmMiniEntrust"), [&](QDialog& d) {
        ran = true;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        d.setWindowState(Qt::WindowMinimized);
        pumpUntil([] { return false; }, 300);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.isMinimized());
        EXPECT_FALSE(static_cast<TfrmMiniEntrust&>(d).HiddenToTray());
        d.close();
    });
    action("mniMiniEntrust")->trigger();
    EXPECT_TRUE(ran);
}

// The window runs modally for real here: a hide that is not its end (to the tray, or the native
// window made again for "窗体置顶") ended the modal run, which closed the window.
TEST_F(CompactWindowTray, TrayAndStayOnTopDoNotEndTheCompactWindowsModalRun) {
    makeTrayWindow(true);
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    const QStringList seen = runModally([&](TfrmMiniEntrust& mini, int step, QStringList& seen) {
        switch (step) {
        case 0:
            if (!mini.isVisible())
                return false;
            mini.findChild<QCheckBox*>(QStringLiteral("chkTopShow"))->click();
            seen << QStringLiteral("top");
            return true;
        case 1:
            if (!mini.isVisible())
                return false;
            mini.setWindowState(Qt::WindowMinimized);
            return true;
        case 2:
            if (!mini.HiddenToTray())
                return false;
            seen << QStringLiteral("tray");
            window->Tray()->OnActivated(QSystemTrayIcon::DoubleClick);
            return true;
        default:
            if (!mini.isVisible())
                return false;
            seen << QStringLiteral("back");
            mini.close();
            return true;
        }
    });
    EXPECT_EQ(seen, QStringList({"top", "tray", "back"}));
    EXPECT_TRUE(window->isVisible());
    // The stay-on-top state goes back to the main window as the window was left.
    EXPECT_TRUE(action("mniOnTop")->isChecked());
}

// The screen lock hid the compact window, which ended its modal run: the window closed behind
// the lock and the main window came back while the screen was locked.
TEST_F(CompactWindowTray, TheScreenLockHidesTheCompactWindowAndTheUnlockBringsItBack) {
    makeTrayWindow(false);
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    const QStringList seen = runModally([&](TfrmMiniEntrust& mini, int step, QStringList& seen) {
        QWidget* modal = QApplication::activeModalWidget();
        switch (step) {
        case 0:
            if (!mini.isVisible())
                return false;
            QTimer::singleShot(0, window.get(), [&] { window->LockScreen(); });
            return true;
        case 1:
            if (!modal || modal->objectName() != QLatin1String("frmLock"))
                return false;
            seen << QString::fromLatin1(mini.isVisible() ? "shown while locked" : "hidden while locked");
            if (window->isVisible())
                seen << QStringLiteral("main window shown while locked");
            modal->findChild<QLineEdit*>(QStringLiteral("edtPass"))->setText(kPassword);
            modal->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
            return true;
        default:
            if (window->ScreenLock().IsLocked() || !mini.isVisible())
                return false;
            seen << QStringLiteral("back");
            EXPECT_FALSE(window->isVisible());
            mini.close();
            return true;
        }
    });
    EXPECT_EQ(seen, QStringList({"hidden while locked", "back"}));
    EXPECT_TRUE(window->isVisible());
}

// ---- layout notices to the hosted module ---------------------------------------------------

class LayoutNoticesToModules : public MainWindowBars {
protected:
    // Every module right, agent ordering's among them.
    sim::SimConfig config() const override {
        return withRights([](QString& rights) { rights = QStringLiteral("7813456R"); });
    }
    // The notices the module got once the turns of the event loop in flight are through.
    int noticesAfter(const ModuleFixture& module) {
        pumpUntil([] { return false; }, 150);
        return int(module.deals(-1).size());
    }
};

TEST_F(LayoutNoticesToModules, ViewSwitchesAndResizesTellTheModuleOncePerTurn) {
    installFixture(programFolder(), QStringLiteral("pl_agentorder"));
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    action("mniNCombineTrade")->trigger();
    ASSERT_TRUE(window->Modules().Host().AgentOrdering());
    ModuleFixture module(programFolder() + QStringLiteral("/pl_agentorder.so"));
    pumpUntil([] { return false; }, 300);

    // Each switch, with all the resizes it causes, is one notice (flag 0, no data).
    for (const char* item : {"NShowPrice", "NShowInfoHint", "NShowStatus", "NShowPrice"}) {
        module.reset();
        action(item)->trigger();
        EXPECT_EQ(noticesAfter(module), 1) << item;
        EXPECT_EQ(module.deals(-1).value(0).section(QLatin1Char(' '), 1, 3), QStringLiteral("-1 0 0")) << item;
    }

    // A drag of the window's edge: a notice per turn, not one per pixel.
    module.reset();
    const QSize size = window->size();
    for (int px = 1; px <= 40; ++px)
        window->resize(size.width() + px, size.height());
    const int afterDrag = noticesAfter(module);
    EXPECT_GE(afterDrag, 1);
    EXPECT_LE(afterDrag, 3);

    // The centre panel holding the module, and the price pages, resized on their own.
    module.reset();
    window->Frame().pnlCenter->resize(window->Frame().pnlCenter->width() - 20, window->Frame().pnlCenter->height());
    EXPECT_GE(noticesAfter(module), 1);
    module.reset();
    window->Frame().pcPrice->resize(window->Frame().pcPrice->width(), window->Frame().pcPrice->height() - 30);
    EXPECT_GE(noticesAfter(module), 1);

    // Without a loaded module nobody is told, and nothing breaks.
    action("NNormalEntrust")->trigger();
    ASSERT_EQ(window->Modules().Host().ModuleCount(), 0);
    action("NShowStatus")->trigger();
    pumpUntil([] { return false; }, 150);
    EXPECT_TRUE(window->statusBar()->isVisible());
}
