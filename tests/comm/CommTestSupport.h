/*
 * Lets a test wait for work that ends on the GUI thread and then look at what arrived there. The
 * pump functions run the event loop from the test itself, so queued hand-overs are delivered while
 * it waits. The recorder turns each hand-over into an event, checks the thread it came on, stores
 * it and then calls an optional callback, through which a test can pass the event on. Batches are
 * measured by positions in that same event list. The clock gives code under test a time that the
 * test sets.
 */
#pragma once
// Shared pieces of the comm tests: an event pump, a recording GUI hand-over and fixed clocks.

#include "comm/ICommHandover.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Runs the GUI thread's event loop until pred holds or timeoutMs pass.
template <class Pred> bool pumpUntil(Pred pred, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    // The condition is checked before the time limit, so one that already holds returns true
    // without processing any event.
    while (!pred()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents();
        // The short sleep leaves the processor to the worker threads between two rounds.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Uses up the whole time whatever happens, which suits checks that something did not arrive or
// arrived just once.
inline void pumpFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// One flat record serves all kinds, so which fields mean something depends on kind. For an answer,
// status is the answer's status; for a status message it holds the message kind.
struct HandOverEvent {
    enum Kind { Quote, ArbiQuote, EntrustReturn, BusinessReturn, Condition, Answer, Status, Refresh } kind;
    QByteArray bytes;
    QString time;
    int funcNo = 0;
    int status = 0;
    int marker = 0;
    QString text;

    static HandOverEvent make(Kind k, QByteArray b = {}, QString t = {}) {
        HandOverEvent e{k, std::move(b), std::move(t), 0, 0, 0, {}};
        return e;
    }
};

// Records every hand-over; all of them must arrive on the GUI thread.
class RecordingHandover : public ICommHandover {
public:
    std::vector<HandOverEvent> events;
    bool offGuiThread = false;
    // Runs inside the hand-over, after the event has been stored.
    std::function<void(const HandOverEvent&)> onEvent;
    // Records per batch, in the order the batches ended; depth of open batches.
    std::vector<size_t> batchSizes;
    int openBatches = 0;
    int begun = 0;

    // The start position goes on a stack so that batches can nest.
    void BeginHandOverBatch() override {
        ++openBatches;
        ++begun;
        batchStarts_.push_back(events.size());
    }
    void EndHandOverBatch() override {
        --openBatches;
        // A batch's size is the growth of events since its start, so an outer batch also counts
        // the inner one's records. With starts at 0 and 2 and five events in the end, the inner
        // batch gives 3 and then the outer gives 5. Each end needs an earlier begin, since back()
        // on an empty stack is undefined.
        batchSizes.push_back(events.size() - batchStarts_.back());
        batchStarts_.pop_back();
    }

    void HandOverQuote(const QByteArray& r) override { add(HandOverEvent::make(HandOverEvent::Quote, r)); }
    void HandOverArbiQuote(const QByteArray& r) override {
        add(HandOverEvent::make(HandOverEvent::ArbiQuote, r));
    }
    void HandOverEntrustReturn(const QByteArray& r, const QString& t) override {
        add(HandOverEvent::make(HandOverEvent::EntrustReturn, r, t));
    }
    void HandOverBusinessReturn(const QByteArray& r, const QString& t) override {
        add(HandOverEvent::make(HandOverEvent::BusinessReturn, r, t));
    }
    void HandOverConditionRecord(const QByteArray& r) override {
        add(HandOverEvent::make(HandOverEvent::Condition, r));
    }
    void HandOverAnswer(int funcNo, int status, int marker, const QString& t,
                        const QByteArray& body) override {
        HandOverEvent e = HandOverEvent::make(HandOverEvent::Answer, body, t);
        e.funcNo = funcNo;
        e.status = status;
        e.marker = marker;
        add(e);
    }
    void HandOverStatusMessage(int kind, const QString& text) override {
        HandOverEvent e = HandOverEvent::make(HandOverEvent::Status);
        e.status = kind;
        e.text = text;
        add(e);
    }
    void RefreshQueryPages() override { add(HandOverEvent::make(HandOverEvent::Refresh)); }

    size_t count() const { return events.size(); }

private:
    std::vector<size_t> batchStarts_;
    void add(const HandOverEvent& e) {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offGuiThread = true;
        // The callback gets a reference into the vector, which holds until the next event is
        // appended.
        events.push_back(e);
        if (onEvent)
            onEvent(events.back());
    }
};

// A wall clock fixed at a settable moment; thread-safe.
class FixedClock {
public:
    explicit FixedClock(QDateTime t) : t_(std::move(t)) {}
    void set(const QDateTime& t) {
        std::lock_guard lock(m_);
        t_ = t;
    }
    // The returned function refers to this clock, so the clock must outlive it. A later set()
    // shows through functions handed out earlier.
    std::function<QDateTime()> fn() {
        return [this] {
            std::lock_guard lock(m_);
            return t_;
        };
    }

private:
    std::mutex m_;
    QDateTime t_;
};
