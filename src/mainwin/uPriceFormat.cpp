/*
 * Turns prices, counts and changes into cell text and reads such text back. Writing puts a fixed
 * text in place of values that cannot be shown, and reading accepts a cell only when all of it
 * parses, otherwise giving a fallback or 0. The number of decimals comes from the tick or from the
 * contract's line in the list.
 */
#include "uPriceFormat.h"

#include "comm/uContractList.h"
#include "foundation/uSDK.h"

#include <charconv>
#include <cmath>

QString TPriceFormat::FormatValue(double value) {
    if (!std::isfinite(value) || std::fabs(value) < 0.00001)
        return QStringLiteral("-");
    return ContractList::formatDecimal3(value);
}

QString TPriceFormat::FormatCount(std::int64_t count) {
    return count == 0 ? QStringLiteral("-") : QString::number(count);
}

QString TPriceFormat::FormatPercent(double change, double base) {
    // Tested before the base, so no change on a zero base gives "0.00%" and not "-". A change of 5
    // on a base of 200 gives "2.50%".
    if (change == 0)
        return QStringLiteral("0.00%");
    if (base == 0)
        return QStringLiteral("-");
    const double percent = change / base * 100;
    if (!std::isfinite(percent))
        return QStringLiteral("-");
    return QString::number(percent, 'f', 2) + QLatin1Char('%');
}

int TPriceFormat::PriceDecimals(const QStringList& contractLines, const QString& code, double tick) {
    constexpr int kDefault = 3;
    if (tick != 0 && std::isfinite(tick)) {
        const QString text = ContractList::formatDecimal3(tick);
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        // A whole tick such as 5 has no point in its text and gives 0 decimals.
        return dot < 0 ? 0 : int(text.size() - dot - 1);
    }
    // The field is server text: it only ever selects a count of decimals, never a format.
    const auto line = ContractList::findLine(contractLines, code.trimmed());
    if (!line)
        return kDefault;
    const QByteArray field = TToolKit::GetDelimitedField(*line, ContractList::kDecimals, QLatin1Char(','))
                                 .trimmed()
                                 .toLatin1();
    int decimals = 0;
    const char* end = field.constData() + field.size();
    const auto [ptr, ec] = std::from_chars(field.constData(), end, decimals);
    // The whole field must be a number: "2" gives 2, while "2x", "9" and an empty field give the
    // default.
    if (field.isEmpty() || ec != std::errc() || ptr != end || decimals < 0 || decimals > 8)
        return kDefault;
    return decimals;
}

QString TPriceFormat::FormatPrice(const QStringList& contractLines, const QString& code, double tick, double value) {
    // A price that is not finite is written as zero with the contract's decimals, "0.00" for two.
    if (!std::isfinite(value))
        value = 0;
    return QString::number(value, 'f', PriceDecimals(contractLines, code, tick));
}

double TPriceFormat::CellNumber(const QString& text, double fallback) {
    QByteArray bytes = text.trimmed().toLatin1();
    bytes.replace(",", "");
    if (bytes.endsWith('%'))
        bytes.chop(1);
    // std::from_chars does not accept a leading plus. "+1,234.50%" is read as 1234.5: the percent
    // sign is dropped, the value is not divided by 100.
    if (bytes.startsWith('+'))
        bytes.remove(0, 1);
    if (bytes.isEmpty())
        return fallback;
    double value = 0;
    const char* end = bytes.constData() + bytes.size();
    const auto [ptr, ec] = std::from_chars(bytes.constData(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return fallback;
    return value;
}

long long TPriceFormat::CellInteger(const QString& text) {
    const QByteArray bytes = text.trimmed().toLatin1();
    long long value = 0;
    const char* end = bytes.constData() + bytes.size();
    const auto [ptr, ec] = std::from_chars(bytes.constData(), end, value);
    // Stricter than CellNumber: "1,200", "+3" and "3.0" all give 0, because nothing is stripped
    // but outer blanks.
    return ec == std::errc() && ptr == end ? value : 0;
}

std::int64_t TPriceFormat::Thousandths(double value) {
    // The limit keeps the product within 64 bits: 9e15 x 1000 is 9e18, just below the largest
    // value of about 9.22e18.
    if (!std::isfinite(value) || std::fabs(value) > 9e15)
        return 0;
    // Rounding, not cutting, absorbs binary error: 0.1 + 0.2 still gives 300.
    return std::llround(value * 1000);
}
