/*
 * Runs client connections against a bus server in the same process, over loopback TCP. A request
 * goes out through SendRequest, which returns a positive handle, or 0 on refusal. Depending on the
 * send mode, its answer is fetched with ReceiveAnswer for that handle or arrives through
 * OnReceived. Callbacks come from the library's thread, so the tests wait on the callback object
 * before they check what arrived. Some tests put a proxy or a silent socket in the way, to fill
 * the buffers or to let the connect time out.
 */
#include "BusFixture.h"
#include "LoopbackProxy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>

using namespace k3sdk;

namespace {

struct Loopback : ::testing::Test {
    void SetUp() override {
        server.SetHandler(1004, echoHandler());
        ASSERT_TRUE(server.Start()) << server.ErrorText();
    }
    std::unique_ptr<IConnectionInterface> connect(const char* heartbeat = "1") {
        return connectedClient(server.Port(), callback, heartbeat);
    }
    // Returns 0 if the send was refused; GetLastErrorCode then tells why. A marker of 0 leaves the
    // marker field out of the request.
    int send(IConnectionInterface& c, int fn, const std::string& body, int mode, int marker = 0) {
        const std::string bytes = request(fn, body, marker);
        return c.SendRequest(bytes.data(), int(bytes.size()), mode);
    }

    BusServer server{ServerOptions{}};
    // Connections made in a test body are destroyed before the fixture's members, so the callback
    // outlives the clients that were given its address.
    RecordingCallback callback;
};

} // namespace

TEST_F(Loopback, WaitedRequestGetsItsAnswerWithCorrelationFunctionAndMarker) {
    auto c = connect();
    EXPECT_EQ(callback.connectedCount(), 1);
    EXPECT_TRUE(c->GetStatus() & StatusReady);
    const int handle = send(*c, 1004, "order", SendWaited, -999988);
    ASSERT_GT(handle, 0);
    std::string answer;
    ASSERT_EQ(c->ReceiveAnswer(handle, answer, 5000), 0);
    auto m = parsed(answer);
    EXPECT_TRUE(m->IsAnswer());
    // The handle returned by the send is also the correlation number that the answer carries.
    EXPECT_EQ(int(m->Correlation()), handle);
    EXPECT_EQ(m->GetItem(TagFunction)->GetInt(), 1004);
    EXPECT_EQ(m->GetItem(TagRouteMarker)->GetInt(), -999988);
    EXPECT_EQ(rawOf(*m, TagBody), "order");
    // The echo handler fills this field with the login name of the connection, so it shows that
    // the server linked the request to the right client.
    EXPECT_STREQ(m->GetItem(TagErrorText)->GetString(), "8001_H_1");
    EXPECT_EQ(callback.receivedCount(), 0u) << "a waited answer never reaches OnReceived";
}

TEST_F(Loopback, AnswerNotWaitedForArrivesThroughOnReceived) {
    auto c = connect();
    const int handle = send(*c, 1004, "q", SendNoWait);
    ASSERT_GT(handle, 0);
    ASSERT_TRUE(callback.waitFor([&] { return callback.received.size() == 1; }));
    EXPECT_EQ(callback.received[0].first, handle);
    EXPECT_EQ(rawOf(*parsed(callback.received[0].second), TagBody), "q");
}

TEST_F(Loopback, FunctionWithoutHandlerIsAnsweredNotForwarded) {
    auto c = connect();
    const int handle = send(*c, 4242, "", SendWaited);
    std::string answer;
    ASSERT_EQ(c->ReceiveAnswer(handle, answer, 5000), 0);
    // Status 1 comes from the server itself, as 4242 has no handler; the echo handler would have
    // set 0.
    EXPECT_EQ(parsed(answer)->GetItem(TagStatus)->GetInt(), 1);
}

