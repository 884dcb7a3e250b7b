#include "GuiDispatcher.h"

#include <QSocketNotifier>
#include <QThread>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

struct Call {
    std::function<void()> fn;
    bool done = false;
    bool waited = false; // a worker waits for it (Invoke); a Post has no one to wake
};

void runDropping(std::function<void()>& fn) {
    try {
        fn();
    } catch (...) {
        // A hand-over's failure must not stop the queue it came from.
    }
}

} // namespace

// Shared with waiting workers, so that a worker woken by Cancel() never touches a
// dispatcher that is being destroyed.
struct GuiDispatcher::State {
    std::mutex mutex;
    std::condition_variable doneChanged;
    std::deque<std::shared_ptr<Call>> calls;
    bool cancelled = false;
    int wakeFd = -1;

    // Under mutex. A non-blocking eventfd write never waits.
    void wakeLocked() const {
        if (wakeFd < 0)
            return;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
    }
};

GuiDispatcher::GuiDispatcher(QObject* parent) : QObject(parent), state_(std::make_shared<State>()) {
    state_->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (state_->wakeFd < 0)
        throw std::runtime_error("GuiDispatcher: no event descriptor for the GUI hand-over");
    notifier_ = new QSocketNotifier(state_->wakeFd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { runQueued(); });
}

GuiDispatcher::~GuiDispatcher() {
    Cancel();
    delete notifier_;
    std::lock_guard lock(state_->mutex);
    ::close(state_->wakeFd);
    state_->wakeFd = -1;
}

bool GuiDispatcher::Invoke(std::function<void()> fn, const std::atomic<bool>* abandon) {
    if (QThread::currentThread() == thread()) {
        if (IsCancelled())
            return false;
        runDropping(fn);
        return true;
    }
    return enqueue(std::move(fn), true, abandon);
}

bool GuiDispatcher::Post(std::function<void()> fn) {
    return enqueue(std::move(fn), false, nullptr);
}

bool GuiDispatcher::enqueue(std::function<void()> fn, bool wait, const std::atomic<bool>* abandon) {
    const std::shared_ptr<State> state = state_;
    auto call = std::make_shared<Call>();
    call->fn = std::move(fn);
    call->waited = wait;
    std::unique_lock lock(state->mutex);
    if (state->cancelled)
        return false;
    state->calls.push_back(call);
    state->wakeLocked();
    if (!wait)
        return true;
    state->doneChanged.wait(lock,
                            [&] { return call->done || state->cancelled || (abandon && abandon->load()); });
    if (call->done)
        return true;
    // Given up: a call that has not started yet never will (a running one is on the GUI
    // thread, which only the GUI thread itself can be waiting through).
    std::shared_ptr<Call> unrun;
    for (auto it = state->calls.begin(); it != state->calls.end(); ++it)
        if (*it == call) {
            unrun = std::move(*it);
            state->calls.erase(it);
            break;
        }
    lock.unlock();
    return false;
}

void GuiDispatcher::WakeWaiters() {
    // Taking the lock orders this after a waiter's look at its flag, so no wake is lost.
    { std::lock_guard lock(state_->mutex); }
    state_->doneChanged.notify_all();
}

void GuiDispatcher::Cancel() {
    std::deque<std::shared_ptr<Call>> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->cancelled = true;
        dropped.swap(state_->calls);
    }
    state_->doneChanged.notify_all();
    // dropped goes out of scope here, outside the lock: the calls' captures are freed unrun.
}

bool GuiDispatcher::IsCancelled() const {
    std::lock_guard lock(state_->mutex);
    return state_->cancelled;
}

int GuiDispatcher::PendingCalls() const {
    std::lock_guard lock(state_->mutex);
    return int(state_->calls.size());
}

void GuiDispatcher::runQueued() {
    {
        std::lock_guard lock(state_->mutex);
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(state_->wakeFd, &count, sizeof count);
    }
    for (;;) {
        std::shared_ptr<Call> call;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->cancelled || state_->calls.empty())
                return;
            call = std::move(state_->calls.front());
            state_->calls.pop_front();
            // Calls still queued stay signalled, so a nested event loop inside this call
            // runs them (in order) instead of leaving them until it returns.
            if (!state_->calls.empty())
                state_->wakeLocked();
        }
        runDropping(call->fn);
        // Free the captures before the worker resumes, so the buffers they shared with its
        // queue are single-owned again and the queue reuses them without a copy.
        call->fn = nullptr;
        if (!call->waited)
            continue;
        {
            std::lock_guard lock(state_->mutex);
            call->done = true;
        }
        state_->doneChanged.notify_all();
    }
}
