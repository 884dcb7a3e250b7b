#pragma once
// Recorded 308-byte quote records, built as simbroker's push server builds them from its
// moving market, for a market in which every exchange fills a price page, and the codes of
// the six price pages that show them.

#include <QByteArray>
#include <QString>
#include <array>
#include <utility>
#include <vector>

struct RecordedMarket {
    std::vector<QByteArray> quotes; // THqRecord bytes, in the order the market moved
    // (code, name) per row of pages 0..4: the watch list, then the four exchanges.
    std::array<std::vector<std::pair<QString, QString>>, 5> pageCodes;
    // (combination code, exchange) per row of page 5.
    std::vector<std::pair<QString, QString>> combinations;
    int contracts = 0;
};

// rowsPerPage contracts on each exchange (the default market's contracts repeated under
// other codes), count quotes of the moving market.
RecordedMarket RecordMarket(int rowsPerPage, int count);
