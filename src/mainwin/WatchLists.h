#pragma once
// The two watch lists of the account folder: "SelectPriceCode.ini" (page 0, one contract a
// line: code|name|exchange) and "SelectArbiPriceCode.ini" (page 5, one combination a line:
// leg1&leg2|exchange, the first leg possibly behind a prefix and a blank), loaded into
// their price pages, and "加入自选" from an exchange page. Files are GBK text.

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class TGridModel;
class TRCPriceGrid;

class TWatchLists {
public:
    static constexpr int kContracts = 0;    // page 0
    static constexpr int kCombinations = 1; // page 5

    explicit TWatchLists(QString accountFolder) : accountFolder_(std::move(accountFolder)) {}

    QString FilePath(int kind) const;
    // The lines of a watch list file; none when it is missing.
    QStringList ReadLines(int kind) const;

    // The (code, name) or (combination, exchange) entries of a list's lines.
    static std::vector<std::pair<QString, QString>> ContractEntries(const QStringList& lines);
    static std::vector<std::pair<QString, QString>> CombinationEntries(const QStringList& lines);

    // LoadWatchList: fills page 0 or 5 of the price-grid logic from the file (a missing file
    // gives one empty row). The caller then subscribes the visible rows.
    void Load(int kind, TRCPriceGrid& logic, TGridModel& grid) const;

    // "加入自选": appends the row's code|name|exchange to the contract list unless a line
    // already has that code as its code field (compared whole, so "a2409" does not hide
    // "ma2409"). False when the file could not be written; true also when the code was
    // there already (the caller reloads page 0 in both cases).
    bool AddContract(const QString& code, const QString& name, const QString& exchType) const;

private:
    QString accountFolder_;
};
