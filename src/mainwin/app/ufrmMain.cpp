/*
 * Builds the main window with its hosts, drives the steps after the login and takes the parts down
 * again in order. InitMainWindow makes the communication side, the grids and the hosts and joins
 * them with small functions. RunLogin posts the first step message, and DoLoginStep then runs one
 * step per message through account set-up, showing the window and the start queries. Later, data
 * from the communication side enters through the interface methods, which mostly pass it to a
 * host. Closing sets ending_, which holds back steps and timers, and the destructor runs the
 * shutdown.
 */
#include "ufrmMain.h"

#include "AccountSecurityHost.h"
#include "AccountDialogsHost.h"
#include "AccountServicesHost.h"
#include "AutoCodeHook.h"
#include "CompactWindowHost.h"
#include "EntryPanelHost.h"
#include "GridStyleHost.h"
#include "HelpMenus.h"
#include "LayoutNotices.h"
#include "MenuHotkeyHost.h"
#include "StartupProgress.h"
#include "SystemMessages.h"
#include "WatchListEditorHost.h"
#include "MainMenus.h"
#include "ModuleWindowHost.h"
#include "OrderBookWiring.h"
#include "ParkedOrders.h"
#include "PositionOperationsHost.h"
#include "PricePagesHost.h"
#include "QueryPagesHost.h"
#include "ConditionPluginHost.h"
#include "DepthFill.h"
#include "EntryPreferenceDialogs.h"
#include "EntryPanelPlacement.h"
#include "QueryRefreshHost.h"
#include "QuoteHandover.h"
#include "ReturnHandover.h"
#include "TradeQueries.h"
#include "VersionCheck.h"
#include "WindowMenus.h"

#include "comm/SiteList.h"
#include "comm/WindowMessages.h"
#include "comm/uCommThread.h"
#include "comm/uFuturesK3Comm.h"
#include "comm/uHqCache.h"
#include "comm/uRCTradeProc.h"
#include "comm/uReconnect.h"
#include "comm/uSiteSwitch.h"
#include "comm/uThreadRefresh.h"
#include "dialogs/uPriceLinkDefaults.h"
#include "dialogs/uSoundManager.h"
#include "foundation/md5.h"
#include "foundation/uSDK.h"
#include "foundation/uTranslation.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"
#include "login/ProxySettings.h"
#include "login/ufrmCA.h"
#include "login/ufrmCommConfig.h"
#include "login/ufrmLock.h"
#include "login/ufrmLogin.h"
#include "login/ufrmTestSpeed.h"
#include "mainwin/EntrustPlacer.h"
#include "mainwin/EntryPanel.h"
#include "mainwin/IdleInputFilter.h"
#include "mainwin/LinkIcons.h"
#include "mainwin/OperatorPreferences.h"
#include "mainwin/OrderBook.h"
#include "mainwin/OrderSounds.h"
#include "mainwin/PriceSubscriptions.h"
#include "mainwin/QueryRefresh.h"
#include "mainwin/ShutdownOrder.h"
#include "mainwin/SiteMenu.h"
#include "mainwin/Sound.h"
#include "mainwin/StatusLine.h"
#include "mainwin/SystemTimerTasks.h"
#include "mainwin/TradeConnection.h"
#include "mainwin/TrayIcon.h"
#include "mainwin/WatchLists.h"
#include "mainwin/WindowLayout.h"
#include "mainwin/uFrameLevelPrice.h"
#include "mainwin/uFundGrid.h"
#include "mainwin/uRCCommnGrid.h"
#include "mainwin/uRCPriceGrid.h"
#include "platform/IniFile.h"
#include "plugins/ConditionPlugins.h"
#include "plugins/ModulePlugins.h"
#include "plugins/IPluginBus.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"

#include <QApplication>
#include <cmath>
#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QContextMenuEvent>
#include <QMenu>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace {

// The stored caption until the login replaces it.
const QString kDefaultCaption = QStringLiteral("Corvane期货网上交易");
// Counted in ticks of tmrRefresh_, which is set to 1000 ms and started again after its work, so
// the real gap is 15 seconds or a little more.
constexpr int kRefreshEverySeconds = 15;

// Paths are built as folder + "/name", so a slash at the end would be doubled. "C:/Client//"
// becomes "C:/Client", while a lone "/" is kept, as an empty text would no longer name the root.
QString withoutTrailingSlash(QString folder) {
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// mkpath also succeeds when the folder is there already, so an exception means it could not be
// made. It leaves the constructor and is caught in main(), which shows the path and ends with code
// 1.
void makeFolder(const QString& path) {
    if (!QDir().mkpath(path))
        throw TStartupError(path);
}

} // namespace

// close_ is built from options_.StartProgram, so options_ must stay declared before it in the
// class. InitMainWindow can throw TStartupError; in that case the destructor does not run, and
// with it no shutdown step.
TfrmMain::TfrmMain(TMainWindowOptions options) : options_(std::move(options)), close_(options_.StartProgram) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kDefaultCaption);
    InitMainWindow();
}

// shutdownPending_ is cleared before the work starts, so the shutdown steps run at most once. The
// work is done here, while the members still exist; main() reaches this through window.reset()
// after the event loop has ended.
TfrmMain::~TfrmMain() {
    if (shutdownPending_) {
        shutdownPending_ = false;
        if (tray_)
            tray_->Remove();
        // A destructor is noexcept by default, so an exception leaving it would end the process on
        // the spot, before the filters are removed and the members are destroyed.
        try {
            ShutdownMainWindow();
        } catch (...) {
            // The shutdown goes on whatever one of its parts threw.
        }
    }
    // Both filters sit on the application and would still see events while the members go. The
    // idle filter calls into sysTasks_, so it is taken off first.
    if (idleFilter_)
        qApp->removeEventFilter(idleFilter_.get());
    if (autoCodeHook_)
        qApp->removeEventFilter(autoCodeHook_.get());
}

