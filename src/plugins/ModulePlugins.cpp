/*
 * Owns the three bridges and the module host and spreads incoming traffic among them: quotes, link
 * changes, answers and pushes each go to the member they concern. The code passed with the data
 * picks the method, and codes without a special meaning count as answers to a request. Many
 * forwarders reorder their arguments, so check the order when changing one.
 */
#include "ModulePlugins.h"

// All four members share the one start_ record, and the module host also gets the address of the
// profit bridge.
TModulePlugins::TModulePlugins(const QString& folder, IModuleWindow& window, IPluginBus& bus, TCommRouting& routing)
    : realPL_(folder, window, bus, routing, start_), batch_(folder, window, bus, routing, start_),
      autoCode_(folder, window, bus, routing, start_), host_(folder, window, bus, routing, start_, &realPL_) {}

TModulePlugins::~TModulePlugins() {
    // The shutdown order: modules, then the profit, batch and completion bridges. The main
    // window may be gone already: nothing here calls it.
    host_.ReleaseAll();
    realPL_.UnloadPlugin();
    batch_.UnloadPlugin();
    autoCode_.UnloadPlugin();
}

void TModulePlugins::HandOverQuote(const QByteArray& record) {
    realPL_.ForwardQuote(record);
}

void TModulePlugins::HandOverArbiQuote(const QByteArray& record) {
    host_.ForwardArbiQuote(record);
}

void TModulePlugins::OnTopChanged(bool onTop) {
    batch_.OnTopChanged(onTop);
    realPL_.OnTopChanged(onTop);
}

// The batch bridge gets every link code, the module host only the trade link; other targets are
// ignored.
void TModulePlugins::NotifyLinkState(TPluginTarget target, int code, bool up) {
    switch (target) {
    case TPluginTarget::BatchOrder:
        batch_.LinkChanged(code, up);
        return;
    case TPluginTarget::FirstModule:
        if (code == kPluginCodeTradeLink)
            host_.LinkChanged(up);
        return;
    default:
        return;
    }
}

// This and the next method do nothing: condition plug-in traffic is not handled by this class.
void TModulePlugins::ForwardToConditionPlugin(int, const QByteArray&) {}

void TModulePlugins::ConditionServerForwardAnswer(const QByteArray&, int, int, int) {}

// For arrived returns only the status is passed on and data is ignored; for a price only data
// counts.
void TModulePlugins::BatchOrderSendToPlugin(const QByteArray& data, int status, int code) {
    if (code == kPluginCodePrice)
        batch_.ForwardQuote(data);
    else if (code == kPluginCodeReturnsArrived)
        batch_.ReturnsArrived(status);
    else
        batch_.Answer(data, code, status);
}

// A recalculation request uses neither data nor status. Prices end in the same ForwardQuote as
// HandOverQuote.
void TModulePlugins::RealPLSendToPlugin(const QByteArray& data, int status, int code) {
    if (code == kPluginCodeRecalculate)
        realPL_.Recalculate();
    else if (code == kPluginCodePrice)
        realPL_.ForwardQuote(data);
    else
        realPL_.Answer(data, code, status);
}

void TModulePlugins::ModuleDeal(const QByteArray& data, int funcNo, int status) {
    host_.Answer(data, funcNo, status);
}

// The first argument is ignored; the module host gets the record alone.
void TModulePlugins::ModuleForwardPrice(int, const QByteArray& record) {
    host_.ForwardPriceToPlugin(record);
}

void TModulePlugins::ModuleForwardPush(int kind, const QByteArray& record) {
    host_.ForwardPushToPlugin(record, kind);
}
