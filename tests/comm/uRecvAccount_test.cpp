// The account-service answers: banks, transfers and their paging, floor fund, fund
// password, appointments, password change, reserved phrase and agent groups.
#include "ReplyTestSupport.h"
#include "comm/Session.h"
#include "comm/uRecvAccount.h"

#include <gtest/gtest.h>

namespace {

// Each test hands a made-up answer to the processor under a function number, and the handler
// registered there turns it into calls on the main window, the account sink and the request
// sender. All three recorders write to one log, so an expected list fixes the order of calls
// across them as well as their text. The session carries what must outlast a single answer, such
// as the paging cursor or a phrase awaiting confirmation, so tests seed it before an answer and
// read it afterwards. Messages posted to the appointment dialog are recorded apart from the log.
struct AccountFixture : ::testing::Test {
    CallLog log;
    RecordingMainWindow mainWindow{log};
    RecordingAccountSink sink{log};
    RecordingRequests requests{log};
    TProcessRecvData processor{mainWindow};
    Session session;
    MessageRecorder appointmentDialog;
    // Declared last so that it is destroyed first: the handler takes its registrations back from
    // the processor, which must still exist then.
    TRecvAccount handler{processor, session, sink, requests};

    // The assertion leaves only this helper when no handler takes the answer; the calling test
    // runs on. Delivery comes after the answer so that posted messages have arrived before the
    // caller checks them.
    void run(int funcNo, const TestAnswer& answer) {
        ASSERT_TRUE(RunAnswer(processor, funcNo, answer));
        MessageRecorder::deliver();
    }
    // Existing and showing are separate conditions: result codes need only the pointer, while bank
    // rows and the appointment list need the flag too. Tests of a hidden dialog therefore set the
    // pointer alone.
    void showDialog() {
        sink.dialog = &appointmentDialog;
        sink.dialogShowing = true;
    }
};

const QStringList kBankFields = {"bank_no", "bank_account", "bank_name"};

// The combo is cleared once, before the first row, and funds are requeried once, after the last.
// In between, every row gives a status and then its bank, with blanks trimmed: " 6222 " arrives as
// 6222. A bank without a name is still added.
TEST_F(AccountFixture, EveryTransferBankIsReportedAndAddedThenFundsRequeried) {
    run(452,
        Ok(kBankFields, {{" 1 ", " 6222 ", " 工商银行 "}, {"2", "6223", "建设银行"}, {"3", "6224", ""}}));
    const QString ok = QStringLiteral("status(1,『查询转帐账户』返回成功！)");
    EXPECT_EQ(log.calls,
              (QStringList{"ClearBankCombo", ok, QStringLiteral("AddBankAccount(1|6222|工商银行|)"), ok,
                           QStringLiteral("AddBankAccount(2|6223|建设银行|)"), ok,
                           QStringLiteral("AddBankAccount(3|6224||)"), "RequeryFund"}));
}

TEST_F(AccountFixture, TransferBanksGoToTheShowingAppointmentDialogInstead) {
    showDialog();
    run(452, Ok(kBankFields, {{"1", "6222", " 工商银行 "}}));
    // The leading 0 marks rows that came with answer 452; the same call made for answer 1527
    // carries 1.
    EXPECT_EQ(log.count("DialogBank(0,1,6222,工商银行)"), 1);
    EXPECT_EQ(log.count("RequeryFund"), 0);

    log.calls.clear();
    sink.dialogShowing = false; // hidden: the dialog exists but takes no rows
    run(452, Ok(kBankFields, {{"1", "6222", "工商银行"}}));
    EXPECT_EQ(log.count("DialogBank"), 0);
    EXPECT_EQ(log.count("RequeryFund"), 1);
}

// An empty answer is still a success: the old banks go and funds are requeried, but no status
// appears because that is written per row.
TEST_F(AccountFixture, NoTransferBanksShowNothingAndRequeryFunds) {
    run(452, Ok(kBankFields, {}));
    EXPECT_EQ(log.calls, (QStringList{"ClearBankCombo", "RequeryFund"}));
}

// The whole log is the one status, so a failed query neither clears the combo nor requeries funds.
TEST_F(AccountFixture, TransferBankFailureIsReported) {
    run(452, Failed("1", "未开通"));
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("status(0,『查转帐账户』失败：未开通)")});
}

