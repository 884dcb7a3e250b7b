#pragma once
// The order sender that follow-up orders go through: straight to the trade server, without
// confirmation. The bus client implements it with its order sender (function 1004,
// asynchronous); tests record what was sent. GUI thread only.

struct TEntrustReqParam;

class IOrderSender {
public:
    virtual ~IOrderSender() = default;
    // False when the order could not be sent (the sender has reported why).
    virtual bool SendEntrust(const TEntrustReqParam& order) = 0;
};
