/*
 * Opens the account dialogs, passes their requests to the trade client and hands arriving answers
 * to whichever dialog is open. Appointments, history and agent groups live only while they run,
 * and a pointer to each is set for that time; the bill, margin list and log viewer are made once
 * and kept. Plain requests are sent and forgotten here, their answers coming back through the fill
 * methods, while bill confirmation, the group query and the member check run on the waited-request
 * runner and end in a callback. The trade client can be absent, so each request asks for it first.
 */
#include "AccountDialogsHost.h"

#include "ClientComm.h"
#include "MainMenus.h"
#include "WaitedTradeRequest.h"

#include "comm/Session.h"
#include "comm/WaitedRequest.h"
#include "comm/uFuturesK3Comm.h"
#include "comm/uPreParePack.h"
#include "comm/uRCTradeProc.h"
#include "dialogs/SaveFileQuestion.h"
#include "dialogs/ufrmLogView.h"
#include "dialogs/ufrmPreService.h"
#include "dialogs/ufrmQueryBail.h"
#include "dialogs/ufrmQueryBill.h"
#include "dialogs/ufrmQueryHisdata.h"
#include "dialogs/ufrmSetProxy.h"
#include "foundation/BizPacket.h"
#include "foundation/BizPacketImpl.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"
#include "mainwin/AccountRequestHeads.h"
#include "mainwin/uGridCsvExport.h"
#include "mainwin/uRCCommnGrid.h"

#include <QAction>
#include <QDate>
#include <QWidget>

namespace {

// These keys name the waited requests on the runner. RequestsRunning asks for exactly these three,
// so a new waited request needs its key added there too.
const QString kConfirmBillKey = QStringLiteral("bill:1008");
const QString kAgentGroupKey = QStringLiteral("agent-group:1017");
const QString kCheckMemberKey = QStringLiteral("agent-group:1058");

// The trading date of the login record as yyyymmdd; 0 when it is not a number.
int tradingDate(const QString& initDate) {
    bool ok = false;
    const int date = initDate.trimmed().toInt(&ok);
    return ok ? date : 0;
}

} // namespace

TAccountDialogsHost::TAccountDialogsHost(Parts parts) : parts_(std::move(parts)) {}

TAccountDialogsHost::~TAccountDialogsHost() = default;

void TAccountDialogsHost::BindMenus(TMainMenus& menus) {
    QAction* appointments = menus.Action(QStringLiteral("mniNPreService"));
    // The bound lambdas capture this, so the host must live as long as the menu entries can fire.
    // This one also does nothing while its entry is hidden.
    menus.Bind(QStringLiteral("mniNPreService"), [this, appointments] {
        if (appointments->isVisible())
            ShowAppointments();
    });
    menus.Bind(QStringLiteral("NShowCodeBailInfo"), [this] {
        if (parts_.Window.isVisible())
            ShowBailInfo();
    });
    menus.Bind(QStringLiteral("mniNHisQuery"), [this] { ShowHistory(); });
    menus.Bind(QStringLiteral("mniSetProxy"), [this] {
        if (parts_.TradeLinkUp())
            ShowAgentGroups();
        else
            PromptService::instance().warning(QStringLiteral("交易服务器断开连接，请稍候重试！"),
                                              QStringLiteral("操作提示"));
    });
    menus.Bind(QStringLiteral("mniNEntrustLog"), [this] { ShowOrderLog(); });
}

// ---- the menu entries -----------------------------------------------------------------------

void TAccountDialogsHost::ShowAppointments() {
    if (!parts_.Window.isVisible())
        return;
    TfrmPreService dialog(*this, &parts_.Window);
    dialog.SetTradingDate(parts_.Comm.session.operatorRecord().InitDate);
    // The dialog is a local object. The pointer lets answers that arrive during the run find it,
    // and clearing it afterwards makes later answers drop out at the null checks. The history and
    // agent group dialogs work the same way.
    appointments_ = &dialog;
    DialogRunner::instance().run(dialog);
    appointments_ = nullptr;
}

void TAccountDialogsHost::ShowBailInfo() {
    // Made on first use and then kept, so reopening shows the same object. The main window is its
    // owner on the Qt side as well, so this host must be destroyed before the window, or the
    // dialog would be deleted twice.
    if (!bailInfo_)
        bailInfo_ = std::make_unique<TfrmQueryBail>(*this, &QueryRateLimit::SteadyMilliseconds, &parts_.Window);
    bailInfo_->show();
    bailInfo_->raise();
}

void TAccountDialogsHost::ShowHistory() {
    TfrmQueryHisdata dialog(*this, &QueryRateLimit::SteadyMilliseconds, &parts_.Window);
    dialog.SetTradingDate(tradingDate(parts_.Comm.session.operatorRecord().InitDate));
    history_ = &dialog;
    DialogRunner::instance().run(dialog);
    history_ = nullptr;
}

