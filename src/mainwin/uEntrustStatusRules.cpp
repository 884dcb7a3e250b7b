/*
 * Turns order status, price-type and combination codes into translated names and applies returned
 * order updates to a grid of orders. The grid stores the status as translated text, so an update
 * first maps that text back to its code, checks whether the new status may follow it, and only
 * then rewrites the cell. Opening orders are gathered by the same translated text, so cells and
 * lookups must use the same dictionary.
 */
#include "uEntrustStatusRules.h"

#include "TGridModel.h"
#include "uPriceFormat.h"
#include "foundation/uBusinessToolKit.h"
#include "foundation/uTranslation.h"

#include <array>

namespace {

struct StatusName {
    const char* code;
    const char* name;
};

const std::array<StatusName, 14> kStatusNames{{
    {"0", "未报"},
    {"1", "待报"},
    {"2", "已报"},
    {"3", "已报待撤"},
    {"4", "部成待撤"},
    {"5", "部撤"},
    {"6", "已撤"},
    {"7", "部成"},
    {"8", "已成"},
    {"9", "废单"},
    {"C", "正报"},
    {"D", "撤废"},
    {"G", "单腿成交"},
    {"W", "待确认"},
}};

// The literals are UTF-8, so they are decoded before the dictionary lookup.
QString dict(const char* utf8) {
    return TranslateText(QString::fromUtf8(utf8), kTransDict);
}

} // namespace

// Compares with the translated names, so the cell must hold the exact text. An unknown or empty
// name gives "-", which StatusChangeAllowed lets move to any status.
QString TEntrustStatusRules::StatusNameToCode(const QString& name) {
    for (const auto& s : kStatusNames)
        if (name == dict(s.name))
            return QString::fromLatin1(s.code);
    return QStringLiteral("-");
}

// Keeps a late or out-of-order return from moving an order backwards: from "7" a late "2" is
// refused, while "8" is accepted.
bool TEntrustStatusRules::StatusChangeAllowed(const QString& current, const QString& next) {
    // Final states keep their code; the others refuse the codes of earlier stages.
    static const QString kFinal = QStringLiteral("8659D");
    // The size check matters because contains() looks for substrings: an empty code or "86" would
    // otherwise count as final.
    if (current.size() == 1 && kFinal.contains(current))
        return next == current;
    const auto refuses = [&](std::initializer_list<const char*> codes) {
        for (const char* c : codes)
            if (next == QLatin1String(c))
                return false;
        return true;
    };
    if (current == QLatin1String("2"))
        return refuses({"0", "1", "C"});
    if (current == QLatin1String("1"))
        return refuses({"0"});
    if (current == QLatin1String("3"))
        return refuses({"1", "C"});
    if (current == QLatin1String("4"))
        return refuses({"2", "7"});
    if (current == QLatin1String("7"))
        return refuses({"0", "1", "2", "C"});
    if (current == QLatin1String("C"))
        return refuses({"0", "1"});
    // Codes without a rule above, such as "0", "G", "W" and the unknown "-", accept any next
    // status.
    return true;
}

QString TEntrustStatusRules::EntrustPropName(const QString& value) {
    static const char* const kNames[] = {"限价单",       "市价单",       "止损定单", "止盈定单",
                                         "限价止损定单", "限价止盈定单", "止损",     "组合定单"};
    // Values outside 1 to 7 fall back to entry 0, which also keeps the index inside the array: "3"
    // gives "止盈定单", "9" gives "限价单".
    const long long n = TPriceFormat::CellInteger(value);
    return dict(kNames[n >= 1 && n <= 7 ? n : 0]);
}

QString TEntrustStatusRules::WeaveTypeName(const QString& value) {
    static const char* const kNames[] = {"基本订单",       "套利定单",     "组合定单", "批量定单",
                                         "期权执行申请定单", "双边报价定单", "互换订单", "跨期套利",
                                         "跨品种套利",     "期权垂直买权套利"};
    const long long n = TPriceFormat::CellInteger(value);
    return dict(kNames[n >= 1 && n <= 9 ? n : 0]);
}

// Returns false, with the grid untouched, when the number column or the order is not found. True
// means the row was found, even if its status change was refused.
bool TEntrustStatusRules::UpdateEntrustRow(TGridModel& grid, int entrustNo, const QString& confirmNo,
                                           const QString& filledAmount, QChar newStatus) {
    const int colNo = grid.ColumnByName(QStringLiteral("EntrustNo"));
    const int colStatus = grid.ColumnByName(QStringLiteral("Status"));
    const int colAmount = grid.ColumnByName(QStringLiteral("EntrustAmount"));
    const int colReal = grid.ColumnByName(QStringLiteral("RealAmount"));
    if (colNo < 0)
        return false;
    const QString wanted = QString::number(entrustNo);
    int row = -1;
    // Row 0 is not searched; the first match wins.
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (grid.Cell(colNo, r) == wanted) {
            row = r;
            break;
        }
    }
    if (row < 0)
        return false;
    grid.BeginUpdate();
    // Read before the status cell is rewritten, because the fill step below needs the earlier
    // status.
    const QString current = StatusNameToCode(grid.Cell(colStatus, row));
    if (StatusChangeAllowed(current, QString(newStatus)))
        grid.SetCell(colStatus, row,
                     TranslateText(TBusinessToolKit::GetEntrustStatusName(newStatus, QStringLiteral("2006")).trimmed(),
                                   kTransDict));
    // The amount is added even when the status was refused. The sum is capped at the ordered
    // amount: 10 ordered, 7 shown and 5 more give 12, stored as 10.
    if (!filledAmount.trimmed().isEmpty() && colReal >= 0) {
        const long long ordered = TPriceFormat::CellInteger(grid.Cell(colAmount, row));
        if (current == QLatin1String("8"))
            grid.SetCell(colReal, row, grid.Cell(colAmount, row));
        const long long filled = TPriceFormat::CellInteger(grid.Cell(colReal, row)) + TPriceFormat::CellInteger(filledAmount);
        grid.SetCell(colReal, row, QString::number(ordered < filled ? ordered : filled));
    }
    if (!confirmNo.isEmpty() && grid.Name() == QLatin1String("AdvGridQueryEntrust"))
        grid.SetCellByName(QStringLiteral("ConfirnSerial"), row, confirmNo);
    grid.EndUpdate();
    return true;
}

// Appends to the list without clearing it, but resets largest, which stays "-1" when no open order
// is found or a column is missing.
void TEntrustStatusRules::CollectOpenEntrusts(const TGridModel& grid, QStringList& list, QString& largest) {
    largest = QStringLiteral("-1");
    long long largestNo = -1;
    const QStringList open{dict("未报"), dict("已报"), dict("部成"), dict("撤废")};
    const int colStatus = grid.ColumnByName(QStringLiteral("Status"));
    const int colNo = grid.ColumnByName(QStringLiteral("EntrustNo"));
    if (colStatus < 0 || colNo < 0)
        return;
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (!open.contains(grid.Cell(colStatus, r)))
            continue;
        const QString no = grid.Cell(colNo, r);
        list << no;
        // Compared as numbers, since as text "9" would beat "10"; the cell's own text is what is
        // returned.
        if (TPriceFormat::CellInteger(no) > largestNo) {
            largestNo = TPriceFormat::CellInteger(no);
            largest = no;
        }
    }
}
