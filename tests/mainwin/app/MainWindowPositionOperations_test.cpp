// The position operations in the real main window against simbroker: the popup items of the
// position and order grids, their dialogs (scripted), the orders simbroker receives and the
// positions the window shows after the deals, and the time-out scan of the window's timer.

#include "MainWindowRig.h"

#include "PositionOperationsHost.h"
#include "QueryPagesHost.h"
#include "comm/uContractList.h"
#include "dialogs/ufrmLockHold.h"
#include "mainwin/EntryPanel.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"
#include "plugins/ConditionTestSupport.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using namespace mainwintest;

const QString kBuy = QStringLiteral("买入");
const QString kSell = QStringLiteral("卖出");
constexpr int kOrderPage = 0;
constexpr int kHoldPage = 4;

class MainWindowPositionOperations : public MainWindowRig {
protected:
    void SetUp() override {
        MainWindowRig::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(login());
        ASSERT_TRUE(waitSteps());
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    TGridView* view(int page) { return window->Frame().TradePages[page].View; }
    TGridModel* grid(int page) { return window->Frame().TradePages[page].Grid; }
    TPositionOperationsHost& operations() { return window->PositionOperations(); }

    // The grid row of the first row whose cells match; -1 when there is none.
    static int rowWhere(const TGridModel& g, const QString& column, const QString& value,
                        const QString& column2 = {}, const QString& value2 = {}) {
        for (int r = 1; r < g.RowCount(); ++r)
            if (g.CellByName(column, r).trimmed() == value &&
                (column2.isEmpty() || g.CellByName(column2, r).trimmed() == value2))
                return r;
        return -1;
    }

    // The trade page shown and, when asked again, filled anew from simbroker.
    void showPage(int page) {
        window->Frame().pcTrade->setCurrentIndex(page);
        window->RefreshShownData();
    }

    // The position page with the contract's position of that side clicked; its grid row.
    int clickHold(const QString& code, const QString& side) {
        showPage(kHoldPage);
        int row = -1;
        EXPECT_TRUE(pumpUntil(
            [&] {
                row = rowWhere(*grid(kHoldPage), QStringLiteral("ContractCode"), code, QStringLiteral("EntrustBS"), side);
                return row > 0;
            },
            10000))
            << code.toStdString();
        if (row > 0)
            clickRow(kHoldPage, row);
        return row;
    }

    QPoint cellCentre(int page, int row) {
        const QModelIndex index = grid(page)->index(row - 1, 0);
        view(page)->scrollTo(index);
        return view(page)->visualRect(index).center();
    }

    void clickRow(int page, int row) {
        QTest::mouseClick(view(page)->viewport(), Qt::LeftButton, {}, cellCentre(page, row));
        EXPECT_EQ(grid(page)->Row(), row);
    }

    // A right click on the row: the popup shows.
    QMenu* rightClick(int page, int row) {
        const QPoint at = cellCentre(page, row);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view(page)->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view(page)->viewport(), &event);
        QMenu* menu = window->QueryPages().Popup();
        EXPECT_TRUE(pumpUntil([&] { return menu->isVisible(); }));
        return menu;
    }

