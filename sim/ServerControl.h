#pragma once
// What tests steer and observe on the simulated trade and push servers: a rule per function
// number (delay, silence, a refusal, a bus-level failure), refused connections, and a
// journal of every request received with its fields. Every method is thread-safe.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace sim {

class SimScript;

enum class Channel { Trade, Push };

// How the server treats the requests of one function number.
struct FunctionRule {
    int delayMs = 0;     // the answer leaves this much later (the request is handled at once)
    bool silent = false; // journalled, neither handled nor answered
    int errorNo = 0;     // not 0: refused with error_no / error_info, not handled
    QString errorInfo;
    int busStatus = 0; // -1 (bus error, text in tag 20) or 1 (not forwarded); not handled
    QString busText;
    int times = -1; // how many requests the rule applies to; -1 every one
};

// One request as the server received it.
struct JournalEntry {
    qint64 timeMs = 0; // milliseconds since the epoch
    Channel channel = Channel::Trade;
    int connectionId = 0;
    QString loginName;    // the bus login name of the connection
    QString tagLoginName; // tag 10 of the message (push subscriptions)
    int functionNo = 0;
    int subType = 0;        // tag 53
    int routeMarker = 0;    // tag 12 (0 when absent)
    int packetVersion = 0;  // 1, 2, or 0 without a body
    QString bodyError;      // why the body could not be read
    QStringList fieldNames; // of the first dataset, in packet order
    QList<QMap<QString, QString>> rows;

    // A field of the first row; empty when absent.
    QString field(const QString& name) const { return rows.isEmpty() ? QString() : rows.first().value(name); }
};

// What the servers do with one request: the control's rule and the account services'
// script taken together (silence wins, the longer delay, the rule's refusal first).
struct RequestTreatment {
    bool silent = false;
    int delayMs = 0;
    int busStatus = 0;
    QString busText;
    int errorNo = 0;
    QString errorInfo;
};

class ServerControl {
public:
    void setRule(int functionNo, const FunctionRule& rule);
    void clearRule(int functionNo);
    void clearRules();
    // The rule that applies to the next request of the function, counted as used.
    std::optional<FunctionRule> takeRule(int functionNo);
    // The rule and the script's step for one request, both counted as used.
    RequestTreatment treat(int functionNo, SimScript* script);

    // New connections of the channel are cut as soon as the bus accepts them.
    void setRefuseConnections(Channel channel, bool refuse);
    bool refuseConnections(Channel channel) const;

    void record(JournalEntry entry);
    // Also hands every recorded request to the observer (e.g. a journal file), on the
    // thread that received it. Set it before the servers start.
    void setJournalObserver(std::function<void(const JournalEntry&)> observer);
    std::vector<JournalEntry> journal() const;
    std::vector<JournalEntry> requestsOf(int functionNo) const;
    void clearJournal();
    // Waits until a request of the function arrives after `after` entries of the journal
    // (0: any); the entry, or nothing after the time-out.
    std::optional<JournalEntry> waitForRequest(int functionNo, int timeoutMs, std::size_t after = 0) const;
    std::size_t journalSize() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<int, FunctionRule> rules_;
    bool refuseTrade_ = false;
    bool refusePush_ = false;
    std::vector<JournalEntry> journal_;
    std::function<void(const JournalEntry&)> observer_;
};

} // namespace sim
