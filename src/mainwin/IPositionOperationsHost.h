#pragma once
// What the compound operations and the position actions need of the main window: its
// session, the order sending of the order panel, the requests, the selected grid rows, the
// order-hint line and logs. The main window implements it and wires the rest; nothing here
// reaches a widget of the main window directly. GUI thread only.

#include "comm/uReqParams.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class Session;
class TBizUnpacker;
struct TTradeAnswerContext;

// One grid row: its cells by column name.
using TGridRow = QMap<QString, QString>;

// The order grids' selection as the cancel-and-reprice sees it.
struct TOrderSelection {
    bool OrderPage = false;      // "F3委托挂单" or "F4委托查询" is the active page
    int Count = 0;               // selected orders whose rows still exist
    std::optional<TGridRow> Row; // the row of the one selected order, when it was found
};

// How the order panel is filled for closing a position (double-click on a position).
struct TPanelCloseFill {
    QString ContractCode;
    QString ExchType;
    QString FutuAccount;
    QString CloseSide;                // "1" buy, "2" sell
    std::optional<bool> HedgeChecked; // none: leave the hedge box ("F4")
    bool ApplyAmount = false;         // false: only the fill above (no lots to close)
    QString Amount;
    QString Direction;                // "2" close, "4" close today, "6" close today and earlier
    bool CloseTodayItem = false;      // the open/close box offers close today
    bool CombinedItem = false;        // ... and "6 平今+平仓"
};

class IPositionOperationsHost {
public:
    virtual ~IPositionOperationsHost() = default;

    virtual Session& OperationsSession() = 0;
    // The trade link's state (the link icons' state).
    virtual bool IsTradeLinkUp() const = 0;
    // The answer context of the reply processor, through which due second orders go out.
    virtual const TTradeAnswerContext& AnswerContext() = 0;

    // ---- orders and requests ---------------------------------------------------------------
    // Places an order as TfrmMain::PlaceEntrust does (function 1004, order log line). With
    // confirmAllowed false no confirmation box is shown; marker > 0 is sent as the order's
    // route marker (TCommOrderSender::SendMarkedEntrust) so that its answer binds the pending
    // operation. True when the order went out.
    virtual bool PlaceEntrust(const TEntrustReqParam& order, bool confirmAllowed, int marker) = 0;
    // An order straight to the bus client's order sender, without confirmation.
    virtual bool SendEntrustDirect(const TEntrustReqParam& order) = 0;
    // Function 1005 for the order number (a fresh head from the session).
    virtual bool SendWithdraw(const QString& entrustNo, const QString& futuAccount) = 0;
    // The asynchronous contract check (1002); its answer reaches the waiting dialog.
    virtual void SendContractCheck(const QString& code) = 0;
    // The waited fetches run without blocking the GUI thread (the main window's
    // WaitedRequest): then runs once on the GUI thread, also when the request could not start
    // or no answer came, and never after the operations are gone. The action that asked keeps
    // its own state until then runs; nothing else waits.
    // The contract fetched (1002, 5000 ms): its prices, or none.
    using PricesThen = std::function<void(std::optional<TContractPriceInfo>)>;
    virtual void FetchContractPrices(const QString& code, PricesThen then) = 0;
    // The account's live orders (1504, whole list, status filter "027D", 3000 ms): the opened
    // answer, or null.
    using OrdersThen = std::function<void(std::shared_ptr<TBizUnpacker>)>;
    virtual void FetchLiveOrders(OrdersThen then) = 0;
    // The order query of the whole list ("99999999").
    virtual void QueryEntrust() = 0;
    // The positions of one contract for the lock dialog (1503).
    virtual void QueryHoldForCode(const QString& code, bool byHedge, const QString& futuAccount) = 0;

    // ---- grids -----------------------------------------------------------------------------
    virtual TOrderSelection SelectedOrder() = 0;
    // The selected row of the order page's position grid while that page is active, else of
    // the position page's; none when no row is selected.
    virtual std::optional<TGridRow> SelectedHoldRow() = 0;
    // The position grids distinguish speculation and hedge ("chkQryHoldByAction").
    virtual bool HoldsByHedge() const = 0;

    // ---- texts -----------------------------------------------------------------------------
    // Order-hint line: -1 error, 0 information (also written to the order log).
    virtual void ShowHintMsg(int kind, const QString& text) = 0;
    // 0 application log, 1 order log.
    virtual void WriteLog(int kind, const QString& text) = 0;
    // A shown price in the contract's decimals (TRCCommnGrid::FormatPrice).
    virtual QString FormatPrice(const QString& code, double tick, double value) const = 0;

    // ---- windows and plug-ins --------------------------------------------------------------
    virtual QWidget* DialogParent() = 0;
    // The menu item "总在最前".
    virtual bool OnTopChecked() const = 0;
    // The stop-loss window of the active condition plug-in for the eight position cells
    // (ContractCode, EntrustBS, TodayOpen, HisOpen, AvgPrice, HedgeType, ExchType,
    // FutuAccount) and TotalEnable; false when no condition plug-in is active.
    virtual bool ConditionPluginActive() const = 0;
    virtual void StopLossFromPosition(const QStringList& cells, const QString& totalEnable) = 0;
    // General orders switched on and a module plug-in loaded: the first module gets text.
    virtual bool GeneralOrderModuleActive() const = 0;
    virtual void HandToFirstModule(const QString& text, int code) = 0;
    // Fills the order-entry panel with a closing order, sends its asynchronous contract check
    // with the opposite-price flag set, focuses the price box and selects the contract's
    // row in the active price page.
    virtual void FillPanelWithClose(const TPanelCloseFill& fill) = 0;
};
