/*
 * Writes and reads binary packets of version 2. The writer appends to the buffer it inherits and
 * leaves 16 zero bytes in front of each dataset, which are filled in once that dataset's counts
 * are known. Its calls run in order: BeginPack, fields, rows, then NewDataset for more or EndPack
 * to finish. The reader checks each dataset's sizes against the bytes present, notes where every
 * cell lies in a table and selects the first dataset; cell text is converted later, when a field
 * is read.
 */
#include "foundation/BizPacket2Impl.h"

#include "foundation/Biz2Bytes.h"
#include "foundation/BizCellScan.h"
#include "platform/Gbk.h"

#include <cstring>
#include <limits>

namespace {

constexpr int kMaxDatasets = 32;
constexpr qsizetype kMaxDatasetName = 32;
constexpr qsizetype kMaxFieldName = 64;
// Counts and lengths travel as signed 32-bit words and the reader rejects negative ones, so the
// writer refuses to go past 2^31 - 1.
constexpr std::int64_t kMaxWord = std::numeric_limits<std::int32_t>::max();

[[noreturn]] void refuse(BizPackRefused::Reason reason, const std::string& message) {
    throw BizPackRefused(reason, message);
}

QByteArray wireName(const QString& name, qsizetype maxBytes, const char* what) {
    const QByteArray bytes = gbk::encode(name);
    // The whole encoded name is checked before the cut, so a NUL in the part that would be dropped
    // is refused too. One that was kept would end the name early for the reader.
    if (bytes.contains('\0'))
        refuse(BizPackRefused::Reason::ForbiddenByte, std::string(what) + " holds a NUL byte.");
    return gbk::cut(bytes, maxBytes);
}

} // namespace

// ---- TBiz2Packer ----

void TBiz2Packer::BeginPack() {
    if (capacity() < 512)
        Grow(512);
    length_ = 0;
    reserveFor(20);
    // Version, dataset count (written by EndPack), offset 3 of the first dataset, and the NUL that
    // ends its empty name. The first header therefore starts at byte 4.
    const char head[4] = {'\x21', '\0', '\x03', '\0'};
    put(head, 4);
    std::memset(buffer_.data() + length_, 0, 16);
    // CloseDataset comes back to this position, as the counts are unknown until the last row is
    // in.
    headerPos_ = length_;
    length_ += 16;
    clearFields();
    recordCount_ = 0;
    dataLength_ = 0;
    datasetCode_ = 0;
    datasetCount_ = 1;
    state_ = State::Packing;
}

void TBiz2Packer::SetDatasetCode(int datasetCode) {
    requirePacking("SetDatasetCode");
    datasetCode_ = datasetCode;
}

void TBiz2Packer::AddField(const QString& name, char fieldType, int width, std::uint8_t scale) {
    if (fieldType != 'I' && fieldType != 'F' && fieldType != 'S' && fieldType != 'R')
        refuse(BizPackRefused::Reason::UnsupportedType,
               std::string("Not support field type \"") + fieldType + "\".");
    requirePacking("AddField");
    requireNoRows();
    if (fieldType == 'R' && width < 0)
        refuse(BizPackRefused::Reason::RawTooLong, "Raw field with a negative width.");
    const QByteArray wire = wireName(name, kMaxFieldName, "Field name");
    // Seven bytes follow the name: NUL, type, four of width, scale. A name of 4 bytes makes a
    // descriptor of 11.
    const qsizetype size = wire.size() + 7;
    // Checked before the first byte is put, so a refused field leaves the buffer and the counts as
    // they were.
    if (dataLength_ + size > kMaxWord || fieldCount_ == kMaxWord)
        refuse(BizPackRefused::Reason::TooLarge, "Dataset too large.");
    reserveFor(size);
    put(wire.constData(), wire.size());
    putByte('\0');
    putByte(fieldType);
    putBigEndian32(width);
    putByte(static_cast<char>(scale));
    dataLength_ += size;
    declareField(name, fieldType, width, scale);
}

void TBiz2Packer::AddRecord() {
    requirePacking("AddRecord");
    requireFieldRows();
    if (fieldCount_ == 0)
        return;
    if (recordCount_ == kMaxWord)
        refuse(BizPackRefused::Reason::TooManyRecords, "Too many rows in one dataset.");
    const qsizetype rowStart = length_;
    try {
        for (int f = 0; f < fieldCount_; ++f)
            putCell(f, fields_[f]->value());
        commitRow(rowStart);
    } catch (...) {
        // A cell may be refused after earlier cells of the row were written. Taking length_ back
        // drops them, and the field values stay set because they are reset after a successful
        // commit.
        length_ = rowStart;
        throw;
    }
    resetValues(false);
}

