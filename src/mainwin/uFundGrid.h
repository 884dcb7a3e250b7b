#pragma once
// The fund grid: labels in columns 0 and 2, values beside them, and the client and exchange
// risk ratios in the direction the login answer asks for.

#include <QString>
#include <array>

class TBizUnpacker;
class TGridModel;

class TFundGrid {
public:
    TFundGrid() = delete;

    // Sets up the four columns and seven rows of the grid (no header row).
    static void SetUp(TGridModel& grid);
    // The labels, written once after login; commFiled are the site answer's four switches.
    static void SetFundLabels(TGridModel& grid, const std::array<bool, 4>& commFiled, bool inverted);
    // Writes one funds answer; an answer without rows leaves the grid as it is.
    static void Fill(TGridModel& grid, TBizUnpacker& rows, bool inverted);
    // "12.34%", or the fixed texts for a zero or negative equity or margin.
    static QString RiskRatioText(double equity, double margin, bool inverted);
};
