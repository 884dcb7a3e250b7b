#pragma once
// The one path from worker threads to the GUI thread. A worker either waits until its call
// has run on the GUI thread (Invoke) or queues it and goes on (Post). Calls run in the
// order they were queued, one per posted event, so a nested event loop inside one call
// still runs the later ones in order.
//
// Cancel() ends the hand-overs for good: waiting workers return at once, queued calls are
// dropped unrun, later calls are refused. Shutdown cancels the dispatcher before it joins
// the worker threads, so no join can wait on a worker that waits on the GUI thread.

#include <QObject>
#include <functional>
#include <memory>

class GuiDispatcher : public QObject {
public:
    // The calls run on the thread that owns the dispatcher (the one that made it).
    explicit GuiDispatcher(QObject* parent = nullptr);
    ~GuiDispatcher() override; // cancels

    // Runs fn on the GUI thread and waits for it. True when it ran; false when the dispatcher
    // was cancelled first. Called on the GUI thread itself, fn runs at once. An exception
    // thrown by fn is dropped.
    bool Invoke(std::function<void()> fn);
    // Queues fn for the GUI thread without waiting; false when cancelled.
    bool Post(std::function<void()> fn);
    // Any thread; idempotent.
    void Cancel();
    bool IsCancelled() const;

protected:
    void customEvent(QEvent* event) override;

private:
    struct State;
    std::shared_ptr<State> state_;
    bool enqueue(std::function<void()> fn, bool wait);
};
