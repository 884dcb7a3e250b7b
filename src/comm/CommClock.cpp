/*
 * Supplies the real clocks: local time, and steady milliseconds cut to 32 bits, which wrap after
 * about 49.7 days.
 */
#include "CommClock.h"

#include <chrono>

CommClock SystemCommClock() {
    return [] { return QDateTime::currentDateTime(); };
}

TickClock SystemTickClock() {
    return [] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        return static_cast<std::uint32_t>(ms.count());
    };
}