TEST_F(Loopback, LateAnswerAfterTheWaitTimedOutIsDropped) {
    std::mutex m;
    std::unique_ptr<IESBMessage> held;
    int heldConnection = 0;
    // Copies the prepared answer by serializing and parsing it again, so that it can be sent after
    // the handler has returned. Returning false keeps the server from sending it now. The mutex is
    // needed because the handler runs on another thread than the test.
    server.SetHandler(2001, [&](const RequestContext& ctx, IESBMessage&, IESBMessage& ans) {
        std::lock_guard lock(m);
        int len = 0;
        const char* b = ans.GetBuffer(&len);
        held = NewESBMessage();
        held->ParseBuffer(b, len);
        heldConnection = ctx.connectionId;
        return false; // answered later, by hand
    });
    auto c = connect();
    const int handle = send(*c, 2001, "slow", SendWaited);
    std::string answer;
    EXPECT_EQ(c->ReceiveAnswer(handle, answer, 200), ErrAnswerTimeout);
    {
        std::lock_guard lock(m);
        ASSERT_TRUE(held);
        // The wait has already given up after 200 ms, so this answer belongs to a handle that
        // nobody waits for.
        server.Send(heldConnection, *held);
    }
    // An answer sent after the late one arrives; the late one never shows up.
    const int next = send(*c, 1004, "after", SendNoWait);
    ASSERT_TRUE(callback.waitFor([&] { return !callback.received.empty(); }));
    // waitFor is content with the first arrival. The pause gives a wrongly delivered late answer
    // time to show up before the count is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(callback.receivedCount(), 1u);
    EXPECT_EQ(callback.received[0].first, next);
    // The timeout used up the handle, so asking again gives ErrBadHandle and not a second timeout.
    EXPECT_EQ(c->ReceiveAnswer(handle, answer, 10), ErrBadHandle);
}

TEST_F(Loopback, ServerProbeIsAnsweredWithTheLoginNameAndPushesArrive) {
    // Set before connecting, because the library's thread reads onMessage without a lock. The
    // probe is turned into its own answer and sent back from inside the callback; this needs the
    // origin field to be present and 0.
    callback.onMessage = [](IConnectionInterface* conn, const std::string& bytes) {
        auto m = parsed(bytes);
        if (m->GetItem(TagFunction)->GetInt() == ProbeFunction && m->IsRequest() &&
            m->GetItem(TagOrigin)->IsPresent() && m->GetItem(TagOrigin)->GetInt() == 0) {
            m->ChangeToAnswer();
            m->GetItem(TagLoginName)->SetString("8001_H_push");
            int len = 0;
            const char* b = m->GetBuffer(&len);
            conn->SendRequest(b, len, SendNoWait);
        }
    };
    auto c = connect();
    auto conns = server.Connections();
    ASSERT_EQ(conns.size(), 1u);
    // This name comes from the client's configuration. The probe's answer carries a different one,
    // 8001_H_push, so the two cannot be confused.
    EXPECT_EQ(conns[0].loginName, "8001_H_1");

    std::promise<std::string> probeAnswer;
    ASSERT_TRUE(server.SendProbe(conns[0].connectionId, [&](const RequestContext&, IESBMessage& answer) {
        probeAnswer.set_value(answer.GetItem(TagLoginName)->GetString());
    }));
    auto f = probeAnswer.get_future();
    ASSERT_EQ(f.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(f.get(), "8001_H_push");

    auto push = NewESBMessage();
    push->PrepareRequest(620003);
    push->GetItem(TagPushType)->SetInt(16);
    push->GetItem(TagBody)->SetRaw(std::string(308, 'h').data(), 308);
    ASSERT_TRUE(server.Push(conns[0].connectionId, *push));
    // The probe was recorded as message 0 and the push follows it, so two messages are awaited and
    // the push is read at index 1.
    ASSERT_TRUE(callback.waitFor([&] { return callback.received.size() == 2; }));
    auto got = parsed(callback.received[1].second);
    EXPECT_TRUE(got->IsPush());
    EXPECT_EQ(got->GetItem(TagPushType)->GetInt(), 16);
    EXPECT_EQ(rawOf(*got, TagBody), std::string(308, 'h'));
}

TEST_F(Loopback, ServerShutdownClosesTheLinkOnceAndFailsTheWaiter) {
    // A handler that returns false sends no answer, so the waiter can only be released by the loss
    // of the link or by its timeout.
    server.SetHandler(2002, [](const RequestContext&, IESBMessage&, IESBMessage&) { return false; });
    auto c = connect();
    const int handle = send(*c, 2002, "", SendWaited);
    // The delay of 100 ms lets ReceiveAnswer start waiting first. The wait must then end with
    // ErrLinkLost, not run on to its limit of 5000 ms.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        server.Stop();
    });
    std::string answer;
    EXPECT_EQ(c->ReceiveAnswer(handle, answer, 5000), ErrLinkLost);
    stopper.join();
    ASSERT_TRUE(callback.waitFor([&] { return callback.closed == 1; }));
    EXPECT_FALSE(c->GetStatus() & StatusReady);
    EXPECT_EQ(send(*c, 1004, "", SendNoWait), 0);
    EXPECT_EQ(c->GetLastErrorCode(), ErrNotConnected);
    // Leaves time for a second OnClosed to be counted, if one were made.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(callback.closedCount(), 1);
}

