#pragma once
// The bus senders the plug-ins' requests go through. TPluginBusOnComm sends them with the
// trade client; tests put a fake in. GUI thread; the waited sends block it, as a plug-in
// waits for them inside its own callback.

#include "comm/uFuturesK3Comm.h"

#include <QByteArray>
#include <QByteArrayView>
#include <functional>

class TBizPacker;

class IPluginBus {
public:
    virtual ~IPluginBus() = default;
    // Waited 5000 ms; the whole received message into whole. False without an answer.
    virtual bool SendPackerSync(TBizPacker& packer, int funcNo, QByteArray& whole) = 0;
    // Waited 3000 ms with the condition marker; a usable answer reaches
    // IPluginBridges::ConditionServerForwardAnswer with flag 1 before this returns.
    virtual TSendResult SendConditionRequest(QByteArrayView body, int funcNo) = 0;
    // Asynchronous with the condition marker.
    virtual TSendResult SendConditionPacker(TBizPacker& packer, int funcNo) = 0;
    // A module's raw request: mode 1 asynchronous, 0 waited.
    virtual TSendResult SendPluginRequest(QByteArrayView body, int funcNo, int mode, int marker) = 0;
};

// The trade client is made at login, after the plug-in host: the bus asks for it at each
// send, and a send without one fails as without a connection.
class TPluginBusOnComm : public IPluginBus {
public:
    explicit TPluginBusOnComm(std::function<TFuturesK3Comm*()> trade) : trade_(std::move(trade)) {}
    bool SendPackerSync(TBizPacker& packer, int funcNo, QByteArray& whole) override {
        TFuturesK3Comm* trade = trade_();
        return trade && trade->SendPackerSync(packer, funcNo, whole);
    }
    TSendResult SendConditionRequest(QByteArrayView body, int funcNo) override {
        TFuturesK3Comm* trade = trade_();
        return trade ? trade->SendConditionRequest(body, funcNo) : noConnection();
    }
    TSendResult SendConditionPacker(TBizPacker& packer, int funcNo) override {
        TFuturesK3Comm* trade = trade_();
        return trade ? trade->SendConditionPacker(packer, funcNo) : noConnection();
    }
    TSendResult SendPluginRequest(QByteArrayView body, int funcNo, int mode, int marker) override {
        TFuturesK3Comm* trade = trade_();
        return trade ? trade->SendPluginRequest(body, funcNo, mode, marker) : noConnection();
    }

private:
    static TSendResult noConnection() { return {TSendStatus::NoConnection, {}, 0}; }
    std::function<TFuturesK3Comm*()> trade_;
};
