/*
 * Builds a repeatable input for benchmarks by running a simulated market and keeping the quotes it
 * moves as raw record bytes. The default contracts are first multiplied to fill the pages; that
 * enlarged configuration then drives both the market and the page lists, so quotes and rows share
 * their codes. Callers get everything by value and need no running market.
 */
#include "RecordedMarket.h"

#include "PushRecordBuilder.h"
#include "SimConfig.h"
#include "SimMarket.h"

namespace {

// The default market with every contract repeated under other delivery months, so that
// each exchange fills a page of rowsPerPage rows.
sim::SimConfig fullMarket(int rowsPerPage) {
    sim::SimConfig config = sim::SimConfig::loadDefault();
    const std::vector<sim::SimContract> base = config.contracts;
    std::vector<sim::SimContract> all;
    for (const QString exchange : {"F1", "F2", "F3", "F4"}) {
        std::vector<sim::SimContract> ofExchange;
        for (const auto& c : base)
            if (c.exchange == exchange)
                ofExchange.push_back(c);
        for (int i = 0; i < rowsPerPage; ++i) {
            sim::SimContract c = ofExchange[std::size_t(i) % ofExchange.size()];
            // Repeats get their row index as a suffix, since a page needs distinct codes.
            if (i >= int(ofExchange.size()))
                c.code += QStringLiteral("X%1").arg(i);
            all.push_back(c);
        }
    }
    config.contracts = all;
    return config;
}

} // namespace

RecordedMarket RecordMarket(int rowsPerPage, int count) {
    const sim::SimConfig config = fullMarket(rowsPerPage);
    RecordedMarket r;
    r.contracts = int(config.contracts.size());
    sim::SimMarket market(config, config.server.seed, 500, 1);
    market.start(0);
    qint64 now = 0;
    while (int(r.quotes.size()) < count) {
        now += 500;
        const sim::SimTickResult moved = market.tick(now);
        for (const QString& code : moved.quotes) {
            const THqRecord rec = sim::makeHqRecord(*market.quote(code));
            r.quotes.emplace_back(reinterpret_cast<const char*>(&rec), int(sizeof rec));
        }
    }
    // The last tick may overshoot count, so the surplus is dropped.
    r.quotes.resize(std::size_t(count));
    for (const auto& c : config.contracts) {
        const int page = c.exchange.mid(1).toInt();
        r.pageCodes[std::size_t(page)].emplace_back(c.code, c.name);
        // Every fourth contract of an exchange, from its first, joins page 0 until that page is
        // full.
        if (r.pageCodes[0].size() < std::size_t(rowsPerPage) && r.pageCodes[std::size_t(page)].size() % 4 == 1)
            r.pageCodes[0].emplace_back(c.code, c.name);
    }
    for (const auto& k : config.combinations)
        r.combinations.emplace_back(k.code, k.exchange);
    return r;
}
