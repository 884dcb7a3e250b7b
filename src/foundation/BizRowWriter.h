#pragma once
// Rows of a packet written straight into the packer's buffer, from values in the forms the
// program keeps them: integers, prices in exact integer units, texts as GBK bytes. Setting
// each field's value and posting it costs a value copy per cell (a reference count for a
// text) and a conversion by kind; a writer of thousands of rows pays that for nothing.
//
//   packer.BeginPack(); packer.AddIntField(...); ...;
//   BizRowWriter rows = packer.Rows();
//   for (...) rows.Int(n).Units(price, 2).TextBytes(code).EndRow();
//   packer.EndPack();
//
// Cells go in field order. A cell is converted by its field's type exactly as the field
// path converts the same value, so the bytes are the same: an integer into a text field is
// its digits, a price into an integer field is rounded, and so on. Cells left out before
// EndRow are written as fields never set. A refused cell (NUL or separator in a text, raw
// bytes longer than the field's width, a packet too large, a cell beyond the last field)
// throws BizPackRefused and drops the whole open row: the packet stays as it was before it.
//
// A handle: copies write to the same packer, which must outlive them. Rows are the current
// dataset's; after NewDataset the same handle writes the next dataset's rows.
//
// Speed: a row opens with room for the most bytes its cells can take (numbers at their
// longest, texts and raw bytes up to their field's width), so a cell of the field's own
// type is a type test, its conversion and a copy, with no room check of its own. A longer
// text, another type or a packet near its size limit takes the slow path, which writes
// the same bytes.

#include "foundation/BizPacketImpl.h"
#include "foundation/BizNumberText.h"
#include "foundation/BizShortCopy.h"

#include <charconv>
#include <cstring>


class BizRowWriter {
public:
    BizRowWriter& Int(std::int64_t v);
    // units x 10^-decimals, decimals 0..18: (351250, 2) is 3512.50. Into a field of more
    // decimals it is written exactly, never through a double.
    BizRowWriter& Units(std::int64_t units, int decimals);
    // Text already in GBK, as it goes on the wire.
    BizRowWriter& TextBytes(QByteArrayView gbk);
    // Text converted through the GBK helper into the buffer.
    BizRowWriter& Text(QStringView text);
    BizRowWriter& Raw(QByteArrayView bytes);
    // Any value, converted as the field path converts it.
    BizRowWriter& Value(const BizValue& value);
    // The cell of a field never set: 0 in number fields, empty otherwise.
    BizRowWriter& Skip();
    // Writes the cells left out, then counts the row.
    void EndRow();

private:
    friend class BizPackerBase;
    using CellSpec = BizPackerBase::CellSpec;
    explicit BizRowWriter(BizPackerBase& packer) : p_(&packer) {}

    // A fast cell's bytes end at o: its terminator, and the next cell.
    static void endFastCell(BizPackerBase& p, char* o, char terminator, const CellSpec* spec) {
        *o = terminator;
        p.writerOut_ = o + 1;
        p.writerSpec_ = spec + 1;
    }

    // ---- the slow path: another type, a longer text, no open row, near the size limit ----
    BizRowWriter& slowInt(std::int64_t v);
    BizRowWriter& slowUnits(std::int64_t units, int decimals);
    BizRowWriter& slowTextBytes(QByteArrayView gbk);
    // The field of the next cell, opening the row first; refuses a cell beyond the last.
    // opened: the row was opened here, so the caller's fast test is worth another try.
    int slowCell(bool& opened);
    void openRow();
    // Room for n bytes at the open row's end (length_ then stands there), or refused.
    char* slowRoom(qsizetype n);
    // Ends a slow cell f whose bytes end at o.
    void endSlowCell(int f, char* o);
    // Keeps room for the rest of the open row's fast cells, or turns them to checked ones.
    void reserveRest();
    void buildSpecs();
    [[noreturn]] void tooManyCells();
    // The field path's conversion of the cell.
    BizRowWriter& general(int f, const BizValue& value);
    // Units into a field of other decimals or type, or beyond the exact range.
    BizRowWriter& otherUnits(int f, std::int64_t units, int decimals);
    static constexpr std::int64_t kExactUnits = std::int64_t{1} << 52;
    [[noreturn]] void refuseForbidden(int f);
    // Drops the open row: the buffer as it was before its first cell.
    void abandonRow();

    BizPackerBase* p_;
};

inline BizRowWriter& BizRowWriter::Int(std::int64_t v) {
    BizPackerBase& p = *p_;
    const CellSpec* spec = p.writerSpec_;
    if (spec->type != 'I') [[unlikely]]
        return slowInt(v);
    const char terminator = p.terminator_;
    char* o = p.writerOut_;
    endFastCell(p, o + biz_print::formatInt64(o, v), terminator, spec);
    return *this;
}

inline BizRowWriter& BizRowWriter::TextBytes(QByteArrayView gbk) {
    BizPackerBase& p = *p_;
    const CellSpec* spec = p.writerSpec_;
    const qsizetype n = gbk.size();
    if (spec->type != 'S' || n > spec->room) [[unlikely]]
        return slowTextBytes(gbk);
    const char terminator = p.terminator_;
    const unsigned char forbidden = p.forbidSeparator_ ? 2 : 1;
    char* o = p.writerOut_;
    if (biz_copy::copyFindingBelow(o, gbk.data(), n, forbidden)) [[unlikely]]
        refuseForbidden(int(spec - p.writerBase_));
    endFastCell(p, o + n, terminator, spec);
    return *this;
}

inline BizRowWriter& BizRowWriter::Units(std::int64_t units, int decimals) {
    BizPackerBase& p = *p_;
    const CellSpec* spec = p.writerSpec_;
    // The same decimals as the field: the digits as they are. Below 2^52 the nearest double
    // of the price, printed as the field path prints it, gives back exactly these digits.
    // (A field of more than 18 decimals has no fast spec of type 'F'.)
    if (spec->type != 'F' || spec->scale != decimals ||
        std::uint64_t(units) + std::uint64_t(kExactUnits - 1) > std::uint64_t(2 * (kExactUnits - 1))) [[unlikely]]
        return slowUnits(units, decimals);
    const char terminator = p.terminator_;
    char* o = p.writerOut_;
    const bool negative = units < 0;
    endFastCell(p, o + biz_print::formatUnits(o, negative, negative ? 0 - std::uint64_t(units) : std::uint64_t(units),
                                           decimals),
                terminator, spec);
    return *this;
}
