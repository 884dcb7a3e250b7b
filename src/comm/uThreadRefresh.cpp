#include "uThreadRefresh.h"

#include "GuiDispatcher.h"
#include "ICommHandover.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

// What the GUI-side call needs; a call queued after the object is gone finds it expired.
struct TRCThreadRefresh::Shared {
    ICommHandover& handover;
    TickClock clock;
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool pending = false;
    bool refreshed = false; // until the first refresh, a wish is due at once
    std::uint32_t lastRefreshTick = 0;
    bool terminated = false;
    bool started = false;
    std::uint64_t callsPosted = 0;
    std::uint64_t callsDone = 0;

    Shared(ICommHandover& h, TickClock c) : handover(h), clock(std::move(c)) {}

    bool dueLocked(std::uint32_t now) const {
        // Unsigned difference: the tick counter's wrap does no harm.
        return !refreshed || std::uint32_t(now - lastRefreshTick) >= kIntervalMs;
    }

    void doRefresh() {
        {
            std::lock_guard lock(mutex);
            if (!pending || !dueLocked(clock()))
                return;
        }
        try {
            handover.RefreshQueryPages();
        } catch (...) {
            // Still counts as the refresh: a failing query must not be retried without pause.
        }
        std::lock_guard lock(mutex);
        pending = false;
        refreshed = true;
        lastRefreshTick = clock();
    }
};

TRCThreadRefresh::TRCThreadRefresh(GuiDispatcher& dispatcher, ICommHandover& handover, TickClock clock)
    : dispatcher_(dispatcher),
      shared_(std::make_shared<Shared>(handover, clock ? std::move(clock) : SystemTickClock())) {}

TRCThreadRefresh::~TRCThreadRefresh() {
    Stop();
}

void TRCThreadRefresh::Start() {
    std::lock_guard lock(shared_->mutex);
    if (shared_->started || shared_->terminated)
        return;
    shared_->started = true;
    thread_ = std::thread([this] { Execute(); });
}

void TRCThreadRefresh::Request() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->pending = true;
    }
    shared_->wake.notify_all();
}

bool TRCThreadRefresh::Pending() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->pending;
}

void TRCThreadRefresh::DoRefresh() {
    shared_->doRefresh();
}

void TRCThreadRefresh::Stop() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->terminated = true;
    }
    shared_->wake.notify_all();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void TRCThreadRefresh::Execute() {
    Shared& s = *shared_;
    std::unique_lock lock(s.mutex);
    while (!s.terminated) {
        if (!s.pending) {
            s.wake.wait(lock);
            continue;
        }
        const std::uint32_t now = s.clock();
        if (!s.dueLocked(now)) {
            // Wait out the rest of the interval; a wake-up (a new wish, the end) re-checks.
            const std::uint32_t rest = kIntervalMs - std::uint32_t(now - s.lastRefreshTick);
            s.wake.wait_for(lock, std::chrono::milliseconds(rest));
            continue;
        }
        const std::uint64_t ticket = ++s.callsPosted;
        lock.unlock();
        const std::weak_ptr<Shared> weak = shared_;
        const bool posted = dispatcher_.Post([weak] {
            if (const std::shared_ptr<Shared> alive = weak.lock()) {
                alive->doRefresh();
                {
                    std::lock_guard done(alive->mutex);
                    ++alive->callsDone;
                }
                alive->wake.notify_all();
            }
        });
        lock.lock();
        if (!posted)
            return; // the dispatcher was cancelled: shutting down
        // Wait for the GUI side, or for the end; never for the GUI side alone.
        s.wake.wait(lock, [&] { return s.terminated || s.callsDone >= ticket; });
    }
}
