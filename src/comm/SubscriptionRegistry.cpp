/*
 * Remembers which quotes and accounts the client wants pushed, so that the subscriptions can be
 * set up again on a new connection. For each quote kind it holds a visible list, replaced as a
 * whole, and a pinned list that only grows until Clear(). ReplaceVisible and Pin send nothing
 * themselves; they return the codes the caller has to subscribe or unsubscribe. Restore and
 * SubscribeAccountTopics do send, working from copies taken under lock_ and counting each request
 * as sent or failed.
 */
#include "SubscriptionRegistry.h"

#include "uFuturesK3Comm.h"

namespace {

constexpr int kContractSubType = 16;
constexpr int kCombinationSubType = 18;

void count(TRestoreReport& report, const TSendResult& result) {
    if (result.Ok())
        ++report.Sent;
    else
        ++report.Failed;
}

QStringList cleaned(const QStringList& codes) {
    QStringList out;
    for (const QString& code : codes) {
        const QString c = code.trimmed();
        if (c.isEmpty())
            break;
        out.append(c);
    }
    return out;
}

// Both lists in order, each code once.
QStringList unionOf(const QStringList& a, const QStringList& b) {
    QStringList out = a;
    for (const QString& code : b)
        if (!out.contains(code))
            out.append(code);
    // Needed because the first list is copied as it is and may repeat a code itself.
    out.removeDuplicates();
    return out;
}

} // namespace

QStringList TSubscriptionRegistry::SplitCodeList(const QString& text) {
    // The comma JoinCodeList puts after the last code leaves an empty final piece, which does not
    // become a code.
    return cleaned(text.split(QLatin1Char(',')));
}

QString TSubscriptionRegistry::JoinCodeList(const QStringList& codes) {
    QString text;
    for (const QString& code : codes)
        text += code + QLatin1Char(',');
    return text;
}

QStringList TSubscriptionRegistry::Visible(TQuoteKind kind) const {
    std::lock_guard guard(lock_);
    return lists(kind).visible;
}

// Stores the new list and returns only the difference, leaving pinned codes out of both parts
// because they stay subscribed anyway. With A and B visible and B pinned, a new list of B and C
// gives Unsubscribe A and Subscribe C. The caller has to send these, since the registry already
// counts them as done.
TQuoteListChange TSubscriptionRegistry::ReplaceVisible(TQuoteKind kind, const QStringList& codes) {
    const QStringList next = cleaned(codes);
    std::lock_guard guard(lock_);
    Lists& l = lists(kind);
    TQuoteListChange change;
    for (const QString& code : l.visible)
        if (!l.pinned.contains(code) && !next.contains(code))
            change.Unsubscribe.append(code);
    for (const QString& code : next)
        if (!l.pinned.contains(code) && !l.visible.contains(code))
            change.Subscribe.append(code);
    // The stored list may hold a code twice; the requests should name it once.
    change.Unsubscribe.removeDuplicates();
    change.Subscribe.removeDuplicates();
    l.visible = next;
    return change;
}

// Returns the newly pinned codes that still need a subscription. A code that is already visible is
// pinned but not returned, as its subscription exists; from then on ReplaceVisible will not drop
// it.
QStringList TSubscriptionRegistry::Pin(TQuoteKind kind, const QStringList& codes) {
    std::lock_guard guard(lock_);
    Lists& l = lists(kind);
    QStringList subscribe;
    for (const QString& code : codes) {
        const QString c = code.trimmed();
        if (c.isEmpty() || l.pinned.contains(c))
            continue;
        if (!l.visible.contains(c))
            subscribe.append(c);
        // Added inside the loop, so a code repeated in the same call is caught by the check above.
        l.pinned.append(c);
    }
    return subscribe;
}

QStringList TSubscriptionRegistry::Pinned(TQuoteKind kind) const {
    std::lock_guard guard(lock_);
    return lists(kind).pinned;
}

bool TSubscriptionRegistry::IsPinned(TQuoteKind kind, const QString& code) const {
    std::lock_guard guard(lock_);
    return lists(kind).pinned.contains(code.trimmed());
}

