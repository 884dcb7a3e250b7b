#pragma once
// The main trading window: the thin owner that makes the program's long-lived objects in
// their order, runs the login dialog before it shows, drives the post-login steps, and
// wires the landed units (status line, timers, link icons, tray, close question, layout,
// preferences, site menu, screen lock, grids) to the sink interfaces comm calls. Each
// concern lives in its own unit; this class only connects them.

#include "ClientComm.h"
#include "LoginSteps.h"
#include "MainFrame.h"
#include "OrderPanelSeam.h"

#include "comm/IAccountServiceSink.h"
#include "comm/ICommHandover.h"
#include "comm/ILoginSink.h"
#include "comm/IMainWindowLink.h"
#include "comm/IQueryGridSink.h"
#include "comm/ISiteSwitchWindow.h"
#include "comm/ITradeWindowSink.h"
#include "login/ILoginHost.h"
#include "login/ScreenLock.h"
#include "mainwin/CloseQuestion.h"
#include "mainwin/UserPreferences.h"
#include "mainwin/UpdaterStart.h"

#include <QMainWindow>
#include <QPointer>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <stdexcept>

class THqCache;
class TLinkIcons;
class TQuoteHandover;
class TReturnHandover;
class TRCCommnGrid;
class TRCPriceGrid;
class TSiteMenu;
class TStatusLine;
class TSystemTimerTasks;
class TTradeQueries;
class TQueryRefresh;
class TQueryRefreshHost;
class TPriceSubscriptions;
class TTrayIcon;
class TLayoutNotices;
class TIdleInputFilter;
class TAutoCodeHook;
class TConditionPluginHost;
class TConditionPlugins;
class TModulePlugins;
class TModuleWindowHost;
class TPluginBusOnComm;
class TOrderSounds;
class TEntryPanel;
class TEntryPanelHost;
class TOrderBookWiring;
class Sound;
class TSoundManager;
class TMainMenus;
class TPositionOperationsHost;
class TParkedOrders;
class TCompactWindowHost;
class TDepthFill;
class TEntryPreferenceDialogs;
class TPricePagesHost;
class TQueryPagesHost;
class TWindowMenus;
class TAccountSecurityHost;
class TAccountServicesHost;
class TSystemMessages;
class TStartupProgress;
class THelpMenus;
class TWatchListEditorHost;
class TGridStyleHost;
class TMenuHotkeyHost;

// A folder the program cannot run without could not be made; the text is its path.
class TStartupError : public std::runtime_error {
public:
    explicit TStartupError(const QString& path) : std::runtime_error(path.toStdString()), path_(path) {}
    const QString& Path() const { return path_; }

private:
    QString path_;
};

struct TMainWindowOptions {
    QString ProgramFolder; // empty: the program's own folder
    QString ProgramPath;   // empty: the program's own file
    // Starts a program without waiting (the restart after a site change; the updater).
    TCloseQuestion::StartProgram StartProgram;
    TUpdaterStart::StartProgram StartUpdater;
    bool TrayWanted = true;
    // Whether the desktop has a tray; empty: the desktop's own answer.
    std::function<bool()> TrayAvailable;
    // Where the program's sounds play; empty: the speakers.
    std::function<std::unique_ptr<Sound>()> MakeSound;
    // Opens help files and links; empty: the desktop's viewer.
    std::function<bool(const QUrl&)> OpenUrl;
};

