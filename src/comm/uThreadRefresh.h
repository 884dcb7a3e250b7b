#pragma once
// Turns any number of refresh wishes (order and deal returns while the funds or positions
// page shows) into at most one funds and positions re-query per second. The re-query runs
// on the GUI thread (ICommHandover::RefreshQueryPages) through the GuiDispatcher.
//
// One boundary in both places: a refresh is due when 1000 ms or more have passed since the
// last one; the thread waits exactly while it is not due, so it never spins on a refresh
// that the GUI side would decline.

#include "comm/CommClock.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class GuiDispatcher;
class ICommHandover;

class TRCThreadRefresh {
public:
    static constexpr std::uint32_t kIntervalMs = 1000;

    // Made idle, nothing pending; Start() runs the thread.
    TRCThreadRefresh(GuiDispatcher& dispatcher, ICommHandover& handover, TickClock clock = {});
    ~TRCThreadRefresh(); // Stop()
    TRCThreadRefresh(const TRCThreadRefresh&) = delete;
    TRCThreadRefresh& operator=(const TRCThreadRefresh&) = delete;

    void Start();
    // Any thread: note a wish and wake the thread. A wish while one is pending changes nothing.
    void Request();
    // GUI thread: runs the refresh when one is pending and due, then clears the wish and
    // notes the time. The thread calls it through the dispatcher.
    void DoRefresh();
    // Asks the thread to end, wakes and joins it. Cancel the dispatcher first at shutdown.
    void Stop();

    bool Pending() const;

private:
    bool dueLocked(std::uint32_t now) const;
    void Execute();

    GuiDispatcher& dispatcher_;
    ICommHandover& handover_;
    TickClock clock_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool refreshed_ = false; // until the first refresh, a wish is due at once
    std::uint32_t lastRefreshTick_ = 0;
    bool terminated_ = false;
    std::thread thread_;
};
