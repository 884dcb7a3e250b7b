#include "foundation/BizRawColumn.h"

#include "foundation/Biz2Bytes.h"

#include <cstdint>

namespace biz_raw {

namespace {

using biz2_bytes::bigEndian32;
using biz2_bytes::nulFrom;
using biz2_bytes::readSingleDatasetHead;
using biz2_bytes::SingleDatasetHead;

// The field types and widths are kept on the stack; a quote push has one field, so a wider
// layout is simply left to the general reader.
constexpr int kMaxFields = 32;

bool readInto(QByteArrayView body, QByteArrayView name, RawCells& cells) {
    const char* base = body.data();
    // The general reader is handed an int length; nothing this large is a push.
    if (body.size() < 3 || body.size() > 0x7FFFFFFF)
        return false;
    const qsizetype end = body.size();
    SingleDatasetHead head;
    if (!readSingleDatasetHead(base, end, head))
        return false;
    const std::int32_t fieldCount = head.fields, recordCount = head.records;
    qsizetype pos = head.layoutFrom;
    if (fieldCount < 1 || fieldCount > kMaxFields)
        return false;

    char types[kMaxFields];
    std::int32_t widths[kMaxFields];
    int column = -1;
    for (int f = 0; f < fieldCount; ++f) {
        const qsizetype fieldNameEnd = nulFrom(base, pos, end);
        if (fieldNameEnd < 0 || end - (fieldNameEnd + 1) < 6)
            return false;
        const char* d = base + fieldNameEnd + 1;
        types[f] = d[0];
        widths[f] = bigEndian32(d + 1);
        if (column < 0 && QByteArrayView(base + pos, fieldNameEnd - pos) == name)
            column = f;
        pos = fieldNameEnd + 1 + 6;
    }
    if (column < 0 || types[column] != 'R')
        return false;

    for (std::int32_t r = 0; r < recordCount; ++r) {
        for (int f = 0; f < fieldCount; ++f) {
            const char type = types[f];
            if (type == 'R') {
                if (end - pos < 4)
                    return false;
                const std::int32_t l = bigEndian32(base + pos);
                if (l < 0 || l > widths[f] || end - pos - 4 < std::int64_t(l) + 1)
                    return false;
                if (f == column)
                    cells.append(QByteArrayView(base + pos + 4, l));
                pos += 4 + std::int64_t(l) + 1;
            } else if (type == 'C') {
                if (end - pos < 2)
                    return false;
                pos += 2;
            } else {
                const qsizetype nul = nulFrom(base, pos, end);
                if (nul < 0)
                    return false;
                pos = nul + 1;
            }
        }
    }
    return pos == end;
}

} // namespace

bool readRawColumn(QByteArrayView body, QByteArrayView name, RawCells& cells) {
    cells.clear();
    if (readInto(body, name, cells))
        return true;
    cells.clear(); // a fault after some rows: none of them counts
    return false;
}

} // namespace biz_raw
