#pragma once
// The position operations in the main window: cancel-and-reprice on the order grids,
// reverse open, market reverse, quick close, lock and stop loss on the position grids, the
// double-click on a position, and the pending operations they leave behind. It answers what
// the operations ask of the window (orders through the order panel's one road, requests on
// the trade client of the login, the selected rows, the hint line and logs), carries the
// contract-check answers to their dialogs, adds its items to the grids' popup menu and runs the
// time-out scan from the system timer. GUI thread only.

#include "comm/IOrderPanelSink.h"
#include "comm/ITradeWindowSink.h"
#include "mainwin/IPositionOperationsHost.h"
#include "mainwin/QueryGridMenus.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

class IMainWindowLink;
class QAction;
class QMenu;
class QWidget;
class TClientComm;
class TCompoundOperations;
class TConditionPlugins;
class TEntryPanel;
class TGridModel;
class TGridView;
class TMainFrame;
class TOrderBook;
class TPositionActions;
class TQueryRefresh;
class TRCCommnGrid;
struct TUserPreferences;

class TPositionOperationsHost : public QObject, public IPositionOperationsHost, public IOrderPanelSink {
    Q_OBJECT
public:
    struct Parts {
        TClientComm& comm;
        TMainFrame& frame;
        IMainWindowLink& link; // hint line and logs
        const TUserPreferences& preferences;
        TOrderBook& orderBook;
        TQueryRefresh& refresh;
        std::function<bool()> tradeLinkUp;
        // Made after the login's preferences; null before.
        std::function<TEntryPanel*()> entryPanel;
        std::function<TRCCommnGrid*()> queryGrid;
        std::function<TConditionPlugins*()> plugins;
        // Selects the contract's row in the active price page.
        std::function<void(const QString&)> selectPriceRow;
        // A position row for the general-order module; false when general ordering is off
        // or no module is loaded.
        std::function<bool(const QString& positionRowText)> handToGeneralOrderModule;
    };
    // The popup items, by the names the rest of the window knows them by, with their captions.
    static constexpr const char* kModifyPrice = "NModiEntrustPrice";
    static constexpr const char* kReverseOpen = "mniNDropOpen";
    static constexpr const char* kMarketReverse = "mniNQuickDropOpen";
    static constexpr const char* kQuickClose = "mniNQuickDrop";
    static constexpr const char* kLockHold = "mniNLockHold";
    static constexpr const char* kStopHold = "mniNStopHold";

    explicit TPositionOperationsHost(Parts parts, QObject* parent = nullptr);
    ~TPositionOperationsHost() override;

    TCompoundOperations& Operations() { return *operations_; }
    TPositionActions& Actions() { return *actions_; }
    // The grids' popup menu (the query pages'): the operations' items join it, and its item
    // state learns what shows them.
    void AddItemsTo(QMenu& popup);
    void FillMenuState(QueryGridMenus::State& state) const;
    QAction* Action(const QString& name) const { return items_.value(name); }

    // The operations read their preferences from the operator record (as the plug-ins that
    // receive it do; the window copies them there). The reverse buttons show as the site
    // allows.
    void ApplyPreferences();
    // The pending operations' time-out scan (the system timer's every third tick).
    void ScanPendingOperations();
    // Returns of the return thread, handed over on the GUI thread.
    void HandOverEntrustReturn(const QByteArray& entrustReturn);
    void HandOverBusinessReturn(const QByteArray& businessReturn);
    bool LockDialogShowing() const;
    // Who a positions answer (1503) with this route marker is for: the lock dialog takes only
    // the answer to its own latest query, once; the answers to its earlier queries, or to
    // those of a closed dialog, go nowhere; all others fill the pages.
    THoldAnswerOwner HoldAnswerOwner(int routeMarker);
    bool ReversalRunning() const;
    // At shutdown: no fetch of an operation continues; the workers still on the trade
    // client are waited for (FetchesRunning) before the client goes.
    void AbandonFetches();
    bool FetchesRunning() const;

    // ---- IPositionOperationsHost ----------------------------------------------------------
    Session& OperationsSession() override;
    bool IsTradeLinkUp() const override { return parts_.tradeLinkUp(); }
    const TTradeAnswerContext& AnswerContext() override;
    bool PlaceEntrust(const TEntrustReqParam& order, bool confirmAllowed, int marker) override;
    bool SendEntrustDirect(const TEntrustReqParam& order) override;
    bool SendWithdraw(const QString& entrustNo, const QString& futuAccount) override;
    void SendContractCheck(const QString& code) override;
    void FetchContractPrices(const QString& code, PricesThen then) override;
    void FetchLiveOrders(OrdersThen then) override;
    void QueryEntrust() override;
    void QueryHoldForCode(const QString& code, bool byHedge, const QString& futuAccount) override;
    TOrderSelection SelectedOrder() override;
    std::optional<TGridRow> SelectedHoldRow() override;
    bool HoldsByHedge() const override;
    void ShowHintMsg(int kind, const QString& text) override;
    void WriteLog(int kind, const QString& text) override;
    QString FormatPrice(const QString& code, double tick, double value) const override;
    QWidget* DialogParent() override;
    bool OnTopChecked() const override;
    bool ConditionPluginActive() const override;
    void StopLossFromPosition(const QStringList& cells, const QString& totalEnable) override;
    bool GeneralOrderModuleActive() const override;
    void HandToFirstModule(const QString& text, int code) override;
    void FillPanelWithClose(const TPanelCloseFill& fill) override;

    // ---- IOrderPanelSink: the dialogs' part -----------------------------------------------
    TOrderWindowsState OrderWindowsState() const override;
    void SetLookupExchange(const QString&) override {}
    void MiniShowContractCheck(bool, const TContractCheckAnswer&) override {}
    void MiniSetHint(int, const QString&) override {}
    void MiniShowEntrustAnswer(bool, const QString&) override {}
    void MiniShowAmounts(std::int64_t, std::int64_t) override {}
    void PanelContractCheckFailed() override {}
    void PanelApplyContractCheck(const TContractCheckAnswer&) override {}
    void PanelShowAmounts(std::int64_t, std::int64_t) override {}
    void MarkPanelContractUnchecked() override {}
    void RecheckPanelContract() override {}
    void ModiPriceSetLimits(const TContractCheckAnswer& answer) override;
    void ReverseOpenApplyCheck(const QString& price, const TContractCheckAnswer& answer) override;
    void LockApplyCheck(const QString& price, const TContractCheckAnswer& answer) override;

private:
    void buildButtons(QWidget* sheet, const QString& panelName, const QString& suffix);
    // The position grids: the order page's (when the window has one) and the position page's.
    TGridView* orderPageHoldView() const;
    TGridView* holdPageView() const;
    static TGridRow rowCells(const TGridModel& grid, int row);
    void holdDoubleClicked(TGridView* view, const QModelIndex& index);
    QString nextFetchKey();
    void keepFetch(std::uint64_t id);

    Parts parts_;
    QElapsedTimer clock_; // the pending operations' ages
    std::unique_ptr<TCompoundOperations> operations_;
    std::unique_ptr<TPositionActions> actions_;
    QHash<QString, std::function<void()>> handlers_; // the commands by item name
    QHash<QString, QAction*> items_;
    std::vector<std::uint64_t> fetches_;
    std::uint64_t fetchCount_ = 0;
    // The route markers of the lock dialog's position queries still unanswered, and the one
    // it waits for (0: none).
    QSet<int> lockQueries_;
    int lockAwaited_ = 0;
};
