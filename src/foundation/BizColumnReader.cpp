/*
 * Turns a received dataset into per-column arrays, one block of rows at a time. Open either
 * recognises the plain form, whose cells are then found as blocks are read, or hands the body to
 * the packet's reader and borrows its finished cell table. Both ways set base_, the counts and the
 * columns' field numbers, so ReadBlock and convert treat them alike from there. ReadBlock locates
 * the block's cells first and then converts column by column. Declared columns outlive packets,
 * while the position and cell pointers start over with each Open.
 */
#include "foundation/BizColumnReader.h"

#include "foundation/BizCellScan.h"
#include "foundation/BizPacket2Impl.h"
#include "platform/Gbk.h"

#include <algorithm>
#include <cstring>

BizColumnReader::BizColumnReader(biz_plain::Version version) : version_(version) {
    if (version == biz_plain::Version::V1)
        reader_ = std::make_unique<TBiz1Unpacker>();
    else
        reader_ = std::make_unique<TBiz2Unpacker>();
}

BizColumnReader::~BizColumnReader() = default;

int BizColumnReader::add(QAnyStringView name, Kind kind, int decimals) {
    // The vector may move its columns when it grows, and their arrays with them, so pointers taken
    // from Values or Present before an add must not be used after it.
    columns_.emplace_back(name, kind, decimals);
    // A column added while a dataset is open is found in it, and read from the next block on.
    if (plain_)
        resolve(names_);
    else if (table_.names)
        resolve(*table_.names);
    return int(columns_.size()) - 1;
}

int BizColumnReader::AddInt(QAnyStringView name) {
    return add(name, Kind::Int, 0);
}

int BizColumnReader::AddUnits(QAnyStringView name, int decimals) {
    return add(name, Kind::Units, decimals);
}

int BizColumnReader::AddBytes(QAnyStringView name) {
    return add(name, Kind::Bytes, 0);
}

// Leaves layout_ and names_ alone: openPlain compares the next packet with them and can then skip
// decoding the names.
void BizColumnReader::reset() {
    base_ = nullptr;
    fieldCount_ = rowCount_ = nextRow_ = blockFirst_ = blockRows_ = 0;
    blockCells_ = nullptr;
    plain_ = false;
    table_ = BizCellTable{};
    for (Column& column : columns_)
        column.field = -1;
}

void BizColumnReader::Open(QByteArrayView body) {
    reset();
    biz_plain::Dataset dataset;
    if (biz_plain::recognise(body, version_, dataset)) {
        base_ = body.data();
        openPlain(dataset);
    } else {
        openThroughReader(body);
    }
    // Enough rows a block for the cells to stay in the first-level cache.
    rowsPerBlock_ = std::clamp(2048 / std::max(fieldCount_, 1), 1, kBlockRows);
}

void BizColumnReader::openPlain(const biz_plain::Dataset& dataset) {
    plain_ = true;
    fieldCount_ = dataset.fieldCount;
    rowCount_ = dataset.rowCount;
    cellsAt_ = dataset.cellsFrom;
    cellsEnd_ = dataset.cellsEnd;
    const QByteArrayView layout(base_ + dataset.layoutFrom, dataset.cellsFrom - dataset.layoutFrom);
    // layoutFields_ starts at -1, so the first plain packet is always decoded. Sizes are compared
    // before the bytes, which keeps memcmp within both buffers.
    const bool sameLayout = layoutFields_ == fieldCount_ && qsizetype(layout_.size()) == layout.size() &&
                            (layout.isEmpty() || std::memcmp(layout_.data(), layout.data(), layout_.size()) == 0);
    if (!sameLayout) {
        // Decoded as the packet's reader decodes its field names, so a name finds the same field.
        names_.clear();
        biz_plain::NameWalk walk{layout.data(), layout.data() + layout.size(), version_};
        for (int f = 0; f < fieldCount_; ++f)
            names_.insert(gbk::decode(walk.next()), f);
        layout_.assign(layout.begin(), layout.end());
        layoutFields_ = fieldCount_;
    }
    // Needed even for an unchanged layout, because reset() has set every column's field to -1.
    resolve(names_);
}