void TAccountDialogsHost::ShowAgentGroups() {
    TfrmSetProxy dialog(*this, &parts_.Window);
    agentGroups_ = &dialog;
    DialogRunner::instance().run(dialog);
    agentGroups_ = nullptr;
}

void TAccountDialogsHost::ShowOrderLog() {
    if (!orderLog_)
        orderLog_ = std::make_unique<TfrmLogView>(&parts_.Window);
    // Set on every opening, so the kept viewer follows the current account folder.
    orderLog_->AccountDir = parts_.AccountFolder();
    // Calling show on a visible widget has no effect in Qt, so an open viewer has to be refreshed
    // explicitly.
    if (orderLog_->isVisible())
        orderLog_->Refresh();
    orderLog_->show();
    orderLog_->raise();
}

void TAccountDialogsHost::ShowRecentBill(const QString& billFile) {
    if (!recentBill_)
        recentBill_ = std::make_unique<TfrmQueryBill>(*this, &parts_.Window);
    recentBill_->LoadBillFile(billFile);
    recentBill_->show();
    recentBill_->raise();
}

// ---- what the answers give the dialogs ------------------------------------------------------

TfrmPreService* TAccountDialogsHost::AppointmentDialog() const {
    return appointments_.data();
}

bool TAccountDialogsHost::AppointmentDialogShowing() const {
    // A set pointer alone is not enough: it is already set before the dialog appears and stays set
    // until its run returns.
    return appointments_ && appointments_->isVisible();
}

void TAccountDialogsHost::AddAppointmentDialogBank(int list, const QString& no, const QString& account,
                                                   const QString& name) {
    if (appointments_)
        appointments_->AddBank(list, no, account, name);
}

void TAccountDialogsHost::FillAppointmentGrid(TBizUnpacker& rows) {
    // The grid filler is null before login and the dialog may have closed since the request; in
    // either case the rows are left unread.
    if (TRCCommnGrid* grids = parts_.QueryGrid(); grids && appointments_)
        grids->FillAppointmentGrid(appointments_->AppointmentGrid(), rows);
}

void TAccountDialogsHost::OnAgentGroupReply(TBizUnpacker& answer, bool failed) {
    if (agentGroups_)
        agentGroups_->OnAgentGroupReply(answer, failed);
}

bool TAccountDialogsHost::HistoryDialogShowing() const {
    return history_ && history_->isVisible();
}

bool TAccountDialogsHost::FillHistoryGrid(int dispatchNo, TBizUnpacker& rows, const QString& cursor) {
    // The result tells whether the number belongs to a history answer, not whether a grid was
    // filled. A history answer that arrives after the dialog has closed still returns true, so the
    // caller can regard it as handled.
    THistoryKind kind;
    if (dispatchNo == GridFill::HisEntrust)
        kind = THistoryKind::Orders;
    else if (dispatchNo == GridFill::HisBusiness)
        kind = THistoryKind::Deals;
    else if (dispatchNo == GridFill::HisTransfer)
        kind = THistoryKind::Transfers;
    else
        return false;
    TRCCommnGrid* grids = parts_.QueryGrid();
    if (history_ && grids)
        grids->FillGrid(history_->Grid(kind), rows, dispatchNo, cursor);
    return true;
}

// Completes QueryBailInfo, which empties the contract lines before asking: the margin grid is
// filled again once the new lines are there. A hidden margin list is left alone.
void TAccountDialogsHost::ContractListLoaded() {
    if (bailInfo_ && bailInfo_->isVisible())
        bailInfo_->FillBailGrid();
}

// ---- the hosts' requests --------------------------------------------------------------------

bool TAccountDialogsHost::IsTradeLinkUp() {
    return parts_.TradeLinkUp();
}

// Returns a filled copy, so the dialog's own input stays as it was. The login data and branch are
// read at the time of sending.
TAppointmentReqParam TAccountDialogsHost::withHead(const TAppointmentReqParam& input) const {
    const Session& s = parts_.Comm.session;
    return FillAppointmentHeader(input, s.loginInfo(), s.operatorRecord().BranchNo);
}

void TAccountDialogsHost::QueryAppointments(const TAppointmentReqParam& input) {
    // Without a trade client the request is dropped and the dialog gets no notice; the other
    // appointment requests do the same.
    if (TFuturesK3Comm* trade = parts_.Comm.Trade())
        trade->SendQueryAppointments(withHead(input));
}

void TAccountDialogsHost::RegisterAppointment(const TAppointmentReqParam& input) {
    if (TFuturesK3Comm* trade = parts_.Comm.Trade())
        trade->SendRegisterAppointment(withHead(input));
}

void TAccountDialogsHost::DrawAppointment(const TAppointmentReqParam& input) {
    if (TFuturesK3Comm* trade = parts_.Comm.Trade())
        trade->SendDrawAppointment(withHead(input));
}

