/*
 * Handles the answers to orders and cancellations and drives operations made of two orders, where
 * the second may go out only after the first is done. An order answer ties its entrust number to
 * the pending operation through the route marker, or drops the operation if the order was refused.
 * It then asks for the order list again, and the answer to that query moves the pending operations
 * on and sends a second order that has become due. The pending list lives in the session and is
 * changed only inside withPendingOperations; logging and sending happen after that call.
 */
#include "uRecvOrders.h"

#include "comm/CommRouting.h"
#include "comm/IMainWindowLink.h"
#include "comm/IOrderPanelSink.h"
#include "comm/IOrderSender.h"
#include "comm/IQueryGridSink.h"
#include "comm/ITradeWindowSink.h"
#include "comm/Session.h"
#include "comm/uAnswerFields.h"
#include "comm/uFollowUpOrders.h"
#include "comm/uRCTradeProc.h"
#include "foundation/BizPacket.h"
#include "foundation/uTranslation.h"

using namespace AnswerFields;

namespace {

const QString kWholeList = QStringLiteral("99999999");

QString msg(const char* text) {
    return TranslateText(QString::fromUtf8(text), kTransMsg);
}

// The context may bring its own clock; the system time is used when it has none.
QDateTime nowOf(const TTradeAnswerContext& c) {
    return c.clock ? c.clock() : QDateTime::currentDateTime();
}

bool profitModuleLoaded(const TTradeAnswerContext& c) {
    return c.routing && c.routing->RealPLLoaded;
}

// Shared by the handlers that change the book. Holdings are asked for only when the order book
// shows them.
void requeryOrdersAndHolds(const TTradeAnswerContext& c) {
    if (!c.window)
        return;
    c.window->QueryEntrust(kWholeList);
    if (c.window->ShowHoldInOrderBook())
        c.window->QueryHold();
}

} // namespace

void TRecvOrders::Register(TProcessRecvData& replies, const TTradeAnswerContext& context) {
    replies.RegisterHandler(1004, [context](TReplyAnswer& a) { RecvEntrust(context, a); });
    replies.RegisterHandler(1005, [context](TReplyAnswer& a) { RecvWithdraw(context, a); });
    replies.RegisterHandler(1059, [context](TReplyAnswer& a) { RecvWithdrawAll(context, a); });
    replies.RegisterHandler(1504, [context](TReplyAnswer& a) { RecvQueryEntrust(context, a); });
}

// A refusal is reported to each place that may be waiting, then returns before any number is noted
// or any query sent. Only a positive RouteMarker links the answer to a request, so without one no
// pending operation is touched.
void TRecvOrders::RecvEntrust(const TTradeAnswerContext& c, TReplyAnswer& answer) {
    c.replies->ClearStatusLine();
    const TOrderWindowsState state = c.panel ? c.panel->OrderWindowsState() : TOrderWindowsState{};
    if (answer.Status != 0) {
        const QString error = TProcessRecvData::ServerErrorText(answer.Unpacker);
        if (state.MiniEntrustShowing && c.panel)
            c.panel->MiniShowEntrustAnswer(false, answer.RecvTime + msg("委托指令发送失败") + u'!' + error);
        c.replies->ShowHint(-1, answer.RecvTime, msg("委托指令发送失败") + u':' + error);
        if (c.window)
            c.window->PlayOrderSound(TOrderSound::EntrustFailed);
        if (c.window && answer.RouteMarker > 0)
            c.window->EntrustAnswered(answer.RouteMarker, false, error);
        // A refused close must never be followed by its opening order.
        if (answer.RouteMarker > 0 && c.session) {
            // Carried out of the callback so that the log line is written after the pending list
            // has been released.
            std::optional<TPendingOperation> dropped;
            c.session->withPendingOperations([&](std::vector<TPendingOperation>& pending) {
                dropped = TFollowUpOrders::DropRefusedClose(pending, answer.RouteMarker);
            });
            if (dropped)
                c.replies->MainWindow().WriteLog(1,
                                                 TFollowUpOrders::RefusedCloseLine(nowOf(c), dropped->Kind));
        }
        return;
    }

    if (profitModuleLoaded(c))
        c.replies->MainWindow().QueryFund();
    const QString entrustNo = text(answer.Unpacker, "entrust_no");
    const QString shown = answer.RecvTime + msg("委托指令已发出！委托号：") + entrustNo;
    if (state.MiniEntrustShowing && c.panel)
        c.panel->MiniShowEntrustAnswer(true, shown);
    c.replies->MainWindow().ShowHintMsg(0, shown);

    // The number must fit a 32-bit signed integer. One of 2147483648 is still shown to the user as
    // text, but is neither noted nor bound.
    if (const auto no = integer(answer.Unpacker, "entrust_no");
        no && *no >= 0 && *no <= 0x7FFFFFFF && c.session) {
        c.session->noteEntrustNo(std::int32_t(*no));
        if (answer.RouteMarker > 0)
            c.session->withPendingOperations([&](std::vector<TPendingOperation>& pending) {
                TFollowUpOrders::BindByOrderAnswer(pending, answer.RouteMarker, std::int32_t(*no));
            });
    }

    if (c.window && answer.RouteMarker > 0)
        c.window->EntrustAnswered(answer.RouteMarker, true, QString());
    if (c.panel)
        c.panel->MarkPanelContractUnchecked();
    // Comes after the binding above, so the operation already knows its entrust number when the
    // queried list arrives.
    requeryOrdersAndHolds(c);
}

