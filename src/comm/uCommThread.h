#pragma once
// The worker threads that take work off the bus library's threads and off the GUI thread.
// Each thread owns one queue (a ring of reusable nodes) and one lock. The market, return
// and answer threads hand their items to the GUI thread through the GuiDispatcher and
// ICommHandover in batches: on each wake-up everything that is waiting goes over in one
// post, and the next batch of that queue leaves only once the GUI thread has run the last
// one, so a busy GUI makes batches larger, never the dispatcher's queue longer. The three
// log threads append to their files; the site-switch and the two reconnect threads run the
// handler their owner sets. TRCThreadManager makes and stops all nine.
//
// Threading: every Put* is safe from any thread and never waits for the GUI thread. The
// queue lock is held only while a node is filled or the head advances, never while an item
// is handled.

#include "comm/CommClock.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

class GuiDispatcher;
class ICommHandover;

// Full sizes of the packed push records the queues carry. A record is always queued at
// its full size, the bytes past the received value zero-filled, so no reader sees bytes
// of an earlier record or reads past the end.
namespace QueueRecordSize {
constexpr qsizetype HqRecord = 308;
constexpr qsizetype ArbiHqRecord = 128;
constexpr qsizetype ReturnRecord = 248; // TEntrustReturn and TBusinessReturn
constexpr qsizetype ConditionRecord = 1036;
} // namespace QueueRecordSize

enum class TQueueKind : std::uint8_t {
    Quote = 0,
    ArbiQuote = 1,
    EntrustReturn = 2,
    BusinessReturn = 3,
    Answer = 4,
    LogRecord = 5,
    Request = 6,
    ConditionRecord = 7,
};

struct TQueueNode {
    QByteArray Data; // grown, never shrunk, by later items
    std::int32_t FuncNo = 0;
    std::int32_t Status = 0;
    std::int32_t RouteMarker = 0;
    TQueueKind Kind = TQueueKind::Quote;
    char Time[16] = {}; // "HH:MM:SS ZZZ ->", NUL-padded
    TQueueNode* Next = nullptr;

    QString TimeText() const;
};

class TBaseProessThread {
public:
    explicit TBaseProessThread(CommClock clock = {});
    virtual ~TBaseProessThread(); // stops the thread and frees every node
    TBaseProessThread(const TBaseProessThread&) = delete;
    TBaseProessThread& operator=(const TBaseProessThread&) = delete;

    // The thread is made idle; Start() runs its loop. Items put before are kept.
    void Start();
    // Queues a copy of data. recordSize >= 0 queues exactly that many bytes: data cut to
    // it, the rest zero-filled; recordSize < 0 queues data as it is. False (nothing
    // queued) when the copy cannot be made or the thread has been asked to end.
    bool PutData(QByteArrayView data, TQueueKind kind, std::int32_t funcNo = 0, std::int32_t status = 0,
                 std::int32_t routeMarker = 0, qsizetype recordSize = -1);
    // Records queued as PutData queues each (function number, status and marker 0), in
    // order, under one lock and with one wake-up. The number queued: all, or those before a
    // copy that could not be made; none once the thread has been asked to end.
    struct Record {
        QByteArrayView Data;
        TQueueKind Kind;
        qsizetype RecordSize;
    };
    int PutRecords(const Record* records, int count);
    // Asks the loop to end and wakes it; WaitFor() joins. Stop() does both.
    void Terminate();
    void WaitFor();
    void Stop();

    // Nodes in the ring (it grows by one when full and never shrinks).
    int NodeCount() const;
    bool IsEmpty() const;
    // Items queued and not yet handed over (walks the queue: for tests and benchmarks).
    int Backlog() const;

protected:
    QDateTime Now() const;
    // True from Terminate() on; hand-overs give up their wait on it.
    const std::atomic<bool>& StopRequested() const { return stopRequested_; }
    // Called by Terminate() after the flag is set (the hand-over threads wake the dispatcher).
    virtual void OnTerminate() {}
    // Runs on this thread, outside the lock, once per queued item. Every class that
    // implements it stops the thread in its own destructor, before its parts are gone.
    virtual void Handle(const TQueueNode& node) = 0;
    // Threads that hand over in batches take every item from first up to (not including)
    // end in one call instead; the nodes are not reused before it returns.
    virtual bool HandlesBatches() const { return false; }
    virtual void HandleBatch(const TQueueNode* /*first*/, const TQueueNode* /*end*/) {}
    // Log threads write what was queued before the stop; hand-over threads drop it.
    virtual bool DrainsOnStop() const { return false; }
    // The name the system shows for the thread (at most 15 bytes), so that a profile or a
    // debugger tells the queues apart.
    virtual const char* ThreadName() const { return "comm queue"; }

private:
    void Execute();
    // Fills the tail node and advances the tail (under the lock); throws bad_alloc.
    void fillTail(QByteArrayView data, TQueueKind kind, std::int32_t funcNo, std::int32_t status,
                  std::int32_t routeMarker, qsizetype recordSize, const QTime& now);

