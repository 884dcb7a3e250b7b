/*
 * Keeps the loaded module plug-ins in modules_ and passes events to the first entry as Deal calls
 * carrying a code and a flag. An ordering switch clears the whole list, loads its library, and
 * sets the routing flag and the menu check from the result. Calls made by a module arrive through
 * the IModuleHost overrides and go on to the main window or the bus. Those that would unload the
 * caller or end the program are put off through queue_. The start record in start_ is refreshed at
 * each load and again when settings are accepted.
 */
#include "uModuleHost.h"

#include "HelperLibrary.h"
#include "comm/CommRouting.h"
#include "comm/WindowMessages.h"
#include "foundation/BizPacket.h"
#include "foundation/ui/PromptService.h"
#include "platform/Gbk.h"
#include "uRealPL.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

TModuleHost::TModuleHost(QString folder, IModuleWindow& window, IPluginBus& bus, TCommRouting& routing,
                         TModuleStartRecord& start, TRealPL* realPL)
    : folder_(std::move(folder)), window_(window), bus_(bus), routing_(routing), start_(start), realPL_(realPL) {}

TModuleHost::~TModuleHost() {
    ReleaseAll();
}

TModulePlugin* TModuleHost::first() const {
    return modules_.empty() ? nullptr : modules_.front().Plugin.get();
}

QWidget* TModuleHost::FirstModuleWindow() const {
    const TModulePlugin* module = first();
    return module ? module->ModuleWindow() : nullptr;
}

void TModuleHost::publish() {
    // ModuleLoaded is derived from the list alone, so each change to modules_ has to be followed
    // by this call, and before the unload, so that a module calling back sees the new state.
    routing_.ModuleLoaded = !modules_.empty();
}

bool TModuleHost::tradeLinkUp() const {
    return routing_.Links.IsLinkUp(0);
}

bool TModuleHost::AgentOrdering() const {
    return routing_.AgentOrdering;
}

bool TModuleHost::GeneralOrdering() const {
    return routing_.GeneralOrdering;
}

void TModuleHost::afterCallback(std::function<void()> work) {
    // A queued call runs later from the event loop, not inside this one. Qt drops calls still
    // pending when their receiver is destroyed, and queue_ is a member, so work that captures this
    // cannot run after the host is gone.
    QMetaObject::invokeMethod(&queue_, std::move(work), Qt::QueuedConnection);
}

// ---- loading ----------------------------------------------------------------------------------

bool TModuleHost::LoadPluginModule(const QString& libName, const QString& moduleName, QWidget* parent) {
    // The entry inputs are cleared before the library is looked for, so they are empty even after
    // a load that fails.
    window_.ClearEntrustInputs();
    // A missing file is the one failure that is neither logged nor shown; the caller only sees
    // false.
    if (!QFileInfo(QDir(folder_).filePath(libName + QStringLiteral(".so"))).isFile())
        return false;
    auto plugin = std::make_unique<TModulePlugin>(libName, *this, TModulePlugin::Binding::ModuleHost);
    // On a failed load the plug-in object is destroyed on return and was not yet in modules_, so
    // the list and ModuleLoaded stay as they were.
    switch (plugin->Load(folder_)) {
    case TPluginLibrary::LoadResult::Loaded:
        break;
    case TPluginLibrary::LoadResult::MissingExport:
        window_.WriteLog(0, plugin->detail());
        PromptService::instance().error(QString::fromUtf8(kFormatFailed), QString::fromUtf8(kErrorCaption));
        return false;
    default:
        window_.WriteLog(0, plugin->detail());
        PromptService::instance().error(QString::fromUtf8(kLoadFailed), QString::fromUtf8(kErrorCaption));
        return false;
    }
    // The plain pointer is taken before the move. The object itself stays where it is on the heap,
    // so the pointer holds even when the vector grows.
    TModulePlugin* module = plugin.get();
    // Listed before LoadModule runs, so that a callback during the start already finds the module
    // through first(). The name is cut to 32 characters while lookups compare the full name they
    // are given, so a library name has to fit in 32 to be found again.
    modules_.push_back({libName.left(kLibNameChars), std::move(plugin)});
    publish();
    TDLLInitSource source = window_.InitSource();
    source.ShowLevelPrice = window_.DepthPanelChecked();
    source.TradeCodeList = window_.TradeCodes();
    source.ContractList = window_.ContractLines();
    // Null stands for no products. Otherwise source points at the member itself, which
    // StartUnifiedAuth fills before it loads the module.
    source.AuthProductList = authProducts_.isEmpty() ? nullptr : &authProducts_;
    const TDLLInitParam* init = start_.Refresh(source);
    start_.RefreshLogin(window_.LoginInfo());
    QWidget* moduleWindow = module->LoadModule(parent, moduleName, start_.Login(), init);
    // A null window only skips the event: the result is still true, since the library is bound and
    // listed. The event is posted, so the window reads both shortcut pointers later, from the
    // event loop, and Qt deletes the event.
    if (moduleWindow)
        QCoreApplication::postEvent(
            moduleWindow,
            new WindowMessageEvent(WM_MODULE_SHORTCUTS, reinterpret_cast<std::intptr_t>(window_.CodeShortcuts()),
                                   reinterpret_cast<std::intptr_t>(window_.ProductShortcuts())));
    return true;
}