void TRecvOrders::RecvWithdraw(const TTradeAnswerContext& c, TReplyAnswer& answer) {
    if (answer.Status != 0) {
        c.replies->ReportFailure(answer);
        return;
    }
    c.replies->ReportSuccess(answer);
    if (profitModuleLoaded(c))
        c.replies->MainWindow().QueryFund();
    if (c.window) {
        // During a cancel-all this answer goes to ResetCancelAll in place of the usual queries.
        if (c.window->CancelAllInProgress())
            c.window->ResetCancelAll();
        else
            requeryOrdersAndHolds(c);
    }
    // The check is repeated only for a panel that holds a contract; a blank one has nothing to ask
    // about.
    if (c.panel && !c.panel->OrderWindowsState().PanelContract.trimmed().isEmpty())
        c.panel->RecheckPanelContract();
    if (c.window)
        c.window->PlayOrderSound(TOrderSound::Withdrawn);
}

void TRecvOrders::RecvWithdrawAll(const TTradeAnswerContext& c, TReplyAnswer& answer) {
    if (answer.Status != 0) {
        c.replies->ReportFailure(answer);
        return;
    }
    c.replies->ReportSuccess(answer);
    requeryOrdersAndHolds(c);
    if (c.window)
        c.window->PlayOrderSound(TOrderSound::Withdrawn);
    if (profitModuleLoaded(c))
        c.replies->MainWindow().QueryFund();
}

// The follow-up work runs whichever page is open, because pending operations must move on even
// when the trader is not looking at the orders. Only filling the grid depends on the page.
void TRecvOrders::RecvQueryEntrust(const TTradeAnswerContext& c, TReplyAnswer& answer) {
    if (answer.Status != 0) {
        c.replies->ReportFailure(answer);
        return;
    }
    TBizUnpacker& rows = answer.Unpacker;
    if (c.session) {
        const TBizField* entrustNo = column(rows, "entrust_no");
        // Rows whose number is absent, negative or too large for 32 bits are passed over without
        // stopping the rest.
        for (rows.First(); !rows.Eof(); rows.Next())
            if (const auto no = integer(entrustNo); no && *no >= 0 && *no <= 0x7FFFFFFF)
                c.session->noteEntrustNo(std::int32_t(*no));
        TFollowUpResult result;
        const QDateTime now = nowOf(c);
        // Binding comes first, so an operation matched by these rows can also be continued from
        // them, without waiting for the next query.
        c.session->withPendingOperations([&](std::vector<TPendingOperation>& pending) {
            TFollowUpOrders::BindFollowUpOrders(pending, rows);
            result = TFollowUpOrders::ApplyFollowUpOrders(pending, rows, *c.session, now);
        });
        SendFollowUp(c, result);
    }
    c.replies->ReportSuccess(answer);
    if (!c.window || !c.grids)
        return;
    // Pages 0 and 1 each have their own grid for orders; on another page the rows are not shown.
    const int page = c.window->ActiveTradePage();
    if (page != 0 && page != 1)
        return;
    const QString cursor = lastRowText(rows, "position_str");
    c.grids->FillGrid(page == 0 ? GridFill::Entrust : GridFill::QueryEntrust, rows, cursor);
}

void TRecvOrders::SendFollowUp(const TTradeAnswerContext& c, const TFollowUpResult& result) {
    // A second order that does not go out ends its operation while the first order is
    // already withdrawn or filled: the trader must learn that it is not in the market.
    const auto notSent = [&c](const QString& text) {
        c.replies->MainWindow().WriteLog(1, text);
        c.replies->MainWindow().ShowHintMsg(-1, text);
    };
    // A refused operation does not hold back a due order: both can be in one result, and the
    // refusal is reported first.
    if (!result.RefusedText.isEmpty())
        notSent(result.RefusedText);
    // No due order is the normal case and ends quietly. From here on either the log line of a sent
    // order or the failure text is written, and a missing sender counts as a failure.
    if (!result.Send)
        return;
    // Follow-up orders go straight to the order sender, without confirmation.
    if (c.sender && c.sender->SendEntrust(result.Send->Order))
        c.replies->MainWindow().WriteLog(1, result.Send->LogText);
    else
        notSent(result.Send->FailedText);
}
