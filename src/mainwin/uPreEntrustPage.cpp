/*
 * Moves parked orders between the entry panel, the account's store and the grid. The store is the
 * record: parking, deleting and sending change it and then reload the grid, so ticks and row
 * numbers last only until the next reload. A send collects the ticked ids into pending_ and works
 * through them, pausing at a combined close until its split answers. Sent orders with a marker
 * wait in awaiting_, from where a refusal puts them back into the store's list.
 */
#include "uPreEntrustPage.h"

#include "TGridModel.h"
#include "foundation/uBusinessToolKit.h"
#include "foundation/uPreEntrust.h"
#include "foundation/uTranslation.h"
#include "foundation/ui/PromptService.h"
#include "uPreEntrustGrid.h"

#include <QDir>

TPreEntrustPage::TPreEntrustPage(IPreEntrustHost& host, TGridModel& grid, QString accountFolder, RowEditor editor,
                                 TimeOfDay now, Today today)
    : host_(host), grid_(grid), accountFolder_(std::move(accountFolder)), editor_(std::move(editor)),
      now_(std::move(now)), today_(std::move(today)) {
    // An empty clock falls back to the system's, so the rest of the class can call both without
    // testing them.
    if (!now_)
        now_ = [] { return QTime::currentTime(); };
    if (!today_)
        today_ = [] { return QDate::currentDate(); };
}

QString TPreEntrustPage::StoreFile() const {
    return QDir(accountFolder_).filePath(QStringLiteral("PreEntrust.xml"));
}

QString TPreEntrustPage::SideCodeOfText(const QString& text) {
    return TBusinessToolKit::GetBSCode(text) == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("2");
}

// The grid shows a close as " 平仓": compared untrimmed, a plain close was stored back as the
// combined close and sent split into close-today and close.
QString TPreEntrustPage::DirectionCodeOfText(const QString& text) {
    const QString code = TBusinessToolKit::GetKPCode(text);
    if (code == QLatin1String("1") || code == QLatin1String("2") || code == QLatin1String("4"))
        return code;
    return QStringLiteral("6");
}

// An empty list may still have a blank placeholder row, so the row count alone is not enough; the
// last row must also name a contract.
bool TPreEntrustPage::hasOrders() const {
    const int last = grid_.RowCount() - 1;
    return last >= 1 && !grid_.CellByName(QStringLiteral("ContractCode"), last).trimmed().isEmpty();
}

QList<int> TPreEntrustPage::tickedRows() const {
    QList<int> rows;
    if (!hasOrders())
        return rows;
    const int selected = grid_.ColumnByName(QStringLiteral("Selected"));
    for (int row = grid_.RowCount() - 1; row >= 1; --row)
        if (grid_.CheckState(selected, row))
            rows << row;
    return rows;
}

// Loading creates every box unticked, so the remembered choice is applied again afterwards. Ticks
// set by hand on single rows are lost here.
void TPreEntrustPage::Reload() {
    TPreEntrustGrid::LoadPreEntrust(grid_, accountFolder_, today_);
    chkSelectAllClick(selectAll_);
}

bool TPreEntrustPage::btnPreEntrustClick() {
    auto order = zeroRecord<TEntrustReqParam>();
    if (!host_.ValidateEntrust(order))
        return false;
    // Reached only with a validated order; a refused one leaves the store and the grid as they
    // were.
    const TPreEntrustStore store(today_);
    const QString id = store.AddPreEntrust(StoreFile(), preEntrustOrderOf(order),
                                           now_().toString(QStringLiteral("HH:mm:ss")));
    if (id.isEmpty()) {
        // Nothing was kept: the user must not believe the order waits in the list.
        host_.ShowHintMsg(-1, TranslateText(QStringLiteral("预埋单保存失败：") + StoreFile(), kTransMsg));
        return false;
    }
    Reload();
    host_.ShowPreEntrustPage();
    return true;
}

