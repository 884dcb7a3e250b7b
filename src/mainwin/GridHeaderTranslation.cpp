/*
 * Replaces each non-empty column header of a grid by its translation, with the present header
 * passed along, then tells the grid once.
 */
#include "GridHeaderTranslation.h"

#include "TGridModel.h"

#include "foundation/uTransConst.h"
#include "foundation/uTranslation.h"

void TranslateGridHeaders(TGridModel& grid) {
    if (!IsTranslationActive())
        return;
    const QString stem = QLatin1String(kTransKeyPrefixes[0]) + QStringLiteral(".frmMain.") + grid.Name();
    for (int pos = 0; pos < grid.ColCount(); ++pos) {
        TGridColumn& column = grid.Column(pos);
        if (column.Header.isEmpty())
            continue;
        // With logical column 3 shown first, pos is 0 but the key must name 3.
        const int logical = grid.LogicalColumn(pos);
        column.Header =
            TranslateByKey(stem + QStringLiteral(".Columns[%1].Header").arg(logical), column.Header);
    }
    grid.NotifyLayoutChanged();
}
