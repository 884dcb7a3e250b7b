#pragma once
// The trading functions of the simulated trade server: login and password change, contract
// and price checks, orders, cancellations, the trading queries, the contract and
// combination lists, trade codes, clocks, the login record, notices, the reserved phrase
// and unified authentication. The account services enter the same table from
// AccountServiceFunctions.

#include "TradeDispatch.h"

#include <QMap>
#include <QString>
#include <functional>
#include <mutex>

namespace sim {

class SimBroker;

class TradeFunctions {
public:
    using Clock = std::function<qint64()>; // milliseconds since the epoch

    // clock: the real time when empty.
    explicit TradeFunctions(SimBroker& broker, Clock clock = {});

    // Enters every function of this file into the table.
    void registerAll(TradeDispatch& table);
    // Test hooks. The notice text (1016; "^" breaks lines), the offset of an exchange's
    // clock (1528, milliseconds).
    void setNotice(const QString& text);
    void setExchangeClockOffset(const QString& exchange, int milliseconds);

    static constexpr int kContractPage = 200;

private:
    void login(const TradeCall& call, AnswerBody& answer);
    void checkContract(const TradeCall& call, AnswerBody& answer);
    void checkEntrustPrice(const TradeCall& call, AnswerBody& answer);
    void entrust(const TradeCall& call, AnswerBody& answer);
    void withdraw(const TradeCall& call, AnswerBody& answer);
    void withdrawAll(const TradeCall& call, AnswerBody& answer);
    void queryHold(const TradeCall& call, AnswerBody& answer);
    void queryEntrust(const TradeCall& call, AnswerBody& answer);
    void queryBusiness(const TradeCall& call, AnswerBody& answer);
    void queryFund(const TradeCall& call, AnswerBody& answer);
    void queryCurrent(const TradeCall& call, AnswerBody& answer);
    void queryBailInfo(const TradeCall& call, AnswerBody& answer);
    void queryArbiContracts(const TradeCall& call, AnswerBody& answer);
    void queryTradeCode(const TradeCall& call, AnswerBody& answer);
    void queryExchangeTime(const TradeCall& call, AnswerBody& answer);
    void terminalInfo(const TradeCall& call, AnswerBody& answer);
    void querySysMsg(const TradeCall& call, AnswerBody& answer);
    void unifiedAuth(const TradeCall& call, AnswerBody& answer);
    void terminalAuth(const TradeCall& call, AnswerBody& answer);

    SimBroker& broker_;
    Clock clock_;
    mutable std::mutex mutex_;
    QString notice_;
    QMap<QString, QString> lastLogin_; // account -> "address;yyyymmdd;HHMMSSmmm"
    QMap<QString, int> clockOffsets_;  // exchange -> milliseconds
};

} // namespace sim
