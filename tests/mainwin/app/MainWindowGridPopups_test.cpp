// The flow page and the position panel under the order book in the real main window against
// simbroker: their popup items, the position operations from the panel's popup, paging by key
// at their last rows, their styles across a new login, the panel's sort column, and the empty
// order book that shows no selected row.

#include "MainWindowRig.h"

#include "PositionOperationsHost.h"
#include "QueryPagesHost.h"
#include "comm/Session.h"
#include "dialogs/ufrmGridStyleConfig.h"
#include "mainwin/app/MainMenus.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using namespace mainwintest;

const QString kBuy = QStringLiteral("买入");

class MainWindowGridPopups : public MainWindowRig {
protected:
    void SetUp() override {
        MainWindowRig::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(loggedIn());
    }

    void loggedIn() {
        ASSERT_TRUE(login());
        ASSERT_TRUE(waitSteps());
        window->resize(1280, 800);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    TMainFrame& frame() { return window->Frame(); }
    TQueryPage& holdPanel() { return frame().HoldPanel; }
    TQueryPage& flowPage() { return frame().FlowPage; }
    QString accountFolder() const { return programFolder() + QLatin1Char('/') + kAccount; }

    // The order page with "显示持仓" ticked and the account's positions in the panel.
    void showHoldPanel() {
        frame().pcTrade->setCurrentIndex(0);
        auto* box = window->findChild<QCheckBox*>(QStringLiteral("chkShowHold"));
        ASSERT_NE(box, nullptr);
        if (!box->isChecked())
            QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(frame().pnlHold->isVisible());
        ASSERT_TRUE(pumpUntil([&] { return holdPanel().Grid->RowCount() > 3; }, 10000));
    }

    // The flow page shown by its menu entry and filled with the day's flow.
    void showFlowPage(int rows) {
        window->Menus().Action(QStringLiteral("mnuEntrust5"))->trigger();
        ASSERT_EQ(frame().pcTrade->currentWidget(), frame().tsQueryCurrent);
        ASSERT_TRUE(pumpUntil(
            [&] {
                const TGridModel& g = *flowPage().Grid;
                return g.RowCount() > rows && !g.CellByName(QStringLiteral("SerialNo"), rows).trimmed().isEmpty();
            },
            10000));
    }

    int rowOf(const TGridModel& g, const QString& code) const {
        for (int r = 1; r < g.RowCount(); ++r)
            if (g.CellByName(QStringLiteral("ContractCode"), r).trimmed() == code &&
                g.CellByName(QStringLiteral("EntrustBS"), r).trimmed() == kBuy)
                return r;
        return -1;
    }

    QPoint cellCentre(TGridView& view, int row) {
        const QModelIndex index = view.model()->index(row - 1, 0);
        view.scrollTo(index);
        QApplication::processEvents();
        return view.visualRect(index).center();
    }

    // A click on the row and a right click on it: the query grids' popup shows.
    QMenu* rightClick(TGridView& view, int row) {
        const QPoint at = cellCentre(view, row);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &event);
        QMenu* menu = window->QueryPages().Popup();
        EXPECT_TRUE(pumpUntil([&] { return menu->isVisible(); }));
        return menu;
    }

    static QStringList visibleItems(const QMenu& menu) {
        QStringList names;
        for (const QAction* action : menu.actions())
            if (!action->isSeparator() && action->isVisible())
                names << action->objectName();
        return names;
    }

    // The grid's popup item "外观自定义", with the editor's font set to that size and OK.
    void restyle(TQueryPage& page, int row, int pointSize) {
        QMenu* menu = rightClick(*page.View, row);
        QAction* item = menu->findChild<QAction*>(QStringLiteral("MenuStyleConfig"));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isVisible());
        menu->hide();
        QString firstField;
        dialogs.expect(QStringLiteral("dlgFont"), [pointSize](QDialog& d) {
            auto& fonts = static_cast<QFontDialog&>(d);
            QFont font = fonts.currentFont();
            font.setPointSize(pointSize);
            fonts.setCurrentFont(font);
            d.accept();
        });
        dialogs.expect(QStringLiteral("frmGridStyleConfig"), [&](QDialog& d) {
            firstField = d.findChild<QListWidget*>("chklstFiledSelect")->item(0)->text();
            QTest::mouseClick(d.findChild<QPushButton*>("btnFont"), Qt::LeftButton);
            QTest::mouseClick(d.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        });
        item->trigger();
        ASSERT_TRUE(dialogs.ran().contains(QStringLiteral("frmGridStyleConfig")));
        EXPECT_EQ(firstField, page.Grid->Column(0).Header.trimmed()) << "the editor shows the grid of the popup";
        EXPECT_EQ(page.Grid->Column(0).Font.pointSize(), pointSize) << page.Grid->Name().toStdString();
    }

