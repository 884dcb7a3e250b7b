// The bus against raw TCP on loopback, in one run with interleaved repetitions:
// - waited request latency (256-byte body, SendRequest + ReceiveAnswer) against a raw TCP
//   ping-pong of 256 bytes, p50 / p99 / p999 of each repetition;
// - the rate of 308-byte pushes from the server to OnReceived against a raw socket reading
//   the same framed bytes.
// Each figure is the median over the repetitions; the ratios are ratios of those medians.
//
// Usage: k3sdk_bench [repetitions] [requests per repetition] [pushes per repetition]

#include "K3SDK.h"
#include "K3SDKServer.h"
#include "common/TcpPair.h"

#include <QCoreApplication>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int RequestBody = 256;
constexpr int PushRecord = 308;

// Counts pushes on the receiving side and wakes one waiting benchmark thread when a burst is
// complete. The count is never reset, so each burst works with totals relative to where it began.
struct CountingCallback : k3sdk::ICallbackInterface {
    void OnConnected(k3sdk::IConnectionInterface*) override {}
    void OnClosed(k3sdk::IConnectionInterface*) override {}
    void OnReceived(k3sdk::IConnectionInterface*, int, const void*, int) override {
        // fetch_add returns the old value, hence the + 1. Only the push that lands exactly on the
        // target takes the mutex, which keeps locking out of the measured path for the others.
        if (count.fetch_add(1, std::memory_order_relaxed) + 1 == target.load(std::memory_order_relaxed)) {
            std::lock_guard lock(mutex);
            cv.notify_all();
        }
    }
    // The callback notifies while holding the mutex, so the last push cannot slip in between the
    // check of the count and the start of the wait. Returns at once if the count is already there.
    void waitFor(long n) {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return count.load() >= n; });
    }
    std::atomic<long> count{0};
    std::atomic<long> target{0};
    std::mutex mutex;
    std::condition_variable cv;
};

// The push rate is measured with the whole burst queued at the server before the client has
// read much of it: nothing that waits there is too much.
k3sdk::ServerOptions burstOptions() {
    k3sdk::ServerOptions options;
    // 2^40 bytes is 1 TiB, while the default burst of 200000 records carries about 62 MB of
    // bodies.
    options.maxUnsentBytes = std::size_t(1) << 40;
    return options;
}

// One bus server and one client connected to it in the same process. A failed start or connect
// ends the program, so code that holds a BusPair can rely on a live connection.
struct BusPair {
    BusPair() : server(burstOptions()) {
        // Sends the request body back unchanged, so the answer carries the same 256 bytes as the
        // raw ping-pong returns.
        server.SetHandler(1004,
                          [](const k3sdk::RequestContext&, k3sdk::IESBMessage& req, k3sdk::IESBMessage& ans) {
                              int len = 0;
                              const char* body = req.GetItem(k3sdk::TagBody)->GetRaw(&len);
                              ans.GetItem(k3sdk::TagStatus)->SetInt(0);
                              ans.GetItem(k3sdk::TagBody)->SetRaw(body, len);
                              return true;
                          });
        if (!server.Start()) {
            std::fprintf(stderr, "bus server: %s\n", server.ErrorText().c_str());
            std::exit(1);
        }
        auto cfg = NewConfig();
        // The port is known only once Start has succeeded, so the configuration is built after it.
        const std::string servers = "127.0.0.1:" + std::to_string(server.Port());
        cfg->SetStringValue("k3sdk", "servers", servers.c_str());
        cfg->SetStringValue("k3sdk", "login_name", "bench");
        cfg->SetIntValue("k3sdk", "send_queue_size", 100000);
        conn = NewConnection(*cfg);
        conn->AttachCallback(&callback);
        if (conn->Connect(5000) != 0) {
            std::fprintf(stderr, "bus connect failed\n");
            std::exit(1);
        }
        // This server has a single client, so the first entry is this connection; busPushRate
        // addresses its pushes with the id.
        connectionId = server.Connections().at(0).connectionId;
    }
    k3sdk::BusServer server;
    CountingCallback callback;
    // Declared after the callback and the server, so it is destroyed before both and the callback
    // outlives the connection that calls it.
    std::unique_ptr<k3sdk::IConnectionInterface> conn;
    int connectionId = 0;
};


// The request is serialized once, before any timing, so building it is not part of the latency.
// Its number 1004 must match the handler set in BusPair.
std::string serializedRequest() {
    auto m = NewESBMessage();
    m->PrepareRequest(1004);
    const std::string body(RequestBody, 'p');
    m->GetItem(k3sdk::TagBody)->SetRaw(body.data(), RequestBody);
    int len = 0;
    const char* b = m->GetBuffer(&len);
    return std::string(b, std::size_t(len));
}

