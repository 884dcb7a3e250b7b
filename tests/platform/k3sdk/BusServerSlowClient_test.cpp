// The server side against clients that do not keep up: one that never reads is dropped once
// what it left unsent passes the limit, the others are served throughout; a client cannot
// declare itself silent for an hour.

#include "BusFixture.h"
#include "MuteClient.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <atomic>
#include <thread>

using namespace k3sdk;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

bool connectionGone(BusServer& server, int id, std::chrono::milliseconds within) {
    const auto until = Clock::now() + within;
    while (Clock::now() < until) {
        bool present = false;
        for (const auto& c : server.Connections())
            present = present || c.connectionId == id;
        if (!present)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

int idOf(BusServer& server, const std::string& login) {
    for (const auto& c : server.Connections())
        if (c.loginName == login)
            return c.connectionId;
    return 0;
}

} // namespace

TEST(BusServerSlowClient, AClientThatDoesNotReadIsDroppedAtTheLimitWhileTheOthersAreServed) {
    constexpr std::size_t limit = 1 << 20;
    ServerOptions options;
    options.maxUnsentBytes = limit;
    BusServer server(options);
    server.SetHandler(1004, echoHandler());
    // Answers of 8 KiB that the mute client asks for and never reads.
    server.SetHandler(2004, [](const RequestContext&, IESBMessage&, IESBMessage& ans) {
        const std::string big(8192, 'b');
        ans.GetItem(TagBody)->SetRaw(big.data(), int(big.size()));
        return true;
    });
    ASSERT_TRUE(server.Start());
    RecordingCallback callback;
    auto good = connectedClient(server.Port(), callback);

    for (const bool byAnswers : {false, true}) {
        SCOPED_TRACE(byAnswers ? "answers it never reads" : "pushes it never reads");
        // Its heartbeat interval is the longest allowed: it is not dropped for its silence.
        MuteClient mute(server.Port(), 60000);
        ASSERT_EQ(mute.welcomedMs(), 60000u);
        int muteId = 0;
        for (int i = 0; i < 100 && muteId == 0; ++i, std::this_thread::sleep_for(10ms))
            muteId = idOf(server, "mute");
        ASSERT_NE(muteId, 0);
        const int goodId = idOf(server, "8001_H_1");
        const std::size_t receivedBefore = callback.receivedCount();

        std::atomic<bool> running{true};
        std::thread feeder([&] {
            auto push = NewESBMessage();
            const std::string body(1024, 'p');
            // The mute client is sent twenty times what the good one is: the good one never
            // comes near the limit, even on a loaded machine.
            for (long long i = 0; running; ++i) {
                push->PrepareRequest(620003);
                push->GetItem(TagBody)->SetRaw(body.data(), int(body.size()));
                if (!byAnswers)
                    server.Push(muteId, *push);
                if (i % 20 == 0)
                    server.Push(goodId, *push);
                std::this_thread::sleep_for(50us);
            }
        });
        if (byAnswers) {
            // Requests for big answers, sent without reading a byte.
            const std::string ask = request(2004, "");
            QByteArray asks;
            for (int i = 0; i < 64; ++i)
                asks += MuteClient::messageFrame(ask);
            mute.sendRepeatedly(asks, 10s);
        }
        const bool dropped = connectionGone(server, muteId, 10s);
        EXPECT_TRUE(dropped);
        // The good client is still served, after the drop as before it.
        const std::size_t atDrop = callback.receivedCount();
        EXPECT_TRUE(callback.waitFor([&] { return callback.received.size() > atDrop + 20; }, 5000));
        running = false;
        feeder.join();
        EXPECT_GT(atDrop, receivedBefore);
        EXPECT_LE(server.PeakUnsentBytes(), limit);
        EXPECT_TRUE(mute.closedByServer(5s));
        const std::string bytes = request(1004, "still");
        const int handle = good->SendRequest(bytes.data(), int(bytes.size()), SendWaited);
        std::string answer;
        ASSERT_EQ(good->ReceiveAnswer(handle, answer, 5000), 0);
        EXPECT_EQ(rawOf(*parsed(answer), TagBody), "still");
        std::lock_guard lock(callback.mutex_);
        callback.received.clear();
    }
}

TEST(BusServerSlowClient, ADeclaredHeartbeatIsBoundedAndASilentClientIsDroppedWithinIt) {
    ServerOptions options;
    options.maxHeartbeatMs = 200;
    BusServer server(options);
    ASSERT_TRUE(server.Start());
    MuteClient silent(server.Port(), 3600000); // an hour
    EXPECT_EQ(silent.welcomedMs(), 200u) << "the Welcome names the bounded interval";
    const auto start = Clock::now();
    EXPECT_TRUE(silent.closedByServer(3s));
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 1500);

    // Our client keeps to the interval the Welcome names and so keeps its link.
    RecordingCallback callback;
    auto c = connectedClient(server.Port(), callback, "3600");
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(c->GetStatus() & StatusReady);
    EXPECT_EQ(callback.closedCount(), 0);
    EXPECT_EQ(server.Connections().size(), 1u);
}