// Counts a row whose bytes already lie between rowStart and length_. Both limits are tested before
// either total changes; a row from 100 to 130 adds 30 to dataLength_.
void TBiz2Packer::commitRow(qsizetype rowStart) {
    if (recordCount_ == kMaxWord)
        refuse(BizPackRefused::Reason::TooManyRecords, "Too many rows in one dataset.");
    if (dataLength_ + (length_ - rowStart) > kMaxWord)
        refuse(BizPackRefused::Reason::TooLarge, "Dataset too large.");
    dataLength_ += length_ - rowStart;
    ++recordCount_;
}

void TBiz2Packer::CloseDataset() {
    // Must come first: it can add a row, which changes the record count and data length written
    // below.
    postLastRow();
    writeBigEndian32(headerPos_, fieldCount_);
    writeBigEndian32(headerPos_ + 4, recordCount_);
    writeBigEndian32(headerPos_ + 8, static_cast<std::int32_t>(dataLength_));
    writeBigEndian32(headerPos_ + 12, datasetCode_);
}

void TBiz2Packer::NewDataset(const QString& name, int datasetCode) {
    requirePacking("NewDataset");
    // The count byte and the readers stop at 32; a 33rd dataset would be lost or unreadable.
    if (datasetCount_ >= kMaxDatasets)
        refuse(BizPackRefused::Reason::TooManyDatasets, "More than 32 datasets in one packet.");
    // The name is checked and room is made before the current dataset is closed, so a refusal of
    // either leaves that dataset open.
    const QByteArray wire = wireName(name, kMaxDatasetName, "Dataset name");
    if (capacity() - length_ < 512)
        Grow(length_ + 512);
    CloseDataset();
    // 17 bytes are the name's NUL and the 16-byte header.
    reserveFor(wire.size() + 17);
    put(wire.constData(), wire.size());
    putByte('\0');
    headerPos_ = length_;
    std::memset(buffer_.data() + length_, 0, 16);
    length_ += 16;
    clearFields();
    recordCount_ = 0;
    dataLength_ = 0;
    datasetCode_ = datasetCode;
    ++datasetCount_;
}

void TBiz2Packer::EndPack() {
    requirePacking("EndPack");
    CloseDataset();
    // At most 32, so the count fits its byte. The closed state then makes further packing calls
    // fail until BeginPack.
    buffer_[1] = static_cast<char>(datasetCount_);
    state_ = State::Closed;
}

// ---- TBiz2Unpacker ----

namespace {

using biz2_bytes::bigEndian32;
using biz2_bytes::nulFrom;

} // namespace

void TBiz2Unpacker::Open(const void* buffer, int length) {
    datasetCount_ = 0;
    current_ = nullptr;
    if (!buffer || length < 3)
        return;
    parse(copyIn(buffer, length), length);
}

// The datasets keep pointers into base instead of copies, so those bytes must stay in place and
// unchanged while fields are read.
void TBiz2Unpacker::parse(const char* base, int length) {
    datasetCount_ = 0;
    current_ = nullptr;
    if (!base || length < 3)
        return;
    const auto version = static_cast<unsigned char>(base[0]);
    if (version < 0x21 || version > 0x2F)
        return;
    // One byte, so the pool grows to at most 255 datasets; ParseDatasets indexes it by position
    // without growing it.
    const int declared = static_cast<unsigned char>(base[1]);
    while (static_cast<int>(datasets_.size()) < declared)
        datasets_.push_back(std::make_unique<TBiz2DatasetImpl>());
    const qsizetype start = static_cast<unsigned char>(base[2]);
    // The start is taken from the packet, so a longer packet header is skipped. A failure in a
    // later dataset also discards the ones already read.
    if (start > length || !ParseDatasets(base, start, length, declared)) {
        datasetCount_ = 0;
        return;
    }
    if (datasetCount_ > 0)
        select(datasets_[0].get());
}

