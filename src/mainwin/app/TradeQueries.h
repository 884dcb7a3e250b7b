#pragma once
// The queries the trade pages and the answers ask for, headed with the login record's
// account, password and station and sent on the trade client of the login.

#include <QString>
#include <functional>

class Session;
class TFuturesK3Comm;
struct TQueryReqParam;

class TTradeQueries {
public:
    TTradeQueries(Session& session, std::function<TFuturesK3Comm*()> trade);

    // A query record headed from the login record, every other member zero.
    TQueryReqParam Headed() const;

    void QueryEntrust(const QString& positionStr);
    void QueryOrderBook();
    void QueryBusiness();
    void QueryFund();
    void QueryHold();
    void QueryBailInfo(const QString& positionStr);
    // The notices with the paging values 0 and 1 and the trading date.
    void QueryNotices();
    // The page the trade tabs show: 0 order book, 1 orders, 2 deals, 3 funds, 4 positions.
    void RefreshPage(int page);

private:
    TFuturesK3Comm* trade() const { return trade_ ? trade_() : nullptr; }
    Session& session_;
    std::function<TFuturesK3Comm*()> trade_;
};
