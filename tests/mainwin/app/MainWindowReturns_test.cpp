// Pushed order and deal returns in the real main window against simbroker: their texts in
// the order-hint line and the order log, the order's row changed in place instead of a
// whole re-query, a re-query only for an order no row shows, the order panel's available
// funds and positions after a deal, and the last, partly visible price row fed like the rows
// above it.

#include "MainWindowRig.h"

#include "OrderBookWiring.h"
#include "MainMenus.h"
#include "ReturnHandover.h"
#include "comm/LogFiles.h"
#include "comm/uFuturesK3Comm.h"
#include "comm/uReqParams.h"
#include "dialogs/OrderLogPages.h"
#include "foundation/uSDK.h"
#include "mainwin/EntryPanel.h"
#include "mainwin/OrderBook.h"
#include "mainwin/uFrameLevelPrice.h"
#include "mainwin/uPriceFormat.h"
#include "mainwin/ufrmMiniEntrust.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

using namespace mainwintest;

class MainWindowReturns : public MainWindowRig {
protected:
    // Logged in with the exchange page quoted: the code of its first contract.
    void loginWithQuotes(QString& code) {
        ASSERT_NO_FATAL_FAILURE(showLoggedIn());
        TGridModel& page = *window->Frame().PriceGrids[1];
        ASSERT_TRUE(pumpUntil(
            [&] {
                const QString limit =
                    page.RowCount() > 1 ? page.CellByName(QStringLiteral("DownLimitPrice"), 1) : QString();
                return !limit.isEmpty() && limit != QStringLiteral("-");
            },
            8000));
        code = page.CellByName(QStringLiteral("Code"), 1).trimmed();
    }

    QString priceCell(const char* column) const {
        return window->Frame().PriceGrids[1]->CellByName(QString::fromLatin1(column), 1).trimmed();
    }

    // A buy to open of the logged-in account, sent as the window's own orders are.
    void sendBuy(const QString& code, const QString& price, int lots) {
        TEntrustReqParam order{};
        const TLoginInfo info = window->Comm().session.loginInfo();
        std::memcpy(order.FundAccount, info.FundAccount, sizeof order.FundAccount);
        std::memcpy(order.Password, info.Password, sizeof order.Password);
        std::memcpy(order.Station, info.Station, sizeof order.Station);
        setFieldText(order.ContractCode, code);
        setFieldText(order.EntrustBS, QStringLiteral("1"));
        setFieldText(order.FuturesDirection, QStringLiteral("1"));
        setFieldText(order.Price, price);
        setFieldText(order.Amount, QString::number(lots));
        setFieldText(order.HedgeType, QStringLiteral("0"));
        setFieldText(order.BranchNo, window->Comm().session.operatorRecord().BranchNo);
        const std::size_t before = server->control().requestsOf(1004).size();
        ASSERT_NE(window->Comm().Trade(), nullptr);
        window->Comm().Trade()->SendEntrust(order);
        ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(1004).size() > before; }, 5000));
    }

    // The row of an order grid that shows the contract; -1 for none.
    static int orderRow(const TGridModel& grid, const QString& code) {
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.CellByName(QStringLiteral("ContractCode"), r)
                    .trimmed()
                    .compare(code, Qt::CaseInsensitive) == 0)
                return r;
        return -1;
    }

    // The day's order log, unscrambled.
    QStringList orderLog() const {
        TOrderLogPages pages;
        pages.Load(log_files::EntrustLogPath(window->AccountFolder(), QDate::currentDate()));
        QStringList lines;
        if (!pages.Loaded())
            return lines;
        pages.MoveTo(TOrderLogPages::Move::First);
        do
            lines << pages.PageLines();
        while (pages.MoveTo(TOrderLogPages::Move::Next));
        return lines;
    }
    bool orderLogHas(const QString& text) const {
        for (const QString& line : orderLog())
            if (line.contains(text))
                return true;
        return false;
    }

    // The contract typed into the window's panel and checked, so its information area shows.
    void checkInPanel(const QString& code) {
        TEntryPanel* panel = window->EntryPanel();
        ASSERT_NE(panel, nullptr);
        auto* codeBox = panel->findChild<QComboBox*>(QStringLiteral("cbbEntrustCode"));
        auto* sideBox = panel->findChild<QComboBox*>(QStringLiteral("cbbEntrustBS"));
        ASSERT_TRUE(codeBox && sideBox);
        const std::size_t checks = server->control().requestsOf(1002).size();
        codeBox->setFocus();
        codeBox->lineEdit()->selectAll();
        QTest::keyClicks(codeBox->lineEdit(), code);
        sideBox->setFocus();
        ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(1002).size() > checks; }, 5000));
        ASSERT_TRUE(pumpUntil([&] { return !infoBox("lbledtEnableMoney").isEmpty(); }, 5000));
    }
    QString infoBox(const char* name) const {
        auto* box = window->EntryPanel()->findChild<QLineEdit*>(QString::fromLatin1(name));
        return box ? box->text() : QString();
    }
};

