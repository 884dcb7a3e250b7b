// The server reads a plain link's descriptor itself once the handshake is done. Whatever way
// the client's bytes are cut, every request is answered once and in order, answers and
// pushes keep the order they were made in even when the client does not read for a while,
// and the link's end (by the client, by a bad frame, by silence, by a handler) is seen at once.

#include "BusFixture.h"
#include "ScriptedPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <netinet/tcp.h>
#include <poll.h>
#include <thread>

using namespace k3sdk;
using namespace std::chrono_literals;

namespace {

constexpr std::uint8_t kHello = 1, kWelcome = 4, kHeartbeat = 6, kMessage = 7;

QByteArray framed(std::uint8_t type, const std::string& payload) {
    const std::uint32_t len = std::uint32_t(payload.size() + 1);
    QByteArray f;
    for (int i = 0; i < 4; ++i)
        f.append(char((len >> (8 * i)) & 0xFF));
    f.append(char(type));
    f.append(payload.data(), qsizetype(payload.size()));
    return f;
}

std::string helloPayload(std::uint32_t heartbeatMs) {
    const std::string login = "8001_H_1";
    std::string p;
    p += char(1); // version 1
    p += char(0);
    for (int i = 0; i < 4; ++i)
        p += char((heartbeatMs >> (8 * i)) & 0xFF);
    p += char(0); // plain
    p += char(login.size());
    p += char(0);
    return p + login;
}

// A blocking client on the bus's frames, so that bytes can be cut where a test wants them.
class RawClient {
public:
    explicit RawClient(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(std::uint16_t(port));
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        timeval tv{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~RawClient() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool connected() const { return connected_; }
    int fd() const { return fd_; }

    // Sends the bytes in pieces cut at the offsets (each piece on its own after a pause, so
    // the server reads them apart).
    void send(const QByteArray& bytes, const std::vector<qsizetype>& cuts = {}) {
        qsizetype from = 0;
        for (qsizetype cut : cuts) {
            sendAll(bytes.sliced(from, cut - from));
            from = cut;
            std::this_thread::sleep_for(5ms);
        }
        sendAll(bytes.sliced(from));
    }
    bool handshake(std::uint32_t heartbeatMs = 60000) {
        send(framed(kHello, helloPayload(heartbeatMs)));
        return readFrameOfType(kWelcome);
    }
    // The next message frame, skipping heartbeats.
    bool readMessage(std::string& message) {
        QByteArray payload;
        std::uint8_t type = 0;
        do {
            if (!ScriptedPeer::readFrame(fd_, type, payload))
                return false;
        } while (type == kHeartbeat);
        message.assign(payload.constData(), std::size_t(payload.size()));
        return type == kMessage;
    }
    bool readFrameOfType(std::uint8_t wanted) {
        QByteArray payload;
        std::uint8_t type = 0;
        return ScriptedPeer::readFrame(fd_, type, payload) && type == wanted;
    }
    // True when the server ends the connection within the time (what arrives before is skipped).
    bool endedWithin(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        char b[4096];
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            if (::recv(fd_, b, sizeof b, MSG_DONTWAIT) <= 0)
                return true;
        }
        return false;
    }

private:
    void sendAll(const QByteArray& bytes) {
        qsizetype at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.constData() + at, std::size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            at += n;
        }
    }

    int fd_ = -1;
    bool connected_ = false;
};

QByteArray requestFrame(const std::string& body, int functionNo = 1004) {
    return framed(kMessage, request(functionNo, body));
}

struct ServerReadsItself : ::testing::Test {
    void SetUp() override {
        server.SetHandler(1004, [this](const RequestContext& ctx, IESBMessage& req, IESBMessage& ans) {
            ++handled;
            return echoHandler()(ctx, req, ans);
        });
        server.SetConnectionClosed([this](const RequestContext&) {
            std::lock_guard lock(mutex);
            ++closed;
            cv.notify_all();
        });
        ASSERT_TRUE(server.Start()) << server.ErrorText();
    }
    bool closedWithin(int count, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, limit, [&] { return closed >= count; });
    }

    // Returns once the server thread has finished what it was doing (a call it runs in turn).
    void serverThreadBarrier() { server.DropConnection(-1); }

    BusServer server{ServerOptions{}};
    std::atomic<int> handled{0};
    std::mutex mutex;
    std::condition_variable cv;
    int closed = 0;
};

} // namespace

