// The bound on the program's end: a shutdown that hangs still ends the process, with the
// exit code the program was going to return.

#include "ShutdownWatchdog.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

TEST(ShutdownWatchdogDeathTest, AHangingShutdownEndsWithTheProgramsExitCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StartShutdownWatchdog(50, 7);
            std::this_thread::sleep_for(std::chrono::seconds(30));
        },
        ::testing::ExitedWithCode(7), "shutdown did not finish");
}
