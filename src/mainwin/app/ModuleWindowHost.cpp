/*
 * Stands between the main window and its plug-in modules and passes calls both ways. The window
 * hands in quotes, answers, row clicks, refreshes and setting changes, and the active ordering
 * mode and trade page decide which module gets a click or refresh. The modules call back for
 * panels, grids and the operator's data, and to change the entry layout or the subscriptions.
 * MakePlugins has to run first, since it creates the objects the other calls use; StartPlugins
 * loads the modules, and UnloadAtShutdown takes them down. Nearly all state lives in the window,
 * above all the entry style, which the session's operator record mirrors.
 */
#include "ModuleWindowHost.h"

#include "EntryPanelPlacement.h"
#include "MainMenus.h"
#include "OrderBookWiring.h"
#include "ufrmMain.h"

#include "comm/WindowMessages.h"
#include "comm/uFuturesK3Comm.h"
#include "foundation/BizPacket.h"
#include "mainwin/EntryPanel.h"
#include "mainwin/OrderSounds.h"
#include "mainwin/PriceSubscriptions.h"
#include "mainwin/TradeConnection.h"
#include "mainwin/uRCPriceGrid.h"
#include "platform/grid/TGridModel.h"
#include "plugins/ConditionPlugins.h"
#include "plugins/IPluginBus.h"
#include "plugins/ModulePlugins.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>

namespace {

constexpr int kNormalEntrustMinWidth = 260; // the order panel of this window needs it

// A module's window covers the whole panel it was started in and follows its size; it
// paints its background, so what the panel showed before stays out of sight.
constexpr char kFitted[] = "moduleWindowFitted";

// A child's geometry is given in its parent's coordinates, so the panel's rect, which starts at
// 0,0, covers the panel exactly.
void fitToPanel(QWidget* module) {
    if (QWidget* panel = module->parentWidget())
        module->setGeometry(panel->rect());
}

// Null or a widget without a parent is ignored, so callers can pass a module's window without
// first asking whether the module started. The property is the mark by which TModuleWindowFit
// later tells this window from the panel's own children; without it the window would keep its
// first size. raise puts it above the siblings it has to cover.
void fitModuleWindow(QWidget* module) {
    if (!module || !module->parentWidget())
        return;
    module->setProperty(kFitted, true);
    module->setAutoFillBackground(true);
    fitToPanel(module);
    module->show();
    module->raise();
}

// One filter object serves several panels. On a resize it refits only the direct children marked
// by fitModuleWindow, and it returns false so that the panel still handles the event itself. The
// cast relies on the filter being installed on widgets only.
class TModuleWindowFit : public QObject {
public:
    explicit TModuleWindowFit(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            for (QWidget* child : static_cast<QWidget*>(watched)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->property(kFitted).toBool())
                    fitToPanel(child);
        return false;
    }
};

} // namespace

TModuleWindowHost::TModuleWindowHost(TfrmMain& window) : TConditionPluginHost(window) {}

TModuleWindowHost::~TModuleWindowHost() = default;

TModulePlugins* TModuleWindowHost::modules() const {
    return window_.modules_.get();
}

// Null until the entry panel is built, so callers test the result before searching in it.
QWidget* TModuleWindowHost::entryPanel() const {
    return window_.entryPanel_.get();
}

