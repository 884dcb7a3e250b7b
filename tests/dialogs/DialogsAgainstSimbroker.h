/*
 * Closes the loop between a dialog and an embedded broker. A dialog calls one of the fixture's
 * host methods, which sends through trade. The answers come back through replies, either to the
 * account handler, which writes into dialogSink, or to the three history handlers, which fill the
 * dialog's grids through historyGrids. Requests whose result the dialog waits for run through the
 * WaitedRequest and end in a callback. A test has to set the QPointer belonging to the dialog it
 * opens, otherwise the answers do not reach that dialog.
 */
#pragma once
// The account dialogs hosted as the main window hosts them, against an embedded simbroker:
// the host sends each dialog's requests with the client's real bus client (heads filled
// from the login record), and the answer handlers' sink forwards to the open dialog.

#include "ClientAgainstSimbroker.h"

#include "dialogs/IAgentGroupHost.h"
#include "dialogs/IAppointmentHost.h"
#include "dialogs/IBillHost.h"
#include "dialogs/IHistoryHost.h"
#include "dialogs/ufrmPreService.h"
#include "dialogs/ufrmQueryHisdata.h"
#include "dialogs/ufrmSetProxy.h"

#include "comm/IQueryGridSink.h"
#include "dialogs/SaveFileQuestion.h"
#include "mainwin/uGridCsvExport.h"
#include "mainwin/uRCCommnGrid.h"
#include "platform/grid/TGridModel.h"
#include "comm/WaitedRequest.h"
#include "comm/uPreParePack.h"
#include "mainwin/AccountRequestHeads.h"

#include <QPointer>

// The sink as the main window implements it: what the answers give a dialog goes to it,
// the appointments through the main window's query-grid logic.
class DialogForwardingSink : public ClientAccountSink {
public:
    DialogForwardingSink(CallLog& log, TRCCommnGrid& grids) : ClientAccountSink(log), grids_(grids) {}
    // A QPointer turns null by itself when the dialog is destroyed, so an answer that arrives
    // later is still given to the base class and then dropped.
    QPointer<TfrmPreService> appointments;
    QPointer<TfrmSetProxy> agentGroup;

    QObject* AppointmentDialog() override { return appointments.data(); }
    // A dialog that is closed but not yet destroyed gives false here while AppointmentDialog()
    // still returns it.
    bool AppointmentDialogShowing() override { return appointments && appointments->isVisible(); }
    void AddAppointmentDialogBank(int list, const QString& no, const QString& account,
                                  const QString& name) override {
        ClientAccountSink::AddAppointmentDialogBank(list, no, account, name);
        if (appointments)
            appointments->AddBank(list, no, account, name);
    }
    void FillAppointmentGrid(TBizUnpacker& u) override {
        // Both calls get the same unpacker by reference, so the grid reads it in whatever state
        // the base class left it.
        ClientAccountSink::FillAppointmentGrid(u);
        if (appointments)
            grids_.FillAppointmentGrid(appointments->AppointmentGrid(), u);
    }
    void OnAgentGroupReply(TBizUnpacker& u, bool failed) override {
        ClientAccountSink::OnAgentGroupReply(u, failed);
        if (agentGroup)
            agentGroup->OnAgentGroupReply(u, failed);
    }

private:
    TRCCommnGrid& grids_;
};

// The main window's query-grid logic with the history dialog's grids registered while it
// is open.
class HistoryGridForward : public IQueryGridSink {
public:
    explicit HistoryGridForward(TRCCommnGrid& grids) : grids_(grids) {}
    QPointer<TfrmQueryHisdata> dialog;
    void FillGrid(int dispatchNo, TBizUnpacker& rows, const QString& cursor) override {
        // Rows that arrive with no dialog set are dropped.
        if (!dialog)
            return;
        // Any number other than HisEntrust and HisBusiness falls through to the transfers grid, so
        // a further kind of history needs its own branch here.
        const THistoryKind kind = dispatchNo == GridFill::HisEntrust    ? THistoryKind::Orders
                                  : dispatchNo == GridFill::HisBusiness ? THistoryKind::Deals
                                                                        : THistoryKind::Transfers;
        grids_.FillGrid(dialog->Grid(kind), rows, dispatchNo, cursor);
    }

private:
    TRCCommnGrid& grids_;
};

