#pragma once
// The account's own settings kept by the server: the reserved verification phrase that
// the client shows after login (1057 sets it, 1535 reads it) and the password change
// (201), which the broker keeps so that the next login must use the new password.
// Thread-safe.

#include "SimAnswer.h"
#include "SimBroker.h"

#include <map>
#include <mutex>

namespace sim {

class SimIdentity {
public:
    // The longest phrase in code page 936 bytes, as the client's request record holds it.
    static constexpr int kMaxPhraseBytes = 50;

    explicit SimIdentity(SimBroker& broker);

    SimAnswer setPhrase(const SimRow& request);      // 1057
    SimAnswer phrase(const SimRow& request) const;   // 1535
    SimAnswer changePassword(const SimRow& request); // 201

private:
    SimBroker& broker_;
    mutable std::mutex mutex_;
    std::map<QString, QString> phrases_;
};

} // namespace sim
