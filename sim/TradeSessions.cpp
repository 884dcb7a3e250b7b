/*
 * Keeps two maps under one mutex: live sessions by connection id, and the last closed session by
 * bus login name. A close moves a session from the first map to the second, and a resume copies it
 * back under a new connection id once account and trading date match.
 */
#include "TradeSessions.h"

#include "comm/uPreParePack.h"

namespace sim {

void TradeSessions::open(const TradeSession& session) {
    std::lock_guard lock(mutex_);
    sessions_[session.connectionId] = session;
}

void TradeSessions::close(int connectionId) {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(connectionId);
    if (it == sessions_.end())
        return;
    // A later close under the same bus login name overwrites this entry, so only the newest closed
    // session can be resumed.
    closed_[it->second.busLoginName] = it->second;
    sessions_.erase(it);
}

std::optional<TradeSession> TradeSessions::resume(int connectionId, const QString& busLoginName,
                                                  const QString& fundAccount, const QString& checkField) {
    std::lock_guard lock(mutex_);
    auto it = closed_.find(busLoginName);
    if (it == closed_.end() || it->second.fundAccount.trimmed() != fundAccount.trimmed() ||
        !checkFieldCarries(checkField, it->second.initDate))
        return std::nullopt;
    // The entry in closed_ stays, so the same session can be resumed again on a further
    // connection.
    TradeSession session = it->second;
    session.connectionId = connectionId;
    sessions_[connectionId] = session;
    return session;
}

std::optional<TradeSession> TradeSessions::find(int connectionId) const {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(connectionId);
    if (it == sessions_.end())
        return std::nullopt;
    return it->second;
}

std::vector<TradeSession> TradeSessions::all() const {
    std::lock_guard lock(mutex_);
    std::vector<TradeSession> out;
    for (const auto& [id, s] : sessions_)
        out.push_back(s);
    return out;
}

bool checkFieldCarries(const QString& checkField, const QString& initDate) {
    // The client's own reader of the check field, so that both sides agree on its form.
    const std::optional<QString> date = tradingDateOfCheckField(checkField.trimmed());
    // An empty initDate matches nothing, not even an empty date read from the field.
    return date && !initDate.isEmpty() && *date == initDate;
}

void TradeSessions::forgetAll() {
    std::lock_guard lock(mutex_);
    sessions_.clear();
    closed_.clear();
}

} // namespace sim
