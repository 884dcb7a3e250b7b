/*
 * Puts the position commands to work in the main window and serves as the window for the two
 * objects that carry them out. A popup item, a button or a double-click reaches operations_ or
 * actions_, which call back here for the selected row, orders, fetches and dialogs' parent.
 * Fetches run on the trade client's runner and come back through callbacks, while their ids stay
 * in fetches_ for the shutdown. Answers for the lock dialog are told from the pages' own by route
 * markers. AbandonFetches() has to run while the runner still exists, thus before the destructor.
 */
#include "PositionOperationsHost.h"

#include "ClientComm.h"
#include "MainFrame.h"

#include "comm/IMainWindowLink.h"
#include "comm/IQueryGridSink.h"
#include "comm/Session.h"
#include "comm/WaitedRequest.h"
#include "comm/uFollowUpOrders.h"
#include "comm/uFuturesK3Comm.h"
#include "comm/uOrderSender.h"
#include "comm/uTradeAnswerContext.h"
#include "dialogs/ufrmHoldDone.h"
#include "dialogs/ufrmLockHold.h"
#include "dialogs/ufrmModiPrice.h"
#include "foundation/BizPacket.h"
#include "foundation/uTranslation.h"
#include "mainwin/CompoundOperations.h"
#include "mainwin/EntrustPlacer.h"
#include "mainwin/EntryPanel.h"
#include "mainwin/OrderBook.h"
#include "mainwin/PositionActions.h"
#include "mainwin/QueryGridMenus.h"
#include "mainwin/QueryRefresh.h"
#include "mainwin/UserPreferences.h"
#include "mainwin/uRCCommnGrid.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"
#include "plugins/ConditionPlugins.h"
#include "plugins/PluginRecords.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace {


// The name serves as the action's object name and as its key in handlers_ and items_, so it has to
// match a handler's key exactly. The caption is UTF-8 source text that goes through TranslateText
// before it is shown.
struct Item {
    const char* name;
    const char* caption;
};
// In the order the popup shows them.
constexpr Item kItems[] = {
    {TPositionOperationsHost::kModifyPrice, "撤单改价"}, {TPositionOperationsHost::kLockHold, "锁仓"},
    {TPositionOperationsHost::kStopHold, "止损/盈"},     {TPositionOperationsHost::kQuickClose, "快捷平仓"},
    {TPositionOperationsHost::kMarketReverse, "市价反手"}, {TPositionOperationsHost::kReverseOpen, "反向开仓"},
};

} // namespace

// The frame's position page must exist already, because its grid's parent receives the first row
// of buttons. The steps below depend on each other: clock, then the two operation objects, then
// the handlers, then the buttons that copy those handlers.
TPositionOperationsHost::TPositionOperationsHost(Parts parts, QObject* parent)
    : QObject(parent), parts_(std::move(parts)) {
    // An elapsed time has no meaning before the timer is started, and both objects below receive a
    // tick that reads it.
    clock_.start();
    const auto tick = [this] { return std::int64_t(clock_.elapsed()); };
    operations_ = std::make_unique<TCompoundOperations>(*this, tick);
    // Built on *operations_, so it comes second; being declared after operations_ in the class, it
    // is also destroyed first.
    actions_ = std::make_unique<TPositionActions>(*this, *operations_, tick);
    // Filled before the buttons are built, since each connection takes a copy of the function
    // found here. A name without an entry would yield an empty std::function, which throws when
    // called.
    handlers_ = {
        {QLatin1String(kModifyPrice), [this] { operations_->ModifyEntrustPrice(); }},
        {QLatin1String(kLockHold), [this] { actions_->LockHold(); }},
        {QLatin1String(kStopHold), [this] { actions_->StopLoss(); }},
        {QLatin1String(kQuickClose), [this] { actions_->QuickClose(); }},
        {QLatin1String(kMarketReverse), [this] { operations_->MarketReverse(); }},
        {QLatin1String(kReverseOpen), [this] { operations_->ReverseOpen(); }},
    };
    buildButtons(holdPageView()->parentWidget(), QStringLiteral("pnlHoldButtons"), {});
    buildButtons(parts_.frame.pnlHold, QStringLiteral("pnlHoldFButtons"), QStringLiteral("F"));
    // The order page's grid may be missing and is then skipped. The lambda keeps the view it was
    // connected to, so a double-click reads the grid it happened on, whichever page is current.
    for (TGridView* view : {holdPageView(), orderPageHoldView()})
        if (view)
            connect(view, &QAbstractItemView::doubleClicked, this,
                    [this, view](const QModelIndex& index) { holdDoubleClicked(view, index); });
}

