#pragma once
// Whole numbers and exact prices printed as decimal text, inline for the writers that print
// one per cell of every row. A digit-by-digit loop waits on one division after another;
// here the digit count comes from the bit length, and the digits from one short run of
// vector multiplies for the whole width (up to sixteen digits at once), stored in whole
// words where they belong. Nothing is read back from memory.
//
// Every function here may write a few bytes past the text it returns (scratch that the
// next cell or terminator overwrites): callers give the room the biz_text limits name.

#include <QtGlobal>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

namespace biz_print {

inline constexpr std::uint64_t kPowersOfTen[20] = {1ull,
                                                   10ull,
                                                   100ull,
                                                   1000ull,
                                                   10000ull,
                                                   100000ull,
                                                   1000000ull,
                                                   10000000ull,
                                                   100000000ull,
                                                   1000000000ull,
                                                   10000000000ull,
                                                   100000000000ull,
                                                   1000000000000ull,
                                                   10000000000000ull,
                                                   100000000000000ull,
                                                   1000000000000000ull,
                                                   10000000000000000ull,
                                                   100000000000000000ull,
                                                   1000000000000000000ull,
                                                   10000000000000000000ull};

// Digits of v, 0 for 0: the bit length times log10(2) is the count or one less.
inline int decimalDigits(std::uint64_t v) {
    const int guess = ((64 - __builtin_clzll(v | 1)) * 1233) >> 12;
    return guess + (guess < 20 && v >= kPowersOfTen[guess] ? 1 : 0);
}

namespace detail {

// x / 1000, x / 100, x / 10 and x of four copies of each 16-bit x < 10^4 (times 4, so
// that the first multiply keeps two more bits): multipliers ceil(2^23/1000),
// ceil(2^19/100), ceil(2^17/10) and 2^15, then the rest of each shift. Each prefix less
// ten times the one before it is its last digit.
inline __m128i digitsOfQuads(__m128i copies) {
    const __m128i divided =
        _mm_mulhi_epu16(copies, _mm_setr_epi16(8389, 5243, 13108, -32768, 8389, 5243, 13108, -32768));
    const __m128i prefixes =
        _mm_mulhi_epu16(divided, _mm_setr_epi16(1 << 7, 1 << 11, 1 << 13, -32768, 1 << 7, 1 << 11, 1 << 13, -32768));
    const __m128i tens = _mm_slli_epi64(_mm_mullo_epi16(prefixes, _mm_set1_epi16(10)), 16);
    return _mm_sub_epi16(prefixes, tens);
}

// Each 32-bit lane below 10^8 split by 10000 (multiply by ceil(2^45 / 10^4), shift by
// 45): the high halves in the even 32-bit lanes of the first, the low ones of the second.
inline void splitBy10000(__m128i value, __m128i& high, __m128i& low) {
    high = _mm_srli_epi64(_mm_mul_epu32(value, _mm_set1_epi32(static_cast<int>(0xD1B71759))), 45);
    low = _mm_sub_epi32(value, _mm_mul_epu32(high, _mm_set1_epi32(10000)));
}

} // namespace detail

constexpr std::uint64_t kZeros = 0x3030303030303030ull; // eight '0'

// The eight digit values (0..9, not yet characters) of v < 10^8 as a word, the first digit
// in the lowest byte.
inline std::uint64_t eightDigitValues(std::uint32_t v) {
    __m128i abcd, efgh;
    detail::splitBy10000(_mm_cvtsi32_si128(static_cast<int>(v)), abcd, efgh);
    const __m128i both = _mm_slli_epi64(_mm_unpacklo_epi16(abcd, efgh), 2);
    const __m128i pairs = _mm_unpacklo_epi16(both, both);
    const __m128i digits = detail::digitsOfQuads(_mm_unpacklo_epi32(pairs, pairs));
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(digits, _mm_setzero_si128())));
}

// How many digits v < 10^8 has (1 for 0), from its digit values: the leading zeros are
// the lowest bytes. Cheaper than counting from the bit length once the digits are there.
inline int digitsOfValues(std::uint64_t values) {
    return 8 - (__builtin_ctzll(values | (std::uint64_t{1} << 56)) >> 3);
}

// The eight digits of v < 10^8, zero-padded, as a word: the first digit in the lowest byte.
inline std::uint64_t eightDigits(std::uint32_t v) {
    return eightDigitValues(v) + kZeros;
}

