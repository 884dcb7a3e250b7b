#pragma once
// GUI-side consumers of the quote path after the quote cache. Each is an ICommHandover and
// sees every batch and every record as the main window hands them on, on the GUI thread, so
// a stage measures what it would cost there. Add a stage in MakeFurtherStages().

#include "comm/ICommHandover.h"

#include <memory>
#include <vector>

class THqCache;
struct RecordedMarket;

// market: the contracts the pages show; cache: the quote cache the GUI side stored into
// first (combination rows read their derived prices from it). shownPage -1: the page shown
// moves through the watch list and the exchanges as a trader clicks through them; 0..4:
// that page stays shown, for quotes of its contracts only.
std::vector<std::unique_ptr<ICommHandover>> MakeFurtherStages(const RecordedMarket& market, THqCache* cache,
                                                              int shownPage = -1);

// What the price grid stage among `stages` wrote on the page it shows: its rows, the rows
// that took a quote, and the model's change notices (each one a repaint request).
struct ShownPageWrites {
    int rows = 0;
    int quotedRows = 0;
    long changeNotices = 0;
};
ShownPageWrites WritesOnShownPage(const std::vector<std::unique_ptr<ICommHandover>>& stages);