// The window's shutdown abandoned the fetches and freed the runner before this goes.
TPositionOperationsHost::~TPositionOperationsHost() = default;

// The list may hold ids that have finished, hence the question to the runner before each Abandon.
// The ids are not cleared, so FetchesRunning() can go on asking about them afterwards.
void TPositionOperationsHost::AbandonFetches() {
    // Nothing of a fetch still on its way may come back to the operations.
    for (const std::uint64_t id : fetches_)
        if (parts_.comm.Runner().IsRunning(id))
            parts_.comm.Runner().Abandon(id);
}

// ---- popup items, buttons and grids ----------------------------------------------------------

void TPositionOperationsHost::AddItemsTo(QMenu& popup) {
    // Before the separator that leads to "总在最前", after the query pages' own items.
    QAction* before = nullptr;
    // A copy of the list as it was before the new items go in, so the search sees the popup's
    // earlier actions alone.
    const QList<QAction*> existing = popup.actions();
    // With the actions A, separator, mniNOnTop the match is at i = 2 and the separator at 1
    // becomes the insertion point, so the items land between A and the separator. If mniNOnTop is
    // absent, before stays null and insertAction appends at the end.
    for (int i = 0; i < existing.size(); ++i)
        if (existing[i]->objectName() == u"mniNOnTop")
            before = i > 0 && existing[i - 1]->isSeparator() ? existing[i - 1] : existing[i];
    // Inserting each item before the same action keeps the order of kItems.
    for (const Item& item : kItems) {
        // The popup finds its items among its children by name.
        auto* action = new QAction(TranslateText(QString::fromUtf8(item.caption), kTransMsg), &popup);
        action->setObjectName(QLatin1String(item.name));
        // Items start hidden; the menu state that FillMenuState() helps to fill decides when they
        // show.
        action->setVisible(false);
        // The popup owns the action; items_ below keeps a plain pointer for lookup by name.
        connect(action, &QAction::triggered, this, handlers_.value(action->objectName()));
        popup.insertAction(before, action);
        items_.insert(action->objectName(), action);
    }
}

// A loaded plug-in takes precedence: with plug-in and server both active, ConditionPluginLoaded is
// true and ConditionServerOnly false. ConditionPluginActive(), by contrast, accepts either of
// them.
void TPositionOperationsHost::FillMenuState(QueryGridMenus::State& state) const {
    const TCommRouting& routing = parts_.comm.routing;
    state.ConditionPluginLoaded = routing.ConditionPluginActive;
    state.ConditionServerOnly = !routing.ConditionPluginActive && routing.ConditionServerActive;
    state.ShowDropOpen = parts_.comm.session.operatorRecord().ShowDropOpen;
}

