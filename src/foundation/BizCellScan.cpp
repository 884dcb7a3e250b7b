/*
 * Finds cell ends and counts bytes in a packet with vector compares, choosing AVX2 or SSE2 at run
 * time. The public functions ask haveAvx2() and pass control to a wrapper compiled for that
 * instruction set. For cells, both wrappers run the same loop, cellsEnding, which gets bit masks
 * of 64 bytes at a time from Sse2 or Avx2 and writes one BizCell per set bit. Counting adds up
 * matches per byte lane instead and finishes the odd bytes singly. Nothing is shared between calls
 * but the remembered processor check.
 */
#include "foundation/BizCellScan.h"

#include <cstdint>
#include <immintrin.h>

namespace biz_scan {

// Chosen once: AVX2 halves the compares, and the machines that lack it still get SSE2.
bool haveAvx2() {
    // A function-local static: the first call runs the check, also when several threads arrive
    // together, and later calls just read the result.
    static const bool have = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return have;
}

namespace {

// 64 bytes into two masks: bit i of ends where byte i is the terminator, of nuls where it is
// NUL (version 1 only; a version-2 terminator is the NUL itself).
struct Sse2 {
    template <char kTerminator>
    static void masks(const char* p, std::uint64_t& ends, std::uint64_t& nuls) {
        const __m128i terminator = _mm_set1_epi8(kTerminator);
        const __m128i zero = _mm_setzero_si128();
        ends = nuls = 0;
        for (int i = 0; i < 64; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            // Each 16-byte compare gives 16 bits, moved to their place in the 64: a terminator at
            // byte 20 is bit 4 of the second step and becomes bit 20.
            ends |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, terminator)))) << i;
            if (kTerminator != 0)
                nuls |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)))) << i;
        }
    }
};

struct Avx2 {
    [[gnu::target("avx2")]] static std::uint64_t bits(__m256i low, __m256i high) {
        // The mask comes back as a signed int. Without the cast to unsigned, a match in byte 31
        // would make it negative, and widening would set all the upper 32 bits.
        return std::uint64_t(unsigned(_mm256_movemask_epi8(low))) |
               (std::uint64_t(unsigned(_mm256_movemask_epi8(high))) << 32);
    }
    template <char kTerminator>
    [[gnu::target("avx2")]] static void masks(const char* p, std::uint64_t& ends, std::uint64_t& nuls) {
        const __m256i terminator = _mm256_set1_epi8(kTerminator);
        const __m256i zero = _mm256_setzero_si256();
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        ends = bits(_mm256_cmpeq_epi8(low, terminator), _mm256_cmpeq_epi8(high, terminator));
        nuls = kTerminator != 0 ? bits(_mm256_cmpeq_epi8(low, zero), _mm256_cmpeq_epi8(high, zero)) : 0;
    }
};

// Fewer than 64 bytes in the whole packet: byte by byte.
template <char kTerminator>
void smallMasks(const char* p, qsizetype n, std::uint64_t& ends, std::uint64_t& nuls) {
    // n must stay below 64, as the shift by i is defined only up to 63.
    ends = nuls = 0;
    for (qsizetype i = 0; i < n; ++i) {
        ends |= std::uint64_t(p[i] == kTerminator) << i;
        if (kTerminator != 0)
            nuls |= std::uint64_t(p[i] == 0) << i;
    }
}

template <class Simd, char kTerminator>
inline bool cellsEnding(const char* base, qsizetype from, qsizetype limit, qsizetype count, BizCell* out,
                        qsizetype& after) {
    // The caller provides room for count cells. start lives across blocks, so a cell may span
    // several of them. For the bytes A B NUL C NUL NUL, ends is 0x34 and the cells are (0,2),
    // (3,1) and (5,0), with after = 6. A count of 0 succeeds without reading anything and leaves
    // after at from.
    BizCell* const stop = out + count;
    qsizetype start = from;
    const auto take = [&](qsizetype end) {
        *out++ = BizCell{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start)};
        start = end + 1;
    };
    for (qsizetype block = from; out < stop; block += 64) {
        // The bytes ran out before count terminators were found.
        if (block >= limit)
            return false;
        std::uint64_t ends = 0, nuls = 0;
        if (limit - block >= 64) {
            Simd::template masks<kTerminator>(base + block, ends, nuls);
        } else if (limit >= 64) {
            // The last bytes: the 64 that end at the limit (all inside the packet), less
            // those already taken.
            const int shift = int(block - (limit - 64));
            // With limit 100 and block 64, shift is 28: bytes 36 to 99 are loaded and the lowest
            // 28 bits dropped, so bit 0 is byte 64 again. Since 1 to 63 bytes are left here, the
            // shift stays within 1 to 63 too.
            Simd::template masks<kTerminator>(base + limit - 64, ends, nuls);
            ends >>= shift;
            nuls >>= shift;
        } else {
            smallMasks<kTerminator>(base + block, limit - block, ends, nuls);
        }
        // Tested before any cell of this block is taken; a NUL behind the last wanted cell fails
        // the call as well.
        if (nuls)
            return false;
        // A block holds at most 64 ends, so with 64 places left out cannot pass stop. Clearing the
        // lowest set bit each round moves on to the next end, and the loop test keeps ctz from
        // seeing zero.
        if (stop - out >= 64) { // the whole block fits: no count check per cell
            for (; ends; ends &= ends - 1)
                take(block + __builtin_ctzll(ends));
        } else {
            // Ends beyond the wanted count are left alone, so after points just past the last cell
            // taken.
            for (; ends && out < stop; ends &= ends - 1)
                take(block + __builtin_ctzll(ends));
        }
    }
    after = start;
    return true;
}

