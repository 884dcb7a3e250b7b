#pragma once
// Scripted misbehaviour of the simulated servers, for tests: per function number, answer
// with a given error, stay silent, or answer late. The servers consult it before every
// answer; tests set it from any thread.

#include "SimErrors.h"

#include <map>
#include <mutex>
#include <optional>

namespace sim {

struct SimScriptStep {
    std::optional<SimStatus> failure; // answer with this error instead of the real answer
    bool silent = false;              // send no answer at all
    int delayMs = 0;                  // wait this long before answering
};

class SimScript {
public:
    static constexpr int kForever = -1;

    // The step for the next `times` requests of the function (kForever: until cleared).
    void set(int functionNo, SimScriptStep step, int times = kForever);
    void fail(int functionNo, int errorNo, const QString& errorInfo, int times = kForever);
    void silence(int functionNo, int times = kForever);
    void delay(int functionNo, int delayMs, int times = kForever);
    void clear(int functionNo);
    void clearAll();

    // What to do with one request of the function; uses up one of its times. Nothing
    // scripted: a default step (answer normally, at once).
    SimScriptStep consult(int functionNo);

private:
    struct Entry {
        SimScriptStep step;
        int remaining = kForever;
    };
    std::mutex mutex_;
    std::map<int, Entry> entries_;
};

} // namespace sim