TEST_F(Loopback, HeartbeatsKeepTheLinkAndTheirLossClosesIt) {
    auto c = connect("0.2");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000)); // five intervals, kept alive
    EXPECT_EQ(callback.closedCount(), 0);
    // The test changes nothing else on the link from here on, so the close that follows must come
    // from the missing heartbeats.
    server.SetHeartbeatsPaused(true);
    ASSERT_TRUE(callback.waitFor([&] { return callback.closed == 1; }, 5000));
    EXPECT_FALSE(c->GetStatus() & StatusReady);
}

TEST_F(Loopback, FailedConnectCallsNoCallback) {
    // Starting and stopping a server yields a port number that was just usable and now has no
    // listener behind it.
    BusServer gone{ServerOptions{}};
    ASSERT_TRUE(gone.Start());
    const int port = gone.Port();
    gone.Stop();
    auto cfg = busConfig(port);
    auto c = NewConnection(*cfg);
    c->AttachCallback(&callback);
    c->AttachCallback(&callback); // the same callback again is accepted
    EXPECT_EQ(c->Connect(2000), ErrConnectFailed);
    EXPECT_EQ(c->GetLastErrorCode(), ErrConnectFailed);
    EXPECT_NE(std::string(c->GetErrorText(ErrConnectFailed)), "");
    // The connection is destroyed before the counts are read, so that a callback made by its
    // teardown would be seen too.
    c.reset();
    EXPECT_EQ(callback.connectedCount(), 0);
    EXPECT_EQ(callback.closedCount(), 0);
}

TEST_F(Loopback, SilentServerTimesOutTheConnectWithoutCallbacks) {
    // A socket that accepts the TCP connection (backlog) but never answers the handshake.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 from the zeroed address, which lets the system choose a free one;
    // getsockname reads it back for the configuration.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    auto cfg = busConfig(ntohs(a.sin_port));
    auto c = NewConnection(*cfg);
    c->AttachCallback(&callback);
    EXPECT_EQ(c->Connect(300), ErrConnectTimeout);
    EXPECT_FALSE(c->GetStatus() & StatusReady);
    c.reset();
    ::close(fd);
    EXPECT_EQ(callback.connectedCount() + callback.closedCount(), 0);
}

TEST_F(Loopback, MissingServerIsABadConfiguration) {
    auto cfg = NewConfig();
    auto c = NewConnection(*cfg);
    // An empty configuration names no server. This has its own error, apart from ErrConnectFailed
    // for a server that cannot be reached.
    EXPECT_EQ(c->Connect(1000), ErrBadConfig);
}

TEST_F(Loopback, ReconnectsAfterCloseAndAfterADroppedLink) {
    auto c = connect();
    c->Close();
    // Read without waiting: OnClosed must have run by the time Close returns. The link dropped by
    // the server below is noticed on another thread and needs waitFor.
    EXPECT_EQ(callback.closedCount(), 1);
    EXPECT_FALSE(c->GetStatus() & StatusReady);
    ASSERT_EQ(c->Connect(5000), 0);
    ASSERT_TRUE(server.DropConnection(server.Connections().at(0).connectionId));
    ASSERT_TRUE(callback.waitFor([&] { return callback.closed == 2; }));
    ASSERT_EQ(c->Connect(5000), 0);
    // The three are the connect in the helper, the one after Close and the one after the dropped
    // link.
    EXPECT_EQ(callback.connectedCount(), 3);
    const int handle = send(*c, 1004, "again", SendWaited);
    std::string answer;
    ASSERT_EQ(c->ReceiveAnswer(handle, answer, 5000), 0);
    EXPECT_EQ(rawOf(*parsed(answer), TagBody), "again");
}

TEST_F(Loopback, ConcurrentSendersGetTheirOwnAnswers) {
    auto c = connect();
    // 8 threads with 200 requests each make 1600. Odd i waits for its answer and even i does not,
    // so 800 answers must come through OnReceived and the other 800 must not.
    constexpr int threads = 8, perThread = 200;
    std::atomic<int> good{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                const std::string body = std::to_string(t) + "/" + std::to_string(i);
                const int handle = send(*c, 1004, body, i % 2 ? SendWaited : SendNoWait);
                if (handle <= 0)
                    continue;
                if (i % 2 == 0) {
                    ++good; // checked through OnReceived below
                    continue;
                }
                std::string answer;
                // The body names thread and request, such as 3/17, so an answer meant for another
                // sender would not compare equal.
                if (c->ReceiveAnswer(handle, answer, 5000) == 0 && rawOf(*parsed(answer), TagBody) == body)
                    ++good;
            }
        });
    for (auto& t : pool)
        t.join();
    EXPECT_EQ(good.load(), threads * perThread);
    ASSERT_TRUE(callback.waitFor([&] { return callback.received.size() == threads * perThread / 2; }));
    // The set drops duplicates: 800 different handles mean that no two of these requests shared
    // one and that no answer was delivered twice.
    std::set<int> handles;
    for (const auto& [h, bytes] : callback.received)
        handles.insert(h);
    EXPECT_EQ(handles.size(), std::size_t(threads * perThread / 2));
}

