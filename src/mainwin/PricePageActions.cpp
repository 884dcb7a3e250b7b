/*
 * Spreads a click, scroll or page change on a price grid to the parts that follow it, and reads a
 * grid's rows for the watch list and for quote records. Links carries pointers and functions, and
 * one that is not set has its step skipped. RowClicked stores the current row in the grid, which
 * AddToWatchList later reads. TopLeftChanged marks the active page, may call LocateCode to find
 * the watch list's contract there, and subscribes last.
 */
#include "PricePageActions.h"

#include "mainwin/WatchLists.h"
#include "mainwin/uFrameLevelPrice.h"
#include "mainwin/uRCPriceGrid.h"
#include "platform/Gbk.h"
#include "platform/grid/TGridModel.h"

#include <QStringList>
#include <cstring>

// Row 0 and rows past the end are ignored.
void TPricePageActions::RowClicked(TGridModel& grid, int row) {
    if (row < 1 || row >= grid.RowCount())
        return;
    grid.SetRow(row);
    if (links_.frame) {
        // The frame gets the code even while hidden, so that it is on the right contract when it
        // is next shown.
        links_.frame->SetCode(grid.CellByName(QStringLiteral("Code"), row).trimmed());
        if (links_.frameShown && links_.frameShown())
            links_.frame->ShowGridRow(grid, row);
    }
    if (links_.agentOrderingOn && links_.agentOrderingOn() && links_.moduleLoaded && links_.moduleLoaded() &&
        links_.moduleRowClick)
        links_.moduleRowClick(grid, row);
    if (links_.refreshSideColour)
        links_.refreshSideColour();
}

void TPricePageActions::TopLeftChanged(int activePage, bool pageChanged) {
    if (links_.logic)
        links_.logic->SetActivePage(activePage);
    if (pageChanged && activePage >= 1 && activePage <= 4 && links_.logic) {
        if (const TGridModel* watch = links_.logic->Grid(0)) {
            const QString code = watch->CellByName(QStringLiteral("Code"), watch->Row()).trimmed();
            // A blank or "-" code names no contract, so the page stays where it is.
            if (!code.isEmpty() && code != QLatin1String("-"))
                LocateCode(activePage, code);
        }
    }
    // Kept after LocateCode, which may move the grid, so that the subscription follows the rows
    // then in view.
    if (links_.pushLinkUp && links_.pushLinkUp() && links_.subscribeVisible)
        links_.subscribeVisible(activePage);
}

void TPricePageActions::LocateCode(int activePage, const QString& code) {
    if (activePage < 0 || activePage >= TRCPriceGrid::kArbiPage || !links_.logic)
        return;
    TGridModel* grid = links_.logic->Grid(activePage);
    if (!grid)
        return;
    const QString listed = links_.lookupContractCode ? links_.lookupContractCode(code) : code;
    // If the lookup knows no listed form, the code is tried as it was given.
    links_.logic->GotoCode(activePage, *grid, listed.isEmpty() ? code : listed);
}

// The record is both input and output: its first 7 bytes name the contract, and on a match the
// whole record is written, so the caller must supply kQuoteRecordSize bytes.
bool TPricePageActions::ReadGridQuote(const TGridModel& grid, char* record) {
    if (!record)
        return false;
    const QString wanted = gbk::fromField(record, 7).trimmed().toUpper();
    for (int row = 1; row < grid.RowCount(); ++row) {
        const QString code = grid.CellByName(QStringLiteral("Code"), row);
        if (code.trimmed().toUpper() != wanted || wanted.isEmpty())
            continue;
        const QString current = grid.CellByName(QStringLiteral("CurrentPrice"), row);
        auto orCurrent = [&](const char* name) {
            const QString v = grid.CellByName(QString::fromLatin1(name), row);
            // A best price shown as "-" is replaced by the current price; the two limits are
            // passed on as they stand.
            return v == QLatin1String("-") ? current : v;
        };
        const QString values[5] = {current, orCurrent("BuyPrice1"), orCurrent("SellPrice1"),
                                   grid.CellByName(QStringLiteral("DownLimitPrice"), row),
                                   grid.CellByName(QStringLiteral("UpLimitPrice"), row)};
        gbk::toField(record, 7, code);
        // The fields follow the code without gaps: the first starts at byte 7, the fifth at 7 + 64
        // = 71 and ends at 87, the record size.
        for (int i = 0; i < 5; ++i)
            gbk::toField(record + 7 + 16 * i, 16, values[i]);
        return true;
    }
    return false;
}

bool TPricePageActions::AddToWatchList(const TGridModel& grid, int page) {
    if (!links_.watchLists)
        return false;
    const int row = grid.Row();
    // Without a current row there is nothing to add, which is reported as true because no write
    // failed.
    if (row < 1 || row >= grid.RowCount())
        return true;
    QString exchange = grid.CellByName(QStringLiteral("ExchType"), row).trimmed();
    // A row without a known exchange type takes it from the page, so page 3 gives "F3".
    if (!QStringList{"F1", "F2", "F3", "F4"}.contains(exchange) && page >= 1 && page <= 4)
        exchange = QStringLiteral("F%1").arg(page);
    const bool written = links_.watchLists->AddContract(grid.CellByName(QStringLiteral("Code"), row),
                                                        grid.CellByName(QStringLiteral("CodeName"), row), exchange);
    // Runs after a failed write as well, so the list shown follows what is stored.
    if (links_.reloadWatchList)
        links_.reloadWatchList();
    return written;
}

TPricePageActions::PopupItems TPricePageActions::PopupItemsFor(int page) {
    PopupItems items;
    items.addToWatchList = page >= 1 && page <= 4;
    // The opposite of the item above, so a page shows exactly one of the two.
    items.priceConfig = !items.addToWatchList;
    return items;
}