void TModuleHost::ReleaseAll() {
    // Taken out of the list first: an unload that calls back finds the list as it will be.
    std::vector<Entry> gone;
    gone.swap(modules_);
    publish();
    // Without a module no ordering mode holds back the client's own answers.
    routing_.AgentOrdering = false;
    routing_.GeneralOrdering = false;
    // Each Unload runs while gone still owns the plug-in; the objects themselves are destroyed
    // when this method returns.
    for (Entry& entry : gone)
        entry.Plugin->Unload();
}

void TModuleHost::UnloadPluginModule(const QString& name) {
    if (name == QLatin1String(kClearAll)) {
        ReleaseAll();
    } else {
        for (auto it = modules_.begin(); it != modules_.end(); ++it) {
            // Only the stored name is trimmed, so the name passed in must come without surrounding
            // blanks.
            if (it->LibName.trimmed() != name)
                continue;
            // Ownership moves out before the erase, so the list and ModuleLoaded no longer show
            // the module while it unloads. The erase invalidates the iterator, which is why the
            // loop ends here.
            std::unique_ptr<TModulePlugin> plugin = std::move(it->Plugin);
            modules_.erase(it);
            publish();
            plugin->Unload();
            break;
        }
    }
    // This part runs even when no module matched the name: both modes go off and the window
    // returns to normal entry. A switch therefore has to set its own flag and layout after this
    // call, or they would be reset.
    routing_.AgentOrdering = false;
    routing_.GeneralOrdering = false;
    window_.SetAgentOrderingChecked(false);
    window_.SetGeneralOrderingChecked(false);
    window_.RestoreNormalEntryLayout();
    window_.ResetPushAccounts();
}

bool TModuleHost::IsPluginLoaded(const QString& name) const {
    for (const Entry& entry : modules_)
        if (entry.LibName.trimmed() == name)
            return true;
    return false;
}

// ---- the ordering switches -----------------------------------------------------------------

void TModuleHost::profitPanelAfterSwitch() {
    // The profit panel gives way to agent ordering only. The flag is read here, so the switches
    // call this after routing_.AgentOrdering has its new value.
    if (realPL_ && realPL_->Loaded())
        realPL_->ShowPanel(!AgentOrdering());
}

