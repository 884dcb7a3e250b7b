#pragma once
// The module plug-ins of the main window in one place: the three bridges (real-time profit,
// batch orders, code completion), the module host of agent and general ordering and
// unified authentication, and the start record they share; and what the bus client hands
// them (IPluginBridges, passed on by TConditionPlugins). The main window makes it once at
// creation and keeps it until it is destroyed; its close handler unloads the modules
// (TModuleHost::UnloadPluginModule with kClearAll), and its destruction unloads the profit
// and batch bridges, then the condition plug-ins, then the completion bridge (each bridge's
// UnloadPlugin). Whatever is still loaded when this object goes is unloaded without calls
// to the main window. GUI thread only.

#include "comm/IPluginBridges.h"
#include "uAutoCode.h"
#include "uBatch.h"
#include "uModuleHost.h"
#include "uRealPL.h"

class TModulePlugins : public IPluginBridges {
public:
    TModulePlugins(const QString& folder, IModuleWindow& window, IPluginBus& bus, TCommRouting& routing);
    ~TModulePlugins() override;

    TRealPL& RealPL() { return realPL_; }
    TBatchOrder& Batch() { return batch_; }
    TAutoCode& AutoCode() { return autoCode_; }
    TModuleHost& Host() { return host_; }

    // ---- what the main window hands over ------------------------------------------------
    // Every single quote from the market thread (ICommHandover::HandOverQuote): the profit
    // module takes them all.
    void HandOverQuote(const QByteArray& record);
    // Every combination quote: the first module takes them while agent ordering is on.
    void HandOverArbiQuote(const QByteArray& record);
    // The always-on-top toggle ran (-2017 to the batch and profit modules).
    void OnTopChanged(bool onTop);

    // ---- IPluginBridges (the module parts) ---------------------------------------------
    void NotifyLinkState(TPluginTarget target, int code, bool up) override;
    void ForwardToConditionPlugin(int kind, const QByteArray& data) override;
    void ConditionServerForwardAnswer(const QByteArray& body, int flag, int status, int funcNo) override;
    void BatchOrderSendToPlugin(const QByteArray& data, int status, int code) override;
    void RealPLSendToPlugin(const QByteArray& data, int status, int code) override;
    void ModuleDeal(const QByteArray& data, int funcNo, int status) override;
    void ModuleForwardPrice(int code, const QByteArray& record) override;
    void ModuleForwardPush(int kind, const QByteArray& record) override;

private:
    TModuleStartRecord start_;
    TRealPL realPL_;
    TBatchOrder batch_;
    TAutoCode autoCode_;
    TModuleHost host_;
};
