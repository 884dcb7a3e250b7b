/*
 * Stands in for the main window around TCompoundOperations and TPositionActions, which are built
 * on this fixture as their host and take orders, queries, dialogs' data and time from it. Requests
 * go out through trade or sender; what comes back enters at gui.onEvent, where answers go to the
 * registered reply handlers and entrust and business returns go to the operations. Calls that only
 * need observing end in lists and counters for the test to read. SetUp has to finish before any of
 * this works, because the panel's pointers, the handlers and the event routing are all set there.
 * TearDown undoes the routing first, then the waited fetches, then the client.
 */
#pragma once
// The compound operations and position actions as the main window wires them, against an
// embedded simbroker: a small host that places orders through the real bus client's order
// sender, fills the real position and order grids from simbroker's answers, and records
// what the order panel and plug-ins would receive. Time for the pending operations' ages is
// a test clock.

#include "ClientAgainstSimbroker.h"

#include "comm/IQueryGridSink.h"
#include "comm/PendingOperation.h"
#include "comm/uRecvContracts.h"
#include "comm/uRecvOrders.h"
#include "comm/uRecvQueries.h"
#include "comm/WaitedRequest.h"
#include "dialogs/ufrmHoldDone.h"
#include "dialogs/ufrmLockHold.h"
#include "dialogs/ufrmModiPrice.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"
#include "mainwin/CompoundOperations.h"
#include "mainwin/PositionActions.h"
#include "mainwin/uRCCommnGrid.h"
#include "platform/grid/TGridModel.h"

#include "support/Screenshot.h"

#include <QLineEdit>
#include <QTest>
#include <QPushButton>

