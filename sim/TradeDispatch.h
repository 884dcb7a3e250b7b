#pragma once
// The function table of the simulated trade server: function number -> what the request
// must prove and the handler that answers it. Other files extend the server by setting
// entries before the server starts (the table is read, unlocked, by the server's thread);
// a later entry for a number replaces the earlier one.

#include "AnswerBody.h"
#include "TradeSessions.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace sim {

class SimBroker;

// What the server checks before the handler runs. A refused check answers the request
// with its error and the handler does not run.
enum TradeGuard : unsigned {
    GuardNone = 0,
    GuardSession = 1,    // a login on this connection; fund_account, when sent, is its account
    GuardCheckField = 2, // check_field carries the login's trading date
    GuardPassword = 4,   // password is the account's trading password
    GuardFull = GuardSession | GuardCheckField | GuardPassword,
};

// One decoded request.
struct TradeRequest {
    int functionNo = 0;
    int connectionId = 0;
    QString busLoginName;
    int packetVersion = 0;
    QStringList fieldNames;
    QList<QMap<QString, QString>> rows;

    bool has(const QString& name) const { return fieldNames.contains(name); }
    // A field of the first row, trimmed; empty when absent.
    QString field(const QString& name) const {
        return rows.isEmpty() ? QString() : rows.first().value(name).trimmed();
    }
    // The same, untrimmed.
    QString raw(const QString& name) const { return rows.isEmpty() ? QString() : rows.first().value(name); }
};

struct TradeCall {
    SimBroker& broker;
    TradeSessions& sessions;
    const TradeRequest& request;
    const TradeSession* session; // the connection's login; null when there is none
};

using TradeHandler = std::function<void(const TradeCall& call, AnswerBody& answer)>;

class TradeDispatch {
public:
    struct Entry {
        unsigned guard = GuardFull;
        TradeHandler handler;
    };

    void set(int functionNo, unsigned guard, TradeHandler handler);
    const Entry* find(int functionNo) const;
    std::vector<int> functions() const;

private:
    std::map<int, Entry> entries_;
};

// Error numbers of the server's own checks (the trading core's refusals are SimError).
enum class TradeCheckError : int {
    NotLoggedIn = 100111,
    AccountMismatch = 100112,
    CheckFieldMismatch = 100113,
    PasswordMismatch = 100114,
    BadRequest = 100115,
    UnknownFunction = 100116,
    NotAvailableYet = 100117,
};

QString tradeCheckErrorText(TradeCheckError error);

} // namespace sim