    // "快捷平仓" from the panel's popup on the contract's long position, confirmed: a deal and
    // its fee in the day's flow.
    void closeByThePanel(const QString& code) {
        const int row = rowOf(*holdPanel().Grid, code);
        ASSERT_GT(row, 0);
        dialogs.expect(QStringLiteral("frmHoldDone"), [](QDialog& d) {
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        const std::size_t before = server->control().requestsOf(1004).size();
        rightClick(*holdPanel().View, row)->hide();
        window->PositionOperations().Action(QString::fromLatin1(TPositionOperationsHost::kQuickClose))->trigger();
        ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(1004).size() > before; }, 10000));
    }

    // Down twice at the grid's last row: one request for the next page, with the grid's cursor.
    void pagesOnceAtTheLastRow(TQueryPage& page, int functionNo, const char* cursorField) {
        TGridModel& grid = *page.Grid;
        const QString cursor = grid.Hint;
        ASSERT_FALSE(cursor.trimmed().isEmpty()) << grid.Name().toStdString();
        const auto paged = [&] {
            int n = 0;
            for (const auto& e : server->control().requestsOf(functionNo))
                n += e.field(QLatin1String(cursorField)).trimmed() == cursor.trimmed();
            return n;
        };
        const int before = paged();
        const qsizetype promptsBefore = prompts.prompts().size();
        // Away from the page's own refresh, so the rate limit lets the key through.
        pumpUntil([] { return false; }, 300);
        page.View->setFocus();
        grid.SetRow(grid.RowCount() - 1);
        QTest::keyClick(page.View, Qt::Key_Down);
        QTest::keyClick(page.View, Qt::Key_PageDown);
        EXPECT_TRUE(pumpUntil([&] { return paged() > before; }, 5000)) << grid.Name().toStdString();
        pumpUntil([] { return false; }, 500);
        EXPECT_EQ(paged(), before + 1) << grid.Name().toStdString();
        EXPECT_EQ(prompts.prompts().size(), promptsBefore) << "no rate warning";
    }
};

TEST_F(MainWindowGridPopups, PositionPanelPopupShowsThePositionItemsAndClosesItsRow) {
    ASSERT_NO_FATAL_FAILURE(showHoldPanel());
    ASSERT_TRUE(window->Comm().session.operatorRecord().ShowDropOpen);
    TGridModel& grid = *holdPanel().Grid;
    const int row = rowOf(grid, QStringLiteral("SR409"));
    ASSERT_GT(row, 0);
    const QString lots = grid.CellByName(QStringLiteral("TotalEnable"), row).trimmed();

    QMenu* menu = rightClick(*holdPanel().View, row);
    EXPECT_EQ(window->QueryPages().PopupGrid(), &grid);
    // No condition plug-in runs here: "止损/盈" stays hidden.
    EXPECT_EQ(visibleItems(*menu),
              (QStringList{"mniNRefresh", "mniNExportData", "mniNLockHold", "mniNQuickDrop", "mniNQuickDropOpen",
                           "mniNDropOpen", "mniNOnTop", "MenuStyleConfig"}));
    qmtest::SaveScreenshotWithOverlay(*window, *menu, QStringLiteral("mainwin_position_panel_popup"));

    // "数据导出" writes the panel's positions, offered under the position grids' name.
    QString suggested;
    const QString file = programFolder() + QStringLiteral("/panel.csv");
    dialogs.expect(QStringLiteral("dlgExportData"), [&](QDialog& d) {
        auto& files = static_cast<QFileDialog&>(d);
        suggested = files.selectedFiles().value(0);
        files.selectFile(file);
        d.accept();
    });
    menu->hide();
    menu->findChild<QAction*>(QStringLiteral("mniNExportData"))->trigger();
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("持仓查询.csv"))) << suggested.toStdString();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(gbk::decode(written.readAll()).contains(QStringLiteral("SR409")));
    ASSERT_FALSE(prompts.prompts().isEmpty());
    EXPECT_EQ(prompts.prompts().last().text, QStringLiteral("数据导出成功！"));
    menu = rightClick(*holdPanel().View, row);

    // "快捷平仓" acts on the panel's row: every closable lot of SR409 is sold.
    dialogs.expect(QStringLiteral("frmHoldDone"), [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("快捷平仓"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    const std::size_t before = server->control().requestsOf(1004).size();
    menu->hide();
    window->PositionOperations().Action(QString::fromLatin1(TPositionOperationsHost::kQuickClose))->trigger();
    ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(1004).size() > before; }, 10000));
    const auto sent = server->control().requestsOf(1004).back();
    EXPECT_EQ(sent.field(QStringLiteral("contract_code")).trimmed(), QStringLiteral("SR409"));
    EXPECT_EQ(sent.field(QStringLiteral("entrust_bs")), QStringLiteral("2"));
    EXPECT_EQ(sent.field(QStringLiteral("entrust_amount")), lots);

    // The order book above takes the focus: its cancel items show instead of the position items.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    frame().TradePages[0].View->setFocus();
    ASSERT_TRUE(pumpUntil([&] { return menu->findChild<QAction*>(QStringLiteral("NWithDraw"))->isVisible(); }));
    for (const char* name : {"mniNExportData", "mniNLockHold", "mniNQuickDrop", "mniNDropOpen"})
        EXPECT_FALSE(menu->findChild<QAction*>(QLatin1String(name))->isVisible()) << name;
}

