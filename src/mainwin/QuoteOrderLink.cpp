/*
 * Turns a double click on a price grid into an order proposal. ContractDoubleClick offers the row
 * to the condition plug-in, the batch plug-in and the module in that order, as semicolon-separated
 * text, and fills the order panel through FillOf when none of them takes it.
 * CombinationDoubleClick knows only the module. Prices are computed as whole millionths in 64-bit
 * integers through Parse and Format, so adding an offset brings no floating-point rounding.
 * LoadDefaults supplies the amounts and offsets by contract that FillOf looks up.
 */
#include "QuoteOrderLink.h"

#include "platform/Gbk.h"
#include "platform/grid/TGridModel.h"

#include <QFile>

namespace {

constexpr std::int64_t kMicro = 1000000;

QString cellOf(const TGridModel& grid, const char* name, int row) {
    return grid.CellByName(QString::fromLatin1(name), row).trimmed();
}

QString nameAt(const TGridModel& grid, int pos) {
    return pos >= 0 && pos < grid.ColCount() ? grid.Column(pos).Name : QString();
}

QString dashToZero(const QString& text) {
    return text == QLatin1String("-") ? QStringLiteral("0") : text;
}

// A best price that is a number: the "0.0001" that stands for no price does not count.
bool isPrice(const QString& text) {
    // 1000000 / 10000 is 100 millionths, that is 0.0001. The parsed value is compared, so 0.00010
    // is turned down as well.
    const auto v = ExactPrice::Parse(text);
    return v && *v != kMicro / 10000;
}

QString field(const QString& line, int n) {
    const QStringList parts = line.split(QLatin1Char(','));
    return n < parts.size() ? parts[n] : QString();
}

// Each field is followed by a semicolon, the last one too.
QString rowText(const QStringList& fields) {
    QString text;
    for (const QString& f : fields)
        text += f + QLatin1Char(';');
    return text;
}

} // namespace

namespace ExactPrice {

std::optional<std::int64_t> Parse(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        ++i;
    }
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    int fractionDigits = 0;
    bool digits = false;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.') && !point) {
            point = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        digits = true;
        const int d = c.unicode() - '0';
        if (!point) {
            // Keeps whole * kMicro + fraction within 64 bits. The limit is 922337203684; one more
            // digit gives at most 9223372036849, which times a million plus 999999 is still below
            // INT64_MAX.
            if (whole > (INT64_MAX / kMicro - 9) / 10)
                return std::nullopt;
            whole = whole * 10 + d;
        } else if (fractionDigits < 6) {
            fraction = fraction * 10 + d;
            ++fractionDigits;
        } else if (d != 0) {
            return std::nullopt; // finer than a millionth: not a price
        }
    }
    if (!digits)
        return std::nullopt;
    // Scales the fraction to six places: 2.5 has fraction 5 with one digit, becomes 500000 and
    // gives 2500000.
    for (; fractionDigits < 6; ++fractionDigits)
        fraction *= 10;
    const std::int64_t value = whole * kMicro + fraction;
    return negative ? -value : value;
}

// decimals is the least number of places, not a rounding: only trailing zeros beyond it are cut.
// With 2 decimals 2500000 gives 2.50 and 2512300 gives 2.5123.
QString Format(std::int64_t micros, int decimals) {
    decimals = std::clamp(decimals, 0, 6);
    const bool negative = micros < 0;
    const std::uint64_t v = negative ? std::uint64_t(-micros) : std::uint64_t(micros);
    // Padding on the left keeps the leading zeros of the fraction; without it 1050000 would read
    // 1.5 instead of 1.05.
    QString fraction = QString::number(v % kMicro).rightJustified(6, QLatin1Char('0'));
    while (fraction.size() > decimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString text = QString::number(v / kMicro);
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    return (negative && v != 0 ? QStringLiteral("-") : QString()) + text;
}

} // namespace ExactPrice

TQuoteOrderLink::TQuoteOrderLink(IQuoteOrderTargets& targets, Decimals decimals)
    : targets_(targets), decimals_(std::move(decimals)) {}

