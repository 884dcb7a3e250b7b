#pragma once
// What the order-entry panel (and the compact order window that reuses it) needs of the
// window that hosts it. The main window implements it; the panel never reaches the main
// window otherwise. GUI thread only.

#include "comm/IOrderPanelSink.h"

#include <QString>
#include <QStringList>
#include <optional>

class Session;
class TFuturesK3Comm;
class WaitedRequest;
struct TUserPreferences;

// The cells of a contract's row in the active price page, as shown ("-" without a price).
struct TPriceRowCells {
    QString Code, CurrentPrice, BuyPrice1, SellPrice1, UpLimitPrice, DownLimitPrice;
};

class IEntryPanelHost {
public:
    virtual ~IEntryPanelHost() = default;

    // ---- the logged-in user and the link ----------------------------------------------
    virtual Session& EntrySession() = 0;
    // The trade client; null before the login connected it.
    virtual TFuturesK3Comm* TradeComm() = 0;
    // The trade link's icon is up (nothing is sent while it is down).
    virtual bool IsTradeLinkUp() const = 0;
    // The runner of waited requests (outlives the panel).
    virtual WaitedRequest& Runner() = 0;
    // The preferences as loaded; the panel reads them at each use.
    virtual const TUserPreferences& Preferences() const = 0;
    // Writes one [Param] integer of MyTrade.ini at once (the price mode).
    virtual void WriteParamInteger(const QString& key, int value) = 0;

    // ---- status line and logs ---------------------------------------------------------
    // Status line: kind 0 error (red, or a box with ShowErrorMsg), 1 information; the text
    // arrives translated.
    virtual void ShowReturnMsg(int kind, const QString& text) = 0;
    // 1: the order log.
    virtual void WriteLog(int kind, const QString& text) = 0;

    // ---- the rest of the window -------------------------------------------------------
    // A reverse open or market reverse is running: its orders go without confirmation.
    virtual bool ReverseOpenRunning() const = 0;
    // The trade pages show the order page; ShowOrderPage makes it the active one.
    virtual bool OrderPageShowing() const = 0;
    virtual void ShowOrderPage() = 0;
    // Selects the contract's row in the active price page.
    virtual void SelectPriceRow(const QString& code) = 0;
    // The contract's row in the active price page, when it has one (case ignored).
    virtual std::optional<TPriceRowCells> PriceRow(const QString& code) const = 0;
    // Pins the contract's quote on the push channel (once; repeated calls do nothing more).
    virtual void SubscribeQuote(const QString& code) = 0;
    virtual bool IsQuoteSubscribed(const QString& code) const = 0;
    // DefaultAmount.csv lines: code, buy lots, sell lots, price offset, offset ticks, tick.
    virtual QStringList PriceLinkLines() const = 0;
    // A successful contract check for the panel: the depth frame, when shown with another
    // contract, takes it.
    virtual void PanelContractChecked(const TContractCheckAnswer& answer) = 0;
    // The compact order window exists and its market-order button is disabled (an order of
    // it is being sent): the panel's following price waits too.
    virtual bool CompactWindowSending() const { return false; }

    // ---- the code-completion module ----------------------------------------------------
    // The module is loaded: the panel shows its list panel (pnlautocode) while a code is
    // typed and hands it the keys that move in its list and the text typed.
    virtual bool CodeCompletionLoaded() const { return false; }
    // A key for the list (Windows key code: 13 Enter, 37..40 the arrows).
    virtual void HandKeyToCodeCompletion(int /*windowsKey*/) {}
    virtual void HandTextToCodeCompletion(const QString& /*text*/) {}

    // ---- the other order windows of IOrderPanelSink -----------------------------------
    // What the compact window and the dialogs wait for (the panel adds its own contract).
    virtual TOrderWindowsState OtherOrderWindowsState() const = 0;
    // Receives their answers; null while none of them exists.
    virtual IOrderPanelSink* OtherOrderWindows() = 0;
};
