#pragma once
// The trading functions of the simulated trade server: login and password change, contract
// and price checks, orders, cancellations, the trading queries, the contract and
// combination lists, trade codes, clocks, the login record, notices, the reserved phrase
// and unified authentication. The account services (banks, bills, appointments, history,
// agent groups, monitoring-centre key) are entered as "not available yet" refusals until
// their own file replaces them in the table.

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
    // The account-service numbers, each refused as not available yet.
    static void registerPendingServices(TradeDispatch& table);
    static const std::vector<int>& pendingServiceFunctions();

    // Test hooks. The notice text (1016; "^" breaks lines), the reserved phrase (1535),
    // the offset of an exchange's clock (1528, milliseconds).
    void setNotice(const QString& text);
    void setIdentityInfo(const QString& fundAccount, const QString& text);
    void setExchangeClockOffset(const QString& exchange, int milliseconds);

    static constexpr int kContractPage = 200;

private:
    void login(const TradeCall& call, SimAnswer& answer);
    void changePassword(const TradeCall& call, SimAnswer& answer);
    void checkContract(const TradeCall& call, SimAnswer& answer);
    void checkEntrustPrice(const TradeCall& call, SimAnswer& answer);
    void entrust(const TradeCall& call, SimAnswer& answer);
    void withdraw(const TradeCall& call, SimAnswer& answer);
    void withdrawAll(const TradeCall& call, SimAnswer& answer);
    void queryHold(const TradeCall& call, SimAnswer& answer);
    void queryEntrust(const TradeCall& call, SimAnswer& answer);
    void queryBusiness(const TradeCall& call, SimAnswer& answer);
    void queryFund(const TradeCall& call, SimAnswer& answer);
    void queryCurrent(const TradeCall& call, SimAnswer& answer);
    void queryBailInfo(const TradeCall& call, SimAnswer& answer);
    void queryArbiContracts(const TradeCall& call, SimAnswer& answer);
    void queryTradeCode(const TradeCall& call, SimAnswer& answer);
    void queryExchangeTime(const TradeCall& call, SimAnswer& answer);
    void terminalInfo(const TradeCall& call, SimAnswer& answer);
    void querySysMsg(const TradeCall& call, SimAnswer& answer);
    void queryIdentityInfo(const TradeCall& call, SimAnswer& answer);
    void unifiedAuth(const TradeCall& call, SimAnswer& answer);
    void terminalAuth(const TradeCall& call, SimAnswer& answer);

    SimBroker& broker_;
    Clock clock_;
    mutable std::mutex mutex_;
    QString notice_;
    QMap<QString, QString> identity_;  // account -> reserved phrase
    QMap<QString, QString> lastLogin_; // account -> "address;yyyymmdd;HHMMSSmmm"
    QMap<QString, int> clockOffsets_;  // exchange -> milliseconds
};

} // namespace sim
