/*
 * Converts between texts and whole numbers of ten-thousandths, and scales such numbers without
 * losing precision. Parsing builds the whole and the fractional digits separately and joins them
 * at the end, while printing rounds the magnitude first and adds the sign last. Both use integer
 * arithmetic throughout.
 */
#include "SimPrice.h"

#include <cstdlib>

namespace sim {

namespace {
constexpr Units kMaxUnits = Units{1000000000000} * kUnitScale;
}

std::optional<Units> parseUnits(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == u'-' || t[0] == u'+') {
        negative = t[0] == u'-';
        ++i;
    }
    Units whole = 0;
    int wholeDigits = 0;
    for (; i < t.size() && t[i].isDigit(); ++i) {
        whole = whole * 10 + (t[i].unicode() - u'0');
        // 10^12 itself has 13 digits, so longer runs are refused, leading zeros included. This
        // also keeps the multiplication by kUnitScale below within 64 bits.
        if (++wholeDigits > 13)
            return std::nullopt;
    }
    Units fraction = 0;
    int fractionDigits = 0;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        for (; i < t.size() && t[i].isDigit(); ++i) {
            const int digit = t[i].unicode() - u'0';
            if (fractionDigits < 4) {
                fraction = fraction * 10 + digit;
            } else if (digit != 0) {
                return std::nullopt; // finer than the unit: not a price of this system
            }
            ++fractionDigits;
        }
        // "5." and ".5" are accepted, a lone "." is not.
        if (wholeDigits == 0 && fractionDigits == 0)
            return std::nullopt;
    } else if (wholeDigits == 0) {
        return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    // Pads the fraction to four digits: "1234.5" has 5, which becomes 5000, and the result is
    // 12345000.
    for (int d = fractionDigits; d < 4; ++d)
        fraction *= 10;
    const Units value = whole * kUnitScale + fraction;
    if (value > kMaxUnits)
        return std::nullopt;
    return negative ? -value : value;
}

QString formatUnits(Units value, int decimals) {
    if (decimals < 0)
        decimals = 0;
    if (decimals > 4)
        decimals = 4;
    Units divisor = 1;
    for (int d = decimals; d < 4; ++d)
        divisor *= 10;
    const bool negative = value < 0;
    Units magnitude = negative ? -value : value;
    // Rounding the magnitude sends halves away from zero for both signs. With two decimals the
    // divisor is 100, so 12350 becomes 12400 / 100 = 124, printed as 1.24.
    magnitude = (magnitude + divisor / 2) / divisor; // now in 10^-decimals
    Units scale = 1;
    for (int d = 0; d < decimals; ++d)
        scale *= 10;
    QString out = QString::number(magnitude / scale);
    if (decimals > 0)
        out += u'.' + QString::number(magnitude % scale).rightJustified(decimals, u'0');
    // Tests the rounded magnitude, so -4 with three decimals prints "0.000" without a sign.
    if (negative && magnitude != 0)
        out.prepend(u'-');
    return out;
}

QString formatUnitsTrimmed(Units value) {
    QString out = formatUnits(value, 3);
    // Three decimals always put a point in the text, which stops the loop before the zeros of the
    // whole part: "100.000" becomes "100." and then "100".
    while (out.endsWith(u'0'))
        out.chop(1);
    if (out.endsWith(u'.'))
        out.chop(1);
    return out == QLatin1String("-0") ? QStringLiteral("0") : out;
}

double unitsToDouble(Units value) {
    return static_cast<double>(value) / static_cast<double>(kUnitScale);
}

// The divisor must be positive, as the rounding direction follows the sign of the product alone:
// -5 / 2 becomes (-5 - 1) / 2 = -3. The quotient has to fit in Units.
Units mulDiv(Units a, std::int64_t b, std::int64_t divisor) {
    const __int128 product = static_cast<__int128>(a) * b;
    const __int128 half = divisor / 2;
    const __int128 q = product >= 0 ? (product + half) / divisor : (product - half) / divisor;
    return static_cast<Units>(q);
}

} // namespace sim
