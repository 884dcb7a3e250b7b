/*
 * Builds the trade queries and decides which of them a refresh sends. Each wrapper starts from
 * FillQueryHeader, adds its own fields and goes out through send, which looks up the trade client
 * at that moment. F5, the button and the popup item meet in refreshOrModule, which hands over to
 * the module or runs RefreshCurrentPage. The refresh and the paging check share lastQueryTick_, so
 * a refresh also delays paging and an accepted paging key delays F5.
 */
#include "QueryRefresh.h"

#include "comm/Session.h"
#include "comm/uReqParams.h"
#include "foundation/ui/PromptService.h"
#include "mainwin/uGridCsvExport.h"
#include "platform/grid/TGridModel.h"

#include <cstring>

namespace {

constexpr int kPendingOrdersPage = 0;

} // namespace

TQueryRefresh::TQueryRefresh(Session& session, Trade trade, IQueryRefreshHost& host, Ticks ticks)
    : session_(session), trade_(std::move(trade)), host_(host), ticks_(std::move(ticks)) {}

// The record starts zeroed, so fields a wrapper does not set go out as zero. The two memcpy calls
// copy the full size of the destination, so the login fields must be at least as large as those of
// the query.
TQueryReqParam TQueryRefresh::FillQueryHeader() const {
    auto q = zeroRecord<TQueryReqParam>();
    const TLoginInfo login = session_.loginInfo();
    std::memcpy(q.FundAccount, login.FundAccount, sizeof q.FundAccount);
    std::memcpy(q.Password, login.Password, sizeof q.Password);
    setFieldText(q.Station, session_.stationText());
    return q;
}

TSendResult TQueryRefresh::send(TSendResult (TFuturesK3Comm::*sender)(const TQueryReqParam&),
                                const TQueryReqParam& q) {
    TFuturesK3Comm* t = trade();
    // A missing client becomes a NoConnection result, so the wrappers need no null check of their
    // own.
    if (!t)
        return {TSendStatus::NoConnection, QString(), 0};
    return (t->*sender)(q);
}

TSendResult TQueryRefresh::QueryEntrust(const QString& cursor) {
    TQueryReqParam q = FillQueryHeader();
    setFieldText(q.PositionStr, cursor);
    // The filter applies only while page 0 is shown; page 1 runs the same query and gets the full
    // status list even with the box ticked.
    const bool openOnly = host_.ShownPage() == kPendingOrdersPage && host_.ShowCanWithdrawTicked();
    setFieldText(q.EntrustStatus, openOnly ? QStringLiteral("027CD") : QStringLiteral("0123456789CD"));
    return send(&TFuturesK3Comm::SendQueryEntrust, q);
}

TSendResult TQueryRefresh::QueryHold(const QString& cursor) {
    TQueryReqParam q = FillQueryHeader();
    setFieldText(q.PositionStr, cursor);
    q.ActionIn = host_.HoldByActionTicked() ? 1 : 0;
    return send(&TFuturesK3Comm::SendQueryHold, q);
}

TSendResult TQueryRefresh::QueryHoldForCode(const QString& code, bool distinguish, const QString& tradeCode,
                                            int routeMarker) {
    TQueryReqParam q = FillQueryHeader();
    setFieldText(q.ContractCode, code);
    setFieldText(q.FuturesAccount, tradeCode);
    q.ActionIn = distinguish ? 1 : 0;
    // Without a marker the plain overload is enough. The marker overload has a different signature
    // and does not fit send, hence the repeated client check below.
    if (routeMarker <= 0)
        return send(&TFuturesK3Comm::SendQueryHold, q);
    TFuturesK3Comm* t = trade();
    if (!t)
        return {TSendStatus::NoConnection, QString(), 0};
    return t->SendQueryHold(q, routeMarker);
}

TSendResult TQueryRefresh::QueryFund() {
    return send(&TFuturesK3Comm::SendQueryFund, FillQueryHeader());
}

TSendResult TQueryRefresh::QueryBusiness(const QString& cursor) {
    TQueryReqParam q = FillQueryHeader();
    setFieldText(q.PositionStr, cursor);
    // The radio buttons count only while page 2 is shown; from elsewhere the mode is 0.
    q.QueryMode = host_.ShownPage() == 2 ? host_.BusinessQueryMode() : 0;
    return send(&TFuturesK3Comm::SendQueryBusiness, q);
}

TSendResult TQueryRefresh::QueryCurrent(const QString& cursor) {
    TQueryReqParam q = FillQueryHeader();
    setFieldText(q.PositionStr, cursor);
    return send(&TFuturesK3Comm::SendQueryCurrent, q);
}

TQueryReqParam TQueryRefresh::historyQuery(int beginDate, int endDate, const QString& cursor) const {
    TQueryReqParam q = FillQueryHeader();
    q.Date = beginDate;
    q.EndDate = endDate;
    setFieldText(q.PositionStr, cursor);
    return q;
}

TSendResult TQueryRefresh::QueryHisEntrust(int beginDate, int endDate, const QString& cursor) {
    TQueryReqParam q = historyQuery(beginDate, endDate, cursor);
    setFieldText(q.EntrustStatus, QStringLiteral("0123456789CD"));
    return send(&TFuturesK3Comm::SendQueryHisEntrust, q);
}

TSendResult TQueryRefresh::QueryHisBusiness(int beginDate, int endDate, const QString& cursor) {
    return send(&TFuturesK3Comm::SendQueryHisBusiness, historyQuery(beginDate, endDate, cursor));
}

