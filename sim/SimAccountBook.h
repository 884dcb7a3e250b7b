#pragma once
// Positions and funds of one account: today's and earlier lots per contract, side and
// hedge type, lots and money held by resting orders, fees and realised profit. Profit is
// kept two ways, as the fund query shows it: marked to the previous settlement for earlier
// lots ("盯市") and against the opening price ("浮动"). Not thread-safe: SimBroker
// serialises access.

#include "SimConfig.h"
#include "SimMarket.h"

#include <vector>

namespace sim {

// One line of the position answer (1503).
struct SimPositionRow {
    QString code;
    QString exchange;
    QString futuresAccount;
    QChar bs;                // '1' long, '2' short
    QChar hedge;             // '0', '1'
    int todayOpenAmount = 0; // today's lots that can be closed
    int enableAmount = 0;    // all lots that can be closed
    int realAmount = 0;      // all lots held
    int todayAmount = 0;     // today's lots held
    Units averagePrice = 0;
    Units margin = 0;
    Units holdProfit = 0;      // marked to market
    Units holdProfitFloat = 0; // against the opening price
    QString positionStr;
};

// The fund answer (1508); money in ten-thousandths.
struct SimFunds {
    Units preRights = 0;
    Units rights = 0;
    Units enable = 0;
    Units fetch = 0;
    Units impawn = 0;
    Units realDrop = 0;
    Units realDropFloat = 0;
    Units holdProfit = 0;
    Units holdProfitFloat = 0;
    Units frozen = 0; // held for resting opening orders
    Units fees = 0;
    Units margin = 0;
    Units exchangeMargin = 0;
    Units transfers = 0; // bank transfers of the day, in minus out
};

class SimAccountBook {
public:
    SimAccountBook(const SimAccount& account, const SimConfig& config);

    const SimAccount& account() const { return account_; }

    // Lots that a close order with this open/close code ('2' or '4') may still take from
    // the holding on side positionBs. On "F3" '2' takes earlier lots and '4' today's; on the
    // other exchanges '2' takes any lots and '4' takes none.
    int closable(const SimContract& k, QChar positionBs, QChar hedge, QChar direction) const;
    void holdLots(const SimContract& k, QChar positionBs, QChar hedge, QChar direction, int lots);
    void releaseLots(const SimContract& k, QChar positionBs, QChar hedge, QChar direction, int lots);

    void holdMoney(Units amount) { frozen_ += amount; }
    // Money in from the bank (above 0) or out to it (below 0).
    void applyTransfer(Units amount) { transfers_ += amount; }
    void releaseMoney(Units amount) { frozen_ -= amount; }

    // Money an opening order of one lot at `price` holds until it fills: margin and fee.
    static Units openingCostPerLot(const SimContract& k, Units price);

    void applyOpen(const SimContract& k, QChar positionBs, QChar hedge, Units price, int lots);
    // Lots must have been held by holdLots() for the same direction.
    void applyClose(const SimContract& k, QChar positionBs, QChar hedge, QChar direction, Units price,
                    int lots);

    std::vector<SimPositionRow> positions(const SimMarket& market) const;
    SimFunds funds(const SimMarket& market) const;

private:
    struct Holding {
        const SimContract* contract = nullptr;
        QChar bs;
        QChar hedge;
        int todayLots = 0;
        int earlierLots = 0;
        Units todayCost = 0; // sum of opening price x lots
        Units earlierCost = 0;
        int heldToday = 0;   // by resting '4' orders
        int heldEarlier = 0; // by resting '2' orders on "F3"
        int heldAny = 0;     // by resting '2' orders elsewhere
    };

    Holding* find(const SimContract& k, QChar bs, QChar hedge);
    const Holding* find(const SimContract& k, QChar bs, QChar hedge) const;
    Holding& obtain(const SimContract& k, QChar bs, QChar hedge);
    void charge(const SimContract& k, int lots);

    const SimAccount& account_;
    std::vector<Holding> holdings_;
    Units frozen_ = 0;
    Units transfers_ = 0;
    Units fees_ = 0;
    Units realDrop_ = 0;
    Units realDropFloat_ = 0;
};

} // namespace sim