void TAccountDialogsHost::CancelAppointment(const TAppointmentReqParam& input) {
    if (TFuturesK3Comm* trade = parts_.Comm.Trade())
        trade->SendCancelAppointment(withHead(input));
}

void TAccountDialogsHost::QueryBankList() {
    const QStringList lines = parts_.TransferBankLines();
    // An empty list means it has to be fetched: the request goes out and this call puts nothing
    // into the dialog. A list already held is loaded at once, without a request.
    if (lines.isEmpty()) {
        parts_.AskTransferBanks();
        return;
    }
    if (AppointmentDialogShowing())
        appointments_->LoadBankList(TfrmPreService::TransferBanks, lines);
}

void TAccountDialogsHost::QueryAppointmentBanks() {
    const QStringList lines = parts_.AppointmentBankLines();
    if (lines.isEmpty()) {
        // Same pattern as QueryBankList, but the request goes straight to the trade client with
        // the login data.
        if (TFuturesK3Comm* trade = parts_.Comm.Trade())
            trade->SendQueryAppointmentBanks(parts_.Comm.session.loginInfo());
        return;
    }
    if (AppointmentDialogShowing())
        appointments_->LoadBankList(TfrmPreService::AppointmentBanks, lines);
}

void TAccountDialogsHost::ConfirmBill(std::function<void(bool, const QString&)> then) {
    SendConfirmBill(std::move(then));
}

void TAccountDialogsHost::SendConfirmBill(std::function<void(bool, const QString&)> then) {
    TFuturesK3Comm* trade = parts_.Comm.Trade();
    // The callback runs before this function returns when there is no client, so callers must be
    // ready for an immediate answer.
    if (!trade) {
        if (then)
            then(false, QStringLiteral("交易服务器断开连接，请稍候重试！"));
        return;
    }
    // The packing lambda copies the input but only points to the session, which must therefore
    // outlive the request.
    const Session* session = &parts_.Comm.session;
    const TConfirmBillReqParam input =
        ConfirmBillInput(session->loginInfo(), session->operatorRecord().LastDate);
    const std::uint64_t id = StartWaitedTradeRequest(
        parts_.Comm.Runner(), kConfirmBillKey, trade, 1008,
        [input, session](TBizPacker& p) { TPreParePack::PackConfirmBill(p, input, *session); },
        [this, then](TWaitedTradeAnswer got) {
            // Starts as the text of the send itself and is replaced only when an answer with a
            // nonzero status can be unpacked. If unpacking throws, the send text remains.
            QString failure = got.Sent.Text;
            if (got.Sent.Status == TSendStatus::Answered) {
                // Must come before the confirm flag is read below, so that the flag reflects this
                // answer. The client is asked for again because it may have gone while the request
                // was waiting.
                if (TFuturesK3Comm* t = parts_.Comm.Trade())
                    t->ApplyAnswer(1008, got.Answer);
                if (got.Answer.Status != 0) {
                    TBiz1Unpacker u;
                    try {
                        u.Open(got.Answer.Body);
                        failure = parts_.Comm.Replies().FailureText(1008, u);
                    } catch (const std::exception&) {
                    }
                }
            }
            // The flag in the login record decides, not the answer status. A status of 0 with a
            // flag other than "0" still reports false, with the send text as the reason.
            const bool confirmed = parts_.Comm.session.operatorRecord().TabConfirmFlag == QLatin1String("0");
            if (then)
                then(confirmed, confirmed ? QString() : failure);
        });
    // With an id of 0 the caller is answered here with an empty text, so that it is not left
    // waiting.
    if (id == 0 && then)
        then(false, QString());
}

bool TAccountDialogsHost::RequestsRunning() const {
    const WaitedRequest& runner = parts_.Comm.Runner();
    return runner.IsBusy(kConfirmBillKey) || runner.IsBusy(kAgentGroupKey) || runner.IsBusy(kCheckMemberKey);
}

void TAccountDialogsHost::PostLoginStep() {
    parts_.PostLoginStep();
}

QStringList TAccountDialogsHost::ContractLines() {
    return parts_.Comm.session.contractLines();
}

void TAccountDialogsHost::QueryBailInfo() {
    TFuturesK3Comm* trade = parts_.Comm.Trade();
    if (!trade)
        return;
    // Cleared only once a client is known to exist, so a lost link keeps the old list. From here
    // until the answer arrives, ContractLines does not return the old lines.
    parts_.Comm.session.clearContractLines();
    TQueryReqParam q = parts_.QueryHeader();
    trade->SendQueryBailInfo(q);
}

bool TAccountDialogsHost::QueryRateAllowed() {
    return parts_.QueryRateAllowed();
}