TSendResult TQueryRefresh::QueryHisTransfer(int beginDate, int endDate) {
    return send(&TFuturesK3Comm::SendQueryHisTransfer, historyQuery(beginDate, endDate, QString()));
}

void TQueryRefresh::RefreshCurrentPage() {
    const int page = host_.ShownPage();
    // Layout and the batch notice come before the link check, so a page change takes effect on
    // screen even when offline. The early return then leaves the refresh count and lastQueryTick_
    // as they were.
    host_.LayoutPanelsFor(page);
    host_.TellBatchPageShown(page == 10);
    if (!host_.TradeLinkUp())
        return;
    switch (page) {
    case 0:
        QueryEntrust(kFirstPage);
        if (host_.ShowHoldTicked())
            QueryHold(kFirstPage);
        break;
    case 1:
        QueryEntrust(kFirstPage);
        break;
    case 2:
        QueryBusiness(kFirstPage);
        break;
    case 3:
        QueryFund();
        break;
    case 4:
        if (host_.FundHold() != 0)
            QueryFund();
        if (!host_.LockDialogShown())
            QueryHold(kFirstPage);
        break;
    case 6:
        // This query starts from cursor 0, not from kFirstPage.
        QueryCurrent(QStringLiteral("0"));
        break;
    case 7:
        host_.RefreshBankPage();
        break;
    case 10:
        host_.RefreshBatchPage();
        break;
    case 11:
    case 12:
        host_.RefreshConditionServer(page);
        break;
    default:
        break;
    }
    // The real-time profit module needs the funds; pages 3 and 4 (with FundHold 0) asked
    // for them already.
    if (host_.ProfitModuleLoaded() && page != 3 && !(page == 4 && host_.FundHold() == 0))
        QueryFund();
    // Reached for each page once the link is up, even one that sent no query, so the F5 and paging
    // limits run from the last refresh.
    host_.ResetRefreshCount();
    lastQueryTick_ = ticks_();
}

// The module path does not set lastQueryTick_ here; only RefreshCurrentPage and CheckQueryRate do.
void TQueryRefresh::refreshOrModule() {
    if (host_.AgentOrdersOn())
        host_.ModuleRefresh();
    else
        RefreshCurrentPage();
}

void TQueryRefresh::F5(bool byUser) {
    // After a refresh at tick 1000, F5 at 1060 warns and F5 at 1100 passes. A refused press leaves
    // the tick alone, so repeated presses do not extend the wait.
    if (byUser && ticks_() - lastQueryTick_ < kF5LimitMs) {
        PromptService::instance().warning(kRateWarning, QStringLiteral("操作信息"));
        return;
    }
    refreshOrModule();
}

void TQueryRefresh::RefreshButton() {
    if (host_.TradeLinkUp())
        refreshOrModule();
}

// Neither rate limit nor link check applies here; RefreshCurrentPage does its own link check after
// the layout.
void TQueryRefresh::PopupRefresh() {
    refreshOrModule();
}

bool TQueryRefresh::CheckQueryRate() {
    const std::int64_t now = ticks_();
    if (now - lastQueryTick_ >= kPagingLimitMs) {
        // Stored on acceptance, before the query goes out: with the last query at 1000, a key at
        // 1250 passes and the next one has to wait until 1500.
        lastQueryTick_ = now;
        return true;
    }
    PromptService::instance().warning(kRateWarning, QStringLiteral("操作提示"));
    return false;
}

bool TQueryRefresh::PagingKey(TGridModel& grid, int key) {
    if (key != Qt::Key_Down && key != Qt::Key_PageDown)
        return false;
    // The key is left to the grid unless the cursor is on the last row and a next page is known.
    // This comes before the rate check, so ordinary scrolling does not raise the warning.
    if (grid.Row() != grid.RowCount() - 1 || grid.Hint.trimmed().isEmpty())
        return false;
    if (!CheckQueryRate() || !host_.TradeLinkUp())
        return false;
    // A copy, since Hint is cleared below.
    const QString cursor = grid.Hint;
    const QString name = grid.Name();
    if (name == QLatin1String("AdvGridEntrust") || name == QLatin1String("AdvGridQueryEntrust"))
        QueryEntrust(cursor);
    else if (name == QLatin1String("AdvGridQueryHoldF") || name == QLatin1String("AdvGridQueryHold"))
        QueryHold(cursor);
    else if (name == QLatin1String("AdvGridQueryBusin"))
        QueryBusiness(cursor);
    else if (name == QLatin1String("AdvGridQueryCurrent"))
        QueryCurrent(cursor);
    else
        return false;
    // With Hint empty the check above turns further key presses away until a new cursor is put
    // there, so one page is not asked twice.
    grid.Hint.clear();
    grid.Tag = kPagingAskedTag;
    return true;
}

int TQueryRefresh::ExportGrid(const TGridModel& grid, const std::function<QString(const QString&)>& chooseFile) {
    bool chosen = false;
    const int result = TGridCsvExport::ExportToCsv(grid, [&](const QString& suggested) {
        const QString path = chooseFile ? chooseFile(suggested) : QString();
        // Remembers whether a path was given, because a result of 0 alone does not tell a
        // cancelled dialog from a failed write. Without a path the answer is -1 and no box
        // appears.
        chosen = !path.isEmpty();
        return path;
    });
    if (result == 1) {
        PromptService::instance().information(QStringLiteral("数据导出成功！"), QStringLiteral("系统提示"));
        return 1;
    }
    if (result == 0 && chosen) {
        PromptService::instance().error(QStringLiteral("数据导出失败！"), QStringLiteral("系统提示"));
        return 0;
    }
    return -1;
}
