#pragma once
// Decimal digits read many at a time, for the readers of received cells: sixteen from one
// unaligned 16-byte load (SSE2) or eight from an 8-byte word (SWAR). A number cell is a
// handful of digits, and a byte-at-a-time loop with a multiply and a branch per digit costs
// more than the rest of reading the cell.
//
// Every load for a cell ENDS at the last byte it needs and starts no earlier than a floor
// the caller gives (the first byte of the packet): the bytes before a cell are the packet's
// own (earlier cells, headers), never bytes past the cell or past the buffer. A load that
// would start before the floor is not made; the caller then takes its byte-wise path.
// (from8To16At, for texts with no packet around them, reads only the text's own bytes.)

#include <cstdint>
#include <cstring>
#include <emmintrin.h>

namespace biz_digits {

constexpr std::uint64_t kZeros = 0x3030303030303030ULL; // eight '0'

// The 8 bytes [end - 8, end) as a little-endian word (the byte at end - 8 lowest).
inline std::uint64_t loadEndingAt(const char* end) {
    std::uint64_t w;
    std::memcpy(&w, end - 8, 8);
    return w;
}

// True when all eight bytes of w are '0'..'9'.
inline bool allDigits(std::uint64_t w) {
    return ((w & 0xF0F0F0F0F0F0F0F0ULL) | (((w + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) >> 4)) ==
           0x3333333333333333ULL;
}

// The value of eight digit characters, the one at the lowest address the most significant.
inline std::uint32_t eightDigits(std::uint64_t w) {
    w -= kZeros;
    w = (w * 10) + (w >> 8); // pairs
    const std::uint64_t mask = 0x000000FF000000FFULL;
    const std::uint64_t mul1 = 0x000F424000000064ULL; // 100 + (1000000 << 32)
    const std::uint64_t mul2 = 0x0000271000000001ULL; // 1 + (10000 << 32)
    return static_cast<std::uint32_t>((((w & mask) * mul1) + (((w >> 16) & mask) * mul2)) >> 32);
}

// The value of the n digits (1 to 8) that end at end; false when one of them is no digit.
// Reads [end - 8, end): the caller has checked end - 8 >= its floor. The bytes before the
// n digits are replaced by '0', so they cannot change the value.
inline bool upTo8EndingAt(const char* end, int n, std::uint64_t& value) {
    std::uint64_t w = loadEndingAt(end);
    if (n < 8) {
        const std::uint64_t keep = ~std::uint64_t(0) << (8 * (8 - n));
        w = (w & keep) | (kZeros & ~keep);
    }
    if (!allDigits(w))
        return false;
    value = eightDigits(w);
    return true;
}

// Position (0 to 7, from the lowest address) of the first byte of w equal to c, among the
// bytes whose bit in `among` (0x80 in each byte taken) is set; 8 when there is none.
inline int firstByteEqual(std::uint64_t w, char c, std::uint64_t among) {
    const std::uint64_t x = w ^ (0x0101010101010101ULL * static_cast<unsigned char>(c));
    // Bit 7 of a byte set exactly where the byte of x is zero (no carries between bytes).
    const std::uint64_t zero = ~(((x & 0x7F7F7F7F7F7F7F7FULL) + 0x7F7F7F7F7F7F7F7FULL) | x) & among;
    return zero ? __builtin_ctzll(zero) >> 3 : 8;
}

constexpr std::int64_t kPowersOf10[19] = {1LL,
                                          10LL,
                                          100LL,
                                          1000LL,
                                          10000LL,
                                          100000LL,
                                          1000000LL,
                                          10000000LL,
                                          100000000LL,
                                          1000000000LL,
                                          10000000000LL,
                                          100000000000LL,
                                          1000000000000LL,
                                          10000000000000LL,
                                          100000000000000LL,
                                          1000000000000000LL,
                                          10000000000000000LL,
                                          100000000000000000LL,
                                          1000000000000000000LL};

// The word w with its lowest 8 - n bytes made '0' (n 1 to 8): the bytes before a number
// of n digits that ends at the word's end.
inline std::uint64_t zerosBefore(std::uint64_t w, int n) {
    const std::uint64_t keep = ~std::uint64_t(0) << (8 * (8 - n));
    return (w & keep) | (kZeros & ~keep);
}

// The value of the n digits (8 to 16) at p, reading only [p, p + n): for texts with no packet
// around them, whose bytes before and after may not be read. False when one is no digit.
inline bool from8To16At(const char* p, int n, std::uint64_t& value) {
    std::uint64_t high = kZeros;
    if (n > 8) {
        std::uint64_t first;
        std::memcpy(&first, p, 8); // the n - 8 high digits are its lowest bytes
        high = zerosBefore(first << (8 * (16 - n)), n - 8);
    }
    const std::uint64_t low = loadEndingAt(p + n);
    if (!(allDigits(high) & allDigits(low)))
        return false;
    value = std::uint64_t(eightDigits(high)) * 100000000ULL + eightDigits(low);
    return true;
}

// The value of the digits in the last n lanes (1 to 16) of bytes, the lane at the lowest
// address the most significant, with SSE2 (which every x86-64 has): one compare checks all
// sixteen and three multiply-adds join them, where eight-byte words take twice the work.
// False when one of the n is no digit; the lanes before them do not count.
inline bool lastDigitsSse2(__m128i bytes, int n, std::uint64_t& value) {
    // 0xFF in the last n lanes; the digits of the others become 0.
    const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i mine = _mm_cmpgt_epi8(lane, _mm_set1_epi8(static_cast<char>(15 - n)));
    const __m128i digits = _mm_and_si128(_mm_sub_epi8(bytes, _mm_set1_epi8('0')), mine);
    // Unsigned digit <= 9 exactly where max(digit, 9) is 9.
    const __m128i nine = _mm_set1_epi8(9);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(digits, nine), nine)) != 0xFFFF)
        return false;
    // Pairs, fours, eights: each step multiplies the higher of two neighbours and adds the lower.
    const __m128i zero = _mm_setzero_si128();
    const __m128i tens = _mm_setr_epi16(10, 1, 10, 1, 10, 1, 10, 1);
    const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), tens),
                                          _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), tens));
    const __m128i fours = _mm_madd_epi16(pairs, _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1));
    const __m128i eights =
        _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1));
    const auto both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eights)); // high eight digits first
    value = (both & 0xFFFFFFFFULL) * 100000000ULL + (both >> 32);
    return true;
}

