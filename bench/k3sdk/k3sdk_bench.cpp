// The bus against raw TCP on loopback: a waited request and answer against a ping-pong of
// the same payload, and the rate of 308-byte pushes delivered to OnReceived against a raw
// socket reading the same bytes. Prints the ratios after the runs.

#include "K3SDK.h"
#include "K3SDKServer.h"

#include <QCoreApplication>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int PayloadSize = 308;
constexpr int PushBatch = 20000;

struct CountingCallback : k3sdk::ICallbackInterface {
    void OnConnected(k3sdk::IConnectionInterface*) override {}
    void OnClosed(k3sdk::IConnectionInterface*) override {}
    void OnReceived(k3sdk::IConnectionInterface*, int, const void*, int) override {
        if (++count == target) {
            std::lock_guard lock(mutex);
            cv.notify_all();
        }
    }
    void waitFor(long n) {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return count.load() >= n; });
    }
    std::atomic<long> count{0};
    std::atomic<long> target{0};
    std::mutex mutex;
    std::condition_variable cv;
};

struct BusPair {
    BusPair() : server(k3sdk::ServerOptions{}) {
        server.SetHandler(1004,
                          [](const k3sdk::RequestContext&, k3sdk::IESBMessage& req, k3sdk::IESBMessage& ans) {
                              int len = 0;
                              const char* body = req.GetItem(k3sdk::TagBody)->GetRaw(&len);
                              ans.GetItem(k3sdk::TagStatus)->SetInt(0);
                              ans.GetItem(k3sdk::TagBody)->SetRaw(body, len);
                              return true;
                          });
        server.Start();
        auto cfg = NewConfig();
        const std::string servers = "127.0.0.1:" + std::to_string(server.Port());
        cfg->SetStringValue("k3sdk", "servers", servers.c_str());
        cfg->SetStringValue("k3sdk", "login_name", "bench");
        cfg->SetIntValue("k3sdk", "send_queue_size", 100000);
        conn = NewConnection(*cfg);
        conn->AttachCallback(&callback);
        conn->Connect(5000);
    }
    k3sdk::BusServer server;
    CountingCallback callback;
    std::unique_ptr<k3sdk::IConnectionInterface> conn;
};

std::string serializedRequest() {
    auto m = NewESBMessage();
    m->PrepareRequest(1004);
    const std::string body(PayloadSize, 'p');
    m->GetItem(k3sdk::TagBody)->SetRaw(body.data(), PayloadSize);
    int len = 0;
    const char* b = m->GetBuffer(&len);
    return std::string(b, std::size_t(len));
}

void BM_BusWaitedRequestAnswer(benchmark::State& state) {
    BusPair bus;
    const std::string req = serializedRequest();
    std::string answer;
    for (auto _ : state) {
        const int h = bus.conn->SendRequest(req.data(), int(req.size()), k3sdk::SendWaited);
        if (h <= 0 || bus.conn->ReceiveAnswer(h, answer, 5000) != 0) {
            state.SkipWithError("bus round trip failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * PayloadSize);
}

struct TcpPair {
    TcpPair() {
        int l = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(l, 1);
        socklen_t len = sizeof a;
        ::getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
        server = ::accept(l, nullptr, nullptr);
        ::close(l);
        int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~TcpPair() {
        ::close(client);
        ::close(server);
    }
    static bool readExact(int fd, char* p, std::size_t n) {
        while (n) {
            ssize_t r = ::recv(fd, p, n, 0);
            if (r <= 0)
                return false;
            p += r;
            n -= std::size_t(r);
        }
        return true;
    }
    static void writeAll(int fd, const char* p, std::size_t n) {
        while (n) {
            ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
            if (r <= 0)
                return;
            p += r;
            n -= std::size_t(r);
        }
    }
    int client = -1, server = -1;
};

void BM_RawTcpPingPong(benchmark::State& state) {
    TcpPair tcp;
    std::thread echo([&] {
        char buf[PayloadSize];
        while (TcpPair::readExact(tcp.server, buf, PayloadSize))
            TcpPair::writeAll(tcp.server, buf, PayloadSize);
    });
    char buf[PayloadSize] = {};
    for (auto _ : state) {
        TcpPair::writeAll(tcp.client, buf, PayloadSize);
        TcpPair::readExact(tcp.client, buf, PayloadSize);
    }
    ::shutdown(tcp.client, SHUT_RDWR);
    echo.join();
    state.SetBytesProcessed(state.iterations() * PayloadSize);
}

std::unique_ptr<k3sdk::IESBMessage> quotePush() {
    auto m = NewESBMessage();
    m->PrepareRequest(620003);
    m->GetItem(k3sdk::TagPushType)->SetInt(16);
    const std::string record(PayloadSize, 'q');
    m->GetItem(k3sdk::TagBody)->SetRaw(record.data(), PayloadSize);
    return m;
}

void BM_BusPushesToOnReceived(benchmark::State& state) {
    BusPair bus;
    const int id = bus.server.Connections().at(0).connectionId;
    auto push = quotePush();
    long delivered = 0;
    for (auto _ : state) {
        bus.callback.target = delivered + PushBatch;
        for (int i = 0; i < PushBatch; ++i)
            bus.server.Push(id, *push);
        delivered += PushBatch;
        bus.callback.waitFor(delivered);
    }
    state.SetItemsProcessed(state.iterations() * PushBatch);
}

void BM_RawSocketReadingTheSameBytes(benchmark::State& state) {
    // The same frames the bus puts on the wire for the pushes above.
    auto push = quotePush();
    int len = 0;
    const char* msg = push->GetBuffer(&len);
    std::string frame(4, '\0');
    const std::uint32_t flen = std::uint32_t(len) + 1;
    for (int i = 0; i < 4; ++i)
        frame[std::size_t(i)] = char((flen >> (8 * i)) & 0xFF);
    frame.push_back(char(7));
    frame.append(msg, std::size_t(len));
    std::string batch;
    for (int i = 0; i < PushBatch; ++i)
        batch += frame;
    TcpPair tcp;
    std::vector<char> buf(batch.size());
    for (auto _ : state) {
        std::thread writer([&] { TcpPair::writeAll(tcp.server, batch.data(), batch.size()); });
        TcpPair::readExact(tcp.client, buf.data(), buf.size());
        writer.join();
    }
    state.SetItemsProcessed(state.iterations() * PushBatch);
}

BENCHMARK(BM_BusWaitedRequestAnswer)->UseRealTime();
BENCHMARK(BM_RawTcpPingPong)->UseRealTime();
BENCHMARK(BM_BusPushesToOnReceived)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSocketReadingTheSameBytes)->UseRealTime()->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred)
                seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> seconds; // in each run's own time unit
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& s = reporter.seconds;
    auto ratio = [&](const char* a, const char* b, const char* what) {
        auto ia = s.find(a), ib = s.find(b);
        if (ia != s.end() && ib != s.end() && ib->second > 0)
            std::printf("%s: bus takes %.2fx the time of raw TCP\n", what, ia->second / ib->second);
    };
    ratio("BM_BusWaitedRequestAnswer/real_time", "BM_RawTcpPingPong/real_time", "waited request/answer");
    ratio("BM_BusPushesToOnReceived/real_time", "BM_RawSocketReadingTheSameBytes/real_time",
          "308-byte pushes to OnReceived");
    benchmark::Shutdown();
    return 0;
}
