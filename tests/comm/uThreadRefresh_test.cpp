#include "CommTestSupport.h"
#include "comm/GuiDispatcher.h"
#include "comm/uThreadRefresh.h"

#include <gtest/gtest.h>

namespace {

class RefreshThrottleTest : public ::testing::Test {
protected:
    std::atomic<std::uint32_t> now{5000};
    GuiDispatcher dispatcher;
    RecordingHandover gui;
    TRCThreadRefresh refresh{dispatcher, gui, [this] { return now.load(); }};

    size_t refreshes() const { return gui.count(); }
};

TEST_F(RefreshThrottleTest, FirstRequestRefreshesAtOnce) {
    refresh.Start();
    refresh.Request();
    ASSERT_TRUE(pumpUntil([&] { return refreshes() == 1; }));
    EXPECT_FALSE(refresh.Pending());
    EXPECT_FALSE(gui.offGuiThread);
}

TEST_F(RefreshThrottleTest, ABurstOfRequestsGivesOneMoreRefreshAfterTheInterval) {
    refresh.Start();
    refresh.Request();
    ASSERT_TRUE(pumpUntil([&] { return refreshes() == 1; }));
    // Ten requests within 200 ms of the refresh.
    for (int i = 0; i < 10; ++i) {
        now += 20;
        refresh.Request();
    }
    pumpFor(30);
    EXPECT_EQ(refreshes(), 1u);
    now = 5999;
    refresh.Request(); // wakes the thread: still 1 ms short
    pumpFor(30);
    EXPECT_EQ(refreshes(), 1u);
    now = 6000;
    refresh.Request(); // exactly 1000 ms: due
    ASSERT_TRUE(pumpUntil([&] { return refreshes() == 2; }));
    pumpFor(30);
    EXPECT_EQ(refreshes(), 2u) << "one refresh for the whole burst";
}

// The thread and the GUI side agree on the boundary: at exactly 1000 ms the refresh
// runs, rather than being declined and asked for again without pause.
TEST_F(RefreshThrottleTest, DoRefreshUsesTheSameBoundaryAsTheThread) {
    refresh.Request();
    refresh.DoRefresh(); // first: at once
    ASSERT_EQ(refreshes(), 1u);
    struct Case {
        std::uint32_t after;
        bool runs;
    };
    for (const Case& c : {Case{999, false}, Case{1000, true}}) {
        const std::uint32_t base = now;
        now = base + c.after;
        refresh.Request();
        const size_t before = refreshes();
        refresh.DoRefresh();
        EXPECT_EQ(refreshes() - before, c.runs ? 1u : 0u) << c.after;
        if (!c.runs)
            now = base; // measure the next case from the same refresh
    }
}

TEST_F(RefreshThrottleTest, TickWrapDoesNoHarm) {
    now = 0xFFFFFF00u;
    refresh.Request();
    refresh.DoRefresh();
    now = 0xFFFFFF00u + 999u; // wrapped past zero
    refresh.Request();
    refresh.DoRefresh();
    EXPECT_EQ(refreshes(), 1u);
    now = 0xFFFFFF00u + 1000u;
    refresh.DoRefresh();
    EXPECT_EQ(refreshes(), 2u);
}

TEST_F(RefreshThrottleTest, NothingPendingRefreshesNothing) {
    refresh.DoRefresh();
    EXPECT_EQ(refreshes(), 0u);
}

// The GUI thread stops the throttle while the throttle waits for the GUI thread, with the
// dispatcher still open: Stop() returns, and the refresh left queued does nothing once the
// throttle is gone.
TEST(RefreshThrottleShutdownTest, StopWhileTheRefreshWaitsForTheGuiDoesNotDeadlock) {
    std::atomic<std::uint32_t> now{5000};
    GuiDispatcher dispatcher;
    RecordingHandover gui;
    {
        TRCThreadRefresh refresh(dispatcher, gui, [&] { return now.load(); });
        refresh.Start();
        refresh.Request();
        std::this_thread::sleep_for(std::chrono::milliseconds(30)); // it now waits on the GUI
        refresh.Stop();
    }
    pumpFor(20);
    EXPECT_EQ(gui.count(), 0u);
}

} // namespace
