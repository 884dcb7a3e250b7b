#pragma once
// The order book of the first two trade pages: the marked rows of the pending-order grid
// (page 0) and the order-query grid (page 1), cancelling one, the marked or all cancellable
// orders with every question and message, header sorting of the query grids and the cell
// colours the main window gives them. The main window owns one, hands it its grids and
// forwards the grids' clicks, keys and colour requests. GUI thread only.

#include "mainwin/TradePages.h"
#include "mainwin/UserPreferences.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <functional>

class Session;
class TFuturesK3Comm;
class TGridModel;
struct TCellColors;
struct TEntrustReqParam;

// Where cancellations go: the bus client in the program (functions 1005 and 1059).
class ICancelSender {
public:
    virtual ~ICancelSender() = default;
    // False when the request could not be sent (the sender has reported why).
    virtual bool SendWithdraw(const TEntrustReqParam& order) = 0;
    virtual bool SendWithdrawAll() = 0;
};

// The bus client as the cancel sender.
class TBusCancelSender : public ICancelSender {
public:
    explicit TBusCancelSender(std::function<TFuturesK3Comm*()> trade) : trade_(std::move(trade)) {}
    bool SendWithdraw(const TEntrustReqParam& order) override;
    bool SendWithdrawAll() override;

private:
    std::function<TFuturesK3Comm*()> trade_;
};

class TOrderBook {
public:
    static constexpr int kEntrustPage = trade_page::kEntrust;
    static constexpr int kQueryEntrustPage = trade_page::kQueryEntrust;

    struct Links {
        Session* session = nullptr; // account head, WithDrawAllType
        ICancelSender* sender = nullptr;
        std::function<bool()> tradeLinkUp;
        // One line of the order log ("HH:MM:SS ZZZ ->" and the text).
        std::function<void(const QString&)> orderLog;
        std::function<QTime()> clock;           // local time; QTime::currentTime when empty
        std::function<bool()> askBeforeCancel;  // DlClickWithDrawShowMessageBox
        std::function<bool()> showHoldTicked;   // "显示持仓"
        std::function<void(const QString& cursor)> queryEntrust;
        std::function<void()> queryHold;
    };

    explicit TOrderBook(Links links);

    // The pending-order grid (page 0) and the order-query grid (page 1).
    void SetGrid(int page, TGridModel* grid);
    TGridModel* Grid(int page) const;
    // The trade page shown (0..): cancel-all clears this page's marks.
    void SetShownPage(int page) { shownPage_ = page; }
    // The grid on which the popup menu was last opened (cancel-all collects from it).
    void SetPopupGrid(TGridModel* grid) { popupGrid_ = grid; }

    // ---- marks -----------------------------------------------------------------------------
    const QStringList& Marks(int page) const;
    bool IsMarked(int page, int row) const;
    void ClickRow(int page, int row, bool ctrl);
    void RightClickRow(int page, int row);
    void RowChanging(int page, int newRow, bool ctrl);
    // The row a navigation key leads to from the current row (Page Up/Down by the rows in
    // view), kept within the data rows; -1 for another key.
    static int TargetRow(int key, const TGridModel& grid);
    // Navigation keys move the only mark; Delete cancels the marked orders. True when taken.
    bool KeyDown(int page, int key);
    // Marks whose order number is no longer in the grid are dropped.
    void PruneMarks(int page);

    // ---- cancelling --------------------------------------------------------------------------
    // Cancels one order; an order number that is not a positive number is never sent.
    bool WithdrawEntrust(const QString& entrustNo);
    void DoubleClickRow(int page, int row);
    void CancelMarked(int page);
    // By TROperator.WithDrawAllType (0 visible, 1 latest, 2 marked, 3 server side).
    void CancelAll();

    // ---- display -----------------------------------------------------------------------------
    // Header click on column pos: steps the grid's sort direction (1 descending, 2 ascending,
    // 0 none) and sorts. Grids with fewer than two data rows are left alone. A position grid
    // showing its totals ("统计持仓信息") is sorted without them and gets them back after.
    static void HeaderClick(TGridModel& grid, int pos, bool holdTotalsShown = false);
    static bool IsCancellable(const QString& status);
    // Colour of a status text, from the [EntrustStatusColor] numbers; black for other texts.
    static QColor StatusColor(const std::array<int, kStatusColourCount>& colours, const QString& status);
    // Data-row colours of the pending-order, order-query, trade and parked-order grids.
    void GetCellColor(TGridModel& grid, int row, int pos, TCellColors& colors) const;
    std::array<int, kStatusColourCount> StatusColours{};
    static constexpr int kEvenRowColor = 16119285;

private:
    int pageOf(const TGridModel* grid) const;
    QString entrustNoOf(int page, int row) const;
    QString statusOf(int page, int row) const;
    void markOnly(int page, int row);
    bool ask(const QString& text) const;
    void linkDownMessage() const;
    bool linkUp() const { return links_.tradeLinkUp && links_.tradeLinkUp(); }
    void cancelRowIfOpen(TGridModel& grid, const QString& entrustNo);

    Links links_;
    std::array<TGridModel*, 2> grids_{};
    std::array<QStringList, 2> marks_;
    int shownPage_ = 0;
    TGridModel* popupGrid_ = nullptr;
};