struct TransferCase {
    int funcNo;
    int status;
    QStringList calls;
};

class TransferResults : public AccountFixture, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(TransferResults, SuccessRequeriesTheRecordsFromTheFirstPage) {
    // A leftover cursor is planted so that its clearing can be seen; with "old" kept, the new
    // record query would continue from a stale page.
    session.updateAccountServiceState([](TAccountServiceState& s) { s.TransferPosition = "old"; });
    run(GetParam().funcNo, GetParam().status == 0 ? Ok({"serial_no"}, {{"1"}}) : Failed("9", "银行拒绝"));
    EXPECT_EQ(log.calls, GetParam().calls);
    if (GetParam().status == 0)
        EXPECT_TRUE(session.accountServiceState().TransferPosition.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransferResults,
    ::testing::Values(
        TransferCase{1011, 0, {QStringLiteral("status(1,『转帐操作』返回成功！)"), "QueryTransferRecords"}},
        TransferCase{1011, -1, {QStringLiteral("status(0,『转帐操作』失败：银行拒绝)")}},
        TransferCase{1013, 0, {QStringLiteral("status(1,『查银行余额』返回成功！)"), "QueryTransferRecords"}},
        TransferCase{1013, -1, {QStringLiteral("status(0,『查银行余额』失败：银行拒绝)")}}));

// One page of transfer records: what the session held when it was asked for, what came back, and
// whether another page must follow.
struct PagingCase {
    const char* asked; // position the page was asked with ("" first page)
    int rows;
    const char* lastPosition; // position_str of the answer's last row
    const char* next;         // the page asked next, or nullptr
};

class TransferPaging : public AccountFixture, public ::testing::WithParamInterface<PagingCase> {};

// Another page is asked for only if this one has exactly 500 rows and its last cursor, trimmed, is
// neither empty nor the one just used. Without the comparison, a server repeating its cursor would
// keep the client asking for ever.
TEST_P(TransferPaging, AFullPageAsksTheNextOnlyWhenItsCursorMovedOn) {
    const PagingCase& c = GetParam();
    session.updateAccountServiceState([&](TAccountServiceState& s) { s.TransferPosition = c.asked; });
    std::vector<QStringList> rows;
    // Only the last row carries the cursor under test. The others hold "p", so taking the cursor
    // from a wrong row would show up as a request for page "p".
    for (int i = 0; i < c.rows; ++i)
        rows.push_back(
            {QString::number(1000 - i), i + 1 == c.rows ? QString::fromLatin1(c.lastPosition) : "p"});
    run(1012, Ok({"entrust_no", "position_str"}, rows));

    // The grid is told "first" or "next" according to the cursor the page was asked with, not the
    // one it brought.
    const QString fill = QStringLiteral("FillBankRequestGrid(%1,%2,0)")
                             .arg(c.rows)
                             .arg(QLatin1String(*c.asked ? "next" : "first"));
    QStringList expected{fill};
    if (c.next)
        expected << QStringLiteral("QueryTransferRecordsPage(%1)").arg(QLatin1String(c.next));
    expected << QStringLiteral("status(1,『查转帐请求』返回成功！)");
    EXPECT_EQ(log.calls, expected);
    // Whenever paging ends the cursor is emptied, so the next query starts at the first page.
    EXPECT_EQ(session.accountServiceState().TransferPosition, QLatin1String(c.next ? c.next : ""));
}

// In the first case " 0500 " is trimmed to "0500", differs from the empty cursor and is asked for
// next. In the fifth, "0500" answers "0500", so paging stops although the page is full. The last
// case shows that 501 rows do not count as a full page.
INSTANTIATE_TEST_SUITE_P(Cases, TransferPaging,
                         ::testing::Values(PagingCase{"", 500, " 0500 ", "0500"}, // full first page
                                           PagingCase{"0500", 500, "1000", "1000"},
                                           PagingCase{"", 499, "0499", nullptr},     // short page ends
                                           PagingCase{"0500", 0, "", nullptr},       // empty page ends
                                           PagingCase{"0500", 500, "0500", nullptr}, // cursor stood still
                                           PagingCase{"0500", 500, "  ", nullptr},   // no cursor
                                           PagingCase{"", 501, "0501", nullptr}));

// A failure in mid-paging drops the cursor as well; otherwise a later query would resume at "0500"
// and miss the earlier records.
TEST_F(AccountFixture, TransferRecordFailureEndsPaging) {
    session.updateAccountServiceState([](TAccountServiceState& s) { s.TransferPosition = "0500"; });
    run(1012, Failed("1", "超时"));
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("status(0,『查转帐请求』失败：超时)")});
    EXPECT_TRUE(session.accountServiceState().TransferPosition.isEmpty());
}

