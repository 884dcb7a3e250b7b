#pragma once
// Decimal digits read eight at a time from one unaligned 8-byte load (SWAR), for the typed
// readers of received cells: a number cell is a handful of digits, and a byte-at-a-time loop
// with a multiply and a branch per digit costs more than the rest of reading the cell.
//
// Every load here ENDS at the last byte it needs and starts no earlier than a floor the
// caller gives (the first byte of the packet): the bytes before a cell are the packet's own
// (earlier cells, headers), never bytes past the cell or past the buffer. A load that would
// start before the floor is not made; the caller then takes its byte-wise path.

#include <cstdint>
#include <cstring>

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

// The value of the n digits (1 to 16) that end at end, reading no byte before floor; false
// when one of them is no digit or when the loads would start before floor.
inline bool upTo16EndingAt(const char* floor, const char* end, int n, std::uint64_t& value) {
    if (n <= 8)
        return end - floor >= 8 && upTo8EndingAt(end, n, value);
    std::uint64_t high = 0, low = 0;
    if (end - floor < 16 || !upTo8EndingAt(end - 8, n - 8, high) || !upTo8EndingAt(end, 8, low))
        return false;
    value = high * 100000000ULL + low;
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

// "[-]digits" of 1 to 16 digits in [p, end): its value. False for any other form (blanks,
// '+', more digits), which the caller reads byte-wise; 16 digits cannot overflow.
inline bool plainInt(const char* floor, const char* p, const char* end, std::int64_t& out) {
    const bool negative = p < end && *p == '-';
    p += negative;
    const auto n = end - p;
    if (n < 1 || n > 16 || end - floor < 16)
        return false;
    std::uint64_t v = 0;
    const std::uint64_t low = loadEndingAt(end);
    if (n <= 8) {
        const std::uint64_t w = zerosBefore(low, int(n));
        if (!allDigits(w))
            return false;
        v = eightDigits(w);
    } else {
        const std::uint64_t high = zerosBefore(loadEndingAt(end - 8), int(n - 8));
        if (!(allDigits(high) & allDigits(low))) // one branch for both words
            return false;
        v = std::uint64_t(eightDigits(high)) * 100000000ULL + eightDigits(low);
    }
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
        if (integerDigits > 0 && !upTo16EndingAt(floor, integerEnd, int(integerDigits), integer))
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