TEST_F(Loopback, FullSendQueueRefusesTheSend) {
    LoopbackProxy proxy(LoopbackProxy::Kind::Socks5);
    auto cfg = busConfig(server.Port());
    // Lowers the limit from the 1000 of busConfig to 3, so the queue fills soon after the socket
    // buffers do.
    cfg->SetIntValue("k3sdk", "send_queue_size", 3);
    cfg->SetStringValue("proxy", "proxy_type", "socks5");
    cfg->SetStringValue("proxy", "ip", "127.0.0.1");
    cfg->SetIntValue("proxy", "port", proxy.port());
    auto c = NewConnection(*cfg);
    c->AttachCallback(&callback);
    ASSERT_EQ(c->Connect(5000), 0);
    proxy.setPaused(true); // the peer stops reading: socket buffers fill, then the queue
    const std::string big(1 << 20, 'x');
    int sent = 0;
    // Each body is 1 MiB, so the loop is bounded at about 200 MiB. It has to leave early, through
    // a send that returns 0.
    for (; sent < 200; ++sent) {
        if (send(*c, 1004, big, SendNoWait) == 0)
            break;
        // Gives the library's thread time to work on the queue between sends, so that a refusal
        // comes from the stalled peer and not from a fast loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_LT(sent, 200);
    EXPECT_EQ(c->GetLastErrorCode(), ErrQueueFull);
    proxy.setPaused(false);
}

// A caller writes its request to the socket itself; when the socket is full the rest goes
// through the library thread's queue, and every frame after it must wait its turn.
TEST_F(Loopback, RequestsThatFillTheSocketArriveWholeAndInOrderOnceThePeerReads) {
    LoopbackProxy proxy(LoopbackProxy::Kind::Socks4);
    auto cfg = busConfig(server.Port());
    cfg->SetStringValue("proxy", "proxy_type", "socks4");
    cfg->SetStringValue("proxy", "ip", "127.0.0.1");
    cfg->SetIntValue("proxy", "port", proxy.port());
    auto c = NewConnection(*cfg);
    c->AttachCallback(&callback);
    ASSERT_EQ(c->Connect(5000), 0) << c->GetErrorText(c->GetLastErrorCode());
    proxy.setPaused(true);
    constexpr int count = 60;
    // Every third body has 7 bytes and the others 300000, about 12 MB in all. Small frames thus
    // follow large ones and would arrive too early if they were written past the queue. The
    // content follows from i alone, so the check can rebuild it.
    auto bodyOf = [](int i) { return std::string(std::size_t(i % 3 == 0 ? 7 : 300000), char('a' + i % 26)); };
    std::vector<int> handles;
    for (int i = 0; i < count; ++i) {
        handles.push_back(send(*c, 1004, bodyOf(i), SendNoWait));
        // The limit of 1000 set by busConfig leaves room for all 60 frames, so none may be refused
        // while the peer is paused.
        ASSERT_GT(handles.back(), 0) << c->GetErrorText(c->GetLastErrorCode());
    }
    proxy.setPaused(false);
    // A waited request from another thread queues behind them and still gets its own answer.
    std::string answer;
    auto waited = std::async(std::launch::async, [&] {
        const int h = send(*c, 1004, "last", SendWaited);
        return h > 0 ? c->ReceiveAnswer(h, answer, 20000) : -1;
    });
    ASSERT_EQ(waited.get(), 0);
    EXPECT_EQ(rawOf(*parsed(answer), TagBody), "last");
    ASSERT_TRUE(callback.waitFor([&] { return callback.received.size() == count; }, 20000));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(callback.received[std::size_t(i)].first, handles[std::size_t(i)]);
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print bodies of up to 300000 bytes
        // on a mismatch.
        EXPECT_TRUE(rawOf(*parsed(callback.received[std::size_t(i)].second), TagBody) == bodyOf(i));
    }
}