TEST_F(MainWindowReturns, OrderReturnsChangeTheOrdersRowInPlaceAndSayWhatHappened) {
    QString code;
    ASSERT_NO_FATAL_FAILURE(loginWithQuotes(code));
    // The order query page keeps every order of the day, cancelled ones included.
    window->Frame().pcTrade->setCurrentIndex(TReturnHandover::kQueryEntrustPage);
    TGridModel& orders = *window->Frame().TradePages[TReturnHandover::kQueryEntrustPage].Grid;
    // At the lower limit the order waits in the book.
    ASSERT_NO_FATAL_FAILURE(sendBuy(code, priceCell("DownLimitPrice"), 1));
    ASSERT_TRUE(pumpUntil([&] { return orderRow(orders, code) >= 1; }, 8000)) << "the order's row";
    const int row = orderRow(orders, code);
    const QString entrustNo = orders.CellByName(QStringLiteral("EntrustNo"), row).trimmed();
    ASSERT_FALSE(entrustNo.isEmpty());
    EXPECT_TRUE(pumpUntil(
        [&] { return orderLogHas(QStringLiteral("委托号：[") + entrustNo + QStringLiteral("] 下单成功")); },
        8000))
        << orderLog().join('\n').toStdString();

    // The cancel's return changes the row where it stands: only the cancel's own answer asks
    // for the orders again.
    pumpUntil([] { return false; }, 1500); // the refreshes of the order's arrival are over
    window->ResetRefreshCount();           // nor does the automatic refresh come in between
    const std::size_t queries = server->control().requestsOf(1504).size();
    ASSERT_TRUE(window->OrderBook().Book().WithdrawEntrust(entrustNo));
    ASSERT_TRUE(pumpUntil(
        [&] { return orders.CellByName(QStringLiteral("Status"), row) == QStringLiteral("已撤"); }, 8000))
        << orders.CellByName(QStringLiteral("Status"), row).toStdString();
    EXPECT_EQ(orders.CellByName(QStringLiteral("EntrustNo"), row).trimmed(), entrustNo);
    EXPECT_TRUE(pumpUntil(
        [&] {
            return orderLogHas(QStringLiteral("委托号：[") + entrustNo +
                               QStringLiteral("] 撤单成功：[撤单数量：1]"));
        },
        5000));
    pumpUntil([] { return false; }, 2000);
    EXPECT_EQ(server->control().requestsOf(1504).size(), queries + 1) << "the orders were asked for again";
}

TEST_F(MainWindowReturns, DealReturnSaysWhatFilledAndTheDealsPageAsksForItsNewRow) {
    QString code;
    ASSERT_NO_FATAL_FAILURE(loginWithQuotes(code));
    window->Frame().pcTrade->setCurrentIndex(TReturnHandover::kBusinessPage);
    TGridModel& deals = *window->Frame().TradePages[TReturnHandover::kBusinessPage].Grid;
    pumpUntil([] { return false; }, 1500);
    const std::size_t queries = server->control().requestsOf(1506).size();
    // At the upper limit the buy fills at once.
    ASSERT_NO_FATAL_FAILURE(sendBuy(code, priceCell("UpLimitPrice"), 2));
    ASSERT_TRUE(pumpUntil([&] { return orderLogHas(QStringLiteral("回报[ 资金帐号：") + kAccount); }, 8000))
        << orderLog().join('\n').toStdString();
    QString dealLine;
    for (const QString& line : orderLog())
        if (line.contains(QStringLiteral("回报[ ")))
            dealLine = line;
    EXPECT_TRUE(dealLine.contains(QLatin1Char(',') + code + QLatin1Char(','))) << dealLine.toStdString();
    EXPECT_TRUE(dealLine.contains(QStringLiteral("买入,开仓,成交价格："))) << dealLine.toStdString();
    EXPECT_TRUE(dealLine.contains(QStringLiteral(",数量：2,"))) << dealLine.toStdString();
    EXPECT_TRUE(pumpUntil([&] { return server->control().requestsOf(1506).size() > queries; }, 5000))
        << "the deals page asks for the deal it has no row for";
    EXPECT_TRUE(pumpUntil(
        [&] {
            for (int r = 1; r < deals.RowCount(); ++r)
                if (deals.CellByName(QStringLiteral("ContractCode"), r).compare(code, Qt::CaseInsensitive) ==
                    0)
                    return true;
            return false;
        },
        5000));
}