void TAccountDialogsHost::queryHistory(int funcNo, int startDate, int endDate, const QString& position) {
    TFuturesK3Comm* trade = parts_.Comm.Trade();
    if (!trade)
        return;
    // QueryHeader gives a new header each time, so the dates and position set here do not carry
    // over to other queries.
    TQueryReqParam q = parts_.QueryHeader();
    q.Date = startDate;
    q.EndDate = endDate;
    setFieldText(q.PositionStr, position);
    if (funcNo == GridFill::HisEntrust)
        trade->SendQueryHisEntrust(q);
    else if (funcNo == GridFill::HisBusiness)
        trade->SendQueryHisBusiness(q);
    else
        trade->SendQueryHisTransfer(q);
}

void TAccountDialogsHost::QueryHisEntrust(int s, int e, const QString& p) {
    queryHistory(GridFill::HisEntrust, s, e, p);
}

void TAccountDialogsHost::QueryHisBusiness(int s, int e, const QString& p) {
    queryHistory(GridFill::HisBusiness, s, e, p);
}

void TAccountDialogsHost::QueryHisTransfer(int s, int e, const QString& p) {
    queryHistory(GridFill::HisTransfer, s, e, p);
}

QColor TAccountDialogsHost::StatusColor(const QString& statusText) {
    // Calling an empty std::function throws, so an unset callback falls back to black.
    return parts_.StatusColor ? parts_.StatusColor(statusText) : QColor(Qt::black);
}

int TAccountDialogsHost::ExportGrid(const TGridModel& grid) {
    bool chosen = false;
    const int saved = TGridCsvExport::ExportToCsv(grid, [&](const QString& suggested) {
        const QString path = AskSaveFileName(&parts_.Window, suggested, QStringLiteral("*.csv"));
        // Remembered because the exporter's result alone cannot tell a cancelled dialog from a
        // failed write.
        chosen = !path.isEmpty();
        return path;
    });
    // 1 means saved, -1 that a path was chosen but the export failed, and 0 that no path was
    // chosen.
    return saved == 1 ? 1 : chosen ? -1 : 0;
}

QString TAccountDialogsHost::LoginAccount() {
    return fieldText(parts_.Comm.session.loginInfo().FundAccount).trimmed();
}

void TAccountDialogsHost::ShowStatus(int kind, const QString& text) {
    parts_.ShowStatus(kind, text);
}

bool TAccountDialogsHost::AgentOrderingOn() {
    return parts_.AgentOrderingOn && parts_.AgentOrderingOn();
}

void TAccountDialogsHost::QueryAgentGroup(GroupAnswer then) {
    TFuturesK3Comm* trade = parts_.Comm.Trade();
    if (!trade) {
        // The callback must accept a null answer; here it gets one together with failed set,
        // before this function returns.
        then(nullptr, true);
        return;
    }
    struct Got {
        std::unique_ptr<TBizUnpacker> answer;
        bool failed = false;
    };
    // The first lambda does the waiting on the runner and the second passes on the result. The raw
    // client pointer is captured, so the client must outlive the request. Got can only be moved
    // because it owns the answer, and that ownership ends with the callback.
    parts_.Comm.Runner().Start<Got>(
        kAgentGroupKey,
        [trade](std::stop_token) {
            TSendResult sent;
            Got got;
            got.answer = trade->SendQueryAgentGroup(&sent);
            got.failed = sent.AnswerStatus != 0;
            return got;
        },
        [then](Got got) { then(std::move(got.answer), got.failed); });
}

void TAccountDialogsHost::SetAgentGroup(int groupNo, const QString& groupName, int action) {
    // There is no callback: without a client nothing is sent and the caller is not told. Adding
    // and deleting group accounts behave the same way.
    if (TFuturesK3Comm* trade = parts_.Comm.Trade())
        trade->SendSetAgentGroup(groupNo, groupName, action);
}

void TAccountDialogsHost::CheckGroupAccount(const QString& account, const QString& password,
                                            const QString& scrambledPassword, int groupNo,
                                            std::function<void(bool)> then) {
    TFuturesK3Comm* trade = parts_.Comm.Trade();
    if (!trade) {
        then(false);
        return;
    }
    parts_.Comm.Runner().Start<bool>(
        kCheckMemberKey,
        [=](std::stop_token) { return trade->SendCheckGroupAccount(account, password, scrambledPassword, groupNo); },
        then);
}

void TAccountDialogsHost::AddGroupAccount(int groupNo, const QString& account, const QString& remark) {
    if (TFuturesK3Comm* trade = parts_.Comm.Trade())
        trade->SendAddGroupAccount(groupNo, account, remark);
}

void TAccountDialogsHost::DeleteGroupAccount(int groupNo, const QString& account) {
    if (TFuturesK3Comm* trade = parts_.Comm.Trade())
        trade->SendDeleteGroupAccount(groupNo, account);
}