// The order of construction matters. References in a Parts structure, such as *comm_ or *refresh_,
// are bound at once and need an object that exists. The lambdas look the member up when they are
// called, so they may name objects made further down or only in the account set-up, such as
// entryPanel_, queryGrid_ and prefsFile_; those functions return null until then.
void TfrmMain::InitMainWindow() {
    hqCache_ = std::make_unique<THqCache>();
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    QApplication::setFont(font);
    // Closing asks nothing during the login and the set-up. ShowMainWindowStep turns the question
    // on once the window shows.
    close_.SetAskOnClose(false);
    unifiedAuthDone_ = false;

    programPath_ = options_.ProgramPath.isEmpty() ? QCoreApplication::applicationFilePath() : options_.ProgramPath;
    programFolder_ = withoutTrailingSlash(
        options_.ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() : options_.ProgramFolder);
    exeVersion_ = TToolKit::GetFileVersion(programPath_);
    // Without its log folder the program could not say what went wrong later.
    makeFolder(programFolder_ + QStringLiteral("/Log"));

    frame_ = std::make_unique<TMainFrame>(*this);
    menus_ = new TMainMenus(*this);

    // The window itself implements most of these interfaces. Their methods stand in the sections
    // further down, and the communication side knows the window through them alone.
    TClientSinks sinks;
    sinks.link = this;
    sinks.handover = this;
    sinks.window = this;
    sinks.panel = &panel_;
    sinks.grids = this;
    sinks.login = this;
    sinks.switchWindow = this;
    sinks.stepReceiver = this;
    sinks.account = this;
    sinks.makePlugins = [this](TCommRouting& routing) -> IPluginBridges* {
        pluginHost_ = std::make_unique<TModuleWindowHost>(*this);
        return pluginHost_->MakePlugins(routing);
    };
    // The account folder and the proxy are passed as functions because neither is known yet:
    // proxy_ is read in LoadServerConfig below, and accountFolder_ stays empty until AccountSetup.
    comm_ = std::make_unique<TClientComm>(
        sinks, programFolder_, exeVersion_, [this] { return accountFolder_; }, [this] { return proxy_; });
    WriteLog(0, QStringLiteral("程序启动"));

    statusLine_ = std::make_unique<TStatusLine>(
        frame_->pnlReturnMsg, frame_->pnlEntrustHint, [this](int kind, const QString& text) { WriteLog(kind, text); },
        [this] { return preferences_.ShowErrorMsg; });
    linkIcons_ = std::make_unique<TLinkIcons>(comm_->routing.Links, frame_->imgNet, frame_->imgInfoNet,
                                              TMainFrame::LinkUpPicture(), TMainFrame::LinkDownPicture());
    // The trade link is up from the login on; the push link comes up in the account set-up.
    frame_->imgNet->setPixmap(TMainFrame::LinkUpPicture());
    frame_->imgInfoNet->setPixmap(TMainFrame::LinkDownPicture());
    frame_->imgNet->setToolTip(QStringLiteral("交易网络通讯"));
    frame_->imgInfoNet->setToolTip(QStringLiteral("主推网络通讯"));
    frame_->pnlChangeSite->setToolTip(QStringLiteral("双击切换站点"));

    const QString clientIni = programFolder_ + QStringLiteral("/Client.ini");
    // A missing Client.ini is made as an empty file before the site menu and LoadServerConfig read
    // it. The test for existence is essential, since opening with WriteOnly would cut an existing
    // file to nothing.
    if (!QFile::exists(clientIni)) {
        QFile empty(clientIni);
        empty.open(QIODevice::WriteOnly);
    }
    siteMenu_ = new TSiteMenu(
        clientIni,
        [this](const TServerItem& site, int index) { return comm_->SiteSwitch().RequestSwitch(site, index); },
        [this](TLinkKind link) { return IsLinkUp(link); }, this);
    connect(siteMenu_, &TSiteMenu::CommConfigRequested, this, &TfrmMain::CommConfigItemClick);
    connect(siteMenu_, &TSiteMenu::SpeedTestRequested, this, &TfrmMain::TestSpeedItemClick);
    LoadServerConfig();
    // A QLabel has no signals for a double click or a context menu, so the window watches these
    // three labels in eventFilter.
    for (QLabel* panel : {frame_->imgNet, frame_->imgInfoNet, frame_->pnlChangeSite})
        panel->installEventFilter(this);

    frame_->LevelPrice->Reset();
    comm_->session.updateOperator([](TROperator& op) {
        op.Reserved94 = true;
        op.MacAddress = TToolKit::GetMacAddress(QString());
    });
    makeFolder(programFolder_ + QStringLiteral("/res"));

    priceGrid_ = std::make_unique<TRCPriceGrid>(hqCache_.get());
    for (int page = 0; page < TMainFrame::kPricePages; ++page)
        priceGrid_->SetGrid(page, frame_->PriceGrids[page]);
    priceGrid_->SetActivePage(frame_->pcPrice->currentIndex());
    priceGrid_->Frame = frame_->LevelPrice;
    quotes_ = std::make_unique<TQuoteHandover>(*hqCache_, *priceGrid_, frame_->LevelPrice);
    refreshHost_ = std::make_unique<TQueryRefreshHost>(*this);
    // Started before TQueryRefresh receives it as its clock, because elapsed() gives no defined
    // value on a timer that was never started.
    monotonic_.start();
    refresh_ = std::make_unique<TQueryRefresh>(comm_->session, [this] { return comm_->Trade(); }, *refreshHost_,
                                               [this] { return monotonic_.elapsed(); });
    orderBook_ = std::make_unique<TOrderBookWiring>(TOrderBookWiring::Parts{
        *comm_, *frame_, *this, preferences_, [this] { return IsLinkUp(TLinkKind::Trade); },
        [this](const QString& cursor) { refresh_->QueryEntrust(cursor); },
        [this] { refresh_->QueryHold(TQueryRefresh::kFirstPage); }});
    // Takes the order book and the refresh by reference, so both are made above. The entry panel
    // and the query grid come through functions, since they appear only in BuildMainUI and
    // BuildEntryPanel can replace the panel.
    operations_ = std::make_unique<TPositionOperationsHost>(TPositionOperationsHost::Parts{
        *comm_, *frame_, *this, preferences_, orderBook_->Book(), *refresh_, [this] { return IsLinkUp(TLinkKind::Trade); },
        [this] { return entryPanel_.get(); }, [this] { return queryGrid_.get(); }, [this] { return plugins_.get(); },
        [this](const QString& code) {
            if (entryHost_)
                entryHost_->SelectPriceRow(code);
        },
        [this](const QString& positionRowText) { return pluginHost_->PositionRowDoubleClicked(positionRowText); }});
    // Order and trade returns touch grids, panel, queries, plug-ins and sounds, which are all
    // handed in as functions. orderSounds_ is made further down; its lambda reads the member when
    // a return arrives, not now.
    returns_ = std::make_unique<TReturnHandover>(TReturnHandover::Parts{
        preferences_, [this] { return ActiveTradePage(); },
        [this](int page) { return frame_->TradePages[std::size_t(page)].Grid; },
        [this] { return entryPanel_.get(); }, [this] { return comm_->session.contractLines(); },
        [this] { return IsLinkUp(TLinkKind::Trade); }, [this] { return preferences_.EntrustShowHold; },
        [this] { return comm_->session.operatorRecord().FundHold; },
        [this] { return modules_->RealPL().Loaded(); }, [this] { pluginHost_->PositionsChanged(); },
        [this](int kind, const QString& text) { ShowHintMsg(kind, text); },
        [this](const QByteArray& r) { operations_->HandOverEntrustReturn(r); },
        [this](const QByteArray& r) { operations_->HandOverBusinessReturn(r); },
        [this] { comm_->RefreshThread().Request(); },
        [this](const QString& cursor) { refresh_->QueryEntrust(cursor); },
        [this](const QString& cursor) { refresh_->QueryBusiness(cursor); },
        [this] { refresh_->QueryHold(TQueryRefresh::kFirstPage); }, [this] { refresh_->QueryFund(); },
        [this](QChar status) { orderSounds_->PlayStatusSound(status); }});
    queries_ = std::make_unique<TTradeQueries>([this] { return refresh_->FillQueryHeader(); }, comm_->session,
                                               [this] { return comm_->Trade(); });
    parked_ = std::make_unique<TParkedOrders>(TParkedOrders::Parts{
        *comm_, *frame_, *this, preferences_, [this] { return entryPanel_.get(); },
        [this] { return IsLinkUp(TLinkKind::Trade); }, *menus_, this});
    compact_ = std::make_unique<TCompactWindowHost>(TCompactWindowHost::Parts{
        *this, *comm_, *menus_, [this] { return entryPanel_.get(); }, [this] { return entryHost_.get(); },
        [this] { return prefsFile_.get(); }, [this] { return accountFolder_; },
        [this] { refresh_->RefreshCurrentPage(); },
        [this] { return tray_ && tray_->HideOnMinimize(preferences_.MiniToTray); }});
    accountServices_ = std::make_unique<TAccountServicesHost>(TAccountServicesHost::Parts{
        *comm_, *frame_, *this, programFolder_, [this] { return IsLinkUp(TLinkKind::Trade); },
        [this] { return accountFolder_; }, [this] { return prefsFile_ ? prefsFile_->Path() : QString(); },
        [this] { return queryGrid_.get(); }, [this] { return refresh_->FillQueryHeader(); },
        [this] { return refresh_->CheckQueryRate(); }, [this] { refresh_->QueryFund(); },
        [this](int kind, const QString& text) { ShowReturnMsg(kind, text); }, [this] { PostNextStep(); },
        [this](const QString& status) { return TOrderBook::StatusColor(preferences_.StatusColours, status); },
        [this] { return comm_->routing.AgentOrdering.load(); }});
    priceSubscriptions_ = std::make_unique<TPriceSubscriptions>(
        comm_->subscriptions, [this] { return comm_->Push(); }, [this] { return IsLinkUp(TLinkKind::Push); });
    // The depth frame follows the contract of the chosen price row.
    for (int page = 0; page < TRCPriceGrid::kArbiPage; ++page) {
        // The grid's own row: the view's rows do not count the header row.
        TGridModel* grid = frame_->PriceGrids[page];
        // The loop stops before the combination page. Row 0 is the header, and a row without a
        // code names no contract; in both cases the depth frame keeps what it shows.
        connect(grid, &TGridModel::currentRowChanged, this, [this, grid](int row) {
            const QString code = grid->CellByName(QStringLiteral("Code"), row).trimmed();
            if (code.isEmpty() || row < 1)
                return;
            ShowInDepthFrame(code);
        });
    }
    // loggedIn_ is set when the login dialog ends with OK. Page changes before that, while the
    // window is being put together, must not start queries.
    connect(frame_->pcTrade, &QTabWidget::currentChanged, this, [this] {
        if (loggedIn_)
            refresh_->PageChanged();
    });

    // A sound object supplied in the options takes the place of the multimedia one. It is made
    // before the order sounds, the sound manager and the price pages because they hold a reference
    // to it.
    sound_ = options_.MakeSound ? options_.MakeSound() : std::make_unique<MultimediaSound>();
    orderSounds_ = std::make_unique<TOrderSounds>(*sound_, SystemTickClock());
    soundManager_ = std::make_unique<TSoundManager>(*sound_, SystemTickClock(), programFolder_);
    pricePages_ = std::make_unique<TPricePagesHost>(*this, preferences_, *priceSubscriptions_, *sound_);
    queryPages_ = std::make_unique<TQueryPagesHost>(TQueryPagesHost::Parts{
        *frame_, *refresh_, *orderBook_, preferences_, [this] { return prefsFile_.get(); },
        [this] { return queryGrid_.get(); }, [] { return LType() == kEnglishLType; }, {}});
    operations_->AddItemsTo(*queryPages_->Popup());
    queryPages_->ItemState = [this](QueryGridMenus::State& state) { operations_->FillMenuState(state); };
    windowMenus_ = std::make_unique<TWindowMenus>(TWindowMenus::Parts{
        *this, *frame_, *menus_, *refresh_, programFolder_, [this] { return prefsFile_.get(); },
        [this](bool onTop) {
            // The operator record is the place where the dialogs look up the on-top state, through
            // the onTop function made below. It is updated before the plug-ins are told.
            comm_->session.updateOperator([onTop](TROperator& op) { op.OnTop = onTop; });
            plugins_->OnTopChanged(onTop);
            modules_->OnTopChanged(onTop);
        },
        [this] {
            // close() runs closeEvent at once, but main() ties Closed to quit() with a queued
            // connection. RestartProgram is thus still reached before the event loop ends. Without
            // switching the question off, the user would be asked again about leaving.
            close_.SetAskOnClose(false);
            close();
            close_.RestartProgram(programPath_);
        }});
    accountSecurity_ = std::make_unique<TAccountSecurityHost>(
        TAccountSecurityHost::Parts{*comm_, *this, [this] { return IsLinkUp(TLinkKind::Trade); }});
    layoutNotices_ = std::make_unique<TLayoutNotices>(TLayoutNotices::Parts{
        *this, *frame_->pcPrice, *frame_->pnlCenter, *windowMenus_, [this] { pluginHost_->WindowLayoutChanged(); },
        [this] { pluginHost_->CentrePanelResized(); }});

    // The timer tasks reach the window through these functions alone. sysMsg_ and lock_ are made
    // later in this method; that works because tmrSys_, which drives the tasks, starts only after
    // the push connection attempt in BuildMainUI.
    TSystemTimerHooks hooks;
    hooks.ShowClock = [this](const QString& text) { ShowExchangeClock(text); };
    hooks.ScanPendingOperations = [this] { operations_->ScanPendingOperations(); };
    hooks.PopupNotice = [this](const QString& entry) { sysMsg_->PopupNotice(entry); };
    hooks.WriteLog = [this](int kind, const QString& text) { WriteLog(kind, text); };
    // The lock opens outside the timer's task, so the clock, the notices and the pending
    // operations keep running while it shows.
    hooks.RequestLock = [this] { lock_->RequestLock(); };
    hooks.HintTick = [this] { statusLine_->HintTick(); };
    hooks.ClockOffsets = [this] { return comm_->session.clockOffsets(); };
    sysTasks_ = std::make_unique<TSystemTimerTasks>(SystemCommClock(), comm_->routing.Notices, hooks);
    // Installed on the application rather than on this window, so that input in dialogs and other
    // windows of the program resets the idle time for the automatic lock as well.
    idleFilter_ = std::make_unique<TIdleInputFilter>([this] { sysTasks_->ResetIdle(); });
    qApp->installEventFilter(idleFilter_.get());
    autoCodeHook_ = std::make_unique<TAutoCodeHook>(this);
    qApp->installEventFilter(autoCodeHook_.get());

    // The digest is worked out from the login information at the moment the lock asks for it. At
    // this point nobody has logged in, so a value taken now would be useless.
    lock_ = std::make_unique<TScreenLock>(*this, [this] {
        return LockDigestOf(fieldText(comm_->session.loginInfo().Password));
    });
    // A refused unlock ends the program.
    connect(lock_.get(), &TScreenLock::EndRequested, this, [this] { EndProgram(); });

    // None of the timers starts here. Their handlers stop the timer first and start it again at
    // the end, so a task that takes long, or that opens a dialog with its own event loop, is not
    // entered a second time.
    tmrSys_.setInterval(TSystemTimerTasks::kIntervalMs);
    tmrRefresh_.setInterval(1000);
    tmrReconn_.setInterval(2000);
    connect(&tmrSys_, &QTimer::timeout, this, &TfrmMain::tmrSysTimer);
    connect(&tmrRefresh_, &QTimer::timeout, this, &TfrmMain::tmrRefreshTimer);
    connect(&tmrReconn_, &QTimer::timeout, this, &TfrmMain::tmrReconnTimer);

    // A missing or unreadable picture gives a null icon. The built-in link picture steps in, so
    // that the window and the tray have an icon in either case.
    QIcon icon(QPixmap(programFolder_ + QStringLiteral("/res/MAINICON.png")));
    if (icon.isNull())
        icon = QIcon(TMainFrame::LinkUpPicture());
    setWindowIcon(icon);
    if (options_.TrayWanted) {
        tray_ = new TTrayIcon(icon, [this] { return lock_->IsLocked(); }, options_.TrayAvailable, this);
        tray_->SetCaption(Caption());
        connect(tray_, &TTrayIcon::ShowWindowRequested, this, [this] {
            // When the compact window was the one sent to the tray, it comes back by itself and
            // the main window stays hidden.
            if (compact_->RestoreFromTray())
                return;
            showNormal();
            raise();
            activateWindow();
        });
        connect(tray_, &TTrayIcon::QuitRequested, this, [this] {
            // The window's own exit question is switched off, so that it does not follow the
            // tray's.
            close_.SetAskOnClose(false);
            close();
        });
        IniFile ini(clientIni);
        // The caption in Client.ini wins over the one in the operator record, which serves as the
        // default. At most 63 characters go to the tray.
        tray_->Add(ini.readString("Param", "Caption", comm_->session.operatorRecord().Caption).left(63));
    }
    depthFill_ = std::make_unique<TDepthFill>(TDepthFill::Parts{
        *frame_, comm_->routing, preferences_, [this] { return entryPanel_.get(); },
        [this](const QString& text) { return pluginHost_->DepthRowClicked(text); }});
    entryDialogs_ = std::make_unique<TEntryPreferenceDialogs>(TEntryPreferenceDialogs::Parts{
        *this, *comm_, preferences_, *soundManager_, *sound_, programFolder_, [this] { return accountFolder_; },
        [this] { return prefsFile_.get(); }, [this] { return entryPanel_.get(); },
        [this] { return entryHost_.get(); }, [this] { return plugins_.get(); },
        [this] {
            // Settings accepted while the client runs must be passed on to the parts that keep
            // copies of them. BuildMainUI does the same at the start, so a newly copied preference
            // needs a line in both places, or it takes effect only after the next login. The query
            // grid and the entry panel are tested because they may not exist yet.
            orderSounds_->SetSettings(OrderSoundSettingsOf(preferences_));
            priceGrid_->UseHQFlash = preferences_.UseHQFlash;
            priceGrid_->FlashShowTime = preferences_.FlashShowTime;
            sysTasks_->SetAutoLock(preferences_.UseAutoLock, preferences_.AutoLockTime);
            SetMainCaption(comm_->session.operatorRecord().ClientName);
            SetAppTitle(comm_->session.operatorRecord().ClientName);
            orderBook_->ApplyPreferences();
            if (queryGrid_)
                queryGrid_->FShowTotalHolds = preferences_.ShowTotalHolds;
            if (entryPanel_) {
                ArrangeEntrustPanel(*frame_, *entryPanel_, preferences_.EntrustStyle == 0);
                pluginHost_->EntryLayoutApplied();
            }
        },
        [this] { pluginHost_->SettingsAccepted(); },
        [this](bool products) { pluginHost_->ShortcutsChanged(!products); },
        [this] { modules_->Host().Refresh(); }});
    // Both values change during a run: the on-top state by menu, the folder in AccountSetup. The
    // hosts get functions so that they read the state of the moment when they open a dialog.
    const auto onTop = [this] { return comm_->session.operatorRecord().OnTop; };
    const auto accountFolder = [this] { return accountFolder_; };
    sysMsg_ = std::make_unique<TSystemMessages>(
        TSystemMessages::Parts{*this, comm_->session, accountFolder, [this] { PostNextStep(); }, frame_->imgSysMsg});
    progress_ = std::make_unique<TStartupProgress>(*this);
    helpMenus_ = std::make_unique<THelpMenus>(THelpMenus::Parts{
        *this, programFolder_, programPath_, onTop, options_.OpenUrl, [this] { StartUpdater(); }});
    watchListEditor_ = std::make_unique<TWatchListEditorHost>(TWatchListEditorHost::Parts{
        *this, comm_->session, accountFolder, [this] { return comm_->Trade(); },
        [this] { return refresh_->FillQueryHeader(); },
        [this](bool combinations) {
            pricePages_->LoadWatchList(combinations ? TWatchLists::kCombinations : TWatchLists::kContracts);
        },
        onTop});
    // The style host needs the login's flags for the fund grid, but they are known only after the
    // login, so they are fetched by a function. When styles change, the order book takes its
    // colours again and the plug-ins are told.
    gridStyles_ = std::make_unique<TGridStyleHost>(TGridStyleHost::Parts{
        *this, *frame_, *priceGrid_, preferences_, [this] { return prefsFile_.get(); }, accountFolder,
        [this] { return comm_->TradeConnection().LoginOptions().CommFlags; }, onTop,
        [this] {
            orderBook_->ApplyPreferences();
            pluginHost_->StatusColoursChanged();
        }});
    // Grid lines and highlighting changed in the style editor: the price pages follow.
    connect(gridStyles_.get(), &TGridStyleHost::PriceSwitchesChanged, this, [this] { pricePages_->ApplyPreferences(); });
    // "外观自定义" on the grids' popups: the query popup's grid, the price page shown.
    gridStyles_->AddStyleConfigItem(*queryPages_->Popup(), TGridStyleHost::TPopup::QueryGrids, [this] {
        return queryPages_->PopupGrid() ? queryPages_->PopupGrid()->Name() : QString();
    });
    gridStyles_->AddStyleConfigItem(*pricePages_->Popup(), TGridStyleHost::TPopup::PriceGrids, [this] {
        const int page = frame_->pcPrice->currentIndex();
        return page >= 0 && page < TMainFrame::kPricePages ? frame_->PriceGrids[page]->Name() : QString();
    });
    menuHotkeys_ = std::make_unique<TMenuHotkeyHost>(TMenuHotkeyHost::Parts{*this, *menus_, accountFolder, onTop});
    BindMenus();
}

