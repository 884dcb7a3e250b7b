#pragma once
// Which items of the query grids' popup menu show while a grid has the focus: the order
// grids cancel, the exportable grids export, the position grids add their position
// operations. All of them are hidden again when the grid loses the focus.

#include <QString>
#include <QStringList>

namespace QueryGridMenus {

// Every item a grid may show, by component name.
inline const QStringList kAllItems{QStringLiteral("NWithDraw"),        QStringLiteral("NModiEntrustPrice"),
                                   QStringLiteral("mniNWithDrawAll"),  QStringLiteral("mniNExportData"),
                                   QStringLiteral("mniNLockHold"),     QStringLiteral("mniNStopHold"),
                                   QStringLiteral("mniNQuickDrop"),   QStringLiteral("mniNQuickDropOpen"),
                                   QStringLiteral("mniNDropOpen")};

struct State {
    bool English = false;             // interface language 1033
    bool ConditionPluginLoaded = false; // pl_trigger
    bool ConditionServerOnly = false;   // only the condition-server plug-in active
    bool ShowDropOpen = false;          // TROperator.ShowDropOpen
};

// The items shown while the grid has the focus.
QStringList ItemsOnEnter(const QString& gridName, const State& state);

} // namespace QueryGridMenus
