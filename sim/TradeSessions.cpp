#include "TradeSessions.h"

namespace sim {

void TradeSessions::open(const TradeSession& session) {
    std::lock_guard lock(mutex_);
    sessions_[session.connectionId] = session;
}

void TradeSessions::close(int connectionId) {
    std::lock_guard lock(mutex_);
    sessions_.erase(connectionId);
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
    const QString s = checkField.trimmed();
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (initDate.isEmpty() || s.size() < 3 || !isDigit(s[0]) || !isDigit(s[1]))
        return false;
    const int g = s[1].unicode() - u'0';
    if (g < 2)
        return false;
    qsizetype pos = 2;
    for (const QChar c : initDate) {
        if (pos + g >= s.size())
            return false;
        for (int i = 0; i < g; ++i)
            if (!isDigit(s[pos + i]))
                return false;
        if (s[pos + g] != c)
            return false;
        pos += g + 1;
    }
    const qsizetype tail = s.size() - pos;
    if (tail < 1 || tail > 4)
        return false;
    for (; pos < s.size(); ++pos)
        if (!isDigit(s[pos]))
            return false;
    return true;
}

} // namespace sim