// Comes last in InitMainWindow, because the hosts bind their own items and have to exist by then.
// Items that belong to no host are bound here directly; their handlers look up the host on each
// click.
void TfrmMain::BindMenus() {
    menus_->Bind(QStringLiteral("mnuFlash"), [this] {
        // The plug-in side is asked first. If it reports that it has done the refresh, the
        // client's own F5 is left out, so one key press does not refresh twice.
        if (!pluginHost_->Refresh())
            refresh_->F5();
    });
    compact_->BindMenus();
    entryDialogs_->Bind(*menus_);
    windowMenus_->Bind({pricePages_->OnTopItem(), queryPages_->OnTopItem()});
    menus_->Bind(QStringLiteral("NWithDraw"), [this] { orderBook_->CancelMarked(); });
    menus_->Bind(QStringLiteral("mniNWithDrawAll"), [this] { orderBook_->CancelAll(); });
    menus_->Bind(QStringLiteral("mnuChangePass"), [this] { accountSecurity_->ChangePassword(); });
    menus_->Bind(QStringLiteral("mnuSetIdentityInfo"), [this] { accountSecurity_->SetIdentityInfo(); });
    accountServices_->BindMenus(*menus_);
    helpMenus_->Bind(*menus_);
    watchListEditor_->Bind(*menus_);
    menuHotkeys_->Bind();
    menus_->Bind(QStringLiteral("NShowSysMsg"), [this] {
        if (isVisible())
            sysMsg_->ShowSysMsgWindow(0);
    });
    menus_->Bind(QStringLiteral("NLockScreen"), [this] { LockScreen(); });
    menus_->Bind(QStringLiteral("mniNExit"), [this] { close(); });
    pluginHost_->BindMenus(*menus_);
}