void TPreEntrustPage::chkSelectAllClick(bool checked) {
    // Remembered even when the list is empty, so that an order parked later comes up ticked.
    selectAll_ = checked;
    if (!hasOrders())
        return;
    const int selected = grid_.ColumnByName(QStringLiteral("Selected"));
    grid_.BeginUpdate();
    for (int row = 1; row < grid_.RowCount(); ++row)
        if (grid_.HasCheckBox(selected, row))
            grid_.SetCheckState(selected, row, checked);
    grid_.EndUpdate();
}

void TPreEntrustPage::btnDeletePreEntrustClick() {
    if (!PromptService::instance().question(QStringLiteral("即将删除所选的预埋记录，确实要继续吗？"),
                                            QStringLiteral("删除确认")))
        return;
    const TPreEntrustStore store(today_);
    // Only the store changes inside the loop, so the row numbers stay valid until Reload.
    for (int row : tickedRows())
        store.SetPreEntrustStatus(StoreFile(), grid_.CellByName(QStringLiteral("PreEntrustNo"), row).trimmed(), -1);
    // Cleared before Reload, which would otherwise tick all the remaining orders.
    selectAll_ = false;
    Reload();
    host_.SetSelectAllChecked(false);
}

void TPreEntrustPage::btnSendPreEntrustClick() {
    if (!host_.IsTradeLinkUp()) {
        PromptService::instance().warning(QStringLiteral("交易服务器断开连接，请稍候重试！"),
                                          QStringLiteral("操作提示"));
        return;
    }
    // A second click while the confirmation boxes or a split of the first are open would
    // send twice.
    if (sending_)
        return;
    // From here on each way out must clear sending_ and enable the button again: the bill check
    // does it itself, the other path through finishSend.
    sending_ = true;
    host_.SetSendButtonEnabled(false);
    // Even closing orders wait for the bill: a parked list is sent as a whole decision.
    if (host_.BillAwaitingConfirmation()) {
        host_.ShowReturnMsg(0, TranslateText(QStringLiteral("帐单尚未确认！"), kTransMsg));
        sending_ = false;
        host_.SetSendButtonEnabled(true);
        return;
    }
    // Ids are kept instead of row numbers, because parking another order while a split is open
    // reloads the grid and can move the rows.
    pending_.clear();
    for (int row : tickedRows())
        pending_ << grid_.CellByName(QStringLiteral("PreEntrustNo"), row).trimmed();
    sendNext();
}

// Works off pending_ and can be entered again from a split's answer. With A plain, B combined and
// C plain, the first call places A, starts B's split and returns; B's answer reports B and calls
// this again, which places C and finishes. Each id is taken off the list before its order goes
// out, so the second entry starts at the next one.
void TPreEntrustPage::sendNext() {
    const TPreEntrustStore store(today_);
    while (!pending_.isEmpty()) {
        const QString id = pending_.takeFirst();
        const std::optional<TPreEntrustOrder> parked = store.ReadPreEntrust(StoreFile(), id);
        // The entry can be gone by now, for instance deleted while an earlier split was open; the
        // others still go out.
        if (!parked)
            continue;
        const TEntrustReqParam order = entrustFromPreEntrust(*parked);
        if (parked->FuturesDirection.trimmed() == QLatin1String("6")) {
            // The split answers later; the rest of the list goes on from its answer.
            const std::weak_ptr<bool> alive = alive_;
            // Copied for the callback, since parked ends with this call while the answer may come
            // later.
            const QString contract = parked->ContractCode;
            host_.SplitCloseTodayOrder(order, [this, alive, id, contract](TPlaceResult result) {
                // Tested before anything else: once the page is gone, this must not be touched,
                // and alive_ is the only sign of that.
                if (alive.expired())
                    return;
                sent(id, contract, result);
                sendNext();
            });
            return;
        }
        sent(id, parked->ContractCode, host_.PlaceEntrust(order));
    }
    finishSend();
}

