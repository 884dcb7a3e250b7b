#pragma once
// The five tasks of the 200 ms system timer, without the timer: the exchange clock, the
// time-outs of pending multi-step operations, the queued system messages, the automatic
// screen lock and the clearing of the order-hint line. The main window's timer calls Tick();
// a task that throws never stops the others nor the timer.

#include "comm/CommClock.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

class TNoticeList;

struct TSystemTimerHooks {
    // The clock panel pnlExchTime.
    std::function<void(const QString& text)> ShowClock;
    // Every third tick: re-query the orders of pending operations, drop the old ones.
    std::function<void()> ScanPendingOperations;
    // A notice (level digit + text) for the message-hint popup, after it was logged.
    std::function<void(const QString& entry)> PopupNotice;
    // kind 2: the message log.
    std::function<void(int kind, const QString& text)> WriteLog;
    // Asks for the screen lock; it must open outside this tick (TScreenLock::RequestLock).
    std::function<void()> RequestLock;
    // One tick of the hint line (TStatusLine::HintTick).
    std::function<void()> HintTick;
    // Exchange clock offsets F1..F4 in milliseconds added to local time; 0 = not received.
    std::function<std::array<std::int32_t, 4>()> ClockOffsets;
};

class TSystemTimerTasks {
public:
    static constexpr int kIntervalMs = 200;
    static constexpr int kNoticesPerTick = 51;
    static constexpr int kClockCycleTicks = 20;
    static constexpr int kPendingScanEvery = 3;

    TSystemTimerTasks(CommClock clock, TNoticeList& notices, TSystemTimerHooks hooks);

    // The automatic lock: on or off, and the idle time in seconds (0 or less: 60).
    void SetAutoLock(bool on, int seconds);
    // Keyboard or mouse-button input: the idle time starts again.
    void ResetIdle() { idleTicks_ = 0; }

    void Tick();

    // The tasks one by one, as Tick runs them.
    void ShowExchangeClock();
    void PendingOperationsTick();
    void ProcessNotices();
    void AutoLockTick();
    void ClearHintTick();

    int IdleTicks() const { return idleTicks_; }
    // Notices taken from the list and not shown yet (beyond a tick's 51).
    int NoticesWaiting() const { return int(waiting_.size()); }

private:
    CommClock clock_;
    TNoticeList& notices_;
    TSystemTimerHooks hooks_;
    bool autoLock_ = false;
    int autoLockSeconds_ = 300;
    int clockTicks_ = 0;
    int pendingTicks_ = 0;
    int idleTicks_ = 0;
    QStringList waiting_;
};