void TModuleHost::mniNCombineTradeClick() {
    if (!window_.MainWindowShowing() || !window_.AgentOrderingAllowed() ||
        IsPluginLoaded(QString::fromUtf8(kAgentLib)))
        return;
    // Checked before anything is unloaded, so a refused switch leaves the present mode and its
    // module untouched.
    if (!tradeLinkUp()) {
        PromptService::instance().warning(QString::fromUtf8(kTradeLinkDown), QString::fromUtf8(kRefusalCaption));
        return;
    }
    UnloadPluginModule(QString::fromUtf8(kClearAll));
    if (window_.OneRowEntryStyle())
        window_.UseColumnEntryLayout();
    // The earlier modules are gone by now, so a failed load does not return to the previous mode:
    // the flag and the check go off and normal ordering remains.
    const bool on = LoadPluginModule(QString::fromUtf8(kAgentLib), QStringLiteral("CombineEntrust"),
                                     window_.ModulePanel(TModulePanel::Center));
    routing_.AgentOrdering = on;
    window_.SetAgentOrderingChecked(on);
    profitPanelAfterSwitch();
    window_.ReapplyDepthPanelCheck();
}

// Switches to general ordering. Unlike the agent switch it does not need the trade link; a click
// while the library is already loaded does nothing.
void TModuleHost::mniNCommEntrustClick() {
    if (!window_.MainWindowShowing() || !window_.GeneralOrderingAllowed() ||
        IsPluginLoaded(QString::fromUtf8(kGeneralLib)))
        return;
    UnloadPluginModule(QString::fromUtf8(kClearAll));
    window_.SetOneRowEntryStyle(false);
    window_.UseColumnEntryLayout();
    // The panel gets the module's width of 210 before the load, so the module starts in a panel of
    // its final size; a failed load puts it back to 181 below.
    window_.SetEntrustPanelWidth(kGeneralEntrustWidth);
    const bool on = LoadPluginModule(QString::fromUtf8(kGeneralLib), QStringLiteral("CommEntrust"),
                                     window_.ModulePanel(TModulePanel::Entrust));
    routing_.GeneralOrdering = on;
    window_.SetGeneralOrderingChecked(on);
    if (!on)
        window_.SetEntrustPanelWidth(kNormalEntrustWidth);
    window_.ShowOrderPage();
    // The switch goes ahead with the trade link down, so the new module is told at once, by the
    // same code and flag 0 that LinkChanged uses for a lost link.
    if (on && !tradeLinkUp())
        if (TModulePlugin* module = first())
            module->Deal(nullptr, 0, module::kTradeLink, 0);
    profitPanelAfterSwitch();
}

void TModuleHost::NNormalEntrustClick() {
    if (!window_.MainWindowShowing())
        return;
    // Clearing the modules also turns off both ordering flags, so profitPanelAfterSwitch below
    // shows the profit panel again if its plug-in is loaded.
    UnloadPluginModule(QString::fromUtf8(kClearAll));
    window_.ShowOrderPage();
    window_.RefreshTradePage();
    window_.NormalOrderingChosen();
    profitPanelAfterSwitch();
}

// ---- unified authentication ------------------------------------------------------------------

TPluginTextList TModuleHost::AuthProductsOf(TBizUnpacker& rows) {
    TPluginTextList products;
    // An answer lacking either field counts as one without products. Otherwise each row with
    // system 1 and type 2, blanks trimmed, adds one entry, so two such rows give "2" twice.
    if (rows.GetFieldCount() == 0 || !rows.FieldExists("app_system_id") || !rows.FieldExists("auth_product_type"))
        return products;
    for (rows.First(); !rows.Eof(); rows.Next())
        if (rows.GetField("app_system_id")->AsString().trimmed() == QLatin1String("1") &&
            rows.GetField("auth_product_type")->AsString().trimmed() == QLatin1String("2"))
            products << QStringLiteral("2");
    return products;
}

bool TModuleHost::StartUnifiedAuth(TBizUnpacker& answerRows) {
    // Rows that cannot be read count as no products: the list is emptied and the module is still
    // started, with a null product list.
    try {
        authProducts_ = AuthProductsOf(answerRows);
    } catch (const std::exception&) {
        authProducts_.clear();
    }
    const bool started = LoadPluginModule(QString::fromUtf8(kAuthLib), QStringLiteral("UnionAccessLogin"),
                                          window_.ModulePanel(TModulePanel::Main));
    // A missing library also gives false, so the program ends in that case too, without a message
    // from the load.
    if (!started)
        window_.EndProgram();
    return started;
}

