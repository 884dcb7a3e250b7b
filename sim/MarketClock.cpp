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
    }
    wake_.notify_all();
}

void MarketClock::tickNow() {
    std::lock_guard tick(tickMutex_);
    const SimTickResult result = broker_.tick(clock_());
    if (receiver_ && (!result.quotes.isEmpty() || !result.combinations.isEmpty()))
        receiver_(result);
}

void MarketClock::run() {
    std::unique_lock lock(mutex_);
    while (running_) {
        wake_.wait_for(lock, std::chrono::milliseconds(intervalMs_));
        if (!running_)
            break;
        lock.unlock();
        try {
            tickNow();
        } catch (...) {
            // A failed step leaves the next one to try again.
        }
        lock.lock();
    }
}

} // namespace sim
