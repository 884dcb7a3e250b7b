#pragma once
// Answers of the trading queries that fill grids: positions (1503), deals (1506), funds
// (1508), fund flow (404) and the history queries (1505, 1507, 418).

#include "comm/uTradeAnswerContext.h"

struct TReplyAnswer;

class TRecvQueries {
public:
    static void Register(TProcessRecvData& replies, const TTradeAnswerContext& context);

    static void RecvQueryHold(const TTradeAnswerContext& c, TReplyAnswer& answer);
    static void RecvQueryBusiness(const TTradeAnswerContext& c, TReplyAnswer& answer);
    static void RecvQueryFund(const TTradeAnswerContext& c, TReplyAnswer& answer);
    static void RecvQueryCurrent(const TTradeAnswerContext& c, TReplyAnswer& answer);
    // 1505, 1507 and 418.
    static void RecvQueryHistory(const TTradeAnswerContext& c, TReplyAnswer& answer);

    // The withdrawable amount: fetch balance minus the lower limit (0 for a text that is no
    // number), "0" when negative, in the general float form.
    static QString CanDrawMoney(const QString& fetchBalance, const QString& lowerLimitOut);
};
