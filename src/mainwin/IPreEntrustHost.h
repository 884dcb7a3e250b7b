#pragma once
// What the parked-order page needs from the main window and its order-entry panel. The page
// owns the store and the grid's rows; the window owns the panel, the link, the bill state and
// the two message lines, and sends every order, as it does for the panel's own orders.

#include "comm/uReqParams.h"

#include <QString>
#include <functional>

// A parked order as the page hands it to the panel: codes read from the row's texts.
struct TParkedPanelFill {
    QString ContractCode;   // trimmed
    QString FuturesAccount; // trading code
    QString HedgeText;      // the row's hedge word, as the panel's items show it
    QString EntrustBS;      // "1" buy, "2" sell
    QString FuturesDirection; // "1", "2", "4" or "6"
    QString Price;
    QString Amount;
};

// What became of one order the page asked the window to send.
struct TPlaceResult {
    bool Sent = false; // every part of it went out
    QString Reason;    // why not, as the hint line shows it
    int Marker = 0;    // the route marker its answer comes back with; 0: none
};

class IPreEntrustHost {
public:
    virtual ~IPreEntrustHost() = default;

    // Checks the panel and builds its order exactly as for sending (all of the panel's checks
    // and messages, the bill check for opening orders), without needing the trade link; false
    // when a check refused (the panel has shown why).
    virtual bool ValidateEntrust(TEntrustReqParam& order) = 0;
    // Sends one order as the panel's orders are sent, the confirmation box allowed; the
    // record carries the order fields only, the window heads it with the login identity.
    virtual TPlaceResult PlaceEntrust(const TEntrustReqParam& order) = 0;
    // Splits a combined close-today-and-close order by the positions and sends its parts.
    // The split waits for the positions, so its outcome comes later: done runs once, on the
    // GUI thread, with Sent only when every part went out (also when it could not start).
    virtual void SplitCloseTodayOrder(const TEntrustReqParam& order, std::function<void(TPlaceResult)> done) = 0;

    virtual bool IsTradeLinkUp() const = 0;
    // The day's bill waits for confirmation and the account has no right to skip it.
    virtual bool BillAwaitingConfirmation() const = 0;
    // General orders (mniNCommEntrust) are on: the panel is not filled from the grid.
    virtual bool GeneralOrdersOn() const = 0;
    // Puts the order into the panel: contract check, trading code, side, open/close, price,
    // amount, then the possible-amount query.
    virtual void FillEntryPanel(const TParkedPanelFill& fill) = 0;

    // Status line: 0 error, 1 information. Hint line: -1 error, 0 information.
    virtual void ShowReturnMsg(int kind, const QString& text) = 0;
    virtual void ShowHintMsg(int kind, const QString& text) = 0;

    // The page "预埋挂单" comes to the front; the button "发送选中" is enabled or not; the
    // box "全选" shows checked.
    virtual void ShowPreEntrustPage() = 0;
    virtual void SetSendButtonEnabled(bool enabled) = 0;
    virtual void SetSelectAllChecked(bool checked) = 0;
};
