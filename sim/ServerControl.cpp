/*
 * Holds the per-function rules, the refusal flags and the request journal behind one mutex, so
 * threads that steer the servers and threads that serve requests can share them. For each request
 * treat() takes the matching rule and the script's step and merges them into one treatment.
 * record() passes an entry to the observer, appends it to the journal and then wakes the callers
 * blocked in waitForRequest().
 */
#include "ServerControl.h"

#include "SimScript.h"

#include <algorithm>

namespace sim {

void ServerControl::setRule(int functionNo, const FunctionRule& rule) {
    std::lock_guard lock(mutex_);
    rules_[functionNo] = rule;
}

void ServerControl::clearRule(int functionNo) {
    std::lock_guard lock(mutex_);
    rules_.erase(functionNo);
}

void ServerControl::clearRules() {
    std::lock_guard lock(mutex_);
    rules_.clear();
}

std::optional<FunctionRule> ServerControl::takeRule(int functionNo) {
    std::lock_guard lock(mutex_);
    auto it = rules_.find(functionNo);
    if (it == rules_.end())
        return std::nullopt;
    // Copied before the countdown, because erasing the entry would leave the iterator dangling.
    // With times = 2 the rule is returned for two requests and gone for the third; -1 is never
    // counted down.
    FunctionRule rule = it->second;
    if (it->second.times > 0 && --it->second.times == 0)
        rules_.erase(it);
    return rule;
}

RequestTreatment ServerControl::treat(int functionNo, SimScript* script) {
    RequestTreatment t;
    // Called without mutex_ held: takeRule() locks it itself, and a std::mutex must not be locked
    // twice by one thread. Step and rule are both consumed, even when one of them overrides the
    // other.
    const SimScriptStep step = script ? script->consult(functionNo) : SimScriptStep{};
    const std::optional<FunctionRule> rule = takeRule(functionNo);
    t.silent = step.silent || (rule && rule->silent);
    t.delayMs = std::max(step.delayMs, rule ? rule->delayMs : 0);
    if (rule && (rule->busStatus == -1 || rule->busStatus == 1)) {
        t.busStatus = rule->busStatus;
        t.busText = rule->busText;
    }
    if (rule && rule->errorNo != 0) {
        t.errorNo = rule->errorNo;
        t.errorInfo = rule->errorInfo;
    } else if (step.failure && !step.failure->ok()) {
        t.errorNo = step.failure->errorNo;
        t.errorInfo = step.failure->errorInfo;
    }
    return t;
}

void ServerControl::setRefuseConnections(Channel channel, bool refuse) {
    std::lock_guard lock(mutex_);
    (channel == Channel::Trade ? refuseTrade_ : refusePush_) = refuse;
}

bool ServerControl::refuseConnections(Channel channel) const {
    std::lock_guard lock(mutex_);
    return channel == Channel::Trade ? refuseTrade_ : refusePush_;
}

void ServerControl::record(JournalEntry entry) {
    std::function<void(const JournalEntry&)> observer;
    {
        std::lock_guard lock(mutex_);
        // The observer runs on a copy, outside the lock, so it may call back into this class
        // without deadlock. It finishes before the entry is journalled, so a waiter woken by an
        // entry knows the observer has already handled it.
        observer = observer_;
    }
    if (observer)
        observer(entry);
    {
        std::lock_guard lock(mutex_);
        journal_.push_back(std::move(entry));
    }
    changed_.notify_all();
}

void ServerControl::setJournalObserver(std::function<void(const JournalEntry&)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

std::vector<JournalEntry> ServerControl::journal() const {
    std::lock_guard lock(mutex_);
    return journal_;
}

std::vector<JournalEntry> ServerControl::requestsOf(int functionNo) const {
    std::lock_guard lock(mutex_);
    std::vector<JournalEntry> out;
    for (const JournalEntry& e : journal_)
        if (e.functionNo == functionNo)
            out.push_back(e);
    return out;
}

void ServerControl::clearJournal() {
    std::lock_guard lock(mutex_);
    journal_.clear();
}

std::size_t ServerControl::journalSize() const {
    std::lock_guard lock(mutex_);
    return journal_.size();
}

std::optional<JournalEntry> ServerControl::waitForRequest(int functionNo, int timeoutMs,
                                                          std::size_t after) const {
    std::unique_lock lock(mutex_);
    std::optional<JournalEntry> found;
    // The predicate is tested before the first wait, so a matching entry already at index `after`
    // or later returns at once. With after = 3 the first three entries are skipped.
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (std::size_t i = after; i < journal_.size(); ++i)
            if (journal_[i].functionNo == functionNo) {
                found = journal_[i];
                return true;
            }
        return false;
    });
    return found;
}

} // namespace sim
