/*
 * Holds at most one scripted step per function number, which consult() hands out and counts down
 * under the same mutex that guards the setters. fail(), silence() and delay() all go through
 * set(), so a later call replaces the earlier step and does not combine with it.
 */
#include "SimScript.h"

#include <algorithm>

namespace sim {

void SimScript::set(int functionNo, SimScriptStep step, int times) {
    std::lock_guard lock(mutex_);
    // Zero times removes the entry, and any negative count means forever.
    if (times == 0)
        entries_.erase(functionNo);
    else
        entries_[functionNo] = {std::move(step), times < 0 ? kForever : times};
}

void SimScript::fail(int functionNo, int errorNo, const QString& errorInfo, int times) {
    set(functionNo, SimScriptStep{SimStatus{errorNo, errorInfo}, false, 0}, times);
}

void SimScript::silence(int functionNo, int times) {
    set(functionNo, SimScriptStep{std::nullopt, true, 0}, times);
}

void SimScript::delay(int functionNo, int delayMs, int times) {
    set(functionNo, SimScriptStep{std::nullopt, false, std::max(0, delayMs)}, times);
}

void SimScript::clear(int functionNo) {
    std::lock_guard lock(mutex_);
    entries_.erase(functionNo);
}

void SimScript::clearAll() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

SimScriptStep SimScript::consult(int functionNo) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(functionNo);
    if (it == entries_.end())
        return {};
    // Copied first, because the erase below destroys the entry. With two times set, the second
    // call takes the count to 0 and removes it, and the third gets the default step.
    SimScriptStep step = it->second.step;
    if (it->second.remaining != kForever && --it->second.remaining == 0)
        entries_.erase(it);
    return step;
}

} // namespace sim
