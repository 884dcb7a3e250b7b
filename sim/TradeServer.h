#pragma once
// The simulated trade server on our bus: decodes every request, journals it, applies the
// test rules (delay, silence, refusals), checks the session, the check field and the
// password as the function's table entry asks, and answers with the handler's version-1
// body. Sessions live per bus connection and end with it.

#include "BusChannelServer.h"
#include "TradeDispatch.h"
#include "TradeSessions.h"

#include "platform/k3sdk/K3SDKServer.h"

#include <memory>

namespace sim {

class SimBroker;
class SimScript;

class TradeServer : public BusChannelServer {
public:
    // script: the account services' scripted answers, consulted with the control's rules.
    TradeServer(SimBroker& broker, ServerControl& control, SimScript* script, k3sdk::ServerOptions options);
    ~TradeServer();

    // The table to extend before start().
    TradeDispatch& dispatch() { return dispatch_; }
    TradeSessions& sessions() { return sessions_; }

    // One request body answered as the bus handler answers it (checks and handler), without
    // the control's rules and the journal: for tests and fuzzing.
    AnswerBody answer(int connectionId, const QString& busLoginName, int functionNo, const QByteArray& body);

private:
    bool handle(const k3sdk::RequestContext& context, k3sdk::IESBMessage& request,
                k3sdk::IESBMessage& answer);
    void answerWith(const TradeRequest& request, const TradeDispatch::Entry* entry, AnswerBody& answer);

    SimBroker& broker_;
    TradeDispatch dispatch_;
    TradeSessions sessions_;
};

} // namespace sim
