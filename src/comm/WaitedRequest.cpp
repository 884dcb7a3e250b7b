#include "comm/WaitedRequest.h"

#include "comm/GuiDispatcher.h"

WaitedRequest::WaitedRequest(GuiDispatcher& dispatcher)
    : dispatcher_(dispatcher), alive_(std::make_shared<bool>(true)) {}

WaitedRequest::~WaitedRequest() {
    // Hand-overs still queued see this and run nothing; workers are stopped, then joined
    // before what they use goes away.
    *alive_ = false;
    for (auto& [id, request] : requests_)
        request.worker.request_stop();
    for (auto& [id, request] : requests_) {
        if (request.worker.joinable())
            request.worker.join();
    }
}

std::uint64_t WaitedRequest::Start(const QString& key, Work work) {
    if (IsBusy(key) || dispatcher_.IsCancelled())
        return 0;
    const std::uint64_t id = ++lastId_;
    Request& request = requests_[id];
    request.key = key;
    GuiDispatcher* dispatcher = &dispatcher_;
    std::weak_ptr<bool> alive = alive_;
    request.worker = std::jthread([this, id, dispatcher, alive, work = std::move(work)](std::stop_token stop) {
        Continuation continuation;
        try {
            continuation = work(stop);
        } catch (...) {
            // A throwing request ends like one without continuation: its key is freed.
        }
        // The weak pointer is only copied here; whether the runner lives is decided on the
        // GUI thread, where the runner is destroyed.
        dispatcher->Post([this, id, alive, continuation = std::move(continuation)] {
            const auto flag = alive.lock();
            if (flag && *flag)
                finish(id, continuation);
        });
    });
    return id;
}

void WaitedRequest::finish(std::uint64_t id, const Continuation& continuation) {
    auto it = requests_.find(id);
    if (it == requests_.end())
        return;
    // The worker has handed over and is ending: the join is short.
    if (it->second.worker.joinable())
        it->second.worker.join();
    const bool abandoned = it->second.abandoned;
    // The key stays busy while the continuation runs, so that it cannot start the same
    // request again from inside; it is free once the continuation has returned.
    if (!abandoned && continuation) {
        try {
            continuation();
        } catch (...) {
        }
    }
    requests_.erase(id);
}

bool WaitedRequest::IsBusy(const QString& key) const {
    for (const auto& [id, request] : requests_) {
        if (request.key == key)
            return true;
    }
    return false;
}

bool WaitedRequest::IsRunning(std::uint64_t id) const {
    return requests_.count(id) != 0;
}

void WaitedRequest::Abandon(std::uint64_t id) {
    auto it = requests_.find(id);
    if (it == requests_.end())
        return;
    it->second.abandoned = true;
    it->second.worker.request_stop();
}
