/*
 * Turns the entry panel's texts into whole millionths and back, and does tick arithmetic on those
 * integers. A typed price passes through Parse, is put on the grid by Snap with a tick from
 * TickOfTag, moves by StepUp or StepDown and returns to text through Format. The functions share
 * no state, and refused input comes back as an empty optional, so callers must test it before use.
 */
#include "uEntryPrice.h"

#include <charconv>
#include <limits>
#include <string>

namespace EntryPrice {

std::optional<Units> Parse(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 20)
        return std::nullopt;
    qsizetype dot = -1;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'.') {
            if (dot >= 0)
                return std::nullopt;
            dot = i;
        } else if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    const QString whole = dot < 0 ? t : t.left(dot);
    QString fraction = dot < 0 ? QString() : t.mid(dot + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // Twelve whole digits and six decimals make at most 18 digits, which fit a 64-bit integer.
    if (fraction.size() > 6 || whole.size() > 12)
        return std::nullopt;
    // Padding to six decimals makes the joined digits the value in millionths: "3.2" gives "3" and
    // "200000", so 3200000.
    fraction = fraction.leftJustified(6, u'0');
    const std::string digits = (whole.isEmpty() ? QStringLiteral("0") : whole).toStdString() + fraction.toStdString();
    Units value = 0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

QString Format(Units price) {
    const bool negative = price < 0;
    const Units magnitude = negative ? -price : price;
    QString out = QString::number(magnitude / kScale);
    Units fraction = magnitude % kScale;
    if (fraction != 0) {
        // Leading zeros are restored before trailing ones are cut: 5000 becomes "005000", then
        // "005", so the text is "0.005".
        QString decimals = QString::number(fraction).rightJustified(6, u'0');
        while (decimals.endsWith(u'0'))
            decimals.chop(1);
        out += u'.' + decimals;
    }
    return negative ? u'-' + out : out;
}

std::optional<Units> TickOfTag(int tagThousandths) {
    if (tagThousandths < 1)
        return std::nullopt;
    return Units(tagThousandths) * (kScale / 1000);
}

std::optional<Units> Snap(Units price, Units tick) {
    if (tick <= 0 || price < 0)
        return std::nullopt;
    // With tick 200000, 3300000 gives 3400000 / 200000 = 17, so 3.4.
    const Units n = (price + tick / 2) / tick;
    if (n > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return n * tick;
}

Units StepUp(Units price, Units tick) {
    return price + tick;
}

Units StepDown(Units price, Units tick) {
    // A price already at or below the floor is returned unchanged, not set to 0.
    if (price <= kStepFloor)
        return price;
    const Units down = price - tick;
    return down < kStepFloor ? 0 : down;
}

std::optional<std::int64_t> ParseAmount(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 10)
        return std::nullopt;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    std::int64_t value = 0;
    const std::string s = t.toStdString();
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    if (r.ec != std::errc() || value < 1 || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return value;
}

} // namespace EntryPrice
