/*
 * Prints the numbers too long for the inline paths: integers of seventeen digits or more, and
 * units of nine or more digits or more than seven decimals. formatLongUnits splits the units at
 * the point and prints both sides with putDigits, which calls putLongDigits for a side wider than
 * sixteen digits.
 */
#include "foundation/BizNumberText.h"

namespace biz_print {

namespace {

// v / 10^scale with a constant divisor per case, which the compiler turns into a multiply.
std::uint64_t dividedByPowerOfTen(std::uint64_t v, int scale) {
    switch (scale) {
#define QM_CASE(n)                                                                                                     \
    case n:                                                                                                            \
        return v / kPowersOfTen[n];
        QM_CASE(0) QM_CASE(1) QM_CASE(2) QM_CASE(3) QM_CASE(4) QM_CASE(5) QM_CASE(6) QM_CASE(7) QM_CASE(8) QM_CASE(9)
        QM_CASE(10) QM_CASE(11) QM_CASE(12) QM_CASE(13) QM_CASE(14) QM_CASE(15) QM_CASE(16) QM_CASE(17) QM_CASE(18)
#undef QM_CASE
    default:
        return v / kPowersOfTen[scale];
    }
}

} // namespace

void putLongDigits(char* o, std::uint64_t v, int n) {
    // Below 10^4 on top: 2^64 < 1.9 x 10^19.
    const std::uint64_t high = v / 100000000;
    // 12345678901234567890 gives top 1234, middle 56789012 and a last group of 34567890.
    const auto top = std::uint32_t(high / 100000000);
    const std::uint64_t middle = high - std::uint64_t(top) * 100000000;
    char* p = o + (n - 16);
    // Counting on p, not t, pads with zeros when v has fewer than n digits.
    for (std::uint32_t t = top; p > o; t /= 10)
        *--p = char('0' + t % 10);
    const SixteenDigits rest = sixteenDigits(middle * 100000000 + (v - high * 100000000));
    putWord(o + (n - 16), rest.first);
    putWord(o + (n - 8), rest.second);
}

int formatLongUnits(char* out, bool negative, std::uint64_t units, int scale) {
    if (negative)
        *out = '-';
    char* o = out + int(negative);
    const int digits = decimalDigits(units);
    // Units 5 at scale 8 count as 9 digits, giving 0.00000005.
    const int count = digits > scale ? digits : scale + 1; // a zero before the point
    const std::uint64_t whole = dividedByPowerOfTen(units, scale);
    const int wholeDigits = count - scale;
    char* point = o + wholeDigits;
    // Goes first: its spill past the whole part is then overwritten by the point and decimals.
    putDigits(point - wholeDigits, whole, wholeDigits);
    if (scale == 0)
        return int(point - out);
    *point = '.';
    putDigits(point + 1, units - whole * kPowersOfTen[scale], scale);
    return int(point - out) + 1 + scale;
}

} // namespace biz_print
