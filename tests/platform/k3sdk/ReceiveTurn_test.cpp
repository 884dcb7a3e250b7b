// A caller waiting for its answer on a plain link reads the socket itself. Whatever else it
// reads must still reach the callbacks on the library thread, in order and at once, and a
// wait must still end on time, on link loss and on heartbeat loss.

#include "BusFixture.h"
#include "ScriptedPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

using namespace k3sdk;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// Records the thread each callback ran on beside what RecordingCallback records.
class ThreadRecordingCallback : public RecordingCallback {
public:
    void OnReceived(IConnectionInterface* c, int handle, const void* bytes, int length) override {
        {
            std::lock_guard lock(mutex_);
            threads.push_back(std::this_thread::get_id());
        }
        RecordingCallback::OnReceived(c, handle, bytes, length);
    }
    std::vector<std::thread::id> threads;
};

constexpr int Unanswered = 2002;
constexpr int AnsweredAfterPushes = 3001;

struct WaitingCaller : ::testing::Test {
    void SetUp() override {
        server.SetHandler(1004, echoHandler());
        server.SetHandler(Unanswered, [](const RequestContext&, IESBMessage&, IESBMessage&) { return false; });
        // Three pushes, then the answer: they arrive together, ahead of the answer.
        server.SetHandler(AnsweredAfterPushes, [this](const RequestContext& ctx, IESBMessage& req, IESBMessage& ans) {
            auto push = NewESBMessage();
            for (int i = 0; i < 3; ++i) {
                push->PrepareRequest(620003);
                push->GetItem(TagPushType)->SetInt(i);
                const std::string body = rawOf(req, TagBody);
                push->GetItem(TagBody)->SetRaw(body.data(), int(body.size()));
                server.Push(ctx.connectionId, *push);
            }
            ans.GetItem(TagStatus)->SetInt(0);
            return true;
        });
        ASSERT_TRUE(server.Start()) << server.ErrorText();
    }
    std::unique_ptr<IConnectionInterface> connect(const char* heartbeat = "1") {
        return connectedClient(server.Port(), callback, heartbeat);
    }
    static int send(IConnectionInterface& c, int fn, const std::string& body, int mode) {
        const std::string bytes = request(fn, body);
        return c.SendRequest(bytes.data(), int(bytes.size()), mode);
    }
    // A wait on another thread for a request the server never answers.
    static std::future<int> waitInBackground(IConnectionInterface& c, int timeoutMs) {
        const int handle = send(c, Unanswered, "", SendWaited);
        EXPECT_GT(handle, 0);
        return std::async(std::launch::async, [&c, handle, timeoutMs] {
            std::string answer;
            return c.ReceiveAnswer(handle, answer, timeoutMs);
        });
    }

    BusServer server{ServerOptions{}};
    ThreadRecordingCallback callback;
};

long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

} // namespace

TEST_F(WaitingCaller, PushesAndUnwaitedAnswersItReadsReachTheCallbacksInOrderOnTheLibraryThreadBeforeItsAnswerReturns) {
    auto c = connect();
    constexpr int rounds = 200;
    std::vector<int> unwaited;
    for (int r = 0; r < rounds; ++r) {
        const std::string tag = std::to_string(r);
        unwaited.push_back(send(*c, 1004, tag, SendNoWait));
        const int handle = send(*c, AnsweredAfterPushes, tag, SendWaited);
        ASSERT_GT(handle, 0);
        std::string answer;
        ASSERT_EQ(c->ReceiveAnswer(handle, answer, 5000), 0) << "round " << r;
        EXPECT_EQ(int(parsed(answer)->Correlation()), handle);
        // What came before the answer was delivered when the answer returns: a caller that
        // reads a snapshot after its pushes never sees them applied after it.
        std::lock_guard lock(callback.mutex_);
        ASSERT_EQ(callback.received.size(), std::size_t(4 * (r + 1))) << "round " << r;
    }
    ASSERT_TRUE(callback.waitFor([&] { return callback.received.size() == 4 * rounds; }));
    std::lock_guard lock(callback.mutex_);
    const std::thread::id library = callback.threads.front();
    EXPECT_NE(library, std::this_thread::get_id()) << "callbacks run on the library thread, not the waiting caller's";
    for (std::size_t i = 0; i < callback.received.size(); ++i) {
        ASSERT_EQ(callback.threads[i], library) << "message " << i;
        const std::size_t round = i / 4, place = i % 4;
        auto m = parsed(callback.received[i].second);
        EXPECT_EQ(rawOf(*m, TagBody), std::to_string(round)) << "message " << i;
        if (place == 0) {
            EXPECT_TRUE(m->IsAnswer()) << "message " << i;
            EXPECT_EQ(callback.received[i].first, unwaited[round]);
        } else {
            EXPECT_TRUE(m->IsPush()) << "message " << i;
            EXPECT_EQ(m->GetItem(TagPushType)->GetInt(), int(place - 1)) << "message " << i;
        }
    }
}

