#include "uCommThread.h"

#include "GuiDispatcher.h"
#include "ICommHandover.h"
#include "LogFiles.h"
#include "platform/Gbk.h"

#include <cstring>
#include <new>
#include <pthread.h>

QString TQueueNode::TimeText() const {
    return QString::fromLatin1(Time, qstrnlen(Time, sizeof Time));
}

namespace {

// "HH:MM:SS ZZZ ->" written straight into the node, so a put costs no allocation.
void writeQueueTime(char (&out)[16], const QTime& t) {
    auto two = [](char* p, int v) {
        p[0] = char('0' + v / 10 % 10);
        p[1] = char('0' + v % 10);
    };
    two(out, t.hour());
    out[2] = ':';
    two(out + 3, t.minute());
    out[5] = ':';
    two(out + 6, t.second());
    out[8] = ' ';
    out[9] = char('0' + t.msec() / 100 % 10);
    two(out + 10, t.msec() % 100);
    std::memcpy(out + 12, " ->", 4); // with its NUL
}

} // namespace

// ---------------------------------------------------------------- TBaseProessThread

TBaseProessThread::TBaseProessThread(CommClock clock)
    : clock_(clock ? std::move(clock) : SystemCommClock()), head_(new TQueueNode), tail_(head_) {
    head_->Next = head_;
}

TBaseProessThread::~TBaseProessThread() {
    Stop();
    TQueueNode* node = head_->Next;
    while (node != head_) {
        TQueueNode* next = node->Next;
        delete node;
        node = next;
    }
    delete head_;
}

void TBaseProessThread::Start() {
    std::lock_guard lock(mutex_);
    if (thread_.joinable() || terminated_)
        return;
    thread_ = std::thread([this] { Execute(); });
}

bool TBaseProessThread::PutData(QByteArrayView data, TQueueKind kind, std::int32_t funcNo,
                                std::int32_t status, std::int32_t routeMarker, qsizetype recordSize) {
    // Read before the lock: the injected clock is not ours to call under it. Quotes carry no
    // time (the hand-over never reads it), and the local time costs a time-zone check of the
    // file system per call, the dearest step of a quote on the receiving thread.
    const bool timed = kind != TQueueKind::Quote && kind != TQueueKind::ArbiQuote;
    const QTime now = timed ? clock_().time() : QTime();
    try {
        std::lock_guard lock(mutex_);
        if (terminated_)
            return false; // stopping: nothing is queued that no one would handle
        fillTail(data, kind, funcNo, status, routeMarker, recordSize, now);
    } catch (const std::bad_alloc&) {
        return false;
    }
    wake_.notify_one();
    return true;
}

int TBaseProessThread::PutRecords(const Record* records, int count) {
    bool timed = false;
    for (int i = 0; i < count; ++i)
        timed = timed || (records[i].Kind != TQueueKind::Quote && records[i].Kind != TQueueKind::ArbiQuote);
    const QTime now = timed ? clock_().time() : QTime();
    int queued = 0;
    try {
        std::lock_guard lock(mutex_);
        if (terminated_)
            return 0;
        for (; queued < count; ++queued) {
            const Record& r = records[queued];
            fillTail(r.Data, r.Kind, 0, 0, 0, r.RecordSize, now);
        }
    } catch (const std::bad_alloc&) {
        // The records before it stay queued, in order.
    }
    if (queued > 0)
        wake_.notify_one();
    return queued;
}

void TBaseProessThread::fillTail(QByteArrayView data, TQueueKind kind, std::int32_t funcNo, std::int32_t status,
                                 std::int32_t routeMarker, qsizetype recordSize, const QTime& now) {
    if (tail_->Next == head_) {
        // Every node but Tail holds an item: the ring grows by one.
        auto* node = new TQueueNode;
        node->Next = tail_->Next;
        tail_->Next = node;
        ++nodeCount_;
    }
    TQueueNode& node = *tail_;
    if (recordSize >= 0) {
        // A node refilled with a record of its kind already has the room: only a new or
        // differently sized node pays for the resize.
        if (node.Data.size() != recordSize || !node.Data.isDetached())
            node.Data.resize(recordSize);
        const qsizetype n = std::min(recordSize, data.size());
        if (n > 0)
            std::memcpy(node.Data.data(), data.data(), size_t(n));
        if (recordSize > n)
            std::memset(node.Data.data() + n, 0, size_t(recordSize - n));
    } else {
        node.Data.resize(data.size());
        if (!data.isEmpty())
            std::memcpy(node.Data.data(), data.data(), size_t(data.size()));
    }
    node.Kind = kind;
    node.FuncNo = funcNo;
    node.Status = status;
    node.RouteMarker = routeMarker;
    if (kind != TQueueKind::Quote && kind != TQueueKind::ArbiQuote)
        writeQueueTime(node.Time, now);
    else
        node.Time[0] = '\0';
    tail_ = tail_->Next;
}