// The order matters: both plug-in sets are given the bus, and the condition plug-ins are also
// given the modules, so the bus comes first and the condition plug-ins last. The window keeps
// ownership of all three; the caller gets a plain pointer.
IPluginBridges* TModuleWindowHost::MakePlugins(TCommRouting& routing) {
    window_.pluginBus_ =
        std::make_unique<TPluginBusOnComm>([this] { return window_.comm_ ? window_.comm_->Trade() : nullptr; });
    window_.modules_ = std::make_unique<TModulePlugins>(window_.programFolder_, *this, *window_.pluginBus_, routing);
    window_.plugins_ = std::make_unique<TConditionPlugins>(window_.programFolder_, *this, *window_.pluginBus_, routing,
                                                           window_.modules_.get());
    // The panels the modules' windows fill keep them at their size.
    auto* fit = new TModuleWindowFit(&window_);
    for (QWidget* panel : {window_.frame_->pnlBatchOrder, window_.frame_->pnlRealPL, window_.frame_->pnlCenter,
                           window_.frame_->pnlEntrust})
        panel->installEventFilter(fit);
    // ModulePanel can hand out the window itself as a module's parent, so its resizes are watched
    // too.
    window_.installEventFilter(fit);
    // While agent ordering is on the module follows the chosen price row.
    for (TGridModel* grid : window_.frame_->PriceGrids)
        QObject::connect(grid, &TGridModel::currentRowChanged, &window_, [this, grid](int row) {
            // Data rows count from 1, as in QuoteOfPriceRow; a current row of 0 or below names no
            // contract and is not passed on.
            if (modules() && row >= 1)
                modules()->Host().PriceRowClicked(grid, row);
        });
    // The input hook's notices open and close the completion list.
    QObject::connect(&window_, &TfrmMain::AutoCodeNotice, &window_, [this](int message) {
        TAutoCode& autoCode = modules()->AutoCode();
        if (!autoCode.Loaded())
            return;
        QWidget* under = QApplication::widgetAt(QCursor::pos());
        QWidget* box = ContractBox();
        // The cursor may be over a child of the contract box instead of the box itself.
        // isAncestorOf is false for the widget itself, hence the separate comparison.
        if (message == WM_AUTOCODE_CLICK && under && box && (under == box || box->isAncestorOf(under)))
            autoCode.ContractBoxClicked();
        else if (message == WM_AUTOCODE_MOVE)
            autoCode.MouseMoved(under, qobject_cast<QAbstractButton*>(under) != nullptr);
    });
    return window_.plugins_.get();
}

// ---- post-login steps ------------------------------------------------------------------------

bool TModuleWindowHost::StartUnifiedAuth(TBizUnpacker& answerRows) {
    // False tells the caller that the answer names no product for unified authentication, so there
    // is nothing to start.
    if (TModuleHost::AuthProductsOf(answerRows).isEmpty())
        return false;
    // AuthProductsOf was given the same rows, so they are set back to the first before the module
    // gets them.
    answerRows.First();
    // A module that cannot start has ended the program already.
    if (modules()->Host().StartUnifiedAuth(answerRows))
        fitModuleWindow(modules()->Host().FirstModuleWindow());
    // True even when no module window was fitted: it says that the answer asked for the
    // authentication, not that it succeeded. The success arrives later through
    // UnifiedAuthFinished.
    return true;
}

// Runs in a fixed order: the menu entries follow the operator's rights, then the hedge box and the
// lists are made ready, and only then are the modules loaded, so that they find this data when
// they ask the host for it. Each module's window is fitted right after its load.
void TModuleWindowHost::StartPlugins() {
    const TROperator op = OperatorRecord();
    if (QAction* agent = window_.menus_->Action(QStringLiteral("mniNCombineTrade")))
        agent->setVisible(op.RightAgentTrade);
    if (QAction* general = window_.menus_->Action(QStringLiteral("mniNCommEntrust")))
        general->setVisible(op.RightCommEntrust);
    hedge_ = entryPanel() ? entryPanel()->findChild<QCheckBox*>(QStringLiteral("chkHedge")) : nullptr;
    RefreshLists();
    TModulePlugins& m = *modules();
    m.RealPL().LoadPlugin();
    fitModuleWindow(m.RealPL().ModuleWindow());
    window_.plugins_->StartConditionPlugin();
    window_.plugins_->StartConditionServer();
    m.Batch().LoadPlugin();
    fitModuleWindow(m.Batch().ModuleWindow());
    // The page was hidden until the window showed; a started module shows it.
    if (m.Batch().Loaded())
        SetBatchTabVisible(true);
    m.AutoCode().LoadPlugin();
    fitModuleWindow(m.AutoCode().ModuleWindow());
    // Comes last, after every load above has been tried, because it announces that loading is
    // over.
    window_.plugins_->NotifyAllLoaded();
}

