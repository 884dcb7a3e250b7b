#pragma once
// Copies of a packet cell's few bytes, for the writers that copy one per cell.

#include "foundation/BizPacketImpl.h"

#include <QtGlobal>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

namespace biz_copy {

inline bool anyBelow(__m128i v, unsigned char limit) {
    const __m128i bound = _mm_set1_epi8(static_cast<char>(limit));
    // Unsigned v < limit exactly where max(v, limit) differs from v.
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, bound), v)) != 0xFFFF;
}

// Copies a cell's n bytes and tells whether one of them is below limit (unsigned; 0 checks
// nothing), in one pass: two overlapping moves of a power of two read and write only the
// n bytes, without a library call, and are checked while they are in registers (a check
// of the copy just stored would wait for the stores).
inline bool copyFindingBelow(char* to, const char* from, qsizetype n, unsigned char limit) {
    if (n >= 16 && n <= 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 16), b);
        return anyBelow(_mm_min_epu8(a, b), limit);
    }
    if (n >= 8 && n < 16) {
        std::uint64_t a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + n - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + n - 8, &b, 8);
        return anyBelow(_mm_set_epi64x(std::int64_t(a), std::int64_t(b)), limit);
    }
    if (n >= 4 && n < 8) {
        std::uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
        return anyBelow(_mm_set_epi32(std::int32_t(a), std::int32_t(b), std::int32_t(a), std::int32_t(b)), limit);
    }
    if (n > 32) {
        std::memcpy(to, from, std::size_t(n));
        return biz_scan::firstByteBelow(from, from + n, limit) != nullptr;
    }
    bool below = false;
    for (qsizetype i = 0; i < n; ++i) {
        to[i] = from[i];
        below |= static_cast<unsigned char>(from[i]) < limit;
    }
    return below;
}

} // namespace biz_copy
