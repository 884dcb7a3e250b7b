// What the trader sees of the real main window against simbroker: a new account's first
// window uses the screen, every trade-page tab is whole, the splitter can be found, only the
// main window's caption names the account, and the grids' column places and widths survive
// a restart.

#include "MainWindowRig.h"

#include "GridStyleHost.h"
#include "HelpMenus.h"
#include "MainFrame.h"
#include "foundation/TranslationFixture.h"
#include "mainwin/uGridStyleFile.h"
#include "platform/IniFile.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace {

using namespace mainwintest;

class MainWindowScreen : public MainWindowRig {
protected:
    QString accountFolder() const { return programFolder() + QLatin1Char('/') + kAccount; }

    bool loginAndWait() {
        if (!login() || !waitSteps())
            return false;
        return pumpUntil(
            [&] {
                return window->Frame().PriceGrids[1]->RowCount() > 2 && window->IsLinkUp(TLinkKind::Push);
            },
            10000);
    }

    // Closes the window as the trader does (the exit question answered Yes).
    void closeWindow() {
        prompts.answer(true);
        window->close();
        window.reset();
    }

    // The data rows a grid's view shows whole.
    static int rowsShown(const TGridView& view) {
        return view.viewport()->height() / std::max(1, view.Grid()->DefaultRowHeight);
    }
};

TEST_F(MainWindowScreen, FirstWindowOfANewAccountUsesTheScreenAndShowsEveryTabWhole) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    // The trader's desktop: at least 1280x1024, the size the defaults are made for.
    if (available.width() < 1280 || available.height() < 1024)
        GTEST_SKIP() << "the virtual screen is " << available.width() << "x" << available.height();
    ASSERT_TRUE(loginAndWait());
    window->show();
    pumpUntil([] { return false; }, 200);
    const TMainFrame& frame = window->Frame();
    EXPECT_GE(window->width(), 1280 * 9 / 10);
    EXPECT_GE(window->height(), 1024 * 8 / 10);
    EXPECT_GE(rowsShown(*frame.PriceViews[1]), 10);
    EXPECT_GE(rowsShown(*frame.TradePages[0].View), 10);
    EXPECT_GE(frame.Split->handleWidth(), 5);
    const QTabBar* tabs = frame.pcTrade->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i))
            continue;
        const QRect r = tabs->tabRect(i);
        EXPECT_LE(r.right(), tabs->width()) << tabs->tabText(i).toStdString();
        EXPECT_GE(r.width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)))
            << tabs->tabText(i).toStdString();
    }
    qmtest::SaveScreenshot(*window, "mainwin_first_window");
}

TEST_F(MainWindowScreen, LayoutOfANewAccountFillsTheScreenAndGivesBothPagesRoom) {
    ASSERT_TRUE(loginAndWait());
    const TMainFrame& frame = window->Frame();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // No stored size yet: the window, frame and all, fills the screen.
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(screen->availableGeometry().contains(window->frameGeometry()));
    EXPECT_GE(window->width(), screen->availableGeometry().width() * 95 / 100);
    const QList<int> sizes = frame.Split->sizes();
    ASSERT_EQ(sizes.size(), 3);
    EXPECT_GT(sizes[0], 0);
    EXPECT_GT(sizes[2], 0);
    EXPECT_EQ(frame.pcTrade->cornerWidget(Qt::TopRightCorner),
              nullptr); // the buttons have a row of their own
    ASSERT_NE(frame.pnlQueryBar->findChild<QWidget*>(QStringLiteral("btnRefresh")), nullptr);
}

TEST_F(MainWindowScreen, OnlyTheMainWindowsCaptionNamesTheAccount) {
    ASSERT_TRUE(loginAndWait());
    EXPECT_TRUE(window->windowTitle().contains(kAccount));
    EXPECT_TRUE(window->windowIconText().contains(kAccount));
    // The application's display name is appended to every window's caption.
    EXPECT_FALSE(QGuiApplication::applicationDisplayName().contains(kAccount))
        << QGuiApplication::applicationDisplayName().toStdString();
}