void TModuleWindowHost::BindMenus(TMainMenus& menus) {
    // The check marks are the ordering modes, whatever the click was refused for.
    menus.Bind(QStringLiteral("mniNCombineTrade"), [this] {
        modules()->Host().mniNCombineTradeClick();
        fitModuleWindow(modules()->Host().FirstModuleWindow());
        checkMenu("mniNCombineTrade", modules()->Host().AgentOrdering());
    });
    menus.Bind(QStringLiteral("mniNCommEntrust"), [this] { GeneralOrderingClicked(); });
    menus.Bind(QStringLiteral("NNormalEntrust"), [this] { modules()->Host().NNormalEntrustClick(); });
    // The batch module hears of every page change, with true when its own page is now shown and
    // false for any other, so it learns of being left as well as of being entered.
    QObject::connect(window_.frame_->pcTrade, &QTabWidget::currentChanged, &window_, [this] {
        if (modules())
            modules()->Batch().TradePageChanged(ActiveTradePage() == TTradePage::Batch);
    });
}

// The click may be refused or may switch the mode off, so the mark is read back from
// GeneralOrdering afterwards instead of being taken from the menu action.
void TModuleWindowHost::GeneralOrderingClicked() {
    modules()->Host().mniNCommEntrustClick();
    fitModuleWindow(modules()->Host().FirstModuleWindow());
    checkMenu("mniNCommEntrust", modules()->Host().GeneralOrdering());
}

void TModuleWindowHost::checkMenu(const char* name, bool checked) {
    if (QAction* action = window_.menus_->Action(QString::fromLatin1(name)))
        action->setChecked(checked);
}

// ---- hand-overs ------------------------------------------------------------------------------

void TModuleWindowHost::HandOverQuote(const QByteArray& record) {
    modules()->HandOverQuote(record);
}

void TModuleWindowHost::HandOverArbiQuote(const QByteArray& record) {
    modules()->HandOverArbiQuote(record);
}

void TModuleWindowHost::HandFundAnswer(TBizUnpacker& rows) {
    modules()->RealPL().FundAnswer(rows);
}

void TModuleWindowHost::ContractListComplete() {
    // The plug-ins read the list through the host's copy: it takes the new list before they
    // hear that it is complete.
    RefreshLists();
    modules()->RealPL().ContractListComplete();
}

void TModuleWindowHost::PositionsChanged() {
    modules()->RealPL().Recalculate();
}

bool TModuleWindowHost::PrintBill() {
    return modules()->Host().RunHelperDll(QString::fromLatin1(TModuleHost::kPrintLib),
                                          window_.accountFolder_ + QStringLiteral("/bill.prn"));
}

// ---- rows and refresh ---------------------------------------------------------------------

bool TModuleWindowHost::PriceRowDoubleClicked(const QString& priceRowText) {
    TModulePlugins& m = *modules();
    // The result says whether a module took the row; on false the caller keeps it. The batch
    // module has first claim, but only on its own page and while agent ordering is off. With agent
    // ordering on, a double click made on the batch page falls through to the ordering modules,
    // provided at least one is counted.
    if (m.Batch().Loaded() && ActiveTradePage() == TTradePage::Batch && !m.Host().AgentOrdering()) {
        m.Batch().PriceRowDoubleClicked(priceRowText);
        return true;
    }
    if (m.Host().ModuleCount() == 0)
        return false;
    m.Host().PriceRowDoubleClicked(priceRowText);
    return true;
}

// Stricter than PriceRowDoubleClicked: general ordering must be on and a module present, so agent
// ordering alone returns false here. The module receives the row through the same call as a double
// click on a price row.
bool TModuleWindowHost::DepthRowClicked(const QString& priceRowText) {
    if (!modules()->Host().GeneralOrdering() || modules()->Host().ModuleCount() == 0)
        return false;
    modules()->Host().PriceRowDoubleClicked(priceRowText);
    return true;
}

