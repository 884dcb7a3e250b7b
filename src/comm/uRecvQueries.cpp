/*
 * Takes the replies to trading queries from the reply processor and routes their rows to the grid
 * that should show them. Each handler first turns a nonzero status into a failure report and
 * stops, then updates the status line, and only then decides whether and where to fill. That
 * choice depends on the window's current state, such as the active page or an open dialog, so it
 * is made when the reply arrives. The handlers are static and keep nothing between calls; what
 * they share comes in through the context.
 */
#include "uRecvQueries.h"

#include "comm/CommRouting.h"
#include "comm/IQueryGridSink.h"
#include "comm/ITradeWindowSink.h"
#include "comm/Session.h"
#include "comm/uAnswerFields.h"
#include "comm/uContractList.h"
#include "comm/uRCTradeProc.h"
#include "foundation/BizPacket.h"
#include "foundation/BizValue.h"
#include "foundation/uSDK.h"
#include "platform/Gbk.h"

using namespace AnswerFields;

namespace {

// The paging cursor is the last row's text in cursorField, which differs between queries. It is
// read before the grid receives the rows.
void fill(const TTradeAnswerContext& c, int dispatchNo, TBizUnpacker& rows, const char* cursorField) {
    if (!c.grids)
        return;
    const QString cursor = lastRowText(rows, cursorField);
    c.grids->FillGrid(dispatchNo, rows, cursor);
}

// A text that fails to parse counts as 0, whatever parseDouble may have left in value.
double numberOr0(const QString& text) {
    double value = 0;
    return biz_text::parseDouble(gbk::encode(text), value) ? value : 0;
}

} // namespace

// Each callback holds its own copy of the context, so later changes to the caller's struct are not
// seen, and the objects it points to must outlive the registrations.
void TRecvQueries::Register(TProcessRecvData& replies, const TTradeAnswerContext& context) {
    replies.RegisterHandler(1503, [context](TReplyAnswer& a) { RecvQueryHold(context, a); });
    replies.RegisterHandler(1506, [context](TReplyAnswer& a) { RecvQueryBusiness(context, a); });
    replies.RegisterHandler(1508, [context](TReplyAnswer& a) { RecvQueryFund(context, a); });
    replies.RegisterHandler(404, [context](TReplyAnswer& a) { RecvQueryCurrent(context, a); });
    for (int fn : {1505, 1507, 418})
        replies.RegisterHandler(fn, [context](TReplyAnswer& a) { RecvQueryHistory(context, a); });
}

void TRecvQueries::RecvQueryHold(const TTradeAnswerContext& c, TReplyAnswer& answer) {
    if (answer.Status != 0) {
        c.replies->ReportFailure(answer);
        return;
    }
    c.replies->ReportSuccess(answer);
    if (!c.window)
        return;
    int dispatchNo = GridFill::Hold;
    // RouteMarker tells which part of the window asked. With no owner the rows are dropped, though
    // success has already been reported.
    switch (c.window->HoldAnswerOwner(answer.RouteMarker)) {
    case THoldAnswerOwner::Nobody:
        return;
    case THoldAnswerOwner::LockDialog:
        dispatchNo = GridFill::LockHold;
        break;
    case THoldAnswerOwner::Pages:
        // Page 0 with the order-book option on uses the order-book grid; otherwise the Pages case
        // keeps the Hold default.
        if (c.window->ActiveTradePage() == 0 && c.window->ShowHoldInOrderBook())
            dispatchNo = GridFill::HoldOrderBook;
        break;
    }
    fill(c, dispatchNo, answer.Unpacker, "futu_position_str");
}

void TRecvQueries::RecvQueryBusiness(const TTradeAnswerContext& c, TReplyAnswer& answer) {
    if (answer.Status != 0) {
        c.replies->ReportFailure(answer);
        return;
    }
    c.replies->ReportSuccess(answer);
    fill(c, GridFill::Business, answer.Unpacker, "futu_position_str");
}

QString TRecvQueries::CanDrawMoney(const QString& fetchBalance, const QString& lowerLimitOut) {
    // "5000" less "1200.5" gives 3799.5; "1000" less "1200.5" gives -200.5, which is shown as
    // zero.
    const double value = numberOr0(fetchBalance.trimmed()) - numberOr0(lowerLimitOut.trimmed());
    // A money amount as every amount is shown: separators and two decimals.
    return TToolKit::FormatMoney(value < 0 ? 0.0 : value);
}

void TRecvQueries::RecvQueryFund(const TTradeAnswerContext& c, TReplyAnswer& answer) {
    if (answer.Status != 0) {
        c.replies->ReportFailure(answer);
        return;
    }
    TBizUnpacker& rows = answer.Unpacker;
    if (c.routing && c.routing->RealPLLoaded && c.window) {
        // The profit module may move the row position, so the rows are rewound before it reads and
        // again for the field reads below.
        rows.First();
        c.window->HandFundAnswerToProfitModule(rows);
        rows.First();
    }
    const QString fetchBalance = rawText(rows, "fetch_balance");
    QString lowerLimitOut;
    std::int32_t fundHold = 0;
    if (c.session) {
        // Storing the balance and reading the limit happen in one update, so both belong to the
        // same state of the record. Without a session the limit stays empty and fundHold 0.
        c.session->updateOperator([&](TROperator& op) {
            op.FetchBalance = fetchBalance;
            lowerLimitOut = op.LowerLimitOut;
            fundHold = op.FundHold;
        });
    }
    c.replies->ReportSuccess(answer);
    if (!c.window)
        return;
    if (c.window->BankPageVisible())
        c.window->SetCanDrawMoney(CanDrawMoney(fetchBalance, lowerLimitOut));
    c.window->FundAnswerArrived(rawText(rows, "enable_balance"));
    // Page 3 always takes the rows, page 4 only when the operator's FundHold is nonzero; on other
    // pages just the amounts above are refreshed.
    const int page = c.window->ActiveTradePage();
    if (page == 3 || (page == 4 && fundHold != 0))
        fill(c, GridFill::Fund, rows, "position_str");
}

void TRecvQueries::RecvQueryCurrent(const TTradeAnswerContext& c, TReplyAnswer& answer) {
    if (answer.Status != 0) {
        c.replies->ReportFailure(answer);
        return;
    }
    c.replies->ReportSuccess(answer);
    fill(c, GridFill::Current, answer.Unpacker, "position_str");
}

void TRecvQueries::RecvQueryHistory(const TTradeAnswerContext& c, TReplyAnswer& answer) {
    if (answer.Status != 0) {
        c.replies->ReportFailure(answer);
        return;
    }
    c.replies->ClearStatusLine();
    // Three queries share this handler, so the function number itself serves as the dispatch
    // number that tells their grids apart.
    if (c.window && c.window->HistoryDialogShowing())
        fill(c, answer.FuncNo, answer.Unpacker, "position_str");
}
