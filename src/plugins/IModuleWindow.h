#pragma once
// What the module plug-ins need of the main window beyond the condition plug-ins: the
// panels the batch, code-completion and profit bridges and the hosted modules fill, the
// grids the profit figures go into, the order-entry layout that agent and general ordering
// change, and the effects of the modules' callbacks. The main window implements it (and
// with it IConditionHost); tests drive the bridges and the module host with a fake.
// Every method runs on the GUI thread.

#include "IConditionHost.h"
#include "PluginRecords.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class QCheckBox;
class QWidget;
class TGridModel;

// The panels a module embeds its window in, by the main window's component names.
enum class TModulePanel {
    Batch,     // pnlBatchOrder on tsBatch ("批量下单")
    AutoCode,  // pnlautocode, the completion list under cbbEntrustCode
    ProfitBar, // pnlPL, above the grids
    Profit,    // pnlRealPL inside pnlPL
    Center,    // pnlCenter: agent ordering
    Entrust,   // pnlEntrust, the order-entry panel: general ordering
    Main,      // the main window itself: unified authentication
};

// The trading page shown, as far as the modules care.
enum class TTradePage { Order, Hold, Fund, Batch, Other };

// Where the completion list goes: under the contract box, by the entry layout.
struct TAutoCodeLayout {
    bool OneRowStyle = false;    // TROperator.EntrustRowStyle
    int HorizontalEntryTop = 0;  // the one-row entry panel's Top
    int ContractBoxLeft = 0;     // cbbEntrustCode
    int ContractBoxTop = 0;
    int OrderPanelLeft = 0;      // the order-entry panel
    int OrderPanelTop = 0;
};

// The 17 order-status colours in the order of the preferences (Delphi colour numbers).
using TOrderStatusColours = std::array<std::int32_t, 17>;

class IModuleWindow : public IConditionHost {
public:
    // ---- panels, pages and grids ---------------------------------------------------------
    // The panel lives as long as the main window.
    virtual QWidget* ModulePanel(TModulePanel panel) = 0;
    virtual void SetBatchTabVisible(bool visible) = 0; // the tab of tsBatch
    virtual TTradePage ActiveTradePage() const = 0;
    virtual bool ShowHoldOnOrderPage() const = 0; // chkShowHold
    // AdvGridQueryHold, AdvGridQueryHoldF and AdvGridQueryFund.
    virtual TGridModel* HoldGrid() = 0;
    virtual TGridModel* HoldGridOnOrderPage() = 0;
    virtual TGridModel* FundGrid() = 0;
    // The address of the member that holds the hedge check box (chkHedge).
    virtual QCheckBox* const* HedgeCheckBoxMember() const = 0;
    virtual TOrderStatusColours OrderStatusColours() const = 0;
    // The module start record's source, refreshed by the caller for each load.
    virtual TDLLInitSource InitSource() const = 0;
    virtual bool DepthPanelChecked() const = 0; // chkShowLevelPrice
    virtual bool MainWindowShowing() const = 0;
    virtual bool AgentOrderingAllowed() const = 0;   // mniNCombineTrade is visible
    virtual bool GeneralOrderingAllowed() const = 0; // mniNCommEntrust is visible

    // ---- order-entry panel ---------------------------------------------------------------
    virtual QWidget* ContractBox() = 0; // cbbEntrustCode
    virtual TAutoCodeLayout AutoCodeLayout() const = 0;
    // cbbEntrustCode's text set and its change handler run.
    virtual void SetContractBoxText(const QString& code) = 0;
    // The quote-linked price of the contract box's contract into the price box.
    virtual void PriceFromQuote() = 0;
    // Clears the price and amount boxes of the order-entry panel.
    virtual void ClearEntrustInputs() = 0;
    // Agent and general ordering take the entry panel in columns (general ordering also
    // switches the one-row style off for this window and widens pnlEntrust to width).
    virtual bool OneRowEntryStyle() const = 0;
    virtual void UseColumnEntryLayout() = 0;
    virtual void SetOneRowEntryStyle(bool oneRow) = 0;
    virtual void SetEntrustPanelWidth(int width) = 0;
    // Back to normal ordering: ReadEntrustStyle, ArrangeEntrustPanel, ApplyEntrustOrder.
    virtual void RestoreNormalEntryLayout() = 0;
    // Normal ordering chosen: the depth check box placed, English widths, status colours
    // read again from MyTrade.ini.
    virtual void NormalOrderingChosen() = 0;
    virtual void ReapplyDepthPanelCheck() = 0; // the depth check box's click handler
    virtual void ShowOrderPage() = 0;          // tsEntrust forward
    virtual void ShowCombinationPage() = 0;
    virtual void RefreshTradePage() = 0; // mnuFlashClick: the current trading page's queries
    virtual void SetAgentOrderingChecked(bool checked) = 0;   // mniNCombineTrade
    virtual void SetGeneralOrderingChecked(bool checked) = 0; // mniNCommEntrust

    // ---- effects of the modules' callbacks -----------------------------------------------
    // FPushAccounts: back to the logged-in account's line, one more line, subscribed.
    virtual void ResetPushAccounts() = 0;
    virtual void AddPushAccount(const QString& fundAccount, const QString& branchNo) = 0;
    virtual void SubscribePushAccounts() = 0;
    // The visible price rows anew, the return subscriptions cancelled, the push topics again.
    virtual void Resubscribe() = 0;
    virtual void PlayStatusSound(QChar entrustStatus) = 0;
    virtual void ShowInDepthFrame(const QString& code) = 0;
    virtual void SetDepthPanel(bool on) = 0; // when it is not already so
    virtual void BillConfirmed() = 0;        // TROperator.TabConfirmFlag := "0"
    virtual void SubscribeQuoteList(const QStringList& codes) = 0;
    // The first row of the active price page (the own selection page for every page but the
    // four exchange pages) whose code equals code, compared without case.
    virtual std::optional<TPluginQuoteValues> QuoteOfPriceRow(const QString& code) = 0;
    // The waited contract check; the exchange code its answer handler stored (the last one
    // when no answer came), nullopt when there is none.
    virtual std::optional<QString> CheckContractExchange(const QString& code) = 0;
    // Unified authentication is done: the post-login step message is posted.
    virtual void UnifiedAuthFinished() = 0;
    // A module asked to end the program, or unified authentication could not start.
    virtual void EndProgram() = 0;
};