bool TModuleWindowHost::PositionRowDoubleClicked(const QString& positionRowText) {
    if (!modules()->Host().GeneralOrdering() || modules()->Host().ModuleCount() == 0)
        return false;
    modules()->Host().PositionRowDoubleClicked(positionRowText);
    return true;
}

void TModuleWindowHost::PriceRowClicked(TGridModel* grid, int row) {
    modules()->Host().PriceRowClicked(grid, row);
}

bool TModuleWindowHost::Refresh() {
    TModulePlugins& m = *modules();
    // Three cases are tried in turn: the batch module on its own page, agent ordering on whatever
    // page is left, and general ordering on the order page only. With general ordering on and the
    // funds page shown, none applies and false leaves the refresh to the caller.
    if (m.Batch().Loaded() && ActiveTradePage() == TTradePage::Batch) {
        m.Batch().Refresh();
        return true;
    }
    if (m.Host().AgentOrdering() || (m.Host().GeneralOrdering() && ActiveTradePage() == TTradePage::Order)) {
        m.Host().Refresh();
        return true;
    }
    return false;
}

void TModuleWindowHost::SettingsAccepted() {
    modules()->Batch().SettingsAccepted();
    modules()->Host().SettingsAccepted();
}

// The lists are read again before the batch module is told, so that it does not fetch the old ones
// from the host. The flag chooses between the notice for contract codes and the one for products.
void TModuleWindowHost::ShortcutsChanged(bool codeShortcuts) {
    RefreshLists();
    if (codeShortcuts)
        modules()->Batch().CodeShortcutsChanged();
    else
        modules()->Batch().ProductShortcutsChanged();
}

void TModuleWindowHost::StatusColoursChanged() {
    modules()->Batch().SendStatusColors();
}

// To be called after the entry panel has been rearranged: the completion list is placed from the
// contract box's position, which the new layout moves. UseColumnEntryLayout and
// RestoreNormalEntryLayout do so themselves.
void TModuleWindowHost::EntryLayoutApplied() {
    modules()->AutoCode().PlacePanel();
    modules()->Host().LayoutChanged();
}

void TModuleWindowHost::WindowLayoutChanged() {
    // The check lets the window report a layout change while no modules exist.
    if (TModulePlugins* m = modules())
        m->Host().LayoutChanged();
}

void TModuleWindowHost::CentrePanelResized() {
    if (TModulePlugins* m = modules())
        m->AutoCode().PlacePanel();
}

// ---- shutdown ----------------------------------------------------------------------------

void TModuleWindowHost::WindowClosing() {
    if (modules())
        modules()->Host().UnloadPluginModule(QString::fromLatin1(TModuleHost::kClearAll));
}

void TModuleWindowHost::logUnload(const QString& libName) {
    WriteLog(0, QString::fromUtf8(kUnloadedLine) + libName);
}

// Unloads the profit and batch modules, then the condition plug-ins, then the completion list.
// Whether a module was loaded is noted before it is unloaded, because the question can no longer
// be answered afterwards; only those that were loaded get a line in the log.
void TModuleWindowHost::UnloadAtShutdown() {
    TModulePlugins& m = *modules();
    for (TModuleBridge* bridge : {static_cast<TModuleBridge*>(&m.RealPL()), static_cast<TModuleBridge*>(&m.Batch())}) {
        const bool loaded = bridge->Loaded();
        bridge->UnloadPlugin();
        if (loaded)
            logUnload(bridge->LibName());
    }
    // One Unload call covers the condition plug-ins together, so both states have to be read ahead
    // of it.
    const bool trigger = window_.plugins_->Trigger().Active();
    const bool guard = window_.plugins_->Guard().Active();
    window_.plugins_->Unload();
    if (trigger)
        logUnload(QStringLiteral("pl_trigger"));
    if (guard)
        logUnload(QStringLiteral("pl_guard"));
    const bool autoCode = m.AutoCode().Loaded();
    m.AutoCode().UnloadPlugin();
    if (autoCode)
        logUnload(m.AutoCode().LibName());
}

