#pragma once
// The logged-in sessions of the simulated trade server, one per bus connection: which
// account logged in over which connection (and under which bus login name), and the trading
// date that the check field of its requests must carry. Thread-safe.

#include <QString>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace sim {

struct TradeSession {
    int connectionId = 0;
    QString busLoginName;
    QString fundAccount;
    QString initDate; // the trading date the login answered; the check field hides it
    QString station;  // op_station of the login
    qint64 loginTimeMs = 0;
};

class TradeSessions {
public:
    void open(const TradeSession& session); // replaces the connection's session
    void close(int connectionId);
    std::optional<TradeSession> find(int connectionId) const;
    std::vector<TradeSession> all() const;

private:
    mutable std::mutex mutex_;
    std::map<int, TradeSession> sessions_;
};

// Whether a check field is the login's padded trading date: a digit, a group width G of 2
// to 9, then for every character of the date G digits and that character, then 1 to 4
// digits (the client's reader of the form).
bool checkFieldCarries(const QString& checkField, const QString& initDate);

} // namespace sim