// Records one order's outcome. A sent order gets status -1 at once, which takes it off the list,
// without waiting for the server; its marker then links a later refusal to the id. Without a
// positive marker there is nothing to match, so such an order is not brought back by
// EntrustAnswered.
void TPreEntrustPage::sent(const QString& id, const QString& contract, const TPlaceResult& result) {
    if (result.Sent) {
        TPreEntrustStore(today_).SetPreEntrustStatus(StoreFile(), id, -1);
        if (result.Marker > 0)
            awaiting_[result.Marker] = id;
        return;
    }
    // The order stays parked; say which one and why, so the user can act on it.
    host_.ShowHintMsg(-1, TranslateText(QStringLiteral("预埋单未发送："), kTransMsg) + id + u' ' + contract +
                              (result.Reason.isEmpty() ? QString() : u' ' + result.Reason));
}

bool TPreEntrustPage::EntrustAnswered(int marker, bool accepted, const QString& error) {
    const auto it = awaiting_.find(marker);
    if (it == awaiting_.end())
        return false;
    const QString id = it->second;
    // Erased on either answer, so a second answer with the same marker returns false and cannot
    // park the order again.
    awaiting_.erase(it);
    if (accepted)
        return true;
    // Refused by the server (a session lost with the trade server's restart, among others):
    // the order is the trader's still, to send again or delete.
    TPreEntrustStore(today_).SetPreEntrustStatus(StoreFile(), id, 0);
    host_.ShowHintMsg(-1, TranslateText(QStringLiteral("预埋单被拒绝，仍在预埋列表中："), kTransMsg) + id +
                              (error.isEmpty() ? QString() : u' ' + error));
    // During a send the refresh is left to finishSend, which reloads from the store and so shows
    // this order too.
    if (!sending_)
        Reload();
    return true;
}

// Ends every send that got past the bill check, also one with no row ticked. The select-all state
// is cleared before Reload, so orders that were declined stay in the list unticked and do not go
// out with the next click by accident.
void TPreEntrustPage::finishSend() {
    sending_ = false;
    host_.SetSendButtonEnabled(true);
    selectAll_ = false;
    Reload();
    host_.SetSelectAllChecked(false);
}

void TPreEntrustPage::mniPreModyClick() {
    const int row = grid_.Row();
    if (row < 1 || row >= grid_.RowCount() ||
        grid_.CellByName(QStringLiteral("ContractCode"), row).trimmed().isEmpty() || !editor_)
        return;
    // The editor writes into the grid row first, and the store is then updated from those texts; a
    // cancelled dialog changes neither.
    if (editor_(grid_, row))
        UpdatePreEntrust(row);
}

bool TPreEntrustPage::UpdatePreEntrust(int row) {
    const auto cell = [&](const char* name) { return grid_.CellByName(QString::fromLatin1(name), row).trimmed(); };
    const TPreEntrustStore store(today_);
    return store.UpdatePreEntrust(StoreFile(), cell("PreEntrustNo"), SideCodeOfText(cell("EntrustBS")),
                                  DirectionCodeOfText(cell("EntrustKP")), cell("EntrustPrice"), cell("EntrustAmount"));
}

void TPreEntrustPage::AdvGridPreEntrustDblClickCell(int row) {
    // Row 0 is the header and is refused together with numbers past the end.
    if (host_.GeneralOrdersOn() || row < 1 || row >= grid_.RowCount())
        return;
    const auto cell = [&](const char* name) { return grid_.CellByName(QString::fromLatin1(name), row); };
    TParkedPanelFill fill;
    fill.ContractCode = cell("ContractCode").trimmed();
    // The blank placeholder row must not empty the entry panel.
    if (fill.ContractCode.isEmpty())
        return;
    fill.FuturesAccount = cell("FutuAccount").trimmed();
    fill.HedgeText = cell("Hedge").trimmed();
    fill.EntrustBS = SideCodeOfText(cell("EntrustBS"));
    fill.FuturesDirection = DirectionCodeOfText(cell("EntrustKP"));
    fill.Price = cell("EntrustPrice").trimmed();
    fill.Amount = cell("EntrustAmount").trimmed();
    host_.FillEntryPanel(fill);
}