bool TModuleWindowHost::UnifiedAuthTookPlace() const {
    return modules() && modules()->Host().UnifiedAuthTookPlace();
}

// Empty while there are no modules, matching the false that UnifiedAuthTookPlace gives then.
QString TModuleWindowHost::UnifiedAuthId() const {
    return modules() ? QString::fromLatin1(modules()->Host().UnifiedAuthId()) : QString();
}

// ---- IModuleWindow: panels, pages and grids -----------------------------------------------

QWidget* TModuleWindowHost::ModulePanel(TModulePanel panel) {
    TMainFrame& frame = *window_.frame_;
    switch (panel) {
    case TModulePanel::Batch:
        return frame.pnlBatchOrder;
    // This panel belongs to the entry panel and is found by its object name, so the answer is null
    // until the entry panel exists; the other cases are fields of the frame or the window itself.
    case TModulePanel::AutoCode:
        return entryPanel() ? entryPanel()->findChild<QWidget*>(QStringLiteral("pnlautocode")) : nullptr;
    case TModulePanel::ProfitBar:
        return frame.pnlPL;
    case TModulePanel::Profit:
        return frame.pnlRealPL;
    case TModulePanel::Center:
        return frame.pnlCenter;
    case TModulePanel::Entrust:
        return frame.pnlEntrust;
    case TModulePanel::Main:
        return &window_;
    }
    return nullptr;
}

// Hiding a tab keeps its index, so the positions of the other trade pages do not shift.
void TModuleWindowHost::SetBatchTabVisible(bool visible) {
    QTabWidget* tabs = window_.frame_->pcTrade;
    tabs->setTabVisible(tabs->indexOf(window_.frame_->tsBatch), visible);
}

TTradePage TModuleWindowHost::ActiveTradePage() const {
    // 0, 3 and 4 are the tab positions of the order book, the funds and the positions. The order
    // query (1), the deals (2) and -1 for no page all end up as Other.
    switch (window_.frame_->TradePageNumber()) {
    case 0:
        return TTradePage::Order;
    case 3:
        return TTradePage::Fund;
    case 4:
        return TTradePage::Hold;
    case TMainFrame::kBatchPage:
        return TTradePage::Batch;
    default:
        return TTradePage::Other;
    }
}

bool TModuleWindowHost::ShowHoldOnOrderPage() const {
    return window_.preferences_.EntrustShowHold;
}

TGridModel* TModuleWindowHost::HoldGrid() {
    return window_.frame_->TradePages[4].Grid;
}

TGridModel* TModuleWindowHost::HoldGridOnOrderPage() {
    // The order page's position grid, once the order page has one.
    return window_.findChild<TGridModel*>(QStringLiteral("AdvGridQueryHoldF"));
}

TGridModel* TModuleWindowHost::FundGrid() {
    return window_.frame_->TradePages[3].Grid;
}

TOrderStatusColours TModuleWindowHost::OrderStatusColours() const {
    TOrderStatusColours colours{};
    // The loop runs over the size of the result, so the preferences must hold at least that many
    // colours.
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = window_.preferences_.StatusColours[i];
    return colours;
}

TDLLInitSource TModuleWindowHost::InitSource() const {
    // The operator record is fetched once, so that all fields taken from it below belong to the
    // same state.
    const TROperator op = OperatorRecord();
    TDLLInitSource source;
    source.BranchNo = op.BranchNo;
    source.MonthBillQueryType = op.MonthBillQueryType;
    source.CheckField = window_.comm_->session.checkField();
    const auto flags = window_.comm_->TradeConnection().LoginOptions().CommFlags;
    // Bounded by the number of login flags; CommFiled needs room for all of them.
    for (std::size_t i = 0; i < flags.size(); ++i)
        source.CommFiled[i] = flags[i];
    source.LastDate = op.LastDate;
    source.InitDate = op.InitDate;
    source.ShowLevelPrice = DepthPanelChecked();
    source.Operator = op;
    return source;
}

