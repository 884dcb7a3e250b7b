// Quotes from bytes on a socket into the price grid model through the client's own classes:
// the bus client, its callback, the market thread and the GUI hand-over into THqCache and
// then the further stages of PipelineStages.h (TRCPriceGrid over six full price pages),
// beside a raw socket that reads the same 308-byte records into an array, in the same run.
// The records are recorded from simbroker's moving market (1 000 contracts, 250 a page).
// Two measures, repeated with the raw socket interleaved:
//   - at a fixed rate (default 5 000 quotes/s): push-to-model latency (the quote through the
//     last stage), p50 and p99, beside the bus library alone (push to its callback) and the
//     raw socket;
//   - flat out: quotes per second from the first push to the last quote through the model.
// Prints each repetition, then the medians and the ratios of the medians. --grid 0 leaves
// the price grid out (push-to-cache, as before the grid existed).
//
// With --memory-seconds S it pushes at --rate for S seconds and samples the resident memory
// every ten seconds: under a long burst it must not grow.
//
// Beside the fixed-rate run each repetition holds an idle run of the same length (connected,
// nothing pushed); the processor time the client's threads use per second in each (every
// thread but the bench's sender and the bus server standing in for the push server, from
// the scheduler's per-thread account) gives the cost of single-quote pushes at that rate as
// a share of a core more than idle.
//
// With --simbroker-rate N it runs against an embedded simbroker instead, at N quotes a
// second across --contracts contracts for --seconds, all subscribed and all rows of the
// price page shown (the first exchange's page, which holds exactly those contracts), so
// the grid stage writes their cells (--contracts 24 is what a 1920x1080 window shows of a
// page, see bench/startup); it reports what arrived, what the page took, and whether the
// market queue grew (it must not, at simbroker's top rate).
//
// Usage: pipeline_bench [--reps N] [--rate QUOTES_PER_S] [--seconds S] [--quotes N]
//                       [--contracts N] [--simbroker-rate QUOTES_PER_S] [--grid 0|1]
//                       [--memory-seconds S] [--flat-only 1]
// Run it from a Release build (build-rel); it is never a test.

#include "PipelineStages.h"
#include "RecordedMarket.h"
#include "comm/CommRouting.h"
#include "comm/GuiDispatcher.h"
#include "comm/ICommHandover.h"
#include "comm/Session.h"
#include "comm/uCommThread.h"
#include "comm/uFuturesK3Comm.h"
#include "comm/uHqCache.h"
#include "comm/uPushRecords.h"
#include "foundation/BizPacket2Impl.h"
#include "platform/k3sdk/K3SDKServer.h"
#include "SimBrokerServer.h"
#include "common/TcpPair.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
}

// The send moment travels inside the record, in bytes the client never reads.
constexpr std::size_t kStampOffset = offsetof(THqRecord, Reserved180);
constexpr int kRecordSize = int(sizeof(THqRecord));

struct Settings {
    int reps = 5;
    int rate = 5000;
    double seconds = 2.0;
    int flatQuotes = 100000;
    int contracts = 300;
    int simbrokerRate = 0; // > 0: against simbroker at that rate instead
    bool grid = true;
    int memorySeconds = 0; // > 0: the long memory run instead
    bool flatOnly = false;  // only the pipeline flat out, for a profile of its threads
};

constexpr int kRowsPerPage = 250;
constexpr int kRecordedQuotes = 100000;

const RecordedMarket& recorded() {
    static const RecordedMarket market = RecordMarket(kRowsPerPage, kRecordedQuotes);
    return market;
}

// The i-th recorded quote, stamped.
QByteArray recordedQuote(long i, std::int64_t stamp) {
    const auto& quotes = recorded().quotes;
    QByteArray r = quotes[std::size_t(i) % quotes.size()];
    std::memcpy(r.data() + kStampOffset, &stamp, sizeof stamp);
    return r;
}

long rssKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

std::int64_t stampOf(const char* record) {
    std::int64_t stamp = 0;
    std::memcpy(&stamp, record + kStampOffset, sizeof stamp);
    return stamp;
}

// A quote push as the push server sends it: function 620003, sub-type 16, one row.
std::unique_ptr<k3sdk::IESBMessage> quotePush(const QByteArray& record) {
    TBiz2Packer p;
    p.BeginPack();
    p.AddRawField("futu_hq_raw", kRecordSize);
    p.GetField("futu_hq_raw")->SetValue(BizValue::bytes(record));
    p.EndPack();
    auto m = NewESBMessage();
    m->PrepareRequest(620003);
    m->GetItem(k3sdk::TagPushType)->SetInt(16);
    m->GetItem(k3sdk::TagBody)->SetRaw(p.GetBuffer(), p.GetLength());
    return m;
}

