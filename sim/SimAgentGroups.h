#pragma once
// Agent groups: an owner account and the member accounts its agent orders trade for. The
// owner creates its group (1063) and lists it (1017); a member is added (1064) only after
// its own trading password passed the member check (1058) for that group, and removed
// (1065) at any time but the owner. Wrong member passwords count towards a lockout like
// wrong login passwords. Thread-safe.

#include "SimAnswer.h"
#include "SimBroker.h"

#include <QSet>
#include <functional>
#include <map>
#include <mutex>

namespace sim {

class SimAgentGroups {
public:
    using Clock = std::function<qint64()>;

    SimAgentGroups(SimBroker& broker, Clock clock = {});

    SimAnswer query(const SimRow& request) const;  // 1017
    SimAnswer create(const SimRow& request);       // 1063
    SimAnswer checkMember(const SimRow& request);  // 1058
    SimAnswer addMember(const SimRow& request);    // 1064
    SimAnswer removeMember(const SimRow& request); // 1065

private:
    SimAgentGroup* groupOf(const QString& owner);
    SimAgentGroup* groupNumbered(qint64 number);
    // The group of combine_no when fund_account owns it and it is not frozen; otherwise
    // null, with the refusal to answer. Called under the lock.
    SimAgentGroup* ownedOpenGroup(const SimRow& request, SimAnswer& refusal);

    SimBroker& broker_;
    Clock clock_;
    mutable std::mutex mutex_;
    std::vector<SimAgentGroup> groups_;
    QSet<QString> checked_; // "group|member" that passed the member check
    struct Failures {
        int count = 0;
        qint64 lockedUntil = 0;
    };
    std::map<QString, Failures> failures_; // by member account
    int nextNumber_ = 1;
};

} // namespace sim
