#pragma once
// Enters the account services (banks, bills, appointments, history, agent groups,
// monitoring-centre key, password change, reserved phrase) into the trade server's
// function table, each behind the checks its request can pass.

#include "TradeDispatch.h"

namespace sim {

class SimAccountServices;

void registerAccountServices(TradeDispatch& table, SimAccountServices& services);

// The function numbers it enters.
const std::vector<int>& accountServiceFunctions();

} // namespace sim
