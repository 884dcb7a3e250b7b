#pragma once
// The second orders of pending multi-step operations (1 cancel-and-reprice, 2 reverse open,
// 3 market reverse): binding an operation to the order it waits for, and the order to send
// once that order is withdrawn or filled. The functions work on the pending list the
// caller holds (under its lock) and never send: they return the order and its log line,
// which the caller sends after releasing the list.

#include "comm/PendingOperation.h"
#include "comm/uReqParams.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class Session;
class TBizUnpacker;

// One order as a query row or an order return reports it.
struct TOrderState {
    std::int32_t EntrustNo = -1;
    QString Status; // trimmed order status code
    std::int64_t EntrustAmount = 0;
    std::int64_t BusinessAmount = 0;
};

struct TFollowUpOrder {
    TEntrustReqParam Order;
    QString LogText;    // the order-log line
    QString FailedText; // the line that says the order could not be sent
};

// What became of the operation whose order decided.
struct TFollowUpResult {
    std::optional<TFollowUpOrder> Send; // the second order, when one is due
    QString RefusedText;                // not sent although due: the order-log line that says why
};

class TFollowUpOrders {
public:
    using List = std::vector<TPendingOperation>;

    // The close order's own answer: the waiting kind 2 or 3 operation that sent its close
    // with marker takes the answer's order number (replacing one a fallback bound).
    static bool BindByOrderAnswer(List& pending, std::int32_t marker, std::int32_t entrustNo);
    // The close order was refused: its operation is removed, so nothing can open later.
    static std::optional<TPendingOperation> DropRefusedClose(List& pending, std::int32_t marker);
    // The order-log line of an operation that ended because its close was refused.
    static QString RefusedCloseLine(const QDateTime& now, int kind);

    // Fallback from the rows of an order query: a waiting kind 2 or 3 operation is bound to
    // a row with its seven fields only when the row's order is newer than every order known
    // when the operation began and no other operation holds that order. At most one
    // operation is bound per answer.
    static void BindFollowUpOrders(List& pending, TBizUnpacker& rows);
    // The rows of an order query continue the operations; at most one order per answer.
    static TFollowUpResult ApplyFollowUpOrders(List& pending, TBizUnpacker& rows, const Session& session,
                                               const QDateTime& now);

    // One order's state continues the operations (an order return: kind 1; a filled close:
    // kinds 2 and 3). Shared by the rows above and the returns the main window applies.
    static std::optional<TFollowUpResult> Continue(List& pending, const TOrderState& order,
                                                   const Session& session, const QDateTime& now);

    // The order record of an operation's second order: a fresh head from the session, the
    // operation's fields and amount. None when the contract code does not fit the record
    // (cutting it would name another contract).
    static std::optional<TEntrustReqParam> OrderOf(const TPendingOperation& operation, const QString& amount,
                                                   const Session& session);
    // The order-log line of a second order.
    static QString LogLine(const QDateTime& now, int kind, const TEntrustReqParam& order);
    // The line of a second order that could not be sent (the operation is over: the user
    // places the order by hand).
    static QString FailedLine(const QDateTime& now, int kind, const TEntrustReqParam& order);
    static QString TimeStamp(const QDateTime& now); // "HH:MM:SS ZZZ ->"
    // The order's text in the order log: contract|编码:code|side(hedge)|direction|price|amount|
    // for kind 1 (the short form); kinds 2 and 3 name the price and amount ("价格:", "数量:").
    static QString OrderText(int kind, const TEntrustReqParam& order);
};

// The head of an order record: zero, then fund account and password of the login record
// and the station text.
void fillEntrustHead(TEntrustReqParam& order, const Session& session);
