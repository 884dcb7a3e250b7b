#pragma once
// The logged-in user's state, one object owned by the main window: operator and login
// records, push server, check field, login outcome, exchange clock offsets, unified
// authentication id, bill day, trading codes, contract list and pending operations.
// Request builders read it and reply handlers write it; neither keeps state of its own.
//
// Every accessor is serialised by one lock, so the site-switch thread's server moves and
// the GUI thread's writes never interleave and a reader always gets a whole record. The
// update functions run their callback under that lock: a callback must not call back
// into the session. Pending operations have their own lock.

#include "AccountServiceState.h"
#include "OperatorRecords.h"
#include "PendingOperation.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class Session {
public:
    Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Operator record: a consistent copy, and changes applied whole under the lock.
    TROperator operatorRecord() const;
    void updateOperator(const std::function<void(TROperator&)>& change);
    // The servers a site switch moves a channel to.
    void setTradeServer(const QString& address, std::uint16_t port);
    void setPushServer(const QString& address, std::uint16_t port);
    // Client address as the site saw it, ";", adapter address (cut by the record it goes into).
    QString stationText() const;
    // The trading date of the login answer (yyyymmdd text).
    QString tradingDate() const;

    TLoginInfo loginInfo() const;
    // How the login dialog's account was meant: "1" account number, "6" client number.
    QString loginKind() const;
    void setLoginKind(const QString& kind);
    void updateLoginInfo(const std::function<void(TLoginInfo&)>& change);
    // Receives the login-result notice: the login dialog during login, then the main window.
    QPointer<QObject> loginResultReceiver() const;
    void setLoginResultReceiver(QObject* receiver);

    TInfoServerParam infoServer() const;
    void setInfoServer(const TInfoServerParam& server);

    // The check field sent last in most requests; computed once per login.
    QString checkField() const;
    void setCheckField(const QString& checkField);

    QString loginError() const;
    void setLoginError(const QString& text);
    bool isLoggedIn() const;
    void setLoggedIn(bool loggedIn);

    // Exchange clocks: offsets in milliseconds of "F1" to "F4" against the local clock.
    static int exchangeIndex(const QString& exchType); // 0 to 3, -1 for another text
    bool setClockOffset(const QString& exchType, std::int32_t milliseconds);
    std::optional<std::int32_t> clockOffset(const QString& exchType) const;
    std::array<std::int32_t, 4> clockOffsets() const;

    QString unifiedAuthId() const;
    void setUnifiedAuthId(const QString& id);

    // The bill-day date the notices answer sets (the main window's date picker follows it).
    QDate billDayDate() const;
    void setBillDayDate(const QDate& date);

    std::vector<TTradeCodeInfo> tradeCodes() const;
    void appendTradeCode(const TTradeCodeInfo& code);
    void clearTradeCodes();

    // Contract lines of the contract list, in the order the answers delivered them.
    QStringList contractLines() const;
    void appendContractLine(const QString& line);
    void clearContractLines();
    // Paging cursors the contract list has asked with since the list was cleared; false
    // when the cursor was asked before (the server's cursor did not advance).
    bool noteContractPageCursor(const QString& cursor);

    // The highest order number seen in answers and returns; -1 before any.
    std::int32_t highestEntrustNo() const;
    void noteEntrustNo(std::int32_t entrustNo);
    // A route marker for a close order of a pending operation: positive, never 0.
    std::int32_t nextOrderMarker();

    // Kept phrase and paging cursors of the account services.
    TAccountServiceState accountServiceState() const;
    void updateAccountServiceState(const std::function<void(TAccountServiceState&)>& change);

    // Stamps KnownEntrustNo with the highest order number known now.
    void addPendingOperation(const TPendingOperation& operation);
    // Runs visit on the pending list under its lock; visit may change or remove entries.
    void withPendingOperations(const std::function<void(std::vector<TPendingOperation>&)>& visit);
    std::size_t pendingOperationCount() const;

private:
    mutable std::mutex m_lock;
    TROperator m_operator;
    TLoginInfo m_loginInfo;
    QString m_loginKind = QStringLiteral("1");
    QPointer<QObject> m_loginResultReceiver;
    TInfoServerParam m_infoServer;
    QString m_checkField;
    QString m_loginError;
    bool m_loggedIn = false;
    std::array<std::int32_t, 4> m_clockOffsets{};
    QString m_unifiedAuthId;
    QDate m_billDayDate;
    std::vector<TTradeCodeInfo> m_tradeCodes;
    QStringList m_contractLines;
    QStringList m_contractPageCursors;
    std::int32_t m_highestEntrustNo = -1;
    std::int32_t m_lastOrderMarker = 0;
    TAccountServiceState m_accountServices;

    mutable std::mutex m_pendingLock;
    std::vector<TPendingOperation> m_pending;
};