bool TModuleWindowHost::DepthPanelChecked() const {
    // isHidden looks at the panel's own switch. isVisible would also be false while the main
    // window is not showing, and the panel would then count as unchecked.
    return !window_.frame_->pnlLevelPrice->isHidden();
}

bool TModuleWindowHost::MainWindowShowing() const {
    return window_.isVisible();
}

bool TModuleWindowHost::AgentOrderingAllowed() const {
    return OperatorRecord().RightAgentTrade;
}

bool TModuleWindowHost::GeneralOrderingAllowed() const {
    return OperatorRecord().RightCommEntrust;
}

// ---- IModuleWindow: the order-entry panel -------------------------------------------------

QWidget* TModuleWindowHost::ContractBox() {
    return entryPanel() ? entryPanel()->findChild<QWidget*>(QStringLiteral("cbbEntrustCode")) : nullptr;
}

TAutoCodeLayout TModuleWindowHost::AutoCodeLayout() const {
    // The completion list opens right under the contract box, in the coordinates of the
    // list panel's parent, whichever entry layout is in use.
    TAutoCodeLayout layout;
    layout.OneRowStyle = OneRowEntryStyle();
    // The two lookups are not const but only search for widgets, so casting const away changes
    // nothing here.
    QWidget* box = const_cast<TModuleWindowHost*>(this)->ContractBox();
    QWidget* list = const_cast<TModuleWindowHost*>(this)->ModulePanel(TModulePanel::AutoCode);
    // Without the box or the list only OneRowStyle is filled in; the positions keep their
    // defaults.
    if (!box || !list || !list->parentWidget())
        return layout;
    // mapTo needs the list's parent to be an ancestor of the box. With the box at 100,30 in that
    // parent and 24 high, the values below become 102 for ContractBoxLeft, 9 for
    // HorizontalEntryTop (30 + 24 - 45), 101 for OrderPanelLeft, 30 for ContractBoxTop and -16 for
    // OrderPanelTop (24 - 40).
    const QPoint at = box->mapTo(list->parentWidget(), QPoint(0, 0));
    layout.ContractBoxLeft = at.x() + 2;
    layout.HorizontalEntryTop = at.y() + box->height() - 45;
    layout.OrderPanelLeft = at.x() + 1;
    layout.ContractBoxTop = at.y();
    layout.OrderPanelTop = box->height() - 40;
    return layout;
}

void TModuleWindowHost::SetContractBoxText(const QString& code) {
    if (window_.entryPanel_)
        window_.entryPanel_->SetContract(code);
}

void TModuleWindowHost::PriceFromQuote() {
    if (window_.entryPanel_)
        window_.entryPanel_->PriceFromQuote();
}

void TModuleWindowHost::ClearEntrustInputs() {
    if (!entryPanel())
        return;
    // Only price and amount are emptied; the contract stays chosen. A box the panel does not have
    // is passed over.
    for (const char* name : {"edtEntrustPrice", "edtEntrustAmount"})
        if (auto* box = entryPanel()->findChild<QLineEdit*>(QString::fromLatin1(name)))
            box->clear();
}

// Style 0 is the one-row layout, and any other value counts as the column layout.
bool TModuleWindowHost::OneRowEntryStyle() const {
    return window_.preferences_.EntrustStyle == 0;
}

void TModuleWindowHost::UseColumnEntryLayout() {
    // For this window only: the preferences file keeps the trader's style.
    window_.preferences_.EntrustStyle = 1;
    if (window_.entryPanel_) {
        // The style has to be set before this point, since OneRowEntryStyle reads it for the
        // arrangement that follows.
        window_.entryPanel_->ApplyEntrustOrder();
        ArrangeEntrustPanel(*window_.frame_, *window_.entryPanel_, OneRowEntryStyle());
    }
    EntryLayoutApplied();
}

// Writes the style in its two forms, the number in the preferences and the flag in the operator
// record, so that they agree. It does not rearrange the panel.
void TModuleWindowHost::SetOneRowEntryStyle(bool oneRow) {
    window_.preferences_.EntrustStyle = oneRow ? 0 : 1;
    window_.comm_->session.updateOperator([oneRow](TROperator& op) { op.EntrustRowStyle = oneRow; });
}

