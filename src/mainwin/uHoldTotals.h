#pragma once
// The buy and sell subtotal rows at the top of a position grid. The two rows always come
// and go together: a grid never keeps one subtotal row without the other.

class TGridModel;

class THoldTotals {
public:
    THoldTotals() = delete;
    // Adds the two rows (or refreshes them in place) with the sums of today's, earlier,
    // closable and held lots per side.
    static void AddHoldTotals(TGridModel& grid);
    static void RemoveHoldTotals(TGridModel& grid);
};
