/*
 * Keeps the agent groups in a working copy of the configured ones, so changes made by requests
 * don't reach the configuration. Letting a member in takes two requests: checkMember() verifies
 * the member's password and notes the pass in checked_, then addMember() uses that pass up. The
 * request methods lock mutex_ around the groups, passes and failure counts; the lookup helpers
 * don't lock and rely on their caller holding it.
 */
#include "SimAgentGroups.h"

#include "foundation/Cl_crypt32.h"

#include <QDateTime>

namespace sim {

SimAgentGroups::SimAgentGroups(SimBroker& broker, Clock clock)
    : broker_(broker), clock_(std::move(clock)), groups_(broker.config().agentGroups) {
    // Without a given clock, lockouts run on system time in milliseconds.
    if (!clock_)
        clock_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
    for (const SimAgentGroup& g : groups_)
        nextNumber_ = std::max(nextNumber_, g.number + 1);
}

// The pointer leads into groups_, so it is good only under the lock and until create() appends a
// group, which may move them all.
SimAgentGroup* SimAgentGroups::groupOf(const QString& owner) {
    for (SimAgentGroup& g : groups_)
        if (g.owner == owner)
            return &g;
    return nullptr;
}

SimAgentGroup* SimAgentGroups::groupNumbered(qint64 number) {
    for (SimAgentGroup& g : groups_)
        if (g.number == number)
            return &g;
    return nullptr;
}

SimAgentGroup* SimAgentGroups::ownedOpenGroup(const SimRow& request, SimAnswer& refusal) {
    const auto number = intField(request, "combine_no");
    SimAgentGroup* g = number ? groupNumbered(*number) : nullptr;
    // A missing or unreadable number, an unknown group and a group of another owner all get the
    // same refusal.
    if (!g || g->owner != field(request, "fund_account")) {
        refusal = SimAnswer::failure(SimError::NoSuchGroup);
        return nullptr;
    }
    if (g->frozen) {
        refusal = SimAnswer::failure(SimError::GroupFrozen);
        return nullptr;
    }
    return g;
}

SimAnswer SimAgentGroups::query(const SimRow& request) const {
    const QString owner = field(request, "fund_account");
    if (!broker_.config().account(owner))
        return SimAnswer::failure(SimError::NoSuchAccount);
    std::lock_guard lock(mutex_);
    // The cast only reaches the non-const lookup; nothing is changed through the result.
    const SimAgentGroup* g = const_cast<SimAgentGroups*>(this)->groupOf(owner);
    std::vector<SimRow> rows;
    if (!g)
        return SimAnswer::ok();
    // A frozen group is listed without its group row: the client then offers no changes.
    if (!g->frozen) {
        SimRow row;
        row[QStringLiteral("credited_type")] = QStringLiteral("1");
        row[QStringLiteral("combine_no")] = QString::number(g->number);
        row[QStringLiteral("combine_name")] = g->name;
        row[QStringLiteral("fund_account")] = g->owner;
        // The account was found above, so this lookup needs no null check, unlike the one for
        // members below.
        row[QStringLiteral("client_name")] = broker_.config().account(owner)->clientName;
        rows.push_back(row);
    }
    for (const QString& member : g->members) {
        SimRow row;
        row[QStringLiteral("credited_type")] = QStringLiteral("2");
        row[QStringLiteral("combine_no")] = QString::number(g->number);
        row[QStringLiteral("fund_account")] = member;
        const SimAccount* a = broker_.config().account(member);
        row[QStringLiteral("client_name")] = a ? a->clientName : QString();
        rows.push_back(row);
    }
    return SimAnswer::ok(std::move(rows));
}

SimAnswer SimAgentGroups::create(const SimRow& request) {
    const QString owner = field(request, "fund_account");
    if (!broker_.config().account(owner))
        return SimAnswer::failure(SimError::NoSuchAccount);
    if (field(request, "action_in") != QLatin1String("1"))
        return SimAnswer::failure(SimError::BadParameter, QStringLiteral("action_in"));
    // The field must be sent and be 0; a missing or unreadable number becomes -1 and is refused
    // too.
    if (intField(request, "combine_no").value_or(-1) != 0)
        return SimAnswer::failure(SimError::BadParameter, QStringLiteral("combine_no"));
    std::lock_guard lock(mutex_);
    // An owner has at most one group added here, and a frozen one still counts. Check and append
    // share one lock, so two simultaneous requests can't both pass.
    if (const SimAgentGroup* g = groupOf(owner))
        return SimAnswer::failure(g->frozen ? SimError::GroupFrozen : SimError::GroupExists);
    SimAgentGroup g;
    g.number = nextNumber_++;
    g.owner = owner;
    g.name = field(request, "combine_name");
    if (g.name.isEmpty())
        g.name = owner;
    groups_.push_back(g);
    SimRow row;
    row[QStringLiteral("combine_no")] = QString::number(g.number);
    return SimAnswer::ok({row});
}

SimAnswer SimAgentGroups::checkMember(const SimRow& request) {
    const QString member = field(request, "fund_account");
    const QString password = request.value(QStringLiteral("password")).trimmed();
    const auto number = intField(request, "combine_no");
    std::lock_guard lock(mutex_);
    const SimAgentGroup* g = number ? groupNumbered(*number) : nullptr;
    if (!g)
        return SimAnswer::failure(SimError::NoSuchGroup);
    if (g->frozen)
        return SimAnswer::failure(SimError::GroupFrozen);
    if (!broker_.config().account(member))
        return SimAnswer::failure(SimError::NoSuchAccount);
    // Looked up only once the account is known, so invented account names add no entries. Failures
    // count per member, across all groups.
    Failures& f = failures_[member];
    const qint64 now = clock_();
    if (f.lockedUntil > now || broker_.isLocked(member))
        return SimAnswer::failure(SimError::AccountLocked);
    // The scrambled copy must carry the same password: a client that sends two different
    // ones is refused rather than trusted with either.
    const QString scrambled = field(request, "combine_password");
    // Without a scrambled copy the plain password stands in for it. A copy that can't be decoded
    // gives no value and counts as a failed attempt below.
    const auto decoded = scrambled.isEmpty() ? std::optional<QString>(password) : TryDecodeText(scrambled);
    if (!decoded || *decoded != password || !broker_.passwordMatches(member, password)) {
        const int max = broker_.config().server.maxPasswordFailures;
        if (++f.count >= max) {
            // With a limit of 3, the third failure in a row already answers AccountLocked. The
            // count restarts at 0, so the member has the full number of attempts again once the
            // lock ends. Widening to qint64 before multiplying keeps a long lockout from
            // overflowing int.
            f = {0, now + qint64(broker_.config().server.lockoutSeconds) * 1000};
            return SimAnswer::failure(SimError::AccountLocked);
        }
        return SimAnswer::failure(SimError::WrongPassword);
    }
    // A correct password wipes the earlier failures, so only consecutive ones lead to a lockout.
    f = {};
    // The key joins group number and member, as in "7|" followed by the account, so a pass for one
    // group doesn't open another.
    checked_.insert(QString::number(g->number) + u'|' + member);
    return SimAnswer::ok();
}

SimAnswer SimAgentGroups::addMember(const SimRow& request) {
    const QString member = field(request, "fund_account_proxy");
    std::lock_guard lock(mutex_);
    SimAnswer refusal;
    SimAgentGroup* g = ownedOpenGroup(request, refusal);
    if (!g)
        return refusal;
    if (!broker_.config().account(member))
        return SimAnswer::failure(SimError::NoSuchAccount, member);
    if (g->members.contains(member))
        return SimAnswer::failure(SimError::MemberExists, member);
    // One passed check lets one member in, once.
    if (!checked_.remove(QString::number(g->number) + u'|' + member))
        return SimAnswer::failure(SimError::MemberNotChecked, member);
    g->members << member;
    return SimAnswer::ok();
}

SimAnswer SimAgentGroups::removeMember(const SimRow& request) {
    const QString member = field(request, "fund_account_proxy");
    std::lock_guard lock(mutex_);
    SimAnswer refusal;
    SimAgentGroup* g = ownedOpenGroup(request, refusal);
    if (!g)
        return refusal;
    // Refused before the list is searched, so the owner gets this answer whether or not the
    // members include them.
    if (member == g->owner)
        return SimAnswer::failure(SimError::CannotRemoveOwner);
    // removeOne() reports whether it found the member, so search and removal are one step.
    if (!g->members.removeOne(member))
        return SimAnswer::failure(SimError::NoSuchMember, member);
    return SimAnswer::ok();
}

} // namespace sim