    CommClock clock_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    TQueueNode* head_;
    TQueueNode* tail_;
    int nodeCount_ = 1;
    bool terminated_ = false;
    std::atomic<bool> stopRequested_{false};
    std::thread thread_;
};

// One queued item as the GUI thread receives it: the kind picks the ICommHandover method. Data shares the node's buffer (no byte is
// copied); the batch lets go of it before the node is refilled.
struct THandOverItem {
    QByteArray Data;
    std::int32_t FuncNo = 0;
    std::int32_t Status = 0;
    std::int32_t RouteMarker = 0;
    TQueueKind Kind = TQueueKind::Quote;
    QString Time;
};

// Hands everything waiting in its queue to the GUI thread in one post per wake-up, and
// waits for that batch to have run before it takes the next: the producers never wait,
// the GUI thread holds at most one batch of each queue, and per queue the items arrive in
// put order. Stopping the thread drops what it has not delivered yet, whether the batch
// is still queued at the dispatcher or half delivered inside a nested event loop.
class THandOverThread : public TBaseProessThread {
public:
    THandOverThread(GuiDispatcher& dispatcher, ICommHandover& handover, CommClock clock = {});
    ~THandOverThread() override;

    // Batches posted to the GUI thread so far (for tests and the pipeline benchmark).
    std::uint64_t BatchCount() const;

protected:
    // Stopping releases a hand-over that waits for the GUI thread, cancelled dispatcher or not.
    void OnTerminate() override;
    bool HandlesBatches() const override { return true; }
    void HandleBatch(const TQueueNode* first, const TQueueNode* end) override;
    void Handle(const TQueueNode&) override {}

private:
    struct Flight;
    GuiDispatcher& dispatcher_;
    ICommHandover& handover_;
    std::shared_ptr<Flight> flight_;
};

class TMarketPriceProessThread : public THandOverThread {
public:
    using THandOverThread::THandOverThread;
    ~TMarketPriceProessThread() override { Stop(); }
    // kind Quote (THqRecord) or ArbiQuote (TArbiHqRecord); any other kind is refused.
    bool PutTyped(QByteArrayView data, TQueueKind kind);

protected:
    const char* ThreadName() const override { return "market queue"; }

};

class TRealBackProcessThread : public THandOverThread {
public:
    using THandOverThread::THandOverThread;
    ~TRealBackProcessThread() override { Stop(); }
    // kind EntrustReturn, BusinessReturn or ConditionRecord; any other kind is refused.
    bool PutReturn(QByteArrayView data, TQueueKind kind);

protected:
    const char* ThreadName() const override { return "return queue"; }

};

// The answer hand-over reads a body whose first byte lies in 0x21 to 0x2F with the
// version-2 unpacker, any other body with the version-1 unpacker.
bool AnswerBodyIsVersion2(QByteArrayView body);

class TTradeAnswerThreadProc : public THandOverThread {
public:
    using THandOverThread::THandOverThread;
    ~TTradeAnswerThreadProc() override { Stop(); }
    // The answer's body as received, with its function number, status and route marker.
    bool PutAnswer(QByteArrayView body, std::int32_t status, std::int32_t funcNo,
                   std::int32_t routeMarker = 0);

protected:
    const char* ThreadName() const override { return "answer queue"; }

};

// Appends each record to its file (see LogFileWriter). The file name may change at any
// time; a record goes to the name in force when it is written.
class TLogThreadProc : public TBaseProessThread {
public:
    explicit TLogThreadProc(CommClock clock = {}, qint64 rotateAbove = kLogRotateBytes);
    ~TLogThreadProc() override { Stop(); }
    static constexpr qint64 kLogRotateBytes = 10 * 1024 * 1024;

    void SetLogFileName(const QString& path);
    QString LogFileName() const;
    bool PutLog(QByteArrayView record);

protected:
    void Handle(const TQueueNode& node) override;
    bool DrainsOnStop() const override { return true; }
    const char* ThreadName() const override { return "log queue"; }

private:
    qint64 rotateAbove_;
    mutable std::mutex nameMutex_;
    QString fileName_;
};

// Runs a request text ("ChangeLoginServer", "Trade", "NewTrade", "HQ", "NewHQ") through
// the handler its owner sets; requests without a handler are dropped.
class TRequestThread : public TBaseProessThread {
public:
    using Handler = std::function<void(const QString& request)>;
    using TBaseProessThread::TBaseProessThread;
    ~TRequestThread() override { Stop(); }
    void SetHandler(Handler handler);
    // Stopped when the thread is asked to end, so that a job blocked on the network (a
    // site query) gives up at once instead of waiting out its deadlines.
    std::stop_token StopToken() const { return stop_.get_token(); }

protected:
    bool PutText(const QString& text);
    void Handle(const TQueueNode& node) override;
    void OnTerminate() override { stop_.request_stop(); }

private:
    std::mutex handlerMutex_;
    Handler handler_;
    std::stop_source stop_;
};

