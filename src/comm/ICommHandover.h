#pragma once
// What the worker threads hand to the GUI thread. The main window implements it (and the
// pipeline benchmark, and any consumer that wants every quote); comm never reaches a widget
// directly. Every method runs on the GUI thread, through the one GuiDispatcher, one call at
// a time. Records arrive as zero-filled copies of their full packed size (see
// QueueRecordSize).
//
// Delivery in batches. The market, return and answer threads each hand over everything that
// waited in their queue in one GUI-thread wake-up: BeginHandOverBatch(), then the per-record
// methods below, record by record, in the order the records were queued, then
// EndHandOverBatch(). Nothing is conflated, dropped or reordered: every quote, return and
// answer reaches its method once. A consumer that repaints (a price grid) may note what
// changed in the per-record calls and paint once at the end of the batch.
// - A queue's next batch starts only after its previous one has returned, so per queue the
//   calls never overlap. Batches of different queues follow each other in any order, and
//   may nest: a per-record call that runs a nested event loop (a message box inside an
//   answer) lets another queue's whole batch run inside it. Count the depth if you
//   coalesce across Begin/End.
// - Once the threads are stopped (shutdown) the rest of a batch is dropped, but the End of
//   a batch whose Begin was called still comes.
// - The record buffers are shared with the queue's nodes. Keeping a QByteArray is safe (the
//   queue's next write detaches), but makes that write allocate: keep values, not buffers,
//   on paths that see every quote.

#include <QByteArray>
#include <QString>

class ICommHandover {
public:
    virtual ~ICommHandover() = default;

    // Around the records of one batch of one queue (see above). Empty by default.
    virtual void BeginHandOverBatch() {}
    virtual void EndHandOverBatch() {}

    // A single-contract quote (THqRecord) from the market thread.
    virtual void HandOverQuote(const QByteArray& hqRecord) = 0;
    // A combination quote (TArbiHqRecord) from the market thread.
    virtual void HandOverArbiQuote(const QByteArray& arbiHqRecord) = 0;
    // An order return (TEntrustReturn); recvTime is the queueing time "HH:MM:SS ZZZ ->".
    virtual void HandOverEntrustReturn(const QByteArray& entrustReturn, const QString& recvTime) = 0;
    // A deal return (TBusinessReturn); recvTime as above.
    virtual void HandOverBusinessReturn(const QByteArray& businessReturn, const QString& recvTime) = 0;
    // A condition-order record (TConditionRecord) for the condition server bridge.
    virtual void HandOverConditionRecord(const QByteArray& conditionRecord) = 0;
    // An answer to an asynchronous request: its body as received. The receiver picks the
    // packet version from the body's first byte and runs the reply processor.
    virtual void HandOverAnswer(int funcNo, int status, int routeMarker, const QString& recvTime,
                                const QByteArray& body) = 0;
    // Not part of a batch: posted one by one.
    // A status-line message from a worker thread: kind 0 error, 1 information.
    virtual void HandOverStatusMessage(int kind, const QString& text) = 0;
    // The throttled funds and positions re-query; what it queries depends on the page shown.
    virtual void RefreshQueryPages() = 0;
};
