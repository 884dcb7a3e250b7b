#pragma once
// The parked-order page: parks the panel's order in the account's store, lists the unsent
// ones in AdvGridPreEntrust, deletes, edits and sends the ticked rows, and fills the panel
// from a row. An order leaves the list only when it was deleted or every part of it was sent;
// whatever was declined, refused or failed stays parked with the reason in the hint line.
// GUI thread only.

#include "IPreEntrustHost.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

class TGridModel;

class TPreEntrustPage {
public:
    // Runs the edit dialog on the grid's row; true when it closed with OK (it has written
    // the new texts into the row).
    using RowEditor = std::function<bool(TGridModel& grid, int row)>;
    using TimeOfDay = std::function<QTime()>;
    using Today = std::function<QDate()>;

    TPreEntrustPage(IPreEntrustHost& host, TGridModel& grid, QString accountFolder, RowEditor editor,
                    TimeOfDay now = {}, Today today = {});

    QString StoreFile() const;
    // Reloads the grid from the store and ticks every row as "全选" says.
    void Reload();

    // "预埋": true when the panel's order was parked.
    bool btnPreEntrustClick();
    // "全选".
    void chkSelectAllClick(bool checked);
    bool SelectAllChecked() const { return selectAll_; }
    // "删除选中", after its question.
    void btnDeletePreEntrustClick();
    // "发送选中": the ticked orders one after another; a combined close waits for its split
    // before the next goes. Refused while a send runs.
    void btnSendPreEntrustClick();
    bool IsSending() const { return sending_; }
    // "修改" on the current row; then UpdatePreEntrust when the dialog closed with OK.
    void mniPreModyClick();
    // Writes the row's side, open/close, price and amount texts into the store; false when
    // the entry or the file could not be changed (the next reload shows it unchanged).
    bool UpdatePreEntrust(int row);
    // Double-click on a row.
    void AdvGridPreEntrustDblClickCell(int row);
    // The server's answer to an order sent from the list (by the marker it was sent with):
    // a refused order goes back into the list, with the server's reason in the hint line.
    // False for a marker of no order sent from here.
    bool EntrustAnswered(int marker, bool accepted, const QString& error);

    // The store codes of the row's texts, compared trimmed ("1"/"2"; "1"/"2"/"4"/"6").
    static QString SideCodeOfText(const QString& text);
    static QString DirectionCodeOfText(const QString& text);

private:
    bool hasOrders() const;
    QList<int> tickedRows() const; // last to first
    void sendNext();
    void sent(const QString& id, const QString& contract, const TPlaceResult& result);
    void finishSend();

    IPreEntrustHost& host_;
    TGridModel& grid_;
    QString accountFolder_;
    RowEditor editor_;
    TimeOfDay now_;
    Today today_;
    bool selectAll_ = false;
    bool sending_ = false;
    QStringList pending_; // ids still to send, in order
    std::map<int, QString> awaiting_; // route marker -> id, sent and not answered yet
    // Dropped with the page: a split answering afterwards finds it gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