// The operator record has no caption until the login fills it; the built-in one serves until then,
// also for the exit question in closeEvent.
QString TfrmMain::Caption() const {
    const QString caption = comm_->session.operatorRecord().Caption;
    return caption.isEmpty() ? kDefaultCaption : caption;
}

// ---- login and steps --------------------------------------------------------------------

bool TfrmMain::RunLogin() {
    TfrmLogin dialog(*this);
    dialog.SelectLastServer();
    dialog.LoadBackgroundPicture(programFolder_ + QStringLiteral("/res/Login.jpg"));
    // The flag brackets exactly the time the dialog runs, and it is cleared before the result is
    // looked at, so a cancelled login does not leave it set.
    comm_->routing.LoginDialogOpen = true;
    const int result = DialogRunner::instance().run(dialog);
    comm_->routing.LoginDialogOpen = false;
    loggedIn_ = result == QDialog::Accepted;
    if (!loggedIn_)
        return false;
    // The dialog is destroyed when this method returns, so the session must not go on sending
    // login results to it. From now on they reach this window, where event() swallows them.
    comm_->session.setLoginResultReceiver(this);
    // The first step is posted instead of called. It runs when main() has entered the event loop
    // and has already tied Closed to the end of the program, which a failing step relies on.
    PostWindowMessage(this, WM_LOGIN_STEP, 100);
    return true;
}

// Handles the window messages that other parts post to this window. Step and completion messages
// are acted on only when they carry the fixed tag; without it they are swallowed with no effect.
// Events of other kinds go on to QMainWindow.
bool TfrmMain::event(QEvent* e) {
    if (e->type() == WindowMessageEvent::typeOf(WM_LOGIN_STEP)) {
        if (static_cast<WindowMessageEvent*>(e)->hasFixedTag())
            DoLoginStep();
        return true;
    }
    // Login results after the dialog closed are of no concern here.
    if (e->type() == WindowMessageEvent::typeOf(WM_LOGIN_RESULT))
        return true;
    // The code-completion notices go to the completion list, which the order panel owns.
    if (e->type() == WindowMessageEvent::typeOf(WM_AUTOCODE_MOVE) ||
        e->type() == WindowMessageEvent::typeOf(WM_AUTOCODE_CLICK)) {
        if (static_cast<WindowMessageEvent*>(e)->hasFixedTag())
            emit AutoCodeNotice(static_cast<WindowMessageEvent*>(e)->message());
        return true;
    }
    return QMainWindow::event(e);
}

// Keeps the step chain moving. A step must lead to exactly one call, from itself or from whoever
// handles its answer: with none the login set-up stands still, and with two the following step
// starts before its turn. As a message is posted, the calling step finishes first.
void TfrmMain::PostNextStep() {
    PostWindowMessage(this, WM_LOGIN_STEP, 0);
}

// Runs one step per message. The actions are set on the first call, while no step is done yet;
// later calls go straight to RunNext. The order of the SetAction calls does not set the order of
// the steps, which steps_ keeps. Messages still in the queue after EndProgram are dropped because
// ending_ is set.
void TfrmMain::DoLoginStep() {
    if (ending_ || steps_.Remaining().isEmpty())
        return;
    if (steps_.Done().isEmpty()) {
        TFuturesK3Comm* trade = nullptr;
        Q_UNUSED(trade);
        steps_.SetAction(QStringLiteral("105"), [this] { UnifiedAuthStep(); });
        steps_.SetAction(QStringLiteral("104"), [this] {
            VersionCheck();
            PostNextStep();
        });
        steps_.SetAction(QStringLiteral("100"), [this] { AccountSetup(); });
        steps_.SetAction(QStringLiteral("103"), [this] { ShowMainWindowStep(); });
        // This step does not wait for its answer. The next step is posted first but runs only
        // after this action returns, so the old contract lines are gone and the query is out
        // before the chain goes on. An empty position asks for the first page.
        steps_.SetAction(QStringLiteral("1510"), [this] {
            PostNextStep();
            comm_->session.clearContractLines();
            queries_->QueryBailInfo(QString());
        });
        // Wraps a request as a step. With a trade client the request is sent and the chain rests
        // until PostNextStep is called for the answer; without one no answer can come, so the
        // chain is moved on here. The request is captured by value because the action outlives
        // this call.
        const auto send = [this](std::function<void(TFuturesK3Comm&, const TLoginInfo&)> request) {
            return [this, request] {
                if (TFuturesK3Comm* trade = comm_->Trade())
                    request(*trade, comm_->session.loginInfo());
                else
                    PostNextStep();
            };
        };
        steps_.SetAction(QStringLiteral("1528"),
                         send([](TFuturesK3Comm& t, const TLoginInfo& l) { t.SendQueryExchangeTime(l); }));
        steps_.SetAction(QStringLiteral("1532"),
                         send([](TFuturesK3Comm& t, const TLoginInfo& l) { t.SendQueryCfmmcKey(l); }));
        steps_.SetAction(QStringLiteral("1500"), send([this](TFuturesK3Comm& t, const TLoginInfo& l) {
                             t.SendQueryTradeCode(l);
                             RefreshShownData();
                         }));
        steps_.SetAction(QStringLiteral("1060"), send([](TFuturesK3Comm& t, const TLoginInfo&) {
                             t.SendTerminalInfo(QLatin1Char('S'), QLatin1Char('I'), QStringLiteral("5.0std_login"));
                         }));
        steps_.SetAction(QStringLiteral("1535"),
                         send([](TFuturesK3Comm& t, const TLoginInfo& l) { t.SendQueryIdentityInfo(l); }));
        steps_.SetAction(QStringLiteral("1016"), [this] {
            if (comm_->Trade())
                queries_->QueryNotices();
            else
                PostNextStep();
        });
        steps_.SetAction(QStringLiteral("1521"), [this] { accountServices_->BillConfirmationStep(); });
    }
    steps_.RunNext();
    // Emitted in the same call that starts the last step, so the answer to that step may still be
    // on its way.
    if (steps_.Remaining().isEmpty())
        emit LoginStepsDone();
}

// Needs the site's switch, the account's right and a trade client together. If one is missing, the
// chain goes straight on. If the request is sent, nothing is posted here: OnUnifiedAuthReply or
// OnUnifiedAuthFail takes over.
void TfrmMain::UnifiedAuthStep() {
    const TROperator op = comm_->session.operatorRecord();
    TFuturesK3Comm* trade = comm_->Trade();
    if (op.UseUnifiedAuth && op.RightUnifiedAuth && trade) {
        trade->SendUnifiedAuth(comm_->session.loginInfo());
        return;
    }
    PostNextStep();
}

void TfrmMain::OnUnifiedAuthReply(TBizUnpacker& unpacker) {
    // Without a product to authenticate the chain goes on; the module posts it once done.
    if (!pluginHost_->StartUnifiedAuth(unpacker))
        PostNextStep();
}

// A refused authentication ends the run instead of posting the next step. The message box is
// modal, so the server's text can be read before the window closes.
void TfrmMain::OnUnifiedAuthFail(const QString& text) {
    QString reason = text;
    if (reason == QStringLiteral("请求不能成功转发！"))
        reason = QStringLiteral("请求不能成功转发！");
    PromptService::instance().error(
        QStringLiteral("统一认证失败,系统将自动退出!\r\n错误提示:") + reason, QStringLiteral("系统提示"));
    EndProgram();
}

void TfrmMain::VersionCheck() {
    const TROperator op = comm_->session.operatorRecord();
    const QString newest = version_check::NewestVersion(op.ServerVersionInfo);
    const bool current = version_check::ClientIsCurrent(exeVersion_, newest);
    const bool outdated = version_check::ComponentsOutdated(op.ComponentVersions, [this](const QString& file) {
        const QString path = programFolder_ + QLatin1Char('/') + file;
        return QFile::exists(path) ? TToolKit::GetFileVersion(path) : QString();
    });
    if (current && !outdated)
        return;
    switch (version_check::ActionFor(op.UpdateMode)) {
    case TUpdateAction::Inform:
        PromptService::instance().information(
            QStringLiteral("客户端程序已有最新版本发布!\r\n请尽快通过帮助菜单下的[在线升级]功能启动升级程序进行系统升级！"),
            QStringLiteral("系统提示"));
        break;
    case TUpdateAction::AskAndStart:
        if (PromptService::instance().question(QStringLiteral("客户端程序已有最新版本发布，是否现在进行在线升级？"),
                                               QStringLiteral("系统提示")))
            StartUpdater();
        break;
    case TUpdateAction::ForceAndQuit:
        PromptService::instance().warning(
            QStringLiteral("您当前使用的客户端版本太低，已不能正常使用，现将退出程序进行自动升级！\r\n"
                           "如果自动升级失败，请联系期货经纪公司或至期货公司网站手工下载安装最新版本程序！"),
            QStringLiteral("系统提示"));
        // The updater is started first, because EndProgram closes the window. The step that called
        // this method still posts the next step afterwards; DoLoginStep drops it, as ending_ is
        // set by then.
        StartUpdater();
        EndProgram();
        break;
    case TUpdateAction::None:
        break;
    }
}

