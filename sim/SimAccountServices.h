#pragma once
// The account services of the simulated brokerage in one place, for the trade server:
// answer() takes a request's function number and fields and gives the answer, or nothing
// for a function that is not an account service. The trade server authenticates the
// request's account before it calls, and consults script() before it answers.

#include "SimAgentGroups.h"
#include "SimAppointments.h"
#include "SimBanking.h"
#include "SimBills.h"
#include "SimCfmmc.h"
#include "SimHistory.h"
#include "SimIdentity.h"
#include "SimScript.h"

namespace sim {

class SimAccountServices {
public:
    using Clock = std::function<qint64()>;

    explicit SimAccountServices(SimBroker& broker, Clock clock = {});

    // 201, 418, 452, 1008, 1011, 1012, 1013, 1017, 1051, 1052, 1053, 1056, 1057, 1058, 1063,
    // 1064, 1065, 1505, 1507, 1521, 1525, 1527, 1532, 1534, 1535.
    std::optional<SimAnswer> answer(int functionNo, const SimRow& request);

    // Keeps the trading day of every account in the history, as it stands; a day roll
    // calls it before the broker moves to the next day.
    void recordTradingDay();

    SimHistory& history() { return history_; }
    SimBanking& banking() { return banking_; }
    SimBills& bills() { return bills_; }
    SimAppointments& appointments() { return appointments_; }
    SimAgentGroups& agentGroups() { return agentGroups_; }
    SimCfmmc& cfmmc() { return cfmmc_; }
    SimIdentity& identity() { return identity_; }
    SimScript& script() { return script_; }

private:
    SimBroker& broker_;
    SimHistory history_;
    SimBanking banking_;
    SimBills bills_;
    SimAppointments appointments_;
    SimAgentGroups agentGroups_;
    SimCfmmc cfmmc_;
    SimIdentity identity_;
    SimScript script_;
};

} // namespace sim