// The amount is stored trimmed, before or after which funds are queried. A later failure leaves
// the stored 1000.00 alone and queries nothing.
TEST_F(AccountFixture, FloorFundIsKeptAndFundsQueried) {
    run(1534, Ok({"bk_lower_limit_out"}, {{" 1000.00 "}}));
    EXPECT_EQ(session.operatorRecord().LowerLimitOut, "1000.00");
    EXPECT_EQ(log.calls, QStringList{"QueryFund"});
    log.calls.clear();
    run(1534, Failed("1", "无"));
    EXPECT_EQ(session.operatorRecord().LowerLimitOut, "1000.00");
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("status(0,『查保底资金』失败：无)")});
}

// Success writes no status, only the two window calls; a failure leaves the panel as it is.
TEST_F(AccountFixture, FundPasswordCheckHidesThePanelAndRefreshes) {
    run(1056, Ok({"error_no"}, {{"0"}}));
    EXPECT_EQ(log.calls, (QStringList{"SetFundPassPanel(0)", "RefreshBankPage"}));
    log.calls.clear();
    run(1056, Failed("2", "资金密码错误"));
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("status(0,『资金密码校验』失败：资金密码错误)")});
}

struct AppointmentCase {
    int funcNo;
    int status;
    bool dialogExists;
    std::intptr_t code; // 0: nothing posted
    QStringList calls;
};

class AppointmentResults : public AccountFixture, public ::testing::WithParamInterface<AppointmentCase> {};

// Each function number has its own pair of codes, odd for success and even for failure: 1051 gives
// 1 or 2, 1052 gives 3 or 4, 1053 gives 5 or 6. The status calls are the same whether or not a
// dialog exists.
TEST_P(AppointmentResults, ResultCodeGoesToTheDialogWhenItExists) {
    const AppointmentCase& c = GetParam();
    if (c.dialogExists)
        sink.dialog = &appointmentDialog; // hidden dialogs get the code too
    run(c.funcNo, c.status == 0 ? Ok({"serial_no"}, {{"7"}}) : Failed("5", "余额不足"));
    const auto codes = appointmentDialog.lParams(WM_APPOINTMENT_RESULT);
    if (c.code == 0) {
        EXPECT_TRUE(codes.empty());
    } else {
        EXPECT_EQ(codes, std::vector<std::intptr_t>{c.code});
        EXPECT_EQ(appointmentDialog.messages[0].wParam, kWindowMessageTag);
    }
    EXPECT_EQ(log.calls, c.calls);
}

// A status call with empty text, expected after a successful 1052 or 1053.
const QString kEmptied = QStringLiteral("status(0,)");

