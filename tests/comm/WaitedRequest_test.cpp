/*
 * Runs small jobs through WaitedRequest and checks when their results reach the GUI thread. A job
 * runs on a worker and returns a continuation, which passes through the GuiDispatcher and runs
 * while the test pumps events, so nothing arrives until pumpUntil or pumpFor is called. The key
 * marks a request as busy from Start until its continuation has run or its worker has ended
 * without one. Start returns 0 when it refuses. The dispatcher is declared before the runner in
 * each test, so it outlives it.
 */
#include "CommTestSupport.h"
#include "comm/GuiDispatcher.h"
#include "comm/WaitedRequest.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <latch>

namespace {

// Compares the calling thread with the one that owns the application object, so a QCoreApplication
// must exist before this is called.
bool onGuiThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

TEST(WaitedRequestTest, WorkRunsOffTheGuiThreadAndItsResultComesBackOnIt) {
    GuiDispatcher dispatcher;
    WaitedRequest runner(dispatcher);
    // Both flags start at the opposite of what is expected, so a callback that is never called
    // fails the checks too.
    bool workOnGui = true, thenOnGui = false;
    int got = 0;
    const auto id = runner.Start<int>(
        "k",
        [&](std::stop_token) {
            workOnGui = onGuiThread();
            return 42;
        },
        [&](int r) {
            thenOnGui = onGuiThread();
            got = r;
        });
    ASSERT_NE(id, 0u);
    // The callbacks hold references to locals of this test, so it must not go on before the
    // request has ended.
    ASSERT_TRUE(pumpUntil([&] { return !runner.IsRunning(id); }));
    EXPECT_FALSE(workOnGui);
    EXPECT_TRUE(thenOnGui);
    EXPECT_EQ(got, 42);
}

TEST(WaitedRequestTest, SecondRequestWithTheSameKeyIsRefusedUntilTheContinuationHasRun) {
    GuiDispatcher dispatcher;
    WaitedRequest runner(dispatcher);
    // The latch holds the first worker inside its job, so the checks below surely meet a request
    // in flight.
    std::latch release(1);
    bool busyInsideContinuation = false;
    const auto first = runner.Start("send", [&](std::stop_token) -> WaitedRequest::Continuation {
        release.wait();
        return [&] { busyInsideContinuation = runner.IsBusy("send"); };
    });
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(runner.IsBusy("send"));
    EXPECT_EQ(runner.Start("send", [](std::stop_token) { return WaitedRequest::Continuation(); }), 0u);
    // Another key is independent.
    const auto other = runner.Start("other", [](std::stop_token) { return WaitedRequest::Continuation(); });
    EXPECT_NE(other, 0u);
    release.count_down();
    ASSERT_TRUE(pumpUntil([&] { return !runner.IsBusy("send") && !runner.IsBusy("other"); }));
    // The key is still taken while the continuation runs; it becomes free only after that, which
    // the next Start relies on.
    EXPECT_TRUE(busyInsideContinuation);
    EXPECT_NE(runner.Start("send", [](std::stop_token) { return WaitedRequest::Continuation(); }), 0u);
    pumpUntil([&] { return !runner.IsBusy("send"); });
}

TEST(WaitedRequestTest, AbandonedRequestNeverRunsItsContinuationAndStopsItsWorker) {
    GuiDispatcher dispatcher;
    WaitedRequest runner(dispatcher);
    // Written on the worker and read on this thread, hence atomic; ran is plain because a
    // continuation would run here.
    std::atomic<bool> sawStop{false};
    bool ran = false;
    const auto id = runner.Start("connect", [&](std::stop_token stop) -> WaitedRequest::Continuation {
        while (!stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawStop = true;
        return [&] { ran = true; };
    });
    pumpFor(20);
    runner.Abandon(id);
    // The worker may still be at work: the key stays busy until it has ended.
    ASSERT_TRUE(pumpUntil([&] { return !runner.IsBusy("connect"); }));
    EXPECT_TRUE(sawStop);
    EXPECT_FALSE(ran);
}

TEST(WaitedRequestTest, ContinuationOfADestroyedRunnerNeverRuns) {
    GuiDispatcher dispatcher;
    bool ran = false;
    {
        WaitedRequest runner(dispatcher);
        std::latch done(1);
        runner.Start("k", [&](std::stop_token) -> WaitedRequest::Continuation {
            done.count_down();
            return [&] { ran = true; };
        });
        // Waiting for the job to begin rules out a pass that comes merely from a request that had
        // not started.
        done.wait();
        // The hand-over may be queued already; the runner goes before it is run.
    }
    pumpFor(50);
    EXPECT_FALSE(ran);
}

TEST(WaitedRequestTest, DestroyingTheRunnerStopsAndJoinsAWorkerStillWaiting) {
    GuiDispatcher dispatcher;
    // Lives outside the block because the worker writes it while the runner is being destroyed. It
    // is read with no pumping in between, so the destructor itself must have waited for the
    // worker.
    std::atomic<bool> ended{false};
    {
        WaitedRequest runner(dispatcher);
        runner.Start("k", [&](std::stop_token stop) -> WaitedRequest::Continuation {
            while (!stop.stop_requested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ended = true;
            return {};
        });
    }
    EXPECT_TRUE(ended);
}

TEST(WaitedRequestTest, ThrowingWorkFreesItsKey) {
    GuiDispatcher dispatcher;
    WaitedRequest runner(dispatcher);
    // The exception leaves the job before any continuation exists, so the key has to be freed on a
    // path of its own.
    runner.Start("k", [](std::stop_token) -> WaitedRequest::Continuation { throw std::runtime_error("x"); });
    EXPECT_TRUE(pumpUntil([&] { return !runner.IsBusy("k"); }));
}

TEST(WaitedRequestTest, CancelledDispatcherRefusesNewRequests) {
    GuiDispatcher dispatcher;
    WaitedRequest runner(dispatcher);
    dispatcher.Cancel();
    EXPECT_EQ(runner.Start("k", [](std::stop_token) { return WaitedRequest::Continuation(); }), 0u);
    // A refused start must leave no trace of its key.
    EXPECT_FALSE(runner.IsBusy("k"));
}

} // namespace