double percentile(std::vector<std::int64_t> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
    return double(v[i]);
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Sends at a fixed rate without drift: the i-th item leaves at start + i * period.
template <class Send> void paced(int count, int rate, Send send) {
    const auto period = std::chrono::nanoseconds(1'000'000'000LL / std::max(1, rate));
    const auto start = SteadyClock::now();
    for (int i = 0; i < count; ++i) {
        std::this_thread::sleep_until(start + period * i);
        send(i);
    }
}

// ------------------------------------------------------------------------------ the client

// CPU time of the sender threads that have ended, ns (the bench's own thread, which pushes
// through BusServer::Push).
std::atomic<double> senderCpuNs{0};

// The GUI-side end of the pipeline: what the main window's quote hand-over does first
// (store into the quote cache), then the further stages.
class CacheStage : public ICommHandover {
public:
    THqCache cache;
    std::vector<std::unique_ptr<ICommHandover>> further;
    std::vector<std::int64_t> latencies;
    bool measureLatency = false;
    long received = 0;
    long target = -1;
    long batches = 0;
    std::int64_t lastAt = 0;
    QEventLoop* loop = nullptr;

    void reset(long wanted, bool latency) {
        latencies.clear();
        latencies.reserve(std::size_t(std::max(0L, wanted)));
        measureLatency = latency;
        received = 0;
        batches = 0;
        target = wanted;
    }

    // Not marked override: the same file measures builds from before batches existed.
    void BeginHandOverBatch() {
        ++batches;
        for (auto& s : further)
            s->BeginHandOverBatch();
    }
    void EndHandOverBatch() {
        for (auto& s : further)
            s->EndHandOverBatch();
    }
    void HandOverQuote(const QByteArray& bytes) override {
        cache.StoreQuote(QByteArrayView(bytes));
        for (auto& s : further)
            s->HandOverQuote(bytes);
        if (measureLatency)
            latencies.push_back(nowNs() - stampOf(bytes.constData()));
        if (++received == target) {
            lastAt = nowNs();
            if (loop)
                loop->quit();
        }
    }
    void HandOverArbiQuote(const QByteArray& r) override {
        for (auto& s : further)
            s->HandOverArbiQuote(r);
    }
    void HandOverEntrustReturn(const QByteArray& r, const QString& t) override {
        for (auto& s : further)
            s->HandOverEntrustReturn(r, t);
    }
    void HandOverBusinessReturn(const QByteArray& r, const QString& t) override {
        for (auto& s : further)
            s->HandOverBusinessReturn(r, t);
    }
    void HandOverConditionRecord(const QByteArray& r) override {
        for (auto& s : further)
            s->HandOverConditionRecord(r);
    }
    void HandOverAnswer(int f, int s, int m, const QString& t, const QByteArray& b) override {
        for (auto& st : further)
            st->HandOverAnswer(f, s, m, t, b);
    }
    void HandOverStatusMessage(int, const QString&) override {}
    void RefreshQueryPages() override {}
};

// The flat-out run queues its whole burst at the server before the client has read much of
// it: nothing that waits there is too much.
k3sdk::ServerOptions burstOptions() {
    k3sdk::ServerOptions options;
    options.maxUnsentBytes = std::size_t(1) << 40;
    return options;
}

// The bus server the fixed-rate and flat-out runs push from.
class PushSource {
public:
    PushSource() : server_(burstOptions()) {
        if (!server_.Start())
            throw std::runtime_error("bus server: " + server_.ErrorText());
    }
    ~PushSource() { server_.Stop(); }
    quint16 port() const { return server_.Port(); }
    k3sdk::BusServer& server() { return server_; }
    int connectionId() const {
        const auto connections = server_.Connections();
        if (connections.empty())
            throw std::runtime_error("the bus server sees no connection");
        return connections.front().connectionId;
    }

private:
    k3sdk::BusServer server_;
};

// The client's push channel, queues and GUI hand-over, connected to a push server.
class ClientPipeline {
public:
    // market: the pages of the grid stage (the recorded market's when null); shownPage: see
    // MakeFurtherStages.
    ClientPipeline(quint16 port, bool grid, const RecordedMarket* market = nullptr, int shownPage = -1) {
        if (grid)
            stage_.further = MakeFurtherStages(market ? *market : recorded(), &stage_.cache, shownPage);
        threads_.CreateThreads();
        TROperator op;
        op.FundAccount = "80001";
        op.BranchNo = "1";
        op.PushLoginName = "80001_H_MAC_1";
        op.TradeServerIP = op.InfoServerIP = "127.0.0.1";
        op.TradeServerPort = op.InfoServerPort = port;
        session_.updateOperator([&](TROperator& own) { own = op; });
        TCommContext c;
        c.session = &session_;
        c.threads = &threads_;
        c.dispatcher = &dispatcher_;
        c.routing = &routing_;
        push_ = std::make_unique<TFuturesK3Comm>(c);
        push_->SetPushConfig(op, {});
        push_->CreatePushConnection();
        if (push_->ConnectPush() != 0)
            throw std::runtime_error("the push channel did not connect");
        // The link-up notice reaches the routing on the bus thread; wait for it.
        for (int i = 0; i < 500 && !routing_.PushLinkUp; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~ClientPipeline() {
        push_.reset();
        threads_.StopThreads();
    }

    // Pushes `count` quotes from another thread with `pusher`, runs the GUI loop until the
    // last is in the cache (or the time-out), and answers how many arrived.
    template <class Pusher> long run(long count, bool latency, int timeoutMs, Pusher pusher) {
        QEventLoop loop;
        stage_.loop = &loop;
        stage_.reset(count, latency);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        std::thread sender([&pusher] {
            ::pthread_setname_np(::pthread_self(), "sender"); // told apart in a profile
            pusher();
            timespec cpu{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
            senderCpuNs += double(cpu.tv_sec) * 1e9 + double(cpu.tv_nsec);
        });
        loop.exec();
        sender.join();
        // Quotes still on their way (after a time-out) must not count for the next run.
        QEventLoop drain;
        QTimer::singleShot(200, &drain, &QEventLoop::quit);
        if (stage_.received < count)
            drain.exec();
        stage_.loop = nullptr;
        const long got = std::min(stage_.received, count);
        stage_.target = -1;
        return got;
    }

    // Runs the GUI loop for ms, counting what arrives; calls onTick every 100 ms.
    template <class OnTick> long runFor(int ms, OnTick onTick) {
        QEventLoop loop;
        stage_.reset(-1, false);
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &loop, onTick);
        tick.start(100);
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        return stage_.received;
    }

    TFuturesK3Comm& push() { return *push_; }
    CacheStage& stage() { return stage_; }
    TRCThreadManager& threads() { return threads_; }
    GuiDispatcher& dispatcher() { return dispatcher_; }
    bool pushLinkUp() const { return routing_.PushLinkUp; }

private:
    Session session_;
    TCommRouting routing_;
    CacheStage stage_;
    GuiDispatcher dispatcher_;
    TRCThreadManager threads_{dispatcher_, stage_, {}};
    std::unique_ptr<TFuturesK3Comm> push_;
};

struct LatencyResult {
    double p50Us = 0, p99Us = 0;
    long received = 0;
};

LatencyResult pipelineAtRate(PushSource& source, ClientPipeline& client, const Settings& s) {
    const int count = int(s.rate * s.seconds);
    const int id = source.connectionId();
    LatencyResult r;
    r.received = client.run(count, true, int(s.seconds * 1000) + 10000, [&] {
        paced(count, s.rate, [&](int i) {
            auto m = quotePush(recordedQuote(i, nowNs()));
            source.server().Push(id, *m);
        });
    });
    r.p50Us = percentile(client.stage().latencies, 0.50) / 1000.0;
    r.p99Us = percentile(client.stage().latencies, 0.99) / 1000.0;
    return r;
}

struct ThroughputResult {
    double perSecond = 0;
    long received = 0;
    double meanBatch = 0;
};

// The flat-out run's pushes, made once (before any CPU is counted).
const std::vector<std::unique_ptr<k3sdk::IESBMessage>>& flatPushes(const Settings& s) {
    static std::vector<std::unique_ptr<k3sdk::IESBMessage>> pushes;
    for (long k = long(pushes.size()); k < std::min<long>(s.flatQuotes, kRecordedQuotes); ++k)
        pushes.push_back(quotePush(recordedQuote(k, 0)));
    return pushes;
}

ThroughputResult pipelineFlatOut(PushSource& source, ClientPipeline& client, const Settings& s) {
    const int id = source.connectionId();
    const auto& pushes = flatPushes(s);
    std::atomic<std::int64_t> start{0};
    ThroughputResult r;
    r.received = client.run(s.flatQuotes, false, 60000, [&] {
        start = nowNs();
        for (int i = 0; i < s.flatQuotes; ++i)
            source.server().Push(id, *pushes[std::size_t(i) % pushes.size()]);
    });
    if (r.received == s.flatQuotes)
        r.perSecond = double(r.received) * 1e9 / double(client.stage().lastAt - start.load());
    if (client.stage().batches > 0)
        r.meanBatch = double(r.received) / double(client.stage().batches);
    return r;
}

// ------------------------------------------------------------------------------ bus alone

// The bus library alone, for the share of the latency that is not the client's: a bare
// connection whose callback parses each message, as the client's callback does first, and
// reads the stamp from its body (here the bare record).
struct StampCallback : k3sdk::ICallbackInterface {
    void OnConnected(k3sdk::IConnectionInterface*) override {}
    void OnClosed(k3sdk::IConnectionInterface*) override {}
    void OnReceived(k3sdk::IConnectionInterface*, int, const void* bytes, int length) override {
        auto m = NewESBMessage();
        if (!m->ParseBuffer(bytes, length))
            return;
        int n = 0;
        const char* body = m->GetItem(k3sdk::TagBody)->GetRaw(&n);
        if (n < kRecordSize)
            return;
        std::lock_guard lock(mutex);
        latencies.push_back(nowNs() - stampOf(body));
        if (long(latencies.size()) == target)
            done.notify_all();
    }
    std::mutex mutex;
    std::condition_variable done;
    std::vector<std::int64_t> latencies;
    long target = 0;
};

LatencyResult busAtRate(const Settings& s) {
    const int count = int(s.rate * s.seconds);
    k3sdk::BusServer server{burstOptions()};
    server.Start();
    StampCallback callback;
    callback.target = count;
    callback.latencies.reserve(std::size_t(count));
    auto cfg = NewConfig();
    const std::string servers = "127.0.0.1:" + std::to_string(server.Port());
    cfg->SetStringValue("k3sdk", "servers", servers.c_str());
    cfg->SetStringValue("k3sdk", "login_name", "bench");
    auto conn = NewConnection(*cfg);
    conn->AttachCallback(&callback);
    LatencyResult r;
    if (conn->Connect(5000) != 0)
        return r;
    const int id = server.Connections().at(0).connectionId;
    paced(count, s.rate, [&](int i) {
        const QByteArray record = recordedQuote(i, nowNs());
        auto m = NewESBMessage();
        m->PrepareRequest(620003);
        m->GetItem(k3sdk::TagPushType)->SetInt(16);
        m->GetItem(k3sdk::TagBody)->SetRaw(record.constData(), int(record.size()));
        server.Push(id, *m);
    });
    {
        std::unique_lock lock(callback.mutex);
        callback.done.wait_for(lock, std::chrono::seconds(10),
                               [&] { return long(callback.latencies.size()) >= count; });
        r.received = long(callback.latencies.size());
        r.p50Us = percentile(callback.latencies, 0.50) / 1000.0;
        r.p99Us = percentile(callback.latencies, 0.99) / 1000.0;
    }
    conn.reset();
    server.Stop();
    return r;
}

// ------------------------------------------------------------------------------ raw socket


// Frames of a 4-byte length and one 308-byte record; the reader copies each record into
// its contract's slot, the least any client must do with a quote.
QByteArray rawFrame(const QByteArray& record) {
    QByteArray f(4, '\0');
    const std::uint32_t n = std::uint32_t(record.size());
    std::memcpy(f.data(), &n, 4);
    return f + record;
}

// Reads `count` frames; onRecord(record) for each.
template <class OnRecord> void readFrames(int fd, long count, OnRecord onRecord) {
    std::vector<char> buf(1 << 16);
    std::size_t have = 0;
    long seen = 0;
    while (seen < count) {
        const ssize_t r = ::recv(fd, buf.data() + have, buf.size() - have, 0);
        if (r <= 0)
            return;
        have += std::size_t(r);
        std::size_t at = 0;
        while (have - at >= 4) {
            std::uint32_t n = 0;
            std::memcpy(&n, buf.data() + at, 4);
            if (have - at < 4 + n)
                break;
            onRecord(buf.data() + at + 4);
            at += 4 + n;
            if (++seen == count)
                return;
        }
        std::memmove(buf.data(), buf.data() + at, have - at);
        have -= at;
    }
}

LatencyResult rawAtRate(const Settings& s) {
    const int count = int(s.rate * s.seconds);
    TcpPair tcp;
    std::vector<std::int64_t> latencies;
    latencies.reserve(std::size_t(count));
    std::vector<THqRecord> latest(std::size_t(recorded().contracts));
    std::thread reader([&] {
        long i = 0;
        readFrames(tcp.client, count, [&](const char* record) {
            std::memcpy(&latest[std::size_t(i++) % latest.size()], record, sizeof(THqRecord));
            latencies.push_back(nowNs() - stampOf(record));
        });
    });
    paced(count, s.rate, [&](int i) {
        const QByteArray f = rawFrame(recordedQuote(i, nowNs()));
        TcpPair::writeAll(tcp.server, f.constData(), std::size_t(f.size()));
    });
    reader.join();
    LatencyResult r;
    r.received = long(latencies.size());
    r.p50Us = percentile(latencies, 0.50) / 1000.0;
    r.p99Us = percentile(latencies, 0.99) / 1000.0;
    return r;
}

ThroughputResult rawFlatOut(const Settings& s) {
    const long cycle = std::min<long>(s.flatQuotes, kRecordedQuotes);
    QByteArray frames;
    for (long k = 0; k < cycle; ++k)
        frames += rawFrame(recordedQuote(k, 0));
    TcpPair tcp;
    std::vector<THqRecord> latest(std::size_t(recorded().contracts));
    long got = 0;
    std::int64_t end = 0;
    const std::int64_t start = nowNs();
    std::thread reader([&] {
        readFrames(tcp.client, s.flatQuotes, [&](const char* record) {
            std::memcpy(&latest[std::size_t(got++) % latest.size()], record, sizeof(THqRecord));
        });
        end = nowNs();
    });
    const long rounds = s.flatQuotes / cycle, rest = s.flatQuotes % cycle;
    for (long i = 0; i < rounds; ++i)
        TcpPair::writeAll(tcp.server, frames.constData(), std::size_t(frames.size()));
    TcpPair::writeAll(tcp.server, frames.constData(), std::size_t(rest) * (4 + kRecordSize));
    reader.join();
    ThroughputResult r;
    r.received = got;
    r.perSecond = got == s.flatQuotes ? double(got) * 1e9 / double(end - start) : 0;
    return r;
}

int againstSimbroker(const Settings& s) {
    sim::SimConfig config = sim::SimConfig::loadDefault();
    const sim::SimContract model = config.contracts.front();
    config.contracts.clear();
    config.combinations.clear();
    QStringList codes;
    for (int i = 0; i < s.contracts; ++i) {
        sim::SimContract k = model;
        k.code = QStringLiteral("ZZ%1").arg(10000 + i);
        codes << k.code;
        config.contracts.push_back(k);
    }
    // The contracts are all of the first exchange; its page holds them and stays shown, as
    // a trader's window shows the page whose visible rows it subscribed.
    RecordedMarket pages;
    for (const auto& c : config.contracts)
        pages.pageCodes[1].emplace_back(c.code, c.name);
    pages.contracts = int(config.contracts.size());
    constexpr int kShownPage = 1;
    sim::SimBrokerOptions options;
    options.quoteRate = s.simbrokerRate;
    sim::SimBrokerServer server(config, options);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "simbroker: %s\n", qPrintable(error));
        return 1;
    }
    ClientPipeline client(server.pushPort(), s.grid, &pages, kShownPage);
    if (client.push().SendSubscribeQuotes(codes, 16).Status != TSendStatus::Sent) {
        std::fprintf(stderr, "the subscription was not sent\n");
        return 1;
    }
    client.runFor(1000, [] {}); // subscription answered, ring grown to its working size
    const int nodesBefore = client.threads().MarketThread()->NodeCount();
    int maxPending = 0;
    std::vector<int> backlog; // sampled every 100 ms
    const int ms = int(s.seconds * 1000);
    const long got = client.runFor(ms, [&] {
        maxPending = std::max(maxPending, client.dispatcher().PendingCalls());
        backlog.push_back(client.threads().MarketThread()->Backlog());
    });
    const int nodesAfter = client.threads().MarketThread()->NodeCount();
    // A queue that keeps up has the same backlog in the last half of the run as in the first.
    const std::size_t half = backlog.size() / 2;
    double firstHalf = 0, lastHalf = 0;
    for (std::size_t i = 0; i < backlog.size(); ++i)
        (i < half ? firstHalf : lastHalf) += backlog[i];
    firstHalf /= double(std::max<std::size_t>(1, half));
    lastHalf /= double(std::max<std::size_t>(1, backlog.size() - half));
    std::printf("simbroker at %d quotes/s over %d contracts for %.1f s: %.0f quotes/s reached the %s "
                "(%.1f quotes per GUI wake-up)\n",
                s.simbrokerRate, s.contracts, s.seconds, double(got) * 1000.0 / ms,
                s.grid ? "price grid model" : "quote cache",
                client.stage().batches ? double(got) / double(client.stage().batches) : 0.0);
    std::printf("market queue: mean backlog %.1f in the first half, %.1f in the second, at most %d; ring %d "
                "nodes after the first second, %d at the end; at most %d calls waiting at the GUI dispatcher\n",
                firstHalf, lastHalf, backlog.empty() ? 0 : *std::max_element(backlog.begin(), backlog.end()),
                nodesBefore, nodesAfter, maxPending);
    if (s.grid) {
        const ShownPageWrites w = WritesOnShownPage(client.stage().further);
        std::printf("price page shown: %d of its %d rows took quotes; %ld change notices from its model\n",
                    w.quotedRows, w.rows, w.changeNotices);
    }
    if (!client.pushLinkUp())
        std::printf("the push link went down during the run\n");
    server.stop();
    return 0;
}

// Pushes at s.rate for s.memorySeconds while the GUI loop takes every quote through the
// stages, and samples the resident memory every ten seconds. The sender stops by itself.
int memoryRun(PushSource& source, ClientPipeline& client, const Settings& s) {
    const long count = long(s.rate) * s.memorySeconds;
    const int id = source.connectionId();
    std::printf("memory run: %d quotes/s for %d s through the %s\n", s.rate, s.memorySeconds,
                s.grid ? "price grid model" : "quote cache");
    std::fflush(stdout);
    std::vector<std::unique_ptr<k3sdk::IESBMessage>> pushes;
    for (long k = 0; k < kRecordedQuotes; ++k)
        pushes.push_back(quotePush(recordedQuote(k, 0)));
    std::vector<long> samples;
    const std::int64_t started = nowNs();
    std::int64_t nextSample = started;
    std::thread sender([&] {
        paced(int(count), s.rate, [&](int i) { source.server().Push(id, *pushes[std::size_t(i) % pushes.size()]); });
    });
    const long got = client.runFor(s.memorySeconds * 1000 + 2000, [&] {
        const std::int64_t now = nowNs();
        if (now < nextSample)
            return;
        nextSample += 10'000'000'000LL;
        samples.push_back(rssKiB());
        std::printf("  %4.0f s: resident %ld KiB, %ld quotes in, market queue backlog %d, ring %d nodes\n",
                    double(now - started) / 1e9, samples.back(), client.stage().received,
                    client.threads().MarketThread()->Backlog(), client.threads().MarketThread()->NodeCount());
        std::fflush(stdout);
    });
    sender.join();
    // Growth: the last minute against the second (the first holds the warm-up's growth).
    auto meanOf = [&](std::size_t from, std::size_t to) {
        to = std::min(to, samples.size());
        double sum = 0;
        for (std::size_t i = from; i < to; ++i)
            sum += double(samples[i]);
        return to > from ? sum / double(to - from) : 0.0;
    };
    const std::size_t n = samples.size();
    const double early = meanOf(std::min<std::size_t>(6, n), 12), late = meanOf(n > 6 ? n - 6 : 0, n);
    std::printf("memory run: %ld of %ld quotes in; resident %ld KiB at the start, %ld KiB at most, %ld KiB at the "
                "end; second minute mean %.0f KiB, last minute mean %.0f KiB (%+.2f %%)\n",
                got, count, samples.empty() ? 0 : samples.front(),
                samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end()),
                samples.empty() ? 0 : samples.back(), early, late, early > 0 ? 100.0 * (late - early) / early : 0.0);
    return 0;
}


// CPU time of every thread of the process so far, by thread name (user + system, ns): read
// before and after a run, the difference per quote shows what each thread pays for one,
// whatever else the machine is running.
std::map<std::string, double> cpuNsByThread() {
    std::map<std::string, double> out;
    const double nsPerTick = 1e9 / double(::sysconf(_SC_CLK_TCK));
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        const std::string name = line.substr(open + 1, close - open - 1);
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        double utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14)
                utime = std::atof(field.c_str());
            if (i == 15)
                stime = std::atof(field.c_str());
        }
        out[name] += (utime + stime) * nsPerTick;
    }
    return out;
}