TEST_F(MainWindowReturns, TheOrderPanelsFundsAndPositionsFollowEveryDeal) {
    QString code;
    ASSERT_NO_FATAL_FAILURE(loginWithQuotes(code));
    window->Frame().pcTrade->setCurrentIndex(TReturnHandover::kEntrustPage);
    ASSERT_NO_FATAL_FAILURE(checkInPanel(code));
    const QString moneyBefore = infoBox("lbledtEnableMoney");
    const QStringList holdBefore = infoBox("lbledtHoldInfo").split(QLatin1Char('/'));
    ASSERT_EQ(holdBefore.size(), 2) << infoBox("lbledtHoldInfo").toStdString();

    ASSERT_NO_FATAL_FAILURE(sendBuy(code, priceCell("UpLimitPrice"), 2));
    // Margin is taken for the new position, and the position can be closed.
    EXPECT_TRUE(pumpUntil([&] { return infoBox("lbledtEnableMoney") != moneyBefore; }, 8000))
        << moneyBefore.toStdString();
    const QString expectedHold =
        QString::number(holdBefore[0].toLongLong() + 2) + QLatin1Char('/') + holdBefore[1];
    EXPECT_TRUE(pumpUntil([&] { return infoBox("lbledtHoldInfo") == expectedHold; }, 8000))
        << infoBox("lbledtHoldInfo").toStdString() << " for " << expectedHold.toStdString();

    // What the fund page shows is what the panel shows.
    window->Frame().pcTrade->setCurrentIndex(TReturnHandover::kFundPage);
    TGridModel& fund = *window->Frame().TradePages[TReturnHandover::kFundPage].Grid;
    ASSERT_TRUE(pumpUntil([&] { return !fund.Cell(1, 3).trimmed().isEmpty(); }, 8000));
    EXPECT_TRUE(pumpUntil([&] { return infoBox("lbledtEnableMoney") == fund.Cell(1, 3).trimmed(); }, 5000))
        << infoBox("lbledtEnableMoney").toStdString() << " " << fund.Cell(1, 3).toStdString();
}

// The compact order window's panel stands in for the main one while it shows: a deal then
// moves its figures.
TEST_F(MainWindowReturns, TheCompactWindowsFundsAndPositionsFollowADealWhileItShows) {
    QString code;
    ASSERT_NO_FATAL_FAILURE(loginWithQuotes(code));
    window->Frame().pcTrade->setCurrentIndex(TReturnHandover::kEntrustPage);
    ASSERT_NO_FATAL_FAILURE(checkInPanel(code));
    const QString upLimit = priceCell("UpLimitPrice");
    bool ran = false;
    dialogs.expect(QStringLiteral("frmMiniEntrust"), [&](QDialog& d) {
        ran = true;
        const auto box = [&](const char* name) {
            auto* edit = d.findChild<QLineEdit*>(QString::fromLatin1(name));
            return edit ? edit->text() : QString();
        };
        // The compact panel checks the contract it was handed and shows its figures.
        ASSERT_TRUE(pumpUntil([&] { return !box("lbledtEnableMoney").isEmpty() && !box("lbledtHoldInfo").isEmpty(); },
                              8000));
        const QString moneyBefore = box("lbledtEnableMoney");
        const QStringList holdBefore = box("lbledtHoldInfo").split(QLatin1Char('/'));
        ASSERT_EQ(holdBefore.size(), 2);
        ASSERT_NO_FATAL_FAILURE(sendBuy(code, upLimit, 2));
        EXPECT_TRUE(pumpUntil([&] { return box("lbledtEnableMoney") != moneyBefore; }, 8000)) << moneyBefore.toStdString();
        const QString expectedHold =
            QString::number(holdBefore[0].toLongLong() + 2) + QLatin1Char('/') + holdBefore[1];
        EXPECT_TRUE(pumpUntil([&] { return box("lbledtHoldInfo") == expectedHold; }, 8000))
            << box("lbledtHoldInfo").toStdString() << " for " << expectedHold.toStdString();
        d.close();
    });
    window->Menus().Action(QStringLiteral("mniMiniEntrust"))->trigger();
    EXPECT_TRUE(ran);
}

// The market moves with the clock.
class MainWindowLiveRows : public MainWindowReturns {
protected:
    void SetUp() override {
        runMarket = true;
        MainWindowReturns::SetUp();
    }
};