class TChangeLoginServerProessThread : public TRequestThread {
public:
    using TRequestThread::TRequestThread;
    bool PutRequest(const QString& text) { return PutText(text); }
};

class TReConnectServerThread : public TRequestThread {
public:
    using TRequestThread::TRequestThread;
    ~TReConnectServerThread() override { Stop(); }
    bool PutReconnect(const QString& text) { return PutText(text); }
    // Attempts since the last success; read by the reconnect timer.
    std::atomic<int> ReconnectCount{0};
};

class TReConnectTradeServerProessThread : public TReConnectServerThread {
public:
    using TReConnectServerThread::TReConnectServerThread;
};

class TReConnectHQServerProessThread : public TReConnectServerThread {
public:
    using TReConnectServerThread::TReConnectServerThread;
};

// Owned by the main window. Makes the nine threads and stops them; shortcuts for the logs.
class TRCThreadManager {
public:
    // The scrambler turns the GBK bytes of an order-log or message-log record into the
    // bytes stored; without one those two logs are not written (never in clear).
    TRCThreadManager(GuiDispatcher& dispatcher, ICommHandover& handover, TextScrambler scrambler,
                     CommClock clock = {}, qint64 logRotateAbove = TLogThreadProc::kLogRotateBytes);
    ~TRCThreadManager(); // StopThreads(), then frees the threads

    // Makes the nine threads (answer, market, return, application log, order log, message
    // log, switch, trade reconnect, push reconnect), each waiting for work; both reconnect
    // counters 0. True; a second call does nothing.
    bool CreateThreads();
    // Cancels the dispatcher (no hand-over can hold a thread any longer), then asks each
    // thread to end, wakes and joins it: the switch and reconnect threads first (they
    // produce log lines), then answer, market and return, then the three logs, which write
    // what was queued before they end. Queued hand-overs are dropped; later puts are
    // refused. The thread objects live on until the manager is destroyed, which must come
    // after the bus clients that put into them are gone.
    void StopThreads();

    TTradeAnswerThreadProc* AnswerThread() const { return answer_.get(); }
    TMarketPriceProessThread* MarketThread() const { return market_.get(); }
    TRealBackProcessThread* ReturnThread() const { return returns_.get(); }
    TLogThreadProc* AppLogThread() const { return appLog_.get(); }
    TLogThreadProc* EntrustLogThread() const { return entrustLog_.get(); }
    TLogThreadProc* MsgLogThread() const { return msgLog_.get(); }
    TChangeLoginServerProessThread* SwitchThread() const { return switch_.get(); }
    TReConnectTradeServerProessThread* TradeReconnectThread() const { return tradeReconnect_.get(); }
    TReConnectHQServerProessThread* PushReconnectThread() const { return pushReconnect_.get(); }

    // programFolder + "/Log/App<yyyyMMdd>.log", dated now.
    void SetAppLogFolder(const QString& programFolder);
    // accountFolder + "/Log/MyEntrust<yyyyMMdd>.log" and "/Log/MyMsg<yyyyMMdd>.log".
    void SetAccountLogFolder(const QString& accountFolder);

    // kind 0: application log, "HH:MM:SS ZZZ->" + text in clear; kind 1: order log, the
    // text scrambled; kind 2: message log, "消息接收时间：HH:MM:SS ZZZ" CR LF text CR LF,
    // scrambled. Other kinds, a missing thread or a missing scrambler write nothing (false).
    bool WriteLog(int kind, const QString& text);
    // Shows a worker's message in the status line (kind 0 error, 1 information) without
    // waiting for the GUI thread.
    bool PostStatusMessage(int kind, const QString& text);

private:
    GuiDispatcher& dispatcher_;
    ICommHandover& handover_;
    TextScrambler scrambler_;
    CommClock clock_;
    qint64 logRotateAbove_;
    std::unique_ptr<TTradeAnswerThreadProc> answer_;
    std::unique_ptr<TMarketPriceProessThread> market_;
    std::unique_ptr<TRealBackProcessThread> returns_;
    std::unique_ptr<TLogThreadProc> appLog_;
    std::unique_ptr<TLogThreadProc> entrustLog_;
    std::unique_ptr<TLogThreadProc> msgLog_;
    std::unique_ptr<TChangeLoginServerProessThread> switch_;
    std::unique_ptr<TReConnectTradeServerProessThread> tradeReconnect_;
    std::unique_ptr<TReConnectHQServerProessThread> pushReconnect_;
};
