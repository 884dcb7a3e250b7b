/*
 * Each query starts from a newly made header record, gets its own fields and goes out on the trade
 * client asked for at that moment; without a client nothing is sent.
 */
#include "TradeQueries.h"

#include "comm/Session.h"
#include "comm/uFuturesK3Comm.h"
#include "comm/uReqParams.h"

#include <charconv>

TTradeQueries::TTradeQueries(std::function<TQueryReqParam()> header, Session& session,
                             std::function<TFuturesK3Comm*()> trade)
    : header_(std::move(header)), session_(session), trade_(std::move(trade)) {}

void TTradeQueries::QueryBailInfo(const QString& positionStr) {
    if (TFuturesK3Comm* t = trade()) {
        TQueryReqParam q = header_();
        setFieldText(q.PositionStr, positionStr);
        t->SendQueryBailInfo(q);
    }
}

void TTradeQueries::QueryNotices() {
    TFuturesK3Comm* t = trade();
    if (!t)
        return;
    TQueryReqParam q = header_();
    q.CombineNo = 0;
    q.CheckType = 1;
    const QByteArray date = session_.operatorRecord().InitDate.trimmed().toLatin1();
    std::int32_t day = 0;
    const auto [end, ec] = std::from_chars(date.data(), date.data() + date.size(), day);
    // The whole text must parse as a number: 20240105 is sent as it stands, while an empty text or
    // 2024-01-05 gives 0.
    q.ValidDate = ec == std::errc() && end == date.data() + date.size() ? day : 0;
    t->SendQuerySysMsg(q);
}