// Prepares the account's own folder under the program folder and everything read from it, then
// builds the window's contents. A folder that cannot be made or a cancelled certificate dialog
// ends the program, and no next step is posted. On success BuildMainUI posts it.
void TfrmMain::AccountSetup() {
    const QString account = fieldText(comm_->session.loginInfo().FundAccount).trimmed();
    const QString folder = programFolder_ + QLatin1Char('/') + account;
    for (const QString& path : {folder, folder + QStringLiteral("/Log"), folder + QStringLiteral("/style")}) {
        if (!QDir().mkpath(path)) {
            // The program must never go on without the account's files.
            WriteLog(0, QStringLiteral("未知系统错误:") + path);
            PromptService::instance().error(path, QStringLiteral("系统提示"));
            EndProgram();
            return;
        }
    }
    // Set only when the three folders exist. A non-empty accountFolder_ therefore means that the
    // account's files can be read and written; the shutdown uses this to decide about the
    // account's steps.
    accountFolder_ = folder;
    comm_->Threads().SetAccountLogFolder(accountFolder_);

    const TROperator op = comm_->session.operatorRecord();
    // Made before the certificate dialog, which needs the path of the file. Nothing has been
    // loaded from it yet; that happens in BuildMainUI.
    prefsFile_ = std::make_unique<TPreferencesFile>(accountFolder_, programFolder_);
    if (op.UseCA) {
        TfrmCA dialog(programFolder_, prefsFile_->Path(), account, op.ClientName);
        // Cancelling here leaves a preferences file object but no query grid and no entry panel.
        // The shutdown has to cope with this half-built state, which is why it looks at what
        // exists.
        if (DialogRunner::instance().run(dialog) != QDialog::Accepted) {
            EndProgram();
            return;
        }
        const QString password = dialog.Password().trimmed();
        comm_->session.updateOperator([&](TROperator& o) { o.CAPassword = password; });
    }
    BuildMainUI();
}

// Fills the window for the account. Preferences are loaded early because the parts after them take
// their settings from preferences_, and the entry panel, parked orders and query grid also need
// the account folder. The last part waits for the push connection attempt and runs in its
// callback, so the method returns before the set-up is finished.
void TfrmMain::BuildMainUI() {
    progress_->Show();
    // A new account starts with a copy of the default settings. The copy must be in place before
    // ReadWindowLayout, the first reader of the file.
    if (!QFile::exists(prefsFile_->Path()))
        prefsFile_->CopyDefaultSettings();
    const TROperator op = comm_->session.operatorRecord();
    const TWindowLayout layout = ReadWindowLayout(*prefsFile_, op.RightQuote);
    // The geometry is set before the maximised state, so that it remains the size the window
    // returns to later. The split below is worked out from height() and needs it as well.
    setGeometry(PlaceMainWindowOnScreens(layout));
    if (!layout.SizeStored)
        setWindowState(windowState() | Qt::WindowMaximized); // a new account's first window takes the screen
    // Price pages, the one-row order strip (hidden until that style is chosen), trade pages.
    frame_->Split->setSizes(MainSplitSizes(layout, height()));
    frame_->LimitPriceHeight(!comm_->TradeConnection().LoginOptions().PriceHeightNoLimit);
    progress_->Stage(0);

    preferences_ = prefsFile_->LoadPreferences();
    // op above is a copy taken before this update, so it does not carry the preferences written
    // here. Code below reads login values from op and preferences from preferences_. The push
    // callback runs later and fetches the record anew.
    comm_->session.updateOperator([this](TROperator& o) { CopyPreferencesToOperator(preferences_, o); });
    orderSounds_->SetSettings(OrderSoundSettingsOf(preferences_));
    soundManager_->SetAccountFolder(accountFolder_);
    soundManager_->LoadSounds();
    priceGrid_->UseHQFlash = preferences_.UseHQFlash;
    priceGrid_->FlashShowTime = preferences_.FlashShowTime;
    priceGrid_->UseQuotationNet = preferences_.UseQuotationNet;
    priceGrid_->RiskRatioInverted = op.RiskRatioInverted;
    sysTasks_->SetAutoLock(preferences_.UseAutoLock, preferences_.AutoLockTime);
    progress_->Stage(1);
    SetMainCaption(op.ClientName);
    SetAppTitle(op.ClientName);
    orderBook_->ApplyPreferences();
    accountServices_->ApplyLogin({op.RightBankTransfer, comm_->TradeConnection().LoginOptions().TransferRemark,
                                  comm_->TradeConnection().LoginOptions().CommFlags[3], op.ShowPreService,
                                  op.ShowQueryHisData, op.RightAgentTrade && op.ShowSetProxy});
    operations_->ApplyPreferences();
    BuildEntryPanel();
    parked_->Start(accountFolder_);
    compact_->LoadPosition(layout.MiniX, layout.MiniY);
    pricePages_->ApplyPreferences();
    windowMenus_->ApplyView(layout.ShowPrice, preferences_.ShowStatus);
    windowMenus_->ApplyBars(preferences_.ShowInfoHint, preferences_.ShowToolBar, preferences_.LockToolBar);

    // Until this point the functions that hand out queryGrid_ return null, and FillGrid drops
    // answers for the pages. The grid logic asks the session for the contract lines whenever it
    // needs them, since they arrive later.
    queryGrid_ = std::make_unique<TRCCommnGrid>([this] { return comm_->session.contractLines(); });
    queryGrid_->FAccountDir = accountFolder_;
    queryGrid_->FShowTotalHolds = preferences_.ShowTotalHolds;
    queryGrid_->RiskRatioInverted = op.RiskRatioInverted;
    // Each grid is set up and then registered under its DispatchNo, the number that FillGrid
    // receives with an answer. A grid that is not registered would stay empty. The fund page has
    // rows with fixed labels, so it takes a set-up of its own.
    for (const TQueryPage& page : frame_->TradePages) {
        if (page.DispatchNo == GridFill::Fund) {
            TFundGrid::SetUp(*page.Grid);
            TFundGrid::SetFundLabels(*page.Grid, comm_->TradeConnection().LoginOptions().CommFlags,
                                     op.RiskRatioInverted);
        } else {
            TRCCommnGrid::SetUpGrid(*page.Grid);
        }
        queryGrid_->SetGrid(page.DispatchNo, page.Grid);
    }
    TRCCommnGrid::SetUpGrid(*frame_->FlowPage.Grid);
    queryGrid_->SetGrid(frame_->FlowPage.DispatchNo, frame_->FlowPage.Grid);
    TRCCommnGrid::SetUpGrid(*frame_->HoldPanel.Grid);
    queryGrid_->SetGrid(frame_->HoldPanel.DispatchNo, frame_->HoldPanel.Grid);
    queryPages_->ApplyPreferences();

    // The account's watch lists on their price pages.
    const TWatchLists watchLists(accountFolder_);
    // Page 0 and the combination page come from the account's files. The pages between them are
    // filled from the server's contract list in ContractListLoaded.
    watchLists.Load(TWatchLists::kContracts, *priceGrid_, *frame_->PriceGrids[0]);
    watchLists.Load(TWatchLists::kCombinations, *priceGrid_, *frame_->PriceGrids[TRCPriceGrid::kArbiPage]);

    // Done before the push link is connected, so that the account and branch are known when
    // SubscribePushTopics asks for the account's topics.
    comm_->subscriptions.SetOwnAccount(fieldText(comm_->session.loginInfo().FundAccount).trimmed(), op.BranchNo);
    // The rest waits until the connection attempt is over, whether it succeeded or not; a push
    // server that does not answer must not stop the login steps. The system timer starts here, and
    // with it the clock, the notices and the idle lock.
    ConnectPushServer([this] {
        frame_->pcPrice->setTabVisible(TRCPriceGrid::kArbiPage, comm_->session.operatorRecord().RightCommEntrust);
        progress_->Stage(2);
        progress_->Stage(3);
        menus_->Action(QStringLiteral("mniNSelfArbiPriceSelect"))
            ->setVisible(comm_->session.operatorRecord().RightCommEntrust);
        gridStyles_->ApplyAllStyles();
        progress_->Stage(4);
        tmrSys_.start();
        PostNextStep();
    });
}

// The link is marked up before then() runs, so the code after it can rely on IsLinkUp. After a
// failed attempt the icon keeps its down picture and then() runs all the same.
void TfrmMain::ConnectPushServer(std::function<void()> then) {
    comm_->ConnectPush([this, then = std::move(then)](bool up) {
        if (up)
            LinkStateChanged(TLinkKind::Push, true);
        then();
    });
}

void TfrmMain::SubscribePushTopics() {
    if (TFuturesK3Comm* push = comm_->Push())
        comm_->subscriptions.SubscribeAccountTopics(*push);
}

