#pragma once
// The binary records that the simulated push server sends: quotes and combination quotes
// from the market, order and deal returns from the trading core's events. Unused bytes
// are zero.

#include "SimMarket.h"
#include "SimRecords.h"

#include "comm/uPushRecords.h"

namespace sim {

THqRecord makeHqRecord(const SimQuote& quote);
TArbiHqRecord makeArbiHqRecord(const SimComboQuote& quote);
TEntrustReturn makeEntrustReturn(const SimOrder& order);
TBusinessReturn makeBusinessReturn(const SimDeal& deal);

} // namespace sim