void TBaseProessThread::Terminate() {
    {
        std::lock_guard lock(mutex_);
        terminated_ = true;
    }
    stopRequested_ = true;
    wake_.notify_all();
    OnTerminate();
}

void TBaseProessThread::WaitFor() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void TBaseProessThread::Stop() {
    Terminate();
    WaitFor();
}

QDateTime TBaseProessThread::Now() const {
    return clock_();
}

int TBaseProessThread::NodeCount() const {
    std::lock_guard lock(mutex_);
    return nodeCount_;
}

bool TBaseProessThread::IsEmpty() const {
    std::lock_guard lock(mutex_);
    return head_ == tail_;
}

int TBaseProessThread::Backlog() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const TQueueNode* node = head_; node != tail_; node = node->Next)
        ++n;
    return n;
}

void TBaseProessThread::Execute() {
    ::pthread_setname_np(::pthread_self(), ThreadName());
    const bool drains = DrainsOnStop();
    const bool batches = HandlesBatches();
    std::unique_lock lock(mutex_);
    for (;;) {
        // The test and the wait happen under the lock, so a put made meanwhile is never lost.
        wake_.wait(lock, [&] { return terminated_ || head_ != tail_; });
        if (head_ == tail_ || (terminated_ && !drains))
            return;
        if (batches) {
            TQueueNode* first = head_;
            TQueueNode* end = tail_;
            lock.unlock();
            // Producers never write a node between Head and Tail, so they are read without the lock.
            try {
                HandleBatch(first, end);
            } catch (...) {
                // Only a failure to post gets here; the items stay undelivered.
            }
            lock.lock();
            head_ = end;
            continue;
        }
        const TQueueNode& node = *head_;
        lock.unlock();
        // Producers never write a node between Head and Tail, so it is read without the lock.
        try {
            Handle(node);
        } catch (...) {
            // A handler's failure loses that item only.
        }
        lock.lock();
        head_ = head_->Next;
    }
}

// ---------------------------------------------------------------- hand-over threads

namespace {

void deliverItem(ICommHandover& handover, const THandOverItem& item) {
    switch (item.Kind) {
    case TQueueKind::Quote:
        handover.HandOverQuote(item.Data);
        break;
    case TQueueKind::ArbiQuote:
        handover.HandOverArbiQuote(item.Data);
        break;
    case TQueueKind::EntrustReturn:
        handover.HandOverEntrustReturn(item.Data, item.Time);
        break;
    case TQueueKind::BusinessReturn:
        handover.HandOverBusinessReturn(item.Data, item.Time);
        break;
    case TQueueKind::ConditionRecord:
        handover.HandOverConditionRecord(item.Data);
        break;
    case TQueueKind::Answer:
        handover.HandOverAnswer(item.FuncNo, item.Status, item.RouteMarker, item.Time, item.Data);
        break;
    default:
        break;
    }
}

template <class Fn> void runDropping(Fn&& fn) {
    try {
        fn();
    } catch (...) {
        // One consumer's failure loses that item only; the batch goes on.
    }
}

} // namespace

// The batch in flight, shared with the GUI-side call so that neither side outlives what it
// reads. The queue thread writes Items only while nothing is in flight; the GUI thread
// reads them only while something is.
struct THandOverThread::Flight {
    std::mutex mutex;
    std::condition_variable landed;
    bool inFlight = false;
    std::atomic<bool> dropped{false};
    std::atomic<std::uint64_t> batches{0};
    std::vector<THandOverItem> items;

    // The batch has run or will never run. Letting go of the shared buffers first makes
    // the nodes single-owned again, so the queue refills them without an allocation.
    void land() {
        std::lock_guard lock(mutex);
        items.clear();
        inFlight = false;
        landed.notify_all();
    }
};

namespace {

// Lands its batch when the call that carries it goes: after it ran, when the dispatcher
// dropped it unrun (cancelled), or when the post was refused.
struct Landing {
    std::function<void()> onLand;
    ~Landing() {
        if (onLand)
            onLand();
    }
};

} // namespace

