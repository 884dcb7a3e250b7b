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

#include "foundation/BizPacketImpl.h"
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
    explicit BizRowWriter(BizPackerBase& packer) : p_(&packer) {}

    // The field of the next cell, opening the row at its first cell.
    int nextCell() {
        BizPackerBase& p = *p_;
        if (p.writerRowStart_ < 0)
            openRow();
        if (p.writerCell_ >= p.fieldCount_)
            tooManyCells();
        return p.writerCell_++;
    }
    // Room for n bytes and a terminator at the end of the buffer.
    char* room(qsizetype n) {
        BizPackerBase& p = *p_;
        if (p.length_ + n + 1 > p.capacity())
            grow(n);
        return p.buffer_.data() + p.length_;
    }
    // Ends a cell whose bytes end at o.
    void endCell(char* o) {
        BizPackerBase& p = *p_;
        *o = p.terminator_;
        p.length_ = o + 1 - p.buffer_.data();
    }
    void openRow();
    [[noreturn]] void tooManyCells();
    void grow(qsizetype n);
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
    const int f = nextCell();
    if (p_->specs_[std::size_t(f)].type != 'I')
        return general(f, BizValue(v));
    char* o = room(biz_text::kMaxInt64);
    endCell(o + biz_text::formatInt64To(o, v));
    return *this;
}

inline BizRowWriter& BizRowWriter::TextBytes(QByteArrayView gbk) {
    const int f = nextCell();
    if (p_->specs_[std::size_t(f)].type != 'S')
        return general(f, BizValue::text(gbk.toByteArray()));
    const qsizetype n = gbk.size();
    char* o = room(n);
    if (biz_copy::copyFindingBelow(o, gbk.data(), n, p_->forbidSeparator_ ? 2 : 1))
        refuseForbidden(f);
    endCell(o + n);
    return *this;
}

inline BizRowWriter& BizRowWriter::Units(std::int64_t units, int decimals) {
    const int f = nextCell();
    const BizPackerBase::CellSpec spec = p_->specs_[std::size_t(f)];
    // The same decimals as the field: the digits as they are. Below 2^52 the nearest double
    // of the price, printed as the field path prints it, gives back exactly these digits.
    if (spec.type == 'F' && spec.scale == decimals && decimals <= biz_text::kMaxUnitsScale && units > -kExactUnits &&
        units < kExactUnits) {
        char* o = room(biz_text::kMaxUnits);
        endCell(o + biz_text::formatUnitsTo(o, units < 0, units < 0 ? std::uint64_t(-units) : std::uint64_t(units),
                                            decimals));
        return *this;
    }
    return otherUnits(f, units, decimals);
}
