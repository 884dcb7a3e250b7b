#pragma once
// The requests that account-service answers send by themselves. The bus client implements
// it with its senders; tests record the calls. GUI thread only.

class IAccountRequests {
public:
    virtual ~IAccountRequests() = default;

    // The agent group (request 1017, waited); its answer goes to the agent-group dialog.
    virtual void SendQueryAgentGroup() = 0;
};