namespace opstest {

// One order as simbroker's journal received it.
struct SentOrder {
    // Everything is kept as text, so an expected order must spell its values as ordersSent does;
    // the price in particular must have the form ContractList::formatDecimal3 gives.
    QString code, bs, direction, price, amount, hedge, account;
    int marker = 0;
    // Compares all eight members, the account and the marker included.
    bool operator==(const SentOrder&) const = default;
};

// Used by the test framework when a comparison fails. The account is compared but not printed, so
// look there when two printed orders seem equal.
inline std::ostream& operator<<(std::ostream& os, const SentOrder& o) {
    return os << (o.code + u' ' + o.bs + u' ' + o.direction + u' ' + o.price + u' ' + o.amount + u' ' + o.hedge)
                     .toStdString()
              << " marker " << o.marker;
}

// The order panel as the contract-check answers reach it: the waiting dialogs of the
// operations get their limits and prices.
class OpsPanel : public FakeTradeWindow {
public:
    // Borrowed from the fixture, which owns both objects. They are null until SetUp assigns them;
    // OrderWindowsState allows for that, while the forwarding methods further down use them
    // directly.
    TCompoundOperations* ops = nullptr;
    TPositionActions* actions = nullptr;
    // Builds the state anew from the dialogs on every call, so a dialog that is gone simply leaves
    // its part at the defaults and there is no flag to reset.
    TOrderWindowsState OrderWindowsState() const override {
        TOrderWindowsState s;
        if (ops && ops->ModiPriceDialog()) {
            s.ModiPriceShowing = true;
            s.ModiPriceContract = ops->ModiPriceDialog()->ContractCode();
        }
        if (ops && ops->ReverseOpenDialog()) {
            s.ReverseOpenPending = true;
            s.ReverseOpenContract = ops->ReverseOpenDialog()->ContractCode();
            s.ReverseOpenSide = ops->ReverseOpenDialog()->Side();
        }
        if (actions && actions->LockDialog()) {
            s.LockPending = true;
            s.LockContract = actions->LockDialog()->ContractCode();
            s.LockSide = actions->LockDialog()->Side();
        }
        return s;
    }
    void ModiPriceSetLimits(const TContractCheckAnswer& a) override { ops->ModiPriceSetLimits(a); }
    void ReverseOpenApplyCheck(const QString& price, const TContractCheckAnswer& a) override {
        ops->ReverseOpenApplyCheck(price, a);
    }
    void LockApplyCheck(const QString& price, const TContractCheckAnswer& a) override {
        actions->LockApplyCheck(price, a);
    }
};

// The fixture is at once the host handed to both operation classes and the grid sink that ctx
// points to, so a test changes their surroundings by assigning its members.
class OperationsAgainstSimbroker : public ClientAgainstSimbroker,
                                   public IPositionOperationsHost,
                                   public IQueryGridSink {
protected:
    void SetUp() override {
        ClientAgainstSimbroker::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
        // asked for here before the login uses the client.
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(loginAndSubscribe(account, password));
        // The handlers again, with the real grids and the operations' panel.
        ctx.grids = this;
        // The sink and the panel are put into ctx before the Register calls below receive it.
        ctx.panel = &panel;
        TRecvContracts::Register(replies, ctx);
        TRecvOrders::Register(replies, ctx);
        TRecvQueries::Register(replies, ctx);
        TRCCommnGrid::SetUpGrid(holdGrid);
        TRCCommnGrid::SetUpGrid(entrustGrid);
        grids.SetGrid(GridFill::Hold, &holdGrid);
        grids.SetGrid(GridFill::Entrust, &entrustGrid);
        // Created before the operations, whose price and order fetches start through it.
        waits = std::make_unique<WaitedRequest>(dispatcher);
        // The clock function reads tick at each call, so a test ages pending operations just by
        // raising tick.
        ops = std::make_unique<TCompoundOperations>(*this, [this] { return tick; });
        actions = std::make_unique<TPositionActions>(*this, *ops, [this] { return tick; });
        panel.ops = ops.get();
        panel.actions = actions.get();
        // Returns reach the operations as the main window's hand-over passes them on.
        gui.onEvent = [this](const HandOverEvent& e) {
            // The marker of an answer is passed on, since PlaceEntrust sends some orders with one.
            // Events of any other kind than these three are ignored.
            if (e.kind == HandOverEvent::Answer)
                replies.ProcessAnswerBody(e.funcNo, e.status, e.time, e.bytes, e.marker);
            else if (e.kind == HandOverEvent::EntrustReturn)
                ops->HandOverEntrustReturn(e.bytes);
            else if (e.kind == HandOverEvent::BusinessReturn)
                ops->HandOverBusinessReturn(e.bytes);
        };
    }
    void TearDown() override {
        // The handler captures this fixture and calls into ops, so it is removed before anything
        // is taken down.
        gui.onEvent = nullptr;
        waits.reset(); // the waited fetches end before the bus clients go
        ClientAgainstSimbroker::TearDown();
    }

    // ---- IQueryGridSink: the real grid logic fills the real grids ----
    void FillGrid(int dispatchNo, TBizUnpacker& rows, const QString& cursor) override {
        // The recording window goes first and may walk the rows, hence the return to the first row
        // before the real grid logic reads them. Its fill count is what holdRow and entrustRow
        // wait for.
        window.FillGrid(dispatchNo, rows, cursor);
        rows.First();
        grids.FillGrid(dispatchNo, rows, cursor);
    }

    // ---- IPositionOperationsHost ----
    Session& OperationsSession() override { return session; }
    // Both must hold: clearing linkUp plays a lost connection while the real link to simbroker
    // stays up.
    bool IsTradeLinkUp() const override { return linkUp && routing.Links.IsLinkUp(0); }
    const TTradeAnswerContext& AnswerContext() override { return ctx; }
    bool PlaceEntrust(const TEntrustReqParam& order, bool confirmAllowed, int marker) override {
        // Recorded before sending, so an order whose sending fails is listed too. Direction "2"
        // with confirmation allowed gives "2/c". No question is asked here; the flag is only
        // noted.
        placed << (fieldText(order.FuturesDirection) + u'/' + (confirmAllowed ? u'c' : u'-'));
        TEntrustReqParam o = order;
        setFieldText(o.BranchNo, session.operatorRecord().BranchNo);
        // A positive marker travels with the order, and simbroker's journal shows it as
        // routeMarker. Without one the order goes through trade instead of the sender.
        if (marker > 0)
            return sender->SendMarkedEntrust(o, marker).Ok();
        return trade->SendEntrust(o).Ok();
    }
    // Leaves no entry in placed, so a test can tell these orders from those of PlaceEntrust; both
    // kinds show up in ordersSent.
    bool SendEntrustDirect(const TEntrustReqParam& order) override {
        TEntrustReqParam o = order;
        setFieldText(o.BranchNo, session.operatorRecord().BranchNo);
        return sender->SendEntrust(o);
    }
    bool SendWithdraw(const QString& entrustNo, const QString& futuAccount) override {
        TEntrustReqParam o = headed<TEntrustReqParam>();
        // Text that is no number becomes 0 here, as toInt gives 0 on failure.
        o.EntrustNo = entrustNo.toInt();
        setFieldText(o.FuturesAccount, futuAccount);
        setFieldText(o.BranchNo, session.operatorRecord().BranchNo);
        return trade->SendWithdraw(o).Ok();
    }
    void SendContractCheck(const QString& code) override {
        TEntrustReqParam o = headed<TEntrustReqParam>();
        setFieldText(o.ContractCode, code);
        trade->SendCheckContract(o);
    }
    // The waited fetches as the main window runs them: on a worker, continued on the GUI thread.
    void FetchContractPrices(const QString& code, PricesThen then) override {
        // Counted before the failure switch is looked at, so failed fetches are included.
        ++fetches;
        if (failPriceFetch) {
            // The continuation runs inside this call, before it returns, unlike that of a fetch
            // done on the worker.
            then(std::nullopt);
            return;
        }
        const auto id = waits->Start<std::optional<TContractPriceInfo>>(
            QStringLiteral("contract-fetch"),
            [this, code](std::stop_token) -> std::optional<TContractPriceInfo> {
                TContractPriceInfo info{};
                if (!trade->SendCheckContractFetch(code, info))
                    return std::nullopt;
                return info;
            },
            then);
        // An id of 0 is taken as a fetch that did not start; the continuation is then called here,
        // so the operation still gets its answer.
        if (id == 0)
            then(std::nullopt);
    }
    void FetchLiveOrders(OrdersThen then) override {
        // A prepared body replaces the query altogether: nothing is sent, and the continuation
        // gets the opened rows within this call.
        if (!liveOrdersBody.isEmpty()) {
            std::shared_ptr<TBizUnpacker> rows = CreateUnpackerFor(liveOrdersBody);
            rows->Open(liveOrdersBody);
            then(rows);
            return;
        }
        const auto id = waits->Start<std::shared_ptr<TBizUnpacker>>(
            QStringLiteral("order-fetch"),
            [this](std::stop_token) -> std::shared_ptr<TBizUnpacker> {
                TQueryReqParam q = query();
                setFieldText(q.PositionStr, QStringLiteral("99999999"));
                setFieldText(q.EntrustStatus, QStringLiteral("027D"));
                return trade->SendQueryEntrustFetch(q);
            },
            then);
        if (id == 0)
            then(nullptr);
    }
    void QueryEntrust() override {
        // entrustRow queries through here as well, so its calls also raise this count.
        ++entrustQueries;
        TQueryReqParam q = query();
        setFieldText(q.PositionStr, QStringLiteral("99999999"));
        trade->SendQueryEntrust(q);
    }
    void QueryHoldForCode(const QString& code, bool byHedge, const QString& futuAccount) override {
        // Only recorded, nothing is sent. Code cu2409, not by hedge, account F3 gives
        // "cu2409|0|F3".
        holdQueries << code + u'|' + (byHedge ? u'1' : u'0') + u'|' + futuAccount;
    }
    TOrderSelection SelectedOrder() override { return orderSelection; }
    std::optional<TGridRow> SelectedHoldRow() override { return selectedHold; }
    bool HoldsByHedge() const override { return false; }
    void ShowHintMsg(int kind, const QString& text) override { window.ShowHintMsg(kind, text); }
    void WriteLog(int kind, const QString& text) override { window.WriteLog(kind, text); }
    QString FormatPrice(const QString& code, double tick, double value) const override {
        return grids.FormatPrice(code, tick, value);
    }
    QWidget* DialogParent() override { return nullptr; }
    bool OnTopChecked() const override { return false; }
    bool ConditionPluginActive() const override { return conditionActive; }
    void StopLossFromPosition(const QStringList& cells, const QString& totalEnable) override {
        // Two cells "a" and "b" with the total "x" are recorded as "a;b|x".
        stopLoss << cells.join(u';') + u'|' + totalEnable;
    }
    bool GeneralOrderModuleActive() const override { return moduleActive; }
    void HandToFirstModule(const QString& text, int code) override {
        moduleTexts << QString::number(code) + u':' + text;
    }
    void FillPanelWithClose(const TPanelCloseFill& fill) override { panelFills.push_back(fill); }

    // ---- helpers ----
    // Positions from simbroker into the position grid; the row of the contract and side.
    std::optional<TGridRow> holdRow(const QString& code, const QString& sideText) {
        window.page = 4;
        // The count is taken before the query goes out, so a fill left from an earlier query
        // cannot end the wait.
        const int before = window.fillCount(GridFill::Hold);
        // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void.
        // After a failure the search still runs, on whatever the grid holds.
        EXPECT_TRUE(trade->SendQueryHold(query()).Ok());
        EXPECT_TRUE(pumpUntil([&] { return window.fillCount(GridFill::Hold) > before; }));
        // Row 0 is the header. The first row matching both contract and side is copied, keyed by
        // column name, so the result stays valid when the grid is filled again.
        for (int r = 1; r < holdGrid.RowCount(); ++r)
            if (holdGrid.CellByName(QStringLiteral("ContractCode"), r).trimmed() == code &&
                holdGrid.CellByName(QStringLiteral("EntrustBS"), r).trimmed() == sideText) {
                TGridRow row;
                for (int c = 0; c < holdGrid.ColCount(); ++c)
                    row[holdGrid.Column(c).Name] = holdGrid.Cell(c, r);
                return row;
            }
        return std::nullopt;
    }
    // Orders from simbroker into the order grid; the row of the order.
    std::optional<TGridRow> entrustRow(int entrustNo) {
        window.page = 0;
        // As in holdRow, the count before the query tells the new fill from an old one.
        const int before = window.fillCount(GridFill::Entrust);
        QueryEntrust();
        EXPECT_TRUE(pumpUntil([&] { return window.fillCount(GridFill::Entrust) > before; }));
        for (int r = 1; r < entrustGrid.RowCount(); ++r)
            if (entrustGrid.CellByName(QStringLiteral("EntrustNo"), r).trimmed() == QString::number(entrustNo)) {
                TGridRow row;
                for (int c = 0; c < entrustGrid.ColCount(); ++c)
                    row[entrustGrid.Column(c).Name] = entrustGrid.Cell(c, r);
                return row;
            }
        return std::nullopt;
    }
    // The orders (1004) simbroker received from journal entry `from` on.
    std::vector<SentOrder> ordersSent(std::size_t from = 0) const {
        // The index counts orders only, not all journal entries. Take orderCount() before an
        // action and pass it here to get just the orders that action caused; an index past the end
        // gives an empty list.
        std::vector<SentOrder> out;
        const auto entries = server->control().requestsOf(1004);
        for (std::size_t i = from; i < entries.size(); ++i) {
            const auto& e = entries[i];
            // The values are matched by position, so their sequence must stay that of SentOrder's
            // members.
            out.push_back({e.field(QStringLiteral("contract_code")), e.field(QStringLiteral("entrust_bs")),
                           e.field(QStringLiteral("futures_direction")),
                           ContractList::formatDecimal3(e.field(QStringLiteral("futu_entrust_price")).toDouble()),
                           e.field(QStringLiteral("entrust_amount")), e.field(QStringLiteral("hedge_type")),
                           e.field(QStringLiteral("futures_account")), e.routeMarker});
        }
        return out;
    }
    std::size_t orderCount() const { return server->control().requestsOf(1004).size(); }
    bool waitOrders(std::size_t count, int timeoutMs = kDeadlineMs) { return waitJournal(1004, count, timeoutMs); }
    // Places an order of the account and gives its number (waits for the answer).
    int place(const QString& code, const QString& bs, const QString& direction, const QString& price,
              const QString& amount) {
        TEntrustReqParam o = order(code, bs, direction, price, amount);
        return placeOrder(o);
    }
    void setPreferences(const std::function<void(TROperator&)>& change) { session.updateOperator(change); }
    // Pumps until no pending operation waits.
    bool waitNoPending(int timeoutMs = kDeadlineMs) {
        return pumpUntil([&] { return session.pendingOperationCount() == 0; }, timeoutMs);
    }
    // Runs the system timer's scan: three ticks make one scan.
    void scanTimeouts() {
        // The scan judges ages by tick, which is not moved here; raise tick first to let an
        // operation expire.
        for (int i = 0; i < 3; ++i)
            ops->CheckPendingTimeouts();
    }
    // Sells one lot of cu2409 ("F3") at the down limit: a sell position with one lot opened
    // today beside the four of before.
    void openTodaysCopperLot() {
        // The assertions end only this helper, so a caller that depends on the position has to
        // check for a fatal failure itself.
        ASSERT_GT(place(QStringLiteral("cu2409"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("73320"),
                        QStringLiteral("1")),
                  0);
        // The order's answer can arrive before its fill changes the position, so each round asks
        // simbroker for the positions again until one lot counts as opened today.
        ASSERT_TRUE(pumpUntil([&] {
            const auto row = holdRow(QStringLiteral("cu2409"), kSell);
            return row && row->value(QStringLiteral("TodayOpen")).trimmed() == u"1";
        }));
    }

    // The side texts as the position grid shows them; holdRow compares its EntrustBS cells with
    // these.
    const QString kBuy = QStringLiteral("买入");
    const QString kSell = QStringLiteral("卖出");

    // Plain members, so a derived fixture can choose another login before SetUp runs.
    QString account = QStringLiteral("80001");
    QString password = QStringLiteral("111111");
    std::int64_t tick = 1000000;
    bool linkUp = true;
    bool failPriceFetch = false;
    bool conditionActive = false;
    bool moduleActive = false;
    int entrustQueries = 0;
    int fetches = 0;
    QByteArray liveOrdersBody; // when set, the live orders the close at once reads
    QStringList placed; // direction/confirmation allowed ("c") or not ("-")
    QStringList holdQueries, stopLoss, moduleTexts;
    std::vector<TPanelCloseFill> panelFills;
    TOrderSelection orderSelection;
    std::optional<TGridRow> selectedHold;

    OpsPanel panel;
    // The contract lines are fetched from the session at each use, so lines that arrive after
    // construction are seen.
    TRCCommnGrid grids{[this] { return session.contractLines(); }};
    TGridModel holdGrid{QStringLiteral("AdvGridQueryHold")};
    TGridModel entrustGrid{QStringLiteral("AdvGridEntrust")};
    std::unique_ptr<TCompoundOperations> ops;
    // Built with a reference to *ops, so it is declared after ops and therefore destroyed before
    // it.
    std::unique_ptr<TPositionActions> actions;
    ScriptedPromptService prompts;
    ScriptedDialogRunner dialogs;
    // Its workers capture this fixture and use trade, which is why TearDown resets it before the
    // base class ends the client.
    std::unique_ptr<WaitedRequest> waits;
};

} // namespace opstest
