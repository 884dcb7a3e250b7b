/*
 * Shares the login state between threads by copying: a reader gets a copy made under the lock, and
 * a writer assigns or runs its callback under the same lock. m_pendingLock guards the pending list
 * and m_lock all other members. No method here holds both at once, which rules out a deadlock from
 * taking them in opposite orders. Neither mutex is recursive.
 */
#include "Session.h"

#include <cstring>

Session::Session() {
    // Clears the record byte by byte, padding included. This is valid only while TLoginInfo holds
    // plain data; a member such as a QString would be corrupted.
    std::memset(&m_loginInfo, 0, sizeof m_loginInfo);
}

TROperator Session::operatorRecord() const {
    std::lock_guard guard(m_lock);
    // Copying a QString only shares its block and raises a reference count. The deep copies come
    // from the loop below, so a text member added to TROperator must also be listed in
    // kOperatorTextMembers.
    TROperator copy = m_operator;
    // The copy owns its texts: a reader on one thread and a server move on another then
    // never share a text block, so nothing is released outside the lock on two threads.
    for (QString TROperator::*text : kOperatorTextMembers)
        (copy.*text).detach();
    return copy;
}

// The callback changes the record in place, and the other accessors that use m_lock wait until it
// returns, so it should be short.
void Session::updateOperator(const std::function<void(TROperator&)>& change) {
    std::lock_guard guard(m_lock);
    change(m_operator);
}

// Address and port change under one lock, so a reader never gets the new address with the old
// port.
void Session::setTradeServer(const QString& address, std::uint16_t port) {
    std::lock_guard guard(m_lock);
    m_operator.TradeServerIP = address;
    m_operator.TradeServerPort = port;
}

void Session::setPushServer(const QString& address, std::uint16_t port) {
    std::lock_guard guard(m_lock);
    m_operator.InfoServerIP = address;
    m_operator.InfoServerPort = port;
}

// Both parts are read under one lock. The separator is there even when both are empty, giving ";".
QString Session::stationText() const {
    std::lock_guard guard(m_lock);
    return m_operator.ClientIP + u';' + m_operator.MacAddress;
}

QString Session::tradingDate() const {
    std::lock_guard guard(m_lock);
    return m_operator.InitDate;
}

TLoginInfo Session::loginInfo() const {
    std::lock_guard guard(m_lock);
    return m_loginInfo;
}

void Session::updateLoginInfo(const std::function<void(TLoginInfo&)>& change) {
    std::lock_guard guard(m_lock);
    change(m_loginInfo);
}

// The session does not own the receiver. The pointer turns null when the object is destroyed, so a
// caller must test it before use.
QPointer<QObject> Session::loginResultReceiver() const {
    std::lock_guard guard(m_lock);
    return m_loginResultReceiver;
}

void Session::setLoginResultReceiver(QObject* receiver) {
    std::lock_guard guard(m_lock);
    m_loginResultReceiver = receiver;
}

TInfoServerParam Session::infoServer() const {
    std::lock_guard guard(m_lock);
    return m_infoServer;
}

void Session::setInfoServer(const TInfoServerParam& server) {
    std::lock_guard guard(m_lock);
    m_infoServer = server;
}

QString Session::checkField() const {
    std::lock_guard guard(m_lock);
    return m_checkField;
}

void Session::setCheckField(const QString& checkField) {
    std::lock_guard guard(m_lock);
    m_checkField = checkField;
}

QString Session::loginError() const {
    std::lock_guard guard(m_lock);
    return m_loginError;
}

void Session::setLoginError(const QString& text) {
    std::lock_guard guard(m_lock);
    m_loginError = text;
}

bool Session::isLoggedIn() const {
    std::lock_guard guard(m_lock);
    return m_loggedIn;
}

// Changes the flag alone; the other members keep their values across a login or logout until they
// are set or cleared themselves.
void Session::setLoggedIn(bool loggedIn) {
    std::lock_guard guard(m_lock);
    m_loggedIn = loggedIn;
}

// The match is exact and case-sensitive: "F3" gives 2, while "f3" gives -1.
int Session::exchangeIndex(const QString& exchType) {
    static const char* const kExchanges[] = {"F1", "F2", "F3", "F4"};
    for (int i = 0; i < 4; ++i)
        if (exchType == QLatin1String(kExchanges[i]))
            return i;
    return -1;
}

bool Session::setClockOffset(const QString& exchType, std::int32_t milliseconds) {
    const int index = exchangeIndex(exchType);
    // Without this check, -1 cast to std::size_t would index far outside the array.
    if (index < 0)
        return false;
    std::lock_guard guard(m_lock);
    m_clockOffsets[std::size_t(index)] = milliseconds;
    return true;
}