// Called once for each position grid; the suffix keeps the object names of the two rows apart, as
// in btnLockHold and btnLockHoldF. A null sheet gets no buttons.
void TPositionOperationsHost::buildButtons(QWidget* sheet, const QString& panelName, const QString& suffix) {
    // Below a position grid, in the order of the popup's position items. Each command acts on
    // the position grid of the page shown, so both rows of buttons share the handlers; the
    // order page's buttons carry the suffix "F" of its grid.
    if (!sheet)
        return;
    auto* panel = new QWidget(sheet);
    panel->setObjectName(panelName);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 2, 2, 2);
    struct Button {
        const char* name;
        const char* caption;
        const char* item;
    };
    // Cancel-and-reprice has no button here because it works on an order, not on a position. The
    // third field selects the handler and must be one of the keys in handlers_.
    constexpr Button kButtons[] = {{"btnQuickDrop", "快捷平仓", kQuickClose},
                                   {"btnLockHold", "锁仓", kLockHold},
                                   {"btnStopHold", "止损/盈", kStopHold},
                                   {"btnQuickDropOpen", "市价反手", kMarketReverse},
                                   {"btnDropOpen", "反向开仓", kReverseOpen}};
    for (const Button& b : kButtons) {
        // The key uses the bare name without the suffix, so the buttons of both rows share one
        // translation entry.
        const QString key =
            QStringLiteral("SQuillmark.frmMain.") + QLatin1String(b.name) + QStringLiteral(".Caption");
        auto* button = new QPushButton(
            TranslateByKey(key, TranslateText(QString::fromUtf8(b.caption), kTransMsg)), panel);
        // ApplyPreferences() and the hide() calls below find the buttons by this name, so a
        // renamed button must be changed there too.
        button->setObjectName(QLatin1String(b.name) + suffix);
        // The command itself: a popup item hidden while its grid lacks the focus cannot fire.
        connect(button, &QPushButton::clicked, this, handlers_.value(QLatin1String(b.item)));
        row->addWidget(button);
    }
    row->addStretch(1);
    // The condition plug-in shows the stop-loss button when it starts.
    panel->findChild<QPushButton*>(QStringLiteral("btnStopHold") + suffix)->hide();
    // The lock button is left out of the English interface; the popup's lock item is not touched
    // here.
    if (LType() == kEnglishLType)
        panel->findChild<QPushButton*>(QStringLiteral("btnLockHold") + suffix)->hide();
    if (QLayout* layout = sheet->layout())
        layout->addWidget(panel);
}

// Looked up by name at each call; null when the window has no such grid, which callers have to
// check.
TGridView* TPositionOperationsHost::orderPageHoldView() const {
    return parts_.frame.pcTrade->findChild<TGridView*>(QStringLiteral("AdvGridQueryHoldF"));
}

TGridView* TPositionOperationsHost::holdPageView() const {
    return parts_.frame.TradePages[4].View;
}

// Cells are keyed by column name, so the operations do not depend on where a column stands in the
// grid.
TGridRow TPositionOperationsHost::rowCells(const TGridModel& grid, int row) {
    TGridRow cells;
    for (int c = 0; c < grid.ColCount(); ++c)
        cells.insert(grid.Column(c).Name, grid.Cell(c, row));
    return cells;
}

void TPositionOperationsHost::holdDoubleClicked(TGridView* view, const QModelIndex& index) {
    auto* grid = qobject_cast<TGridModel*>(view->model());
    if (!grid || !index.isValid())
        return;
    // The view's rows leave out the grid's header row.
    const int row = index.row() + (grid->FixedRows > 0 ? 1 : 0);
    // Model row 0 is the header. With one fixed row, the view's row 0 becomes model row 1, and
    // with a RowCount of 5 the last row accepted is 4.
    if (row < 1 || row >= grid->RowCount())
        return;
    actions_->HoldDoubleClick(rowCells(*grid, row), grid->Column(index.column()).Name);
}

// Has to run again whenever the operator record changes, as nothing here watches it. Until the
// first call the reverse buttons are not hidden. FillMenuState() reads the same flag, so popup and
// buttons follow one setting.
void TPositionOperationsHost::ApplyPreferences() {
    // Reverse open and market reverse only where the site allows them.
    const bool dropOpen = parts_.comm.session.operatorRecord().ShowDropOpen;
    for (const char* name : {"btnQuickDropOpen", "btnDropOpen", "btnQuickDropOpenF", "btnDropOpenF"})
        if (auto* button = parts_.frame.pcTrade->findChild<QPushButton*>(QLatin1String(name)))
            button->setVisible(dropOpen);
}

