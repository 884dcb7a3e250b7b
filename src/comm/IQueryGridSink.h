#pragma once
// The query-grid logic as the answer handlers reach it. The main window implements it
// with its grid logic object. GUI thread only.

#include <QString>

class TBizUnpacker;

// Dispatch numbers of the grid fill: the grid that an answer fills.
namespace GridFill {
constexpr int Entrust = 1504;         // orders, order book page
constexpr int QueryEntrust = 0;       // orders, order query page
constexpr int Business = 1506;        // deals
constexpr int Hold = 1503;            // positions
constexpr int HoldOrderBook = 150301; // positions shown on the order book page
constexpr int LockHold = 150300;      // positions in the position lock dialog
constexpr int Fund = 1508;
constexpr int Current = 404; // fund flow
constexpr int HisEntrust = 1505;
constexpr int HisBusiness = 1507;
constexpr int HisTransfer = 418;
} // namespace GridFill

class IQueryGridSink {
public:
    virtual ~IQueryGridSink() = default;
    // Fills the grid of dispatchNo from the answer's rows (the reader stands on its first
    // row). cursor is the paging position of the answer's last row (position_str, or
    // futu_position_str for deals and positions), trimmed; empty for an answer without rows.
    virtual void FillGrid(int dispatchNo, TBizUnpacker& rows, const QString& cursor) = 0;
};
