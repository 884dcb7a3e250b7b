/*
 * Routes each account-service request by its function number to the service that answers it, and
 * ties those services to one broker. The bill service is built on the history and banking
 * services, and recordTradingDay() feeds its current-day bills back into the history. answer()
 * doesn't consult the script; the caller does that through script().
 */
#include "SimAccountServices.h"

namespace sim {

// Members are built in the order the class declares them, not the order listed here, so history_
// and banking_ must stay declared before the services that receive them. The clock is copied, not
// moved, because two services need it.
SimAccountServices::SimAccountServices(SimBroker& broker, Clock clock)
    : broker_(broker), history_(broker.config(), broker.tradingDate()), banking_(broker, clock),
      bills_(broker, history_, banking_), appointments_(broker, banking_), agentGroups_(broker, clock),
      cfmmc_(broker.config()), identity_(broker) {}

void SimAccountServices::recordTradingDay() {
    // Each day is taken from the broker's present state, so a call after the broker has moved on
    // would record the wrong day.
    for (const SimAccount& a : broker_.config().accounts)
        history_.recordDay(a.fundAccount, bills_.currentDay(a.fundAccount));
}

std::optional<SimAnswer> SimAccountServices::answer(int functionNo, const SimRow& r) {
    switch (functionNo) {
    case 201:
        return identity_.changePassword(r);
    case 418:
        return history_.queryTransfers(r);
    case 452:
        return banking_.transferAccounts(r);
    case 1008:
        return bills_.confirm(r);
    case 1011:
        return banking_.transfer(r);
    case 1012:
        return banking_.transferRecords(r);
    case 1013:
        return banking_.bankBalance(r);
    case 1017:
        return agentGroups_.query(r);
    case 1051:
        return appointments_.book(r);
    case 1052:
        return appointments_.draw(r);
    case 1053:
        return appointments_.cancel(r);
    case 1056:
        return banking_.checkFundPassword(r);
    case 1057:
        return identity_.setPhrase(r);
    case 1058:
        return agentGroups_.checkMember(r);
    case 1063:
        return agentGroups_.create(r);
    case 1064:
        return agentGroups_.addMember(r);
    case 1065:
        return agentGroups_.removeMember(r);
    case 1505:
        return history_.queryOrders(r);
    case 1507:
        return history_.queryDeals(r);
    case 1521:
        return bills_.query(r);
    case 1525:
        return appointments_.list(r);
    case 1527:
        return banking_.appointmentBanks(r);
    case 1532:
        return cfmmc_.key(r);
    case 1534:
        return banking_.floorFund(r);
    case 1535:
        return identity_.phrase(r);
    default:
        // No value means the function isn't handled here, which the caller can tell apart from a
        // refusal, itself an answer.
        return std::nullopt;
    }
}

} // namespace sim
