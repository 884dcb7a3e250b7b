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

#include <QSet>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace sim {

// Order request as function 1004 carries it; texts as they travel.
struct SimOrderRequest {
    QString fundAccount;
    QString futuresAccount; // trading code; empty: the account's code of the exchange
    QString contractCode;
    QString entrustBs;        // "1" buy, "2" sell
    QString futuresDirection; // "1" open, "2" close, "4" close today
    QString price;            // "0" (or empty of value) is a market order
    QString amount;
    QString hedgeType; // "0" speculation, "1" hedging
};

struct SimOrder {
    int entrustNo = 0;
    QString fundAccount;
    QString futuresAccount;
    QString exchange;
    QString contractCode;
    QChar entrustBs;
    QChar futuresDirection;
    QChar hedgeType;
    Units price = 0; // 0 for a market order
    bool market = false;
    int entrustAmount = 0;
    int businessAmount = 0;
    int withdrawAmount = 0;
    Units businessBalance = 0; // sum of price x lots x multiplier of the fills
    Units heldMoney = 0;       // held for the unfilled part (opening orders)
    QChar status;              // order status code: '2', '7', '8', '5', '6'
    QString confirmNo;
    int entrustTime = 0; // HHMMSS
    QString initDate;    // yyyymmdd
    QString positionStr;

    bool resting() const { return status == u'2' || status == u'7'; }
};

struct SimDeal {
    QString businessNo;
    int entrustNo = 0;
    QString fundAccount;
    QString futuresAccount;
    QString exchange;
    QString contractCode;
    QChar entrustBs;
    QChar futuresDirection;
    QChar hedgeType;
    Units price = 0;
    int amount = 0;
    int totalBusinessAmount = 0; // of the order, this deal included
    QChar orderStatus;           // of the order after this deal
    Units fee = 0;
    int businessTime = 0; // HHMMSS
    QString initDate;
    QString positionStr;
};

// One change of an order, as the push server turns it into a return (17): every status
// change gives an OrderChanged event, every fill a Deal event right after it.
struct SimEvent {
    enum class Kind { OrderChanged, Deal };
    Kind kind = Kind::OrderChanged;
    SimOrder order;  // the order as it stands after the change
    SimDeal deal;    // Deal events only
    qint64 time = 0; // milliseconds since the epoch, from the broker's clock
};

// Answer of the login (200).
struct SimLoginResult {
    SimStatus status;
    QString fundAccount;
    QString clientName;
    QString clientId;
    QString clientRights;
    QString branchNo;
    QString tabConfirmFlag; // "1" while the day's bill waits for confirmation
    QString initDate;
    QString lastDate;
    QString riskInfo;
    int failuresLeft = 0; // after a wrong password, tries left before the lockout
};

// Answer of the contract check (1002); prices in ten-thousandths.
struct SimContractCheck {
    SimStatus status;
    const SimContract* contract = nullptr;
    Units bestBid = 0, bestAsk = 0, last = 0, open = 0;
    int bestBidAmount = 0, bestAskAmount = 0;
    int buyAmount = 0, saleAmount = 0;         // closable long / short lots
    int realBuyAmount = 0, realSaleAmount = 0; // of them opened today
};

// Answer of the price check (1003).
struct SimPossibleAmount {
    SimStatus status;
    int enableAmount = 0;
    int maxEntrustAmount = 0;
};

struct SimPlaceResult {
    SimStatus status;
    int entrustNo = 0;
};

struct SimCancelAllResult {
    SimStatus status;
    QList<int> cancelled;
};

struct SimTradeCode {
    QString exchange;
    QString futuresAccount;
};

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
    // Whether a request's password is the account's; counts nothing.
    bool passwordMatches(const QString& fundAccount, const QString& password) const;
    bool isLocked(const QString& fundAccount) const;
    SimStatus confirmBill(const QString& fundAccount);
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
    void finishMarketRemainder(SimOrder& order, const SimContract& k);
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
