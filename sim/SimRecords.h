#pragma once
// The records that the simulated brokerage's trading core answers with: orders, deals,
// events and the answers of login, contract and price checks. Field names follow the
// answer fields they become (entrust_no, business_amount, ...); prices and money are in
// ten-thousandths.

#include "SimConfig.h"
#include "SimErrors.h"

#include <QList>
#include <QString>

namespace sim {

// Order request as function 1004 carries it; texts as they travel.
struct SimOrderRequest {
    QString fundAccount;
    QString futuresAccount; // trading code; empty: the account's code of the exchange
    QString contractCode;
    QString entrustBs;        // "1" buy, "2" sell
    QString futuresDirection; // "1" open, "2" close, "4" close today
    QString price;            // "0", "0.000": a market order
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

} // namespace sim
