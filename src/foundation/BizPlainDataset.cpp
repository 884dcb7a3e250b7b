#include "foundation/BizPlainDataset.h"

#include "foundation/Biz2Bytes.h"
#include "foundation/BizCellScan.h"
#include "foundation/BizValue.h"

#include <cstring>
#include <limits>

namespace biz_plain {
namespace {

// The position of the first byte c in [from, end), -1 when none.
qsizetype find(const char* base, qsizetype from, qsizetype end, char c) {
    if (from >= end)
        return -1;
    const void* at = std::memchr(base + from, c, std::size_t(end - from));
    return at ? static_cast<const char*>(at) - base : -1;
}

// A version-1 count, read as that reader reads it: the item up to the next 0x01, a whole
// decimal number from 0 to 2^31 - 1.
bool v1Count(const char* base, qsizetype& pos, qsizetype end, int& out) {
    const qsizetype sep = find(base, pos, end, '\x01');
    if (sep < 0)
        return false;
    std::int64_t v = -1;
    if (!biz_text::parseInt64(QByteArrayView(base + pos, sep - pos), v) || v < 0 ||
        v > std::numeric_limits<int>::max())
        return false;
    out = int(v);
    pos = sep + 1;
    return true;
}

bool recogniseV1(const char* base, qsizetype end, Dataset& ds) {
    // A NUL anywhere cuts an item's text short: the packet's reader has its own rule for it.
    if (find(base, 0, end, '\0') >= 0)
        return false;
    qsizetype pos = 0;
    int fields = 0, records = 0;
    if (!v1Count(base, pos, end, fields) || !v1Count(base, pos, end, records))
        return false;
    const qsizetype left = end - pos;
    if (fields > left || std::int64_t(fields) * records > left - fields)
        return false;
    ds.layoutFrom = pos;
    for (int f = 0; f < fields; ++f) {
        pos = find(base, pos, end, '\x01');
        if (pos < 0)
            return false;
        ++pos;
    }
    const qsizetype cells = qsizetype(fields) * records;
    // Exactly the cells' separators, the last byte one of them: no dataset follows.
    if (cells == 0 ? pos != end : base[end - 1] != '\x01' || biz_scan::countByte(base, pos, end, '\x01') != cells)
        return false;
    ds.fieldCount = fields;
    ds.rowCount = fields > 0 ? records : 0;
    ds.cellsFrom = pos;
    ds.cellsEnd = end;
    return true;
}

bool recogniseV2(const char* base, qsizetype end, Dataset& ds) {
    biz2_bytes::SingleDatasetHead head;
    if (!biz2_bytes::readSingleDatasetHead(base, end, head))
        return false;
    const std::int32_t fields = head.fields, records = head.records;
    qsizetype pos = head.layoutFrom;
    ds.layoutFrom = pos;
    for (int f = 0; f < fields; ++f) {
        const qsizetype nameEnd2 = find(base, pos, end, '\0');
        if (nameEnd2 < 0 || end - (nameEnd2 + 1) < 6)
            return false;
        const char type = base[nameEnd2 + 1];
        if (type == 'R' || type == 'C')
            return false;
        pos = nameEnd2 + 1 + 6;
    }
    const std::int32_t rows = fields > 0 ? records : 0;
    const qsizetype cells = qsizetype(fields) * rows;
    // Exactly one NUL per cell, the last one ending the dataset.
    if (cells == 0 ? pos != end : base[end - 1] != '\0' || biz_scan::countByte(base, pos, end, '\0') != cells)
        return false;
    ds.fieldCount = fields;
    ds.rowCount = rows;
    ds.cellsFrom = pos;
    ds.cellsEnd = end;
    return true;
}

} // namespace

QByteArrayView NameWalk::next() {
    const char terminator = version == Version::V1 ? '\x01' : '\0';
    const auto* at = pos < end ? static_cast<const char*>(std::memchr(pos, terminator, std::size_t(end - pos))) : nullptr;
    if (!at)
        return {};
    const QByteArrayView name(pos, at - pos);
    pos = at + 1 + (version == Version::V2 ? 6 : 0);
    return name;
}

bool recognise(QByteArrayView body, Version version, Dataset& dataset) {
    dataset = Dataset{};
    if (body.isEmpty() || body.size() > std::numeric_limits<int>::max())
        return false;
    return version == Version::V1 ? recogniseV1(body.data(), body.size(), dataset)
                                  : recogniseV2(body.data(), body.size(), dataset);
}

} // namespace biz_plain
