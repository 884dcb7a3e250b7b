/*
 * Keeps the routing state that several threads share: two link flags, a queue of notice texts and
 * a set of function numbers, each behind its own mutex. No method takes a second lock while
 * holding one, so their order cannot deadlock.
 */
#include "CommRouting.h"

bool TLinkState::IsLinkUp(int link) const {
    std::lock_guard guard(lock_);
    return link == 0 ? tradeUp_ : link == 1 ? pushUp_ : false;
}

void TLinkState::SetLinkUp(int link, bool up) {
    std::lock_guard guard(lock_);
    if (link == 0)
        tradeUp_ = up;
    else if (link == 1)
        pushUp_ = up;
}

void TNoticeList::Append(const QString& text) {
    std::lock_guard guard(lock_);
    notices_.append(text);
}

QStringList TNoticeList::TakeAll() {
    std::lock_guard guard(lock_);
    QStringList taken;
    // Swapping empties the queue in the same locked step, so no notice is lost or taken twice.
    taken.swap(notices_);
    return taken;
}

int TNoticeList::Count() const {
    std::lock_guard guard(lock_);
    return int(notices_.size());
}

bool TCommRouting::IsModuleAnswerFunc(int funcNo) const {
    std::lock_guard guard(funcsLock_);
    return moduleAnswerFuncs_.count(funcNo) != 0;
}

void TCommRouting::SetModuleAnswerFuncs(std::set<int> funcs) {
    std::lock_guard guard(funcsLock_);
    moduleAnswerFuncs_ = std::move(funcs);
}

std::set<int> TCommRouting::DefaultModuleAnswerFuncs() {
    return {452, 1051, 1052, 1053, 1505, 1507, 1510, 1525, 1527, 620200, 620201, 1063, 1064, 1065};
}
