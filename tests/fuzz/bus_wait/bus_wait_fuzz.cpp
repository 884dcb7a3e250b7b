// A real bus client, connected over loopback to a small server in this program, waits for
// the answer to its request while the server writes it any bytes. The first byte of the
// input says how the server writes; the rest is the stream it writes after the handshake.
//
// Whatever the bytes, the client must not crash, read past a buffer or wait past its
// deadline, and what it delivers must be what the stream held:
// - the waiting caller gets either a message frame of the stream that is an answer with its
//   handle (and that EsbMessage::parse, where it takes it, reads as such), the first such
//   frame when the stream came after its request, or an error;
// - when such an answer stood whole in the stream before any fault of the framing, the
//   caller gets it (unless its wait timed out while the machine was too slow to tell);
// - the callback gets message frames of the stream with a valid header, in the stream's
//   order, each with its own correlation as the handle; an answer to the waiting caller
//   goes there only once the caller has its answer or stopped waiting.
//
// Flags (first byte): bits 0 and 1 both set keep the link open after writing, else it is
// closed (a wait that ends at its deadline costs time, so a quarter of the inputs keep it);
// bits 1-2 the size of the server's writes (all, 1, 7 or 64 bytes); bit 3 a short pause
// between the first writes; bit 4 the stream written right after the handshake, before the
// request is read.
#include "EsbMessage.h"
#include "K3SDK.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace k3sdk;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint8_t kHello = 1, kWelcome = 4, kMessage = 7;
constexpr std::uint32_t kMaxFrame = 16u * 1024 * 1024;
constexpr std::uint32_t kServerHeartbeatMs = 2000;
// How long the caller waits with the link kept open; with the link closed the loss ends the
// wait, and this is only its bound.
constexpr int kOpenWaitMs = 150;
constexpr int kClosedWaitMs = 3000;
// What a wait may take past its deadline on a loaded machine before it counts as a hang.
constexpr auto kLateness = std::chrono::milliseconds(1500);

std::uint32_t u32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 | std::uint32_t(u[3]) << 24;
}

// ---- the server side: blocking sockets on 127.0.0.1 ----

int listener(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0)
        std::abort();
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

bool readExact(int fd, char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t r = ::recv(fd, p, n, 0);
        if (r <= 0)
            return false;
        p += r;
        n -= std::size_t(r);
    }
    return true;
}

// Reads frames until one of the type; false when the client goes or is silent too long.
bool readFrameOf(int fd, std::uint8_t wanted) {
    for (;;) {
        char head[5];
        if (!readExact(fd, head, 5))
            return false;
        const std::uint32_t len = u32(head);
        if (len < 1 || len > kMaxFrame)
            return false;
        std::string payload(len - 1, '\0');
        if (!readExact(fd, payload.data(), payload.size()))
            return false;
        if (std::uint8_t(head[4]) == wanted)
            return true;
    }
}

void sendAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0)
            return;
        p += w;
        n -= std::size_t(w);
    }
}

struct ServerScript {
    bool keepOpen;
    std::size_t chunk; // 0: all at once
    bool pause;
    bool early;
    std::string stream;
    Clock::time_point written{}; // when the last byte was handed to the socket
};