std::unique_ptr<k3sdk::IESBMessage> quotePush() {
    auto m = NewESBMessage();
    m->PrepareRequest(620003);
    m->GetItem(k3sdk::TagPushType)->SetInt(16);
    const std::string record(PushRecord, 'q');
    m->GetItem(k3sdk::TagBody)->SetRaw(record.data(), PushRecord);
    return m;
}

struct Percentiles {
    double p50 = 0, p99 = 0, p999 = 0; // microseconds
};

// Sorts the caller's vector in place and picks by rank without interpolation: of 10 samples p50 is
// index 5, while p99 and p999 both truncate to index 9. Needs at least one sample, which argOr
// ensures by refusing counts below 1.
Percentiles percentilesOf(std::vector<double>& us) {
    std::sort(us.begin(), us.end());
    auto at = [&](double q) { return us[std::min(us.size() - 1, std::size_t(q * double(us.size())))]; };
    return {at(0.50), at(0.99), at(0.999)};
}

// Takes a copy, so the caller's order survives the sort. An even count averages the two middle
// values: for 1, 2, 4, 9 the result is 3.
double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double microsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

Percentiles busLatency(BusPair& bus, const std::string& req, int n) {
    std::vector<double> us;
    us.reserve(std::size_t(n));
    std::string answer;
    for (int i = 0; i < n; ++i) {
        const auto start = Clock::now();
        const int h = bus.conn->SendRequest(req.data(), int(req.size()), k3sdk::SendWaited);
        if (h <= 0 || bus.conn->ReceiveAnswer(h, answer, 5000) != 0) {
            std::fprintf(stderr, "bus round trip failed\n");
            std::exit(1);
        }
        us.push_back(microsSince(start));
    }
    return percentilesOf(us);
}

// Needs the echo thread in main to be running, since that is what sends the 256 bytes back.
Percentiles rawLatency(TcpPair& tcp, int n) {
    std::vector<double> us;
    us.reserve(std::size_t(n));
    char buf[RequestBody] = {};
    for (int i = 0; i < n; ++i) {
        const auto start = Clock::now();
        TcpPair::writeAll(tcp.client, buf, RequestBody);
        TcpPair::readExact(tcp.client, buf, RequestBody);
        us.push_back(microsSince(start));
    }
    return percentilesOf(us);
}

// Pushes per second from the first Push call to the last OnReceived.
double busPushRate(BusPair& bus, k3sdk::IESBMessage& push, int n) {
    const long before = bus.callback.count.load();
    // Must be set before the first Push: the callback notifies only on equality, and a burst that
    // passed an old target would leave waitFor asleep.
    bus.callback.target = before + n;
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i)
        bus.server.Push(bus.connectionId, push);
    bus.callback.waitFor(before + n);
    // Microseconds to seconds: 200000 pushes in 50000 us give 4000000 per second.
    return double(n) / (microsSince(start) / 1e6);
}

// The same frames the bus puts on the wire, written by one thread and read by another.
double rawPushRate(const std::string& batch, int n) {
    // A fresh connection for each call, made before the clock starts, so connecting is not
    // counted.
    TcpPair tcp;
    std::vector<char> buf(batch.size());
    const auto start = Clock::now();
    // The writer needs its own thread: a batch larger than the socket buffers blocks in send until
    // somebody reads.
    std::thread writer([&] { TcpPair::writeAll(tcp.server, batch.data(), batch.size()); });
    TcpPair::readExact(tcp.client, buf.data(), buf.size());
    writer.join();
    return double(n) / (microsSince(start) / 1e6);
}