TEST_F(MainWindowScreen, ColumnWidthsAndPlacesSurviveARestart) {
    ASSERT_TRUE(loginAndWait());
    TGridView& holdView = *window->Frame().TradePages[4].View;
    TGridModel& hold = *holdView.Grid();
    TGridView& zzView = *window->Frame().PriceViews[1];
    TGridModel& zz = *zzView.Grid();
    window->show();
    pumpUntil([] { return false; }, 100);
    // The trader widens a position column and drags a price column two places to the left.
    const int enable = hold.ColumnByName(QStringLiteral("TotalEnable"));
    ASSERT_GE(enable, 0);
    holdView.horizontalHeader()->resizeSection(enable, 133);
    EXPECT_EQ(hold.ColWidth(enable), 133);
    const int last = zz.ColumnByName(QStringLiteral("CurrentPrice"));
    ASSERT_GE(last, 2);
    const QString firstCode = zz.CellByName(QStringLiteral("Code"), 1);
    const QString lastPriceText = zz.Cell(last, 1);
    zzView.horizontalHeader()->moveSection(last, last - 2);
    pumpUntil([] { return false; }, 50);
    EXPECT_EQ(zz.ColumnByName(QStringLiteral("CurrentPrice")), last - 2);
    EXPECT_EQ(zz.Cell(last - 2, 1), lastPriceText);                        // the cells went with their column
    EXPECT_EQ(zzView.horizontalHeader()->visualIndex(last - 2), last - 2); // the view follows the model
    EXPECT_EQ(zz.CellByName(QStringLiteral("Code"), 1), firstCode);
    // The bank requests have a style file of their own.
    EXPECT_TRUE(QFile::exists(TGridStyleFile::StylePath(accountFolder(), QStringLiteral("AdvGridBankReq"))));
    closeWindow();

    IniFile holdStyle(TGridStyleFile::StylePath(accountFolder(), QStringLiteral("AdvGridQueryHold")));
    EXPECT_EQ(holdStyle.readInteger(QStringLiteral("TotalEnable"), QStringLiteral("Width")), 133);
    ASSERT_TRUE(loginAndWait());
    TGridModel& holdAgain = *window->Frame().TradePages[4].Grid;
    TGridModel& zzAgain = *window->Frame().PriceGrids[1];
    EXPECT_EQ(holdAgain.ColWidth(holdAgain.ColumnByName(QStringLiteral("TotalEnable"))), 133);
    EXPECT_EQ(zzAgain.ColumnByName(QStringLiteral("CurrentPrice")), last - 2);
}

} // namespace

namespace {

using namespace mainwintest;

// The automatic refresh every 15 seconds is the refresh button's action: while agent ordering
// is on the module refreshes its own pages and the window asks the server for nothing.
class MainWindowAutoRefresh : public MainWindowRig {};

TEST_F(MainWindowAutoRefresh, FifteenSecondsRunTheRefreshButtonsAction) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    // A second of the timer lasts a millisecond here: fifteen of them pass in a moment.
    QTimer& timer = window->RefreshTimer();
    ASSERT_TRUE(timer.isActive());
    timer.setInterval(1);
    const auto queries = [&] {
        return server->control().requestsOf(1504).size() + server->control().requestsOf(1503).size();
    };
    server->control().clearJournal();
    EXPECT_TRUE(pumpUntil([&] { return queries() > 0; }, 3000)); // the order page refreshes
    window->Comm().routing.AgentOrdering = true;
    pumpUntil([] { return false; }, 300); // what was asked before arrives
    server->control().clearJournal();
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(queries(), 0u);
    timer.setInterval(1000);
    window->Comm().routing.AgentOrdering = false;
}

} // namespace

namespace {

using namespace mainwintest;

class MainWindowHoldButtons : public MainWindowRig {};

// The order page's position panel carries the position page's buttons, shown alike.
TEST_F(MainWindowHoldButtons, OrderPagePositionPanelHasThePositionButtons) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    const TMainFrame& frame = window->Frame();
    QWidget* holdPage = frame.TradePages[4].View->parentWidget();
    for (const char* name :
         {"btnQuickDrop", "btnLockHold", "btnStopHold", "btnQuickDropOpen", "btnDropOpen"}) {
        auto* onHoldPage = holdPage->findChild<QPushButton*>(QLatin1String(name));
        auto* onOrderPage = frame.pnlHold->findChild<QPushButton*>(QLatin1String(name) + u'F');
        ASSERT_NE(onHoldPage, nullptr) << name;
        ASSERT_NE(onOrderPage, nullptr) << name;
        EXPECT_EQ(onOrderPage->text(), onHoldPage->text()) << name;
        EXPECT_EQ(onOrderPage->isVisibleTo(frame.pnlHold), onHoldPage->isVisibleTo(holdPage)) << name;
    }
}

} // namespace

