#pragma once
// The quote-linked order defaults of the account's DefaultAmount.csv: per contract the default
// lots of a buy and of a sell and a price offset, which the order panel applies when a click on
// a quote carries the price over. One line per contract, six fields separated by ",", code page
// 936, CR LF, in the order added, no header. Prices are checked in exact ten-thousandths.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace PriceLink {

// Field indexes of a line.
constexpr int kCode = 0, kBuyLots = 1, kSellLots = 2, kOffset = 3, kOffsetTicks = 4, kTick = 5;
constexpr int kFieldCount = 6;
// Prices are held in these units of a price unit.
constexpr std::int64_t kUnitsPerOne = 10000;

QString defaultAmountPath(const QString& accountFolder);

// A decimal text ("0.6", "-12", "3.") in units of 1/10000, the fifth decimal rounded half
// away from zero; none for anything else (blanks around it are allowed).
std::optional<std::int64_t> decimalToUnits(const QString& text);
// Units as the shortest decimal text ("0.6", "12", "-0.0005").
QString unitsToDecimal(std::int64_t units);

// The offset of tickCount ticks of tick, as a decimal text; empty when it comes to 0 or either
// text is no number.
QString offsetFromTicks(const QString& tick, const QString& tickCount);

enum class RowVerdict {
    Accepted,
    NoCode,            // "请输入合约代码！"
    DuplicateCode,     // "该合约代码设置已存在！"
    OffsetBelowTick,   // "超买超卖价不能小于该合约最小价差！"
    OffsetNotMultiple, // "超买超卖价应为为该合约最小价差的整倍数！"
    PriceInvalid,      // "价格输入非法！"
};

// The checks of one entry in their order. configured: the lines already kept (only when
// adding; the code is compared trimmed, without regard to case). The offset is checked
// against the tick only when both are given and the offset is not "0".
RowVerdict validateRow(const QString& code, const QString& offset, const QString& tick,
                       const QStringList& configured);

// The line of one entry, the texts as they stand.
QString formatLine(const QString& code, const QString& buyLots, const QString& sellLots, const QString& offset,
                   const QString& offsetTicks, const QString& tick);

// The contract lines of BailInfo.csv in the account folder (field 1 the code, field 4 the
// price step); empty when there is none.
QStringList readContractLines(const QString& accountFolder);
// The first contract line's code and price step for a code typed in any letter case.
struct ContractTick {
    QString code;
    QString tick;
};
std::optional<ContractTick> findContractTick(const QStringList& contractLines, const QString& code);

// The list of DefaultAmount.csv: every change is written to the file at once.
class TDefaultAmountList {
public:
    explicit TDefaultAmountList(QString accountFolder);

    // Reads the file; an absent file gives an empty list.
    void Load();
    const QStringList& Lines() const { return lines_; }
    bool FileExists() const;

    // Each false when the file could not be written (error says why); index from 0.
    bool Append(const QString& line, QString* error = nullptr);
    bool Replace(int index, const QString& line, QString* error = nullptr); // nothing out of range
    bool Remove(int index, QString* error = nullptr);                       // nothing out of range

private:
    bool save(QString* error) const;

    QString accountFolder_;
    QStringList lines_;
};

} // namespace PriceLink
