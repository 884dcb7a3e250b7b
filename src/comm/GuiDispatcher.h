#pragma once
// The one path from worker threads to the GUI thread. A worker either waits until its call
// has run on the GUI thread (Invoke) or queues it and goes on (Post). Calls run in the
// order they were queued; a nested event loop inside one call (a message box) still runs
// the later ones, in order.
//
// Cancel() ends the hand-overs for good: waiting workers return at once, queued calls are
// dropped unrun, later calls are refused. Shutdown cancels the dispatcher before it joins
// the worker threads, so no join can wait on a worker that waits on the GUI thread.
//
// Workers wake the GUI thread through an event counter file descriptor watched by a
// socket notifier: no Qt object crosses threads, and every datum shared with the workers
// sits behind the dispatcher's own mutex.

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

class QSocketNotifier;

class GuiDispatcher : public QObject {
public:
    // The calls run on the thread that makes the dispatcher; it needs an event loop.
    explicit GuiDispatcher(QObject* parent = nullptr);
    ~GuiDispatcher() override; // cancels

    // Runs fn on the GUI thread and waits for it. True when it ran; false when the dispatcher
    // was cancelled first, or when *abandon turned true (looked at on WakeWaiters()): a
    // call given up before it started never runs. Called on the GUI thread itself, fn runs
    // at once. An exception thrown by fn is dropped.
    bool Invoke(std::function<void()> fn, const std::atomic<bool>* abandon = nullptr);
    // Queues fn for the GUI thread without waiting; false when cancelled.
    bool Post(std::function<void()> fn);
    // Any thread: waiting Invoke calls look at their abandon flag again.
    void WakeWaiters();
    // Any thread; idempotent.
    void Cancel();
    bool IsCancelled() const;
    // Calls queued and not yet started (any thread).
    int PendingCalls() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    QSocketNotifier* notifier_ = nullptr;
    bool enqueue(std::function<void()> fn, bool wait, const std::atomic<bool>* abandon);
    void runQueued();
};