// Missing, unparsable, out-of-range, zero and negative arguments give the fallback. Parsing stops
// at the first non-digit, so "12x" counts as 12.
int argOr(int argc, char** argv, int index, int fallback) {
    if (argc <= index)
        return fallback;
    int v = 0;
    const char* s = argv[index];
    auto r = std::from_chars(s, s + std::char_traits<char>::length(s), v);
    return r.ec == std::errc() && v > 0 ? v : fallback;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int reps = argOr(argc, argv, 1, 9);
    const int requests = argOr(argc, argv, 2, 20000);
    const int pushes = argOr(argc, argv, 3, 200000);

    BusPair latencyBus;
    BusPair pushBus;
    TcpPair tcp;
    std::thread echo([&] {
        char buf[RequestBody];
        while (TcpPair::readExact(tcp.server, buf, RequestBody))
            TcpPair::writeAll(tcp.server, buf, RequestBody);
    });
    const std::string req = serializedRequest();
    auto push = quotePush();
    std::string batch;
    {
        int len = 0;
        auto wirePush = quotePush();
        const char* msg = wirePush->GetBuffer(&len);
        std::string frame(4, '\0');
        // The length goes out low byte first and covers the single byte after it plus the message,
        // not its own four bytes. A message of 400 bytes gives 401, written as 91 01 00 00 in hex.
        const std::uint32_t flen = std::uint32_t(len) + 1;
        for (int i = 0; i < 4; ++i)
            frame[std::size_t(i)] = char((flen >> (8 * i)) & 0xFF);
        frame.push_back(char(7));
        frame.append(msg, std::size_t(len));
        // Index 7 is the third byte of the message, behind four length bytes and one more byte.
        frame[4 + 1 + 2] = char(3); // a push, as the server marks it
        batch.reserve(frame.size() * std::size_t(pushes));
        for (int i = 0; i < pushes; ++i)
            batch += frame;
    }

    // Warm-up: connections, caches, allocators.
    busLatency(latencyBus, req, 2000);
    rawLatency(tcp, 2000);
    // With fewer than 10 pushes this asks for none, and waitFor returns immediately.
    busPushRate(pushBus, *push, pushes / 10);
    rawPushRate(batch, pushes);

    std::vector<double> busP50, busP99, busP999, rawP50, rawP99, rawP999, busRate, rawRate;
    for (int r = 0; r < reps; ++r) {
        // Alternate which side goes first so drift of the machine falls on both.
        Percentiles b, t;
        double br, tr;
        if (r % 2 == 0) {
            b = busLatency(latencyBus, req, requests);
            t = rawLatency(tcp, requests);
            br = busPushRate(pushBus, *push, pushes);
            tr = rawPushRate(batch, pushes);
        } else {
            t = rawLatency(tcp, requests);
            b = busLatency(latencyBus, req, requests);
            tr = rawPushRate(batch, pushes);
            br = busPushRate(pushBus, *push, pushes);
        }
        std::printf("rep %d: bus p50/p99/p999 %.1f/%.1f/%.1f us, raw %.1f/%.1f/%.1f us; "
                    "pushes bus %.0f/s raw %.0f/s\n",
                    r + 1, b.p50, b.p99, b.p999, t.p50, t.p99, t.p999, br, tr);
        // Shows each repetition as it finishes, even when stdout is a pipe or a file and therefore
        // buffered.
        std::fflush(stdout);
        busP50.push_back(b.p50);
        busP99.push_back(b.p99);
        busP999.push_back(b.p999);
        rawP50.push_back(t.p50);
        rawP99.push_back(t.p99);
        rawP999.push_back(t.p999);
        busRate.push_back(br);
        rawRate.push_back(tr);
    }
    ::shutdown(tcp.client, SHUT_RDWR);
    // The shutdown makes the echo thread's recv report end of stream, which ends its loop; without
    // it this join would never return. The thread must be joined before tcp is destroyed.
    echo.join();

    const double bp50 = medianOf(busP50), bp99 = medianOf(busP99), bp999 = medianOf(busP999);
    const double tp50 = medianOf(rawP50), tp99 = medianOf(rawP99), tp999 = medianOf(rawP999);
    const double bRate = medianOf(busRate), tRate = medianOf(rawRate);
    std::printf("\nmedians of %d repetitions (%d requests, %d pushes each)\n", reps, requests, pushes);
    std::printf("waited request, %d bytes: bus p50 %.1f us, p99 %.1f us, p999 %.1f us\n", RequestBody, bp50, bp99,
                bp999);
    std::printf("raw TCP ping-pong, %d bytes:  p50 %.1f us, p99 %.1f us, p999 %.1f us\n", RequestBody, tp50, tp99,
                tp999);
    // Above 1 the bus is slower than raw TCP; for the push rate below, it is a figure under 100 %
    // that means slower.
    std::printf("ratio bus/raw: p50 %.2fx, p99 %.2fx, p999 %.2fx\n", bp50 / tp50, bp99 / tp99, bp999 / tp999);
    std::printf("%d-byte pushes: bus %.0f/s, raw socket %.0f/s, bus at %.1f %% of raw\n", PushRecord, bRate, tRate,
                100.0 * bRate / tRate);
    return 0;
}
