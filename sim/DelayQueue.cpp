/*
 * A worker thread sleeps until the earliest entry of a map ordered by due time is due, then runs
 * it. post() and stop() change the map under the mutex and wake the thread.
 */
#include "DelayQueue.h"

namespace sim {

// thread_ is declared last, so the mutex, the map and the flag exist before run() uses them.
DelayQueue::DelayQueue() : thread_([this] { run(); }) {}

DelayQueue::~DelayQueue() {
    stop();
}

void DelayQueue::post(int delayMs, std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        jobs_.emplace(Clock::now() + std::chrono::milliseconds(delayMs), std::move(job));
    }
    wake_.notify_all();
}

void DelayQueue::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    // A job may call stop() itself; a thread cannot join itself.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void DelayQueue::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (jobs_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const auto due = jobs_.begin()->first;
        if (Clock::now() < due) {
            // The loop looks again after each wake, since a newly posted job may be due earlier.
            wake_.wait_until(lock, due);
            continue;
        }
        auto job = std::move(jobs_.begin()->second);
        jobs_.erase(jobs_.begin());
        // Unlocked, so a job can call post() without deadlock.
        lock.unlock();
        try {
            job();
        } catch (...) {
            // A failed late answer must not stop the others.
        }
        lock.lock();
    }
}

} // namespace sim