TEST_F(MainWindowLiveRows, ThePartlyVisibleLastPriceRowShowsItsQuotes) {
    QString code;
    ASSERT_NO_FATAL_FAILURE(loginWithQuotes(code));
    TGridModel& page = *window->Frame().PriceGrids[1];
    TGridView& view = *window->Frame().PriceViews[1];
    // A window height that leaves the last row in view partly shown.
    const int rowHeight = std::max(1, page.DefaultRowHeight);
    bool placed = false;
    for (int height = 800; height >= 250 && !placed; height -= 7) {
        window->resize(1280, height);
        QApplication::processEvents();
        placed = page.TopRow() + page.VisibleRowCount() < page.RowCount() &&
                 view.viewport()->height() % rowHeight >= rowHeight / 3;
    }
    ASSERT_TRUE(placed) << "no height leaves a row partly in view";
    const int half = page.TopRow() + page.VisibleRowCount();
    // The view's rows do not count the header row.
    const int top = view.rowViewportPosition(half - 1);
    ASSERT_TRUE(top < view.viewport()->height() && top + view.rowHeight(half - 1) > view.viewport()->height())
        << "the row is partly in view";
    // The row keeps what it showed while the window was taller: the traded volume grows with
    // every market step, so a new quote shows as a new volume.
    const QString volume = page.CellByName(QStringLiteral("RealAmount"), half);
    EXPECT_TRUE(
        pumpUntil([&] { return page.CellByName(QStringLiteral("RealAmount"), half) != volume; }, 8000))
        << page.CellByName(QStringLiteral("Code"), half).toStdString() << " stays at "
        << volume.toStdString();
}

// Every level of the depth frame is the shown contract's own: five asks above five bids,
// each within the contract's limits, for contracts of every price range of the page.
TEST_F(MainWindowLiveRows, TheDepthFrameShowsEachContractsOwnFiveLevels) {
    QString first;
    ASSERT_NO_FATAL_FAILURE(loginWithQuotes(first));
    window->Frame().pcPrice->setCurrentIndex(2);
    TGridModel& page = *window->Frame().PriceGrids[2];
    TGridView& view = *window->Frame().PriceViews[2];
    TFrameLevelPrice& depth = *window->Frame().LevelPrice;
    ASSERT_TRUE(pumpUntil([&] { return page.RowCount() > 4; }, 8000));
    auto* levelsGrid = depth.findChild<TGridModel*>(QStringLiteral("AdvGrid_LevelPrice"));
    ASSERT_NE(levelsGrid, nullptr);
    QSignalSpy repaints(levelsGrid, &QAbstractItemModel::dataChanged);
    int fifthAskChanges = 0;
    for (const char* wanted : {"jm2409", "c2501", "a2409", "y2409", "jm2409", "c2501"}) {
        const QString code = QString::fromLatin1(wanted);
        int row = -1;
        for (int r = 1; r < page.RowCount(); ++r)
            if (page.CellByName(QStringLiteral("Code"), r).trimmed() == code)
                row = r;
        ASSERT_GE(row, 1) << wanted;
        view.scrollTo(view.model()->index(row - 1, 0));
        view.selectRow(row - 1);
        ASSERT_TRUE(pumpUntil([&] { return depth.FCode() == code; }, 3000)) << wanted;
        pumpUntil([] { return false; }, 300);
        // Two market steps, so the levels came from this contract's pushes, not only its cache.
        const QString fifthAskBefore = depth.PriceCell(0);
        repaints.clear();
        pumpUntil([] { return false; }, 1200);
        if (depth.PriceCell(0) != fifthAskBefore) {
            ++fifthAskChanges;
            bool repainted = false;
            for (const QList<QVariant>& signal : repaints)
                repainted = repainted || signal[0].toModelIndex().row() == 0;
            EXPECT_TRUE(repainted) << wanted << ": the fifth ask changed unseen";
        }
        const double up = depth.FUpLimitPrice, down = depth.FDownLimitPrice;
        ASSERT_GT(up, 0) << wanted;
        // Rows 0..4 are the asks 5..1, rows 5..9 the bids 1..5.
        const auto ordered = [&] {
            std::vector<double> p;
            for (int r = 0; r < 10; ++r)
                p.push_back(TPriceFormat::CellNumber(depth.PriceCell(r)));
            for (int r = 0; r < 10; ++r)
                if (!(p[std::size_t(r)] >= down && p[std::size_t(r)] <= up && p[std::size_t(r)] > 0))
                    return false;
            for (int r = 1; r < 10; ++r)
                if (!(p[std::size_t(r)] < p[std::size_t(r - 1)]))
                    return false;
            return true;
        };
        QStringList shown;
        for (int r = 0; r < 10; ++r)
            shown << depth.PriceCell(r);
        EXPECT_TRUE(ordered()) << wanted << ": " << shown.join(' ').toStdString() << " limits " << down
                               << ".." << up;
    }
    EXPECT_GT(fifthAskChanges, 0) << "the market moved no fifth ask";
}

} // namespace