// ---- helper libraries ---------------------------------------------------------------------

bool TModuleHost::RunHelperDll(const QString& libName, const QString& paramText) {
    return RunHelper(folder_, libName, window_.ModulePanel(TModulePanel::Main), paramText);
}

bool TModuleHost::RunHelper(const QString& folder, const QString& libName, QWidget* owner, const QString& paramText) {
    const QString caption = QString::fromUtf8(kHelperCaption);
    switch (CallHelperLibrary(folder, libName, owner, paramText, kWindowMessageTag)) {
    case THelperResult::Done:
        return true;
    case THelperResult::NotFound:
    case THelperResult::NotLoadable:
        PromptService::instance().error(QString::fromUtf8(kHelperLoadFailed), caption);
        return false;
    case THelperResult::MissingExport:
        PromptService::instance().error(QString::fromUtf8(kHelperNoExport), caption);
        return false;
    case THelperResult::Failed:
        PromptService::instance().error(QString::fromUtf8(kHelperFailed), caption);
        return false;
    }
    // Reached only for a result outside the cases above, which counts as a failure without a
    // message.
    return false;
}

// ---- events for the first module -----------------------------------------------------------

void TModuleHost::ForwardPriceToPlugin(const QByteArray& record) {
    // Without a module the event is simply dropped, as in the other forwards. The pointer leads
    // into the caller's record, so the module can count on the bytes only during the call.
    if (TModulePlugin* module = first())
        module->Deal(record.constData(), std::int32_t(record.size()), module::kQuote, 0);
}

void TModuleHost::ForwardPushToPlugin(const QByteArray& record, int kind) {
    if (kind != cond::kDataEntrustReturn && kind != cond::kDataBusinessReturn)
        return;
    // Both kinds share one code and differ in the flag: 0 for an entrust return, 1 for a business
    // return.
    if (TModulePlugin* module = first())
        module->Deal(record.constData(), std::int32_t(record.size()), module::kReturn,
                     kind == cond::kDataEntrustReturn ? 0 : 1);
}

void TModuleHost::ForwardArbiQuote(const QByteArray& record) {
    if (AgentOrdering())
        ForwardPriceToPlugin(record);
}

void TModuleHost::LayoutChanged() {
    if (TModulePlugin* module = first())
        module->Deal(nullptr, 0, module::kResized, 0);
}

void TModuleHost::Refresh() {
    if (TModulePlugin* module = first())
        module->Deal(nullptr, 0, module::kRefresh, 0);
}

void TModuleHost::SettingsAccepted() {
    TModulePlugin* module = first();
    // The reads of start_.Init() below rely on this return: a listed module means LoadPluginModule
    // has been at work on the start record.
    if (!module)
        return;
    // The module keeps the start record it was loaded with: its operator copy is refreshed
    // first, so that it reads the new settings; the lists stay as the last loader left them.
    TDLLInitSource source = window_.InitSource();
    source.TradeCodeList = start_.Init()->TradeCodeList;
    source.ContractList = start_.Init()->ContractList;
    source.AuthProductList = start_.Init()->AuthProductList;
    start_.Refresh(source);
    module->Deal(nullptr, 0, module::kSettingsAccepted, 0);
}

void TModuleHost::PriceRowDoubleClicked(const QString& priceRowText) {
    // The encoded text is held in a local because Deal gets a bare pointer into it. The length
    // counts bytes, not characters: three Chinese characters give 6.
    const QByteArray text = gbk::encode(priceRowText);
    if (TModulePlugin* module = first())
        module->Deal(text.constData(), std::int32_t(text.size()), module::kPriceRow, 0);
}

void TModuleHost::PositionRowDoubleClicked(const QString& positionRowText) {
    const QByteArray text = gbk::encode(positionRowText);
    if (TModulePlugin* module = first())
        module->Deal(text.constData(), std::int32_t(text.size()), module::kPositionRow, 0);
}