// The sixteen digits of v < 10^16 in one run for both halves: first holds digits 1-8,
// second digits 9-16, each with its first digit in the lowest byte.
struct SixteenDigits {
    std::uint64_t first;
    std::uint64_t second;
};
inline SixteenDigits sixteenDigits(std::uint64_t v) {
    const std::uint64_t high = v / 100000000;
    const std::uint64_t low = v - high * 100000000;
    __m128i upper, lower; // per 64-bit lane: high's (lane 0) and low's (lane 1) halves
    detail::splitBy10000(_mm_set_epi64x(static_cast<std::int64_t>(low), static_cast<std::int64_t>(high)), upper,
                         lower);
    // 16-bit lanes: high's abcd, efgh, low's abcd, efgh; then four copies of each.
    const __m128i quads = _mm_slli_epi16(
        _mm_unpacklo_epi32(_mm_unpacklo_epi16(upper, lower), _mm_unpackhi_epi16(upper, lower)), 2);
    const __m128i pairs = _mm_unpacklo_epi16(quads, quads);
    const __m128i highDigits = detail::digitsOfQuads(_mm_unpacklo_epi32(pairs, pairs));
    const __m128i lowDigits = detail::digitsOfQuads(_mm_unpackhi_epi32(pairs, pairs));
    const __m128i bytes = _mm_add_epi8(_mm_packus_epi16(highDigits, lowDigits), _mm_set1_epi8('0'));
    return {static_cast<std::uint64_t>(_mm_cvtsi128_si64(bytes)),
            static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(bytes, bytes)))};
}

inline void putWord(char* o, std::uint64_t word) {
    std::memcpy(o, &word, 8);
}

// The four digits of v < 10^4 as a word, the first digit in the lowest byte: two pairs of
// a table, for the few digits above the last eight of a number of up to twelve.
inline std::uint32_t fourDigits(std::uint32_t v) {
    static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                     "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                     "8081828384858687888990919293949596979899";
    const std::uint32_t hundreds = (v * 5243) >> 19; // v / 100 below 10^4
    const std::uint32_t rest = v - hundreds * 100;
    std::uint16_t high, low;
    std::memcpy(&high, kPairs + 2 * hundreds, 2);
    std::memcpy(&low, kPairs + 2 * rest, 2);
    return high | std::uint32_t(low) << 16;
}

// Seventeen to twenty digits: rare enough to stay out of line.
void putLongDigits(char* o, std::uint64_t v, int n);

// The n lowest digits of v (1 <= n <= 20), zero-padded, at o. Up to eight bytes after
// them may be overwritten.
inline void putDigits(char* o, std::uint64_t v, int n) {
    if (n <= 8) {
        putWord(o, eightDigits(std::uint32_t(v)) >> (8 * (8 - n)));
    } else if (n <= 12) { // order numbers, volumes, amounts in cents
        const std::uint64_t high = v / 100000000;
        putWord(o, std::uint64_t(fourDigits(std::uint32_t(high))) >> (8 * (12 - n)));
        putWord(o + (n - 8), eightDigits(std::uint32_t(v - high * 100000000)));
    } else if (n <= 16) {
        const SixteenDigits d = sixteenDigits(v);
        putWord(o, d.first >> (8 * (16 - n)));
        putWord(o + (n - 8), d.second);
    } else {
        putLongDigits(o, v, n);
    }
}

// Decimal text of v at out; returns its length. Room: biz_text::kMaxInt64 bytes.
inline int formatInt64(char* out, std::int64_t v) {
    const bool negative = v < 0;
    const std::uint64_t magnitude = negative ? 0 - std::uint64_t(v) : std::uint64_t(v);
    *out = '-'; // overwritten by the first digit unless negative
    char* o = out + int(negative);
    if (magnitude < 100000000) {
        const std::uint64_t values = eightDigitValues(std::uint32_t(magnitude));
        const int digits = digitsOfValues(values);
        putWord(o, (values + kZeros) >> (8 * (8 - digits)));
        return int(negative) + digits;
    }
    const int digits = decimalDigits(magnitude);
    putDigits(o, magnitude, digits);
    return int(negative) + digits;
}

// More than eight digits in all: out of line.
int formatLongUnits(char* out, bool negative, std::uint64_t units, int scale);

// units x 10^-scale (scale 0..18) with exactly scale decimals, "-" first when negative.
// Room: biz_text::kMaxUnits bytes.
inline int formatUnits(char* out, bool negative, std::uint64_t units, int scale) {
    if (units >= 100000000 || scale > 7)
        return formatLongUnits(out, negative, units, scale);
    // Nearly every price: all its digits from one conversion, split at the point.
    const std::uint64_t values = eightDigitValues(std::uint32_t(units));
    const int digits = digitsOfValues(values);
    const int count = digits > scale ? digits : scale + 1; // a zero before the point
    *out = '-';
    char* o = out + int(negative);
    const std::uint64_t word = (values + kZeros) >> (8 * (8 - count));
    putWord(o, word);
    if (scale == 0)
        return int(negative) + count;
    const int wholeDigits = count - scale;
    o[wholeDigits] = '.';
    putWord(o + wholeDigits + 1, word >> (8 * wholeDigits));
    return int(negative) + count + 1;
}

} // namespace biz_print
