#pragma once
// When the main window asks for what on its trade pages: the refresh of the page shown (F5,
// the refresh button, the popup item, the automatic refresh, page changes), the two rate
// limits (100 ms for F5, 250 ms for paging), paging by key at the last row of a grid whose
// Hint holds the next page's cursor, the query request wrappers that fill the common query
// record, and the export of a grid. Time comes from an injected tick source. GUI thread only.

#include "comm/uFuturesK3Comm.h"

#include <QString>
#include <cstdint>
#include <functional>

class Session;
class TGridModel;
struct TQueryReqParam;

// What the refresh reads from and does to the rest of the main window.
class IQueryRefreshHost {
public:
    virtual ~IQueryRefreshHost() = default;
    virtual int ShownPage() const = 0; // pgcTrade's index
    virtual bool TradeLinkUp() const = 0;
    virtual bool ShowCanWithdrawTicked() const = 0; // "显示可撤"
    virtual bool ShowHoldTicked() const = 0;        // "显示持仓"
    virtual bool HoldByActionTicked() const = 0;    // "区分投机套保"
    virtual int BusinessQueryMode() const = 0;      // the trade page's radio buttons, 0..3
    virtual int FundHold() const = 0;
    virtual bool LockDialogShown() const = 0;
    virtual bool AgentOrdersOn() const = 0;         // "代理委托"
    virtual bool ProfitModuleLoaded() const = 0;
    // Step 1 of the refresh: entry and depth panels sized for the page.
    virtual void LayoutPanelsFor(int page) = 0;
    // The batch module is told whether its page is shown (code -2016); nothing without it.
    virtual void TellBatchPageShown(bool shown) = 0;
    virtual void ModuleRefresh() = 0;             // first module, code -2002
    virtual void RefreshBankPage() = 0;           // page 7
    virtual void RefreshBatchPage() = 0;          // page 10
    virtual void RefreshConditionServer(int page) = 0; // pages 11 and 12
    virtual void ResetRefreshCount() = 0;         // tmrRefresh's count
};

class TQueryRefresh {
public:
    static constexpr int kF5LimitMs = 100;
    static constexpr int kPagingLimitMs = 250;
    static constexpr int kPagingAskedTag = 10;
    static inline const QString kFirstPage = QStringLiteral("99999999");
    static inline const QString kRateWarning = QStringLiteral("您的查询频率太快了，请减慢按键速度！");

    using Ticks = std::function<std::int64_t()>; // milliseconds, monotonic
    using Trade = std::function<TFuturesK3Comm*()>;

    TQueryRefresh(Session& session, Trade trade, IQueryRefreshHost& host, Ticks ticks);

    // ---- request wrappers ------------------------------------------------------------------
    TQueryReqParam FillQueryHeader() const;
    TSendResult QueryEntrust(const QString& cursor);
    TSendResult QueryHold(const QString& cursor);
    // One contract's positions for a dialog; routeMarker (above 0) comes back with the answer.
    TSendResult QueryHoldForCode(const QString& code, bool distinguish, const QString& tradeCode,
                                 int routeMarker = 0);
    TSendResult QueryFund();
    TSendResult QueryBusiness(const QString& cursor);
    TSendResult QueryCurrent(const QString& cursor);
    TSendResult QueryHisEntrust(int beginDate, int endDate, const QString& cursor);
    TSendResult QueryHisBusiness(int beginDate, int endDate, const QString& cursor);
    TSendResult QueryHisTransfer(int beginDate, int endDate);

    // ---- refreshing ------------------------------------------------------------------------
    void RefreshCurrentPage();
    // F5 ("刷新"): byUser applies the 100 ms limit.
    void F5(bool byUser = true);
    // "F5刷新" and the automatic refresh: only while the trade link is up.
    void RefreshButton();
    // The popup item "刷新".
    void PopupRefresh();
    void PageChanged() { RefreshCurrentPage(); }
    // True when 250 ms passed since the last query; otherwise the warning and false.
    bool CheckQueryRate();
    // Down or Page Down on a query grid: at its last row with a cursor in its Hint, asks the
    // next page once (Hint cleared, Tag 10) and answers true.
    bool PagingKey(TGridModel& grid, int key);

    // "数据导出": 1 saved (success box), 0 failed (error box), -1 cancelled or not exported.
    static int ExportGrid(const TGridModel& grid, const std::function<QString(const QString&)>& chooseFile);

    std::int64_t LastQueryTick() const { return lastQueryTick_; }

private:
    TFuturesK3Comm* trade() const { return trade_ ? trade_() : nullptr; }
    TSendResult send(TSendResult (TFuturesK3Comm::*sender)(const TQueryReqParam&), const TQueryReqParam& q);
    void refreshOrModule();
    TQueryReqParam historyQuery(int beginDate, int endDate, const QString& cursor) const;

    Session& session_;
    Trade trade_;
    IQueryRefreshHost& host_;
    Ticks ticks_;
    std::int64_t lastQueryTick_ = 0;
};