// 1051 never writes a status, even on failure, so its code to the dialog is the only report; with
// no dialog its success leaves no trace.
INSTANTIATE_TEST_SUITE_P(
    Codes, AppointmentResults,
    ::testing::Values(
        AppointmentCase{1051, 0, true, 1, {}}, AppointmentCase{1051, -1, true, 2, {}},
        AppointmentCase{1052, 0, true, 3, {kEmptied}},
        AppointmentCase{1052, -1, true, 4, {QStringLiteral("status(0,『预约取款』失败：余额不足)")}},
        AppointmentCase{1053, 0, true, 5, {kEmptied}},
        AppointmentCase{1053, -1, true, 6, {QStringLiteral("status(0,『预约作废』失败：余额不足)")}},
        AppointmentCase{1051, 0, false, 0, {}},
        AppointmentCase{1052, -1, false, 0, {QStringLiteral("status(0,『预约取款』失败：余额不足)")}},
        AppointmentCase{1053, 0, false, 0, {kEmptied}}));

TEST_F(AccountFixture, AppointmentListFillsTheShowingDialogOnly) {
    run(1525, Ok({"serial_no"}, {{"1"}, {"2"}}));
    EXPECT_TRUE(log.calls.isEmpty());
    showDialog();
    run(1525, Ok({"serial_no"}, {{"1"}, {"2"}}));
    EXPECT_EQ(log.calls, QStringList{"FillAppointmentGrid(2)"});
    log.calls.clear();
    run(1525, Failed("1", "查询失败"));
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("status(0,『查预约流水』失败：查询失败)")});
}

// Each row goes to the window's list and to the dialog before the next row is handled, hence the
// alternating calls. With no dialog showing, both are skipped.
TEST_F(AccountFixture, AppointmentBanksAreUsedOnlyWhileTheDialogShows) {
    run(1527, Ok(kBankFields, {{"1", "6222", "工商银行"}}));
    EXPECT_TRUE(log.calls.isEmpty());
    showDialog();
    run(1527, Ok(kBankFields, {{" 1 ", " 6222 ", " 工商银行 "}, {"2", "6223", "建设银行"}}));
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("AddAppointmentBank(1|6222|工商银行|)"),
                                      QStringLiteral("DialogBank(1,1,6222,工商银行)"),
                                      QStringLiteral("AddAppointmentBank(2|6223|建设银行|)"),
                                      QStringLiteral("DialogBank(1,2,6223,建设银行)")}));
    log.calls.clear();
    run(1527, Failed("1", "无"));
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("status(0,『查期货银行账户』失败：无)")});
}

// The reply is passed on before the password is marked as changed, and only success marks it. An
// error text is trimmed; when it is empty the error number stands in, so Failed("3", "") reports
// 3.
TEST_F(AccountFixture, PasswordChangeReply) {
    run(201, Ok({"error_no"}, {{"0"}}));
    EXPECT_EQ(log.calls, (QStringList{"OnChangePasswordReply(1,)", "MarkPasswordChanged"}));
    log.calls.clear();
    run(201, Failed("3", " 原密码错误 "));
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("OnChangePasswordReply(0,原密码错误)")});
    log.calls.clear();
    run(201, Failed("3", ""));
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("OnChangePasswordReply(0,3)")});
}

// The phrase waits in the session until the server confirms it, and then moves to the operator
// with its blanks intact, unlike the trimmed fields of other answers.
TEST_F(AccountFixture, ReservedPhraseBecomesTheOperatorsOnSuccessOnly) {
    session.updateOperator([](TROperator& op) { op.IdentityInfo = "old"; });
    session.updateAccountServiceState([](TAccountServiceState& s) { s.PendingIdentityInfo = " 新暗语 "; });
    run(1057, Failed("1", "太长"));
    EXPECT_EQ(session.operatorRecord().IdentityInfo, "old");
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("status(0,『设置预留验证信息』失败：太长)")});

    log.calls.clear();
    // Set again so that the second half does not depend on what the failure did with the waiting
    // phrase.
    session.updateAccountServiceState([](TAccountServiceState& s) { s.PendingIdentityInfo = " 新暗语 "; });
    run(1057, Ok({"error_no"}, {{"0"}}));
    EXPECT_EQ(session.operatorRecord().IdentityInfo, QStringLiteral(" 新暗语 "));
    EXPECT_TRUE(session.accountServiceState().PendingIdentityInfo.isEmpty());
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("status(1,『设置预留验证信息』成功)")});
}

