/*
 * Builds the ten-field comma lines of the contract list, looks values up in them and writes them
 * to the account folder. formatLine passes its texts through fieldSafe, so the lookups can split
 * at commas without handling quotes. A lookup that finds nothing gives a neutral result: no line,
 * the typed code, or a unit of 1.
 */
#include "uContractList.h"

#include "platform/Gbk.h"

#include <QDir>
#include <QSaveFile>
#include <charconv>
#include <cmath>

namespace ContractList {

QString formatDecimal3(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // Three fixed decimals put a point in the text, which stops the stripping before the whole
    // digits: 100 goes 100.000, 100., 100. A small negative such as -0.0001 ends as -0 and becomes
    // 0 below.
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text == QLatin1String("-0") || text.isEmpty())
        text = QStringLiteral("0");
    return text;
}

QString formatGeneral(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    char buffer[64];
    // Fifteen digits hide binary residue: 0.07 * 100 is 7.000000000000001 as a double and prints
    // as 7.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString fieldSafe(const QString& text) {
    QString safe = text;
    safe.replace(u',', QChar(0xFF0C));
    for (QChar& c : safe)
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            c = u' ';
    return safe;
}

QString formatLine(const TContractFields& c) {
    const QString step = formatDecimal3(c.PriceStep);
    const qsizetype point = step.indexOf(u'.');
    // Counted on the printed step, after its zeros are gone: 0.2 gives 3 - 1 - 1 = 1, and 5 has no
    // point and gives 0.
    const qsizetype decimals = point < 0 ? 0 : step.size() - point - 1;
    QStringList fields;
    fields << fieldSafe(c.ExchType) << fieldSafe(c.ContractCode) << fieldSafe(c.ContractName)
           << fieldSafe(c.AmountPerHand) << step << formatDecimal3(c.HoldUnit)
           << formatDecimal3(c.LimitedAmount) << formatGeneral(c.OpenBailRatio * 100) + u'%'
           << formatDecimal3(c.DropUnit) << QString::number(decimals);
    return fields.join(u',');
}

std::optional<QString> findLine(const QStringList& lines, const QString& code) {
    const QString wanted = code.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const QString& line : lines) {
        const QStringList fields = line.split(u',');
        if (fields.size() > kContractCode &&
            fields[kContractCode].trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return line;
    }
    return std::nullopt;
}

int tradingUnit(const QString& line, const QString& direction) {
    const QStringList fields = line.split(u',');
    const int index = direction.trimmed() == QLatin1String("1") ? kHoldUnit : kDropUnit;
    if (fields.size() <= index)
        return 1;
    bool ok = false;
    const int unit = fields[index].trimmed().toInt(&ok);
    return ok && unit > 0 ? unit : 1;
}

long long roundDownToUnit(long long amount, int unit) {
    if (unit < 1)
        unit = 1;
    // 17 with unit 5 leaves 2 and gives 15; the clamp above keeps a unit of 0 out of the modulo.
    return amount - amount % unit;
}

bool isExchangeCode(const QString& exchType) {
    return exchType == QLatin1String("F1") || exchType == QLatin1String("F2") ||
           exchType == QLatin1String("F3") || exchType == QLatin1String("F4");
}

bool saveLines(const QString& path, const QStringList& lines, QString* error) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += gbk::encode(line);
        bytes += "\r\n";
    }
    QSaveFile file(path);
    // Only commit() replaces the old file, so a failed open or write leaves it as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString bailInfoPath(const QString& accountFolder) {
    return QDir(accountFolder).filePath(QStringLiteral("BailInfo.csv"));
}

QString arbiContractsPath(const QString& accountFolder, const QString& exchType) {
    if (!isExchangeCode(exchType))
        return {};
    return QDir(accountFolder).filePath(exchType + QStringLiteral("AC.dat"));
}

QString listedCode(const QStringList& lines, const QString& code) {
    const QString typed = code.trimmed();
    if (typed.size() <= 4)
        return typed;
    // Commas around both line and code make the search match whole fields, the first and last
    // included: a2409 becomes ,A2409, and does not hit A24091.
    const QString needle = u',' + typed.toUpper() + u',';
    for (const QString& line : lines)
        if ((u',' + line.toUpper() + u',').contains(needle))
            return line.section(u',', kContractCode, kContractCode).trimmed();
    return typed;
}

} // namespace ContractList
