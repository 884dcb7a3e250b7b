/*
 * Limits queries by comparing an injectable clock with the time of the last accepted one.
 */
#include "QueryRateLimit.h"

#include <chrono>

qint64 QueryRateLimit::SteadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QueryRateLimit::QueryRateLimit(qint64 intervalMs, Clock clock)
    : intervalMs_(intervalMs), clock_(std::move(clock)) {}

bool QueryRateLimit::Allowed() const {
    // Before a first acceptance lastMs_ means nothing, so the flag is tested first and the clock
    // is not read.
    return !accepted_ || clock_() - lastMs_ >= intervalMs_;
}

bool QueryRateLimit::TryAccept() {
    if (!Allowed())
        return false;
    Accept();
    return true;
}

void QueryRateLimit::Accept() {
    accepted_ = true;
    lastMs_ = clock_();
}
