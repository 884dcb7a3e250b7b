#pragma once
// The order vocabulary the query grids and the order book share: status names and codes,
// which pushed status may replace the shown one, order property and kind names, applying an
// order or deal return to an order row, and the cancellable orders of a grid.

#include <QChar>
#include <QString>
#include <QStringList>

class TGridModel;

class TEntrustStatusRules {
public:
    TEntrustStatusRules() = delete;

    // The code of a shown status name (names compared after their dictionary translation);
    // "-" for any other text.
    static QString StatusNameToCode(const QString& name);
    // False where the new code would overwrite a final status or step back to an earlier one.
    static bool StatusChangeAllowed(const QString& current, const QString& next);
    static QString EntrustPropName(const QString& value);
    static QString WeaveTypeName(const QString& value);

    // Applies a return to the row of order entrustNo: the status when the change is allowed,
    // the filled amount (never beyond the ordered amount) when one is given, the confirmation
    // number on the order query grid. False when no row shows the order.
    static bool UpdateEntrustRow(TGridModel& grid, int entrustNo, const QString& confirmNo,
                                 const QString& filledAmount, QChar newStatus);

    // The order numbers of the cancellable rows and the largest of them ("-1" for none).
    static void CollectOpenEntrusts(const TGridModel& grid, QStringList& list, QString& largest);
};
