// Any bytes as a message received on the push channel and on the trade channel, with
// every plug-in route switched on: the callback parses, routes and never reads past what
// it was given.

#include "../FuzzHarness.h"

#include "comm/CommRouting.h"
#include "comm/IMainWindowLink.h"
#include "comm/IPluginBridges.h"
#include "comm/Session.h"
#include "comm/uFuturesK3Comm.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// The forwarding calls ask each byte array only for its size and add it to a running total, which
// is kept across inputs because the harness is static.
class NullPlugins : public IPluginBridges {
public:
    void NotifyLinkState(TPluginTarget, int, bool) override {}
    void ForwardToConditionPlugin(int, const QByteArray& d) override { touched += d.size(); }
    void ConditionServerForwardAnswer(const QByteArray& b, int, int, int) override { touched += b.size(); }
    void BatchOrderSendToPlugin(const QByteArray& d, int, int) override { touched += d.size(); }
    void RealPLSendToPlugin(const QByteArray& d, int, int) override { touched += d.size(); }
    void ModuleDeal(const QByteArray& d, int, int) override { touched += d.size(); }
    void ModuleForwardPrice(int, const QByteArray& r) override { touched += r.size(); }
    void ModuleForwardPush(int, const QByteArray& r) override { touched += r.size(); }
    qsizetype touched = 0;
};

// A connection that takes every send and never connects anywhere.
class SinkConnection : public k3sdk::IConnectionInterface {
public:
    // Not owned. The fuzz target calls through this pointer without a null check, so
    // AttachCallback must have run on every recorded connection before the first input is
    // delivered.
    k3sdk::ICallbackInterface* callback = nullptr;
    int AttachCallback(k3sdk::ICallbackInterface* cb) override {
        callback = cb;
        return 0;
    }
    int Connect(int) override { return 0; }
    int Close() override { return 0; }
    // A positive handle reads as a request that was sent, so callers go on to their next step.
    int SendRequest(const void*, int, int) override { return 1; }
    // Reports a timeout at once and leaves the answer string alone, so code that waits for a reply
    // costs the fuzzer no time.
    int ReceiveAnswer(int, std::string&, int) override { return k3sdk::ErrAnswerTimeout; }
    int GetStatus() override { return k3sdk::StatusReady; }
    const char* GetErrorText(int) override { return ""; }
    int GetLastErrorCode() override { return 0; }
};

// Member order matters: comm is declared last and so destroyed first, while the session, routing,
// window and plugins whose addresses it was given still exist.
struct Harness {
    Session session;
    TCommRouting routing;
    NullMainWindow window;
    NullPlugins plugins;
    std::vector<SinkConnection*> connections;
    std::unique_ptr<TFuturesK3Comm> comm;

    // Routes and the login account are set before the comm object is built and connected, so it
    // never sees them unset. The factory lambda captures this, so a Harness must stay at the
    // address where it was constructed.
    Harness() {
        routing.ModuleLoaded = routing.BatchOrderLoaded = routing.RealPLLoaded = true;
        routing.ConditionServerActive = routing.AgentOrdering = routing.GeneralOrdering = true;
        routing.BatchPageShown = true;
        session.updateLoginInfo([](TLoginInfo& l) { setFieldText(l.FundAccount, "8001"); });
        TCommContext c;
        c.session = &session;
        c.mainWindow = &window;
        c.plugins = &plugins;
        c.routing = &routing;
        TBusFactory f;
        f.NewConfig = [] { return NewConfig(); };
        f.NewConnection = [this](const k3sdk::IConfigInterface&) {
            auto s = std::make_unique<SinkConnection>();
            // The raw pointer is noted before ownership moves to the caller of the factory. It
            // stays usable only as long as that caller keeps the connection.
            connections.push_back(s.get());
            return std::unique_ptr<k3sdk::IConnectionInterface>(std::move(s));
        };
        comm = std::make_unique<TFuturesK3Comm>(c, f);
        comm->CreateTradeConnection();
        comm->CreatePushConnection();
        comm->ConnectTrade();
        comm->ConnectPush();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Runs before the static harness is built, so the application object exists first and, with
    // statics destroyed in reverse, goes last.
    ensureCoreApplication("bus_dispatch_fuzz");
    static Harness h;
    // Each input is delivered once per recorded connection, through the callback attached to it,
    // with handle 0 and then the end-of-batch call.
    for (SinkConnection* c : h.connections) {
        c->callback->OnReceived(c, 0, data, int(size));
        c->callback->OnReceivedAll(c);
    }
    // The harness outlives the input, so the notices are taken out and dropped here instead of
    // adding up from run to run.
    h.routing.Notices.TakeAll();
    return 0;
}
