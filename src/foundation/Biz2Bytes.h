#pragma once
// Reading helpers of the version-2 wire form, shared by the general reader and the push
// path's raw-column reader so that both read a body by the same rules.

#include "foundation/BizPacketImpl.h"

#include <QtGlobal>
#include <cstdint>

namespace biz2_bytes {

// The big-endian 32-bit word at p (counts, lengths and widths are written so).
inline std::int32_t bigEndian32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::int32_t>((std::uint32_t(u[0]) << 24) | (std::uint32_t(u[1]) << 16) |
                                     (std::uint32_t(u[2]) << 8) | std::uint32_t(u[3]));
}

// Position of the NUL that ends the text at pos, -1 when there is none before end.
inline qsizetype nulFrom(const char* base, qsizetype pos, qsizetype end) {
    const char* nul = biz_scan::firstByteBelow(base + pos, base + end, 1);
    return nul ? nul - base : -1;
}

// The head of a body that holds exactly one dataset: where its field layout starts, and its
// counts, checked against the bytes there are (at least 7 bytes a field's layout and one a
// cell). False when the body does not start so: the general reader then has the last word.
struct SingleDatasetHead {
    qsizetype layoutFrom = 0;
    std::int32_t fields = 0;
    std::int32_t records = 0;
};

inline bool readSingleDatasetHead(const char* base, qsizetype end, SingleDatasetHead& head) {
    if (end < 3)
        return false;
    const auto version = static_cast<unsigned char>(base[0]);
    if (version < 0x21 || version > 0x2F || static_cast<unsigned char>(base[1]) < 1)
        return false;
    const qsizetype pos = static_cast<unsigned char>(base[2]);
    if (pos >= end)
        return false;
    const qsizetype nameEnd = nulFrom(base, pos, end);
    if (nameEnd < 0 || end - (nameEnd + 1) < 16)
        return false;
    const char* counts = base + nameEnd + 1;
    const std::int32_t fields = bigEndian32(counts);
    const std::int32_t records = bigEndian32(counts + 4);
    const std::int32_t dataLength = bigEndian32(counts + 8);
    const qsizetype layoutFrom = nameEnd + 1 + 16;
    // The dataset's data must end the body: a second dataset is the general reader's.
    if (fields < 0 || records < 0 || dataLength < 0 || dataLength != end - layoutFrom)
        return false;
    if (std::int64_t(fields) * 7 > dataLength ||
        std::int64_t(fields) * records > dataLength - std::int64_t(fields) * 7)
        return false;
    head = {layoutFrom, fields, records};
    return true;
}

} // namespace biz2_bytes
