#pragma once
// Drives the simulated market: every interval it moves the trading core to the clock's
// time and hands the quotes that changed to a receiver (the push server). Runs on a thread
// of its own; the core fills resting orders that became marketable on the way, and their
// returns leave through the core's event sink. Ticks fall on a fixed grid of the monotonic
// clock (start + k * interval), so the time a tick takes does not slow the rate; a tick
// that falls behind by a whole interval skips the missed beats (the market counts elapsed
// time itself, so no quote is lost by that). stop() wakes the thread at once.

#include "SimMarket.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace sim {

class SimBroker;

class MarketClock {
public:
    using Clock = std::function<qint64()>; // milliseconds since the epoch
    using Receiver = std::function<void(const SimTickResult&)>;

    MarketClock(SimBroker& broker, Clock clock, Receiver receiver);
    ~MarketClock();

    void start(int intervalMs);
    void stop();
    void setInterval(int intervalMs);
    // One step now, on the calling thread.
    void tickNow();

private:
    void run();

    SimBroker& broker_;
    Clock clock_;
    Receiver receiver_;
    std::mutex mutex_;
    std::mutex tickMutex_; // one tick at a time, from the thread or tickNow()
    std::condition_variable wake_;
    int intervalMs_ = 500;
    bool intervalChanged_ = false;
    bool running_ = false;
    std::thread thread_;
};

} // namespace sim
