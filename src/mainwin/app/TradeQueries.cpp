#include "TradeQueries.h"

#include "comm/Session.h"
#include "comm/uFuturesK3Comm.h"
#include "comm/uReqParams.h"

#include <charconv>
#include <cstring>

TTradeQueries::TTradeQueries(Session& session, std::function<TFuturesK3Comm*()> trade)
    : session_(session), trade_(std::move(trade)) {}

TQueryReqParam TTradeQueries::Headed() const {
    TQueryReqParam q;
    std::memset(&q, 0, sizeof q);
    const TLoginInfo info = session_.loginInfo();
    std::memcpy(q.FundAccount, info.FundAccount, sizeof q.FundAccount);
    std::memcpy(q.Password, info.Password, sizeof q.Password);
    std::memcpy(q.Station, info.Station, sizeof q.Station);
    return q;
}

void TTradeQueries::QueryEntrust(const QString& positionStr) {
    if (TFuturesK3Comm* t = trade()) {
        TQueryReqParam q = Headed();
        setFieldText(q.PositionStr, positionStr);
        t->SendQueryEntrust(q);
    }
}

void TTradeQueries::QueryOrderBook() {
    QueryEntrust(QString());
}

void TTradeQueries::QueryBusiness() {
    if (TFuturesK3Comm* t = trade())
        t->SendQueryBusiness(Headed());
}

void TTradeQueries::QueryFund() {
    if (TFuturesK3Comm* t = trade())
        t->SendQueryFund(Headed());
}

void TTradeQueries::QueryHold() {
    if (TFuturesK3Comm* t = trade())
        t->SendQueryHold(Headed());
}

void TTradeQueries::QueryBailInfo(const QString& positionStr) {
    if (TFuturesK3Comm* t = trade()) {
        TQueryReqParam q = Headed();
        setFieldText(q.PositionStr, positionStr);
        t->SendQueryBailInfo(q);
    }
}

void TTradeQueries::QueryNotices() {
    TFuturesK3Comm* t = trade();
    if (!t)
        return;
    TQueryReqParam q = Headed();
    q.CombineNo = 0;
    q.CheckType = 1;
    const QByteArray date = session_.operatorRecord().InitDate.trimmed().toLatin1();
    std::int32_t day = 0;
    const auto [end, ec] = std::from_chars(date.data(), date.data() + date.size(), day);
    q.ValidDate = ec == std::errc() && end == date.data() + date.size() ? day : 0;
    t->SendQuerySysMsg(q);
}

void TTradeQueries::RefreshPage(int page) {
    switch (page) {
    case 0:
        QueryOrderBook();
        break;
    case 1:
        QueryEntrust(QString());
        break;
    case 2:
        QueryBusiness();
        break;
    case 3:
        QueryFund();
        break;
    case 4:
        QueryHold();
        break;
    default:
        break;
    }
}