TEST_F(ServerReadsItself, RequestsCutAnywhereOrSentWithTheHelloAreAnsweredOnceAndInOrder) {
    const std::string big(300 * 1024, 'b'); // more than one read of the server's
    const QByteArray one = requestFrame("first");
    const QByteArray two = requestFrame("second");
    struct Case {
        const char* name;
        bool withHello; // the requests leave with the Hello, before the Welcome came back
        QByteArray bytes;
        std::vector<qsizetype> cuts;
        std::vector<std::string> bodies;
    };
    const std::vector<Case> cases = {
        {"two requests in one write", false, one + two, {}, {"first", "second"}},
        {"with the hello", true, one + two, {}, {"first", "second"}},
        {"cut in the length", false, one + two, {2}, {"first", "second"}},
        {"cut after the length and inside the message", false, one + two, {4, 5, 20}, {"first", "second"}},
        {"cut inside the second frame's head", false, one + two, {one.size() + 3}, {"first", "second"}},
        {"a request larger than a read", false, requestFrame(big) + one, {1000}, {big, "first"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(server.Port());
        ASSERT_TRUE(client.connected());
        if (c.withHello) {
            client.send(framed(kHello, helloPayload(60000)) + c.bytes);
            ASSERT_TRUE(client.readFrameOfType(kWelcome));
        } else {
            ASSERT_TRUE(client.handshake());
            client.send(c.bytes, c.cuts);
        }
        for (const std::string& body : c.bodies) {
            std::string answer;
            ASSERT_TRUE(client.readMessage(answer));
            auto m = parsed(answer);
            EXPECT_TRUE(m->IsAnswer());
            EXPECT_EQ(rawOf(*m, TagBody), body);
        }
        pollfd p{client.fd(), POLLIN, 0};
        EXPECT_EQ(::poll(&p, 1, 100), 0) << "nothing more than one answer per request";
    }
}

// Answers the socket cannot take at once wait in order, and pushes made afterwards from
// another thread come after them, however long the client leaves them unread.
TEST_F(ServerReadsItself, AnswersAndPushesKeepTheirOrderWhileTheClientDoesNotRead) {
    RawClient client(server.Port());
    ASSERT_TRUE(client.handshake());
    const std::string big(2 * 1024 * 1024, 'a');
    client.send(requestFrame(big) + requestFrame(big) + requestFrame("small"));
    // The server has answered into a full socket before anything is pushed.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (handled < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(handled.load(), 3);
    serverThreadBarrier();
    const int id = server.Connections().at(0).connectionId;
    std::thread pusher([&] {
        auto push = NewESBMessage();
        for (int i = 0; i < 3; ++i) {
            push->PrepareRequest(620003);
            push->GetItem(TagPushType)->SetInt(i);
            server.Push(id, *push);
        }
    });
    pusher.join();
    std::vector<std::string> bodies;
    std::vector<int> pushes;
    for (int i = 0; i < 6; ++i) {
        std::string message;
        ASSERT_TRUE(client.readMessage(message)) << i;
        auto m = parsed(message);
        if (m->IsPush())
            pushes.push_back(m->GetItem(TagPushType)->GetInt());
        else
            bodies.push_back(rawOf(*m, TagBody));
        EXPECT_EQ(m->IsPush(), i >= 3) << "pushes come after the answers made before them";
    }
    EXPECT_EQ(bodies, (std::vector<std::string>{big, big, "small"}));
    EXPECT_EQ(pushes, (std::vector<int>{0, 1, 2}));
}

TEST_F(ServerReadsItself, TheLinksEndIsSeenAtOnceWhoeverEndsIt) {
    server.SetHandler(1005, [this](const RequestContext& ctx, IESBMessage&, IESBMessage&) {
        server.DropConnection(ctx.connectionId); // from inside its own request
        return true;
    });
    struct Case {
        const char* name;
        std::uint32_t heartbeatMs;
        std::function<void(RawClient&)> end;
    };
    const char zeroLength[5] = {0, 0, 0, 0, 7};
    const char tooLong[5] = {char(0xFF), char(0xFF), char(0xFF), char(0x7F), 7};
    const std::vector<Case> cases = {
        {"the client hangs up", 60000, [](RawClient& c) { ::shutdown(c.fd(), SHUT_WR); }},
        {"a frame of no length", 60000, [&](RawClient& c) { c.send(QByteArray(zeroLength, 5)); }},
        {"a frame longer than allowed", 60000, [&](RawClient& c) { c.send(QByteArray(tooLong, 5)); }},
        {"a request after a bad frame is not answered", 60000,
         [&](RawClient& c) { c.send(QByteArray(zeroLength, 5) + requestFrame("late")); }},
        {"the client falls silent", 40, [](RawClient&) {}},
        {"a handler drops its own connection", 60000, [](RawClient& c) { c.send(requestFrame("x", 1005)); }},
        {"the server drops it", 60000, [this](RawClient&) { server.DropConnection(server.Connections().at(0).connectionId); }},
    };
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(server.Port());
        ASSERT_TRUE(client.handshake(c.heartbeatMs));
        ASSERT_EQ(server.Connections().size(), 1u);
        const auto start = std::chrono::steady_clock::now();
        c.end(client);
        EXPECT_TRUE(closedWithin(++count, 3s)) << "the closed event";
        EXPECT_TRUE(client.endedWithin(3s)) << "the server's side of the link";
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
        EXPECT_TRUE(server.Connections().empty());
    }
}

// The server's heartbeats keep going on a link it reads itself, and a client that keeps
// sending its own stays connected.
TEST_F(ServerReadsItself, HeartbeatsGoOutAndKeepTheLink) {
    RawClient client(server.Port());
    ASSERT_TRUE(client.handshake(30));
    int heartbeats = 0;
    const auto until = std::chrono::steady_clock::now() + 400ms;
    while (std::chrono::steady_clock::now() < until) {
        client.send(framed(kHeartbeat, {}));
        pollfd p{client.fd(), POLLIN, 0};
        if (::poll(&p, 1, 10) > 0 && client.readFrameOfType(kHeartbeat))
            ++heartbeats;
    }
    EXPECT_GE(heartbeats, 3);
    EXPECT_EQ(server.Connections().size(), 1u);
    client.send(requestFrame("still here"));
    std::string answer;
    ASSERT_TRUE(client.readMessage(answer));
    EXPECT_EQ(rawOf(*parsed(answer), TagBody), "still here");
}