void TSubscriptionRegistry::SetOwnAccount(const QString& account, const QString& branchNo) {
    std::lock_guard guard(lock_);
    account_ = account.trimmed();
    branchNo_ = branchNo.trimmed();
}

void TSubscriptionRegistry::AddPushAccount(const QString& account, const QString& branchNo) {
    const QString line = account.trimmed() + QLatin1Char(';') + branchNo.trimmed();
    std::lock_guard guard(lock_);
    // The own account is matched without its branch and not stored here, because PushAccounts puts
    // its line in front. Other accounts are told apart by the whole "account;branch" line.
    if (account.trimmed() == account_ || extraAccounts_.contains(line))
        return;
    extraAccounts_.append(line);
}

void TSubscriptionRegistry::ResetPushAccounts() {
    std::lock_guard guard(lock_);
    extraAccounts_.clear();
}

QStringList TSubscriptionRegistry::PushAccounts() const {
    std::lock_guard guard(lock_);
    QStringList all;
    if (!account_.isEmpty())
        all.append(account_ + QLatin1Char(';') + branchNo_);
    return all + extraAccounts_;
}

// Forgets everything without sending any unsubscribe request.
void TSubscriptionRegistry::Clear() {
    std::lock_guard guard(lock_);
    contracts_ = {};
    combinations_ = {};
    account_.clear();
    branchNo_.clear();
    extraAccounts_.clear();
}

TRestoreReport TSubscriptionRegistry::SubscribeAccountTopics(TFuturesK3Comm& push) const {
    QString account, branch;
    QStringList accounts;
    {
        std::lock_guard guard(lock_);
        account = account_;
        branch = branchNo_;
    }
    // PushAccounts takes lock_ itself, so it is called after the block above has released it.
    accounts = PushAccounts();
    TRestoreReport report;
    // Without an own account no topic is requested, not even for added accounts, and the report
    // stays at zero.
    if (account.isEmpty())
        return report;
    // One request for every account's returns when modules added accounts; the own
    // account's line is part of it, so its returns are not asked for twice.
    if (accounts.size() >= 2)
        count(report, push.SendSubscribeAccounts(accounts));
    else
        count(report, push.SendSubscribeAccount(account, branch));
    count(report, push.SendSubscribeSysMsg(account, branch));
    count(report, push.SendSubscribeSysMsg(QStringLiteral("0"), branch));
    count(report, push.SendSubscribeSysMsg(QStringLiteral("0"), QStringLiteral("0")));
    count(report, push.SendSubscribeCondition(account, branch));
    return report;
}

TRestoreReport TSubscriptionRegistry::Restore(TFuturesK3Comm& push) const {
    Lists contracts, combinations;
    {
        std::lock_guard guard(lock_);
        // Copying lets the requests below run without lock_, so a slow send does not hold up
        // threads that read or change the lists.
        contracts = contracts_;
        combinations = combinations_;
    }
    TRestoreReport report;
    // The new server may still hold subscriptions of an earlier connection of this login.
    count(report, push.SendUnsubscribeQuote(QStringLiteral("*"), kContractSubType));
    // Both wildcard requests must come before the subscriptions below, or they would cancel what
    // was just set up.
    count(report, push.SendUnsubscribeQuote(QStringLiteral("*"), kCombinationSubType));

    // A code that is both visible and pinned is requested once. An empty union sends nothing, so
    // the report counts only requests actually made.
    const QStringList singles = unionOf(contracts.visible, contracts.pinned);
    if (!singles.isEmpty()) {
        count(report, push.SendSubscribeQuotes(singles, kContractSubType));
        count(report, push.SendQueryQuotes(singles));
    }
    const QStringList combos = unionOf(combinations.visible, combinations.pinned);
    if (!combos.isEmpty()) {
        count(report, push.SendSubscribeQuotes(combos, kCombinationSubType));
        count(report, push.SendQueryArbiQuotes(combos));
    }
    const TRestoreReport topics = SubscribeAccountTopics(push);
    // The account requests are added in, so the caller gets a single total for the whole restore.
    report.Sent += topics.Sent;
    report.Failed += topics.Failed;
    return report;
}
