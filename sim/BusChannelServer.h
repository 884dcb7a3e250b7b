#pragma once
// What the trade and the push server share on our bus: the server's life (start, stop,
// connections), the journal entry of a request, and the control's rules around an answer
// (silence, bus refusal, late sending).

#include "DelayQueue.h"
#include "RequestBody.h"
#include "ServerControl.h"

#include "platform/k3sdk/K3SDKServer.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace sim {

class SimScript;

class BusChannelServer {
public:
    bool start(QString* error = nullptr);
    void stop();
    quint16 port() const;

    std::vector<k3sdk::RequestContext> connections() const { return bus_.Connections(); }
    bool dropConnection(int connectionId) { return bus_.DropConnection(connectionId); }
    void dropAllConnections();
    void setHeartbeatsPaused(bool paused) { bus_.SetHeartbeatsPaused(paused); }
    // The most any one connection had queued and not yet taken (its limit is the bus's own).
    std::size_t peakUnsentBytes() const { return bus_.PeakUnsentBytes(); }

protected:
    BusChannelServer(Channel channel, ServerControl& control, SimScript* script,
                     k3sdk::ServerOptions options);
    // The derived server stops the bus before its own members go.
    ~BusChannelServer();

    // True when the control refuses the channel's connections; the connection is dropped.
    bool refusedConnection(const k3sdk::RequestContext& context);
    // The entry as received, body included.
    JournalEntry journalEntry(const k3sdk::RequestContext& context, k3sdk::IESBMessage& request,
                              const RequestBody& body) const;
    // Applies the control's rules to one request: journals it, answers with the bus refusal
    // or lets fill write the answer, and sends the answer late when delayed. The bus
    // handler's result.
    bool serve(const k3sdk::RequestContext& context, const JournalEntry& entry, k3sdk::IESBMessage& answer,
               const std::function<void(const RequestTreatment&)>& fill);

private:
    ServerControl& control_;
    SimScript* script_;
    Channel channel_;
    DelayQueue late_;

protected:
    k3sdk::BusServer bus_;
};

QByteArray messageRaw(k3sdk::IESBMessage& message, int tag);
QString messageText(k3sdk::IESBMessage& message, int tag);

} // namespace sim
