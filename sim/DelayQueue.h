#pragma once
// Runs jobs at a later time on a thread of its own: the late answers of the simulated
// servers. Jobs due at the same time run in the order they were added. Stopping drops the
// jobs not yet due.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace sim {

class DelayQueue {
public:
    DelayQueue();
    ~DelayQueue();
    DelayQueue(const DelayQueue&) = delete;
    DelayQueue& operator=(const DelayQueue&) = delete;

    void post(int delayMs, std::function<void()> job);
    void stop();

private:
    using Clock = std::chrono::steady_clock;
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::multimap<Clock::time_point, std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace sim
