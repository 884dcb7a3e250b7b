#pragma once
// Recognises the common received packet, one dataset whose cells are all "text + terminator",
// from its header and a count of its terminators, without finding each cell: a reader that
// converts cells while it finds them (BizColumnReader) takes such a packet in one pass and
// hands every other one to the packet's own reader.
//
// Recognised means that the packet's reader accepts it and reads exactly these cells: the
// dataset's cells are the next fieldCount x rowCount cells from cellsFrom, each ending at the
// next terminator, the last one at cellsEnd, and no terminator or NUL lies anywhere else in
// them. Anything else (more datasets, raw or one-byte fields, a NUL inside a version-1
// item, a malformed or truncated body) is not recognised, and the packet's reader decides.

#include <QByteArrayView>
#include <cstdint>

namespace biz_plain {

enum class Version { V1, V2 };

struct Dataset {
    int fieldCount = 0;
    int rowCount = 0;        // rows with cells (none without fields)
    qsizetype layoutFrom = 0; // the bytes that name the fields (and type them, version 2)
    qsizetype cellsFrom = 0;
    qsizetype cellsEnd = 0;   // the end of the packet
};

// The field names' bytes of a recognised dataset, in order: version 1 items end at 0x01,
// version 2 descriptors are name, NUL and six bytes of type, width and scale.
struct NameWalk {
    const char* pos; // the dataset's layoutFrom
    const char* end; // its cellsFrom
    Version version;
    // The next name; empty past the last.
    QByteArrayView next();
};

// True when body is such a packet; dataset then says where its parts are.
bool recognise(QByteArrayView body, Version version, Dataset& dataset);

} // namespace biz_plain