TEST_F(WaitingCaller, PushDuringALongWaitArrivesAtOnceAndLinkLossEndsTheWaitAtOnce) {
    auto c = connect();
    auto wait = waitInBackground(*c, 10000);
    std::this_thread::sleep_for(100ms); // the caller is reading by now
    auto push = NewESBMessage();
    push->PrepareRequest(620003);
    ASSERT_TRUE(server.Push(server.Connections().at(0).connectionId, *push));
    EXPECT_TRUE(callback.waitFor([&] { return callback.received.size() == 1; }, 2000));
    EXPECT_EQ(wait.wait_for(0ms), std::future_status::timeout) << "the push came while the caller still waited";

    const auto dropped = Clock::now();
    ASSERT_TRUE(server.DropConnection(server.Connections().at(0).connectionId));
    ASSERT_EQ(wait.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(wait.get(), ErrLinkLost);
    EXPECT_LT(msSince(dropped), 1000);
    ASSERT_TRUE(callback.waitFor([&] { return callback.closed == 1; }));
    EXPECT_FALSE(c->GetStatus() & StatusReady);
}

TEST_F(WaitingCaller, CloseFromAnotherThreadEndsTheReadingWaitAtOnce) {
    auto c = connect();
    auto wait = waitInBackground(*c, 10000);
    std::this_thread::sleep_for(100ms);
    const auto closing = Clock::now();
    EXPECT_EQ(c->Close(), 0);
    ASSERT_EQ(wait.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(wait.get(), ErrLinkLost);
    EXPECT_LT(msSince(closing), 1000);
    ASSERT_TRUE(callback.waitFor([&] { return callback.closed == 1; }));
    // The link comes back and carries waited requests again.
    ASSERT_EQ(c->Connect(5000), 0);
    const int handle = send(*c, 1004, "again", SendWaited);
    std::string answer;
    ASSERT_EQ(c->ReceiveAnswer(handle, answer, 5000), 0);
    EXPECT_EQ(rawOf(*parsed(answer), TagBody), "again");
}

TEST_F(WaitingCaller, HeartbeatsItReadsKeepTheLinkAndTheirLossEndsTheWait) {
    auto c = connect("0.2");
    // Seven intervals of a wait in which only the waiting caller reads the heartbeats.
    auto kept = waitInBackground(*c, 1400);
    EXPECT_EQ(kept.get(), ErrAnswerTimeout);
    EXPECT_EQ(callback.closedCount(), 0);
    EXPECT_TRUE(c->GetStatus() & StatusReady);

    auto lost = waitInBackground(*c, 10000);
    const auto paused = Clock::now();
    server.SetHeartbeatsPaused(true);
    ASSERT_EQ(lost.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(lost.get(), ErrLinkLost);
    EXPECT_LT(msSince(paused), 2500) << "the loss shows within three intervals, not at the wait's end";
    ASSERT_TRUE(callback.waitFor([&] { return callback.closed == 1; })); // called after the waiters fail
}

TEST_F(WaitingCaller, ATimedOutReaderLeavesTheSocketToTheOthers) {
    auto c = connect();
    const auto start = Clock::now();
    auto slow = waitInBackground(*c, 300);
    std::vector<std::thread> others;
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t)
        others.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                const std::string body = std::to_string(t) + "/" + std::to_string(i);
                const int handle = send(*c, 1004, body, SendWaited);
                std::string answer;
                if (handle > 0 && c->ReceiveAnswer(handle, answer, 5000) == 0 &&
                    rawOf(*parsed(answer), TagBody) == body)
                    ++good;
            }
        });
    EXPECT_EQ(slow.get(), ErrAnswerTimeout);
    EXPECT_LT(msSince(start), 2000) << "a wait ends at its time-out even while others read";
    for (auto& t : others)
        t.join();
    EXPECT_EQ(good.load(), 400);
    // The socket is still read once nobody waits.
    const int handle = send(*c, 1004, "last", SendNoWait);
    ASSERT_TRUE(callback.waitFor([&] { return callback.received.size() == 1; }));
    EXPECT_EQ(callback.received[0].first, handle);
}

