#pragma once
// The two post-login queries beside the query refresh's: the contract list's pages and the
// notices, headed like every query and sent on the trade client of the login.

#include <QString>
#include <functional>

class Session;
class TFuturesK3Comm;
struct TQueryReqParam;

class TTradeQueries {
public:
    // header gives a query record headed from the login record.
    TTradeQueries(std::function<TQueryReqParam()> header, Session& session, std::function<TFuturesK3Comm*()> trade);

    void QueryBailInfo(const QString& positionStr);
    // The notices with the paging values 0 and 1 and the trading date.
    void QueryNotices();

private:
    TFuturesK3Comm* trade() const { return trade_ ? trade_() : nullptr; }
    std::function<TQueryReqParam()> header_;
    Session& session_;
    std::function<TFuturesK3Comm*()> trade_;
};
