#pragma once
// The plug-in bridges as the bus client reaches them: answers that carry a route marker,
// pushes and link notices. The plug-in host implements it. Every method runs on the GUI
// thread; whether a plug-in is active or loaded is asked of TCommRouting before the call,
// so an implementation may assume the plug-in it forwards to is there.

#include "QuillmarkConditionInterface.h"
#include "QuillmarkModuleInterface.h"

#include <QByteArray>

// Route markers sent in tag 12 and echoed by the answer; plug-ins know them too.
inline constexpr int kMarkerCondition = route::kConditionPlugin; // condition-order plug-ins
inline constexpr int kMarkerBatchOrder = route::kBatchOrder;     // batch-order module
inline constexpr int kMarkerRealPL = route::kRealPL;             // real-time profit module, waited hold query

// Codes of the notices to the plug-ins, as the plug-in interface names them.
inline constexpr int kPluginCodeTradeLink = module::kTradeLink;
inline constexpr int kPluginCodePushLink = module::kPushLink;
inline constexpr int kPluginCodePrice = module::kQuote;
inline constexpr int kPluginCodeReturnsArrived = module::kReturn;
inline constexpr int kPluginCodeRecalculate = realpl::kRecalculate;

enum class TPluginTarget {
    ConditionPlugin, // pl_trigger
    ConditionServer, // pl_guard
    BatchOrder,
    RealPL,
    FirstModule, // the first loaded module plug-in
};

class IPluginBridges {
public:
    virtual ~IPluginBridges() = default;

    // A link notice (code kPluginCodeTradeLink or kPluginCodePushLink) with the new state.
    virtual void NotifyLinkState(TPluginTarget target, int code, bool up) = 0;

    // pl_trigger: kind cond::kDataQuote, kDataArbiQuote, kDataEntrustReturn,
    // kDataBusinessReturn or kDataAnswer (a whole received bus message).
    virtual void ForwardToConditionPlugin(int kind, const QByteArray& data) = 0;
    // pl_guard: an answer body (flag 0 from the callback, 1 from the waited request).
    virtual void ConditionServerForwardAnswer(const QByteArray& body, int flag, int status, int funcNo) = 0;
    // TBatchOrder.SendToPlugin and TRealPL.SendToPlugin: data, status or flag, code or
    // function number, as the bridge's own call takes them.
    virtual void BatchOrderSendToPlugin(const QByteArray& data, int status, int code) = 0;
    virtual void RealPLSendToPlugin(const QByteArray& data, int status, int code) = 0;
    // The first module: an answer (DllModuleDeal), a price (code kPluginCodePrice) or a
    // pushed return (kind 2 order, 3 deal) of another account or while agent ordering is on.
    virtual void ModuleDeal(const QByteArray& data, int funcNo, int status) = 0;
    virtual void ModuleForwardPrice(int code, const QByteArray& record) = 0;
    virtual void ModuleForwardPush(int kind, const QByteArray& record) = 0;
};
