/*
 * Runs a thread that steps the broker at a steady rate and passes non-empty results to the
 * receiver. mutex_ guards the interval and the flags, while tickMutex_ keeps ticks apart, so
 * stop() and setInterval() can signal the thread during a tick.
 */
#include "MarketClock.h"

#include "SimBroker.h"

#include <chrono>

namespace sim {

MarketClock::MarketClock(SimBroker& broker, Clock clock, Receiver receiver)
    : broker_(broker), clock_(std::move(clock)), receiver_(std::move(receiver)) {}

MarketClock::~MarketClock() {
    stop();
}

void MarketClock::start(int intervalMs) {
    std::lock_guard lock(mutex_);
    if (running_)
        return;
    // At least 1 ms, because run() divides by the interval.
    intervalMs_ = std::max(1, intervalMs);
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

void MarketClock::stop() {
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void MarketClock::setInterval(int intervalMs) {
    {
        std::lock_guard lock(mutex_);
        intervalMs_ = std::max(1, intervalMs);
        intervalChanged_ = true;
    }
    wake_.notify_all();
}

void MarketClock::tickNow() {
    // Held while the receiver runs too, so the receiver must not call tickNow().
    std::lock_guard tick(tickMutex_);
    const SimTickResult result = broker_.tick(clock_());
    if (receiver_ && (!result.quotes.isEmpty() || !result.combinations.isEmpty() || !result.earlier.empty()))
        receiver_(result);
}

void MarketClock::run() {
    using Steady = std::chrono::steady_clock;
    std::unique_lock lock(mutex_);
    auto interval = std::chrono::milliseconds(intervalMs_);
    auto next = Steady::now() + interval;
    while (running_) {
        wake_.wait_until(lock, next, [&] { return !running_ || intervalChanged_; });
        if (!running_)
            break;
        if (intervalChanged_) {
            intervalChanged_ = false;
            interval = std::chrono::milliseconds(intervalMs_);
            // A new interval starts a new grid from now, and no tick is made for the change
            // itself.
            next = Steady::now() + interval;
            continue;
        }
        if (Steady::now() < next)
            continue; // woken early for nothing
        lock.unlock();
        try {
            tickNow();
        } catch (...) {
            // A failed step leaves the next one to try again.
        }
        lock.lock();
        next += interval;
        const auto now = Steady::now();
        // Jumps to the first grid point after now. With an interval of 500, next at 1000 and now
        // at 2200, the remainder is 200, so next becomes 2500.
        if (next <= now)
            next = now + interval - (now - next) % interval;
    }
}

} // namespace sim
