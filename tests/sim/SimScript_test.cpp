/*
 * Checks the per-function answer script: steps are set under a function number, and each consult
 * hands out the step and uses up one of its times, until the function answers normally again. A
 * step can fail, silence or delay an answer, and can combine a failure with a delay.
 */
#include "SimScript.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace sim;

TEST(SimScriptTest, UnscriptedFunctionsAnswerNormally) {
    SimScript script;
    const SimScriptStep step = script.consult(1011);
    EXPECT_FALSE(step.failure);
    EXPECT_FALSE(step.silent);
    EXPECT_EQ(step.delayMs, 0);
}

TEST(SimScriptTest, StepsApplyPerFunctionForTheirTimes) {
    SimScript script;
    script.fail(1011, 300399, QStringLiteral("银行系统维护"), 2);
    // With no count given the silence lasts until clear; a count of zero, as in the next test,
    // scripts nothing at all.
    script.silence(1521);
    script.delay(1008, 1500, 1);

    for (int i = 0; i < 2; ++i) {
        const SimScriptStep step = script.consult(1011);
        ASSERT_TRUE(step.failure);
        EXPECT_EQ(step.failure->errorNo, 300399);
        EXPECT_EQ(step.failure->errorInfo, QStringLiteral("银行系统维护"));
    }
    EXPECT_FALSE(script.consult(1011).failure) << "two times only";

    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(script.consult(1521).silent) << "forever until cleared";
    script.clear(1521);
    EXPECT_FALSE(script.consult(1521).silent);

    EXPECT_EQ(script.consult(1008).delayMs, 1500);
    EXPECT_EQ(script.consult(1008).delayMs, 0);
    EXPECT_FALSE(script.consult(1004).silent) << "other functions untouched";
}

TEST(SimScriptTest, LateFailureAndClearAll) {
    SimScript script;
    script.set(1004, SimScriptStep{SimStatus{1, QStringLiteral("x")}, false, 200});
    script.silence(1005, 0); // zero times: nothing scripted
    const SimScriptStep step = script.consult(1004);
    EXPECT_TRUE(step.failure);
    EXPECT_EQ(step.delayMs, 200);
    EXPECT_FALSE(script.consult(1005).silent);
    script.clearAll();
    EXPECT_FALSE(script.consult(1004).failure);
}

TEST(SimScriptTest, CountedStepsAreUsedExactlyOnceAcrossThreads) {
    SimScript script;
    script.fail(1011, 1, QStringLiteral("x"), 1000);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Four threads make 1600 calls for 1000 scripted failures, so the script runs out
            // while they compete. A count read and lowered in separate unguarded steps could hand
            // out one failure twice and end above 1000.
            for (int i = 0; i < 400; ++i)
                if (script.consult(1011).failure)
                    ++failures;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 1000);
}