// The value of the n digits (1 to 16) that end at end, reading [end - 16, end): the caller
// has checked end - 16 >= its floor.
inline bool upTo16Sse2(const char* end, int n, std::uint64_t& value) {
    return lastDigitsSse2(_mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16)), n, value);
}

// "[-]digits" of 1 to 16 digits in [p, end): its value. False for any other form (blanks,
// '+', more digits), which the caller reads byte-wise; 16 digits cannot overflow.
inline bool plainInt(const char* floor, const char* p, const char* end, std::int64_t& out) {
    const bool negative = p < end && *p == '-';
    p += negative;
    const auto n = end - p;
    std::uint64_t v = 0;
    if (n < 1 || n > 16 || end - floor < 16 || !upTo16Sse2(end, int(n), v))
        return false;
    out = negative ? -std::int64_t(v) : std::int64_t(v);
    return true;
}

// "[-]digits[.digits]" in [p, end) as units of 10^-decimals, when it is of the common form:
// decimals 0 to 7, at most `decimals` digits after the point, at most 16 before it and no
// more than 18 in the units (so nothing can overflow). False for any other form, which the
// caller reads byte-wise (and which may still be a number).
inline bool plainUnits(const char* floor, const char* p, const char* end, int decimals, std::int64_t& out) {
    if (decimals < 0 || decimals > 7 || end - floor < 8)
        return false;
    const bool negative = p < end && *p == '-';
    p += negative;
    const auto length = end - p;
    if (length < 1)
        return false;
    // The point, if the number has one the fast form allows, is among the last decimals + 1
    // bytes of the cell (the top bytes of the word that ends there).
    const std::uint64_t last = loadEndingAt(end);
    const int window = int(length < decimals + 1 ? length : decimals + 1);
    const int dot = firstByteEqual(last, '.', 0x8080808080808080ULL << (8 * (8 - window)));
    const int fractionDigits = dot < 8 ? 7 - dot : 0;
    const auto digits = length - (dot < 8);
    if (digits == 0)
        return false;
    std::int64_t units = 0;
    if (length <= 8) {
        // One word: the point taken out and the digits before it moved up into its place,
        // so the whole number is read as one run of digits.
        std::uint64_t w = last;
        if (dot < 8) {
            const std::uint64_t before = (std::uint64_t(1) << (8 * dot)) - 1;
            w = (w & ~((before << 8) | 0xFF)) | ((w & before) << 8);
        }
        // Eight digits at most, already in a word: SWAR beats a move into a vector register.
        w = zerosBefore(w, int(digits));
        if (!allDigits(w))
            return false;
        units = std::int64_t(eightDigits(w)) * kPowersOf10[decimals - fractionDigits];
    } else {
        const char* integerEnd = dot < 8 ? end - fractionDigits - 1 : end;
        const auto integerDigits = integerEnd - p;
        if (integerDigits > 16 || integerDigits + decimals > 18)
            return false;
        std::uint64_t integer = 0, fraction = 0;
        if (integerDigits > 0 && (integerEnd - floor < 16 || !upTo16Sse2(integerEnd, int(integerDigits), integer)))
            return false;
        if (fractionDigits > 0 && !upTo8EndingAt(end, fractionDigits, fraction))
            return false;
        units = std::int64_t(integer) * kPowersOf10[decimals] +
                std::int64_t(fraction) * kPowersOf10[decimals - fractionDigits];
    }
    out = negative ? -units : units;
    return true;
}

} // namespace biz_digits