void serve(int listenFd, ServerScript& script) {
    pollfd p{listenFd, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1)
        return;
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    const timeval limit{3, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const auto writeStream = [&] {
        const std::string& s = script.stream;
        const std::size_t step = script.chunk ? script.chunk : std::max<std::size_t>(1, s.size());
        int pauses = 0;
        for (std::size_t at = 0; at < s.size(); at += step) {
            sendAll(fd, s.data() + at, std::min(step, s.size() - at));
            if (script.pause && pauses++ < 8)
                std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        script.written = Clock::now();
    };
    if (readFrameOf(fd, kHello)) {
        char welcome[9] = {5, 0, 0, 0, char(kWelcome)};
        for (int i = 0; i < 4; ++i)
            welcome[5 + i] = char((kServerHeartbeatMs >> (8 * i)) & 0xFF);
        sendAll(fd, welcome, sizeof welcome);
        if (script.early)
            writeStream();
        if (readFrameOf(fd, kMessage) && !script.early)
            writeStream();
        if (script.keepOpen) {
            char b[256];
            while (::recv(fd, b, sizeof b, 0) > 0) {
            } // until the client hangs up
        }
    }
    ::close(fd);
}

// ---- what the stream holds ----

struct Frame {
    std::string payload;
    bool valid = false; // a message header the client routes by
    MessageKind kind = MessageKind::None;
    std::uint32_t correlation = 0;
};

// The whole message frames of the stream, in order, up to its end or its first fault.
std::vector<Frame> messageFrames(const std::string& s) {
    std::vector<Frame> out;
    std::size_t pos = 0;
    while (s.size() - pos >= 4) {
        const std::uint32_t len = u32(s.data() + pos);
        if (len < 1 || len > kMaxFrame || s.size() - pos - 4 < len)
            break; // a fault, or a frame that never ends: nothing after it is read
        if (std::uint8_t(s[pos + 4]) == kMessage) {
            Frame f;
            f.payload = s.substr(pos + 5, len - 1);
            f.valid = peekHeader(f.payload.data(), f.payload.size(), f.kind, f.correlation);
            out.push_back(std::move(f));
        }
        pos += 4 + len;
    }
    return out;
}

class Recorder : public ICallbackInterface {
public:
    void OnConnected(IConnectionInterface*) override {}
    void OnClosed(IConnectionInterface*) override {}
    void OnReceived(IConnectionInterface*, int handle, const void* bytes, int length) override {
        if (!bytes || length < 0)
            std::abort();
        std::lock_guard lock(mutex);
        received.emplace_back(handle, std::string(static_cast<const char*>(bytes), std::size_t(length)));
    }
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> received;
};

// Delivered bytes against the parser: a message it takes has the kind and correlation the
// client routed it by.
void expectParsedAs(const std::string& bytes, MessageKind kind, std::uint32_t correlation) {
    EsbMessage m;
    if (m.parse(bytes.data(), bytes.size()) && (m.kind() != kind || m.Correlation() != correlation))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static int argc = 1;
    static char name[] = "bus_wait_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static int port = 0;
    static const int listenFd = listener(port);

    ServerScript script;
    script.keepOpen = (data[0] & 3) == 3;
    static constexpr std::size_t kChunks[] = {0, 1, 7, 64};
    script.chunk = kChunks[data[0] >> 1 & 3];
    script.pause = data[0] & 8;
    script.early = data[0] & 16;
    script.stream.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::thread server([&] { serve(listenFd, script); });

    Recorder recorder;
    int rc = -1;
    int handle = 0;
    std::string answer;
    Clock::time_point deadline;
    {
        auto cfg = NewConfig();
        const std::string servers = "127.0.0.1:" + std::to_string(port);
        cfg->SetStringValue("k3sdk", "servers", servers.c_str());
        cfg->SetStringValue("k3sdk", "login_name", "8001_H_1");
        cfg->SetIntValue("k3sdk", "send_queue_size", 1000);
        cfg->SetStringValue("k3sdk", "heartbeat_time", "1");
        std::unique_ptr<IConnectionInterface> client = NewConnection(*cfg);
        client->AttachCallback(&recorder);
        if (client->Connect(5000) == 0) {
            auto request = NewESBMessage();
            request->PrepareRequest(1004);
            request->GetItem(TagBody)->SetRaw("ab", 2);
            int length = 0;
            const char* bytes = request->GetBuffer(&length);
            handle = client->SendRequest(bytes, length, SendWaited);
            if (handle > 0) {
                const int waitMs = script.keepOpen ? kOpenWaitMs : kClosedWaitMs;
                const auto start = Clock::now();
                deadline = start + std::chrono::milliseconds(waitMs);
                rc = client->ReceiveAnswer(handle, answer, waitMs);
                if (Clock::now() > deadline + kLateness)
                    std::abort(); // the wait outlived its deadline
            }
        }
    } // the client closes and its thread ends here: every callback has run
    server.join();
    if (handle <= 0)
        return 0;

    const std::vector<Frame> frames = messageFrames(script.stream);
    const auto isMine = [&](const Frame& f) {
        return f.valid && f.kind == MessageKind::Answer && f.correlation == std::uint32_t(handle);
    };
    bool answerInStream = false;
    for (const Frame& f : frames)
        answerInStream = answerInStream || isMine(f);

    if (rc == 0) {
        bool found = false;
        const Frame* first = nullptr;
        for (const Frame& f : frames) {
            found = found || (isMine(f) && f.payload == answer);
            if (!first && isMine(f))
                first = &f;
        }
        if (!found)
            std::abort(); // the caller got bytes that were no answer of its in the stream
        // Two answers with one id: the first is the caller's, a later one goes to the
        // callback (unless the stream came before the request, when the first met no waiter).
        if (!script.early && first && first->payload != answer)
            std::abort();
        expectParsedAs(answer, MessageKind::Answer, std::uint32_t(handle));
    } else if (answerInStream && !script.early) {
        // The answer stood whole in the stream before any fault: only a wait that ended
        // while the machine was too slow to read it may miss it.
        const bool slow = rc == ErrAnswerTimeout && script.written + std::chrono::milliseconds(100) > deadline;
        if (!slow)
            std::abort();
    }

    // The callback's messages are frames of the stream, in order.
    std::size_t next = 0;
    for (const auto& [h, bytes] : recorder.received) {
        while (next < frames.size() && !(frames[next].valid && frames[next].payload == bytes))
            ++next;
        if (next == frames.size())
            std::abort(); // not a frame of the stream, or out of order
        const Frame& f = frames[next++];
        if (h != int(f.correlation))
            std::abort();
        expectParsedAs(bytes, f.kind, f.correlation);
        if (isMine(f) && rc != 0 && rc != ErrAnswerTimeout && !script.early)
            std::abort(); // the waiting caller's answer went to the callback instead
    }
    return 0;
}
