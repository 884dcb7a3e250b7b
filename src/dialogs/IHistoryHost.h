#pragma once
// What the history dialog needs of the main window: the trade link, its query rate check,
// the three history requests, the order-status colours and the grid export of its
// query-grid logic (which also fills the dialog's grids). GUI thread only.

#include <QColor>
#include <QString>

class TGridModel;

class IHistoryHost {
public:
    virtual ~IHistoryHost() = default;
    virtual bool IsTradeLinkUp() = 0;
    // The main window's rate check of grid-key queries; true when a query may go now.
    virtual bool QueryRateAllowed() = 0;
    // Dates as yyyymmdd; position "99999999" asks for the first page.
    virtual void QueryHisEntrust(int startDate, int endDate, const QString& position) = 0;  // 1505
    virtual void QueryHisBusiness(int startDate, int endDate, const QString& position) = 0; // 1507
    virtual void QueryHisTransfer(int startDate, int endDate, const QString& position) = 0; // 418
    // The colour of an order status text.
    virtual QColor StatusColor(const QString& statusText) = 0;
    // Saves the grid as CSV through a save dialog: 1 saved, 0 cancelled, -1 failed.
    virtual int ExportGrid(const TGridModel& grid) = 0;
};
