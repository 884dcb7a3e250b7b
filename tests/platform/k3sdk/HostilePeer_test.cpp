// Peers written from the wire format that flood, repeat answers and refuse at length: the
// link must stay answerable (Close, heartbeats, a wait's deadline), bounded in memory, and
// say plainly what the peer sent without passing on whatever it sent.

#include "BusFixture.h"
#include "ScriptedPeer.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <atomic>
#include <fstream>
#include <future>
#include <string>
#include <thread>

using namespace k3sdk;
using namespace std::chrono_literals;

namespace {

// The resident growth a bounded wait may show. AddressSanitizer keeps freed blocks in a
// quarantine of 256 MB before it reuses them, so its builds see that much more; the fault
// this guards against grew by gigabytes within seconds either way.
#if defined(__SANITIZE_ADDRESS__)
constexpr long long kMemoryBoundMb = 48 + 256;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr long long kMemoryBoundMb = 48 + 256;
#else
constexpr long long kMemoryBoundMb = 48;
#endif
#else
constexpr long long kMemoryBoundMb = 48;
#endif

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kWelcome = 4, kRefuse = 5, kHeartbeat = 6, kMessage = 7;

long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

QByteArray le32(std::uint32_t v) {
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

QByteArray framed(std::uint8_t type, const QByteArray& payload) {
    return le32(std::uint32_t(payload.size() + 1)) + char(type) + payload;
}

// A message of the kind (2 answer, 3 push) with the correlation and tag 8 = body.
QByteArray message(int kind, std::uint32_t correlation, const std::string& body) {
    auto m = NewESBMessage();
    m->PrepareRequest(kind == 3 ? 620003 : 1004);
    m->GetItem(TagBody)->SetRaw(body.data(), int(body.size()));
    int len = 0;
    const char* bytes = m->GetBuffer(&len);
    QByteArray out(bytes, len);
    out[2] = char(kind);
    out.replace(4, 4, le32(correlation));
    return out;
}

// Reads the Hello and welcomes the client with that heartbeat interval.
bool welcome(int fd, std::uint32_t heartbeatMs) {
    std::uint8_t type = 0;
    QByteArray payload;
    if (!ScriptedPeer::readFrame(fd, type, payload))
        return false;
    ScriptedPeer::writeFrame(fd, kWelcome, le32(heartbeatMs));
    return true;
}

std::uint32_t correlationOf(const QByteArray& payload) {
    return std::uint32_t(std::uint8_t(payload[4])) | std::uint32_t(std::uint8_t(payload[5])) << 8 |
           std::uint32_t(std::uint8_t(payload[6])) << 16 | std::uint32_t(std::uint8_t(payload[7])) << 24;
}

// Sends pushes as fast as the client's socket takes them until the client hangs up or stop
// is set; then resets the connection, so that nothing left in it holds the client up.
void flood(int fd, const std::atomic<bool>& stop) {
    QByteArray burst;
    for (int i = 0; i < 512; ++i)
        burst += framed(kMessage, message(3, 0, std::string(160, char('a' + i % 26))));
    const timeval slice{0, 100000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &slice, sizeof slice);
    qsizetype at = 0;
    while (!stop) {
        const ssize_t n = ::send(fd, burst.constData() + at, std::size_t(burst.size() - at), MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (n <= 0)
            break;
        at = (at + n) % burst.size();
    }
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

// Counts the client's heartbeats until it hangs up; the other frames go to requests.
struct ClientFrames {
    std::atomic<int> heartbeats{0};
    std::atomic<std::uint32_t> lastRequest{0};
    std::thread reader;
    void start(int fd) {
        reader = std::thread([this, fd] {
            std::uint8_t type = 0;
            QByteArray payload;
            while (ScriptedPeer::readFrame(fd, type, payload)) {
                if (type == kHeartbeat)
                    ++heartbeats;
                else if (type == kMessage && payload.size() >= 8)
                    lastRequest = correlationOf(payload);
            }
        });
    }
    // Before the descriptor closes, so that the reader never touches another one.
    void finish(int fd) {
        ::shutdown(fd, SHUT_RDWR);
        if (reader.joinable())
            reader.join();
    }
    ~ClientFrames() {
        if (reader.joinable())
            reader.join();
    }
};

// A callback that takes its time over every message, as a busy program does.
class SlowCallback : public RecordingCallback {
public:
    explicit SlowCallback(std::chrono::microseconds cost) : cost_(cost) {}
    void OnReceived(IConnectionInterface*, int, const void*, int) override {
        const auto until = Clock::now() + cost_;
        while (Clock::now() < until) {
        }
        ++count;
    }
    std::atomic<long long> count{0};

private:
    std::chrono::microseconds cost_;
};

long long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

// Samples the process's resident memory until stopped; the most it saw.
struct MemoryWatch {
    std::atomic<bool> running{true};
    std::atomic<long long> peakKb{0};
    std::thread sampler{[this] {
        while (running) {
            peakKb = std::max(peakKb.load(), residentKb());
            std::this_thread::sleep_for(10ms);
        }
    }};
    long long stop() {
        running = false;
        sampler.join();
        return peakKb;
    }
};

} // namespace

TEST(HostilePeer, CloseReturnsAtOnceAndHeartbeatsGoOnWhilePushesOutrunTheCallback) {
    std::atomic<bool> stop{false};
    ClientFrames frames;
    ScriptedPeer peer({[&](int fd) {
        if (!welcome(fd, 200))
            return;
        frames.start(fd);
        flood(fd, stop);
        frames.finish(fd);
    }});
    SlowCallback callback(200us);
    auto cfg = busConfig(peer.port(), "8001_H_1", "0.2");
    auto c = NewConnection(*cfg);
    c->AttachCallback(&callback);
    ASSERT_EQ(c->Connect(5000), 0);
    std::this_thread::sleep_for(1500ms);
    EXPECT_GT(callback.count.load(), 100);
    EXPECT_GE(frames.heartbeats.load(), 4) << "heartbeats every 200 ms during 1.5 s of flood";
    EXPECT_TRUE(c->GetStatus() & StatusReady);

    const auto closing = Clock::now();
    auto closed = std::async(std::launch::async, [&] { return c->Close(); });
    const bool prompt = closed.wait_for(2s) == std::future_status::ready;
    const long long closeMs = msSince(closing);
    stop = true; // lets a Close that hangs end after all
    closed.wait();
    RecordProperty("closeMs", int(closeMs));
    RecordProperty("heartbeats", frames.heartbeats.load());
    EXPECT_TRUE(prompt) << "Close took " << msSince(closing) << " ms";
    EXPECT_LT(closeMs, 1000);
    EXPECT_FALSE(c->GetStatus() & StatusReady);
}

TEST(HostilePeer, AWaitDuringAFloodKeepsMemoryBoundedAndEndsAtItsDeadline) {
    std::atomic<bool> stop{false};
    ClientFrames frames;
    ScriptedPeer peer({[&](int fd) {
        if (!welcome(fd, 1000))
            return;
        // The flood begins once the caller waits, and so reads the socket itself.
        std::uint8_t type = 0;
        QByteArray payload;
        if (!ScriptedPeer::readFrame(fd, type, payload) || payload.size() < 8)
            return;
        frames.lastRequest = correlationOf(payload);
        std::this_thread::sleep_for(100ms); // the caller is reading by now
        frames.start(fd);
        flood(fd, stop); // the waited request is never answered
        frames.finish(fd);
    }});
    SlowCallback callback(20us);
    auto cfg = busConfig(peer.port());
    auto c = NewConnection(*cfg);
    c->AttachCallback(&callback);
    ASSERT_EQ(c->Connect(5000), 0);
    std::this_thread::sleep_for(200ms);
    const long long before = residentKb();
    MemoryWatch memory;
    const std::string bytes = request(1004, "x");
    const int handle = c->SendRequest(bytes.data(), int(bytes.size()), SendWaited);
    ASSERT_GT(handle, 0);
    std::string answer;
    const auto start = Clock::now();
    auto wait = std::async(std::launch::async, [&] { return c->ReceiveAnswer(handle, answer, 3000); });
    const bool ended = wait.wait_for(5s) == std::future_status::ready;
    const long long waitedMs = msSince(start);
    const long long grownMb = (memory.stop() - before) / 1024;
    stop = true;
    RecordProperty("waitedMs", int(waitedMs));
    RecordProperty("residentGrowthMb", int(grownMb));
    EXPECT_EQ(wait.get(), ErrAnswerTimeout);
    EXPECT_TRUE(ended);
    EXPECT_GE(waitedMs, 3000);
    EXPECT_LT(waitedMs, 4000) << "the wait ends at its deadline while pushes keep coming";
    EXPECT_LT(grownMb, kMemoryBoundMb) << "what the caller reads for the callbacks is bounded";
    EXPECT_GT(callback.count.load(), 1000) << "the pushes still reach the callback";
    EXPECT_EQ(frames.lastRequest.load(), std::uint32_t(handle));
    c->Close();
}

// The first answer to a request is the answer, whether the caller or the library thread
// reads it and whatever follows; a repeated one reaches the callback like any unawaited
// message.
TEST(HostilePeer, TheFirstOfTwoAnswersWithOneRequestIdIsTheAnswerAndTheSecondGoesToTheCallback) {
    const struct {
        int gapMs;     // between the two answers: 0 sends them in one write
        int waitAfter; // the caller's wait begins this long after its send
    } cases[] = {{0, 0}, {200, 0}, {0, 400}, {200, 400}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << k.gapMs << " ms, wait after " << k.waitAfter << " ms");
        ScriptedPeer peer({[&](int fd) {
            if (!welcome(fd, 1000))
                return;
            std::uint8_t type = 0;
            QByteArray payload;
            if (!ScriptedPeer::readFrame(fd, type, payload) || payload.size() < 8)
                return;
            const std::uint32_t id = correlationOf(payload);
            const QByteArray first = framed(kMessage, message(2, id, "first"));
            const QByteArray second = framed(kMessage, message(2, id, "second"));
            if (k.gapMs == 0) {
                const QByteArray both = first + second;
                ::send(fd, both.constData(), std::size_t(both.size()), MSG_NOSIGNAL);
            } else {
                ::send(fd, first.constData(), std::size_t(first.size()), MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(k.gapMs));
                ::send(fd, second.constData(), std::size_t(second.size()), MSG_NOSIGNAL);
            }
            ScriptedPeer::waitForHangUp(fd);
        }});
        RecordingCallback callback;
        auto cfg = busConfig(peer.port());
        auto c = NewConnection(*cfg);
        c->AttachCallback(&callback);
        ASSERT_EQ(c->Connect(5000), 0);
        const std::string bytes = request(1004, "x");
        const int handle = c->SendRequest(bytes.data(), int(bytes.size()), SendWaited);
        ASSERT_GT(handle, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(k.waitAfter));
        std::string answer;
        ASSERT_EQ(c->ReceiveAnswer(handle, answer, 3000), 0);
        EXPECT_EQ(rawOf(*parsed(answer), TagBody), "first");
        ASSERT_TRUE(callback.waitFor([&] { return callback.received.size() == 1; }, 3000));
        std::lock_guard lock(callback.mutex_);
        EXPECT_EQ(callback.received[0].first, handle);
        EXPECT_EQ(rawOf(*parsed(callback.received[0].second), TagBody), "second");
    }
}

// A refusal's reason becomes the error text the user reads: a peer's megabytes are cut to a
// few hundred bytes, never inside a double-byte character.
TEST(HostilePeer, ARefusalsReasonIsCutToAFewHundredBytesAtACharacterBoundary) {
    QByteArray reason = "x";
    for (int i = 0; i < 512 * 1024; ++i)
        reason += "\xB0\xA1"; // one GBK character, two bytes
    ScriptedPeer peer({[&](int fd) {
        std::uint8_t type = 0;
        QByteArray payload;
        if (!ScriptedPeer::readFrame(fd, type, payload))
            return;
        ScriptedPeer::writeFrame(fd, kRefuse, le32(ErrAuthRefused) + reason);
        ScriptedPeer::waitForHangUp(fd);
    }});
    auto cfg = busConfig(peer.port());
    auto c = NewConnection(*cfg);
    ASSERT_EQ(c->Connect(5000), ErrAuthRefused);
    const std::string text = c->GetErrorText(ErrAuthRefused);
    const std::string lead = "The server refused the login: ";
    ASSERT_EQ(text.substr(0, lead.size()), lead);
    const std::string detail = text.substr(lead.size());
    EXPECT_LE(detail.size(), 303u);
    EXPECT_GE(detail.size(), 200u);
    ASSERT_EQ(detail.substr(detail.size() - 3), "...");
    const std::string kept = detail.substr(0, detail.size() - 3);
    EXPECT_EQ(kept[0], 'x');
    EXPECT_EQ((kept.size() - 1) % 2, 0u) << "cut inside a character";
    for (std::size_t i = 1; i + 1 < kept.size(); i += 2)
        ASSERT_EQ(kept.substr(i, 2), "\xB0\xA1") << "at " << i;
}
