/*
 * Checks that the repaint timer runs while highlighting is on, raises an interval of 20 ms to 100
 * ms, and stops repainting once highlighting is switched off.
 */
#include "mainwin/QuoteRepaintTimer.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(QuoteRepaintTimer, RunsOnlyWhileHighlightingAndNeverBelowATenthOfASecond) {
    int repaints = 0;
    TQuoteRepaintTimer timer([&] { ++repaints; });
    timer.Apply(false, 500);
    EXPECT_FALSE(timer.Timer().isActive());
    timer.Apply(true, 20);
    EXPECT_TRUE(timer.Timer().isActive());
    EXPECT_EQ(timer.Timer().interval(), 100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return repaints >= 2; }, 2000));
    EXPECT_TRUE(timer.Timer().isActive());
    timer.Apply(false, 500);
    // Counted after the stop; 250 ms would leave room for two more repaints.
    const int seen = repaints;
    QTest::qWait(250);
    EXPECT_EQ(repaints, seen);
}

} // namespace