namespace {

using namespace mainwintest;

class MainWindowLoginPicture : public MainWindowRig {};

// res/Login.jpg beside the program becomes the login dialog's background.
TEST_F(MainWindowLoginPicture, LoginJpgBesideTheProgramIsTheLoginDialogsBackground) {
    ASSERT_TRUE(QDir().mkpath(programFolder() + QStringLiteral("/res")));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(0x20, 0x60, 0xA0));
    ASSERT_TRUE(picture.save(programFolder() + QStringLiteral("/res/Login.jpg"), "JPG"));
    makeWindow();
    QSize shown;
    dialogs.expect(QStringLiteral("frmLogin"), [&](QDialog& d) {
        shown = static_cast<TfrmLogin&>(d).BackgroundPicture().size();
        d.reject();
    });
    EXPECT_FALSE(window->RunLogin());
    EXPECT_EQ(shown, QSize(40, 30));
}

} // namespace

namespace {

// A new version's first start opens its notes from the help beside the program.
TEST(VersionNotes, OpenTheHelpsVersionPage) {
    QTemporaryDir program;
    ASSERT_TRUE(QDir().mkpath(program.filePath(QStringLiteral("help/html"))));
    QWidget owner;
    QList<QUrl> opened;
    THelpMenus help(THelpMenus::Parts{owner, program.path(), program.filePath(QStringLiteral("Quillmark")),
                                      [] { return false; },
                                      [&](const QUrl& url) {
                                          opened << url;
                                          return true;
                                      },
                                      [] {}});
    EXPECT_FALSE(help.ShowVersionNotes()); // no notes shipped: nothing opens
    QFile page(program.filePath(QStringLiteral("help/html/版本特征.htm")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    EXPECT_TRUE(help.ShowVersionNotes());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(QStringLiteral("help/html/版本特征.htm")))
        << opened[0].toString().toStdString();
}

} // namespace

namespace {

using namespace mainwintest;

class MainWindowPriceHeight : public MainWindowRig {};

// The splitter keeps the price pages in sight unless Client.ini lifts the limit.
TEST_F(MainWindowPriceHeight, PriceHeightNoLimitLiftsThePricePagesLimits) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    EXPECT_FALSE(window->Frame().Split->isCollapsible(0));
    EXPECT_GE(window->Frame().pcPrice->minimumHeight(), TMainFrame::kMinPriceHeight);
    prompts.answer(true);
    window->close();
    window.reset();
    IniFile(programFolder() + QStringLiteral("/Client.ini")).writeString("Common", "PriceHeightNoLimit", "1");
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    EXPECT_TRUE(window->Frame().Split->isCollapsible(0));
    EXPECT_EQ(window->Frame().pcPrice->minimumHeight(), 0);
}

} // namespace

namespace {

using namespace mainwintest;

class MainWindowEnglish : public MainWindowRig {};

// The English session: the position page's sides, its headers and the message boxes' buttons
// all come from the translation, none is left in Chinese.
TEST_F(MainWindowEnglish, PositionPageSpeaksEnglish) {
    TranslationFolder english(kEnglishLType);
    ASSERT_TRUE(english.load());
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    window->resize(1280, 800);
    window->show();
    const TMainFrame& frame = window->Frame();
    frame.pcTrade->setCurrentIndex(4);
    TGridModel& hold = *frame.TradePages[4].Grid;
    ASSERT_TRUE(pumpUntil([&] { return hold.RowCount() > 2 && !hold.Cell(0, 1).isEmpty(); }, 10000));
    EXPECT_EQ(hold.Column(hold.ColumnByName(QStringLiteral("EntrustBS"))).Header, QStringLiteral("B/S"));
    QStringList sides;
    for (int r = 1; r < hold.RowCount(); ++r)
        sides << hold.CellByName(QStringLiteral("EntrustBS"), r).trimmed();
    EXPECT_TRUE(sides.contains(QStringLiteral("Sell"))) << sides.join(u',').toStdString();
    EXPECT_TRUE(sides.contains(QStringLiteral("Buy"))) << sides.join(u',').toStdString();
    for (const QString& side : sides)
        EXPECT_TRUE(side == QStringLiteral("Buy") || side == QStringLiteral("Sell")) << side.toStdString();
    pumpUntil([] { return false; }, 300);
    qmtest::SaveScreenshot(*window, "mainwin_english_positions");
}

} // namespace
