/*
 * Keeps each account's verification phrase and passes password changes on to the broker. Phrases
 * start from the configuration and then live in a map guarded by the mutex; setting one changes
 * the map, not the configuration.
 */
#include "SimIdentity.h"

#include "platform/Gbk.h"

namespace sim {

SimIdentity::SimIdentity(SimBroker& broker) : broker_(broker) {
    for (const SimAccount& a : broker_.config().accounts)
        phrases_[a.fundAccount] = a.identityInfo;
}

SimAnswer SimIdentity::setPhrase(const SimRow& request) {
    const QString account = field(request, "fund_account");
    const QString text = field(request, "remark");
    if (!broker_.config().account(account))
        return SimAnswer::failure(SimError::NoSuchAccount);
    // The limit counts bytes in GBK, where a Chinese character takes two, not the characters of
    // the QString.
    if (gbk::byteLength(text) > kMaxPhraseBytes)
        return SimAnswer::failure(SimError::PhraseTooLong);
    std::lock_guard lock(mutex_);
    phrases_[account] = text;
    return SimAnswer::ok();
}

SimAnswer SimIdentity::phrase(const SimRow& request) const {
    const QString account = field(request, "fund_account");
    std::lock_guard lock(mutex_);
    // Every configured account has an entry from construction, even with an empty phrase, so a
    // miss means an unknown account.
    const auto it = phrases_.find(account);
    if (it == phrases_.end())
        return SimAnswer::failure(SimError::NoSuchAccount);
    SimRow row;
    row[QStringLiteral("remark")] = it->second;
    return SimAnswer::ok({row});
}

SimAnswer SimIdentity::changePassword(const SimRow& request) {
    // Passwords are compared as the client trims them.
    return {broker_.changePassword(field(request, "fund_account"), field(request, "password_type"),
                                   field(request, "password"), field(request, "new_password")),
            {}};
}

} // namespace sim
