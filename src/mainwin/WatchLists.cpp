/*
 * Reads a watch list file into lines, cuts the lines into pairs for the price grid, and adds
 * contracts to the contract list. The path runs from ReadLines through one of the two entry
 * functions into LoadCodes. Nothing is cached, so each load or addition reads the file again.
 */
#include "WatchLists.h"

#include "mainwin/uRCPriceGrid.h"
#include "platform/Gbk.h"
#include "platform/grid/TGridModel.h"

#include <QFile>
#include <QSaveFile>

namespace {

QString field(const QString& line, int n) {
    const QStringList parts = line.split(QLatin1Char('|'));
    // A line with too few fields gives an empty string, so short lines need no check by the
    // callers.
    return n < parts.size() ? parts[n] : QString();
}

} // namespace

QString TWatchLists::FilePath(int kind) const {
    return accountFolder_ + (kind == kCombinations ? QStringLiteral("/SelectArbiPriceCode.ini")
                                                   : QStringLiteral("/SelectPriceCode.ini"));
}

QStringList TWatchLists::ReadLines(int kind) const {
    QFile file(FilePath(kind));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // An empty file splits into one empty piece, which is removed below, so it counts as no lines.
    // Blank lines further up stay and become entries with an empty code.
    QStringList lines = gbk::decode(file.readAll()).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // The last line break ends the last line; it does not start an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::vector<std::pair<QString, QString>> TWatchLists::ContractEntries(const QStringList& lines) {
    std::vector<std::pair<QString, QString>> out;
    for (const QString& line : lines)
        out.emplace_back(field(line, 0).trimmed(), field(line, 1));
    return out;
}

std::vector<std::pair<QString, QString>> TWatchLists::CombinationEntries(const QStringList& lines) {
    std::vector<std::pair<QString, QString>> out;
    for (const QString& line : lines)
        out.emplace_back(field(line, 0).trimmed(), field(line, 1).trimmed());
    return out;
}

void TWatchLists::Load(int kind, TRCPriceGrid& logic, TGridModel& grid) const {
    const QStringList lines = ReadLines(kind);
    if (kind == kCombinations)
        logic.LoadCodes(grid, TRCPriceGrid::kArbiPage, CombinationEntries(lines));
    else
        logic.LoadCodes(grid, 0, ContractEntries(lines));
}

bool TWatchLists::AddContract(const QString& code, const QString& name, const QString& exchType) const {
    const QString wanted = code.trimmed();
    // A blank code counts as done: nothing is written and the caller sees no failure.
    if (wanted.isEmpty())
        return true;
    QStringList lines = ReadLines(kContracts);
    for (const QString& line : lines)
        if (field(line, 0).trimmed() == wanted)
            return true;
    lines.append(wanted + QLatin1Char('|') + name.trimmed() + QLatin1Char('|') + exchType.trimmed());
    QSaveFile file(FilePath(kContracts));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(gbk::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    // QSaveFile replaces the old list only here. An earlier write error makes commit fail, so the
    // result of write needs no check of its own.
    return file.commit();
}
