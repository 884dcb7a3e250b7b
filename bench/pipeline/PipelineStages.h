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
// first (combination rows read their derived prices from it).
std::vector<std::unique_ptr<ICommHandover>> MakeFurtherStages(const RecordedMarket& market, THqCache* cache);