// Shows the finished window and starts what needs it to be visible. The refresh count begins at 0,
// so the first automatic refresh comes after a full interval.
void TfrmMain::ShowMainWindowStep() {
    const TLoginInfo info = comm_->session.loginInfo();
    ShowSiteName(fieldText(info.SiteName));
    frame_->pcPrice->setCurrentIndex(1);
    frame_->pcTrade->setCurrentIndex(0);
    refreshSeconds_ = 0;
    tmrRefresh_.start();
    // The main window shows before the progress window goes, so that a window of the
    // client is on the screen at every moment.
    show();
    progress_->Close();
    // The tray's exit question carries the caption the login read from Client.ini.
    if (tray_)
        tray_->SetCaption(Caption());
    emit MainWindowShown();
    menuHotkeys_->LoadShortcuts();
    // The message waits in the queue while the rest of this method runs, unless something below
    // opens an event loop of its own; the next step could then start in between.
    PostNextStep();
    // The push link came up, if at all, before the window showed, and ConnectPushServer subscribes
    // nothing by itself. This is where the account's topics are asked for the first time.
    if (IsLinkUp(TLinkKind::Push))
        SubscribePushTopics();
    // From here on the window asks before it closes. Paths that must close without a question,
    // such as EndProgram, switch it off again first.
    close_.SetAskOnClose(true);
    if (entryPanel_) {
        entryPanel_->ApplyEntrustOrder();
        ArrangeEntrustPanel(*frame_, *entryPanel_, preferences_.EntrustStyle == 0);
    }
    // The plug-ins start after the window shows; a plug-in that fails stays off.
    pluginHost_->StartPlugins();
    if (comm_->TradeConnection().LoginOptions().NewVersionNotes)
        helpMenus_->ShowVersionNotes();
}

