#include "ServerControl.h"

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
    FunctionRule rule = it->second;
    if (it->second.times > 0 && --it->second.times == 0)
        rules_.erase(it);
    return rule;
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
    {
        std::lock_guard lock(mutex_);
        journal_.push_back(std::move(entry));
    }
    changed_.notify_all();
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