TEST_F(MainWindowGridPopups, FlowPagePopupShowsTheGeneralItemsOnly) {
    ASSERT_NO_FATAL_FAILURE(showHoldPanel());
    ASSERT_NO_FATAL_FAILURE(closeByThePanel(QStringLiteral("SR409")));
    ASSERT_NO_FATAL_FAILURE(showFlowPage(1));

    QMenu* menu = rightClick(*flowPage().View, 1);
    EXPECT_EQ(window->QueryPages().PopupGrid(), flowPage().Grid);
    EXPECT_EQ(visibleItems(*menu), (QStringList{"mniNRefresh", "mniNOnTop", "MenuStyleConfig"}));
    qmtest::SaveScreenshotWithOverlay(*window, *menu, QStringLiteral("mainwin_flow_page_popup"));
    // "刷新" asks for the flow from its start.
    const std::size_t flows = server->control().requestsOf(404).size();
    menu->hide();
    pumpUntil([] { return false; }, 300);
    menu->findChild<QAction*>(QStringLiteral("mniNRefresh"))->trigger();
    ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(404).size() > flows; }, 5000));
    EXPECT_EQ(server->control().requestsOf(404).back().field(QStringLiteral("position_str")).trimmed(),
              QStringLiteral("0"));
}

TEST_F(MainWindowGridPopups, DownAtTheLastRowAsksTheNextPageOncePerGrid) {
    ASSERT_NO_FATAL_FAILURE(showHoldPanel());
    ASSERT_NO_FATAL_FAILURE(pagesOnceAtTheLastRow(holdPanel(), 1503, "futu_position_str"));
    // The next page of the panel is empty: the positions stay as they were, and the cursor is
    // spent, so another Down asks nothing.
    EXPECT_TRUE(pumpUntil([&] { return holdPanel().Grid->Tag == 0; }, 5000));
    EXPECT_GT(rowOf(*holdPanel().Grid, QStringLiteral("SR409")), 0);
    const std::size_t holds = server->control().requestsOf(1503).size();
    pumpUntil([] { return false; }, 300);
    QTest::keyClick(holdPanel().View, Qt::Key_Down);
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(server->control().requestsOf(1503).size(), holds);

    // The deal's fee gives the flow page a row and a cursor.
    ASSERT_NO_FATAL_FAILURE(closeByThePanel(QStringLiteral("SR409")));
    ASSERT_NO_FATAL_FAILURE(showFlowPage(1));
    ASSERT_NO_FATAL_FAILURE(pagesOnceAtTheLastRow(flowPage(), 404, "position_str"));
}

