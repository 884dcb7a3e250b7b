/*
 * Checks price entries in whole ten-thousandths and keeps the lines of DefaultAmount.csv.
 * decimalToUnits turns typed prices into integers, so that "multiple of the tick" is an exact
 * remainder test, and unitsToDecimal turns results back into text. The list does not check what it
 * is given: validateRow and formatLine are separate steps for the caller. Each change hands the
 * complete list to the save, so Load has to come before the first change for the existing lines to
 * be kept.
 */
#include "uPriceLinkDefaults.h"

#include "comm/uContractList.h"
#include "uDialogSupport.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

namespace PriceLink {

namespace {

// Must agree with kUnitsPerOne, which is 10 to this power.
constexpr int kDecimals = 4;
// Far beyond any price or offset, far below where units * tick counts could overflow.
constexpr std::int64_t kLargestUnits = std::int64_t(1) << 50;

} // namespace

QString defaultAmountPath(const QString& accountFolder) {
    return QDir(accountFolder).filePath(QStringLiteral("DefaultAmount.csv"));
}

// Builds the number digit by digit without floating point: "12.34567" gives 123456 from the first
// four decimals, and the fifth, 7, rounds it up to 123457.
std::optional<std::int64_t> decimalToUnits(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    std::int64_t units = 0;
    int digits = 0;
    int decimals = -1; // digits after the point; -1 before it
    bool roundUp = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // A second point fails this test, reaches the digit test and makes the text invalid.
        if (c == u'.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Counted so that "", "-" and "." are refused instead of read as 0, while "3." and ".5"
        // pass.
        ++digits;
        const int d = c.unicode() - u'0';
        // From the fifth decimal on units stays as it is; the fifth alone decides the rounding,
        // later ones need only be digits.
        if (decimals >= kDecimals) {
            if (decimals == kDecimals)
                roundUp = d >= 5;
            ++decimals;
            continue;
        }
        units = units * 10 + d;
        // Testing after every digit keeps the next multiplication by 10 far inside 64 bits.
        if (units > kLargestUnits)
            return std::nullopt;
        if (decimals >= 0)
            ++decimals;
    }
    if (digits == 0)
        return std::nullopt;
    // Scales up for the decimals not typed: "0.6" has units 6 and one decimal, so three rounds
    // give 6000; "12" takes four and gives 120000.
    for (int k = std::max(decimals, 0); k < kDecimals; ++k) {
        if (units > kLargestUnits / 10)
            return std::nullopt;
        units *= 10;
    }
    if (roundUp)
        ++units;
    if (units > kLargestUnits)
        return std::nullopt;
    // The sign comes last, so rounding moves away from zero: "-0.00005" gives -1.
    return negative ? -units : units;
}

QString unitsToDecimal(std::int64_t units) {
    const bool negative = units < 0;
    // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose positive
    // counterpart does not fit the signed type.
    const std::uint64_t magnitude = negative ? 0 - std::uint64_t(units) : std::uint64_t(units);
    QString text = QString::number(magnitude / kUnitsPerOne);
    // The padding keeps the leading zeros of the fraction: 120005 must read "12.0005", not "12.5".
    QString fraction = QString::number(magnitude % kUnitsPerOne).rightJustified(kDecimals, u'0');
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    return negative && magnitude != 0 ? u'-' + text : text;
}

QString offsetFromTicks(const QString& tick, const QString& tickCount) {
    const std::optional<std::int64_t> step = decimalToUnits(tick);
    bool ok = false;
    const long long count = tickCount.trimmed().toLongLong(&ok);
    // Compares by division so that the product is known to fit before it is formed; the max avoids
    // dividing by a zero tick. Tick "0.2" and count "3" give 2000 * 3 = 6000, returned as "0.6".
    if (!step || !ok || count < 0 || count > kLargestUnits / std::max<std::int64_t>(1, std::abs(*step)))
        return {};
    const std::int64_t offset = *step * count;
    return offset == 0 ? QString() : unitsToDecimal(offset);
}

// The first failed check decides the verdict. With tick "0.2", an offset of "0.5" leaves 5000 %
// 2000 = 1000 and is no multiple; "0.6" leaves 0 and is accepted.
RowVerdict validateRow(const QString& code, const QString& offset, const QString& tick,
                       const QStringList& configured) {
    const QString trimmedCode = code.trimmed();
    if (trimmedCode.isEmpty())
        return RowVerdict::NoCode;
    for (const QString& line : configured) {
        if (line.section(u',', kCode, kCode).trimmed().compare(trimmedCode, Qt::CaseInsensitive) == 0)
            return RowVerdict::DuplicateCode;
    }
    // Only the exact text "0" skips the number checks; "0.0" goes on and, with a tick of "0.2", is
    // below the tick.
    if (offset.isEmpty() || tick.isEmpty() || offset == QLatin1String("0"))
        return RowVerdict::Accepted;
    const std::optional<std::int64_t> p = decimalToUnits(offset);
    const std::optional<std::int64_t> step = decimalToUnits(tick);
    if (!p || !step)
        return RowVerdict::PriceInvalid;
    // The comparison is signed, so with a positive tick a negative offset ends here.
    if (*p < *step)
        return RowVerdict::OffsetBelowTick;
    // A tick that rounds to nothing in our units cannot divide anything.
    if (*step <= 0 || *p % *step != 0)
        return RowVerdict::OffsetNotMultiple;
    return RowVerdict::Accepted;
}

// The order of the fields must match the index constants kCode to kTick.
QString formatLine(const QString& code, const QString& buyLots, const QString& sellLots, const QString& offset,
                   const QString& offsetTicks, const QString& tick) {
    // A comma or a line break typed into a field would shift the fields or split the line.
    const auto safe = [](const QString& t) { return ContractList::fieldSafe(t); };
    return QStringList{safe(code), safe(buyLots), safe(sellLots), safe(offset), safe(offsetTicks), safe(tick)}.join(
        u',');
}

QStringList readContractLines(const QString& accountFolder) {
    return ReadGbkLines(ContractList::bailInfoPath(accountFolder)).value_or(QStringList());
}

// Lines too short to hold a price step are passed over. The code returned is spelled as in the
// contract line, not as typed.
std::optional<ContractTick> findContractTick(const QStringList& contractLines, const QString& code) {
    const QString wanted = code.trimmed();
    for (const QString& line : contractLines) {
        const QStringList fields = line.split(u',');
        if (fields.size() > ContractList::kPriceStep &&
            fields[ContractList::kContractCode].compare(wanted, Qt::CaseInsensitive) == 0)
            return ContractTick{fields[ContractList::kContractCode], fields[ContractList::kPriceStep]};
    }
    return std::nullopt;
}

TDefaultAmountList::TDefaultAmountList(QString accountFolder) : accountFolder_(std::move(accountFolder)) {}

void TDefaultAmountList::Load() {
    lines_ = ReadGbkLines(defaultAmountPath(accountFolder_)).value_or(QStringList());
}

bool TDefaultAmountList::FileExists() const {
    return QFileInfo::exists(defaultAmountPath(accountFolder_));
}

bool TDefaultAmountList::Append(const QString& line, QString* error) {
    // The list changes before the file is written; after a failed save the change remains in
    // lines_.
    lines_.append(line);
    return save(error);
}

bool TDefaultAmountList::Replace(int index, const QString& line, QString* error) {
    // An index out of range counts as success: nothing is written and error stays untouched.
    if (index < 0 || index >= lines_.size())
        return true;
    lines_[index] = line;
    return save(error);
}

bool TDefaultAmountList::Remove(int index, QString* error) {
    if (index < 0 || index >= lines_.size())
        return true;
    lines_.removeAt(index);
    return save(error);
}

bool TDefaultAmountList::save(QString* error) const {
    return ContractList::saveLines(defaultAmountPath(accountFolder_), lines_, error);
}

} // namespace PriceLink