// Processor time of every thread of the process so far, ns, by thread id (with its name),
// from the scheduler's own account (/proc/self/task/*/schedstat), which counts to the
// nanosecond where the tick counts of stat are 10 ms.
struct ThreadTime {
    std::string name;
    double ns = 0;
};
std::map<long, ThreadTime> threadTimes() {
    std::map<long, ThreadTime> out;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        ThreadTime t;
        std::ifstream comm(task.path() / "comm");
        std::getline(comm, t.name);
        std::ifstream(task.path() / "schedstat") >> t.ns;
        out[std::atol(task.path().filename().c_str())] = t;
    }
    return out;
}

// The threads that are not the client's: the bench's sender and the bus server that stands
// in for the push server (its thread is named after it).
bool clientThread(const std::string& name) {
    return name != "sender" && name.rfind("K3SDK server", 0) != 0;
}

// Processor time the client's threads used between two readings, ns, in all and by name.
// A thread that ended in between is lost; the client's threads live as long as the bench.
double clientCpuNs(const std::map<long, ThreadTime>& before, const std::map<long, ThreadTime>& after,
                   std::map<std::string, double>* byName = nullptr) {
    double sum = 0;
    for (const auto& [tid, t] : after) {
        if (!clientThread(t.name))
            continue;
        const auto was = before.find(tid);
        const double spent = t.ns - (was == before.end() ? 0.0 : was->second.ns);
        sum += spent;
        if (byName)
            (*byName)[t.name] += spent;
    }
    return sum;
}