// ---- what the window forwards ------------------------------------------------------------------

void TPositionOperationsHost::ScanPendingOperations() {
    operations_->ScanPendingOperations();
}

void TPositionOperationsHost::HandOverEntrustReturn(const QByteArray& entrustReturn) {
    operations_->HandOverEntrustReturn(entrustReturn);
}

void TPositionOperationsHost::HandOverBusinessReturn(const QByteArray& businessReturn) {
    operations_->HandOverBusinessReturn(businessReturn);
}

bool TPositionOperationsHost::LockDialogShowing() const {
    return actions_->LockDialog() != nullptr;
}

// Finished ids remain in the list until the next keepFetch(), so a non-empty list alone does not
// mean that a worker is running.
bool TPositionOperationsHost::FetchesRunning() const {
    for (const std::uint64_t id : fetches_)
        if (parts_.comm.Runner().IsRunning(id))
            return true;
    return false;
}

bool TPositionOperationsHost::ReversalRunning() const {
    return operations_->ReversalRunning();
}

// The counter makes each key new, "operations:fetch:1", then "operations:fetch:2", so no two
// fetches of this object share a key in the runner.
QString TPositionOperationsHost::nextFetchKey() {
    return QStringLiteral("operations:fetch:") + QString::number(++fetchCount_);
}

// Drops finished ids before adding the new one: with 3 and 4 in the list and 3 done, adding 5
// leaves 4 and 5.
void TPositionOperationsHost::keepFetch(std::uint64_t id) {
    // Only the fetches still out need abandoning at the end.
    std::erase_if(fetches_, [this](std::uint64_t old) { return !parts_.comm.Runner().IsRunning(old); });
    fetches_.push_back(id);
}

// ---- IPositionOperationsHost ---------------------------------------------------------------------

Session& TPositionOperationsHost::OperationsSession() {
    return parts_.comm.session;
}

const TTradeAnswerContext& TPositionOperationsHost::AnswerContext() {
    return parts_.comm.AnswerContext();
}

// True only when the placer reports the order as sent; a missing panel or another outcome gives
// false. The flag is inverted on the way, since the placer's parameter has the opposite sense of
// confirmAllowed.
bool TPositionOperationsHost::PlaceEntrust(const TEntrustReqParam& order, bool confirmAllowed, int marker) {
    TEntryPanel* panel = parts_.entryPanel();
    return panel && panel->Placer().PlaceEntrust(order, !confirmAllowed, marker) == TPlaceOutcome::Sent;
}

// Goes straight to the trade client, past the entry panel's placer and whatever that does with an
// order. False without a trade client.
bool TPositionOperationsHost::SendEntrustDirect(const TEntrustReqParam& order) {
    TFuturesK3Comm* trade = parts_.comm.Trade();
    return trade && TCommOrderSender(*trade).SendEntrust(order);
}

// The account is not used; the order book works from the entrust number alone.
bool TPositionOperationsHost::SendWithdraw(const QString& entrustNo, const QString&) {
    // The window's one cancellation: checked number, function 1005 and its order-log line.
    return parts_.orderBook.WithdrawEntrust(entrustNo);
}

// Returns nothing to the caller: the answer arrives later through ModiPriceSetLimits(),
// ReverseOpenApplyCheck() or LockApplyCheck(). Without a trade client no request goes out and no
// answer follows.
void TPositionOperationsHost::SendContractCheck(const QString& code) {
    TFuturesK3Comm* trade = parts_.comm.Trade();
    if (!trade)
        return;
    TEntrustReqParam check;
    fillEntrustHead(check, parts_.comm.session);
    setFieldText(check.ContractCode, code);
    trade->SendCheckContract(check);
}