// Builds the order panel and the host it works through, replacing an earlier pair. The host comes
// first and receives completion list, default amounts and dialogs before the panel is made,
// because the panel keeps a reference to it and may use it while being built.
void TfrmMain::BuildEntryPanel() {
    FreeEntryPanel();
    TEntryPanelHost::Parts parts{*comm_,
                                 *frame_,
                                 *this,
                                 *priceSubscriptions_,
                                 preferences_,
                                 preferences_,
                                 *prefsFile_,
                                 [this] { return IsLinkUp(TLinkKind::Trade); },
                                 [this](const QString& code) { ShowInDepthFrame(code); }};
    entryHost_ = std::make_unique<TEntryPanelHost>(std::move(parts));
    entryHost_->SetCodeCompletion(&modules_->AutoCode());
    PriceLink::TDefaultAmountList amounts(accountFolder_);
    amounts.Load();
    entryHost_->SetPriceLinkLines(amounts.Lines());
    entryHost_->SetOperationDialogs(operations_.get(), [this] { return operations_->ReversalRunning(); });
    entryPanel_ = std::make_unique<TEntryPanel>(*entryHost_, false, frame_->pnlEntrust);
    entryPanel_->setObjectName(QStringLiteral("EntryPanel"));
    // The layout belongs to pnlEntrust and outlives the panel, so it is made once; a rebuilt panel
    // is added to the one already there. A second layout on the same widget would be rejected by
    // Qt.
    if (!frame_->pnlEntrust->layout()) {
        auto* layout = new QVBoxLayout(frame_->pnlEntrust);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    frame_->pnlEntrust->layout()->addWidget(entryPanel_.get());
    SetOrderPanel(entryPanel_.get());
}

// The pointer to the panel is withdrawn first, so nobody reaches it while it goes. The panel is
// destroyed before its host, to which it holds a reference. With nothing built, the resets do
// nothing, so the first build can call this too.
void TfrmMain::FreeEntryPanel() {
    SetOrderPanel(nullptr);
    entryPanel_.reset();
    entryHost_.reset();
}

// Leaves the frame alone when it already shows this contract; codes are compared without regard to
// case, so "cu2401" and "CU2401" are the same. A new contract gets its last known quote from the
// cache straight away; without one the frame waits for the next quote.
void TfrmMain::ShowInDepthFrame(const QString& code) {
    if (code.isEmpty() || frame_->LevelPrice->FCode().compare(code, Qt::CaseInsensitive) == 0)
        return;
    frame_->LevelPrice->SetCode(code);
    if (const auto quote = hqCache_->FindQuote(code))
        frame_->LevelPrice->ShowQuote(&*quote);
}

void TfrmMain::ContractListLoaded() {
    const QString file = accountFolder_ + QStringLiteral("/BailInfo.csv");
    // Pages 1 to 4 take their contracts from the account's BailInfo.csv, each with its page number
    // to choose by. The rows must be in the grids before SubscribeShownPrices, which asks for
    // prices of the visible ones.
    for (int page = 1; page <= 4; ++page)
        priceGrid_->LoadCodeList(*frame_->PriceGrids[page], page, file);
    SubscribeShownPrices();
    RefreshShownData();
    accountServices_->Dialogs().ContractListLoaded();
    pluginHost_->ContractListComplete();
}

// Subscribes only the page in front; the others would cost traffic for rows nobody sees. A tab
// widget without pages reports -1, which the range test stops before it is used as an index.
void TfrmMain::SubscribeShownPrices() {
    const int page = frame_->pcPrice->currentIndex();
    if (page >= 0 && page < TMainFrame::kPricePages)
        priceSubscriptions_->SubscribeVisible(*frame_->PriceGrids[page], page);
}

// ---- captions ---------------------------------------------------------------------------

void TfrmMain::SetMainCaption(const QString& clientName) {
    const QString version = TToolKit::GetFileVersion(programPath_);
    QString caption = comm_->session.operatorRecord().Caption + QStringLiteral("-- V") + version +
                      QStringLiteral("--『") + accountTitle_;
    if (preferences_.ShowNameOnTask)
        caption += QLatin1Char('-') + clientName;
    setWindowTitle(caption + QStringLiteral("』"));
}

void TfrmMain::SetAppTitle(const QString& clientName) {
    // The task-bar text belongs to this window alone: the application's display name would be
    // appended to every dialog's caption.
    setWindowIconText(preferences_.ShowNameOnTask ? clientName + QLatin1Char('-') + accountTitle_
                                                  : accountTitle_);
}

// ---- timers -----------------------------------------------------------------------------

void TfrmMain::tmrSysTimer() {
    tmrSys_.stop();
    // An exception that got out here would skip the start() below, and the clock, the notices and
    // the idle lock would stand still for the rest of the run. It is logged instead, and the next
    // tick comes as usual.
    try {
        sysTasks_->Tick();
    } catch (const std::exception& e) {
        WriteLog(0, QStringLiteral("未知系统错误:") + QString::fromLocal8Bit(e.what()));
    }
    if (!ending_)
        tmrSys_.start();
}

void TfrmMain::tmrRefreshTimer() {
    tmrRefresh_.stop();
    // Ticks 1 to 14 only count. Tick 15 sets the count back to 0 and refreshes. The count is reset
    // before the refresh, so a refresh that takes long does not shorten the next interval.
    if (++refreshSeconds_ >= kRefreshEverySeconds) {
        refreshSeconds_ = 0;
        refresh_->RefreshButton(); // agent ordering refreshes through its module
    }
    if (!ending_)
        tmrRefresh_.start();
}

// Unlike the other two timers, this one goes on only while ReconnectTimerTick asks for another
// try. When it reports false, the timer rests until StartReconnect or EnableReconnectTimer is
// called.
void TfrmMain::tmrReconnTimer() {
    tmrReconn_.stop();
    // Also while the trade link is up without the account's login on it yet.
    if (comm_->Reconnect().ReconnectTimerTick(sites_))
        tmrReconn_.start();
}

void TfrmMain::ShowExchangeClock(const QString& text) {
    frame_->pnlExchTime->setText(text);
}

// ---- IMainWindowLink --------------------------------------------------------------------

void TfrmMain::ShowReturnMsg(int kind, const QString& text) {
    statusLine_->ShowReturnMsg(kind, text);
}

void TfrmMain::ShowHintMsg(int kind, const QString& text) {
    statusLine_->ShowHintMsg(kind, text);
}

// Goes through comm_, so nothing may be logged before InitMainWindow has made it; the first entry
// is written right after that.
void TfrmMain::WriteLog(int kind, const QString& text) {
    comm_->WriteLog(kind, text);
}

// The link icons keep the state once they exist. While InitMainWindow has not made them yet, the
// state comes from the routing.
bool TfrmMain::IsLinkUp(TLinkKind link) const {
    return linkIcons_ ? linkIcons_->IsLinkUp(link) : comm_->routing.Links.IsLinkUp(int(link));
}

// The icon is updated for both links. The push state is also copied to the routing, and the two
// must change together, so changes have to go through this method and not to the icons directly.
void TfrmMain::LinkStateChanged(TLinkKind link, bool up) {
    linkIcons_->SetLinkUp(link, up);
    if (link == TLinkKind::Push)
        comm_->routing.PushLinkUp = up;
}

void TfrmMain::PlayLinkAlert(const QString& soundSection) {
    soundManager_->PlayAlert(soundSection);
}

// Calls the timer's handler at once, so the first try does not wait the 2000 ms of the interval.
// The handler stops the timer at its start, so the one enabled here does not give an extra tick.
void TfrmMain::StartReconnect() {
    EnableReconnectTimer();
    tmrReconnTimer();
}

void TfrmMain::QueryFund() {
    refresh_->QueryFund();
}

// Nothing is sent while the trade link is down, or while trade page 3 or 4 is in front.
void TfrmMain::QueryFundForProfitModule() {
    const int page = ActiveTradePage();
    if (IsLinkUp(TLinkKind::Trade) && page != 3 && page != 4)
        refresh_->QueryFund();
}

// ---- ICommHandover ----------------------------------------------------------------------

void TfrmMain::BeginHandOverBatch() {
    // Must be paired with EndHandOverBatch around the quotes of one delivery, since quotes_ treats
    // what comes between the two calls as one batch.
    quotes_->BeginBatch();
}

void TfrmMain::EndHandOverBatch() {
    quotes_->EndBatch();
}

// quotes_ comes first, as it holds the cache and the price grids. The record is decoded only when
// there is an entry panel, because quotes arrive often and the plug-ins take the raw bytes. The
// compact window follows quotes only together with the panel.
void TfrmMain::HandOverQuote(const QByteArray& hqRecord) {
    quotes_->Quote(hqRecord);
    if (entryPanel_) {
        const THqRecord quote = readHqRecord(hqRecord);
        entryPanel_->FollowMarketPrice(quote);
        entryPanel_->UpdateBidAskLabels(quote);
        compact_->HandOverQuote(quote);
    }
    pluginHost_->HandOverQuote(hqRecord);
}

void TfrmMain::HandOverArbiQuote(const QByteArray& arbiHqRecord) {
    quotes_->ArbiQuote(arbiHqRecord);
    pluginHost_->HandOverArbiQuote(arbiHqRecord);
}

void TfrmMain::HandOverEntrustReturn(const QByteArray& entrustReturn, const QString& recvTime) {
    returns_->EntrustReturn(entrustReturn, recvTime);
}

void TfrmMain::HandOverBusinessReturn(const QByteArray& businessReturn, const QString& recvTime) {
    returns_->BusinessReturn(businessReturn, recvTime);
}

void TfrmMain::HandOverConditionRecord(const QByteArray& conditionRecord) {
    plugins_->HandOverConditionRecord(conditionRecord);
}

// ProcessAnswerBody takes routeMarker last, after the body, while it stands third here. Both
// integers would convert without a warning if the order were mixed up.
void TfrmMain::HandOverAnswer(int funcNo, int status, int routeMarker, const QString& recvTime,
                              const QByteArray& body) {
    comm_->Replies().ProcessAnswerBody(funcNo, status, recvTime, body, routeMarker);
}

void TfrmMain::HandOverStatusMessage(int kind, const QString& text) {
    ShowReturnMsg(kind, text);
}

void TfrmMain::RefreshQueryPages() {
    refresh_->RefreshCurrentPage();
}

// ---- ITradeWindowSink -------------------------------------------------------------------

int TfrmMain::ActiveTradePage() const {
    return frame_->TradePageNumber();
}

// Until the position operations exist, an answer with positions can belong only to the query
// pages.
THoldAnswerOwner TfrmMain::HoldAnswerOwner(int routeMarker) {
    return operations_ ? operations_->HoldAnswerOwner(routeMarker) : THoldAnswerOwner::Pages;
}

void TfrmMain::QueryEntrust(const QString& positionStr) {
    refresh_->QueryEntrust(positionStr);
}

void TfrmMain::QueryHold() {
    refresh_->QueryHold(TQueryRefresh::kFirstPage);
}

void TfrmMain::QueryBailInfo(const QString& positionStr) {
    queries_->QueryBailInfo(positionStr);
}

void TfrmMain::RefreshArbiContracts() {
    watchListEditor_->RefreshArbiContracts();
}

void TfrmMain::HandFundAnswerToProfitModule(TBizUnpacker& rows) {
    pluginHost_->HandFundAnswer(rows);
}

// Turns the two sounds into the order status letters that TOrderSounds works with: Withdrawn into
// 6, the other value into 9. Returns reach the same method with their own status letter.
void TfrmMain::PlayOrderSound(TOrderSound sound) {
    orderSounds_->PlayStatusSound(sound == TOrderSound::Withdrawn ? QLatin1Char('6') : QLatin1Char('9'));
}

// Offers the rows to the history dialog first; when it takes them, the grids of the window are not
// touched. Otherwise the grid registered under dispatchNo is filled. Rows are dropped while the
// query grid does not exist, which is the case before the account set-up.
void TfrmMain::FillGrid(int dispatchNo, TBizUnpacker& rows, const QString& cursor) {
    if (accountServices_->Dialogs().FillHistoryGrid(dispatchNo, rows, cursor))
        return;
    if (queryGrid_)
        queryGrid_->FillGrid(dispatchNo, rows, cursor);
    // Fresh positions are passed on after the grid is filled, because returns_ reads them from the
    // grid and not from the answer. Both position grids count, the page and the panel beside the
    // order book.
    if (queryGrid_ && (dispatchNo == GridFill::Hold || dispatchNo == GridFill::HoldOrderBook))
        if (const TGridModel* grid = queryGrid_->Grid(dispatchNo))
            returns_->HoldGridFilled(*grid);
}

// ---- ISiteSwitchWindow ------------------------------------------------------------------

void TfrmMain::EnableReconnectTimer() {
    // A link that breaks while the program is ending must not start the reconnecting again.
    if (!ending_)
        tmrReconn_.start();
}

void TfrmMain::ShowSiteName(const QString& siteName) {
    frame_->pnlChangeSite->setText(siteName);
}

void TfrmMain::RebuildConnectMenu() {
    siteMenu_->LoadSites();
}

void TfrmMain::RefreshShownData() {
    refresh_->RefreshCurrentPage();
}

// ---- ILoginSink -------------------------------------------------------------------------

void TfrmMain::ShowNotices() {
    sysMsg_->ShowNotices();
}

// ---- ILoginHost -------------------------------------------------------------------------

void TfrmMain::LoadServerConfig() {
    // Runs at the start and again after the site settings were changed. sites_ and the site menu
    // are loaded from the same file in the same call, so a site number means the same site in
    // both. The site menu has to exist before the first call.
    IniFile ini(programFolder_ + QStringLiteral("/Client.ini"));
    sites_ = LoadSiteList(ini);
    proxy_ = ReadProxyInfo(ini);
    autoFast_ = ini.readBool("LoginServer", "AutoFast", false);
    comm_->SiteSwitch().SetProxy(proxy_);
    siteMenu_->LoadSites();
}

void TfrmMain::CommConfigItemClick() {
    TfrmCommConfig dialog(programFolder_ + QStringLiteral("/Client.ini"), this);
    dialog.LoadServers();
    if (DialogRunner::instance().run(dialog) != QDialog::Accepted)
        return;
    LoadServerConfig();
    // Site numbers count from 1 and are tested against the list just read again. With three sites
    // 1 to 3 are accepted; 0, meaning no choice, or 4 offers no switch.
    const int site = dialog.SelectedRow();
    if (site >= 1 && site <= sites_.size())
        siteMenu_->OfferSwitch(site);
}

void TfrmMain::TestSpeedItemClick() {
    TfrmTestSpeed dialog(programFolder_ + QStringLiteral("/Client.ini"), this);
    dialog.LoadServers();
    if (DialogRunner::instance().run(dialog) != QDialog::Accepted)
        return;
    const int site = dialog.Result();
    if (site >= 1 && site <= sites_.size())
        siteMenu_->OfferSwitch(site);
}

// The names are kept twice: here for the double click on a link icon, and in the site switch for
// its own use. Both have to be set together.
void TfrmMain::SetServerNames(const QString& tradeServer, const QString& pushServer) {
    tradeServerName_ = tradeServer;
    pushServerName_ = pushServer;
    comm_->SiteSwitch().SetServerNames(tradeServer, pushServer);
}

bool TfrmMain::ConnectTradeServer() {
    return comm_->TradeConnection().ConnectTradeServer();
}

void TfrmMain::AbandonTradeLogin() {
    comm_->TradeConnection().Abandon();
}

bool TfrmMain::TradeLoginBusy() const {
    return comm_->TradeConnection().IsBusy();
}

void TfrmMain::DisconnectTrade() {
    comm_->TradeConnection().DisconnectTrade();
}

void TfrmMain::StartUpdater() {
    TUpdaterStart(programFolder_, QFileInfo(programPath_).fileName(), options_.StartUpdater).Start();
}

// ---- screen lock ------------------------------------------------------------------------

void TfrmMain::LockScreen() {
    // A second request while the screen is locked is ignored, and so is one while the program
    // ends, since a lock would then hide windows that are about to close.
    if (lock_->IsLocked() || ending_)
        return;
    lock_->LockNow();
}

// The shortcuts go first. Hidden windows alone would not stop a menu key from acting behind the
// lock.
void TfrmMain::HideForLock() {
    menus_->SuspendShortcuts();
    lockedWindows_.HideForLock();
}

// Undoes HideForLock in reverse order, windows before shortcuts. The account's own keys are loaded
// after the menu's shortcuts are restored, so that they have the last word. The window is then
// brought to the front.
void TfrmMain::RestoreAfterLock() {
    lockedWindows_.RestoreAfterLock();
    menus_->RestoreShortcuts();
    menuHotkeys_->LoadShortcuts();
    raise();
    activateWindow();
}

// ---- closing ----------------------------------------------------------------------------

void TfrmMain::ChangeSite() {
    // ConfirmSiteChange has already asked the user, so the exit question is switched off. The new
    // program is started after close() has returned; the quit tied to Closed is queued and comes
    // later.
    if (!close_.ConfirmSiteChange())
        return;
    close_.SetAskOnClose(false);
    close();
    close_.RestartProgram(programPath_);
}

// Ends the run without a question from any point of the login or the set-up. ending_ is set first,
// so steps and timers that are still due do nothing. exit(0) is called in addition to Closed, so
// the end does not depend on closeEvent having run.
void TfrmMain::EndProgram() {
    ending_ = true;
    steps_.Clear();
    close_.SetAskOnClose(false);
    close();
    QCoreApplication::exit(0);
}

// Serves the two link icons and the site label. A double click shows the state of a link or starts
// the site change and goes no further. A context menu opens on the link icons only; on the site
// label it takes the normal way through QMainWindow.
bool TfrmMain::eventFilter(QObject* watched, QEvent* e) {
    const bool trade = watched == frame_->imgNet;
    const bool push = watched == frame_->imgInfoNet;
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (trade || push)
            linkIcons_->ShowLinkState(trade ? TLinkKind::Trade : TLinkKind::Push,
                                      trade ? tradeServerName_ : pushServerName_);
        else if (watched == frame_->pnlChangeSite)
            ChangeSite();
        return true;
    }
    // The site menu opens on the icon of a link; its sites show while that link is down.
    if (e->type() == QEvent::ContextMenu && (trade || push)) {
        siteMenu_->PreparePopup(trade ? TLinkKind::Trade : TLinkKind::Push);
        siteMenu_->Menu()->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

// The base class handles the change first. Hiding is put off with a zero timer, so it happens
// after the minimising has been dealt with and not in the middle of it. Without a tray icon the
// window is just minimised.
void TfrmMain::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && isMinimized() && tray_ &&
        tray_->HideOnMinimize(preferences_.MiniToTray))
        QTimer::singleShot(0, this, &QWidget::hide);
}

