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
// the same bytes. The handle keeps where the next cell goes in itself, so that a caller's
// loop holds it in registers rather than loading it back from the packer after every
// cell; the packer keeps the same (it closes rows and other copies write), and a handle
// whose copy differs from the packer's takes the slow path, which reads the packer's.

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
    BizRowWriter& Text(QStringView text) { return take(textCell(*p_, text)); }
    BizRowWriter& Raw(QByteArrayView bytes) { return take(rawCell(*p_, bytes)); }
    // Any value, converted as the field path converts it.
    BizRowWriter& Value(const BizValue& value) { return take(valueCell(*p_, value)); }
    // The cell of a field never set: 0 in number fields, empty otherwise.
    BizRowWriter& Skip() { return take(skipCell(*p_)); }
    // Writes the cells left out, then counts the row.
    void EndRow() { take(endRow(*p_)); }

private:
    friend class BizPackerBase;
    using CellSpec = BizPackerBase::CellSpec;
    // Where the next cell goes and its field: the packer's writerOut_ and writerSpec_.
    struct Cursor {
        char* out;
        const CellSpec* spec;
    };

    explicit BizRowWriter(BizPackerBase& packer)
        : p_(&packer), terminator_(packer.terminator_), forbidden_(packer.forbidSeparator_ ? 2 : 1) {}

    BizRowWriter& take(Cursor c) {
        out_ = c.out;
        spec_ = c.spec;
        return *this;
    }
    // The handle's copy is the packer's: nothing else wrote or closed a row since. Tested
    // before the cell description is read: a handle's may be of fields declared over since.
    bool current(const char* o, const CellSpec* spec) const {
        return o == p_->writerOut_ && spec == p_->writerSpec_;
    }
    // A fast cell's bytes end at o: its terminator, and the next cell.
    void endFastCell(char* o, const CellSpec* spec) {
        *o = terminator_;
        out_ = o + 1;
        spec_ = spec + 1;
        p_->writerOut_ = out_;
        p_->writerSpec_ = spec_;
    }

    // ---- the slow path: another type, a longer text, no open row, another handle's
    // cells, near the size limit. Static, on the packer's state, which they return: a
    // call with the handle's address would make a caller keep the handle in memory.
    static Cursor intCell(BizPackerBase& p, std::int64_t v);
    static Cursor unitsCell(BizPackerBase& p, std::int64_t units, int decimals);
    static Cursor textBytesCell(BizPackerBase& p, QByteArrayView gbk);
    static Cursor textCell(BizPackerBase& p, QStringView text);
    static Cursor rawCell(BizPackerBase& p, QByteArrayView bytes);
    static Cursor valueCell(BizPackerBase& p, const BizValue& value);
    static Cursor skipCell(BizPackerBase& p);
    static Cursor endRow(BizPackerBase& p);

    static Cursor state(const BizPackerBase& p) { return {p.writerOut_, p.writerSpec_}; }
    // A handle on the packer's own state, for a fast cell after a slow test.
    static BizRowWriter synced(BizPackerBase& p) {
        BizRowWriter w(p);
        w.take(state(p));
        return w;
    }
    // The field of the next cell, opening the row first; refuses a cell beyond the last.
    // opened: the row was opened here, so the fast test is worth another try.
    static int slowCell(BizPackerBase& p, bool& opened);
    static void openRow(BizPackerBase& p);
    // Room for n bytes at the open row's end (length_ then stands there), or refused.
    static char* slowRoom(BizPackerBase& p, qsizetype n);
    // Ends a slow cell f whose bytes end at o.
    static void endSlowCell(BizPackerBase& p, int f, char* o);
    // Keeps room for the rest of the open row's fast cells, or turns them to checked ones.
    static void reserveRest(BizPackerBase& p);
    static void buildSpecs(BizPackerBase& p);
    [[noreturn]] static void tooManyCells(BizPackerBase& p);
    // The field path's conversion of the cell.
    static Cursor general(BizPackerBase& p, int f, const BizValue& value);
    // Units into a field of other decimals or type, or beyond the exact range: below 2^52
    // the nearest double to units x 10^-decimals, printed with at least as many decimals,
    // gives back exactly these digits, so the digits are the text the field path writes.
    static Cursor otherUnits(BizPackerBase& p, int f, std::int64_t units, int decimals);
    static constexpr std::uint64_t kExactUnits = std::uint64_t{1} << 52;
    [[noreturn]] static void refuseForbidden(BizPackerBase& p, int f);
    // Drops the open row: the buffer as it was before its first cell.
    static void abandonRow(BizPackerBase& p);

    BizPackerBase* p_;
    char* out_ = nullptr;
    const CellSpec* spec_ = &BizPackerBase::kNoCell;
    char terminator_;
    unsigned char forbidden_; // texts hold no byte below it
};

inline BizRowWriter& BizRowWriter::Int(std::int64_t v) {
    const CellSpec* spec = spec_;
    char* o = out_;
    if (!current(o, spec) || spec->type != 'I') [[unlikely]]
        return take(intCell(*p_, v));
    endFastCell(o + biz_print::formatInt64(o, v), spec);
    return *this;
}

inline BizRowWriter& BizRowWriter::TextBytes(QByteArrayView gbk) {
    const CellSpec* spec = spec_;
    char* o = out_;
    const qsizetype n = gbk.size();
    if (!current(o, spec) || spec->type != 'S' || n > spec->room) [[unlikely]]
        return take(textBytesCell(*p_, gbk));
    // The limit as a constant on each side, so that its vector is not built per cell.
    if (forbidden_ == 2 ? biz_copy::copyFindingBelow(o, gbk.data(), n, 2)
                        : biz_copy::copyFindingBelow(o, gbk.data(), n, 1)) [[unlikely]]
        refuseForbidden(*p_, int(spec - p_->writerBase_));
    endFastCell(o + n, spec);
    return *this;
}

inline BizRowWriter& BizRowWriter::Units(std::int64_t units, int decimals) {
    const CellSpec* spec = spec_;
    char* o = out_;
    // The same decimals as the field: the digits as they are. Below 2^52 the nearest double
    // of the price, printed as the field path prints it, gives back exactly these digits.
    // (A field of more than 18 decimals has no fast spec of type 'F'.)
    const bool negative = units < 0;
    const std::uint64_t magnitude = negative ? 0 - std::uint64_t(units) : std::uint64_t(units);
    if (!current(o, spec) || spec->type != 'F' || spec->scale != decimals || magnitude >= kExactUnits) [[unlikely]]
        return take(unitsCell(*p_, units, decimals));
    endFastCell(o + biz_print::formatUnits(o, negative, magnitude, decimals), spec);
    return *this;
}