// The callback runs later with the fetched prices, or at once with nullopt if the fetch cannot
// start. A caller must therefore have its own state in order before the call, because the callback
// may run before this returns.
void TPositionOperationsHost::FetchContractPrices(const QString& code, PricesThen then) {
    using Fetched = std::optional<TContractPriceInfo>;
    std::function<Fetched(std::stop_token)> work = TEntrustPlacer::ContractFetch(parts_.comm.Trade(), code);
    // The operation that asked keeps its own command busy until then runs; fetches of
    // different operations do not wait for each other.
    auto shared = std::make_shared<PricesThen>(std::move(then));
    // The callback is shared because two paths need it: the completion handler, and the branch
    // below for an id of 0. Moving it into the handler would leave that branch with nothing to
    // call.
    const auto id = parts_.comm.Runner().Start<Fetched>(nextFetchKey(), std::move(work),
                                                        [shared](Fetched info) { (*shared)(std::move(info)); });
    if (id == 0)
        (*shared)(std::nullopt);
    else
        keepFetch(id);
}

// Follows the pattern of FetchContractPrices(): a start that fails answers at once, here with
// null, and so does a missing trade client, though by way of the worker. The callback must accept
// null rows.
void TPositionOperationsHost::FetchLiveOrders(OrdersThen then) {
    TFuturesK3Comm* trade = parts_.comm.Trade();
    TQueryReqParam query = parts_.refresh.FillQueryHeader();
    setFieldText(query.PositionStr, TQueryRefresh::kFirstPage);
    setFieldText(query.EntrustStatus, QStringLiteral("027D"));
    using Fetched = std::shared_ptr<TBizUnpacker>;
    // The query is filled on the GUI thread and copied into the worker, which so touches none of
    // the window's objects. The trade client is held as a plain pointer and must outlive the
    // worker, which is why shutdown waits on FetchesRunning().
    std::function<Fetched(std::stop_token)> work = [trade, query](std::stop_token) -> Fetched {
        return trade ? trade->SendQueryEntrustFetch(query) : nullptr;
    };
    auto shared = std::make_shared<OrdersThen>(std::move(then));
    const auto id = parts_.comm.Runner().Start<Fetched>(nextFetchKey(), std::move(work),
                                                        [shared](Fetched rows) { (*shared)(std::move(rows)); });
    if (id == 0)
        (*shared)(nullptr);
    else
        keepFetch(id);
}

void TPositionOperationsHost::QueryEntrust() {
    parts_.refresh.QueryEntrust(TQueryRefresh::kFirstPage);
}

void TPositionOperationsHost::QueryHoldForCode(const QString& code, bool byHedge, const QString& futuAccount) {
    // The answer fills the lock dialog's grid through the query-grid logic. The query
    // carries a token of its own: the pages' refreshes ask for positions too, and their
    // answers must not change the dialog under the trader's hand.
    int token = 0;
    // Without a query grid or an open lock dialog the token stays 0, and HoldAnswerOwner() then
    // gives the answer to the pages.
    if (TRCCommnGrid* grids = parts_.queryGrid()) {
        if (TfrmLockHold* dialog = actions_->LockDialog()) {
            grids->SetGrid(GridFill::LockHold, dialog->Grid());
            // Once the dialog is gone its grid must no longer be a fill target, and no answer is
            // awaited. Its markers stay in lockQueries_, so late answers are still recognised and
            // dropped instead of filling the pages.
            connect(dialog, &QObject::destroyed, this, [this] {
                lockAwaited_ = 0;
                if (TRCCommnGrid* g = parts_.queryGrid())
                    g->SetGrid(GridFill::LockHold, nullptr);
            });
            // Taken from the session's order markers and recorded before the query leaves, so that
            // the answer finds its entry.
            token = parts_.comm.session.nextOrderMarker();
            lockQueries_.insert(token);
            lockAwaited_ = token;
        }
    }
    parts_.refresh.QueryHoldForCode(code, byHedge, futuAccount, token);
}

