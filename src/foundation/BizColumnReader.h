#pragma once
// Reads chosen columns of a received dataset block by block into arrays of its own: whole
// numbers and exact units converted, texts as byte views. For the readers of long answers
// and snapshots that take the same few columns of every row; a per-cell cursor (BizCursor)
// pays for a table of every cell of the packet before its first read, and then for one
// lookup and one conversion call per cell.
//
//   BizColumnReader rows(biz_plain::Version::V2);
//   const int code = rows.AddBytes("contract_code");   // once, not per packet
//   const int price = rows.AddUnits("last_price", 3);
//   rows.Open(body);                                    // body kept alive while reading
//   while (const int n = rows.ReadBlock()) {
//       for (int i = 0; i < n; ++i) {
//           QByteArrayView c = rows.Bytes(code, i);
//           std::optional<std::int64_t> p = rows.Value(price, i);
//       }
//   }
//
// Every value is the one BizCursor gives for the same cell, by the same rules (biz_cell),
// and a packet is refused exactly where the packet's reader refuses it: version 1 throws
// BizOpenFail, version 2 gives no rows. The common packet (one dataset of text cells) is
// read in place, its cells found a block of rows at a time into a table that stays in the
// first-level cache and converted a column at a time; any other packet goes through the
// packet's reader and its cell table, with the same results.

#include "foundation/BizColumnDigits.h"
#include "foundation/BizCursor.h"
#include "foundation/BizNameIndex.h"
#include "foundation/BizPlainDataset.h"

#include <QAnyStringView>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class BizUnpackerBase;

// The byte views of one column down the current block, for a loop over its rows: what
// BizColumnReader::Bytes gives, without finding the column again for every row.
class BizColumnBytes {
public:
    BizColumnBytes() = default;
    BizColumnBytes(const char* base, const BizCell* first, std::size_t stride, int rows)
        : base_(base), first_(first), stride_(stride), rows_(rows) {}
    int size() const { return rows_; }
    // Row i (0 to size() - 1); empty where the dataset lacks the field.
    QByteArrayView operator[](int i) const {
        if (!first_ || unsigned(i) >= unsigned(rows_))
            return {};
        const BizCell& cell = first_[std::size_t(i) * stride_];
        return QByteArrayView(base_ + cell.offset, qsizetype(cell.length));
    }

private:
    const char* base_ = nullptr;
    const BizCell* first_ = nullptr; // nullptr when the dataset lacks the field
    std::size_t stride_ = 0;
    int rows_ = 0;
};

class BizColumnReader {
public:
    static constexpr int kBlockRows = 64;

    explicit BizColumnReader(biz_plain::Version version);
    ~BizColumnReader();
    BizColumnReader(const BizColumnReader&) = delete;
    BizColumnReader& operator=(const BizColumnReader&) = delete;

    // The columns to read, by the field's exact name (the first field of that name), each
    // giving the column's number for the reads below. Declared once; they hold for every
    // packet opened after.
    int AddInt(QAnyStringView name);
    int AddUnits(QAnyStringView name, int decimals); // units of 10^-decimals, as BizCursor::Units
    int AddBytes(QAnyStringView name);

    // Reads the body's first dataset from its first row, in place: the bytes must stay alive
    // and unchanged until the next Open or the reader's end. Version 1 throws BizOpenFail on
    // a malformed body (and then has no rows); version 2 then has no rows.
    void Open(QByteArrayView body);

    // True when the open packet is the common one, read where it stands in one pass; false
    // when the packet's reader read it.
    bool InOnePass() const { return plain_; }
    int FieldCount() const { return fieldCount_; }
    int RowCount() const { return rowCount_; }
    // True when the dataset has the column's field.
    bool Has(int column) const { return valid(column) && columns_[std::size_t(column)].field >= 0; }

    // Converts the next rows (up to kBlockRows) and gives their number, 0 past the last.
    int ReadBlock();
    int BlockFirstRow() const { return blockFirst_; }
    int BlockRows() const { return blockRows_; }

    // Row i (0 to BlockRows() - 1) of the block: the number, no value where the cell holds
    // none (or the dataset lacks the field, or the column reads bytes).
    std::optional<std::int64_t> Value(int column, int i) const {
        if (!valid(column) || i < 0 || i >= blockRows_ || !columns_[std::size_t(column)].present[std::size_t(i)])
            return std::nullopt;
        return columns_[std::size_t(column)].values[std::size_t(i)];
    }
    // The block's numbers of a number column at once: values (0 where none) and 1 or 0 per row.
    const std::int64_t* Values(int column) const { return columns_[std::size_t(column)].values.data(); }
    const std::uint8_t* Present(int column) const { return columns_[std::size_t(column)].present.data(); }
    // The cell's bytes as they stand in the packet (any column kind); empty where the
    // dataset lacks the field.
    QByteArrayView Bytes(int column, int i) const {
        if (!Has(column) || i < 0 || i >= blockRows_)
            return {};
        const BizCell& cell =
            blockCells_[std::size_t(i) * std::size_t(fieldCount_) + std::size_t(columns_[std::size_t(column)].field)];
        return QByteArrayView(base_ + cell.offset, qsizetype(cell.length));
    }

    // The column's byte views down the block (any column kind).
    BizColumnBytes BytesOf(int column) const {
        if (!Has(column))
            return BizColumnBytes(nullptr, nullptr, 0, valid(column) ? blockRows_ : 0);
        return BizColumnBytes(base_, blockCells_ + columns_[std::size_t(column)].field, std::size_t(fieldCount_),
                              blockRows_);
    }

private:
    enum class Kind { Int, Units, Bytes };
    struct Column {
        Column(QAnyStringView name, Kind kind, int decimals)
            : name(name.toString()), kind(kind), decimals(decimals), shuffles(kind == Kind::Units, decimals) {}
        QString name;
        Kind kind;
        int decimals;
        biz_columns::DigitShuffles shuffles;
        int field = -1; // in the open dataset; -1 when it lacks it
        std::array<std::int64_t, kBlockRows> values{};
        std::array<std::uint8_t, kBlockRows> present{};
    };

    bool valid(int column) const { return column >= 0 && column < int(columns_.size()); }
    int add(QAnyStringView name, Kind kind, int decimals);
    void reset();
    void openPlain(const biz_plain::Dataset& dataset);
    void openThroughReader(QByteArrayView body);
    void resolve(const BizNameIndex& names);
    void convert(Column& column);

    const biz_plain::Version version_;
    std::vector<Column> columns_;
    const char* base_ = nullptr;
    int fieldCount_ = 0;
    int rowCount_ = 0;
    int nextRow_ = 0;
    int blockFirst_ = 0;
    int blockRows_ = 0;
    int rowsPerBlock_ = kBlockRows;
    const BizCell* blockCells_ = nullptr;

    // The common packet: where its next row starts and its cells of the current block.
    bool plain_ = false;
    qsizetype cellsAt_ = 0;
    qsizetype cellsEnd_ = 0;
    std::vector<BizCell> cells_;
    std::array<std::uint16_t, kBlockRows> left_{}; // rows of a column left to the full rules
    // Its layout as last seen, and the names decoded from it: receivers get one layout
    // packet after packet.
    std::vector<char> layout_;
    int layoutFields_ = -1;
    int layoutColumns_ = 0; // columns resolved against it
    BizNameIndex names_;

    // Any other packet: the packet's reader and its cell table.
    std::unique_ptr<BizUnpackerBase> reader_;
    BizCellTable table_;
};