bool parseArgs(int argc, char** argv, Settings& s) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const double v = std::atof(argv[i + 1]);
        if (name == "--reps")
            s.reps = std::max(1, int(v));
        else if (name == "--rate")
            s.rate = std::max(1, int(v));
        else if (name == "--seconds")
            s.seconds = std::max(0.1, v);
        else if (name == "--quotes")
            s.flatQuotes = std::max(1, int(v));
        else if (name == "--contracts")
            s.contracts = std::max(1, int(v));
        else if (name == "--simbroker-rate")
            s.simbrokerRate = std::max(0, int(v));
        else if (name == "--grid")
            s.grid = v != 0;
        else if (name == "--memory-seconds")
            s.memorySeconds = std::max(0, int(v));
        else if (name == "--flat-only")
            s.flatOnly = v != 0;
        else
            return false;
    }
    return (argc - 1) % 2 == 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Settings s;
    if (!parseArgs(argc, argv, s)) {
        std::fprintf(stderr,
                     "usage: pipeline_bench [--reps N] [--rate N] [--seconds S] [--quotes N] [--contracts N]\n");
        return 2;
    }
    if (s.simbrokerRate > 0)
        return againstSimbroker(s);
    PushSource source;
    ClientPipeline client(source.port(), s.grid);
    if (s.memorySeconds > 0)
        return memoryRun(source, client, s);
    if (s.flatOnly) {
        // Nothing but the pipeline's own threads at work, so a profile shows only them. The
        // pushes are made first, so the GUI thread's figure is its share of the quotes alone.
        flatPushes(s);
        const std::map<std::string, double> before = cpuNsByThread();
        senderCpuNs = 0;
        long quotes = 0;
        for (int rep = 0; rep < s.reps; ++rep) {
            const ThroughputResult pt = pipelineFlatOut(source, client, s);
            quotes += pt.received;
            std::printf("rep %d: flat out pipeline %10.0f /s (%ld/%d, %.1f quotes per GUI wake-up)\n", rep + 1,
                        pt.perSecond, pt.received, s.flatQuotes, pt.meanBatch);
        }
        // Threads that ended during the runs (the senders) are not counted.
        std::printf("CPU per quote by thread (10 ms clock ticks, so a rough figure):\n");
        std::printf("  %-16s %7.0f ns\n", "sender", senderCpuNs.load() / double(std::max(1L, quotes)));
        for (const auto& [name, ns] : cpuNsByThread()) {
            const auto was = before.find(name);
            const double spent = ns - (was == before.end() ? 0.0 : was->second);
            if (spent > 0)
                std::printf("  %-16s %7.0f ns\n", name.c_str(), spent / double(std::max(1L, quotes)));
        }
        return 0;
    }
    {
        // Warm-up: connections, caches, the ring's growth.
        Settings warm = s;
        warm.flatQuotes = std::min(s.flatQuotes, 20000);
        pipelineFlatOut(source, client, warm);
        rawFlatOut(warm);
    }

    std::vector<double> p50, p99, rawP50, rawP99, busP50, busP99, rate, rawRate;
    std::vector<double> busyCores, idleCores, extraCores; // the client's threads, cores in use
    std::map<std::string, double> busyByName, idleByName;
    double busyWallNs = 0, idleWallNs = 0;
    std::printf("%d contracts%s; fixed rate %d quotes/s for %.1f s; flat out %d quotes\n", recorded().contracts,
                s.grid ? " on six price pages" : "", s.rate,
                s.seconds, s.flatQuotes);
    for (int rep = 0; rep < s.reps; ++rep) {
        const LatencyResult rl = rawAtRate(s);
        const LatencyResult bl = busAtRate(s);
        auto cpuBefore = threadTimes();
        std::int64_t wallBefore = nowNs();
        client.runFor(int(s.seconds * 1000), [] {});
        auto cpuAfter = threadTimes();
        double wall = double(nowNs() - wallBefore);
        const double idle = clientCpuNs(cpuBefore, cpuAfter, &idleByName) / wall;
        idleWallNs += wall;
        cpuBefore = threadTimes();
        wallBefore = nowNs();
        const LatencyResult pl = pipelineAtRate(source, client, s);
        cpuAfter = threadTimes();
        wall = double(nowNs() - wallBefore);
        const double busy = clientCpuNs(cpuBefore, cpuAfter, &busyByName) / wall;
        busyWallNs += wall;
        idleCores.push_back(idle);
        busyCores.push_back(busy);
        extraCores.push_back(busy - idle);
        const ThroughputResult rt = rawFlatOut(s);
        const ThroughputResult pt = pipelineFlatOut(source, client, s);
        std::printf("rep %d: at rate  raw p50 %7.1f us p99 %7.1f us | bus alone p50 %7.1f us p99 %7.1f us | "
                    "pipeline p50 %7.1f us p99 %7.1f us (%ld/%d)\n",
                    rep + 1, rl.p50Us, rl.p99Us, bl.p50Us, bl.p99Us, pl.p50Us, pl.p99Us, pl.received,
                    int(s.rate * s.seconds));
        std::printf(
            "rep %d: client's threads %5.1f %% of a core at %d single-quote pushes/s, %5.1f %% idle\n",
            rep + 1, 100.0 * busy, s.rate, 100.0 * idle);
        busP50.push_back(bl.p50Us);
        busP99.push_back(bl.p99Us);
        std::printf("rep %d: flat out raw %10.0f /s | pipeline %10.0f /s (%ld/%d, %.1f quotes per GUI wake-up)\n",
                    rep + 1, rt.perSecond, pt.perSecond, pt.received, s.flatQuotes, pt.meanBatch);
        std::fflush(stdout);
        rawP50.push_back(rl.p50Us);
        rawP99.push_back(rl.p99Us);
        p50.push_back(pl.p50Us);
        p99.push_back(pl.p99Us);
        rawRate.push_back(rt.perSecond);
        rate.push_back(pt.perSecond);
    }
    const double mr = median(rawRate), mp = median(rate);
    std::printf("\nmedians over %d repetitions\n", s.reps);
    std::printf("push-to-%s at %d/s: pipeline p50 %.1f us, p99 %.1f us; bus alone p50 %.1f us, p99 %.1f us; "
                "raw p50 %.1f us, p99 %.1f us\n",
                s.grid ? "model" : "cache", s.rate, median(p50), median(p99), median(busP50), median(busP99), median(rawP50), median(rawP99));
    std::printf("flat out: pipeline %.0f quotes/s, raw %.0f quotes/s, pipeline/raw = %.1f %%\n", mp, mr,
                mr > 0 ? 100.0 * mp / mr : 0.0);
    std::printf(
        "client's threads: %.1f %% of a core at %d single-quote pushes/s, %.1f %% idle, %.1f %% of a core "
        "more than idle (median of the repetitions' differences)\n",
        100.0 * median(busyCores), s.rate, 100.0 * median(idleCores), 100.0 * median(extraCores));
    std::printf("  by thread, %% of a core at rate / idle:");
    for (const auto& [name, ns] : busyByName) {
        const double busy = 100.0 * ns / std::max(1.0, busyWallNs);
        const double idle = 100.0 * idleByName[name] / std::max(1.0, idleWallNs);
        if (busy >= 0.05 || idle >= 0.05)
            std::printf(" %s %.1f / %.1f;", name.c_str(), busy, idle);
    }
    std::printf("\n");
    std::printf("market queue ring after the runs: %d nodes\n", client.threads().MarketThread()->NodeCount());
    return 0;
}