// A refused close leaves everything as it was. Once accepted, ending_ is set before anything is
// sent, so timers do not start again. The parts are not freed here: Closed ends the event loop,
// and the destructor then runs ShutdownMainWindow.
void TfrmMain::closeEvent(QCloseEvent* e) {
    if (!close_.CanClose(Caption())) {
        e->ignore();
        return;
    }
    ending_ = true;
    comm_->routing.TradeLinkState = 3;
    // The push server is told to stop sending only when there is a client and its link is up; on a
    // broken link the messages would have nowhere to go.
    if (TFuturesK3Comm* push = comm_->Push(); push && IsLinkUp(TLinkKind::Push)) {
        push->SendUnsubscribeQuote(QStringLiteral("*"), 16);
        push->SendUnsubscribeQuote(QStringLiteral("*"), 18);
    }
    pluginHost_->WindowClosing();
    e->accept();
    emit Closed();
}

// Takes down the parts in the order that ShutdownSteps gives for the state found at the start. The
// flags stand for what exists: the logout uses the trade client, and saving the layout uses the
// preferences file, so a new step that needs an object also needs its flag.
void TfrmMain::ShutdownMainWindow() {
    TShutdownState state;
    state.TradeCommExists = comm_->Trade() != nullptr;
    state.UnifiedAuthDone = unifiedAuthDone_;
    state.AccountFolderKnown = !accountFolder_.isEmpty();
    state.QueryGridLogicExists = queryGrid_ != nullptr;
    for (const TShutdownStep step : ShutdownSteps(state)) {
        // The try stands inside the loop, so an exception costs the rest of one step and the loop
        // goes on with the next.
        try {
            switch (step) {
            case TShutdownStep::FreeQuoteCache:
                break; // the price grids still point at it; it goes with them below
            case TShutdownStep::UnloadPlugins:
                pluginHost_->UnloadAtShutdown();
                break;
            case TShutdownStep::SendLogout:
                comm_->Trade()->SendTerminalInfo(QLatin1Char('S'), QLatin1Char('O'), QStringLiteral("5.0Std Logout"));
                break;
            case TShutdownStep::SendTerminalAuth:
                comm_->Trade()->SendTerminalAuth(comm_->session.unifiedAuthId(), comm_->session.loginInfo());
                break;
            case TShutdownStep::StopTimers:
                tmrRefresh_.stop();
                tmrSys_.stop();
                tmrReconn_.stop();
                break;
            case TShutdownStep::SaveLayout:
                // Read from the live window and splitter, so this must come before the objects are
                // freed.
                SaveWindowLayout(*prefsFile_, geometry(), frame_->Split->sizes().value(0) / 2,
                                 preferences_.MainMenuW, preferences_.ShowLevelPrice);
                gridStyles_->WriteAllStyles();
                break;
            case TShutdownStep::DeleteAccountDayFiles:
                DeleteAccountDayFiles(accountFolder_);
                break;
            case TShutdownStep::FreeSessionLists:
                comm_->session.clearTradeCodes();
                break;
            case TShutdownStep::StopRefreshThread:
                comm_->RefreshThread().Stop();
                break;
            case TShutdownStep::FreeStringLists:
                comm_->routing.Notices.TakeAll();
                steps_.Clear();
                break;
            case TShutdownStep::WriteExitLog:
                WriteLog(0, QStringLiteral("程序退出"));
                break;
            case TShutdownStep::StopWorkerThreads:
                comm_->StopThreads();
                break;
            case TShutdownStep::FreeObjects:
                // The panel and its host go first because the host refers to the communication
                // side. Requests on their way still use the trade client, so they are waited for
                // or given up before FreeClients destroys it.
                FreeEntryPanel();
                accountServices_->WaitForRequests();
                operations_->AbandonFetches();
                // A close-today split still on its way uses the trade client.
                {
                    QElapsedTimer waited;
                    waited.start();
                    // Events are handled during the wait because a finished request hands its
                    // result to this thread through the event queue; a plain sleep could never see
                    // it end. The loop stops as soon as nothing runs, or after 10000 ms whatever
                    // is still running.
                    while ((comm_->Runner().IsBusy(TEntrustPlacer::kSplitKey) || operations_->FetchesRunning()) &&
                           waited.elapsed() < 10000)
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                }
                comm_->FreeClients();
                break;
            case TShutdownStep::SaveEntrustViewKeys:
                // Only an account that logged in has a preferences file to write to.
                if (prefsFile_)
                    SaveEntrustViewKeys(*prefsFile_, preferences_.EntrustShowHold, preferences_.HoldFHeight);
                break;
            case TShutdownStep::FreeMenus:
                break;
            }
        } catch (...) {
            // One failing part does not keep the others from running.
        }
    }
}

// ---- account services -------------------------------------------------------------------

bool TfrmMain::BankPageVisible() const {
    // The methods from here on answer the communication side about the account. The window keeps
    // no data for them and passes the calls to the host in charge. The hosts exist once
    // InitMainWindow is through, so there is no test for null.
    return accountServices_->BankPageVisible();
}

bool TfrmMain::HistoryDialogShowing() const {
    return accountServices_->Dialogs().HistoryDialogShowing();
}

void TfrmMain::SetCanDrawMoney(const QString& text) {
    accountServices_->SetCanDrawMoney(text);
}

// The free balance goes to returns_ and not to the account services, which get their own figure
// through SetCanDrawMoney.
void TfrmMain::FundAnswerArrived(const QString& enableBalance) {
    returns_->FundAnswer(enableBalance);
}

// The answer to an order is matched by its marker in the parked orders, which learn from it
// whether the order they sent was accepted.
void TfrmMain::EntrustAnswered(int marker, bool accepted, const QString& error) {
    parked_->EntrustAnswered(marker, accepted, error);
}

void TfrmMain::OpenCfmmcSite(int mode) {
    accountServices_->OpenCfmmcSite(mode);
}

void TfrmMain::SetBillDayDate(const QDate& date) {
    accountServices_->SetBillDayDate(date);
}

// The trade codes come with the answer to a login step, possibly after the plug-ins have started,
// so their lists are refreshed once the codes are there.
void TfrmMain::TradeCodesLoaded() {
    pluginHost_->RefreshLists();
}

void TfrmMain::ClearBankCombo() {
    accountServices_->ClearBankCombo();
}

void TfrmMain::AddBankAccount(const QString& line) {
    accountServices_->AddBankAccount(line);
}

void TfrmMain::RequeryFund() {
    accountServices_->RequeryFund();
}

void TfrmMain::QueryTransferRecords() {
    accountServices_->QueryTransferRecords();
}

// Continues the transfer list from the position that the previous page ended with;
// QueryTransferRecords starts it from the beginning.
void TfrmMain::QueryTransferRecordsPage(const QString& position) {
    accountServices_->QueryTransferRecordsPage(position);
}

void TfrmMain::FillBankRequestGrid(TBizUnpacker& unpacker, bool firstPage) {
    accountServices_->FillBankRequestGrid(unpacker, firstPage);
}

void TfrmMain::SetFundPassPanel(bool show) {
    accountServices_->SetFundPassPanel(show);
}

void TfrmMain::RefreshBankPage() {
    accountServices_->RefreshBankPage();
}

// Handed out as a plain QObject, so the caller needs no knowledge of the dialog's class.
// AppointmentDialogShowing tells whether it is on the screen.
QObject* TfrmMain::AppointmentDialog() {
    return accountServices_->AppointmentDialog();
}

bool TfrmMain::AppointmentDialogShowing() {
    return accountServices_->AppointmentDialogShowing();
}

void TfrmMain::AddAppointmentDialogBank(int list, const QString& bankNo, const QString& bankAccount,
                                        const QString& bankName) {
    accountServices_->AddAppointmentDialogBank(list, bankNo, bankAccount, bankName);
}

void TfrmMain::AddAppointmentBank(const QString& line) {
    accountServices_->AddAppointmentBank(line);
}

void TfrmMain::FillAppointmentGrid(TBizUnpacker& unpacker) {
    accountServices_->FillAppointmentGrid(unpacker);
}

void TfrmMain::AppendBillText(const QString& chunk) {
    accountServices_->AppendBillText(chunk);
}

void TfrmMain::QueryBill(const QString& position) {
    accountServices_->QueryBill(position);
}

void TfrmMain::OnAgentGroupReply(TBizUnpacker& unpacker, bool failed) {
    accountServices_->OnAgentGroupReply(unpacker, failed);
}

// Answers about the password go to the host that opened the dialog, not to the account services.
void TfrmMain::OnChangePasswordReply(bool success, const QString& text) {
    accountSecurity_->OnChangePasswordReply(success, text);
}

void TfrmMain::MarkPasswordChanged() {
    accountSecurity_->MarkPasswordChanged();
}
