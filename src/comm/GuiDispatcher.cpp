#include "GuiDispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

const QEvent::Type kDispatchEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

struct Call {
    std::function<void()> fn;
    bool done = false;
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
};

GuiDispatcher::GuiDispatcher(QObject* parent) : QObject(parent), state_(std::make_shared<State>()) {}

GuiDispatcher::~GuiDispatcher() {
    Cancel();
}

bool GuiDispatcher::Invoke(std::function<void()> fn) {
    if (QThread::currentThread() == thread()) {
        if (IsCancelled())
            return false;
        runDropping(fn);
        return true;
    }
    return enqueue(std::move(fn), true);
}

bool GuiDispatcher::Post(std::function<void()> fn) {
    return enqueue(std::move(fn), false);
}

bool GuiDispatcher::enqueue(std::function<void()> fn, bool wait) {
    const std::shared_ptr<State> state = state_;
    auto call = std::make_shared<Call>();
    call->fn = std::move(fn);
    {
        std::lock_guard lock(state->mutex);
        if (state->cancelled)
            return false;
        state->calls.push_back(call);
    }
    // One event per call: each event runs the oldest queued call.
    QCoreApplication::postEvent(this, new QEvent(kDispatchEvent));
    if (!wait)
        return true;
    std::unique_lock lock(state->mutex);
    state->doneChanged.wait(lock, [&] { return call->done || state->cancelled; });
    return call->done;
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

void GuiDispatcher::customEvent(QEvent* event) {
    if (event->type() != kDispatchEvent)
        return QObject::customEvent(event);
    std::shared_ptr<Call> call;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->cancelled || state_->calls.empty())
            return;
        call = std::move(state_->calls.front());
        state_->calls.pop_front();
    }
    runDropping(call->fn);
    // Free the captures before the worker resumes, so the buffers they shared with its queue
    // are single-owned again and the queue reuses them without a copy.
    call->fn = nullptr;
    {
        std::lock_guard lock(state_->mutex);
        call->done = true;
    }
    state_->doneChanged.notify_all();
}
