/*
 * Converts amounts between typed text and whole cents, without floating point except in
 * CentsToDouble.
 */
#include "MoneyText.h"

namespace money_text {

std::optional<std::int64_t> ParseCents(const QString& text) {
    const QString t = text.trimmed();
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    int integerDigits = 0;
    // Doubles as the parser's state: -1 while reading the whole part, then the number of decimals
    // read.
    int decimals = -1; // -1 until the point
    for (QChar c : t) {
        if (c == u'.') {
            if (decimals >= 0)
                return std::nullopt;
            decimals = 0;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Leading zeros count towards the limit, which also keeps the cents far inside 64 bits.
        if (decimals < 0) {
            if (++integerDigits > kMaxIntegerDigits)
                return std::nullopt;
            whole = whole * 10 + digit;
        } else {
            if (++decimals > 2)
                return std::nullopt;
            fraction = fraction * 10 + digit;
        }
    }
    if (integerDigits == 0 && decimals <= 0)
        return std::nullopt; // "", "." or "5." without a digit before or after
    // "12.5" has fraction 5 after one decimal; it becomes 50, giving 1250 cents.
    if (decimals == 1)
        fraction *= 10;
    return whole * 100 + fraction;
}

QString CentsText(std::int64_t cents) {
    const bool negative = cents < 0;
    // The sign is split off first because -5 / 100 is 0 and would lose it; -5 gives "-0.05".
    const std::int64_t v = negative ? -cents : cents;
    return (negative ? QStringLiteral("-") : QString()) + QString::number(v / 100) + u'.' +
           QString::number(v % 100).rightJustified(2, u'0');
}

double CentsToDouble(std::int64_t cents) {
    return double(cents) / 100.0;
}

} // namespace money_text
