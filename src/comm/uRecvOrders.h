#pragma once
// Answers to orders (1004), cancellations (1005), cancel-all (1059) and the order query
// (1504), which also binds and continues the pending multi-step operations.

#include "comm/uTradeAnswerContext.h"

struct TFollowUpResult;
struct TReplyAnswer;

class TRecvOrders {
public:
    static void Register(TProcessRecvData& replies, const TTradeAnswerContext& context);

    static void RecvEntrust(const TTradeAnswerContext& c, TReplyAnswer& answer);
    static void RecvWithdraw(const TTradeAnswerContext& c, TReplyAnswer& answer);
    static void RecvWithdrawAll(const TTradeAnswerContext& c, TReplyAnswer& answer);
    static void RecvQueryEntrust(const TTradeAnswerContext& c, TReplyAnswer& answer);

    // Sends a due second order and writes its order-log line (or the line that says why it
    // was not sent). The main window's return continuations use it too.
    static void SendFollowUp(const TTradeAnswerContext& c, const TFollowUpResult& result);
};