    QAction* item(const char* name) {
        QAction* action = operations().Action(QString::fromLatin1(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }

    // The popup's item chosen: the menu closes, the command runs.
    void choose(QMenu* menu, const char* name) {
        QAction* action = item(name);
        ASSERT_TRUE(action && action->isVisible()) << name;
        menu->hide();
        action->trigger();
    }

    // The window with a window of its own (popup, dialog) drawn where it stands on screen.
    void shotWithOverlay(QWidget& overlay, const QString& name) {
        if (!qEnvironmentVariable("QM_SCREENSHOT_DIR").isEmpty())
            EXPECT_FALSE(qmtest::SaveScreenshotWithOverlay(*window, overlay, name).isEmpty());
    }

    std::vector<sim::JournalEntry> orders(std::size_t from = 0) const {
        auto all = server->control().requestsOf(1004);
        return {all.begin() + qsizetype(std::min(from, all.size())), all.end()};
    }
    std::size_t orderCount() const { return server->control().requestsOf(1004).size(); }
    bool waitOrders(std::size_t count, int timeoutMs = 10000) {
        return pumpUntil([&] { return orderCount() >= count; }, timeoutMs);
    }
    static QString price3(const sim::JournalEntry& e) {
        return ContractList::formatDecimal3(e.field(QStringLiteral("futu_entrust_price")).toDouble());
    }
    // side, direction, amount of an order as simbroker received it.
    static QString shape(const sim::JournalEntry& e) {
        return e.field(QStringLiteral("entrust_bs")) + u'/' + e.field(QStringLiteral("futures_direction")) + u'/' +
               e.field(QStringLiteral("entrust_amount"));
    }
};

// The one-row entry strip stands between the price and the trade pages in the splitter; the
// layout read at the login once gave the trade pages no height at all.
TEST_F(MainWindowPositionOperations, TradePagesKeepTheirHeightBesideTheEntryStrip) {
    QApplication::processEvents();
    EXPECT_GE(window->Frame().pcTrade->height(), 100);
    EXPECT_TRUE(view(kHoldPage)->parentWidget()->findChild<QPushButton*>(QStringLiteral("btnQuickDrop")));
}

TEST_F(MainWindowPositionOperations, ReverseOpenFromThePositionPopupClosesThenReopens) {
    const int row = clickHold(QStringLiteral("SR409"), kBuy);
    ASSERT_GT(row, 0);
    const QString lots = grid(kHoldPage)->CellByName(QStringLiteral("TotalEnable"), row).trimmed();
    ASSERT_FALSE(lots.isEmpty());

    QMenu* menu = rightClick(kHoldPage, row);
    // The position grid's items beside the query pages' own; the order grids' reprice is not
    // among them.
    EXPECT_FALSE(item(TPositionOperationsHost::kModifyPrice)->isVisible());
    for (const char* name : {TPositionOperationsHost::kQuickClose, TPositionOperationsHost::kLockHold,
                             TPositionOperationsHost::kMarketReverse, TPositionOperationsHost::kReverseOpen})
        EXPECT_TRUE(item(name)->isVisible()) << name;
    EXPECT_EQ(item(TPositionOperationsHost::kReverseOpen)->text(), QStringLiteral("反向开仓"));
    shotWithOverlay(*menu, QStringLiteral("frmMain_positionPopup"));

    dialogs.expect(QStringLiteral("frmHoldDone"), [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("反向开仓"));
        auto* price = d.findChild<QLineEdit*>(QStringLiteral("edtEntrustPrice"));
        // The contract check's answer puts the bid in (the close sells).
        EXPECT_TRUE(pumpUntil([&] { return !price->text().isEmpty(); }));
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("edtEntrustAmount"))->text(), lots);
        shotWithOverlay(d, QStringLiteral("frmMain_reverseOpenDialog"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    const std::size_t before = orderCount();
    choose(menu, TPositionOperationsHost::kReverseOpen);
    EXPECT_EQ(dialogs.ran().mid(1), QStringList{QStringLiteral("frmHoldDone")});

    // The close first, with the operation's marker; the opening sell once it filled.
    ASSERT_TRUE(waitOrders(before + 2));
    const auto sent = orders(before);
    EXPECT_EQ(shape(sent[0]), QStringLiteral("2/2/") + lots);
    EXPECT_GT(sent[0].routeMarker, 0);
    EXPECT_EQ(shape(sent[1]), QStringLiteral("2/1/") + lots);
    EXPECT_EQ(price3(sent[1]), price3(sent[0]));
    EXPECT_TRUE(pumpUntil([&] { return window->Comm().session.pendingOperationCount() == 0; }));
    pumpUntil([] { return false; }, 500);
    EXPECT_EQ(orderCount(), before + 2);

    // After the deals the position page shows the sell position instead of the buy.
    EXPECT_TRUE(pumpUntil(
        [&] {
            showPage(kHoldPage);
            pumpUntil([] { return false; }, 300);
            const TGridModel& g = *grid(kHoldPage);
            const int sell = rowWhere(g, QStringLiteral("ContractCode"), QStringLiteral("SR409"),
                                      QStringLiteral("EntrustBS"), kSell);
            const int buy = rowWhere(g, QStringLiteral("ContractCode"), QStringLiteral("SR409"),
                                     QStringLiteral("EntrustBS"), kBuy);
            return sell > 0 && g.CellByName(QStringLiteral("TotalHold"), sell).trimmed() == lots && buy < 0;
        },
        15000));
}

TEST_F(MainWindowPositionOperations, CancelAndRepriceSendsTheCancelThenTheNewPrice) {
    // A resting buy below the market, placed through the window's own order road.
    TEntrustReqParam order{};
    setFieldText(order.ContractCode, QStringLiteral("SR409"));
    setFieldText(order.FuturesAccount, QStringLiteral("01080001"));
    setFieldText(order.EntrustBS, QStringLiteral("1"));
    setFieldText(order.FuturesDirection, QStringLiteral("1"));
    setFieldText(order.Price, QStringLiteral("5700"));
    setFieldText(order.Amount, QStringLiteral("3"));
    setFieldText(order.HedgeType, QStringLiteral("0"));
    ASSERT_NE(window->EntryPanel(), nullptr);
    ASSERT_EQ(window->EntryPanel()->Placer().PlaceEntrust(order, true), TPlaceOutcome::Sent);

    showPage(kOrderPage);
    int row = -1;
    ASSERT_TRUE(pumpUntil(
        [&] {
            row = rowWhere(*grid(kOrderPage), QStringLiteral("ContractCode"), QStringLiteral("SR409"),
                           QStringLiteral("EntrustAmount"), QStringLiteral("3"));
            return row > 0 && !grid(kOrderPage)->CellByName(QStringLiteral("EntrustNo"), row).trimmed().isEmpty();
        },
        10000));
    const QString no = grid(kOrderPage)->CellByName(QStringLiteral("EntrustNo"), row).trimmed();
    clickRow(kOrderPage, row);

    QMenu* menu = rightClick(kOrderPage, row);
    EXPECT_TRUE(item(TPositionOperationsHost::kModifyPrice)->isVisible());
    EXPECT_FALSE(item(TPositionOperationsHost::kReverseOpen)->isVisible());
    dialogs.expect(QStringLiteral("frmModiPrice"), [&](QDialog& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("edtEntrustNo"))->text(), no);
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("edtEntrustAmount"))->text(), QStringLiteral("3"));
        d.findChild<QLineEdit*>(QStringLiteral("edtEntrustPrice"))->setText(QStringLiteral("5710"));
        shotWithOverlay(d, QStringLiteral("frmMain_modiPriceDialog"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    const std::size_t before = orderCount();
    choose(menu, TPositionOperationsHost::kModifyPrice);
    EXPECT_EQ(dialogs.ran().mid(1), QStringList{QStringLiteral("frmModiPrice")});

    ASSERT_TRUE(pumpUntil([&] { return !server->control().requestsOf(1005).empty(); }));
    EXPECT_EQ(server->control().requestsOf(1005).back().field(QStringLiteral("entrust_no")), no);
    // The new order only after simbroker reported the old one withdrawn.
    ASSERT_TRUE(waitOrders(before + 1));
    const auto sent = orders(before);
    EXPECT_EQ(shape(sent[0]), QStringLiteral("1/1/3"));
    EXPECT_EQ(price3(sent[0]), QStringLiteral("5710"));
    EXPECT_TRUE(pumpUntil([&] { return window->Comm().session.pendingOperationCount() == 0; }));
    pumpUntil([] { return false; }, 500);
    EXPECT_EQ(orderCount(), before + 1);
}

TEST_F(MainWindowPositionOperations, QuickCloseAsksThenSellsEveryClosableLot) {
    const int row = clickHold(QStringLiteral("SR409"), kBuy);
    ASSERT_GT(row, 0);
    const QString lots = grid(kHoldPage)->CellByName(QStringLiteral("TotalEnable"), row).trimmed();
    QString shownPrice;
    dialogs.expect(QStringLiteral("frmHoldDone"), [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("快捷平仓"));
        auto* price = d.findChild<QLineEdit*>(QStringLiteral("edtEntrustPrice"));
        EXPECT_TRUE(price->isReadOnly());
        shownPrice = price->text();
        shotWithOverlay(d, QStringLiteral("frmMain_quickCloseDialog"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    const std::size_t before = orderCount();
    choose(rightClick(kHoldPage, row), TPositionOperationsHost::kQuickClose);
    ASSERT_TRUE(waitOrders(before + 1));
    EXPECT_EQ(dialogs.ran().mid(1), QStringList{QStringLiteral("frmHoldDone")});
    const auto sent = orders(before);
    EXPECT_EQ(shape(sent[0]), QStringLiteral("2/2/") + lots);
    EXPECT_EQ(price3(sent[0]), ContractList::formatDecimal3(shownPrice.toDouble()));

    // Declined, nothing goes out.
    dialogs.expect(QStringLiteral("frmHoldDone"), [](QDialog& d) {
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    choose(rightClick(kHoldPage, row), TPositionOperationsHost::kQuickClose);
    EXPECT_TRUE(pumpUntil([&] { return dialogs.ran().size() == 3; }));
    pumpUntil([] { return false; }, 500);
    EXPECT_EQ(orderCount(), before + 1);
}

TEST_F(MainWindowPositionOperations, LockDialogListsThePositionsAndSendsTheOppositeOpen) {
    const int row = clickHold(QStringLiteral("SR409"), kBuy);
    ASSERT_GT(row, 0);
    const QString lots = grid(kHoldPage)->CellByName(QStringLiteral("TotalHold"), row).trimmed();
    dialogs.expect(QStringLiteral("frmLockHold"), [&](QDialog& d) {
        auto& lock = static_cast<TfrmLockHold&>(d);
        // The positions of the contract, from simbroker through the window's query-grid logic.
        TGridModel* g = lock.Grid();
        int lockRow = -1;
        EXPECT_TRUE(pumpUntil([&] {
            lockRow = rowWhere(*g, QStringLiteral("EntrustCode"), QStringLiteral("SR409"));
            return lockRow > 0;
        }));
        if (lockRow < 0)
            return;
        EXPECT_EQ(g->CellByName(QStringLiteral("BHoldAmount"), lockRow).trimmed(), lots);
        lock.DoubleClickCell(QStringLiteral("BHoldAmount"), lockRow); // no sell position: sell to open
        auto* price = d.findChild<QLineEdit*>(QStringLiteral("edtEntrustPrice"));
        EXPECT_TRUE(pumpUntil([&] { return !price->text().isEmpty(); })); // the check's bid
        shotWithOverlay(d, QStringLiteral("frmMain_lockHoldDialog"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    const std::size_t before = orderCount();
    choose(rightClick(kHoldPage, row), TPositionOperationsHost::kLockHold);
    EXPECT_EQ(dialogs.ran().mid(1), QStringList{QStringLiteral("frmLockHold")});
    ASSERT_TRUE(waitOrders(before + 1));
    const auto sent = orders(before);
    EXPECT_EQ(shape(sent[0]), QStringLiteral("2/1/") + lots);
    EXPECT_EQ(sent[0].field(QStringLiteral("contract_code")), QStringLiteral("SR409"));
    EXPECT_FALSE(operations().LockDialogShowing());
}

// The lock dialog shows the answer to its own query only. The position page's refreshes ask
// for every position meanwhile; their answers once landed in the dialog's grid, where one
// row mixed the contracts and proposed a lock of lots no position held.
TEST_F(MainWindowPositionOperations, LockDialogKeepsItsOwnPositionsWhileThePagesRefresh) {
    const int row = clickHold(QStringLiteral("m2409"), kBuy);
    ASSERT_GT(row, 0);
    const QString lots = grid(kHoldPage)->CellByName(QStringLiteral("TotalHold"), row).trimmed();
    ASSERT_EQ(lots, QStringLiteral("5"));
    const auto lockRows = [](const TGridModel& g) {
        QStringList rows;
        for (int r = 1; r < g.RowCount(); ++r)
            rows << QStringList{g.CellByName(QStringLiteral("EntrustCode"), r).trimmed(),
                                g.CellByName(QStringLiteral("BHoldAmount"), r).trimmed(),
                                g.CellByName(QStringLiteral("SHoldAmount"), r).trimmed(),
                                g.CellByName(QStringLiteral("Hedge"), r).trimmed()}
                        .join(u'|');
        return rows;
    };
    const QStringList own{QStringLiteral("m2409|5||套保")};
    dialogs.expect(QStringLiteral("frmLockHold"), [&](QDialog& d) {
        auto& lock = static_cast<TfrmLockHold&>(d);
        TGridModel* g = lock.Grid();
        EXPECT_TRUE(pumpUntil([&] { return lockRows(*g) == own; })) << lockRows(*g).join(u'\n').toStdString();

        // The page asks for all positions twice while the dialog shows; both answers fill the
        // page, none the dialog.
        for (int i = 0; i < 2; ++i) {
            const std::size_t queries = server->control().requestsOf(1503).size();
            grid(kHoldPage)->ClearRows();
            window->RefreshShownData();
            EXPECT_TRUE(pumpUntil([&] { return server->control().requestsOf(1503).size() > queries; }));
            EXPECT_TRUE(pumpUntil([&] {
                return rowWhere(*grid(kHoldPage), QStringLiteral("ContractCode"), QStringLiteral("SR409")) >
                       0;
            })) << "the page got its answer";
            EXPECT_EQ(lockRows(*g), own);
        }

        // The dialog's own refresh fills it again, with the same one row.
        const std::size_t queries = server->control().requestsOf(1503).size();
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnRefresh")), Qt::LeftButton);
        EXPECT_TRUE(pumpUntil([&] { return server->control().requestsOf(1503).size() > queries; }));
        pumpUntil([] { return false; }, 300);
        EXPECT_EQ(lockRows(*g), own);

        // The lock it proposes is the contract's own: sell 5 to open against the 5 bought.
        lock.DoubleClickCell(QStringLiteral("BHoldAmount"), 1);
        EXPECT_EQ(lock.ContractCode(), QStringLiteral("m2409"));
        EXPECT_EQ(lock.Side(), 2);
        EXPECT_EQ(lock.Amount(), QStringLiteral("5"));
        EXPECT_TRUE(lock.Hedge());
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    const std::size_t before = orderCount();
    choose(rightClick(kHoldPage, row), TPositionOperationsHost::kLockHold);
    EXPECT_EQ(dialogs.ran().mid(1), QStringList{QStringLiteral("frmLockHold")});
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(orderCount(), before);

    // After the dialog the pages' answers go on filling the pages.
    grid(kHoldPage)->ClearRows();
    showPage(kHoldPage);
    EXPECT_TRUE(pumpUntil([&] {
        return rowWhere(*grid(kHoldPage), QStringLiteral("ContractCode"), QStringLiteral("m2409")) > 0;
    }));
}

TEST_F(MainWindowPositionOperations, MarketReverseOnF1ClosesAtPriceZero) {
    const int row = clickHold(QStringLiteral("SR409"), kBuy);
    ASSERT_GT(row, 0);
    dialogs.expect(QStringLiteral("frmHoldDone"), [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("市价反手"));
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("edtEntrustPrice"))->text(), QStringLiteral("0"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    const std::size_t before = orderCount();
    // The position page's button, beside the popup item.
    auto* button = window->findChild<QPushButton*>(QStringLiteral("btnQuickDropOpen"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("btnStopHold"))->isVisible()); // no plug-in
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitOrders(before + 1));
    const auto sent = orders(before);
    EXPECT_EQ(sent[0].field(QStringLiteral("futures_direction")), QStringLiteral("2"));
    EXPECT_EQ(sent[0].field(QStringLiteral("futu_entrust_price")).toDouble(), 0.0);
    EXPECT_GT(sent[0].routeMarker, 0);
}

TEST_F(MainWindowPositionOperations, TheWindowTimerDropsAnOperationWhoseCloseNeverFills) {
    // simbroker takes the close but never answers nor fills it.
    server->control().setRule(1004, {0, true, 0, {}, 0, {}, -1});
    const int row = clickHold(QStringLiteral("SR409"), kBuy);
    ASSERT_GT(row, 0);
    dialogs.expect(QStringLiteral("frmHoldDone"), [](QDialog& d) {
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    const std::size_t before = orderCount();
    choose(rightClick(kHoldPage, row), TPositionOperationsHost::kMarketReverse);
    ASSERT_TRUE(waitOrders(before + 1));
    EXPECT_EQ(window->Comm().session.pendingOperationCount(), 1u);

    // Only the window's own system timer runs the scan: it asks for the orders while the
    // operation is young and drops it with its message after six seconds.
    const std::size_t queriesBefore = server->control().requestsOf(1504).size();
    const QLabel* hint = window->Frame().pnlEntrustHint;
    ASSERT_TRUE(pumpUntil([&] { return window->Comm().session.pendingOperationCount() == 0; }, 15000));
    EXPECT_GT(server->control().requestsOf(1504).size(), queriesBefore);
    EXPECT_TRUE(pumpUntil([&] {
        return hint->text().contains(
            QStringLiteral("[市价反手|方式1]等待平仓委托状态超时，发送新委托取消，请手工查询委托进行相应的委托操作！"));
    }))
        << hint->text().toStdString();
    pumpUntil([] { return false; }, 500);
    EXPECT_EQ(orderCount(), before + 1);
}

TEST_F(MainWindowPositionOperations, DoubleClickOnAPositionFillsTheOrderPanelWithItsClose) {
    const int row = clickHold(QStringLiteral("SR409"), kBuy);
    ASSERT_GT(row, 0);
    const QString lots = grid(kHoldPage)->CellByName(QStringLiteral("TotalEnable"), row).trimmed();
    const int column = grid(kHoldPage)->ColumnByName(QStringLiteral("TotalEnable"));
    ASSERT_GE(column, 0);
    const QModelIndex index = grid(kHoldPage)->index(row - 1, column);
    const std::size_t before = orderCount();
    // The view takes a double-click on the cell it was pressed on.
    const QPoint at = view(kHoldPage)->visualRect(index).center();
    QTest::mouseClick(view(kHoldPage)->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view(kHoldPage)->viewport(), Qt::LeftButton, {}, at);

    TEntryPanel* panel = window->EntryPanel();
    ASSERT_NE(panel, nullptr);
    auto* amount = panel->findChild<QLineEdit*>(QStringLiteral("edtEntrustAmount"));
    auto* price = panel->findChild<QLineEdit*>(QStringLiteral("edtEntrustPrice"));
    ASSERT_TRUE(amount && price);
    EXPECT_EQ(panel->ContractText(), QStringLiteral("SR409"));
    EXPECT_EQ(panel->SideCode(), QStringLiteral("2"));
    EXPECT_EQ(panel->DirectionCode(), QStringLiteral("2"));
    EXPECT_EQ(amount->text(), lots);
    // The contract check's answer brings the opposite best price; nothing is sent.
    EXPECT_TRUE(pumpUntil([&] { return !price->text().trimmed().isEmpty(); }));
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(orderCount(), before);
}

// A double-click on a position while the panel holds another contract's order: the price
// check (1003) never goes out with that contract's price or with an empty price, so no red
// error appears; the panel shows the position's close at the check's best price.
TEST_F(MainWindowPositionOperations, DoubleClickAfterAnotherContractsOrderSendsNoFalsePriceCheck) {
    TEntryPanel* panel = window->EntryPanel();
    ASSERT_NE(panel, nullptr);
    panel->FillOrder(QStringLiteral("SR409"), QStringLiteral("01080001"), QStringLiteral("1"),
                     QStringLiteral("1"), false, QStringLiteral("6000"), QStringLiteral("1"));
    ASSERT_TRUE(pumpUntil([&] { return panel->CheckedCode() == QStringLiteral("SR409"); }));

    const int row = clickHold(QStringLiteral("m2409"), kBuy);
    ASSERT_GT(row, 0);
    const int column = grid(kHoldPage)->ColumnByName(QStringLiteral("TotalEnable"));
    const QPoint at = view(kHoldPage)->visualRect(grid(kHoldPage)->index(row - 1, column)).center();
    const std::size_t checksBefore = server->control().requestsOf(1003).size();
    QTest::mouseClick(view(kHoldPage)->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view(kHoldPage)->viewport(), Qt::LeftButton, {}, at);

    auto* price = panel->findChild<QLineEdit*>(QStringLiteral("edtEntrustPrice"));
    ASSERT_TRUE(pumpUntil(
        [&] { return panel->CheckedCode() == QStringLiteral("m2409") && !price->text().isEmpty(); }));
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(panel->ContractText(), QStringLiteral("m2409"));
    EXPECT_EQ(panel->SideCode(), QStringLiteral("2"));
    EXPECT_EQ(panel->DirectionCode(), QStringLiteral("2"));
    EXPECT_EQ(panel->findChild<QLineEdit*>(QStringLiteral("edtEntrustAmount"))->text(), QStringLiteral("5"));
    const auto checks = server->control().requestsOf(1003);
    for (std::size_t i = checksBefore; i < checks.size(); ++i) {
        EXPECT_EQ(checks[i].field(QStringLiteral("contract_code")), QStringLiteral("m2409"));
        EXPECT_NE(checks[i].field(QStringLiteral("futu_entrust_price")).trimmed(), QString());
        EXPECT_NE(checks[i].field(QStringLiteral("futu_entrust_price")).toDouble(), 6000.0);
    }
    const QString status = window->Frame().pnlReturnMsg->text();
    EXPECT_FALSE(status.contains(QStringLiteral("失败"))) << status.toStdString();
    EXPECT_FALSE(status.contains(QStringLiteral("请输入委托价格"))) << status.toStdString();
}

// The stop loss goes to the condition plug-in: an account with the condition right and the
// plug-in beside the program.
class MainWindowStopLoss : public MainWindowPositionOperations {
protected:
    void SetUp() override {
        MainWindowRig::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(installFixture(programFolder(), QStringLiteral("pl_trigger")));
        ASSERT_TRUE(login(QStringLiteral("80003"), QStringLiteral("000000")));
        ASSERT_TRUE(waitSteps());
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(window->Comm().routing.ConditionPluginActive);
    }
};

TEST_F(MainWindowStopLoss, StopLossHandsThePositionToTheConditionPlugin) {
    // A bought lot of SR409 at the ask: the account's one position.
    TEntrustReqParam order{};
    setFieldText(order.ContractCode, QStringLiteral("SR409"));
    setFieldText(order.FuturesAccount, QStringLiteral("01080003"));
    setFieldText(order.EntrustBS, QStringLiteral("1"));
    setFieldText(order.FuturesDirection, QStringLiteral("1"));
    setFieldText(order.Price, QStringLiteral("6001"));
    setFieldText(order.Amount, QStringLiteral("2"));
    setFieldText(order.HedgeType, QStringLiteral("0"));
    ASSERT_NE(window->EntryPanel(), nullptr);
    ASSERT_EQ(window->EntryPanel()->Placer().PlaceEntrust(order, true), TPlaceOutcome::Sent);
    int row = -1;
    ASSERT_TRUE(pumpUntil(
        [&] {
            showPage(kHoldPage);
            pumpUntil([] { return false; }, 300);
            row = rowWhere(*grid(kHoldPage), QStringLiteral("ContractCode"), QStringLiteral("SR409"),
                           QStringLiteral("EntrustBS"), kBuy);
            return row > 0;
        },
        10000));
    clickRow(kHoldPage, row);

    // The plug-in showed the position page's stop-loss button.
    auto* stopButton = window->findChild<QPushButton*>(QStringLiteral("btnStopHold"));
    ASSERT_NE(stopButton, nullptr);
    EXPECT_TRUE(stopButton->isVisible());
    const FixtureView plugin(programFolder() + QStringLiteral("/pl_trigger.so"));
    const std::size_t before = plugin.functions(cond::kStopLoss).size();
    QMenu* menu = rightClick(kHoldPage, row);
    EXPECT_EQ(item(TPositionOperationsHost::kStopHold)->text(), QStringLiteral("止损/盈"));
    choose(menu, TPositionOperationsHost::kStopHold);
    // The button does the same.
    QTest::mouseClick(stopButton, Qt::LeftButton);
    const auto calls = plugin.functions(cond::kStopLoss);
    ASSERT_EQ(calls.size(), before + 2);
    // The eight cells of the position joined by ";".
    const QStringList cells = gbk::decode(calls.back().bytes).section(QChar(0), 0, 0).split(u';');
    ASSERT_EQ(cells.size(), 8) << cells.join(u';').toStdString();
    EXPECT_EQ(cells[0], QStringLiteral("SR409"));
    EXPECT_EQ(cells[1], kBuy);
    EXPECT_EQ(cells[6], QStringLiteral("F1"));
    EXPECT_EQ(cells[7], QStringLiteral("01080003"));
    EXPECT_EQ(orderCount(), 1u);
}

} // namespace
