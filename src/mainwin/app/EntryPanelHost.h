#pragma once
// What the order-entry panel asks of the main window, answered from the window's parts:
// the session and trade client of the communication, the preferences file, the status
// line and logs, the trade pages, the active price page and the quote subscriptions. The
// window makes it once its preferences are loaded and builds the panel on it.

#include "OrderPanelSeam.h"

#include "mainwin/IEntryPanelHost.h"

#include <QStringList>
#include <functional>

class IMainWindowLink;
class TAutoCode;
class TClientComm;
class TMainFrame;
class TPreferencesFile;
class TPriceSubscriptions;

class TEntryPanelHost : public IEntryPanelHost {
public:
    struct Parts {
        TClientComm& comm;
        TMainFrame& frame;
        IMainWindowLink& link; // status line and logs
        TPriceSubscriptions& subscriptions;
        const TUserPreferences& preferences;
        TUserPreferences& writablePreferences;
        const TPreferencesFile& prefsFile;
        std::function<bool()> tradeLinkUp;
        // Shows the contract in the depth frame when it shows another one.
        std::function<void(const QString&)> showInDepthFrame;
    };
    explicit TEntryPanelHost(Parts parts);

    // DefaultAmount.csv of the account, read again after its editor closes.
    void SetPriceLinkLines(QStringList lines) { priceLinks_ = std::move(lines); }
    // The code-completion module's bridge; the panel uses it while it is loaded.
    void SetCodeCompletion(TAutoCode* autoCode) { autoCode_ = autoCode; }
    // The order windows besides the panel (the compact order window while it exists): the
    // answers meant for them pass through the panel to this sink; null for none.
    void SetOtherOrderWindows(IOrderPanelSink* windows) { others_.Compact = windows; }
    // The dialogs of the position operations: what they wait for, the answers they take, and
    // whether a reversal runs (its orders go without the confirmation).
    void SetOperationDialogs(IOrderPanelSink* dialogs, std::function<bool()> reversalRunning) {
        others_.Dialogs = dialogs;
        reversalRunning_ = std::move(reversalRunning);
    }

    Session& EntrySession() override;
    TFuturesK3Comm* TradeComm() override;
    bool IsTradeLinkUp() const override { return parts_.tradeLinkUp(); }
    WaitedRequest& Runner() override;
    const TUserPreferences& Preferences() const override { return parts_.preferences; }
    void WriteParamInteger(const QString& key, int value) override;
    void ShowReturnMsg(int kind, const QString& text) override;
    void WriteLog(int kind, const QString& text) override;
    bool ReverseOpenRunning() const override { return reversalRunning_ && reversalRunning_(); }
    bool OrderPageShowing() const override;
    void ShowOrderPage() override;
    void SelectPriceRow(const QString& code) override;
    std::optional<TPriceRowCells> PriceRow(const QString& code) const override;
    void SubscribeQuote(const QString& code) override;
    bool IsQuoteSubscribed(const QString& code) const override;
    QStringList PriceLinkLines() const override { return priceLinks_; }
    void PanelContractChecked(const TContractCheckAnswer& answer) override;
    TOrderWindowsState OtherOrderWindowsState() const override {
        return others_.OrderWindowsState();
    }
    IOrderPanelSink* OtherOrderWindows() override { return others_.Any() ? &others_ : nullptr; }
    bool CodeCompletionLoaded() const override;
    void HandKeyToCodeCompletion(int windowsKey) override;
    void HandTextToCodeCompletion(const QString& text) override;

private:
    // The active price page's row of the contract (case ignored); -1 without one.
    int priceRowOf(const QString& code) const;

    Parts parts_;
    QStringList priceLinks_;
    TOtherOrderWindows others_;
    std::function<bool()> reversalRunning_;
    TAutoCode* autoCode_ = nullptr;
};