// No value means an unknown exchange, not an offset that was never set: for "F1" to "F4" that
// reads as 0.
std::optional<std::int32_t> Session::clockOffset(const QString& exchType) const {
    const int index = exchangeIndex(exchType);
    if (index < 0)
        return std::nullopt;
    std::lock_guard guard(m_lock);
    return m_clockOffsets[std::size_t(index)];
}

std::array<std::int32_t, 4> Session::clockOffsets() const {
    std::lock_guard guard(m_lock);
    return m_clockOffsets;
}

QString Session::loginKind() const {
    std::lock_guard guard(m_lock);
    return m_loginKind;
}

void Session::setLoginKind(const QString& kind) {
    std::lock_guard guard(m_lock);
    m_loginKind = kind;
}

QString Session::unifiedAuthId() const {
    std::lock_guard guard(m_lock);
    return m_unifiedAuthId;
}

void Session::setUnifiedAuthId(const QString& id) {
    std::lock_guard guard(m_lock);
    m_unifiedAuthId = id;
}

QDate Session::billDayDate() const {
    std::lock_guard guard(m_lock);
    return m_billDayDate;
}

void Session::setBillDayDate(const QDate& date) {
    std::lock_guard guard(m_lock);
    m_billDayDate = date;
}

// Returns a copy, so the caller can walk it while another thread appends or clears.
std::vector<TTradeCodeInfo> Session::tradeCodes() const {
    std::lock_guard guard(m_lock);
    return m_tradeCodes;
}

void Session::appendTradeCode(const TTradeCodeInfo& code) {
    std::lock_guard guard(m_lock);
    m_tradeCodes.push_back(code);
}

void Session::clearTradeCodes() {
    std::lock_guard guard(m_lock);
    m_tradeCodes.clear();
}

QStringList Session::contractLines() const {
    std::lock_guard guard(m_lock);
    return m_contractLines;
}

void Session::appendContractLine(const QString& line) {
    std::lock_guard guard(m_lock);
    m_contractLines.append(line);
}

void Session::clearContractLines() {
    std::lock_guard guard(m_lock);
    m_contractLines.clear();
    // Cursors left behind would make the pages of a fresh query count as already asked.
    m_contractPageCursors.clear();
}

// Test and append share one lock, so of two callers with the same cursor only one gets true.
// Asking with "A", "B", "A" gives true, true, false, and the false can end a paging loop.
bool Session::noteContractPageCursor(const QString& cursor) {
    std::lock_guard guard(m_lock);
    if (m_contractPageCursors.contains(cursor))
        return false;
    m_contractPageCursors.append(cursor);
    return true;
}

std::int32_t Session::highestEntrustNo() const {
    std::lock_guard guard(m_lock);
    return m_highestEntrustNo;
}

// Keeps the maximum, so the order of arrival does not matter: after 120, a late 118 changes
// nothing.
void Session::noteEntrustNo(std::int32_t entrustNo) {
    std::lock_guard guard(m_lock);
    if (entrustNo > m_highestEntrustNo)
        m_highestEntrustNo = entrustNo;
}

std::int32_t Session::nextOrderMarker() {
    std::lock_guard guard(m_lock);
    // The first marker is 1. At the 32-bit maximum the count restarts at 1, because adding 1 there
    // would overflow and 0 stands for no marker.
    m_lastOrderMarker = m_lastOrderMarker >= 0x7FFFFFFF ? 1 : m_lastOrderMarker + 1;
    return m_lastOrderMarker;
}

TAccountServiceState Session::accountServiceState() const {
    std::lock_guard guard(m_lock);
    return m_accountServices;
}

void Session::updateAccountServiceState(const std::function<void(TAccountServiceState&)>& change) {
    std::lock_guard guard(m_lock);
    change(m_accountServices);
}

void Session::addPendingOperation(const TPendingOperation& operation) {
    TPendingOperation stamped = operation;
    // Overwrites whatever the caller had set. The number is read before m_pendingLock is taken, so
    // the two locks are not nested.
    stamped.KnownEntrustNo = highestEntrustNo();
    std::lock_guard guard(m_pendingLock);
    m_pending.push_back(stamped);
}

// References and iterators into the list must not outlive the callback, as a later addition may
// move the entries. The callback must not call the other pending-operation methods, which take the
// same lock, but may use accessors guarded by m_lock.
void Session::withPendingOperations(const std::function<void(std::vector<TPendingOperation>&)>& visit) {
    std::lock_guard guard(m_pendingLock);
    visit(m_pending);
}

// The count may be out of date as soon as it is returned.
std::size_t Session::pendingOperationCount() const {
    std::lock_guard guard(m_pendingLock);
    return m_pending.size();
}
