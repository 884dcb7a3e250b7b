#pragma once
// The parked-order grid: the orders of the account's store that were not sent yet.

#include <QDate>
#include <QString>
#include <functional>

class TGridModel;

class TPreEntrustGrid {
public:
    TPreEntrustGrid() = delete;
    // Fills the grid from PreEntrust.xml in accountDir; today is the store's clock (tests).
    static void LoadPreEntrust(TGridModel& grid, const QString& accountDir,
                               std::function<QDate()> today = {});
};
