#pragma once
// "At most one query per interval" on a monotonic clock: changing the wall clock or passing
// midnight neither opens nor shuts the limit early.

#include <QtGlobal>
#include <functional>

class QueryRateLimit {
public:
    // Milliseconds of a clock that never goes back.
    using Clock = std::function<qint64()>;
    static qint64 SteadyMilliseconds();

    explicit QueryRateLimit(qint64 intervalMs, Clock clock = &QueryRateLimit::SteadyMilliseconds);

    // True when no query was accepted yet or the interval has passed since the last one.
    bool Allowed() const;
    // Allowed, and then notes now as the time of the last accepted query.
    bool TryAccept();
    // Notes now as the time of the last accepted query.
    void Accept();
    // Forgets the last query (a window shown again starts afresh).
    void Reset() { accepted_ = false; }

private:
    qint64 intervalMs_;
    Clock clock_;
    bool accepted_ = false;
    qint64 lastMs_ = 0;
};
