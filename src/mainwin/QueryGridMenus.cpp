/*
 * Maps a query grid's name and the interface state to the component names of the popup items to
 * show; a grid it does not know gets an empty list.
 */
#include "QueryGridMenus.h"

namespace QueryGridMenus {

QStringList ItemsOnEnter(const QString& gridName, const State& state) {
    const QStringList cancelItems{QStringLiteral("NWithDraw"), QStringLiteral("NModiEntrustPrice"),
                                  QStringLiteral("mniNWithDrawAll")};
    if (gridName == QLatin1String("AdvGridEntrust"))
        return cancelItems;
    if (gridName == QLatin1String("AdvGridQueryEntrust"))
        return cancelItems + QStringList{QStringLiteral("mniNExportData")};
    if (gridName == QLatin1String("AdvGridQueryBusin"))
        return {QStringLiteral("mniNExportData")};
    if (gridName != QLatin1String("AdvGridQueryHold") && gridName != QLatin1String("AdvGridQueryHoldF"))
        return {};
    // Past the check above only the two position grids are left.
    QStringList items{QStringLiteral("mniNExportData")};
    if (!state.English) {
        items << QStringLiteral("mniNLockHold");
        // Reached only outside the English interface; a loaded plug-in that is the
        // condition-server one alone does not add the item.
        if (state.ConditionPluginLoaded && !state.ConditionServerOnly)
            items << QStringLiteral("mniNStopHold");
    }
    items << QStringLiteral("mniNQuickDrop");
    if (state.ShowDropOpen)
        items << QStringLiteral("mniNQuickDropOpen") << QStringLiteral("mniNDropOpen");
    return items;
}

} // namespace QueryGridMenus