// The server writes what other threads send in batches; a probe sent after pushes must
// still follow them.
TEST_F(Loopback, PushesFromAnotherThreadKeepTheirOrderAroundAProbe) {
    auto c = connect();
    const int id = server.Connections().at(0).connectionId;
    constexpr int half = 2000;
    auto push = NewESBMessage();
    for (int i = 0; i < 2 * half; ++i) {
        push->PrepareRequest(620003);
        // The push type serves as a running number, which the loop at the end compares with the
        // order of arrival.
        push->GetItem(TagPushType)->SetInt(i);
        ASSERT_TRUE(server.Push(id, *push));
        if (i == half - 1) {
            ASSERT_TRUE(server.SendProbe(id, [](const RequestContext&, IESBMessage&) {}));
        }
    }
    ASSERT_TRUE(callback.waitFor([&] { return callback.received.size() == 2 * half + 1; }));
    int next = 0;
    for (std::size_t i = 0; i < callback.received.size(); ++i) {
        auto m = parsed(callback.received[i].second);
        // The probe is sent right after push 1999, so exactly 2000 pushes, numbered 0 to 1999,
        // must have arrived before it.
        if (m->GetItem(TagFunction)->GetInt() == ProbeFunction) {
            EXPECT_EQ(next, half) << "the probe overtook or fell behind pushes";
            continue;
        }
        ASSERT_EQ(m->GetItem(TagPushType)->GetInt(), next++);
    }
}

// The client takes a burst from its socket in bounded steps: messages larger than a step,
// and bursts of many, must still arrive whole and in order.
TEST_F(Loopback, PushesLargerThanOneReadStepArriveWholeAndInOrder) {
    auto c = connect();
    const int id = server.Connections().at(0).connectionId;
    // Three sizes lie at 64 KiB and one byte to either side, where a slip in the buffer arithmetic
    // would show. The bodies of 7 and 308 bytes each follow a large one, so a new frame can begin
    // in the middle of a read.
    const std::size_t sizes[] = {300000, 7, std::size_t(1) << 20, 65536, 65535, 65537, 308};
    constexpr int rounds = 4;
    auto bodyOf = [&](int i) {
        // For example, i = 8 picks size index 1 and gives seven times the letter i.
        return std::string(sizes[std::size_t(i) % std::size(sizes)], char('a' + i % 26));
    };
    const int count = rounds * int(std::size(sizes));
    std::thread pusher([&] {
        auto push = NewESBMessage();
        for (int i = 0; i < count; ++i) {
            push->PrepareRequest(620003);
            push->GetItem(TagPushType)->SetInt(i);
            const std::string body = bodyOf(i);
            push->GetItem(TagBody)->SetRaw(body.data(), int(body.size()));
            server.Push(id, *push);
        }
    });
    pusher.join();
    ASSERT_TRUE(callback.waitFor([&] { return callback.received.size() == std::size_t(count); }, 20000));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        auto m = parsed(callback.received[std::size_t(i)].second);
        EXPECT_EQ(m->GetItem(TagPushType)->GetInt(), i);
        EXPECT_TRUE(rawOf(*m, TagBody) == bodyOf(i));
    }
}

// Messages are handed to OnReceived straight from the receive buffer; closing the link from
// inside the callback must not free the bytes the callback is still reading.
TEST_F(Loopback, ClosingInsideOnReceivedLeavesTheMessageReadable) {
    struct ClosingCallback : ICallbackInterface {
        void OnConnected(IConnectionInterface*) override {}
        void OnClosed(IConnectionInterface*) override {}
        void OnReceived(IConnectionInterface* conn, int, const void* bytes, int length) override {
            // Closes first and copies afterwards: the pointer must stay valid until the callback
            // returns, even though its link is already closed.
            conn->Close();
            seen.set_value(std::string(static_cast<const char*>(bytes), std::size_t(length)));
        }
        std::promise<std::string> seen;
    } closing;
    auto cfg = busConfig(server.Port());
    auto c = NewConnection(*cfg);
    c->AttachCallback(&closing);
    ASSERT_EQ(c->Connect(5000), 0);
    const int id = server.Connections().at(0).connectionId;
    auto push = NewESBMessage();
    push->PrepareRequest(620003);
    const std::string record(4000, 'r');
    push->GetItem(TagBody)->SetRaw(record.data(), int(record.size()));
    // Three pushes can leave further messages waiting behind the one being read. None of them may
    // be delivered after Close, since a second set_value on the promise would throw.
    for (int i = 0; i < 3; ++i)
        server.Push(id, *push);
    auto f = closing.seen.get_future();
    ASSERT_EQ(f.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(rawOf(*parsed(f.get()), TagBody), record);
    EXPECT_EQ(c->GetStatus() & StatusReady, 0);
}
