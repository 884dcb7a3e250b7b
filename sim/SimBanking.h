#pragma once
// Bank-futures transfers of the simulated brokerage: the linked banks (452, 1527), transfers
// both ways (1011) with the fund or bank password checked, the bank balance (1013), the
// day's transfer records (1012) and the fund-password check (1056), the floor fund (1534).
// Every request is taken as the trade server received it, for the account that it has
// already authenticated. Funds move through the broker, so the fund answers follow at
// once. Thread-safe.

#include "SimAnswer.h"
#include "SimBroker.h"
#include "SimHistory.h"

#include <functional>
#include <map>
#include <mutex>

namespace sim {

class SimBanking {
public:
    using Clock = std::function<qint64()>; // milliseconds since the epoch

    SimBanking(SimBroker& broker, Clock clock = {});

    SimAnswer transferAccounts(const SimRow& request) const;  // 452
    SimAnswer appointmentBanks(const SimRow& request) const;  // 1527
    SimAnswer transfer(const SimRow& request);                // 1011
    SimAnswer bankBalance(const SimRow& request);             // 1013
    SimAnswer transferRecords(const SimRow& request) const;   // 1012, pages of request_num (500)
    SimAnswer checkFundPassword(const SimRow& request) const; // 1056
    SimAnswer floorFund(const SimRow& request) const;         // 1534

    // Money from the futures account to one of its banks (any use), recorded as a transfer
    // named transName. For the appointment service's withdrawals.
    SimStatus payOut(const QString& fundAccount, const QString& bankNo, Units amount,
                     const QString& transName);
    // Whether the account has that bank for transfers (or appointments).
    bool hasBank(const QString& fundAccount, const QString& bankNo, bool forAppointments) const;
    std::vector<SimTransferRecord> todaysTransfers(const QString& fundAccount) const;

private:
    struct Bank {
        SimBank config;
        Units balance = 0;
    };
    Bank* bank(const QString& fundAccount, const QString& bankNo);
    void record(const QString& fundAccount, const Bank& bank, const QString& transName, Units amount,
                const QString& remark);
    SimAnswer banks(const SimRow& request, bool appointments) const;

    SimBroker& broker_;
    Clock clock_;
    mutable std::mutex mutex_;
    std::map<QString, std::vector<Bank>> banks_; // by account
    std::map<QString, std::vector<SimTransferRecord>> records_;
    int nextSerial_ = 1;
};

} // namespace sim
