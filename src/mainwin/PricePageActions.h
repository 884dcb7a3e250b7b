#pragma once
// What a click on a price page does besides ordering: the depth frame takes the row's code
// (and the row, while it is shown), a module plug-in gets the row while agent ordering is
// on, the order panel's side colour is refreshed; locating a contract on the active page;
// the prices of a contract for a module plug-in's record; "加入自选" and which popup items
// the page with the focus shows. GUI thread only.

#include <QByteArray>
#include <QString>
#include <functional>

class TFrameLevelPrice;
class TGridModel;
class TRCPriceGrid;
class TWatchLists;

class TPricePageActions {
public:
    struct Links {
        TRCPriceGrid* logic = nullptr;
        TFrameLevelPrice* frame = nullptr;
        std::function<bool()> frameShown;         // pnlLevelPrice wider than 0
        std::function<bool()> agentOrderingOn;    // "代理委托"
        std::function<bool()> moduleLoaded;
        std::function<void(TGridModel&, int row)> moduleRowClick; // module code 0
        std::function<void()> refreshSideColour;  // cbbEntrustBS's colour
        // TfrmMain.LookupContractCode: the code as the contract list writes it.
        std::function<QString(const QString&)> lookupContractCode;
        TWatchLists* watchLists = nullptr;
        std::function<void()> reloadWatchList;    // LoadWatchList(0) and its subscriptions
        std::function<bool()> pushLinkUp;         // FPushLinkUp
        std::function<void(int page)> subscribeVisible; // SubscribeVisibleQuotes of the page
    };

    explicit TPricePageActions(Links links) : links_(std::move(links)) {}

    // AdvGridPrice_SelectClickCell and the right-click handlers of the six grids.
    void RowClicked(TGridModel& grid, int row);
    // AdvGridPrice_SelectTopLeftChanged (page change, scrolling, resizing): the page's highlight
    // block, on a page change to an exchange page the watch list's current contract located
    // there, and the visible rows' subscriptions while the push link is up.
    void TopLeftChanged(int activePage, bool pageChanged);
    // TfrmMain.LocateCodeInPriceGrid on the active page (pages 0..4; page 5 does nothing).
    void LocateCode(int activePage, const QString& code);

    // TfrmMain.ReadGridQuote: code (7) then current, best buy, best sell, down limit, up
    // limit (16 each). The exchange page shown (1..4), else the watch list; the first row
    // whose code equals the record's code in upper case. False (record unchanged) without one.
    static constexpr int kQuoteRecordSize = 7 + 5 * 16;
    static bool ReadGridQuote(const TGridModel& grid, char* record);

    // "加入自选" on an exchange page's current row; false when the file could not be written.
    // The exchange is the row's until a quote brought one, the page's (1..4 "F1".."F4") before.
    bool AddToWatchList(const TGridModel& grid, int page);

    // The popup items while a price grid has the focus: "加入自选" on the exchange pages,
    // "行情设置" on the watch-list and combination pages.
    struct PopupItems {
        bool addToWatchList = false;
        bool priceConfig = true;
    };
    static PopupItems PopupItemsFor(int page);

private:
    Links links_;
};
