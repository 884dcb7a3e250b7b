#pragma once
// What the worker threads hand to the GUI thread. The main window implements it; comm
// never reaches a widget directly. Every method runs on the GUI thread, through the one
// GuiDispatcher, one call at a time and, per queue, in the order the items were queued.
// Records arrive as zero-filled copies of their full packed size (see QueueRecordSize).

#include <QByteArray>
#include <QString>

class ICommHandover {
public:
    virtual ~ICommHandover() = default;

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
    // A status-line message from a worker thread: kind 0 error, 1 information.
    virtual void HandOverStatusMessage(int kind, const QString& text) = 0;
    // The throttled funds and positions re-query; what it queries depends on the page shown.
    virtual void RefreshQueryPages() = 0;
};