void TModuleHost::PriceRowClicked(TGridModel* grid, int row) {
    if (!AgentOrdering())
        return;
    // The module receives the address of this variable, not the grid pointer itself. As a member
    // it keeps its address after the call, which a local would not; the row travels in the flag
    // and the length is 0.
    clickedGrid_ = grid;
    if (TModulePlugin* module = first())
        module->Deal(&clickedGrid_, 0, module::kPriceGridClicked, row);
}

void TModuleHost::LinkChanged(bool tradeUp) {
    if (TModulePlugin* module = first())
        module->Deal(nullptr, 0, module::kTradeLink, tradeUp ? 1 : 0);
}

void TModuleHost::Answer(const QByteArray& data, int funcNo, int status) {
    // The answer's own function number takes the place of the event code, and its status that of
    // the flag.
    if (TModulePlugin* module = first())
        module->Deal(data.constData(), std::int32_t(data.size()), funcNo, status);
}

// ---- the first module's callback -----------------------------------------------------------

void TModuleHost::StatusText(int kind, const QString& text) {
    window_.ShowReturnMsg(kind, text);
}

void TModuleHost::RefreshTradePage() {
    window_.RefreshTradePage();
}

void TModuleHost::HintOrLog(int flag, const QString& text) {
    // Flag 0 goes to the log and the rest to a hint, where -1 is kept and other values become 0: a
    // flag of 5 is shown as kind 0.
    if (flag == 0)
        window_.WriteLog(1, text);
    else
        window_.ShowHintMsg(flag == -1 ? -1 : 0, text);
}

void TModuleHost::AddPushAccount(qint64 fundAccount, const QString& branchNo) {
    window_.AddPushAccount(QString::number(fundAccount), branchNo);
}

void TModuleHost::SubscribePushAccounts() {
    // With the push link down the request is dropped and not remembered here; Resubscribe and
    // SubscribeCodes behave the same way.
    if (routing_.PushLinkUp)
        window_.SubscribePushAccounts();
}

void TModuleHost::Resubscribe() {
    if (routing_.PushLinkUp)
        window_.Resubscribe();
}

void TModuleHost::PlayStatusSound(char entrustStatus) {
    window_.PlayStatusSound(QChar::fromLatin1(entrustStatus));
}

void TModuleHost::SelectCode(const QString& code) {
    window_.SelectPriceRow(code);
    if (GeneralOrdering())
        window_.ShowInDepthFrame(code);
}

void TModuleHost::SetDepthPanel(bool on) {
    window_.SetDepthPanel(on);
}

void TModuleHost::BillConfirmed() {
    window_.BillConfirmed();
}

void TModuleHost::SubscribeCodes(const QStringList& codes) {
    if (routing_.PushLinkUp)
        window_.SubscribeQuoteList(codes);
}

void TModuleHost::ShowCombinationPage() {
    window_.ShowCombinationPage();
}

void TModuleHost::ShowOrderPage() {
    window_.ShowOrderPage();
}

void TModuleHost::EndProgram() {
    // The module's code is below this call: the program ends once it has returned.
    afterCallback([this] { window_.EndProgram(); });
}

void TModuleHost::UnifiedAuthDone(const QByteArray& authId) {
    // The id, cut to kAuthIdBytes, and the done flag are set at once, so both can be read before
    // the deferred release has run.
    authId_ = authId.left(module::kAuthIdBytes);
    unifiedAuthDone_ = true;
    // Releasing the modules unloads the calling one: done once its callback has returned.
    afterCallback([this] {
        // The modules go first, so the window finds the list empty and ModuleLoaded false when it
        // hears that authentication has finished.
        ReleaseAll();
        window_.UnifiedAuthFinished();
    });
}

std::optional<TPluginQuoteValues> TModuleHost::QuoteOf(const QString& code) {
    return window_.QuoteOfPriceRow(code);
}

std::optional<QString> TModuleHost::ExchangeOfContract(const QString& code) {
    return window_.CheckContractExchange(code);
}

void TModuleHost::RawRequest(QByteArrayView body, int funcNo, int mode, int marker) {
    bus_.SendPluginRequest(body, funcNo, mode, marker);
}
