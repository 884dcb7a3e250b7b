#pragma once
// The profit figures of pl_livepnl written into the main window's grids: position profits
// into the position grid's rows, the fund summary into the fund grid's cells, and the risk
// ratio turned round where the login asks for the inverse. GUI thread only.

#include "PluginInterface.h"

#include <QString>

class TGridModel;

namespace RealPLGrids {

// Writes each record's profits into the matching rows of a position grid: same contract,
// same side, and the record's hedge type (filter -1 any, 0 speculation, 1 hedge, other
// values none); the first matching row with filter -1, at most two otherwise.
void ApplyHoldProfit(TGridModel& grid, const TPluginProfitList& profits);

// A risk ratio text as its inverse ("50.00%" gives "200.00%").
QString InvertRiskRatio(const QString& text);

// The plug-in's fund summary ("|"-separated fields) into the fund grid's value cells.
void ApplyFundSummary(TGridModel& grid, const QString& text, bool riskRatioInverted);

} // namespace RealPLGrids
