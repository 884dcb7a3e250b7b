#pragma once
// The bus client's order sender as the follow-up orders and the compound operations use it.
// A close order of a pending operation goes out with the operation's route marker, which
// the order answer echoes, so that the answer binds the operation to its own order.
// GUI thread only.

#include "comm/IOrderSender.h"
#include "comm/uFuturesK3Comm.h"

class TCommOrderSender : public IOrderSender {
public:
    explicit TCommOrderSender(TFuturesK3Comm& comm) : comm_(comm) {}

    bool SendEntrust(const TEntrustReqParam& order) override;
    // Function 1004 with marker in tag 12 (a positive marker from Session::nextOrderMarker).
    TSendResult SendMarkedEntrust(const TEntrustReqParam& order, int marker);

private:
    TFuturesK3Comm& comm_;
};