class TfrmMain : public QMainWindow,
                 public IMainWindowLink,
                 public ICommHandover,
                 public ITradeWindowSink,
                 public IQueryGridSink,
                 public ISiteSwitchWindow,
                 public ILoginSink,
                 public ILoginHost,
                 public IClientWindows,
                 public IAccountServiceSink {
    Q_OBJECT
    friend class TModuleWindowHost; // the plug-ins' side of the window
public:
    // Makes every long-lived object in its order (InitMainWindow); throws TStartupError
    // when the Log or res folder cannot be made.
    explicit TfrmMain(TMainWindowOptions options = {});
    ~TfrmMain() override;

    // Runs the login dialog modally; true when logged in, and the post-login steps have
    // started. False: the caller ends the program (the window never showed).
    bool RunLogin();

    // ---- what the rest of the program and the tests read --------------------------------
    TClientComm& Comm() { return *comm_; }
    TMainFrame& Frame() { return *frame_; }
    TRCPriceGrid& PriceGridLogic() { return *priceGrid_; }
    const TLoginSteps& Steps() const { return steps_; }
    QString AccountFolder() const { return accountFolder_; }
    QString ExeVersion() const { return exeVersion_; }
    const TUserPreferences& Preferences() const { return preferences_; }
    bool LoggedIn() const { return loggedIn_; }
    bool AskOnClose() const { return close_.AskOnClose(); }
    bool IsLinkUp(TLinkKind link) const;
    TScreenLock& ScreenLock() { return *lock_; }
    TSiteMenu& SiteMenu() { return *siteMenu_; }
    TConditionPlugins& Plugins() { return *plugins_; }
    TModulePlugins& Modules() { return *modules_; }
    TModuleWindowHost& ModuleHost() { return *pluginHost_; }
    // The order-entry panel attaches here once it is built into Frame().pnlEntrust.
    void SetOrderPanel(IOrderPanelSink* panel) { panel_.SetTarget(panel); }
    // The order-entry panel; null until the preferences of the login were loaded.
    TEntryPanel* EntryPanel() { return entryPanel_.get(); }
    TOrderBookWiring& OrderBook() { return *orderBook_; }
    TPositionOperationsHost& PositionOperations() { return *operations_; }
    TMainMenus& Menus() { return *menus_; }
    TPricePagesHost& PricePages() { return *pricePages_; }
    TQueryPagesHost& QueryPages() { return *queryPages_; }
    TWindowMenus& WindowMenus() { return *windowMenus_; }
    TAccountSecurityHost& AccountSecurity() { return *accountSecurity_; }
    TSystemMessages& SystemMessages() { return *sysMsg_; }
    TStartupProgress& StartupProgress() { return *progress_; }
    // StyleConfig(gridName), and the "外观自定义" item for the grids' popup menus.
    TGridStyleHost& GridStyles() { return *gridStyles_; }
    TWatchListEditorHost& WatchListEditor() { return *watchListEditor_; }
    TMenuHotkeyHost& MenuHotkeys() { return *menuHotkeys_; }
    QTimer& SysTimer() { return tmrSys_; }
    QTimer& RefreshTimer() { return tmrRefresh_; }
    QTimer& ReconnTimer() { return tmrReconn_; }
    TAccountServicesHost& AccountServices() { return *accountServices_; }
    TTrayIcon* Tray() { return tray_; }
    TCompactWindowHost& CompactWindow() { return *compact_; }
    TReturnHandover& Returns() { return *returns_; }

    // The timers' handlers (also for tests that step them).
    void tmrSysTimer();
    void tmrRefreshTimer();
    void tmrReconnTimer();
    // Double click on the site panel: another site after a restart.
    void ChangeSite();
    // The menu's lock.
    void LockScreen();
    // Any refresh of the trade page starts the automatic refresh's count again.
    void ResetRefreshCount() { refreshSeconds_ = 0; }

    // ---- IMainWindowLink ----------------------------------------------------------------
    void ShowReturnMsg(int kind, const QString& text) override;
    void ShowHintMsg(int kind, const QString& text) override;
    void WriteLog(int kind, const QString& text) override;
    void LinkStateChanged(TLinkKind link, bool up) override;
    void PlayLinkAlert(const QString& soundSection) override;
    void StartReconnect() override;
    void QueryFund() override;
    void QueryFundForProfitModule() override;
    void OnUnifiedAuthFail(const QString& text) override;

    // ---- ICommHandover ------------------------------------------------------------------
    void BeginHandOverBatch() override;
    void EndHandOverBatch() override;
    void HandOverQuote(const QByteArray& hqRecord) override;
    void HandOverArbiQuote(const QByteArray& arbiHqRecord) override;
    void HandOverEntrustReturn(const QByteArray& entrustReturn, const QString& recvTime) override;
    void HandOverBusinessReturn(const QByteArray& businessReturn, const QString& recvTime) override;
    void HandOverConditionRecord(const QByteArray& conditionRecord) override;
    void HandOverAnswer(int funcNo, int status, int routeMarker, const QString& recvTime,
                        const QByteArray& body) override;
    void HandOverStatusMessage(int kind, const QString& text) override;
    void RefreshQueryPages() override;

    // ---- ITradeWindowSink ---------------------------------------------------------------
    int ActiveTradePage() const override;
    bool ShowHoldInOrderBook() const override { return preferences_.EntrustShowHold; }
    bool BankPageVisible() const override;
    THoldAnswerOwner HoldAnswerOwner(int routeMarker) override;
    bool HistoryDialogShowing() const override;
    bool CancelAllInProgress() const override { return cancelAll_; }
    void ResetCancelAll() override { cancelAll_ = false; }
    void QueryEntrust(const QString& positionStr) override;
    void QueryHold() override;
    void QueryBailInfo(const QString& positionStr) override;
    void ContractListLoaded() override;
    void RefreshArbiContracts() override;
    void PlayOrderSound(TOrderSound sound) override;
    void SetCanDrawMoney(const QString& text) override;
    void FundAnswerArrived(const QString& enableBalance) override;
    void EntrustAnswered(int marker, bool accepted, const QString& error) override;
    void HandFundAnswerToProfitModule(TBizUnpacker& rows) override;

    // ---- IQueryGridSink -----------------------------------------------------------------
    void FillGrid(int dispatchNo, TBizUnpacker& rows, const QString& cursor) override;

    // ---- ISiteSwitchWindow --------------------------------------------------------------
    void EnableReconnectTimer() override;
    void ShowSiteName(const QString& siteName) override;
    void RebuildConnectMenu() override;
    void RefreshShownData() override;

    // ---- ILoginSink ---------------------------------------------------------------------
    void ShowNotices() override;
    void OpenCfmmcSite(int mode) override;
    void OnUnifiedAuthReply(TBizUnpacker& unpacker) override;
    void SetBillDayDate(const QDate& date) override;
    void TradeCodesLoaded() override;

    // ---- ILoginHost ---------------------------------------------------------------------
    QString ProgramFolder() const override { return programFolder_; }
    QString ClientVersion() const override { return exeVersion_; }
    Session& LoginSession() override { return comm_->session; }
    TCommRouting& Routing() override { return comm_->routing; }
    QList<TServerItem> SiteList() const override { return sites_; }
    TProxyInfo ProxyInfo() const override { return proxy_; }
    bool AutoFast() const override { return autoFast_; }
    void LoadServerConfig() override;
    // The site menu's "通讯配置" and "站点测试": the dialog, then the offer to switch to the
    // site it chose.
    void CommConfigItemClick();
    void TestSpeedItemClick();
    void SetServerNames(const QString& tradeServer, const QString& pushServer) override;
    void SetAccountTitle(const QString& title) override { accountTitle_ = title; }
    bool ConnectTradeServer() override;
    void AbandonTradeLogin() override;
    bool TradeLoginBusy() const override;
    void DisconnectTrade() override;
    void StartUpdater() override;

    // ---- IClientWindows -----------------------------------------------------------------
    void HideForLock() override;
    void RestoreAfterLock() override;

    // ---- IAccountServiceSink: the account services' concern ---------------------------------
    void ClearBankCombo() override;
    void AddBankAccount(const QString& line) override;
    void RequeryFund() override;
    void QueryTransferRecords() override;
    void QueryTransferRecordsPage(const QString& position) override;
    void FillBankRequestGrid(TBizUnpacker& unpacker, bool firstPage) override;
    void SetFundPassPanel(bool show) override;
    void RefreshBankPage() override;
    QObject* AppointmentDialog() override;
    bool AppointmentDialogShowing() override;
    void AddAppointmentDialogBank(int list, const QString& bankNo, const QString& bankAccount,
                                  const QString& bankName) override;
    void AddAppointmentBank(const QString& line) override;
    void FillAppointmentGrid(TBizUnpacker& unpacker) override;
    void AppendBillText(const QString& chunk) override;
    void QueryBill(const QString& position) override;
    void OnAgentGroupReply(TBizUnpacker& unpacker, bool failed) override;
    // The password change's answers go to the account-security concern.
    void OnChangePasswordReply(bool success, const QString& text) override;
    void MarkPasswordChanged() override;

    // The caption and task-bar titles after the preferences are read.
    void SetMainCaption(const QString& clientName);
    void SetAppTitle(const QString& clientName);

signals:
    // The window became visible at its post-login step.
    void MainWindowShown();
    // The last post-login step has run.
    void LoginStepsDone();
    // The window's close was accepted: the program ends now. It is the one way the
    // program ends once the main window runs; a moment without any visible window (the
    // progress window gone before the main window shows, the screen lock, a message box
    // without a visible parent) never ends it.
    void Closed();
    // WM_AUTOCODE_MOVE or WM_AUTOCODE_CLICK from the input hook, for the code completion.
    void AutoCodeNotice(int message);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitMainWindow();
    // Every concern binds the menu entries it answers here.
    void BindMenus();
    void DoLoginStep();
    void PostNextStep();
    // The steps.
    void UnifiedAuthStep();
    void VersionCheck();
    void AccountSetup();
    void BuildMainUI();
    void ShowMainWindowStep();
    void ConnectPushServer(std::function<void()> then);
    void SubscribePushTopics();
    void SubscribeShownPrices();
    void ShowExchangeClock(const QString& text);
    void BuildEntryPanel();
    // The depth frame takes the contract when it shows another one.
    void ShowInDepthFrame(const QString& code);
    void FreeEntryPanel();
    void ShutdownMainWindow();
    void EndProgram();
    QString Caption() const;

    TMainWindowOptions options_;
    QString programFolder_;
    QString programPath_;
    QString exeVersion_;
    QString accountFolder_;
    QString accountTitle_;
    QString tradeServerName_, pushServerName_;
    QList<TServerItem> sites_;
    TProxyInfo proxy_;
    bool autoFast_ = false;
    bool loggedIn_ = false;
    bool cancelAll_ = false;
    bool shutdownPending_ = true;
    bool unifiedAuthDone_ = false;
    bool ending_ = false;
    TUserPreferences preferences_;
    std::unique_ptr<TPreferencesFile> prefsFile_;

    std::unique_ptr<THqCache> hqCache_;
    std::unique_ptr<TMainFrame> frame_;
    TOrderPanelForward panel_;
    std::unique_ptr<TClientComm> comm_;
    // After the communication: freed before it, when the bus clients are long gone.
    std::unique_ptr<TModuleWindowHost> pluginHost_;
    std::unique_ptr<TPluginBusOnComm> pluginBus_;
    std::unique_ptr<TModulePlugins> modules_; // before the condition plug-ins, which pass it on
    std::unique_ptr<TConditionPlugins> plugins_;
    std::unique_ptr<TRCPriceGrid> priceGrid_;
    std::unique_ptr<TRCCommnGrid> queryGrid_;
    std::unique_ptr<TQuoteHandover> quotes_;
    std::unique_ptr<TReturnHandover> returns_;
    std::unique_ptr<TTradeQueries> queries_;
    std::unique_ptr<TQueryRefreshHost> refreshHost_;
    std::unique_ptr<TQueryRefresh> refresh_;
    std::unique_ptr<TOrderBookWiring> orderBook_;
    std::unique_ptr<TAccountServicesHost> accountServices_;
    std::unique_ptr<TPositionOperationsHost> operations_;
    QElapsedTimer monotonic_; // the query rate checks' clock
    std::unique_ptr<TPriceSubscriptions> priceSubscriptions_;
    std::unique_ptr<TStatusLine> statusLine_;
    std::unique_ptr<TLinkIcons> linkIcons_;
    std::unique_ptr<TSystemTimerTasks> sysTasks_;
    std::unique_ptr<TIdleInputFilter> idleFilter_;
    std::unique_ptr<TAutoCodeHook> autoCodeHook_;
    std::unique_ptr<TScreenLock> lock_;
    TTopLevelWindows lockedWindows_;
    std::unique_ptr<Sound> sound_;
    std::unique_ptr<TOrderSounds> orderSounds_;
    std::unique_ptr<TSoundManager> soundManager_; // the link-loss alerts
    // Freed before the communication whose runner its orders go through.
    std::unique_ptr<TEntryPanelHost> entryHost_;
    std::unique_ptr<TEntryPanel> entryPanel_;
    std::unique_ptr<TParkedOrders> parked_;
    std::unique_ptr<TCompactWindowHost> compact_;
    TSiteMenu* siteMenu_ = nullptr;
    TMainMenus* menus_ = nullptr;
    std::unique_ptr<TSystemMessages> sysMsg_;
    std::unique_ptr<TStartupProgress> progress_;
    std::unique_ptr<THelpMenus> helpMenus_;
    std::unique_ptr<TWatchListEditorHost> watchListEditor_;
    std::unique_ptr<TGridStyleHost> gridStyles_;
    std::unique_ptr<TMenuHotkeyHost> menuHotkeys_;
    TTrayIcon* tray_ = nullptr;
    TCloseQuestion close_;
    TLoginSteps steps_;
    QTimer tmrSys_, tmrRefresh_, tmrReconn_;
    int refreshSeconds_ = 0;
    std::unique_ptr<TDepthFill> depthFill_;
    std::unique_ptr<TEntryPreferenceDialogs> entryDialogs_;
    std::unique_ptr<TPricePagesHost> pricePages_;
    std::unique_ptr<TQueryPagesHost> queryPages_;
    std::unique_ptr<TWindowMenus> windowMenus_;
    std::unique_ptr<TAccountSecurityHost> accountSecurity_;
    std::unique_ptr<TLayoutNotices> layoutNotices_;
};
