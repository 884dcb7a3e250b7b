#pragma once
// The simulated brokerage's trading core, without any wire: logins with a lockout kept on
// the server, orders checked and refused as a real trade server refuses them, matched
// against the simulated market, positions and funds, and a stream of order and deal events
// for the push server's returns. The trade and push servers call this API from any
// thread: every call is serialised by one lock, and events are delivered in order, outside
// that lock, on the thread whose call produced them.

#include "SimAccountBook.h"
#include "SimErrors.h"
#include "SimMarket.h"
#include "SimRecords.h"

#include <QSet>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace sim {

class SimBroker {
public:
    using Clock = std::function<qint64()>; // milliseconds since the epoch
    using EventSink = std::function<void(const SimEvent&)>;

    // clock: the real time when empty. The market starts at the clock's time.
    explicit SimBroker(SimConfig config, Clock clock = {});
    ~SimBroker();
    SimBroker(const SimBroker&) = delete;
    SimBroker& operator=(const SimBroker&) = delete;

    const SimConfig& config() const { return config_; }
    QString tradingDate() const { return tradingDate_; }

    // Login by account number (kind "1") or client number (kind "6").
    SimLoginResult login(const QString& inputKind, const QString& content, const QString& password);
    // Whether a request's trading (or fund) password is the account's; counts nothing.
    bool passwordMatches(const QString& fundAccount, const QString& password) const;
    bool fundPasswordMatches(const QString& fundAccount, const QString& password) const;
    // kind "1" the fund password, "2" the trading password; the old one must match.
    SimStatus changePassword(const QString& fundAccount, const QString& kind, const QString& oldPassword,
                             const QString& newPassword);
    bool isLocked(const QString& fundAccount) const;
    // A second confirmation of the same day's bill is refused as already confirmed.
    SimStatus confirmBill(const QString& fundAccount);
    bool billConfirmed(const QString& fundAccount) const;
    // Money from the bank (amount above 0) or to it (below 0). Money out may take at most
    // the withdrawable funds less `floor`.
    SimStatus transferFunds(const QString& fundAccount, Units amount, Units floor = 0);
    std::vector<SimTradeCode> tradeCodes(const QString& fundAccount) const;

    SimPlaceResult placeOrder(const SimOrderRequest& request);
    SimStatus cancelOrder(const QString& fundAccount, int entrustNo);
    SimCancelAllResult cancelAll(const QString& fundAccount);

    // Orders of the account by order number; statuses: codes to include, empty for all.
    std::vector<SimOrder> orders(const QString& fundAccount, const QString& statuses = {}) const;
    std::vector<SimDeal> deals(const QString& fundAccount) const;
    std::vector<SimPositionRow> positions(const QString& fundAccount) const;
    std::optional<SimFunds> funds(const QString& fundAccount) const;
    SimContractCheck checkContract(const QString& fundAccount, const QString& code) const;
    SimPossibleAmount possibleAmount(const SimOrderRequest& request) const;

    std::optional<SimQuote> quote(const QString& code) const;
    std::optional<SimComboQuote> comboQuote(const QString& code) const;

    // Moves the market to `now` and fills resting orders that became marketable. The
    // result lists every quote that changed, whoever subscribed.
    SimTickResult tick(qint64 now);
    void setBurst(bool on);
    // The market's step length, and its rate mode (quotes a second; 0 off) from now on.
    void setStepInterval(int intervalMs);
    void setQuoteRate(int perSecond);

    // With a sink, events go to it; without one they queue for takeEvents().
    void setEventSink(EventSink sink);
    std::vector<SimEvent> takeEvents();

private:
    struct Lockout {
        int failures = 0;
        qint64 lockedUntil = 0;
    };

    SimStatus validate(const SimOrderRequest& request, SimOrder& order, const SimContract*& contract) const;
    SimAccountBook* book(const QString& fundAccount);
    const SimAccountBook* book(const QString& fundAccount) const;
    void match(SimOrder& order, const SimContract& k);
    void releaseHeld(SimOrder& order, const SimContract& k, int lots);
    void withdraw(SimOrder& order, const SimContract& k);
    void emitOrder(const SimOrder& order);
    void dispatch();
    int hhmmss() const;
    static QChar positionSide(const SimOrder& order);

    SimConfig config_;
    Clock clock_;
    std::unique_ptr<SimMarket> market_;
    std::vector<std::unique_ptr<SimAccountBook>> books_;
    std::map<int, SimOrder> orders_; // by order number
    std::vector<SimDeal> deals_;
    std::map<QString, Lockout> lockouts_;
    std::map<QString, QString> passwords_;     // trading passwords, changeable
    std::map<QString, QString> fundPasswords_; // fund passwords, changeable
    QSet<QString> billConfirmed_;
    QString tradingDate_;
    int nextEntrustNo_ = 1;
    int nextDealNo_ = 1;

    mutable std::mutex mutex_;
    std::vector<SimEvent> pending_; // produced, not yet delivered
    std::vector<SimEvent> queued_;  // delivered to the queue (no sink)
    EventSink sink_;
    std::mutex dispatchMutex_;
    std::atomic<std::thread::id> deliveringThread_{};
};

} // namespace sim
