#pragma once
// Quote snapshots the push channel answers: single contracts (620200) and combinations
// (620201). Each row's raw record goes to the market thread and the plug-ins.

#include "comm/uTradeAnswerContext.h"

#include <QByteArray>

struct TReplyAnswer;

class TRecvQuotes {
public:
    static void Register(TProcessRecvData& replies, const TTradeAnswerContext& context);

    static void RecvQueryQuotes(const TTradeAnswerContext& c, TReplyAnswer& answer);
    static void RecvQueryArbiQuotes(const TTradeAnswerContext& c, TReplyAnswer& answer);

    // A record of its full size built fresh from a raw value: cut to the size, the rest
    // zero, never bytes of an earlier row.
    static QByteArray RecordOf(QByteArrayView raw, qsizetype recordSize);
};
