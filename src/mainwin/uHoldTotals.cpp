/*
 * Sums four whole-number columns of a position grid per side and shows the results in two labelled
 * rows. Adding looks the rows up by their label, drops one left alone, sums the position rows,
 * then writes into the rows found or into two new ones; removing shares the lookup and the
 * deletion. Nothing is kept between calls: the grid's texts are the only record, so the labels
 * must translate alike both times.
 */
#include "uHoldTotals.h"

#include "TGridModel.h"
#include "uPriceFormat.h"
#include "foundation/uBusinessToolKit.h"
#include "foundation/uTranslation.h"

#include <array>

namespace {

// -1 means not found; the search starts below row 0, so a found row is at least 1.
struct TotalsRows {
    int buy = -1;
    int sell = -1;
};

QString buyLabel() {
    return TranslateText(QStringLiteral("买持小计"), kTransDict);
}

QString sellLabel() {
    return TranslateText(QStringLiteral("卖持小计"), kTransDict);
}

TotalsRows findTotals(const TGridModel& grid) {
    TotalsRows t;
    const int col = grid.ColumnByName(QStringLiteral("ContractCode"));
    const QString buy = buyLabel(), sell = sellLabel();
    for (int r = 1; r < grid.RowCount() && (t.buy < 0 || t.sell < 0); ++r) {
        const QString code = grid.Cell(col, r);
        if (t.buy < 0 && code == buy)
            t.buy = r;
        else if (t.sell < 0 && code == sell)
            t.sell = r;
    }
    return t;
}

void removeFound(TGridModel& grid, TotalsRows t) {
    // The lower row first, so the upper one keeps its number.
    const int high = std::max(t.buy, t.sell), low = std::min(t.buy, t.sell);
    // low is -1 when just one row was found, so each removal has its own test.
    if (high >= 1)
        grid.RemoveRows(high, 1);
    if (low >= 1)
        grid.RemoveRows(low, 1);
}

} // namespace

void THoldTotals::AddHoldTotals(TGridModel& grid) {
    if (grid.RowCount() < 2 || grid.Cell(0, 1).isEmpty())
        return;
    grid.BeginUpdate();
    TotalsRows t = findTotals(grid);
    if ((t.buy < 0) != (t.sell < 0)) {
        // One row left over (removed by hand or moved by sorting): both are made anew.
        removeFound(grid, t);
        t = {};
    }
    constexpr std::array<int, 4> kTags{2, 3, 4, 5};
    std::array<long long, 4> buySums{}, sellSums{};
    const int colBS = grid.ColumnByName(QStringLiteral("EntrustBS"));
    for (int r = 1; r < grid.RowCount(); ++r) {
        // The old sums must stay out, or refreshing lots of 3 and 2 would count the earlier 5
        // again.
        if (r == t.buy || r == t.sell)
            continue;
        const bool buy = TBusinessToolKit::GetBSCode(grid.Cell(colBS, r)) == QLatin1String("1");
        auto& sums = buy ? buySums : sellSums;
        for (std::size_t i = 0; i < kTags.size(); ++i)
            sums[i] += TPriceFormat::CellInteger(grid.Cell(grid.ColumnByTag(kTags[i]), r));
    }
    if (t.buy < 0) {
        // Inserted only after the summing, because the new rows shift every position down by two.
        grid.InsertRows(1, 2);
        const int col = grid.ColumnByName(QStringLiteral("ContractCode"));
        grid.SetCell(col, 1, buyLabel());
        grid.SetCell(col, 2, sellLabel());
        t = {1, 2};
    }
    for (std::size_t i = 0; i < kTags.size(); ++i) {
        const int pos = grid.ColumnByTag(kTags[i]);
        grid.SetCell(pos, t.buy, QString::number(buySums[i]));
        grid.SetCell(pos, t.sell, QString::number(sellSums[i]));
    }
    grid.EndUpdate();
}

void THoldTotals::RemoveHoldTotals(TGridModel& grid) {
    const TotalsRows t = findTotals(grid);
    if (t.buy < 0 && t.sell < 0)
        return;
    grid.BeginUpdate();
    removeFound(grid, t);
    grid.EndUpdate();
}
