#pragma once
// The main window as the module plug-ins reach it (the batch, code-completion and profit
// bridges and the hosted modules of agent ordering, general ordering and unified
// authentication): the panels they fill, the grids the profit figures go into, the entry
// layout the ordering modes change and the effects of their callbacks; and the window's
// side of the plug-ins: making them in their order, starting them after the window shows,
// handing them quotes, funds and deals, routing clicked rows to them, the menu items of
// the ordering modes and the unload at shutdown. GUI thread only.

#include "ConditionPluginHost.h"

#include <QByteArray>
#include <QString>

class IPluginBridges;
class QCheckBox;
class TBizUnpacker;
class TGridModel;
class TMainMenus;
class TModulePlugins;
struct TCommRouting;

class TModuleWindowHost : public TConditionPluginHost {
public:
    explicit TModuleWindowHost(TfrmMain& window);
    ~TModuleWindowHost() override;

    // At the window's creation, once the communication's routing exists: the bus, the
    // module plug-ins, then the condition plug-ins that pass the modules their part; the
    // condition plug-ins are what the communication forwards to.
    IPluginBridges* MakePlugins(TCommRouting& routing);

    // ---- post-login steps ------------------------------------------------------------------
    // The unified-authentication answer: true when the module was started (it posts the
    // next step itself once it is done); false when there is nothing to authenticate. A
    // module that cannot start ends the program.
    bool StartUnifiedAuth(TBizUnpacker& answerRows);
    // After the window shows: the profit bridge, the condition plug-ins, the batch and
    // completion bridges, then the condition plug-in told all are loaded.
    void StartPlugins();
    // "代理委托", "通用委托" and "普通委托".
    void BindMenus(TMainMenus& menus);
    // "通用委托" chosen (also by a double-click on a combination row while it is off).
    void GeneralOrderingClicked();

    // ---- what the window hands over -----------------------------------------------------
    void HandOverQuote(const QByteArray& record);
    void HandOverArbiQuote(const QByteArray& record);
    void HandFundAnswer(TBizUnpacker& rows);
    void ContractListComplete();
    // The positions changed (a deal): the profits are recalculated.
    void PositionsChanged();
    // The bill page's print button: the printing helper prints the account's bill.prn.
    bool PrintBill();

    // ---- rows and refresh: true when a plug-in took the event --------------------------
    // A price row double-clicked (the text of the price row): the batch module on its page
    // while agent ordering is off, else the hosted module.
    bool PriceRowDoubleClicked(const QString& priceRowText);
    // A row of the depth frame clicked while general ordering is on.
    bool DepthRowClicked(const QString& priceRowText);
    // A position row double-clicked while general ordering is on.
    bool PositionRowDoubleClicked(const QString& positionRowText);
    // A price row clicked (the module follows it while agent ordering is on).
    void PriceRowClicked(TGridModel* grid, int row);
    // The refresh command: the batch module on its page, the hosted module while agent
    // ordering is on or on the order page while general ordering is on.
    bool Refresh();
    // The order preferences were accepted, a shortcut editor closed, the status colours
    // changed, the entry layout was applied (the other dialogs of the window call these).
    void SettingsAccepted();
    void ShortcutsChanged(bool codeShortcuts);
    void StatusColoursChanged();
    void EntryLayoutApplied();
    // The window's layout changed (a view switch, a resize): the hosted module is told.
    void WindowLayoutChanged();
    // The centre panel was resized: the completion list goes under the contract box again.
    void CentrePanelResized();
    // The always-on-top state changed (from any of its menu items): the operator record,
    // the condition plug-ins and the batch and profit modules learn it.
    void OnTopChanged(bool onTop) override;

    // ---- shutdown ----------------------------------------------------------------------
    // The close handler, after the quote subscriptions are cancelled: every hosted module.
    void WindowClosing();
    // The window's destruction: the profit and batch bridges, the condition plug-ins, then
    // the completion bridge, each unload written to the application log.
    void UnloadAtShutdown();
    bool UnifiedAuthTookPlace() const;
    QString UnifiedAuthId() const;

    // ---- IModuleWindow -------------------------------------------------------------------
    QWidget* ModulePanel(TModulePanel panel) override;
    void SetBatchTabVisible(bool visible) override;
    TTradePage ActiveTradePage() const override;
    bool ShowHoldOnOrderPage() const override;
    TGridModel* HoldGrid() override;
    TGridModel* HoldGridOnOrderPage() override;
    TGridModel* FundGrid() override;
    QCheckBox* const* HedgeCheckBoxMember() const override { return &hedge_; }
    TOrderStatusColours OrderStatusColours() const override;
    TDLLInitSource InitSource() const override;
    bool DepthPanelChecked() const override;
    bool MainWindowShowing() const override;
    bool AgentOrderingAllowed() const override;
    bool GeneralOrderingAllowed() const override;
    QWidget* ContractBox() override;
    TAutoCodeLayout AutoCodeLayout() const override;
    void SetContractBoxText(const QString& code) override;
    void PriceFromQuote() override;
    void ClearEntrustInputs() override;
    bool OneRowEntryStyle() const override;
    void UseColumnEntryLayout() override;
    void SetOneRowEntryStyle(bool oneRow) override;
    void SetEntrustPanelWidth(int width) override;
    void RestoreNormalEntryLayout() override;
    void NormalOrderingChosen() override;
    void ReapplyDepthPanelCheck() override;
    void ShowOrderPage() override;
    void ShowCombinationPage() override;
    void RefreshTradePage() override;
    void SetAgentOrderingChecked(bool checked) override;
    void SetGeneralOrderingChecked(bool checked) override;
    void ResetPushAccounts() override;
    void AddPushAccount(const QString& fundAccount, const QString& branchNo) override;
    void SubscribePushAccounts() override;
    void Resubscribe() override;
    void PlayStatusSound(QChar entrustStatus) override;
    void ShowInDepthFrame(const QString& code) override;
    void SetDepthPanel(bool on) override;
    void BillConfirmed() override;
    void SubscribeQuoteList(const QStringList& codes) override;
    std::optional<TPluginQuoteValues> QuoteOfPriceRow(const QString& code) override;
    std::optional<QString> CheckContractExchange(const QString& code) override;
    void UnifiedAuthFinished() override;
    void EndProgram() override;

    static constexpr char kUnloadedLine[] = "插件已卸载：";

private:
    TModulePlugins* modules() const;
    QWidget* entryPanel() const;
    void checkMenu(const char* name, bool checked);
    void logUnload(const QString& libName);

    QCheckBox* hedge_ = nullptr; // the address the profit module keeps (chkHedge)
};
