/*
 * Runs five small tasks on each Tick, with separate counters that turn the short interval into
 * longer periods. Results leave through the hooks, and an empty hook skips its part. Notices move
 * from the shared list to waiting_, and from there to the log and the popup. ResetIdle has to be
 * called on input, or the lock is requested while the user is active.
 */
#include "SystemTimerTasks.h"

#include "comm/CommRouting.h"
#include "foundation/uTranslation.h"

#include <QTime>

namespace {

constexpr qint64 kDayMs = 24LL * 3600 * 1000;

struct ExchangeClock {
    int tick;
    int offsetIndex;
    const char* label;
};
// The ticks lie 5 apart in a cycle of 20, so each exchange stays on the panel for one second at
// 200 ms a tick.
constexpr ExchangeClock kClocks[] = {
    {5, 0, "郑州时间："}, {10, 1, "大连时间："}, {15, 2, "上海时间："}, {20, 3, "中金时间："}};

template <typename F>
void guarded(F&& task) {
    try {
        task();
    } catch (...) {
        // A failing task must not take the clock, the notices or the lock with it.
    }
}

} // namespace

TSystemTimerTasks::TSystemTimerTasks(CommClock clock, TNoticeList& notices, TSystemTimerHooks hooks)
    : clock_(clock ? std::move(clock) : SystemCommClock()), notices_(notices), hooks_(std::move(hooks)) {}

void TSystemTimerTasks::SetAutoLock(bool on, int seconds) {
    autoLock_ = on;
    autoLockSeconds_ = seconds <= 0 ? 60 : seconds;
}

void TSystemTimerTasks::Tick() {
    guarded([this] { ShowExchangeClock(); });
    guarded([this] { PendingOperationsTick(); });
    guarded([this] { ProcessNotices(); });
    guarded([this] { AutoLockTick(); });
    guarded([this] { ClearHintTick(); });
}

void TSystemTimerTasks::ShowExchangeClock() {
    if (!hooks_.ShowClock)
        return;
    const QTime now = clock_().time();
    const std::array<std::int32_t, 4> offsets = hooks_.ClockOffsets ? hooks_.ClockOffsets() : std::array<std::int32_t, 4>{};
    if (offsets == std::array<std::int32_t, 4>{}) {
        hooks_.ShowClock(now.toString(QStringLiteral("HH:mm:ss")));
        return;
    }
    ++clockTicks_;
    for (const ExchangeClock& c : kClocks) {
        if (clockTicks_ != c.tick)
            continue;
        // An offset that crosses midnight shows the exchange's own time of day.
        qint64 ms = (now.msecsSinceStartOfDay() + qint64(offsets[std::size_t(c.offsetIndex)])) % kDayMs;
        // The remainder keeps the sign of a negative sum: 00:00:01 with an offset of -3000 gives
        // -2000, and a day more makes 86398000, shown as 23:59:58.
        if (ms < 0)
            ms += kDayMs;
        const QString time = QTime::fromMSecsSinceStartOfDay(int(ms)).toString(QStringLiteral("HH:mm:ss"));
        hooks_.ShowClock(TranslateText(QString::fromUtf8(c.label), kTransMsg) + time);
    }
    if (clockTicks_ >= kClockCycleTicks)
        clockTicks_ = 0;
}

void TSystemTimerTasks::PendingOperationsTick() {
    if (++pendingTicks_ < kPendingScanEvery)
        return;
    // Reset before the hook runs, so a scan that throws is tried again after three ticks, not at
    // the next one.
    pendingTicks_ = 0;
    if (hooks_.ScanPendingOperations)
        hooks_.ScanPendingOperations();
}

void TSystemTimerTasks::ProcessNotices() {
    // New entries go behind those left over, which keeps their order. With 120 waiting and none
    // added, three ticks show 51, 51 and 18.
    waiting_ += notices_.TakeAll();
    // A burst of pushed messages is spread over the ticks, so the GUI keeps answering.
    for (int shown = 0; shown < kNoticesPerTick && !waiting_.isEmpty(); ++shown) {
        const QString entry = waiting_.takeFirst();
        if (hooks_.WriteLog)
            hooks_.WriteLog(2, entry.mid(1));
        if (hooks_.PopupNotice)
            hooks_.PopupNotice(entry);
    }
}

void TSystemTimerTasks::AutoLockTick() {
    if (!autoLock_)
        return;
    // 1000 / 200 makes 5 ticks a second, so 60 seconds are due at the 300th idle tick.
    if (++idleTicks_ < autoLockSeconds_ * (1000 / kIntervalMs))
        return;
    // Counting starts again here, so without input the request is repeated after another full idle
    // time.
    idleTicks_ = 0;
    if (hooks_.RequestLock)
        hooks_.RequestLock();
}

void TSystemTimerTasks::ClearHintTick() {
    if (hooks_.HintTick)
        hooks_.HintTick();
}
