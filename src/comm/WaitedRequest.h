#pragma once
// Runs a request that the GUI must wait for (a waited bus send, a connect with its ready
// polls) without blocking the GUI thread: the blocking part runs on a worker thread of its
// own, its continuation runs afterwards on the GUI thread through the one GuiDispatcher.
//
// Every request has a key naming what it sends ("trade-login", "order:1004" ...). While a
// request with a key runs, another with the same key is refused, and IsBusy(key) stays true
// until its continuation has run (or it has ended without one): a window keeps every path
// that could send the same thing disabled by asking it.
//
// A continuation never runs once its request was abandoned (Abandon, e.g. the caller's
// time-out fired or the user cancelled) nor once the runner is destroyed. Abandoning also
// asks the worker to stop (its stop token); the key stays busy until the worker has ended,
// so nothing is sent twice side by side. Destroying the runner stops and joins every
// worker, so work may use what the runner's owner owns. Call everything on the GUI thread;
// a continuation must not destroy the runner that runs it.

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stop_token>
#include <thread>

class GuiDispatcher;

class WaitedRequest {
public:
    using Continuation = std::function<void()>;
    // Runs on the worker; gives the continuation to run on the GUI thread (may be empty).
    using Work = std::function<Continuation(std::stop_token stop)>;

    // The dispatcher must outlive the runner.
    explicit WaitedRequest(GuiDispatcher& dispatcher);
    ~WaitedRequest();
    WaitedRequest(const WaitedRequest&) = delete;
    WaitedRequest& operator=(const WaitedRequest&) = delete;

    // Starts work under key; the request's id (never 0), or 0 when key is busy or the
    // dispatcher was cancelled (the program is ending).
    std::uint64_t Start(const QString& key, Work work);

    // The typed form: then(result) runs on the GUI thread with what work returned.
    template <class Result>
    std::uint64_t Start(const QString& key, std::function<Result(std::stop_token)> work,
                        std::function<void(Result)> then) {
        return Start(key, [work = std::move(work), then = std::move(then)](std::stop_token stop) -> Continuation {
            auto result = std::make_shared<Result>(work(stop));
            return [then, result] { then(std::move(*result)); };
        });
    }

    bool IsBusy(const QString& key) const;
    // True from Start until the request's continuation has run or its worker has ended.
    bool IsRunning(std::uint64_t id) const;
    // The request's continuation will not run; its worker is asked to stop.
    void Abandon(std::uint64_t id);

private:
    struct Request {
        QString key;
        bool abandoned = false;
        std::jthread worker;
    };
    void finish(std::uint64_t id, const Continuation& continuation);

    GuiDispatcher& dispatcher_;
    // Seen by queued hand-overs: false once the runner is gone.
    std::shared_ptr<bool> alive_;
    std::map<std::uint64_t, Request> requests_;
    std::uint64_t lastId_ = 0;
};