template <char kTerminator>
[[gnu::flatten]] bool cellsSse2(const char* base, qsizetype from, qsizetype limit, qsizetype count, BizCell* out,
                                qsizetype& after) {
    // flatten draws the shared loop and the mask code into this wrapper. In the AVX2 one this also
    // puts them under that function's target.
    return cellsEnding<Sse2, kTerminator>(base, from, limit, count, out, after);
}

// Aligned to a cache line: its loop ran a third slower at some placements in one binary and
// not in another of the same machine code.
template <char kTerminator>
[[gnu::target("avx2,bmi,popcnt"), gnu::flatten, gnu::aligned(64)]] bool cellsAvx2(const char* base, qsizetype from, qsizetype limit,
                                                                qsizetype count, BizCell* out, qsizetype& after) {
    return cellsEnding<Avx2, kTerminator>(base, from, limit, count, out, after);
}

// Matches are counted in byte lanes (a match subtracts -1) and summed every 255 steps,
// before a lane could overflow.
template <class Vector, class Load, class Equal, class Sum>
qsizetype countLanes(const char* p, qsizetype blocks, char c, Load load, Equal equal, Sum sum) {
    qsizetype n = 0;
    while (blocks > 0) {
        // A lane grows by at most 1 a step and holds up to 255. For 600 blocks the rounds are 255,
        // 255 and 90 steps.
        const qsizetype steps = blocks < 255 ? blocks : 255;
        Vector lanes{};
        for (qsizetype i = 0; i < steps; ++i, p += sizeof(Vector))
            lanes = equal(lanes, load(p), c);
        n += sum(lanes);
        blocks -= steps;
    }
    return n;
}

qsizetype countSse2(const char* p, qsizetype blocks, char c) {
    return countLanes<__m128i>(
        p, blocks, c, [](const char* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); },
        [](__m128i lanes, __m128i v, char b) { return _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, _mm_set1_epi8(b))); },
        [](__m128i lanes) {
            // The sum of differences from zero adds each eight lanes into a 64-bit half; the two
            // halves are then added.
            const __m128i s = _mm_sad_epu8(lanes, _mm_setzero_si128());
            return qsizetype(_mm_cvtsi128_si64(s) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(s, s)));
        });
}

// Aligned as cellsAvx2 is, for the same reason.
[[gnu::target("avx2"), gnu::aligned(64)]] qsizetype countAvx2(const char* p, qsizetype blocks, char c) {
    // The loop of countLanes written out for 32-byte blocks, because lambdas passed to it would
    // not take this function's target.
    const __m256i wanted = _mm256_set1_epi8(c);
    qsizetype n = 0;
    while (blocks > 0) {
        const qsizetype steps = blocks < 255 ? blocks : 255;
        __m256i lanes = _mm256_setzero_si256();
        for (qsizetype i = 0; i < steps; ++i, p += 32)
            lanes = _mm256_sub_epi8(
                lanes, _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), wanted));
        const __m256i s = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
        n += _mm256_extract_epi64(s, 0) + _mm256_extract_epi64(s, 1) + _mm256_extract_epi64(s, 2) +
             _mm256_extract_epi64(s, 3);
        blocks -= steps;
    }
    return n;
}

} // namespace

qsizetype countByte(const char* base, qsizetype from, qsizetype end, char c) {
    // An empty or reversed range counts as 0, so size is positive below.
    if (from >= end)
        return 0;
    const char* p = base + from;
    const qsizetype size = end - from;
    // The width must match the counter chosen below. With AVX2, 70 bytes are two blocks of 32, and
    // the last 6 are compared one by one.
    const int width = haveAvx2() ? 32 : 16;
    const qsizetype blocks = size / width;
    qsizetype n = haveAvx2() ? countAvx2(p, blocks, c) : countSse2(p, blocks, c);
    for (qsizetype i = blocks * width; i < size; ++i)
        n += p[i] == c;
    return n;
}

bool nulEndedCells(const char* base, qsizetype from, qsizetype limit, qsizetype count, BizCell* out,
                   qsizetype& after) {
    // With NUL as the terminator the nuls mask is always 0, so too few terminators is the only way
    // to fail.
    return haveAvx2() ? cellsAvx2<'\0'>(base, from, limit, count, out, after)
                      : cellsSse2<'\0'>(base, from, limit, count, out, after);
}

bool separatedCells(const char* base, qsizetype from, qsizetype limit, qsizetype count, BizCell* out,
                    qsizetype& after) {
    return haveAvx2() ? cellsAvx2<'\x01'>(base, from, limit, count, out, after)
                      : cellsSse2<'\x01'>(base, from, limit, count, out, after);
}

} // namespace biz_scan