void TModuleWindowHost::SetEntrustPanelWidth(int width) {
    // This window's order panel is wider than the module widths: they are lower bounds.
    window_.frame_->pnlEntrust->setMinimumWidth(std::max(width, kNormalEntrustMinWidth));
}

// Reads the trader's style from the preferences file again, which undoes what UseColumnEntryLayout
// set in memory, and brings the operator record in line. Without a preferences file the present
// style stays, but the panel is still arranged anew and the centre panel hidden.
void TModuleWindowHost::RestoreNormalEntryLayout() {
    if (window_.prefsFile_) {
        const int style = window_.prefsFile_->ReadEntrustStyle();
        window_.preferences_.EntrustStyle = style;
        window_.comm_->session.updateOperator([style](TROperator& op) { op.EntrustRowStyle = style == 0; });
    }
    if (window_.entryPanel_) {
        window_.entryPanel_->ApplyEntrustOrder();
        ArrangeEntrustPanel(*window_.frame_, *window_.entryPanel_, OneRowEntryStyle());
    }
    EntryLayoutApplied();
    window_.frame_->pnlCenter->hide();
}

void TModuleWindowHost::NormalOrderingChosen() {
    // Only the status colours are taken from the file; the other preferences in memory, such as a
    // changed entry style, stay as they are. If the file does not exist the present colours are
    // kept.
    if (window_.prefsFile_ && QFile::exists(window_.prefsFile_->Path())) {
        window_.preferences_.StatusColours = window_.prefsFile_->LoadPreferences().StatusColours;
        window_.orderBook_->ApplyPreferences();
    }
}

void TModuleWindowHost::ReapplyDepthPanelCheck() {
    SetDepthPanel(DepthPanelChecked());
}

void TModuleWindowHost::ShowOrderPage() {
    window_.frame_->pcTrade->setCurrentIndex(0);
}

void TModuleWindowHost::ShowCombinationPage() {
    window_.frame_->pcPrice->setCurrentIndex(TRCPriceGrid::kArbiPage);
}

void TModuleWindowHost::RefreshTradePage() {
    window_.RefreshShownData();
}

void TModuleWindowHost::SetAgentOrderingChecked(bool checked) {
    checkMenu("mniNCombineTrade", checked);
    // The agent panel takes its room from the trade pages, never from the order panel.
    QWidget* entrust = window_.frame_->pnlEntrust;
    const int used = entrust->childrenRect().right() + 1; // the depth frame and the order panel
    // right() is the last column inside the rectangle, so children covering columns 0 to 319 give
    // a used width of 320. With a size hint of 300 the minimum then becomes 320; switching agent
    // ordering off brings it back to 260.
    entrust->setMinimumWidth(checked ? std::max({kNormalEntrustMinWidth, entrust->sizeHint().width(), used})
                                     : kNormalEntrustMinWidth);
    window_.frame_->pnlCenter->setVisible(checked);
}

void TModuleWindowHost::SetGeneralOrderingChecked(bool checked) {
    checkMenu("mniNCommEntrust", checked);
}

// ---- IModuleWindow: effects of the callbacks ----------------------------------------------

void TModuleWindowHost::ResetPushAccounts() {
    window_.comm_->subscriptions.ResetPushAccounts();
}

// Neither this nor ResetPushAccounts makes the window subscribe. After the accounts have been
// changed, SubscribePushAccounts or Resubscribe has to follow.
void TModuleWindowHost::AddPushAccount(const QString& fundAccount, const QString& branchNo) {
    window_.comm_->subscriptions.AddPushAccount(fundAccount, branchNo);
}

void TModuleWindowHost::SubscribePushAccounts() {
    window_.SubscribePushTopics();
}

void TModuleWindowHost::Resubscribe() {
    window_.SubscribeShownPrices();
    window_.SubscribePushTopics();
}

