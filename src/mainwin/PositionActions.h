#pragma once
// The direct actions on a selected position: quick close, close at once on a double-click
// (withdrawing and re-pricing the position's resting close orders), lock, stop loss or take
// profit through the condition plug-ins, and the double-click that fills the order panel.
// Orders go out through the host's PlaceEntrust. GUI thread only.

#include "mainwin/IPositionOperationsHost.h"
#include "mainwin/RunningToken.h"

#include <QDateTime>
#include <cstdint>
#include <functional>
#include <optional>

class TCompoundOperations;
class TBizUnpacker;
class TfrmLockHold;
struct TContractCheckAnswer;

// The best prices of a contract as the closes use them (texts of the fetched answer).
struct TClosePrices {
    QString P1; // bid, else the last price; on "F3" at last the up limit
    QString P2; // ask, else the last price; on "F3" at last the down limit
    QString UpLimit, DownLimit;
};

class TPositionActions {
public:
    TPositionActions(IPositionOperationsHost& host, TCompoundOperations& operations,
                     std::function<std::int64_t()> tickMs, std::function<QDateTime()> now = {});
    ~TPositionActions();

    void QuickClose();  // button and menu "快捷平仓"
    void LockHold();    // button and menu "锁仓"
    void StopLoss();    // button and menu "止损/盈"
    // A double-click on a position row (both position grids): the row's cells and the
    // clicked column's name. The caller leaves out the header row.
    void HoldDoubleClick(const TGridRow& row, const QString& column);
    // The close at once of a double-click with the preference DbFastClose.
    void FastCloseHold(const TGridRow& row);

    // While the lock runs and its dialog shows: the contract-check answer fills it.
    TfrmLockHold* LockDialog() const { return lockRunning_ ? lockDialog_ : nullptr; }
    void LockApplyCheck(const QString& price, const TContractCheckAnswer& answer);

    // P1 and P2 from a fetched contract; none when a needed price is missing.
    static TClosePrices ClosePrices(const TContractPriceInfo& info, const QString& exchType);

private:
    // The selected position row while the trade link is up (else the link message); none
    // for no row, an empty or a subtotal row.
    std::optional<TGridRow> linkedSelectedRow();
    void fetchPrices(const QString& code, const QString& exchType,
                     std::function<void(std::optional<TClosePrices>)> then);
    void quickCloseAt(const TGridRow& row, std::int64_t enable, const std::optional<TClosePrices>& prices);
    void fastCloseWith(const TGridRow& row, bool resting, std::shared_ptr<TBizUnpacker> orders,
                       std::shared_ptr<TRunningToken> token);
    void fastCloseAt(const TGridRow& row, bool resting, TBizUnpacker* orders,
                     const std::optional<TClosePrices>& prices);
    TEntrustReqParam closeOrder(const QString& code, const QString& futuAccount, const QString& side,
                                const QString& direction, const QString& price, std::int64_t amount,
                                const QString& hedge) const;
    void withdrawRestingCloses(const TGridRow& row, const QString& closeSide, const QString& price,
                               const TClosePrices& prices, TBizUnpacker* orders);
    QDateTime now() const;

    IPositionOperationsHost& host_;
    TCompoundOperations& operations_;
    std::function<std::int64_t()> tickMs_;
    std::function<QDateTime()> now_;
    bool lockRunning_ = false;
    bool fetching_ = false; // a quick close or close at once waits for its fetch
    TfrmLockHold* lockDialog_ = nullptr;
};
