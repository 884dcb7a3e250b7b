#pragma once
// The logged-in sessions of the simulated trade server, one per bus connection: which
// account logged in over which connection (and under which bus login name), and the trading
// date that the check field of its requests must carry. A client that lost its connection
// reconnects without logging in again (every request carries its account, password and
// check field), so the session of a closed connection can be resumed on the bus login's
// next one. Thread-safe.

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
    // The session stays resumable under its bus login name.
    void close(int connectionId);
    // The closed session of the bus login for the account, opened on connectionId when the
    // check field carries its trading date; nothing otherwise.
    std::optional<TradeSession> resume(int connectionId, const QString& busLoginName, const QString& fundAccount,
                                       const QString& checkField);
    std::optional<TradeSession> find(int connectionId) const;
    // Every session, open or resumable, is gone: a trade server that restarted.
    void forgetAll();
    std::vector<TradeSession> all() const;

private:
    mutable std::mutex mutex_;
    std::map<int, TradeSession> sessions_;
    std::map<QString, TradeSession> closed_; // by bus login name, the last one
};

// Whether a check field is the login's padded trading date: a digit, a group width G of 2
// to 9, then for every character of the date G digits and that character, then 1 to 4
// digits (the client's reader of the form).
bool checkFieldCarries(const QString& checkField, const QString& initDate);

} // namespace sim