THandOverThread::THandOverThread(GuiDispatcher& dispatcher, ICommHandover& handover, CommClock clock)
    : TBaseProessThread(std::move(clock)), dispatcher_(dispatcher), handover_(handover),
      flight_(std::make_shared<Flight>()) {}

THandOverThread::~THandOverThread() = default;

std::uint64_t THandOverThread::BatchCount() const {
    return flight_->batches.load();
}

void THandOverThread::OnTerminate() {
    flight_->dropped = true;
    std::lock_guard lock(flight_->mutex);
    flight_->landed.notify_all();
}

void THandOverThread::HandleBatch(const TQueueNode* first, const TQueueNode* end) {
    const std::shared_ptr<Flight> flight = flight_;
    {
        std::lock_guard lock(flight->mutex);
        flight->items.clear();
        for (const TQueueNode* node = first; node != end; node = node->Next) {
            THandOverItem& item = flight->items.emplace_back();
            item.Data = node->Data;
            item.Kind = node->Kind;
            item.FuncNo = node->FuncNo;
            item.Status = node->Status;
            item.RouteMarker = node->RouteMarker;
            // Quotes carry no time: a text per quote would cost an allocation for nothing.
            if (node->Kind != TQueueKind::Quote && node->Kind != TQueueKind::ArbiQuote)
                item.Time = node->TimeText();
        }
        if (flight->items.empty())
            return;
        flight->inFlight = true;
        ++flight->batches;
    }
    ICommHandover* handover = &handover_;
    auto landing = std::make_shared<Landing>();
    landing->onLand = [flight] { flight->land(); };
    dispatcher_.Post([flight, handover, landing] {
        if (flight->dropped)
            return;
        runDropping([&] { handover->BeginHandOverBatch(); });
        for (const THandOverItem& item : flight->items) {
            // A consumer may stop the threads (the window closes inside a message box).
            if (flight->dropped)
                break;
            runDropping([&] { deliverItem(*handover, item); });
        }
        runDropping([&] { handover->EndHandOverBatch(); });
    });
    landing.reset();
    std::unique_lock lock(flight->mutex);
    flight->landed.wait(lock, [&] { return !flight->inFlight || StopRequested().load(); });
}

bool TMarketPriceProessThread::PutTyped(QByteArrayView data, TQueueKind kind) {
    switch (kind) {
    case TQueueKind::Quote:
        return PutData(data, kind, 0, 0, 0, QueueRecordSize::HqRecord);
    case TQueueKind::ArbiQuote:
        return PutData(data, kind, 0, 0, 0, QueueRecordSize::ArbiHqRecord);
    default:
        return false;
    }
}

bool TRealBackProcessThread::PutReturn(QByteArrayView data, TQueueKind kind) {
    switch (kind) {
    case TQueueKind::EntrustReturn:
    case TQueueKind::BusinessReturn:
        return PutData(data, kind, 0, 0, 0, QueueRecordSize::ReturnRecord);
    case TQueueKind::ConditionRecord:
        return PutData(data, kind, 0, 0, 0, QueueRecordSize::ConditionRecord);
    default:
        return false;
    }
}

bool AnswerBodyIsVersion2(QByteArrayView body) {
    return !body.isEmpty() && quint8(body.front()) >= 0x21 && quint8(body.front()) <= 0x2F;
}

bool TTradeAnswerThreadProc::PutAnswer(QByteArrayView body, std::int32_t status, std::int32_t funcNo,
                                       std::int32_t routeMarker) {
    return PutData(body, TQueueKind::Answer, funcNo, status, routeMarker);
}

// ---------------------------------------------------------------- log threads

TLogThreadProc::TLogThreadProc(CommClock clock, qint64 rotateAbove)
    : TBaseProessThread(std::move(clock)), rotateAbove_(rotateAbove) {}

void TLogThreadProc::SetLogFileName(const QString& path) {
    std::lock_guard lock(nameMutex_);
    fileName_ = path;
}

QString TLogThreadProc::LogFileName() const {
    std::lock_guard lock(nameMutex_);
    return fileName_;
}

bool TLogThreadProc::PutLog(QByteArrayView record) {
    return PutData(record, TQueueKind::LogRecord);
}

void TLogThreadProc::Handle(const TQueueNode& node) {
    const QString path = LogFileName();
    if (path.isEmpty())
        return;
    log_files::AppendRecord(path, node.Data, rotateAbove_, Now());
}

