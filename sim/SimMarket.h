#pragma once
// The simulated market: one quote per contract moving by a seeded random walk on its
// price steps inside its limits, five depth levels a side, and combination quotes derived
// from their legs. Time only moves through tick(), so a seed and a sequence of tick times
// always give the same quotes. Not thread-safe: SimBroker serialises access.

#include "SimConfig.h"

#include <QHash>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace sim {

inline constexpr int kDepthLevels = 5;

struct SimQuote {
    QString code;
    QString exchange;
    Units preSettle = 0;
    Units preClose = 0;
    Units open = 0;
    Units last = 0;
    Units high = 0;
    Units low = 0;
    Units average = 0;
    Units upLimit = 0;
    Units downLimit = 0;
    // Level 0 is the best price; a level without orders has price 0 and volume 0.
    std::array<Units, kDepthLevels> bidPrice{};
    std::array<int, kDepthLevels> bidVolume{};
    std::array<Units, kDepthLevels> askPrice{};
    std::array<int, kDepthLevels> askVolume{};
    int volume = 0;
    int openInterest = 0;
    int preOpenInterest = 0;
};

struct SimComboQuote {
    QString code;
    QChar kind;
    Units buyPrice = 0; // leg 1 bid - leg 2 ask
    int buyAmount = 0;
    int totalBuyAmount = 0;
    Units sellPrice = 0; // leg 1 ask - leg 2 bid
    int sellAmount = 0;
    int totalSellAmount = 0;
    Units high = 0;
    Units low = 0;
    Units upLimit = 0;
    Units downLimit = 0;
    bool hasBuy = false;
    bool hasSell = false;
};

// A part of an order filled against the depth.
struct SimFill {
    Units price = 0;
    int lots = 0;
};

struct SimTickResult {
    int steps = 0;
    QStringList quotes;       // contracts whose quote changed, in configuration order
    QStringList combinations; // combinations with a changed leg
    // Quotes a contract had during the tick before its last move (burst and rate modes
    // move a contract several times per tick), in the order they were made. The last quote
    // of each contract is the current one, named in quotes.
    std::vector<SimQuote> earlier;
};

class SimMarket {
public:
    SimMarket(const SimConfig& config, std::uint64_t seed, int intervalMs, int burstFactor);

    // Starts the step clock at `now` (milliseconds); the first tick() counts from there.
    void start(qint64 now);
    // Runs every whole interval that passed since the last step (at most 1000 per call).
    // In rate mode, instead, makes the quotes due at the rate since the rate was set.
    SimTickResult tick(qint64 now);
    // Burst mode moves every contract burstFactor times per step, each move a quote.
    void setBurst(bool on) { burst_ = on; }
    bool burst() const { return burst_; }
    // The length of a step from now on (at least 1 ms).
    void setStepInterval(int intervalMs);
    // Rate mode: perSecond quotes a second across all contracts, one contract after the
    // other, counted from `now` so that the rate holds however the ticks fall; a tick more
    // than a second late makes a second's quotes and drops the rest. 0 ends it.
    void setQuoteRate(int perSecond, qint64 now);
    int quoteRate() const { return quoteRate_; }

    const SimQuote* quote(const QString& code) const;
    std::optional<SimComboQuote> comboQuote(const QString& code) const;
    const std::vector<SimQuote>& quotes() const { return quotes_; }

    // Takes lots from the opposite side of the book: a buy from the asks up to `limit`, a
    // sell from the bids down to it; limit 0 takes any price (market order). The taken
    // volume leaves the book until the contract next moves; last, high, low, average,
    // volume and open interest follow the fills.
    std::vector<SimFill> take(const QString& code, QChar bs, Units limit, int lots);
    // The best opposite price an order could trade at now (0 when that side is empty).
    Units bestOpposite(const QString& code, QChar bs) const;

private:
    void rebuildDepth(SimQuote& q, const SimContract& k);
    void move(std::size_t index);
    // The moves of one tick: a copy of the quote after each, and each contract's last.
    struct TickMoves {
        std::vector<SimQuote> quotes;
        std::vector<std::size_t> contract; // per move
        std::vector<int> last;             // per contract: its last move, -1 none
    };
    // Moves the contract and notes the move.
    void moveInto(std::size_t index, TickMoves& moves);
    SimTickResult tickAtRate(qint64 now);
    void finish(SimTickResult& result, TickMoves& moves);
    int draw(int lowest, int highest);
    void recordTrade(SimQuote& q, Units price, int lots, const SimContract& k);
    SimComboQuote deriveCombo(const SimCombination& combo) const;

    const SimConfig& config_;
    std::mt19937_64 random_;
    int intervalMs_;
    int burstFactor_;
    bool burst_ = false;
    int quoteRate_ = 0;
    qint64 rateStart_ = 0;   // when the rate was set
    qint64 rateEmitted_ = 0; // quotes made since then
    std::size_t rateCursor_ = 0;
    qint64 lastStep_ = 0;
    bool started_ = false;
    std::vector<SimQuote> quotes_;                       // parallel to config_.contracts
    std::vector<Units> turnover_;                        // price * lots, for the average
    QHash<QString, std::size_t> index_;                  // upper-cased code -> position
    QHash<QString, std::pair<Units, Units>> comboRange_; // combination -> high, low seen
};

} // namespace sim
