/*
 * Rebuilds the parked-order grid from the account's store. Each stored entry is split at its
 * semicolons, its codes are turned into translated names, and the fields go into columns found by
 * tag, so moving a column does not matter. The rows are refilled from the top inside one update
 * block, and the current row is put back at the end.
 */
#include "uPreEntrustGrid.h"

#include "TGridModel.h"
#include "foundation/uBusinessToolKit.h"
#include "foundation/uPreEntrust.h"
#include "foundation/uTranslation.h"

#include <QDir>

void TPreEntrustGrid::LoadPreEntrust(TGridModel& grid, const QString& accountDir, std::function<QDate()> today) {
    const TPreEntrustStore store(std::move(today));
    const QStringList entries =
        store.LoadPreEntrustList(QDir(accountDir).filePath(QStringLiteral("PreEntrust.xml")), QStringLiteral(",0,"));
    grid.BeginUpdate();
    const int remembered = grid.Row();
    grid.ClearRows();
    const auto dict = [](const QString& w) { return TranslateText(w, kTransDict); };
    const int colSelected = grid.ColumnByTag(0);
    int row = 1;
    for (int i = 0; i < entries.size(); ++i) {
        const QStringList f = entries[i].split(QLatin1Char(';'));
        // A short entry is skipped before it takes a row, since fields up to f[9] are read below.
        if (f.size() < 10)
            continue;
        // A row still there after ClearRows is filled first; rows are added only when those run
        // out.
        if (row >= grid.RowCount())
            grid.AddRow();
        grid.AddCheckBox(colSelected, row, false);
        grid.SetCell(grid.ColumnByTag(1), row, f[0]);
        grid.SetCell(grid.ColumnByTag(2), row, f[1]);
        grid.SetCell(grid.ColumnByTag(3), row,
                     TBusinessToolKit::TranslatedName(TBusinessToolKit::GetBSName(f[2])));
        QString kp = TBusinessToolKit::TranslatedName(TBusinessToolKit::GetKPName(f[3]));
        // The combined close is translated with its "6 " in front, and mid(2) then cuts those two
        // characters off.
        if (kp.trimmed() == QStringLiteral("平今+平仓"))
            kp = TranslateText(QStringLiteral("6 平今+平仓"), kTransMsg).mid(2);
        grid.SetCell(grid.ColumnByTag(4), row, kp);
        grid.SetCell(grid.ColumnByTag(5), row, f[4]);
        grid.SetCell(grid.ColumnByTag(6), row, f[5]);
        grid.SetCell(grid.ColumnByTag(7), row, dict(TBusinessToolKit::GetHedgeName(f[6])));
        grid.SetCell(grid.ColumnByTag(8), row, f[7]);
        grid.SetCell(grid.ColumnByTag(9), row, f[8]);
        grid.SetCell(grid.ColumnByTag(10), row, dict(f[9] == QLatin1String("1") ? QStringLiteral("已发送")
                                                                                 : QStringLiteral("未发送")));
        ++row;
    }
    // An empty list keeps its placeholder row without a box to tick.
    if (row == 1 && colSelected >= 0)
        grid.ClearRowTexts(1);
    // Restored by number, not by order: after a removal the same row may hold another order.
    if (remembered >= 1 && remembered < grid.RowCount())
        grid.SetRow(remembered);
    grid.Repaint();
    grid.EndUpdate();
}
