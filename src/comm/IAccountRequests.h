#pragma once
// The requests that account-service answers send by themselves, with the bus client's
// sender signatures. TAccountRequestsOnBus forwards them to the bus client; tests record
// them. GUI thread only.

#include <memory>

class TBizUnpacker;
class TFuturesK3Comm;
struct TSendResult;

class IAccountRequests {
public:
    virtual ~IAccountRequests() = default;

    // The agent group (request 1017, waited): the answer opened, or none without one.
    virtual std::unique_ptr<TBizUnpacker> SendQueryAgentGroup(TSendResult* result) = 0;
};

class TAccountRequestsOnBus : public IAccountRequests {
public:
    explicit TAccountRequestsOnBus(TFuturesK3Comm& comm) : comm_(comm) {}
    std::unique_ptr<TBizUnpacker> SendQueryAgentGroup(TSendResult* result) override;

private:
    TFuturesK3Comm& comm_;
};
