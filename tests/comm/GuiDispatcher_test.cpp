/*
 * Checks that calls handed over from another thread run on the GUI thread, in the order they were
 * queued, and that cancelling frees a caller who is still waiting. The test body plays the GUI
 * thread, so queued calls run while it pumps events. Blocking calls are therefore made from a
 * std::async worker, and the body pumps until the worker's future is ready.
 */
#include "CommTestSupport.h"
#include "comm/GuiDispatcher.h"

#include <future>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(GuiDispatcherTest, InvokeRunsOnTheGuiThreadAndWaits) {
    GuiDispatcher dispatcher;
    std::atomic<bool> ranOnGui{false};
    auto worker = std::async(std::launch::async, [&] {
        return dispatcher.Invoke(
            [&] { ranOnGui = QThread::currentThread() == QCoreApplication::instance()->thread(); });
    });
    // The worker stays blocked in Invoke until this thread pumps, so the future is polled with a
    // zero wait. A plain get() here would leave both threads waiting for each other.
    ASSERT_TRUE(
        pumpUntil([&] { return worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(worker.get());
    EXPECT_TRUE(ranOnGui);
}

TEST(GuiDispatcherTest, CallsRunInQueueOrderEvenFromANestedEventLoop) {
    GuiDispatcher dispatcher;
    std::vector<int> order;
    // The first call runs a nested loop (as a message box would): the later ones run inside
    // it, still in the order queued, rather than waiting for it to close.
    dispatcher.Post([&] {
        order.push_back(1);
        // Calls 2 and 3 bring the size to 3 and end this inner loop; -1 then makes it 4, which
        // ends the outer one.
        pumpUntil([&] { return order.size() == 3; }, 2000);
        order.push_back(-1);
    });
    dispatcher.Post([&] { order.push_back(2); });
    dispatcher.Post([&] { order.push_back(3); });
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, -1}));
}

TEST(GuiDispatcherTest, CancelReleasesAWaitingWorkerAndDropsItsCall) {
    GuiDispatcher dispatcher;
    bool ran = false;
    std::atomic<bool> started{false};
    auto worker = std::async(std::launch::async, [&] {
        started = true;
        return dispatcher.Invoke([&] { ran = true; });
    });
    while (!started)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // let it queue and wait
    // No events have been pumped so far, so the queued call cannot have run before it is
    // cancelled.
    dispatcher.Cancel();
    ASSERT_EQ(worker.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(worker.get());
    // Pumping gives a call left in the queue its chance to run; without it the next check would
    // prove nothing.
    pumpFor(20);
    EXPECT_FALSE(ran);
    // Cancelling lasts: even on the GUI thread, where Invoke otherwise runs the call at once, it
    // is now refused.
    EXPECT_FALSE(dispatcher.Invoke([&] { ran = true; }));
    EXPECT_FALSE(dispatcher.Post([&] { ran = true; }));
    pumpFor(10);
    EXPECT_FALSE(ran);
}

TEST(GuiDispatcherTest, AThrowingCallIsDroppedAndTheNextStillRuns) {
    GuiDispatcher dispatcher;
    bool second = false;
    auto worker = std::async(std::launch::async, [&] {
        // Invoke reports true although the call threw. Were it false, the && would skip the second
        // call and the test would fail.
        const bool first = dispatcher.Invoke([] { throw std::runtime_error("handler failed"); });
        return first && dispatcher.Invoke([&] { second = true; });
    });
    ASSERT_TRUE(
        pumpUntil([&] { return worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(worker.get());
    EXPECT_TRUE(second);
}

TEST(GuiDispatcherTest, InvokeOnTheGuiThreadRunsAtOnce) {
    GuiDispatcher dispatcher;
    bool ran = false;
    // Nothing pumps here, so Invoke has to run the call itself before it returns.
    EXPECT_TRUE(dispatcher.Invoke([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

} // namespace