// A peer that breaks the framing while a caller reads: the link closes as when the library
// thread reads the bad frame, after the messages before it were delivered.
TEST(WaitingCallerAndABadPeer, BadFrameReadByTheWaitingCallerClosesTheLinkAfterWhatCameBefore) {
    constexpr std::uint8_t kMessage = 7, kWelcome = 4;
    ScriptedPeer peer({[](int fd) {
        std::uint8_t type = 0;
        QByteArray payload;
        if (!ScriptedPeer::readFrame(fd, type, payload)) // Hello
            return;
        ScriptedPeer::writeFrame(fd, kWelcome, QByteArray("\xE8\x03\x00\x00", 4)); // 1000 ms heartbeats
        if (!ScriptedPeer::readFrame(fd, type, payload)) // the waited request
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the caller is reading by now
        auto push = NewESBMessage();
        push->PrepareRequest(620003);
        int len = 0;
        const char* bytes = push->GetBuffer(&len);
        QByteArray message(bytes, len);
        message[2] = 3; // a push
        ScriptedPeer::writeFrame(fd, kMessage, message);
        const char zeroLength[4] = {0, 0, 0, 0};
        ::send(fd, zeroLength, sizeof zeroLength, MSG_NOSIGNAL);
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
    std::string answer;
    const auto start = Clock::now();
    EXPECT_EQ(c->ReceiveAnswer(handle, answer, 10000), ErrLinkLost);
    EXPECT_LT(msSince(start), 2000);
    ASSERT_TRUE(callback.waitFor([&] { return callback.closed == 1; }));
    ASSERT_EQ(callback.receivedCount(), 1u) << "the push before the bad frame is delivered";
    EXPECT_TRUE(parsed(callback.received[0].second)->IsPush());
}

// The library thread leaves the socket for a moment to a caller that has just sent a waited
// request; a caller that never waits must not hold the pushes back beyond that moment.
TEST_F(WaitingCaller, PushesStillArriveWhenTheWaitedRequestIsNeverWaitedFor) {
    auto c = connect();
    const int id = server.Connections().at(0).connectionId;
    auto push = NewESBMessage();
    for (int i = 0; i < 20; ++i) {
        ASSERT_GT(send(*c, Unanswered, "", SendWaited), 0);
        push->PrepareRequest(620003);
        push->GetItem(TagPushType)->SetInt(i);
        ASSERT_TRUE(server.Push(id, *push));
        ASSERT_TRUE(callback.waitFor([&] { return callback.received.size() == std::size_t(i + 1); }, 1000))
            << "push " << i;
    }
}

// Callers that wait one after another leave the library thread's watch muted between their
// waits; pushes that nobody reads then, during the run and after its last wait, still reach
// the callbacks, in order, without another wait to carry them.
TEST_F(WaitingCaller, PushesBetweenAndAfterARunOfWaitsArriveWithoutAnotherWait) {
    auto c = connect();
    const int id = server.Connections().at(0).connectionId;
    std::atomic<bool> running{true};
    std::atomic<int> pushed{0};
    std::thread pusher([&] {
        auto push = NewESBMessage();
        while (running) {
            push->PrepareRequest(620003);
            push->GetItem(TagPushType)->SetInt(pushed);
            if (server.Push(id, *push))
                ++pushed;
            std::this_thread::sleep_for(300us);
        }
    });
    std::string answer;
    for (int i = 0; i < 300; ++i) {
        const int handle = send(*c, 1004, "x", SendWaited);
        ASSERT_GT(handle, 0);
        ASSERT_EQ(c->ReceiveAnswer(handle, answer, 5000), 0) << "wait " << i;
    }
    running = false;
    pusher.join();
    ASSERT_TRUE(callback.waitFor([&] { return callback.received.size() == std::size_t(pushed.load()); }, 2000))
        << callback.receivedCount() << " of " << pushed.load();
    // One more, long after the last wait.
    std::this_thread::sleep_for(20ms);
    auto push = NewESBMessage();
    push->PrepareRequest(620003);
    push->GetItem(TagPushType)->SetInt(pushed);
    ASSERT_TRUE(server.Push(id, *push));
    ASSERT_TRUE(callback.waitFor([&] { return callback.received.size() == std::size_t(pushed.load() + 1); }, 1000));
    std::lock_guard lock(callback.mutex_);
    for (std::size_t i = 0; i < callback.received.size(); ++i)
        EXPECT_EQ(parsed(callback.received[i].second)->GetItem(TagPushType)->GetInt(), int(i));
}

// A long wait sleeps in the socket's receive a slice at a time and a short one, or the end of
// a long one, polls: either way the time-out is neither early nor much late.
TEST_F(WaitingCaller, AWaitEndsAtItsTimeOutWhetherItSleepsInSlicesOrPolls) {
    auto c = connect();
    for (const int timeoutMs : {30, 120, 260}) {
        SCOPED_TRACE(timeoutMs);
        const int handle = send(*c, Unanswered, "", SendWaited);
        ASSERT_GT(handle, 0);
        std::string answer;
        const auto start = Clock::now();
        EXPECT_EQ(c->ReceiveAnswer(handle, answer, timeoutMs), ErrAnswerTimeout);
        EXPECT_GE(msSince(start), timeoutMs);
        EXPECT_LT(msSince(start), timeoutMs + 500);
    }
    // The link still carries waited requests afterwards.
    const int handle = send(*c, 1004, "after", SendWaited);
    std::string answer;
    ASSERT_EQ(c->ReceiveAnswer(handle, answer, 5000), 0);
    EXPECT_EQ(rawOf(*parsed(answer), TagBody), "after");
}