using DialogsAgainstSimbrokerBase = ClientAgainstSimbroker;

// One object plays all four hosts, so a test passes the fixture itself to whichever dialog it
// opens.
class DialogsAgainstSimbroker : public ClientAgainstSimbroker,
                                public IAppointmentHost,
                                public IHistoryHost,
                                public IAgentGroupHost,
                                public IBillHost {
protected:
    // Starts from the default configuration and overrides two server values, so tests that count
    // bill lines or history days do not depend on what the defaults are.
    sim::SimConfig config() const override {
        sim::SimConfig c = sim::SimConfig::loadDefault();
        c.server.billPageLines = 12;
        c.server.historyDays = 12;
        return c;
    }

    void SetUp() override {
        ClientAgainstSimbroker::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function alone. Without this
        // check the lines below would work on members that may not have been set up.
        if (HasFatalFailure())
            return;
        // The handlers answer into the forwarding sink instead of the recording one.
        dialogSink.onQueryBill = accountSink.onQueryBill;
        // The callbacks are copied as they stand now. A test that sets them on accountSink
        // afterwards changes nothing in dialogSink, which is the sink the new handler writes to.
        dialogSink.onQueryTransferRecords = accountSink.onQueryTransferRecords;
        // The old handler has to be gone before the new one is built. With the assignment alone,
        // the new handler would be constructed on replies first and the old one's destructor would
        // run after it.
        accountHandler.reset();
        accountHandler = std::make_unique<TRecvAccount>(replies, session, dialogSink, *requests);
        // This is a copy, so ctx keeps its own grids. The handlers below capture the copy by
        // value, because they run long after SetUp has returned; its grids pointer leads to a
        // member of the fixture.
        TTradeAnswerContext history = ctx;
        history.grids = &historyGrids;
        // Only the history answers go to the history dialog; the rest as before.
        for (int fn : {1505, 1507, 418})
            replies.RegisterHandler(fn, [history](TReplyAnswer& a) { TRecvQueries::RecvQueryHistory(history, a); });
        // Stays true whether or not a test opens a history dialog. With none set,
        // HistoryGridForward discards the rows.
        window.historyShowing = true;
    }

    // The ASSERTs leave only this helper, so a test that must stop after a failed login has to
    // wrap the call in ASSERT_NO_FATAL_FAILURE.
    void loginAs(const QString& account, const QString& password) {
        const TSendResult r = login(account, password);
        ASSERT_EQ(r.Status, TSendStatus::Answered) << r.Text.toStdString();
        // An answer alone is not a login: the login dialog must also have got exactly one result
        // message, with the value 0. A second message fails the comparison too.
        ASSERT_EQ(loginDialog.lParams(WM_LOGIN_RESULT), std::vector<std::intptr_t>{0})
            << session.loginError().toStdString();
    }

    // ---- IAppointmentHost: the head filled from the login record --------------------------
    TAppointmentReqParam withHead(const TAppointmentReqParam& input) const {
        return FillAppointmentHeader(input, session.loginInfo(), session.operatorRecord().BranchNo);
    }
    // Both the test's switch and the real link 0 have to be up. Setting linkUp to false shows a
    // dialog a lost link without cutting the connection.
    bool IsTradeLinkUp() override { return linkUp && routing.Links.IsLinkUp(0); }
    void QueryAppointments(const TAppointmentReqParam& in) override { trade->SendQueryAppointments(withHead(in)); }
    void RegisterAppointment(const TAppointmentReqParam& in) override {
        trade->SendRegisterAppointment(withHead(in));
    }
    void DrawAppointment(const TAppointmentReqParam& in) override { trade->SendDrawAppointment(withHead(in)); }
    void CancelAppointment(const TAppointmentReqParam& in) override { trade->SendCancelAppointment(withHead(in)); }
    void QueryBankList() override { trade->SendQueryTransferAccounts(session.loginInfo()); }
    void QueryAppointmentBanks() override { trade->SendQueryAppointmentBanks(session.loginInfo()); }

    // ---- IHistoryHost -------------------------------------------------------------------------
    bool QueryRateAllowed() override { return true; }
    // Starts from the base fixture's query() and replaces the dates and the position. Numbers
    // other than 1505 and 1507 are sent as a transfer query; the three overrides below pass 1505,
    // 1507 and 418, the same numbers SetUp routes to the history dialog.
    void queryHistory(int funcNo, int start, int end, const QString& position) {
        TQueryReqParam q = query();
        q.Date = start;
        q.EndDate = end;
        setFieldText(q.PositionStr, position);
        if (funcNo == 1505)
            trade->SendQueryHisEntrust(q);
        else if (funcNo == 1507)
            trade->SendQueryHisBusiness(q);
        else
            trade->SendQueryHisTransfer(q);
    }
    void QueryHisEntrust(int s, int e, const QString& p) override { queryHistory(1505, s, e, p); }
    void QueryHisBusiness(int s, int e, const QString& p) override { queryHistory(1507, s, e, p); }
    void QueryHisTransfer(int s, int e, const QString& p) override { queryHistory(418, s, e, p); }
    // One colour for every status, so a test cannot tell two statuses apart by it.
    QColor StatusColor(const QString&) override { return Qt::blue; }
    int ExportGrid(const TGridModel& grid) override {
        bool chosen = false;
        const int saved = TGridCsvExport::ExportToCsv(grid, [&](const QString& suggested) {
            const QString path = AskSaveFileName(nullptr, suggested, QStringLiteral("*.csv"));
            chosen = !path.isEmpty();
            return path;
        });
        // Gives 1 when the file was saved, -1 when a name was chosen but saving failed, and 0 when
        // the question was cancelled. On a cancel the path is empty, chosen stays false and the
        // result is 0.
        return saved == 1 ? 1 : chosen ? -1 : 0;
    }

    // ---- IAgentGroupHost ----------------------------------------------------------------------
    QString LoginAccount() override { return fieldText(session.loginInfo().FundAccount).trimmed(); }
    void ShowStatus(int kind, const QString& text) override { window.ShowReturnMsg(kind, text); }
    bool AgentOrderingOn() override { return false; }
    // The waited requests run as the main window runs them: the send and its wait on a
    // worker, the answer on the GUI thread.
    struct GroupGot {
        // Makes the struct move-only: the answer passes from the worker to the GUI thread and on
        // to the dialog's callback with a single owner at a time.
        std::unique_ptr<TBizUnpacker> answer;
        bool failed = false;
    };
    void QueryAgentGroup(GroupAnswer then) override {
        TFuturesK3Comm* comm = trade.get();
        waited->Start<GroupGot>(
            QStringLiteral("agent-group:1017"),
            [comm](std::stop_token) {
                TSendResult sent;
                GroupGot got;
                got.answer = comm->SendQueryAgentGroup(&sent);
                // The answer's status comes back through the out parameter, and any value other
                // than 0 counts as failed. The dialog gets the unpacker in either case.
                got.failed = sent.AnswerStatus != 0;
                return got;
            },
            [then](GroupGot got) { then(std::move(got.answer), got.failed); });
    }
    void SetAgentGroup(int groupNo, const QString& name, int action) override {
        trade->SendSetAgentGroup(groupNo, name, action);
    }
    void CheckGroupAccount(const QString& account, const QString& password, const QString& scrambled, int groupNo,
                           std::function<void(bool)> then) override {
        // The local pointer keeps the fixture out of the worker's lambda, as naming trade there
        // would capture this. The [=] also copies the strings, whose references end when this
        // method returns.
        TFuturesK3Comm* comm = trade.get();
        waited->Start<bool>(
            QStringLiteral("agent-group:1058"),
            [=](std::stop_token) { return comm->SendCheckGroupAccount(account, password, scrambled, groupNo); },
            then);
    }
    void AddGroupAccount(int groupNo, const QString& account, const QString& remark) override {
        trade->SendAddGroupAccount(groupNo, account, remark);
    }
    void DeleteGroupAccount(int groupNo, const QString& account) override {
        trade->SendDeleteGroupAccount(groupNo, account);
    }

    // ---- IBillHost ----------------------------------------------------------------------------
    // The send waits on a worker; its answer is applied on the GUI thread, where the reply
    // processor marks the bill confirmed.
    struct BillGot {
        TSendResult sent;
        TWaitedAnswer answer;
    };
    void ConfirmBill(std::function<void(bool, const QString&)> then) override {
        TFuturesK3Comm* comm = trade.get();
        // Built here on the calling thread and copied into the worker, so the login record and
        // LastDate are those of the moment the user confirmed.
        const TConfirmBillReqParam input = ConfirmBillInput(session.loginInfo(), session.operatorRecord().LastDate);
        const Session* s = &session;
        waited->Start<BillGot>(
            QStringLiteral("bill:1008"),
            [comm, input, s](std::stop_token) {
                BillGot got;
                TRequestOptions o;
                o.FuncNo = 1008;
                o.Mode = TWaitMode::Waited;
                got.sent = comm->SendPacked(
                    o, [&](TBizPacker& p) { TPreParePack::PackConfirmBill(p, input, *s); }, &got.answer);
                return got;
            },
            [this, comm, then](BillGot got) {
                // Has to come before the flag is read, since applying the answer is what changes
                // the operator record. Without an answer there is nothing to apply and the flag
                // keeps its old value.
                if (got.sent.Status == TSendStatus::Answered)
                    comm->ApplyAnswer(1008, got.answer);
                // The flag decides, not the send status: a request that was answered but left the
                // flag at another value is reported as a failure.
                if (session.operatorRecord().TabConfirmFlag == QLatin1String("0")) {
                    then(true, QString());
                    return;
                }
                // The send's own text comes first. If it is empty, the window's calls are searched
                // from the newest back for a status line of kind 0: "status(0,No bill)" loses its
                // first nine characters and the closing bracket and gives "No bill". If none is
                // found, the dialog gets an empty text.
                QString failure = got.sent.Text;
                for (auto it = window.calls.crbegin(); it != window.calls.crend() && failure.isEmpty(); ++it)
                    if (it->startsWith(QLatin1String("status(0,")))
                        failure = it->mid(9).chopped(1);
                then(false, failure);
            });
    }
    // Counts the call and runs no further step, so a test can check how often a dialog asked to go
    // on.
    void PostLoginStep() override { ++stepsPosted; }
    QStringList ContractLines() override { return session.contractLines(); }
    void QueryBailInfo() override { trade->SendQueryBailInfo(query()); }

    void TearDown() override {
        waited.reset(); // its workers use the bus client
        DialogsAgainstSimbrokerBase::TearDown();
    }

    bool linkUp = true;
    // The dispatcher belongs to the base class and therefore exists by the time this initialiser
    // runs.
    std::unique_ptr<WaitedRequest> waited = std::make_unique<WaitedRequest>(dispatcher);
    int stepsPosted = 0;
    // The lambda reads the contract lines when the grid logic asks for them, because nobody is
    // logged in yet when the fixture is built.
    TRCCommnGrid commnGrid{[this] { return session.contractLines(); }};
    // dialogSink and historyGrids keep a reference to commnGrid, so they must stay declared after
    // it: members are built in this order and destroyed in reverse.
    DialogForwardingSink dialogSink{log, commnGrid};
    HistoryGridForward historyGrids{commnGrid};
};