void TQuoteOrderLink::LoadDefaults(const QString& csvPath) {
    QFile file(csvPath);
    // A file that cannot be opened leaves the lines loaded earlier in place, as the clear comes
    // after this check.
    if (!file.open(QIODevice::ReadOnly))
        return;
    DefaultAmounts.clear();
    for (QString line : gbk::decode(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            DefaultAmounts.append(line);
    }
}

// Gives code, side, price, last price and both limits. A click in a buy column gives side 2 with
// the best buy price, a sell column side 1 with the best sell price, and other columns side 1 with
// the last price.
QString TQuoteOrderLink::PriceRowText(const TGridModel& grid, int row, int pos) {
    const QString column = nameAt(grid, pos);
    QString side = QStringLiteral("1");
    QString price = cellOf(grid, "CurrentPrice", row);
    if (column == QLatin1String("BuyPrice1") || column == QLatin1String("BuyAmount1")) {
        side = QStringLiteral("2");
        price = cellOf(grid, "BuyPrice1", row);
    } else if (column == QLatin1String("SellPrice1") || column == QLatin1String("SellAmount1")) {
        price = cellOf(grid, "SellPrice1", row);
    }
    return rowText({cellOf(grid, "Code", row), side, price, cellOf(grid, "CurrentPrice", row),
                    cellOf(grid, "UpLimitPrice", row), cellOf(grid, "DownLimitPrice", row)});
}

QString TQuoteOrderLink::ArbiPriceRowText(const TGridModel& grid, int row, int pos) {
    const QString column = nameAt(grid, pos);
    QString side = QStringLiteral("1");
    QString price = cellOf(grid, "LastPrice", row);
    if (column == QLatin1String("BuyPrice") || column == QLatin1String("BuyAmount") ||
        column == QLatin1String("TotalBuyAmount")) {
        side = QStringLiteral("2");
        price = cellOf(grid, "BuyPrice", row);
    } else if (column == QLatin1String("SellPrice") || column == QLatin1String("SellAmount") ||
               column == QLatin1String("TotalSellAmount")) {
        price = cellOf(grid, "SellPrice", row);
    }
    // A combination is named by its two legs, A and B giving A&B.
    const QString code = cellOf(grid, "FirstCode", row) + QLatin1Char('&') + cellOf(grid, "SecondCode", row);
    return rowText({code, side, price, cellOf(grid, "LastPrice", row), cellOf(grid, "UpLimitPrice", row),
                    cellOf(grid, "DownLimitPrice", row)});
}

// A click on the bid proposes a sale and a click on the ask a purchase, at the best price moved by
// the contract's offset. Other columns give only the code and last price, with no side or amount.
TQuoteOrderFill TQuoteOrderLink::FillOf(const TGridModel& grid, int row, int pos) const {
    TQuoteOrderFill fill;
    fill.Code = cellOf(grid, "Code", row);
    const QString column = nameAt(grid, pos);
    const bool bid = column == QLatin1String("BuyPrice1") || column == QLatin1String("BuyAmount1");
    const bool ask = column == QLatin1String("SellPrice1") || column == QLatin1String("SellAmount1");
    const QString last = cellOf(grid, "CurrentPrice", row);
    if (!bid && !ask) {
        fill.Price = dashToZero(last);
        return fill;
    }
    fill.BS = bid ? TQuoteOrderFill::Side::Sell : TQuoteOrderFill::Side::Buy;
    const QString best = cellOf(grid, bid ? "BuyPrice1" : "SellPrice1", row);
    fill.Price = dashToZero(isPrice(best) ? best : last);
    fill.SetAmount = true;

    // A defaults line holds the code, the amount for buying, the amount for selling and the
    // offset. Without a line for the code the best price stands as it is.
    const auto line = std::find_if(DefaultAmounts.cbegin(), DefaultAmounts.cend(),
                                   [&](const QString& l) { return field(l, 0) == fill.Code; });
    if (line == DefaultAmounts.cend())
        return fill;
    fill.Amount = field(*line, bid ? 2 : 1);
    const std::int64_t base = ExactPrice::Parse(fill.Price).value_or(0);
    const std::int64_t offset = ExactPrice::Parse(field(*line, 3)).value_or(0);
    // The offset moves the price towards the other side: from a bid of 100 with offset 0.5 the
    // sale goes in at 99.5, from an ask of 100 the purchase at 100.5.
    const std::int64_t p = bid ? base - offset : base + offset;
    const int decimals = decimals_ ? decimals_(fill.Code) : 0;
    const QString upText = cellOf(grid, "UpLimitPrice", row);
    const QString downText = cellOf(grid, "DownLimitPrice", row);
    const auto up = ExactPrice::Parse(upText);
    const auto down = ExactPrice::Parse(downText);
    if (bid) {
        // A sale is not proposed below the lower limit: with p at 99.5 and a limit of 99.8 the
        // limit's own text is used. An unreadable limit does not restrict it.
        fill.Price = down && *down > p ? dashToZero(downText) : ExactPrice::Format(p, decimals);
    } else {
        const bool withinUp = !up || *up >= p;
        const bool aboveDown = !down || *down <= p;
        fill.Price = withinUp && aboveDown ? ExactPrice::Format(p, decimals) : dashToZero(up ? upText : QString());
        if (fill.Price.isEmpty())
            fill.Price = ExactPrice::Format(p, decimals);
    }
    return fill;
}

void TQuoteOrderLink::ContractDoubleClick(const TGridModel& grid, int row, int pos) {
    // Row 0 is refused, so the data rows start at 1.
    if (!UsePriceLink || row < 1 || row >= grid.RowCount() || cellOf(grid, "Code", row).isEmpty())
        return;
    const QString text = PriceRowText(grid, row, pos);
    // The first target that applies takes the click alone. Agent ordering rules out both plug-ins
    // and leaves the module or the order panel.
    if (targets_.ConditionPluginActive() && targets_.ConditionPageShown() && !targets_.AgentOrderingOn()) {
        targets_.SendToCondition(QString(text).replace(QLatin1Char('-'), QLatin1Char('0')));
        return;
    }
    if (targets_.BatchPluginOnItsPage() && !targets_.AgentOrderingOn()) {
        targets_.SendToBatch(text);
        return;
    }
    if (targets_.ModuleLoaded()) {
        targets_.SendToModule(text);
        return;
    }
    targets_.FillOrderPanel(FillOf(grid, row, pos));
}

void TQuoteOrderLink::CombinationDoubleClick(const TGridModel& grid, int row, int pos) {
    if (!UsePriceLink || row < 1 || row >= grid.RowCount())
        return;
    if (!targets_.GeneralOrderingOn())
        targets_.SwitchGeneralOrderingOn();
    // Without the module nothing is sent: combinations have no fallback to the order panel.
    if (!cellOf(grid, "FirstCode", row).isEmpty() && targets_.ModuleLoaded())
        targets_.SendToModule(ArbiPriceRowText(grid, row, pos));
}
