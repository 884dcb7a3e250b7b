#pragma once
// The two-order operations on an order or a position: cancel-and-reprice (withdraw, then
// place again at a new price), reverse open (close, then open the other way) and market
// reverse (the same at the market price). The first order goes out here; the second waits
// in the session's pending list until an order return, a deal return, an order answer or
// an order-query row decides it, or the time-out drops it. GUI thread only.

#include "comm/CommClock.h"
#include "mainwin/IPositionOperationsHost.h"
#include "mainwin/RunningToken.h"

#include <QByteArray>
#include <QDateTime>
#include <cstdint>
#include <functional>
#include <memory>

class TfrmHoldDone;
struct THoldDoneOrder;
class TfrmModiPrice;
struct TContractCheckAnswer;
struct TPendingOperation;

class TCompoundOperations {
public:
    // tickMs: a steady clock in milliseconds (the age of pending operations); now: the
    // local time of the log lines.
    TCompoundOperations(IPositionOperationsHost& host, std::function<std::int64_t()> tickMs,
                        std::function<QDateTime()> now = {});
    ~TCompoundOperations();

    // ---- commands ----------------------------------------------------------------------------
    void ModifyEntrustPrice(); // menu "撤单改价"
    void ReverseOpen();        // menu and button "反向开仓"
    void MarketReverse();      // button and menu "市价反手"

    // ---- continuations -----------------------------------------------------------------------
    // ICommHandover::HandOverEntrustReturn / HandOverBusinessReturn.
    void HandOverEntrustReturn(const QByteArray& entrustReturn);
    void HandOverBusinessReturn(const QByteArray& businessReturn);
    // Every tick of the 200 ms system timer; works on every third call while operations wait.
    void CheckPendingTimeouts();
    // The scan itself, for a timer that already counts its ticks: drops the operations older
    // than their life with their message and asks for the orders once for the others.
    void ScanPendingOperations();

    // ---- what the contract-check answer needs (IOrderPanelSink) -------------------------------
    bool ReverseOpenRunning() const { return reverseOpenRunning_; }
    bool MarketReverseRunning() const { return marketReverseRunning_; }
    // While either runs, PlaceEntrust shows no confirmation.
    bool ReversalRunning() const { return reverseOpenRunning_ || marketReverseRunning_; }
    // The cancel-and-reprice dialog while it shows; null otherwise.
    TfrmModiPrice* ModiPriceDialog() const;
    // The confirmation dialog while a reversal runs; null otherwise.
    TfrmHoldDone* ReverseOpenDialog() const;
    void ModiPriceSetLimits(const TContractCheckAnswer& answer);
    void ReverseOpenApplyCheck(const QString& price, const TContractCheckAnswer& answer);

    // The confirmation dialog, made on first use and kept (quick close uses it too).
    TfrmHoldDone& HoldDoneDialog();

    // A contract code that an order record holds whole; a longer one, cut, would name
    // another contract, so no action sends an order for it.
    static bool CodeFitsOrder(const QString& code);
    // The contract's price step from the contract list; 0 when unknown.
    static double PriceStepOf(const QStringList& contractLines, const QString& code);
    // A new pending operation with its creation tick; a close of kinds 2 and 3 also takes a
    // route marker from the session (returned; 0 for kind 1).
    int AddPending(TPendingOperation operation);

private:
    void runReversal(int kind, bool& running);
    void doDropOpen(int kind, const std::shared_ptr<TRunningToken>& token);
    void finishDropOpen(int kind, const TGridRow& row, const THoldDoneOrder& order, bool confirm,
                        const std::shared_ptr<TRunningToken>& token);
    void sendFollowUp(const struct TFollowUpResult& result);
    QDateTime now() const;

    IPositionOperationsHost& host_;
    std::function<std::int64_t()> tickMs_;
    std::function<QDateTime()> now_;
    bool reverseOpenRunning_ = false;
    bool marketReverseRunning_ = false;
    int timeoutCalls_ = 0;
    TfrmModiPrice* modiPrice_ = nullptr; // exists only while the dialog runs
    std::unique_ptr<TfrmHoldDone> holdDone_;
};