THoldAnswerOwner TPositionOperationsHost::HoldAnswerOwner(int routeMarker) {
    // remove() tests and forgets the marker in one step. With queries 11 and 12 sent, 12 is
    // awaited: answer 11 is known but outdated and goes to nobody, while answer 12 goes to the
    // dialog.
    if (routeMarker <= 0 || !lockQueries_.remove(routeMarker))
        return THoldAnswerOwner::Pages;
    // After the dialog closes lockAwaited_ is 0, which no marker that gets this far can equal.
    if (routeMarker != lockAwaited_ || !actions_->LockDialog())
        return THoldAnswerOwner::Nobody;
    lockAwaited_ = 0;
    return THoldAnswerOwner::LockDialog;
}

// Off the two order pages the selection comes back untouched. On them OrderPage and Count are set,
// but Row is filled only for exactly one marked order, so callers can tell none or several from
// one.
TOrderSelection TPositionOperationsHost::SelectedOrder() {
    TOrderSelection selection;
    const int page = parts_.frame.pcTrade->currentIndex();
    if (page != TOrderBook::kEntrustPage && page != TOrderBook::kQueryEntrustPage)
        return selection;
    selection.OrderPage = true;
    TOrderBook& book = parts_.orderBook;
    // Runs before the marks are read, so the count below is that of the pruned marks.
    book.PruneMarks(page);
    const QStringList marks = book.Marks(page);
    selection.Count = int(marks.size());
    if (marks.size() != 1)
        return selection;
    const TGridModel* grid = book.Grid(page);
    if (!grid)
        return selection;
    // Starts below the header row. If no row carries the marked number, Count is still 1 while Row
    // stays empty, so a caller has to check both.
    for (int row = 1; row < grid->RowCount(); ++row)
        if (grid->CellByName(QStringLiteral("EntrustNo"), row).trimmed() == marks.first()) {
            selection.Row = rowCells(*grid, row);
            break;
        }
    return selection;
}

// Uses the position page's grid unless the entrust page is current and has a position grid of its
// own. Gives nullopt when there is no grid or no data row is selected.
std::optional<TGridRow> TPositionOperationsHost::SelectedHoldRow() {
    TGridView* view = holdPageView();
    if (parts_.frame.pcTrade->currentIndex() == TOrderBook::kEntrustPage)
        if (TGridView* orderPageView = orderPageHoldView())
            view = orderPageView;
    auto* grid = view ? qobject_cast<TGridModel*>(view->model()) : nullptr;
    if (!grid)
        return std::nullopt;
    // The model's own row number already counts the header, so it needs no shift, unlike the view
    // index in holdDoubleClicked().
    const int row = grid->Row();
    if (row < 1 || row >= grid->RowCount())
        return std::nullopt;
    return rowCells(*grid, row);
}

bool TPositionOperationsHost::HoldsByHedge() const {
    return parts_.preferences.QryHoldByAction;
}

void TPositionOperationsHost::ShowHintMsg(int kind, const QString& text) {
    parts_.link.ShowHintMsg(kind, text);
}

void TPositionOperationsHost::WriteLog(int kind, const QString& text) {
    parts_.link.WriteLog(kind, text);
}

QString TPositionOperationsHost::FormatPrice(const QString& code, double tick, double value) const {
    if (TRCCommnGrid* grids = parts_.queryGrid())
        return grids->FormatPrice(code, tick, value);
    // Before the query grid exists, the tick plays no part and Qt's default of six significant
    // digits applies: 3512.5 becomes "3512.5".
    return QString::number(value);
}

QWidget* TPositionOperationsHost::DialogParent() {
    return parts_.frame.pcTrade->window();
}

bool TPositionOperationsHost::OnTopChecked() const {
    return parts_.comm.session.operatorRecord().OnTop;
}

bool TPositionOperationsHost::GeneralOrderModuleActive() const {
    // The second test asks whether the callback is set and does not call it.
    return parts_.comm.routing.GeneralOrdering.load() && parts_.handToGeneralOrderModule;
}

