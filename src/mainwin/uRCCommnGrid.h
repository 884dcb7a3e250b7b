#pragma once
// The query-grid logic: turns the answers of the query functions into grid rows (orders,
// deals, positions, funds, fund flow, bank transfers, appointments, history, the position
// lock grid), keeps the paging position and the user's row, re-sorts by the user's sort
// column, and formats prices with the contract's decimals. The main window owns one after
// login, registers its grids by dispatch number and forwards the answers it is handed.
// GUI thread only.

#include "comm/IQueryGridSink.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class TBizUnpacker;
class TGridModel;

namespace GridFill {
constexpr int Appointment = 1525; // bank appointments (appointment dialog)
constexpr int BankRequest = 1012; // the day's bank transfers
} // namespace GridFill

class TRCCommnGrid : public IQueryGridSink {
public:
    using ContractLines = std::function<QStringList()>;
    // The four switches of the login site's answer that show optional columns and labels.
    using CommFiledSwitches = std::array<bool, 4>;

    explicit TRCCommnGrid(ContractLines contractLines);

    QString FAccountDir;
    bool FShowTotalHolds = false;
    bool RiskRatioInverted = false;

    // The grid that an answer of dispatchNo fills (null: such answers are dropped).
    void SetGrid(int dispatchNo, TGridModel* grid);
    TGridModel* Grid(int dispatchNo) const { return m_grids.value(dispatchNo, nullptr); }

    // Gives a query grid its columns by its component name; false for a grid without a table.
    static bool SetUpGrid(TGridModel& grid);
    // A time field of an answer ("91922", "091922") as hh:mm:ss; a text that is no such time
    // is shown trimmed, as it came.
    static QString TimeText(const QString& field);

    void FillGrid(int dispatchNo, TBizUnpacker& rows, const QString& cursor) override;
    // One fill into a given grid; what FillGrid runs for a registered grid.
    void FillGrid(TGridModel& grid, TBizUnpacker& rows, int dispatchNo, const QString& cursor);
    // A page of the day's transfers: a first page replaces the rows, a following page goes
    // above them; newest first. Asks for no page itself.
    void FillBankRequestGrid(TGridModel& grid, TBizUnpacker& rows, bool firstPage);
    void FillAppointmentGrid(TGridModel& grid, TBizUnpacker& rows);

    QString FormatPrice(const QString& code, double tick, double value) const;

    // The fund-flow remark rewritten with the English words (the interface is English).
    static QString EnglishRemark(const QString& remark, const QString& businessName);

private:
    void standardFill(TGridModel& grid, TBizUnpacker& rows, int dispatchNo, const QString& cursor);
    void flowFill(TGridModel& grid, TBizUnpacker& rows, const QString& cursor);
    void historyTransferFill(TGridModel& grid, TBizUnpacker& rows);
    void lockHoldFill(TGridModel& grid, TBizUnpacker& rows);
    void writeRow(TGridModel& grid, int row, TBizUnpacker& rows);
    // The answer's rows from target on, adding grid rows as needed; the cursor into the Hint.
    void writeRows(TGridModel& grid, TBizUnpacker& rows, int target, const QString& cursor);
    void resortAndReselect(TGridModel& grid, int rememberedRow);
    int decimalsOf(const QString& code);

    ContractLines m_contractLines;
    QHash<int, TGridModel*> m_grids;
    // Decimals per contract during one fill: the list is scanned once per contract, not per row.
    QStringList m_fillLines;
    QHash<QString, int> m_fillDecimals;
};
