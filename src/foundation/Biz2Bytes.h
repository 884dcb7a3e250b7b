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

} // namespace biz2_bytes
