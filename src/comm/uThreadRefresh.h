#pragma once
// Turns any number of refresh wishes (order and deal returns while the funds or positions
// page shows) into at most one funds and positions re-query per second. The re-query runs
// on the GUI thread (ICommHandover::RefreshQueryPages) through the GuiDispatcher.
//
// One boundary in both places: a refresh is due when 1000 ms or more have passed since the
// last one; the thread waits exactly while it is not due, so it never spins on a refresh
// that the GUI side would decline.
//
// The thread waits for the GUI side on a condition of its own, so Stop() always returns,
// cancelled dispatcher or not; a refresh still queued for the GUI thread after the object
// is gone does nothing.

#include "comm/CommClock.h"

#include <cstdint>
#include <memory>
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
    // Asks the thread to end, wakes and joins it.
    void Stop();

    bool Pending() const;

private:
    struct Shared;
    void Execute();

    GuiDispatcher& dispatcher_;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};
