#pragma once
// The order windows as the contract-check (1002), price-check (1003) and order (1004)
// answers reach them: the order-entry panel, the compact order window, the
// cancel-and-reprice dialog, the reverse-open confirmation and the position lock dialog.
// The main window implements it. GUI thread only.

#include <QString>
#include <cstdint>

class TBizUnpacker;

// Which windows wait for a contract check and the contract each of them shows.
struct TOrderWindowsState {
    bool ExchangeLookup = false; // a plug-in's waited check that wants only the exchange
    QString LookupContract;
    bool MiniEntrustShowing = false;
    QString MiniContract;
    QString MiniDirection; // its open/close code ("1" open)
    bool ModiPriceShowing = false;
    QString ModiPriceContract;
    bool ReverseOpenPending = false; // flag set and its dialog exists
    QString ReverseOpenContract;
    int ReverseOpenSide = 0;  // 1 buy, 2 sell
    bool LockPending = false; // flag set and the lock dialog exists
    QString LockContract;
    int LockSide = 0;
    QString PanelContract;  // the order panel's contract box
    QString PanelDirection; // its open/close code
};

// A contract-check answer as read once: texts trimmed, prices as numbers in the general
// float form (empty when the answer holds no number), the step also in thousandths.
struct TContractCheckAnswer {
    QString ContractCode;
    QString ExchType;
    QString PriceStep;
    int PriceStepThousandths = 1; // round(step x 1000), 1 when no number
    double PriceStepValue = 0;
    double UpLimitValue = 0;
    double DownLimitValue = 0;
    QString UpLimit, DownLimit;
    QString BuyHigh, SaleLow, BuyHighAmount, SaleLowAmount;
    QString LastPrice, OpenPrice, PreSquarePrice;
    QString EnableBalance, BuyAmount, SaleAmount;
    // The answer itself, standing on its first row, for what the windows read beyond this.
    TBizUnpacker* Answer = nullptr;
};

class IOrderPanelSink {
public:
    virtual ~IOrderPanelSink() = default;

    virtual TOrderWindowsState OrderWindowsState() const = 0;

    // Exchange lookup: the exchange code goes into the text the plug-in host reads.
    virtual void SetLookupExchange(const QString& exchType) = 0;

    // Compact order window.
    virtual void MiniShowContractCheck(bool ok, const TContractCheckAnswer& answer) = 0;
    virtual void MiniSetHint(int kind, const QString& text) = 0; // 0 red, 1 black
    virtual void MiniShowEntrustAnswer(bool ok, const QString& text) = 0;
    virtual void MiniShowAmounts(std::int64_t available, std::int64_t maximum) = 0;

    // Order panel: a failed check clears the limits and trading codes and sets the price
    // to "0"; a successful one runs the panel's steps (exchange, depth frame, code case,
    // open/close items, hedge box, trading codes, information area, tick, counter price).
    virtual void PanelContractCheckFailed() = 0;
    virtual void PanelApplyContractCheck(const TContractCheckAnswer& answer) = 0;
    virtual void PanelShowAmounts(std::int64_t available, std::int64_t maximum) = 0;
    // The contract box's tag: 1 marks a contract that must be checked again.
    virtual void MarkPanelContractUnchecked() = 0;
    // Asks the contract check (1002) for the panel's contract again, asynchronously.
    virtual void RecheckPanelContract() = 0;

    // Dialogs: limits and step of a successful check; price is the opposite best price.
    virtual void ModiPriceSetLimits(const TContractCheckAnswer& answer) = 0;
    virtual void ReverseOpenApplyCheck(const QString& price, const TContractCheckAnswer& answer) = 0;
    virtual void LockApplyCheck(const QString& price, const TContractCheckAnswer& answer) = 0;
};
