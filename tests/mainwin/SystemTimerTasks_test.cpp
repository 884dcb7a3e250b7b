/*
 * Drives the periodic tasks of the main window and the refresh countdown by calling their tick
 * methods directly, so minutes of idle time pass in no time. The fixture supplies a settable
 * clock, a shared notice list and hooks that record into its members; a test changes those inputs,
 * ticks, and compares what was recorded. Several expectations rest on tick counts: 300 ticks make
 * one minute, so a tick stands for 200 ms.
 */
#include "mainwin/RefreshCountdown.h"
#include "mainwin/SystemTimerTasks.h"

#include "comm/CommRouting.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class SystemTimerTest : public ::testing::Test {
protected:
    // Each lambda captures the fixture, so results gather in its members, and the offsets are read
    // anew on each call: a test may set them after the tasks object exists.
    TSystemTimerHooks hooks() {
        TSystemTimerHooks h;
        h.ShowClock = [this](const QString& t) { clock.append(t); };
        h.ScanPendingOperations = [this] { ++scans; };
        h.PopupNotice = [this](const QString& e) { popups.append(e); };
        // Kind and text are joined into one string, so a single comparison such as "2:消息0" covers
        // both.
        h.WriteLog = [this](int kind, const QString& t) { logs.append(QString::number(kind) + ":" + t); };
        h.RequestLock = [this] { ++locks; };
        h.HintTick = [this] { ++hintTicks; };
        h.ClockOffsets = [this] { return offsets; };
        return h;
    }

    QDateTime now{QDate(2026, 12, 17), QTime(9, 30, 0)};
    std::array<std::int32_t, 4> offsets{};
    TNoticeList notices;
    QStringList clock, popups, logs;
    int scans = 0, locks = 0, hintTicks = 0;
    // Must stay below the members above: its initialiser passes the notice list and calls hooks().
    TSystemTimerTasks tasks{[this] { return now; }, notices, hooks()};
};

TEST_F(SystemTimerTest, WithoutOffsetsTheLocalTimeShowsEveryTick) {
    tasks.Tick();
    now = now.addSecs(1);
    tasks.Tick();
    EXPECT_EQ(clock, QStringList({"09:30:00", "09:30:01"}));
}

// The window's timer made without a clock of its own ran every task into a swallowed
// exception: no clock in the status line and no automatic lock. It reads the wall clock.
TEST_F(SystemTimerTest, WithoutAClockGivenTheWallClockDrivesTheTasks) {
    TSystemTimerTasks wallClock{CommClock{}, notices, hooks()};
    wallClock.SetAutoLock(true, 1);
    wallClock.Tick();
    ASSERT_EQ(clock.size(), 1);
    EXPECT_TRUE(QTime::fromString(clock[0], QStringLiteral("HH:mm:ss")).isValid()) << clock[0].toStdString();
}

TEST_F(SystemTimerTest, OneOffsetKnownCyclesThroughAllFourExchanges) {
    // The offsets are milliseconds, in the order Zhengzhou, Dalian, Shanghai, CFFEX. Twenty ticks
    // give four texts, so each exchange stands for five ticks, and the 2000 turns 09:30:00 into
    // 09:30:02 for the third.
    offsets = {0, 0, 2000, 0};
    for (int i = 0; i < 20; ++i)
        tasks.Tick();
    EXPECT_EQ(clock, QStringList({"郑州时间：09:30:00", "大连时间：09:30:00", "上海时间：09:30:02", "中金时间：09:30:00"}));
}

TEST_F(SystemTimerTest, AnOffsetAcrossMidnightShowsTheExchangesTimeOfDay) {
    now = QDateTime(QDate(2026, 12, 17), QTime(23, 59, 59));
    // 23:59:59 plus 2 s wraps to 00:00:01; minus a whole day plus 1 s it gives 00:00:00. The date
    // is dropped from the text, so both must come out as a plain time of day.
    offsets = {2000, 0, 0, -86400000 + 1000};
    for (int i = 0; i < 20; ++i)
        tasks.Tick();
    ASSERT_EQ(clock.size(), 4);
    EXPECT_EQ(clock[0], "郑州时间：00:00:01");
    EXPECT_EQ(clock[3], "中金时间：00:00:00");
}

TEST_F(SystemTimerTest, PendingOperationsAreScannedEveryThirdTick) {
    for (int i = 0; i < 9; ++i)
        tasks.Tick();
    EXPECT_EQ(scans, 3);
    EXPECT_EQ(hintTicks, 9);
}

TEST_F(SystemTimerTest, NoticesAreLoggedWithoutTheirLevelAndAtMost51PerTick) {
    for (int i = 0; i < 60; ++i)
        notices.Append(QStringLiteral("1消息%1").arg(i));
    tasks.Tick();
    EXPECT_EQ(popups.size(), 51);
    EXPECT_EQ(popups[0], "1消息0");
    EXPECT_EQ(logs[0], "2:消息0");
    EXPECT_EQ(tasks.NoticesWaiting(), 9);
    notices.Append(QStringLiteral("2后来"));
    tasks.Tick();
    // 51 from the first tick, then the 9 left over plus the new one: 61.
    EXPECT_EQ(popups.size(), 61);
    EXPECT_EQ(popups[51], "1消息51"); // in arrival order
    EXPECT_EQ(popups.last(), "2后来");
}

TEST_F(SystemTimerTest, AutomaticLockAfterTheIdleTimeAndInputRestartsTheCount) {
    tasks.SetAutoLock(true, 0); // 0 or less: one minute
    // One tick short of the 300 that make a minute, so no lock may have been requested yet.
    for (int i = 0; i < 299; ++i)
        tasks.Tick();
    EXPECT_EQ(locks, 0);
    tasks.ResetIdle();
    for (int i = 0; i < 299; ++i)
        tasks.Tick();
    EXPECT_EQ(locks, 0);
    tasks.Tick();
    EXPECT_EQ(locks, 1);
    // Requesting the lock also restarts the count; otherwise the next tick would ask again.
    EXPECT_EQ(tasks.IdleTicks(), 0);
    tasks.SetAutoLock(false, 60);
    for (int i = 0; i < 400; ++i)
        tasks.Tick();
    EXPECT_EQ(locks, 1);
}

TEST_F(SystemTimerTest, AFailingTaskDoesNotStopTheOthers) {
    TSystemTimerHooks h = hooks();
    h.ShowClock = [](const QString&) { throw std::runtime_error("panel gone"); };
    // An int is no std::exception, so a handler for that type alone would let it through. The scan
    // runs on the third tick, which is why the loop below makes three.
    h.ScanPendingOperations = [] { throw 1; };
    TSystemTimerTasks failing([this] { return now; }, notices, h);
    notices.Append("1x");
    for (int i = 0; i < 3; ++i)
        failing.Tick();
    EXPECT_EQ(popups, QStringList({"1x"}));
    EXPECT_EQ(hintTicks, 3);
}

TEST(RefreshCountdown, RefreshComesFifteenSecondsAfterTheLastOfAnyKind) {
    TRefreshCountdown c;
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(c.Tick());
    c.Reset(); // a manual refresh
    // Had the manual refresh not restarted the count, the tick would report true on the 5th pass
    // here (10 + 5 = 15).
    for (int i = 0; i < 14; ++i)
        EXPECT_FALSE(c.Tick());
    EXPECT_TRUE(c.Tick());
    EXPECT_EQ(c.Seconds(), 0);
}

} // namespace