void TModuleWindowHost::PlayStatusSound(QChar entrustStatus) {
    window_.orderSounds_->PlayStatusSound(entrustStatus);
}

void TModuleWindowHost::ShowInDepthFrame(const QString& code) {
    window_.ShowInDepthFrame(code);
}

void TModuleWindowHost::SetDepthPanel(bool on) {
    window_.frame_->pnlLevelPrice->setVisible(on);
}

void TModuleWindowHost::BillConfirmed() {
    window_.comm_->session.updateOperator([](TROperator& op) { op.TabConfirmFlag = QStringLiteral("0"); });
}

void TModuleWindowHost::SubscribeQuoteList(const QStringList& codes) {
    window_.priceSubscriptions_->SubscribeQuoteList(codes, TQuoteKind::Contract);
}

std::optional<TPluginQuoteValues> TModuleWindowHost::QuoteOfPriceRow(const QString& code) {
    TRCPriceGrid& grids = *window_.priceGrid_;
    const int page = grids.ActivePage();
    // Pages 1 to 4 are searched themselves; any other page falls back to page 0. With page 3 shown
    // grid 3 is read, with page 5 grid 0. A contract missing from the chosen grid gives no value,
    // even if another page lists it.
    TGridModel* grid = grids.Grid(page >= 1 && page <= 4 ? page : 0);
    if (!grid)
        return std::nullopt;
    for (int row = 1; row < grid->RowCount(); ++row) {
        const QString rowCode = grid->CellByName(QStringLiteral("Code"), row).trimmed();
        if (rowCode.compare(code.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        TPluginQuoteValues values;
        values.Code = rowCode;
        values.CurrentPrice = grid->CellByName(QStringLiteral("CurrentPrice"), row);
        // A best price shown as "-" is replaced by the current price: with CurrentPrice 3520 and
        // BuyPrice1 "-", BuyPrice becomes 3520. An empty cell is passed on empty, and the limit
        // prices below are taken as they stand.
        const auto orCurrent = [&](const char* column) {
            const QString cell = grid->CellByName(QString::fromLatin1(column), row);
            return cell.trimmed() == QLatin1String("-") ? values.CurrentPrice : cell;
        };
        values.BuyPrice = orCurrent("BuyPrice1");
        values.SellPrice = orCurrent("SellPrice1");
        values.DownLimitPrice = grid->CellByName(QStringLiteral("DownLimitPrice"), row);
        values.UpLimitPrice = grid->CellByName(QStringLiteral("UpLimitPrice"), row);
        return values;
    }
    return std::nullopt;
}

std::optional<QString> TModuleWindowHost::CheckContractExchange(const QString& code) {
    // The contract list the login fetched holds each contract's exchange first.
    for (const QString& line : window_.comm_->session.contractLines()) {
        const QStringList fields = line.split(QLatin1Char(','));
        // The size test skips lines without a comma. Spaces and letter case do not count: for the
        // code AB2405 the line "X1, ab2405 ,5" matches and gives X1.
        if (fields.size() > 1 && fields[1].trimmed().compare(code.trimmed(), Qt::CaseInsensitive) == 0)
            return fields[0].trimmed();
    }
    return std::nullopt;
}

// The id and the flag are stored before the next step is posted, so that the step finds both in
// place.
void TModuleWindowHost::UnifiedAuthFinished() {
    window_.comm_->session.setUnifiedAuthId(UnifiedAuthId());
    window_.unifiedAuthDone_ = true;
    window_.PostNextStep();
}

void TModuleWindowHost::EndProgram() {
    window_.EndProgram();
}

// The operator record is updated first, so a plug-in that asks for it during the notices below
// reads the new state. The checks allow the setting to change while no plug-ins exist.
void TModuleWindowHost::OnTopChanged(bool onTop) {
    window_.comm_->session.updateOperator([onTop](TROperator& op) { op.OnTop = onTop; });
    if (window_.plugins_)
        window_.plugins_->OnTopChanged(onTop);
    if (modules())
        modules()->OnTopChanged(onTop);
}