TEST_F(MainWindowGridPopups, StyleChangesOfTheFlowPageAndThePositionPanelSurviveANewLogin) {
    ASSERT_NO_FATAL_FAILURE(showHoldPanel());
    // The panel sorted by contract keeps its order through a refresh until the style changes.
    TGridModel& hold = *holdPanel().Grid;
    const int code = hold.ColumnByName(QStringLiteral("ContractCode"));
    emit holdPanel().View->horizontalHeader()->sectionClicked(code);
    ASSERT_EQ(hold.SortColumn, code);
    const auto codes = [&] {
        QStringList list;
        for (int r = 1; r < hold.RowCount(); ++r)
            list << hold.CellByName(QStringLiteral("ContractCode"), r).trimmed();
        return list;
    };
    QStringList descending = codes();
    std::sort(descending.begin(), descending.end(), std::greater<>());
    EXPECT_EQ(codes(), descending);
    const std::size_t holds = server->control().requestsOf(1503).size();
    window->RefreshShownData();
    ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(1503).size() > holds; }, 5000));
    pumpUntil([] { return false; }, 500);
    EXPECT_EQ(codes(), descending);
    EXPECT_EQ(hold.SortColumn, code);

    ASSERT_NO_FATAL_FAILURE(restyle(holdPanel(), 1, 13));
    EXPECT_EQ(hold.SortColumn, -1);
    EXPECT_TRUE(QFile::exists(accountFolder() + QStringLiteral("/style/QueryHoldF.ini")));
    ASSERT_NO_FATAL_FAILURE(showFlowPage(0));
    ASSERT_NO_FATAL_FAILURE(restyle(flowPage(), 1, 15));
    EXPECT_TRUE(QFile::exists(accountFolder() + QStringLiteral("/style/QueryCurrent.ini")));

    // The next login styles both grids from their files when the window is built.
    window.reset();
    ASSERT_NO_FATAL_FAILURE(loggedIn());
    EXPECT_EQ(frame().HoldPanel.Grid->Column(0).Font.pointSize(), 13);
    EXPECT_EQ(frame().FlowPage.Grid->Column(0).Font.pointSize(), 15);
    // Row heights follow the cell font (13 gives 23, 15 gives 25).
    EXPECT_EQ(frame().HoldPanel.Grid->DefaultRowHeight, 23);
    EXPECT_EQ(frame().FlowPage.Grid->DefaultRowHeight, 25);
}

// "统计持仓信息" and "区分投机套保" once changed only the position page, never the panel on the
// order page.
TEST_F(MainWindowGridPopups, PositionOptionsOnTheOrderPageActOnThePanel) {
    ASSERT_NO_FATAL_FAILURE(showHoldPanel());
    TGridModel& panel = *holdPanel().Grid;
    const int positions = panel.RowCount();
    auto* totals = window->findChild<QCheckBox*>(QStringLiteral("chkShowTotalHolds"));
    ASSERT_FALSE(totals->isChecked());
    QTest::mouseClick(totals, Qt::LeftButton);
    EXPECT_EQ(panel.RowCount(), positions + 2) << "a buy and a sell total";
    // The refresh that follows keeps them.
    window->RefreshShownData();
    pumpUntil([] { return false; }, 500);
    EXPECT_EQ(panel.RowCount(), positions + 2);
    QTest::mouseClick(totals, Qt::LeftButton);
    EXPECT_EQ(panel.RowCount(), positions);

    auto* byHedge = window->findChild<QCheckBox*>(QStringLiteral("chkQryHoldByAction"));
    const int hedge = panel.ColumnByName(QStringLiteral("HedgeType"));
    ASSERT_GE(hedge, 0);
    const bool wasTicked = byHedge->isChecked();
    QTest::mouseClick(byHedge, Qt::LeftButton);
    EXPECT_EQ(panel.ColWidth(hedge), wasTicked ? 0 : 55);
    QTest::mouseClick(byHedge, Qt::LeftButton);
    EXPECT_EQ(panel.ColWidth(hedge), wasTicked ? 55 : 0);
}

// The order book once painted its one blank row in the selection colour while it held no order.
TEST_F(MainWindowGridPopups, EmptyOrderBookShowsNoSelectedRow) {
    frame().pcTrade->setCurrentIndex(0);
    frame().pnlReturnMsg->clear();
    window->RefreshShownData();
    ASSERT_TRUE(pumpUntil([&] { return frame().pnlReturnMsg->text().contains(QStringLiteral("『查委托』")); }, 10000));
    TGridModel& book = *frame().TradePages[0].Grid;
    ASSERT_EQ(book.RowCount(), 2);
    ASSERT_TRUE(book.CellByName(QStringLiteral("EntrustNo"), 1).trimmed().isEmpty());
    for (int pos = 0; pos < book.ColCount(); ++pos)
        EXPECT_NE(book.CellColors(1, pos).Brush, book.ActiveRowColor) << pos;
    qmtest::SaveScreenshot(*window, QStringLiteral("mainwin_empty_order_book"));
}

} // namespace
