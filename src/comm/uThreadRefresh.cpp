#include "uThreadRefresh.h"

#include "GuiDispatcher.h"
#include "ICommHandover.h"

#include <chrono>

TRCThreadRefresh::TRCThreadRefresh(GuiDispatcher& dispatcher, ICommHandover& handover, TickClock clock)
    : dispatcher_(dispatcher), handover_(handover), clock_(clock ? std::move(clock) : SystemTickClock()) {}

TRCThreadRefresh::~TRCThreadRefresh() {
    Stop();
}

void TRCThreadRefresh::Start() {
    std::lock_guard lock(mutex_);
    if (thread_.joinable() || terminated_)
        return;
    thread_ = std::thread([this] { Execute(); });
}

void TRCThreadRefresh::Request() {
    {
        std::lock_guard lock(mutex_);
        pending_ = true;
    }
    wake_.notify_all();
}

bool TRCThreadRefresh::Pending() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

bool TRCThreadRefresh::dueLocked(std::uint32_t now) const {
    // Unsigned difference: the tick counter's wrap does no harm.
    return !refreshed_ || std::uint32_t(now - lastRefreshTick_) >= kIntervalMs;
}

void TRCThreadRefresh::DoRefresh() {
    {
        std::lock_guard lock(mutex_);
        if (!pending_ || !dueLocked(clock_()))
            return;
    }
    try {
        handover_.RefreshQueryPages();
    } catch (...) {
        // Still counts as the refresh: a failing query must not be retried without pause.
    }
    std::lock_guard lock(mutex_);
    pending_ = false;
    refreshed_ = true;
    lastRefreshTick_ = clock_();
}

void TRCThreadRefresh::Stop() {
    {
        std::lock_guard lock(mutex_);
        terminated_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void TRCThreadRefresh::Execute() {
    std::unique_lock lock(mutex_);
    while (!terminated_) {
        if (!pending_) {
            wake_.wait(lock);
            continue;
        }
        const std::uint32_t now = clock_();
        if (!dueLocked(now)) {
            // Wait out the rest of the interval; a wake-up (a new wish, the end) re-checks.
            const std::uint32_t rest = kIntervalMs - std::uint32_t(now - lastRefreshTick_);
            wake_.wait_for(lock, std::chrono::milliseconds(rest));
            continue;
        }
        lock.unlock();
        const bool ran = dispatcher_.Invoke([this] { DoRefresh(); });
        lock.lock();
        if (!ran)
            return; // the dispatcher was cancelled: shutting down
    }
}