// ---------------------------------------------------------------- request threads

void TRequestThread::SetHandler(Handler handler) {
    std::lock_guard lock(handlerMutex_);
    handler_ = std::move(handler);
}

bool TRequestThread::PutText(const QString& text) {
    return PutData(text.toUtf8(), TQueueKind::Request);
}

void TRequestThread::Handle(const TQueueNode& node) {
    Handler handler;
    {
        std::lock_guard lock(handlerMutex_);
        handler = handler_;
    }
    if (handler)
        handler(QString::fromUtf8(node.Data));
}

// ---------------------------------------------------------------- TRCThreadManager

TRCThreadManager::TRCThreadManager(GuiDispatcher& dispatcher, ICommHandover& handover,
                                   TextScrambler scrambler, CommClock clock, qint64 logRotateAbove)
    : dispatcher_(dispatcher), handover_(handover), scrambler_(std::move(scrambler)),
      clock_(clock ? std::move(clock) : SystemCommClock()), logRotateAbove_(logRotateAbove) {}

TRCThreadManager::~TRCThreadManager() {
    StopThreads();
}

bool TRCThreadManager::CreateThreads() {
    if (answer_)
        return true;
    answer_ = std::make_unique<TTradeAnswerThreadProc>(dispatcher_, handover_, clock_);
    market_ = std::make_unique<TMarketPriceProessThread>(dispatcher_, handover_, clock_);
    returns_ = std::make_unique<TRealBackProcessThread>(dispatcher_, handover_, clock_);
    appLog_ = std::make_unique<TLogThreadProc>(clock_, logRotateAbove_);
    entrustLog_ = std::make_unique<TLogThreadProc>(clock_, logRotateAbove_);
    msgLog_ = std::make_unique<TLogThreadProc>(clock_, logRotateAbove_);
    switch_ = std::make_unique<TChangeLoginServerProessThread>(clock_);
    tradeReconnect_ = std::make_unique<TReConnectTradeServerProessThread>(clock_);
    pushReconnect_ = std::make_unique<TReConnectHQServerProessThread>(clock_);
    TBaseProessThread* all[] = {answer_.get(), market_.get(),         returns_.get(),
                                appLog_.get(), entrustLog_.get(),     msgLog_.get(),
                                switch_.get(), tradeReconnect_.get(), pushReconnect_.get()};
    for (TBaseProessThread* t : all)
        t->Start();
    return true;
}

void TRCThreadManager::StopThreads() {
    // First release every thread that waits on the GUI thread; then the producers (the
    // switch and reconnect threads log and report), then the hand-over queues, and last the
    // logs, which write what was queued before them. The objects stay until the manager
    // goes, so a late put from a bus callback is refused instead of touching freed memory.
    dispatcher_.Cancel();
    TBaseProessThread* order[] = {switch_.get(), tradeReconnect_.get(), pushReconnect_.get(),
                                  answer_.get(), market_.get(),         returns_.get(),
                                  appLog_.get(), entrustLog_.get(),     msgLog_.get()};
    for (TBaseProessThread* t : order)
        if (t)
            t->Stop();
}

void TRCThreadManager::SetAppLogFolder(const QString& programFolder) {
    if (appLog_)
        appLog_->SetLogFileName(log_files::AppLogPath(programFolder, clock_().date()));
}

void TRCThreadManager::SetAccountLogFolder(const QString& accountFolder) {
    const QDate date = clock_().date();
    if (entrustLog_)
        entrustLog_->SetLogFileName(log_files::EntrustLogPath(accountFolder, date));
    if (msgLog_)
        msgLog_->SetLogFileName(log_files::MsgLogPath(accountFolder, date));
}

bool TRCThreadManager::WriteLog(int kind, const QString& text) {
    switch (kind) {
    case 0:
        return appLog_ && appLog_->PutLog(log_files::AppLogRecord(clock_().time(), text));
    case 1:
        return entrustLog_ && scrambler_ && entrustLog_->PutLog(scrambler_(gbk::encode(text)));
    case 2:
        return msgLog_ && scrambler_ &&
               msgLog_->PutLog(scrambler_(gbk::encode(log_files::MsgLogText(clock_().time(), text))));
    default:
        return false;
    }
}

bool TRCThreadManager::PostStatusMessage(int kind, const QString& text) {
    ICommHandover* handover = &handover_;
    return dispatcher_.Post([handover, kind, text] { handover->HandOverStatusMessage(kind, text); });
}
