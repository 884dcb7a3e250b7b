#pragma once
// What the agent-group dialog needs of the main window: the trade link, the status line,
// the agent-ordering switch and the agent-group requests of the bus client. GUI thread only.
// The two waited requests run without blocking the GUI (the main window's waited-request
// runner); their answers come back to then, on the GUI thread.

#include <QString>
#include <functional>
#include <memory>

class TBizUnpacker;

class IAgentGroupHost {
public:
    virtual ~IAgentGroupHost() = default;
    virtual bool IsTradeLinkUp() = 0;
    virtual QString LoginAccount() = 0; // the logged-in fund account, trimmed
    virtual void ShowStatus(int kind, const QString& text) = 0; // 0 error, 1 information
    virtual bool AgentOrderingOn() = 0;
    // 1017, waited: the answer (none when none came); failed when it reports a failure.
    using GroupAnswer = std::function<void(std::unique_ptr<TBizUnpacker> answer, bool failed)>;
    virtual void QueryAgentGroup(GroupAnswer then) = 0;
    virtual void SetAgentGroup(int groupNo, const QString& groupName, int action) = 0; // 1063
    // 1058, waited: then(true) only when the server accepted account and password.
    virtual void CheckGroupAccount(const QString& account, const QString& password, const QString& scrambledPassword,
                                   int groupNo, std::function<void(bool accepted)> then) = 0;
    virtual void AddGroupAccount(int groupNo, const QString& account, const QString& remark) = 0; // 1064
    virtual void DeleteGroupAccount(int groupNo, const QString& account) = 0;                     // 1065
};
