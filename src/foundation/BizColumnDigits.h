#pragma once
// The numbers of one column of cells, converted down a block of rows with one vector
// register per cell and no branch on its form: "[-]digits" and "[-]digits.digits" of up to
// sixteen digits after the point is taken out and the fraction padded to the unit. One
// shuffle picks the cell's digits, drops its point, pads the fraction with zeros and clears
// every lane before the number; three multiply-adds join the sixteen lanes.
//
// A cell of any other form (blanks, '+', longer numbers, digits below the unit, a cell
// within the packet's first 16 bytes) is left to the caller, which reads it by the full
// rules (biz_cell): this path only ever gives the value those rules give. Loads end at
// the cell's last byte and start no earlier than the packet's first, as in BizDigits.h.

#include "foundation/BizCursor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace biz_columns {

// The shuffles of one column: which lane of the 16 bytes that end at a cell goes where, for
// each form (a point or none, the digits after it, the digits before it).
class DigitShuffles {
public:
    // Whole numbers (no point allowed) with units false; units of 10^-decimals otherwise.
    // No shuffles (every cell to the full rules) for decimals outside 0 to 15.
    DigitShuffles(bool units, int decimals);
    bool usable() const { return !table_.empty(); }
    bool units() const { return units_; }
    int decimals() const { return decimals_; }
    const char* at(bool point, int fractionDigits, int integerDigits) const {
        return table_[std::size_t((point ? 1 + fractionDigits : 0) * 17 + integerDigits)].data();
    }

private:
    bool units_;
    int decimals_;
    std::vector<std::array<char, 16>> table_;
};

// Converts the cells at cells[0], cells[stride], ... (n of them, cells of the packet at base)
// into values and present (1 with the value; left alone where the cell is left to the caller).
// The rows left to the full rules are written to left; their number is returned. Needs AVX2
// (biz_scan::haveAvx2()).
int convert(const char* base, const BizCell* cells, std::size_t stride, int n, const DigitShuffles& shuffles,
            std::int64_t* values, std::uint8_t* present, std::uint16_t* left);

} // namespace biz_columns
