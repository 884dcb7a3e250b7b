#pragma once
// The simulated push server on our bus: subscriptions (620001/620002) by sub-type and
// code or account, quote snapshots (620200 single contracts, 620201 combinations), quote
// pushes (16, 18) of subscribed codes only, order and deal returns (17) to the connections
// subscribed to the account, system messages (19), condition records (21), and the probe
// (620000) with a check that its answer names the connection's login. Every push is
// function 620003 with the sub-type in tag 53 and a version-2 body in tag 8.

#include "AnswerBody.h"
#include "BusChannelServer.h"
#include "SimMarket.h"
#include "SimRecords.h"

#include "platform/k3sdk/K3SDKServer.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <mutex>
#include <vector>

namespace sim {

class SimBroker;
class SimScript;

enum PushSubType : int {
    PushQuote = 16,
    PushReturn = 17,
    PushComboQuote = 18,
    PushSystemMessage = 19,
    PushCondition = 21,
};

inline constexpr int kPushFunction = 620003;

struct ProbeRecord {
    int connectionId = 0;
    QString loginName;    // the connection's bus login name
    QString answeredName; // tag 10 of the answer
    bool matched = false;
};

class PushServer : public BusChannelServer {
public:
    // script: the account services' scripted answers, consulted with the control's rules.
    PushServer(SimBroker& broker, ServerControl& control, SimScript* script, k3sdk::ServerOptions options);
    ~PushServer();

    // Pushes the current quotes of the codes (single contracts and combinations) to the
    // connections that subscribed to them; codes nobody subscribed are not sent. Earlier
    // quotes of the same tick (burst and rate modes) go first, in their order, so each
    // subscriber sees every move of a contract and its current quote last.
    void publishQuotes(const QStringList& codes, const QStringList& combinations,
                       const std::vector<SimQuote>& earlier = {});
    // Every subscribed quote, now.
    void publishAllQuotes();
    // One order change or deal of the trading core, to the subscribers of its account.
    void publishEvent(const SimEvent& event);
    // Test hooks: a system message or a condition record to the subscribers of an account
    // (every subscriber of the sub-type when the account is empty). The number of
    // connections reached.
    int pushSystemMessage(const QString& fundAccount, int level, const QString& content);
    int pushConditionRecord(const QString& fundAccount, int type, int dataType, int conditionSysNo,
                            const QByteArray& rawData);

    // Sends the probe to every push connection; the number sent. Answers are checked and
    // kept in probeRecords().
    int probeAll();
    std::vector<ProbeRecord> probeRecords() const;

    // The codes or accounts a connection subscribed under a sub-type.
    QStringList subscriptions(int connectionId, int subType) const;

private:
    struct Subscriber {
        QString loginName;
        std::map<int, QSet<QString>> keys; // sub-type -> codes or accounts
    };

    bool handle(const k3sdk::RequestContext& context, k3sdk::IESBMessage& request,
                k3sdk::IESBMessage& answer);
    void subscribe(int connectionId, int subType, const QList<QMap<QString, QString>>& rows, bool add);
    void snapshot(bool combinations, const QList<QMap<QString, QString>>& rows, AnswerBody& answer);
    // Connections subscribed to key under the sub-type (any key when key is empty).
    std::vector<int> subscribers(int subType, const QString& key) const;
    void push(int connectionId, int subType, const AnswerBody& body);
    QString canonicalCode(const QString& code, bool combination) const;

    SimBroker& broker_;
    mutable std::mutex mutex_;
    std::map<int, Subscriber> subscribers_;
    std::vector<ProbeRecord> probes_;
};

} // namespace sim
