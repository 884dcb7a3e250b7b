#pragma once
// A waited request of the trade channel sent off the GUI thread on the window's runner, so
// the window keeps running while it waits (up to the bus client's time-out); what came
// back is handed to the GUI thread, where the caller applies it.

#include "comm/WaitedRequest.h"
#include "comm/uFuturesK3Comm.h"

#include <QString>
#include <cstdint>
#include <functional>

struct TWaitedTradeAnswer {
    TSendResult Sent;
    TWaitedAnswer Answer;
};

// pack runs on the worker: it must hold copies of what it packs. 0 when key is busy.
inline std::uint64_t StartWaitedTradeRequest(WaitedRequest& runner, const QString& key, TFuturesK3Comm* trade,
                                             int funcNo, TFuturesK3Comm::PackFn pack,
                                             std::function<void(TWaitedTradeAnswer)> then) {
    return runner.Start<TWaitedTradeAnswer>(
        key,
        [trade, funcNo, pack = std::move(pack)](std::stop_token) {
            TWaitedTradeAnswer got;
            TRequestOptions o;
            o.Channel = TChannel::Trade;
            o.FuncNo = funcNo;
            o.Mode = TWaitMode::Waited;
            o.TimeoutMs = TFuturesK3Comm::kWaitMs;
            got.Sent = trade->SendPacked(o, pack, &got.Answer);
            return got;
        },
        std::move(then));
}