// The callback's result is dropped, so the caller does not learn whether a module took the row.
void TPositionOperationsHost::HandToFirstModule(const QString& text, int) {
    // The module host knows the code that carries a position row to the general-order module.
    if (parts_.handToGeneralOrderModule)
        parts_.handToGeneralOrderModule(text);
}

bool TPositionOperationsHost::ConditionPluginActive() const {
    const TCommRouting& routing = parts_.comm.routing;
    return routing.ConditionPluginActive || routing.ConditionServerActive;
}

void TPositionOperationsHost::StopLossFromPosition(const QStringList& cells, const QString& totalEnable) {
    TConditionPlugins* plugins = parts_.plugins();
    // The caller's list has a fixed order, read by index below, and needs at least eight entries;
    // a shorter one is ignored whole. The total available comes separately, in totalEnable.
    if (!plugins || cells.size() < 8)
        return;
    TStopLossPosition position;
    position.ContractCode = cells[0];
    position.EntrustBs = cells[1];
    position.TodayOpenAmount = cells[2];
    position.EarlierOpenAmount = cells[3];
    position.AveragePrice = cells[4];
    position.HedgeType = cells[5];
    position.ExchangeType = cells[6];
    position.TradeCode = cells[7];
    position.TotalAvailable = totalEnable;
    plugins->StopLossFromPosition(position);
}

void TPositionOperationsHost::FillPanelWithClose(const TPanelCloseFill& fill) {
    TEntryPanel* panel = parts_.entryPanel();
    if (!panel)
        return;
    // The next contract check puts the opposite best price into the price box.
    panel->SetOpposingPriceFlag();
    // With ApplyAmount false the panel keeps its present direction and gets an empty amount, even
    // if fill.Amount holds "3". An unset HedgeChecked counts as false.
    panel->FillOrder(fill.ContractCode, fill.FutuAccount, fill.CloseSide,
                     fill.ApplyAmount ? fill.Direction : panel->DirectionCode(),
                     fill.HedgeChecked.value_or(false), QString(), fill.ApplyAmount ? fill.Amount : QString());
    if (parts_.selectPriceRow)
        parts_.selectPriceRow(fill.ContractCode);
}

// ---- IOrderPanelSink: the dialogs' part ----------------------------------------------------------

TOrderWindowsState TPositionOperationsHost::OrderWindowsState() const {
    // An existing dialog object counts as open, and the three are tested independently, so several
    // may be reported at once. Fields of a dialog that does not exist keep their defaults.
    TOrderWindowsState state;
    if (TfrmModiPrice* dialog = operations_->ModiPriceDialog()) {
        state.ModiPriceShowing = true;
        state.ModiPriceContract = dialog->ContractCode();
    }
    if (TfrmHoldDone* dialog = operations_->ReverseOpenDialog()) {
        state.ReverseOpenPending = true;
        state.ReverseOpenContract = dialog->ContractCode();
        state.ReverseOpenSide = dialog->Side();
    }
    if (TfrmLockHold* dialog = actions_->LockDialog()) {
        state.LockPending = true;
        state.LockContract = dialog->ContractCode();
        state.LockSide = dialog->Side();
    }
    return state;
}

// This and the next two methods pass a contract check's answer to the object that holds the
// dialog: operations_ for repricing and reverse open, actions_ for the lock dialog.
void TPositionOperationsHost::ModiPriceSetLimits(const TContractCheckAnswer& answer) {
    operations_->ModiPriceSetLimits(answer);
}

void TPositionOperationsHost::ReverseOpenApplyCheck(const QString& price, const TContractCheckAnswer& answer) {
    operations_->ReverseOpenApplyCheck(price, answer);
}

void TPositionOperationsHost::LockApplyCheck(const QString& price, const TContractCheckAnswer& answer) {
    actions_->LockApplyCheck(price, answer);
}
