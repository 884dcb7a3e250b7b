#pragma once
// What the order, query and contract-list answers need of the main window beyond the
// status and hint lines of IMainWindowLink: its pages and switches, its requesters, its
// sounds and the profit module. The main window implements it. GUI thread only.

#include <QString>

class TBizUnpacker;

enum class TOrderSound { EntrustFailed, Withdrawn };

// Who a positions answer is for. A dialog that asks for positions marks its query with a
// token of its own (the route marker the answer echoes) and takes only that answer; every
// other answer fills the window's pages.
enum class THoldAnswerOwner {
    Pages,      // the position page or the order book's positions
    LockDialog, // the position lock dialog, which waits for exactly this answer
    Nobody,     // a dialog's answer that came too late: the dialog closed or asked again
};

class ITradeWindowSink {
public:
    virtual ~ITradeWindowSink() = default;

    // ---- state --------------------------------------------------------------------------
    // The active trade page: 0 order book, 1 order query, 2 deals, 3 funds, 4 positions, ...
    virtual int ActiveTradePage() const = 0;
    // The order book shows positions ("显示持仓" ticked).
    virtual bool ShowHoldInOrderBook() const = 0;
    virtual bool BankPageVisible() const = 0;
    // routeMarker: the answer's tag 12 (0 when the query had none). Asking takes the token:
    // the same answer is not claimed twice.
    virtual THoldAnswerOwner HoldAnswerOwner(int routeMarker) = 0;
    virtual bool HistoryDialogShowing() const = 0;
    // A cancel-all is in progress (the cancel-all menu item's mark); Reset clears the mark.
    virtual bool CancelAllInProgress() const = 0;
    virtual void ResetCancelAll() = 0;

    // ---- requests -----------------------------------------------------------------------
    virtual void QueryEntrust(const QString& positionStr) = 0; // "99999999": the whole list
    virtual void QueryHold() = 0;
    // The next page of the contract list, asked with the cursor of the last page.
    virtual void QueryBailInfo(const QString& positionStr) = 0;
    // The contract list is complete and BailInfo.csv written: reload the exchange price
    // pages, then refresh the current page.
    virtual void ContractListLoaded() = 0;
    // Refreshes the open watch-list dialog with the combination contracts.
    virtual void RefreshArbiContracts() = 0;

    // ---- effects ------------------------------------------------------------------------
    virtual void PlayOrderSound(TOrderSound sound) = 0;
    // The withdrawable amount field of the bank page.
    virtual void SetCanDrawMoney(const QString& text) = 0;
    // Every successful funds answer, whatever page shows: the order panel's available funds.
    virtual void FundAnswerArrived(const QString& enableBalance) = 0;
    // The answer to an order sent with a route marker (marker > 0): accepted, or refused
    // with the server's error text.
    virtual void EntrustAnswered(int marker, bool accepted, const QString& error) = 0;
    // Hands the funds answer to the profit module (the reader stands on its first row).
    virtual void HandFundAnswerToProfitModule(TBizUnpacker& answer) = 0;
};