struct AgentCase {
    int funcNo;
    int status;
    QStringList calls;
};

class AgentGroups : public AccountFixture, public ::testing::WithParamInterface<AgentCase> {};

// A successful change makes the handler query the group and pass on that answer before reporting
// the change itself. The canned group has two rows, which is the 2 in the expected reply. A failed
// change sends no query.
TEST_P(AgentGroups, SuccessRequeriesTheGroupBeforeItIsTold) {
    requests.groupAnswer = Ok({"credited_type", "combine_no"}, {{"1", "5"}, {"2", "5"}});
    run(GetParam().funcNo, GetParam().status == 0 ? Ok({"combine_no"}, {{"5"}}) : Failed("4", "账号不存在"));
    EXPECT_EQ(log.calls, GetParam().calls);
}

const QString kRequeried = QStringLiteral("SendQueryAgentGroup");
const QString kGroupShown = QStringLiteral("OnAgentGroupReply(2,0)");

INSTANTIATE_TEST_SUITE_P(
    Reports, AgentGroups,
    ::testing::Values(
        AgentCase{1063, 0, {kRequeried, kGroupShown, QStringLiteral("status(1,设置关联小组成功！)")}},
        AgentCase{1064, 0, {kRequeried, kGroupShown, QStringLiteral("status(1,增加关联小组账号成功！)")}},
        AgentCase{1065, 0, {kRequeried, kGroupShown, QStringLiteral("status(1,删除关联小组账号成功！)")}},
        AgentCase{1063, -1, {QStringLiteral("status(0,设置关联小组失败！账号不存在)")}},
        AgentCase{1064, -1, {QStringLiteral("status(0,增加关联小组账号失败！账号不存在)")}},
        AgentCase{1065, -1, {QStringLiteral("status(0,删除关联小组账号失败！账号不存在)")}}));

// The change has already succeeded, so its success is reported whatever becomes of the requery. A
// failed requery still reaches the group reply, as (1,1); one without an answer skips that call.
TEST_F(AccountFixture, AgentGroupRequeryThatFailsOrGetsNoAnswer) {
    requests.groupAnswer = Failed("7", "无小组");
    run(1064, Ok({"combine_no"}, {{"5"}}));
    EXPECT_EQ(log.calls, (QStringList{kRequeried, "OnAgentGroupReply(1,1)",
                                      QStringLiteral("status(1,增加关联小组账号成功！)")}));
    log.calls.clear();
    requests.groupAnswer.reset();
    run(1064, Ok({"combine_no"}, {{"5"}}));
    EXPECT_EQ(log.calls, (QStringList{kRequeried, QStringLiteral("status(1,增加关联小组账号成功！)")}));
}

// Locals replace the fixture because the handler has to die while the processor lives on, which
// the inner block brings about.
TEST(AccountHandlers, DestroyedHandlersLeaveNoHandlerBehind) {
    CallLog log;
    RecordingMainWindow mainWindow{log};
    RecordingAccountSink sink{log};
    RecordingRequests requests{log};
    TProcessRecvData processor{mainWindow};
    Session session;
    {
        TRecvAccount handler(processor, session, sink, requests);
        for (int f :
             {452, 1011, 1012, 1013, 1534, 1056, 1051, 1052, 1053, 1525, 1527, 201, 1057, 1063, 1064, 1065})
            EXPECT_TRUE(processor.HasHandler(f)) << f;
    }
    EXPECT_FALSE(processor.HasHandler(452));
    // A false result means that nothing took the answer, and the empty log confirms that no call
    // reached the recorders through the destroyed handler.
    EXPECT_FALSE(RunAnswer(processor, 1063, Ok({"x"}, {{"1"}})));
    EXPECT_TRUE(log.calls.isEmpty());
}

} // namespace