void BizColumnReader::openThroughReader(QByteArrayView body) {
    try {
        reader_->OpenInPlace(body);
    } catch (...) {
        reset();
        throw;
    }
    // Without a table there are zero rows and no names, so the columns stay unresolved and
    // ReadBlock gives 0.
    if (!reader_->GetCellTable(table_))
        table_ = BizCellTable{};
    base_ = table_.base;
    fieldCount_ = table_.fieldCount;
    rowCount_ = table_.rowCount;
    if (table_.names)
        resolve(*table_.names);
}

void BizColumnReader::resolve(const BizNameIndex& names) {
    for (Column& column : columns_) {
        const int f = names.find(column.name);
        column.field = f >= 0 && f < fieldCount_ ? f : -1;
        // No value in any row: cleared once here, not per block.
        if (column.kind == Kind::Bytes || column.field < 0) {
            column.values.fill(0);
            column.present.fill(0);
        }
    }
}

int BizColumnReader::ReadBlock() {
    // With 100 fields rowsPerBlock_ is 2048 / 100 = 20, so 50 rows come as blocks of 20, 20 and
    // 10, then 0.
    const int n = std::min(rowsPerBlock_, rowCount_ - nextRow_);
    blockFirst_ = nextRow_;
    blockRows_ = 0;
    if (n <= 0)
        return 0;
    const qsizetype count = qsizetype(n) * fieldCount_;
    if (plain_) {
        if (qsizetype(cells_.size()) < count)
            cells_.resize(std::size_t(count));
        qsizetype after = 0;
        // The terminators were counted when the packet was recognised: the block's cells are there.
        const bool found = version_ == biz_plain::Version::V2
                               ? biz_scan::nulEndedCells(base_, cellsAt_, cellsEnd_, count, cells_.data(), after)
                               : biz_scan::separatedCells(base_, cellsAt_, cellsEnd_, count, cells_.data(), after);
        if (!found) {
            // Ends the dataset here, so later calls see no rows left instead of searching again
            // from the same place.
            rowCount_ = nextRow_;
            return 0;
        }
        cellsAt_ = after;
        blockCells_ = cells_.data();
    } else {
        blockCells_ = table_.cells + std::size_t(nextRow_) * std::size_t(fieldCount_);
    }
    blockRows_ = n;
    nextRow_ += n;
    for (Column& column : columns_)
        convert(column);
    return n;
}

void BizColumnReader::convert(Column& column) {
    const std::size_t n = std::size_t(blockRows_);
    // Their arrays stay as resolve() left them: zeros.
    if (column.kind == Kind::Bytes || column.field < 0)
        return;
    // One column down the block: the same conversion over and over, with no lookup per cell.
    const BizCell* first = blockCells_ + column.field;
    // Cells lie row by row: with 5 fields, field 2 is at cells 2, 7 and 12 of the block.
    const std::size_t stride = std::size_t(fieldCount_);
    const auto byRules = [&](std::size_t i) {
        const BizCell& cell = first[i * stride];
        const QByteArrayView text(base_ + cell.offset, qsizetype(cell.length));
        std::int64_t v = 0;
        const bool ok = column.kind == Kind::Int ? biz_cell::intOf(base_, text, v)
                                                 : biz_cell::unitsOf(base_, text, column.decimals, v);
        // Both arrays are written on failure too, since they may still hold an earlier block's
        // results.
        column.values[i] = ok ? v : 0;
        column.present[i] = ok;
    };
    if (column.shuffles.usable() && biz_scan::haveAvx2()) {
        // The vector path leaves the entries of the rows it lists in left_ untouched, so each must
        // go through byRules before the block is handed out.
        const int left = biz_columns::convert(base_, first, stride, int(n), column.shuffles, column.values.data(),
                                              column.present.data(), left_.data());
        for (int k = 0; k < left; ++k)
            byRules(left_[std::size_t(k)]);
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        byRules(i);
}
