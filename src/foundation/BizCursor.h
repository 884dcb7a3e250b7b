#pragma once
// Typed reading of a received dataset: cells as byte spans, whole numbers, and decimals in
// exact integer units, read straight from the reader's bytes without a virtual call or a
// QString per cell. For code that reads many rows (quote snapshots, pushes, long answers);
// TBizField reads the same cells through the abstract classes.
//
//   BizCursor rows(reader);                 // the reader's current dataset
//   const int code = rows.Column("contract_code");
//   const int price = rows.Column("last_price");
//   for (; !rows.AtEnd(); rows.Next()) {
//       QByteArrayView c = rows.Bytes(code);                   // GBK bytes, not decoded
//       std::optional<std::int64_t> p = rows.Units(price, 3);  // thousandths, exactly
//   }
//
// The cursor has a row of its own: moving it leaves the reader's row alone, and the other
// way round. A column that the dataset lacks (-1, or out of range), a read past the rows and
// a cell that does not hold what is asked give an empty span or no value, never bytes
// outside the cell. The cursor and the spans it gives are valid until the reader opens
// again or is destroyed.

#include "foundation/BizDigits.h"

#include <QAnyStringView>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>

class BizNameIndex;
class TBizDataset;
class TBizUnpacker;

// What a received cell's bytes hold as a number: the one rule of every typed reader (the
// cursor, the column reader), so that they cannot give different values for one cell.
// floor is the packet's first byte: the fast paths may load the packet's bytes before the
// cell, never after it.
namespace biz_cell {
// The full rules, for the forms the fast paths leave (blanks, '+', long numbers).
bool slowInt(QByteArrayView text, std::int64_t& out);
bool slowUnits(QByteArrayView text, int decimals, std::int64_t& out);

// A whole decimal number (sign and surrounding blanks allowed); false for anything else,
// a number out of the 64-bit range included.
inline bool intOf(const char* floor, QByteArrayView text, std::int64_t& out) {
    // The common form inline, many digits a step; every other one through the full rules.
    return biz_digits::plainInt(floor, text.data(), text.data() + text.size(), out) || slowInt(text, out);
}
// A decimal number in units of 10^-decimals; see BizCursor::Units.
inline bool unitsOf(const char* floor, QByteArrayView text, int decimals, std::int64_t& out) {
    return biz_digits::plainUnits(floor, text.data(), text.data() + text.size(), decimals, out) ||
           slowUnits(text, decimals, out);
}
} // namespace biz_cell

// Where one cell stands in the packet: a text cell's bytes up to its NUL, a raw cell's L
// bytes, a 'C' cell's one byte.
struct BizCell {
    std::uint32_t offset;
    std::uint32_t length;
};

// The parsed cells of one received dataset, as its reader holds them.
struct BizCellTable {
    const char* base = nullptr;
    int fieldCount = 0;
    int rowCount = 0;              // rows that can be walked (none without fields)
    const BizCell* cells = nullptr; // rowCount x fieldCount, row-major
    const char* types = nullptr;    // fieldCount type characters
    const BizNameIndex* names = nullptr;
};

class BizCursor {
public:
    // The reader's current dataset (no rows when it has none), from its first row.
    explicit BizCursor(const TBizUnpacker& reader);
    explicit BizCursor(const TBizDataset& dataset);
    explicit BizCursor(const BizCellTable& table) : table_(table) {}

    int FieldCount() const { return table_.fieldCount; }
    int RowCount() const { return table_.rowCount; }
    // The column of the first field of that exact name; -1 when absent.
    int Column(QAnyStringView name) const;
    char Type(int column) const { return inRange(column) ? table_.types[column] : '\0'; }

    int Row() const { return row_; }
    bool AtEnd() const { return row_ >= table_.rowCount; }
    void Next() { ++row_; }
    void First() { row_ = 0; }
    // Moves to row (from 0); past the last row AtEnd() is true.
    void Seek(int row) { row_ = row < 0 ? 0 : row; }

    // True on a row for a column the dataset has.
    bool Has(int column) const { return inRange(column) && row_ < table_.rowCount; }
    // The cell's bytes as they stand in the packet; empty when !Has(column).
    QByteArrayView Bytes(int column) const {
        return Has(column) ? cellBytes(column) : QByteArrayView();
    }
    // A whole decimal number (sign and surrounding blanks allowed); no value for anything
    // else, a number out of the 64-bit range included.
    std::optional<std::int64_t> Int(int column) const {
        std::int64_t v = 0;
        if (Has(column) && biz_cell::intOf(table_.base, cellBytes(column), v))
            return v;
        return std::nullopt;
    }
    // A decimal number ("-12.5", "3", blanks around allowed) in units of 10^-decimals
    // (decimals 0 to 18): "12.5" with 3 decimals is 12500. No value when the text is not
    // such a number, when it has non-zero digits below the unit (it would not be exact) or
    // when the units leave the 64-bit range.
    std::optional<std::int64_t> Units(int column, int decimals) const {
        std::int64_t v = 0;
        if (Has(column) && biz_cell::unitsOf(table_.base, cellBytes(column), decimals, v))
            return v;
        return std::nullopt;
    }
    // The cell's text decoded from GBK; empty when !Has(column).
    QString Text(int column) const;
    // The same into text, reusing its storage (no allocation per cell once it is large).
    void TextInto(QString& text, int column) const;

private:
    bool inRange(int column) const { return column >= 0 && column < table_.fieldCount; }
    QByteArrayView cellBytes(int column) const {
        const BizCell& cell =
            table_.cells[std::size_t(row_) * std::size_t(table_.fieldCount) + std::size_t(column)];
        return QByteArrayView(table_.base + cell.offset, qsizetype(cell.length));
    }

    BizCellTable table_;
    int row_ = 0;
};

namespace biz_text {
// The decimal text as exact units of 10^-decimals; see BizCursor::Units. Blanks (space,
// tab) around it are allowed, as the other number readers allow them.
bool parseUnits(QByteArrayView text, int decimals, std::int64_t& out);
} // namespace biz_text