bool TBiz2Unpacker::ParseDatasets(const char* base, qsizetype pos, qsizetype end, int declared) {
    biz_scan::LowByteScanner nuls(base, end, 1);
    for (int i = 0; pos < end; ++i) {
        // The loop runs until the bytes end: fewer datasets than declared are accepted, more are
        // refused.
        if (i >= declared)
            return false;
        const qsizetype nameEnd = nulFrom(base, pos, end);
        if (nameEnd < 0 || end - (nameEnd + 1) < 16)
            return false;
        const QByteArrayView nameBytes(base + pos, nameEnd - pos);
        const char* header = base + nameEnd + 1;
        const std::int32_t fieldCount = bigEndian32(header);
        const std::int32_t recordCount = bigEndian32(header + 4);
        const std::int32_t dataLength = bigEndian32(header + 8);
        const std::int32_t datasetCode = bigEndian32(header + 12);
        pos = nameEnd + 1 + 16;
        if (fieldCount < 0 || recordCount < 0 || dataLength < 0 || dataLength > end - pos)
            return false;
        // With 2 fields and 20 data bytes, the descriptors need at least 14, which leaves 6 bytes
        // and so at most 3 rows.
        const qsizetype datasetEnd = pos + dataLength;
        // A descriptor takes at least 7 bytes and a cell at least 1: counts beyond that are
        // malformed, and refused before the cell table is allocated.
        if (std::int64_t(fieldCount) * 7 > dataLength ||
            std::int64_t(fieldCount) * recordCount > dataLength - std::int64_t(fieldCount) * 7)
            return false;
        auto& ds = static_cast<TBiz2DatasetImpl&>(*datasets_[i]);
        // When name, position and descriptors match the previous packet byte for byte, the fields
        // already defined are kept and nothing is decoded again.
        const bool same = ds.SameLayout(i, nameBytes, fieldCount, base + pos, datasetEnd - pos);
        ds.Init(same ? QString() : gbk::decode(nameBytes), i, fieldCount, recordCount, datasetCode, dataLength,
                base, same);
        if (same) {
            pos += ds.LayoutLength();
        } else {
            const qsizetype descriptorsFrom = pos;
            for (int f = 0; f < fieldCount; ++f) {
                const qsizetype fieldNameEnd = nulFrom(base, pos, datasetEnd);
                if (fieldNameEnd < 0 || datasetEnd - (fieldNameEnd + 1) < 6)
                    return false;
                const char* d = base + fieldNameEnd + 1;
                ds.DefineField(f, gbk::decode(QByteArrayView(base + pos, fieldNameEnd - pos)), d[0],
                               bigEndian32(d + 1), static_cast<std::uint8_t>(d[5]));
                pos = fieldNameEnd + 1 + 6;
            }
            // Reached after every descriptor was read. Init has cleared the kept layout, so one
            // broken off halfway cannot match a later packet.
            ds.KeepLayout(nameBytes, QByteArrayView(base + descriptorsFrom, pos - descriptorsFrom));
        }
        // Runs on across rows as row x fieldCount + field, the order in which LoadRow looks cells
        // up.
        qsizetype cell = 0;
        // Rows without fields take no bytes: billions of them cost nothing to skip.
        const std::int32_t rows = fieldCount > 0 ? recordCount : 0;
        // Text cells only (the usual answer): exactly one NUL per cell, the last one ending
        // the dataset, found in one pass. Anything else is read cell by cell below.
        qsizetype after = 0;
        const bool inOnePass =
            rows > 0 && ds.TextCellsOnly() &&
            biz_scan::nulEndedCells(base, pos, datasetEnd, qsizetype(fieldCount) * rows, ds.CellsToFill(), after) &&
            after == datasetEnd;
        if (inOnePass)
            pos = after;
        for (std::int32_t r = inOnePass ? rows : 0; r < rows; ++r) {
            for (int f = 0; f < fieldCount; ++f, ++cell) {
                const char type = ds.FieldTypeAt(f);
                if (type == 'R') {
                    if (datasetEnd - pos < 4)
                        return false;
                    // The length must be within the field's width and leave room for the
                    // terminator. With L = 3 the cell takes 4 + 3 + 1 = 8 bytes.
                    const std::int32_t l = bigEndian32(base + pos);
                    if (l < 0 || l > ds.FieldWidthAt(f) || datasetEnd - pos - 4 < std::int64_t(l) + 1)
                        return false;
                    ds.SetCell(cell, static_cast<std::uint32_t>(pos + 4), static_cast<std::uint32_t>(l));
                    pos += 4 + std::int64_t(l) + 1;
                } else if (type == 'C') {
                    if (datasetEnd - pos < 2)
                        return false;
                    // Taken by position, not by scanning, because the byte itself may be NUL.
                    ds.SetCell(cell, static_cast<std::uint32_t>(pos), 1);
                    pos += 2;
                } else {
                    // The scanner runs to the end of the packet, so a NUL beyond this dataset's
                    // end has to be refused here.
                    const qsizetype nul = nuls.next(pos);
                    if (nul < 0 || nul >= datasetEnd)
                        return false;
                    ds.SetCell(cell, static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(nul - pos));
                    pos = nul + 1;
                }
            }
        }
        // Leftover bytes would otherwise be read as the next dataset's name.
        if (pos != datasetEnd)
            return false;
        ds.First();
        ++datasetCount_;
    }
    return true;
}
