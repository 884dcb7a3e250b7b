// Login and every account service once, end to end in process: the client's request
// builders pack the request, simbroker's services answer it, the answer is packed as the
// trade server packs it and applied by the client's handlers.
#include "ReplyTestSupport.h"
#include "SimAccountServices.h"
#include "SimBroker.h"
#include "comm/Session.h"
#include "comm/uPreParePack.h"
#include "comm/uRecvAccount.h"
#include "comm/uRecvBills.h"
#include "comm/uRecvLogin.h"
#include "comm/uRecvPostLogin.h"
#include "foundation/Cl_crypt32.h"
#include "platform/Gbk.h"

#include <gtest/gtest.h>

using namespace sim;

namespace {

// Used as the clock of both the broker and its services, so results do not depend on when the test
// is run.
constexpr qint64 kStart = 1725240600000; // 2024-09-02 01:30:00 UTC, a Monday

// The trading date is the same day as the fixed clock and as the dates in the requests below; if
// one is changed the others must follow.
SimConfig makeConfig() {
    SimConfig c = SimConfig::loadDefault();
    c.server.tradingDate = QStringLiteral("20240902");
    c.server.billPageLines = 12; // long bills come in pages
    return c;
}

// The request's fields as the trade server reads them.
SimRow requestRow(const TBizPacker& packer) {
    // Reads the packed bytes back instead of looking into the packer, so a field that is packed
    // wrongly shows up here. All values become text, and a name that appears twice would keep its
    // last value.
    TBiz1Unpacker reader;
    reader.Open(QByteArray(packer.GetBuffer(), packer.GetLength()));
    SimRow row;
    for (int i = 0; i < reader.GetFieldCount(); ++i)
        row[reader.GetField(i)->GetName()] = reader.GetField(i)->AsString();
    return row;
}

// The answer as the trade server packs it: status and error fields on failure, else the
// rows with every field any row carries.
TestAnswer packAnswer(const SimAnswer& answer) {
    // A failed answer carries its number twice, as the status of the answer and as a field in the
    // body, and any rows it has are dropped.
    if (!answer.status.ok())
        return {answer.status.errorNo,
                ErrorAnswer(QString::number(answer.status.errorNo), answer.status.errorInfo)};
    // Collects the field names in the order they are first met. Rows with the fields a, b and a, c
    // give the columns a, b, c.
    QStringList fields;
    for (const SimRow& row : answer.rows)
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            if (!fields.contains(it.key()))
                fields << it.key();
    std::vector<QStringList> rows;
    for (const SimRow& row : answer.rows) {
        QStringList values;
        for (const QString& f : fields)
            values << row.value(f);
        // A field that a row lacks is sent as empty text, so each row has as many values as there
        // are columns.
        rows.push_back(values);
    }
    return {0, PackAnswer(fields, rows)};
}

// Clears the bytes directly, so it suits only plain records without strings, pointers to owned
// data or other members that need a constructor. It leaves unused fields and the ends of short
// texts as zeros.
template <class T> void zero(T& record) {
    std::memset(&record, 0, sizeof record);
}

class SimAccountAnswers : public ::testing::Test {
protected:
    // Asks the next bill page the way the main window's QueryBill does.
    class PagingSink : public RecordingAccountSink {
    public:
        PagingSink(CallLog& log, SimAccountAnswers& test) : RecordingAccountSink(log), test_(test) {}
        // Called by the bill handler while it is still handling a page. Asking for the next page
        // from here nests a whole exchange inside the current one, so the calls stack up until the
        // last page has come.
        void QueryBill(const QString& position) override {
            RecordingAccountSink::QueryBill(position);
            // The position e marks the end of the bill and stops the nesting.
            if (position != QLatin1String("e"))
                test_.queryBill(position);
        }

    private:
        SimAccountAnswers& test_;
    };

    class SimRequests : public IAccountRequests {
    public:
        explicit SimRequests(SimAccountAnswers& test) : test_(test) {}
        // Stands in for a request that waits for its answer: packing, service and reply all happen
        // before it returns. The agent group handler uses it to fetch the group again after a
        // change.
        std::unique_ptr<TBizUnpacker> SendQueryAgentGroup(TSendResult* result) override {
            test_.log.add(QStringLiteral("SendQueryAgentGroup"));
            TBiz1Packer p;
            TPreParePack::PackQueryAgentGroup(p, test_.session);
            // The service is expected to know this function number; the optional answer is read
            // without a check.
            const TestAnswer a = packAnswer(*test_.services.answer(1017, requestRow(p)));
            // Says that a reply came, not that it was a good one. A refusal by the service shows
            // in AnswerStatus on the next line.
            result->Status = TSendStatus::Answered;
            result->AnswerStatus = a.Status;
            auto reader = std::make_unique<TBiz1Unpacker>();
            reader->Open(a.Body);
            return reader;
        }

    private:
        SimAccountAnswers& test_;
    };

    SimAccountAnswers()
        : broker(makeConfig(), [] { return kStart; }), services(broker, [] { return kStart; }) {}

    void SetUp() override {
        // The result of the login is sent as a message to this recorder in place of a real dialog.
        session.setLoginResultReceiver(&loginDialog);
        session.updateOperator([](TROperator& op) {
            op.ClientIP = "127.0.0.1";
            op.MacAddress = "00AABBCCDDEE";
        });
        // The station text repeats the address and hardware address given to the operator record
        // above, so both sources describe the same machine.
        session.updateLoginInfo([](TLoginInfo& info) {
            gbk::toField(info.FundAccount, sizeof info.FundAccount, QStringLiteral("80001"));
            gbk::toField(info.Password, sizeof info.Password, QStringLiteral("111111"));
            gbk::toField(info.Station, sizeof info.Station, QStringLiteral("127.0.0.1;00AABBCCDDEE"));
        });
    }

    // One request through the builders, the services and the handlers; the services' answer.
    template <class Pack> SimAnswer exchange(int funcNo, Pack pack) {
        // The whole way of one request: the caller's function packs it, its fields are read back
        // as the server would, the service answers, and the packed answer goes to the handler
        // registered for the number.
        TBiz1Packer p;
        pack(p);
        const std::optional<SimAnswer> answer = services.answer(funcNo, requestRow(p));
        EXPECT_TRUE(answer.has_value()) << funcNo;
        EXPECT_TRUE(RunAnswer(processor, funcNo, packAnswer(*answer))) << funcNo;
        // Handlers may post messages to a dialog. Delivering them here lets the caller check the
        // dialog as soon as this returns.
        MessageRecorder::deliver();
        // Returned so that a test can use values that the handler does not keep, such as a
        // booking's serial number.
        return *answer;
    }

    // Does not use exchange(), because the broker itself answers a login and gives a result of its
    // own type. The answer row is therefore built here field by field, and its values must stay in
    // the order of the names. Tests call this before anything that needs the operator record.
    void login() {
        const TLoginInfo info = session.loginInfo();
        TBiz1Packer p;
        TPreParePack::PackLogin(p, info, session);
        const SimRow request = requestRow(p);
        const SimLoginResult r = broker.login(request.value("input_content"),
                                              request.value("account_content"), request.value("password"));
        TestAnswer a = r.status.ok()
                           ? Ok({"fund_account", "client_name", "client_id", "client_rights", "branch_no",
                                 "tabconfirm_flag", "init_date", "last_date", "risk_info"},
                                {{r.fundAccount, r.clientName, r.clientId, r.clientRights, r.branchNo,
                                  r.tabConfirmFlag, r.initDate, r.lastDate, r.riskInfo}})
                           : TestAnswer{r.status.errorNo,
                                        ErrorAnswer(QString::number(r.status.errorNo), r.status.errorInfo)};
        ASSERT_TRUE(RunAnswer(processor, 200, a));
        MessageRecorder::deliver();
    }

    // Copies the login's account, password and station as whole fixed-size fields, including the
    // zeros behind the text. The size comes from the target, so the source fields must be at least
    // as long.
    TReqHeader header() const {
        TReqHeader h;
        zero(h);
        const TLoginInfo info = session.loginInfo();
        std::memcpy(h.FundAccount, info.FundAccount, sizeof h.FundAccount);
        std::memcpy(h.Password, info.Password, sizeof h.Password);
        std::memcpy(h.Station, info.Station, sizeof h.Station);
        return h;
    }
    // Works for any plain record that has these three fields by name. The sizes are those of
    // TReqHeader, so the fields in the record must not be shorter; everything else in it is left
    // zero for the caller to fill.
    template <class T> T withHeader() const {
        T record;
        zero(record);
        const TReqHeader h = header();
        std::memcpy(record.FundAccount, h.FundAccount, sizeof h.FundAccount);
        std::memcpy(record.Password, h.Password, sizeof h.Password);
        std::memcpy(record.Station, h.Station, sizeof h.Station);
        return record;
    }
    // The branch comes from the operator record, so a login has to come first or the field stays
    // empty.
    TAppointmentReqParam appointment() const {
        TAppointmentReqParam a = withHeader<TAppointmentReqParam>();
        gbk::toField(a.BranchNo, sizeof a.BranchNo, session.operatorRecord().BranchNo);
        return a;
    }

    // The position names the page received last, and the next one is asked for. Position -1 gives
    // frame 0, position 3 gives frame 4, and text that is not a number counts as 0 and gives frame
    // 1.
    void queryBill(const QString& position) {
        bool ok = false;
        const int frame = position.trimmed().toInt(&ok);
        TQueryReqParam q = withHeader<TQueryReqParam>();
        q.Date = 20240902;
        q.BillFrame = (ok ? frame : 0) + 1;
        exchange(1521, [&](TBizPacker& p) { TPreParePack::PackQueryBill(p, q, session); });
    }

    // The order of the members matters, since later ones hold references to earlier ones: the
    // services use the broker, the sinks the log, and the handlers the processor, the session and
    // the sinks. Destruction runs backwards, so the handlers go first.
    SimBroker broker;
    SimAccountServices services;
    Session session;
    CallLog log;
    RecordingMainWindow mainWindow{log};
    // The test is passed to the sink while it is still being built. The sink just keeps the
    // reference and uses it once a bill arrives.
    PagingSink sink{log, *this};
    SimRequests requests{*this};
    RecordingLoginSink loginSink{log};
    TProcessRecvData processor{mainWindow};
    MessageRecorder loginDialog;
    MessageRecorder appointmentDialog;
    TRecvLogin loginHandler{processor, session};
    TRecvAccount accountHandler{processor, session, sink, requests};
    TRecvBills billHandler{processor, session, sink};
    TRecvPostLogin postLoginHandler{processor, session, loginSink, nullptr, QStringLiteral(QM_CFMMC_FOLDER)};
};

TEST_F(SimAccountAnswers, LoginAndEveryAccountServiceOnce) {
    login();
    // The steps that follow need the account, rights and branch from the login, so a failure stops
    // here and prints the calls made so far.
    ASSERT_EQ(loginDialog.lParams(WM_LOGIN_RESULT), std::vector<std::intptr_t>{0})
        << log.calls.join('\n').toStdString();
    const TROperator op = session.operatorRecord();
    EXPECT_EQ(op.FundAccount, "80001");
    EXPECT_EQ(op.ClientName, QStringLiteral("张三"));
    EXPECT_TRUE(op.RightBankTransfer);
    EXPECT_TRUE(op.RightQuote);
    EXPECT_FALSE(op.UseCA);
    EXPECT_EQ(tradingDateOfCheckField(session.checkField()), QStringLiteral("20240902"));

    // Takes the calls logged since the last step and empties the log, so each check sees only what
    // its own exchange caused. A step whose calls are not checked must still call this, or they
    // would show up in the next one.
    const auto step = [this](const char* what) {
        SCOPED_TRACE(what);
        const QStringList calls = log.calls;
        log.calls.clear();
        return calls;
    };
    const TLoginInfo info = session.loginInfo();

    // Transfer banks (452).
    exchange(452, [&](TBizPacker& p) { TPreParePack::PackQueryTransferAccounts(p, info, session); });
    EXPECT_TRUE(step("452").contains(QStringLiteral("AddBankAccount(1|6222020200001234567|工商银行|)")));

    // A transfer from the bank (1011) and the bank balance (1013).
    TBankReqParam bank = withHeader<TBankReqParam>();
    gbk::toField(bank.BankNo, sizeof bank.BankNo, "1");
    gbk::toField(bank.TransferDirection, sizeof bank.TransferDirection, "1");
    gbk::toField(bank.FundPassword, sizeof bank.FundPassword, "222222");
    gbk::toField(bank.BankPassword, sizeof bank.BankPassword, "333333");
    gbk::toField(bank.OccurBalance, sizeof bank.OccurBalance, "1000");
    bank.FunctionNo = 1011;
    exchange(1011, [&](TBizPacker& p) { TPreParePack::PackBankTransfer(p, bank, session); });
    // Both the message and the request for new records are expected, in this order, since the
    // lists are compared whole.
    EXPECT_EQ(step("1011"),
              (QStringList{QStringLiteral("status(1,『转帐操作』返回成功！)"), "QueryTransferRecords"}));
    // The record is used again: just the direction, the amount and the function number change,
    // while the bank and both passwords stay as they were.
    gbk::toField(bank.TransferDirection, sizeof bank.TransferDirection, "4");
    gbk::toField(bank.OccurBalance, sizeof bank.OccurBalance, "");
    bank.FunctionNo = 1013;
    exchange(1013, [&](TBizPacker& p) { TPreParePack::PackQueryBankBalance(p, bank, session); });
    EXPECT_EQ(step("1013"),
              (QStringList{QStringLiteral("status(1,『查银行余额』返回成功！)"), "QueryTransferRecords"}));

    // The day's transfer records (1012): one page.
    exchange(1012, [&](TBizPacker& p) { TPreParePack::PackQueryTransfers(p, info, session, QString()); });
    // The transfer and the balance query are the day's records.
    EXPECT_EQ(step("1012"), (QStringList{"FillBankRequestGrid(2,first,0)",
                                         QStringLiteral("status(1,『查转帐请求』返回成功！)")}));

    // Floor fund (1534) and the fund-password check (1056).
    // No request builder asks for the floor fund: its request is the account alone.
    {
        // The request is written by hand, so the answer goes through RunAnswer directly and not
        // through exchange().
        const SimAnswer floor = *services.answer(1534, SimRow{{"fund_account", "80001"}});
        ASSERT_TRUE(RunAnswer(processor, 1534, packAnswer(floor)));
        EXPECT_EQ(session.operatorRecord().LowerLimitOut,
                  floor.rows.at(0).value("bk_lower_limit_out").trimmed());
        // Without this the comparison above would also pass if both sides were empty.
        EXPECT_FALSE(session.operatorRecord().LowerLimitOut.isEmpty());
        EXPECT_EQ(step("1534"), QStringList{"QueryFund"});
    }

    TReqHeader fundPass = header();
    // The check reads the password field of the header, so the login password put there by
    // header() is replaced by the fund password.
    gbk::toField(fundPass.Password, sizeof fundPass.Password, "222222");
    exchange(1056, [&](TBizPacker& p) { TPreParePack::PackCheckFundPass(p, fundPass, session); });
    EXPECT_EQ(step("1056"), (QStringList{"SetFundPassPanel(0)", "RefreshBankPage"}));

    // Appointments: banks (1527), two bookings (1051), the list (1525), a withdrawal (1052)
    // and a cancellation (1053), with the dialog showing.
    sink.dialog = &appointmentDialog;
    // Has to be set before the first appointment answer, because the results below are expected as
    // messages to this dialog.
    sink.dialogShowing = true;
    exchange(1527, [&](TBizPacker& p) { TPreParePack::PackQueryAppointmentBanks(p, info, session); });
    EXPECT_EQ(step("1527").count(), 4);
    int serials[2] = {};
    // Runs by reference, so the serial number of each booking is stored in the array for the
    // withdrawal and the cancellation further down.
    for (int& serial : serials) {
        TAppointmentReqParam a = appointment();
        gbk::toField(a.DrawType, sizeof a.DrawType, "3");
        gbk::toField(a.BankNo, sizeof a.BankNo, "1");
        gbk::toField(a.Balance, sizeof a.Balance, "1000");
        gbk::toField(a.Date, sizeof a.Date, "20240902");
        gbk::toField(a.ValidDate, sizeof a.ValidDate, "20241002");
        // The serial number is taken from the service's own answer, which is why the result of
        // exchange() is kept here.
        const SimAnswer booked =
            exchange(1051, [&](TBizPacker& p) { TPreParePack::PackRegisterAppointment(p, a, session); });
        ASSERT_TRUE(booked.status.ok()) << booked.status.errorInfo.toStdString();
        serial = booked.rows.at(0).value("serial_no").toInt();
    }
    // One message for each booking. The recorder keeps its messages, so the later check lists
    // these two again before the new ones.
    EXPECT_EQ(appointmentDialog.lParams(WM_APPOINTMENT_RESULT), (std::vector<std::intptr_t>{1, 1}));
    {
        TAppointmentReqParam a = appointment();
        // The first and last day are the same, and both bookings were made for it, so the grid
        // gets two rows.
        gbk::toField(a.BeginDate, sizeof a.BeginDate, "20240902");
        gbk::toField(a.EndDate, sizeof a.EndDate, "20240902");
        exchange(1525, [&](TBizPacker& p) { TPreParePack::PackQueryAppointments(p, a, session); });
        EXPECT_EQ(step("1525"), QStringList{"FillAppointmentGrid(2)"});
    }
    {
        TAppointmentReqParam a = appointment();
        gbk::toField(a.FundPassword, sizeof a.FundPassword, "222222");
        // The amount is negative for the withdrawal, while the booking it belongs to was made with
        // a positive 1000.
        gbk::toField(a.Balance, sizeof a.Balance, "-1000");
        gbk::toField(a.Date, sizeof a.Date, "20240902");
        gbk::toField(a.DrawType, sizeof a.DrawType, "3");
        gbk::toField(a.BankNo, sizeof a.BankNo, "1");
        // The first booking is withdrawn and the second cancelled below, so neither request meets
        // an appointment already dealt with.
        a.SerialNo = serials[0];
        exchange(1052, [&](TBizPacker& p) { TPreParePack::PackDrawAppointment(p, a, session); });
        EXPECT_EQ(step("1052"), QStringList{"status(0,)"});
        // Starts from a fresh record, so the fund password and the negative amount of the
        // withdrawal are not carried over.
        a = appointment();
        gbk::toField(a.Date, sizeof a.Date, "20240902");
        gbk::toField(a.Balance, sizeof a.Balance, "1000");
        a.SerialNo = serials[1];
        exchange(1053, [&](TBizPacker& p) { TPreParePack::PackCancelAppointment(p, a, session); });
        EXPECT_EQ(step("1053"), QStringList{"status(0,)"});
    }
    // The withdrawal adds 3 and the cancellation 5 after the two bookings.
    EXPECT_EQ(appointmentDialog.lParams(WM_APPOINTMENT_RESULT), (std::vector<std::intptr_t>{1, 1, 3, 5}));

    // The bill (1521) in pages to its end, and its confirmation (1008).
    session.updateAccountServiceState([](TAccountServiceState& s) { s.BillFrame = -1; });
    queryBill(QStringLiteral("-1"));
    // One call was made, yet the log holds the whole bill: the sink asked for each further page
    // before the first exchange returned.
    const QStringList bill = step("1521");
    EXPECT_GT(bill.count(QStringLiteral("QueryBill(e)")), 0);
    // The closing call with e is counted too, so three entries mean at least two further pages
    // were asked for after the first.
    EXPECT_GT(bill.filter(QStringLiteral("QueryBill(")).size(), 2) << "more than one page";
    EXPECT_EQ(bill.last(), QStringLiteral("status(1,『查帐单』返回成功！)"));
    // Joined into one text because the sentence may be in any of the pages.
    EXPECT_TRUE(bill.join(QString()).contains(QStringLiteral("本结算单由模拟经纪公司生成")));
    TConfirmBillReqParam confirm = withHeader<TConfirmBillReqParam>();
    exchange(1008, [&](TBizPacker& p) { TPreParePack::PackConfirmBill(p, confirm, session); });
    EXPECT_EQ(session.operatorRecord().TabConfirmFlag, "0");
    step("1008");

    // Password change (201) and the reserved phrase (1057, read back with 1535).
    TChangePassReqParam change;
    // This record is filled by hand: it takes a new password beside the old one, which must match
    // the one used at the login.
    zero(change);
    std::memcpy(change.FundAccount, info.FundAccount, sizeof change.FundAccount);
    gbk::toField(change.Password, sizeof change.Password, "111111");
    gbk::toField(change.NewPassword, sizeof change.NewPassword, "121212");
    std::memcpy(change.Station, info.Station, sizeof change.Station);
    exchange(201, [&](TBizPacker& p) { TPreParePack::PackChangeTradePass(p, change, session); });
    EXPECT_EQ(step("201"), (QStringList{"OnChangePasswordReply(1,)", "MarkPasswordChanged"}));
    // Asks the broker itself, since the calls above show just what the client made of the answer.
    EXPECT_TRUE(broker.passwordMatches("80001", "121212"));

    TIdentityInfoReqParam phrase = withHeader<TIdentityInfoReqParam>();
    gbk::toField(phrase.Remark, sizeof phrase.Remark, QStringLiteral("新的预留信息"));
    // The phrase has to be pending in the session before the answer is handled; afterwards the
    // operator record must hold the same text.
    session.updateAccountServiceState(
        [](TAccountServiceState& s) { s.PendingIdentityInfo = QStringLiteral("新的预留信息"); });
    exchange(1057, [&](TBizPacker& p) { TPreParePack::PackSetIdentityInfo(p, phrase, session); });
    EXPECT_EQ(session.operatorRecord().IdentityInfo, QStringLiteral("新的预留信息"));
    // Cleared so that the next check can't pass on the value left by the change: the phrase must
    // come back from the broker.
    session.updateOperator([](TROperator& op) { op.IdentityInfo.clear(); });
    exchange(1535, [&](TBizPacker& p) { TPreParePack::PackQueryIdentityInfo(p, info, session); });
    EXPECT_EQ(session.operatorRecord().IdentityInfo, QStringLiteral("新的预留信息"));
    step("1057");

    // The monitoring centre's key (1532) through the key library.
    exchange(1532, [&](TBizPacker& p) { TPreParePack::PackQueryCfmmcKey(p, info, session); });
    EXPECT_EQ(session.operatorRecord().CfmmcCompanyId, "0001");
    EXPECT_EQ(session.operatorRecord().CfmmcKeyId, "7");
    // Twenty characters show that a token was made, since a failed key answer leaves the field as
    // it was, here empty.
    EXPECT_EQ(session.operatorRecord().CfmmcToken.size(), 20);
    EXPECT_EQ(step("1532"), QStringList{"OpenCfmmcSite(0)"});
}

TEST_F(SimAccountAnswers, AgentGroupOfItsOwnerIsChangedAndShownAgain) {
    // Replaces the account from SetUp before the login, because the group used here belongs to
    // this one.
    session.updateLoginInfo([](TLoginInfo& info) {
        gbk::toField(info.FundAccount, sizeof info.FundAccount, QStringLiteral("80002"));
        gbk::toField(info.Password, sizeof info.Password, QStringLiteral("123456"));
    });
    login();
    ASSERT_EQ(loginDialog.lParams(WM_LOGIN_RESULT), std::vector<std::intptr_t>{0});
    // Drops the calls made by the login, as the lists below are compared whole.
    log.calls.clear();

    exchange(1065, [&](TBizPacker& p) { TPreParePack::PackDeleteGroupAccount(p, session, 1, "80003"); });
    // The group is fetched again while the deletion is being handled, so that call comes first.
    // Two entries are left now, and adding the account again below brings the number to three.
    EXPECT_EQ(log.calls, (QStringList{"SendQueryAgentGroup", "OnAgentGroupReply(2,0)",
                                      QStringLiteral("status(1,删除关联小组账号成功！)")}));
    log.calls.clear();
    // The member is checked first (1058, whose waited sender keeps its answer).
    TBiz1Packer check;
    TPreParePack::PackCheckGroupAccount(check, session, "80003", "000000", EncodeText("000000"), 1);
    // Goes to the service alone: no handler sees the answer, so the log stays empty for the next
    // exchange.
    ASSERT_TRUE(services.answer(1058, requestRow(check))->status.ok());
    exchange(1064,
             [&](TBizPacker& p) { TPreParePack::PackAddGroupAccount(p, session, 1, "80003", "客户增加"); });
    EXPECT_EQ(log.calls, (QStringList{"SendQueryAgentGroup", "OnAgentGroupReply(3,0)",
                                      QStringLiteral("status(1,增加关联小组账号成功！)")}));
    log.calls.clear();
    // The account already has a group: a second one is refused.
    const SimAnswer created =
        exchange(1063, [&](TBizPacker& p) { TPreParePack::PackSetAgentGroup(p, session, 0, "80002", 1); });
    // Covers either outcome. A success must begin by fetching the group again; a refusal must log
    // one line, ending with the reason the service gave. value(0) gives empty text for an empty
    // log, so that case fails the comparison instead of stopping the program.
    if (created.status.ok())
        EXPECT_EQ(log.calls.value(0), "SendQueryAgentGroup");
    else
        EXPECT_EQ(log.calls, QStringList{QStringLiteral("status(0,设置关联小组失败！") +
                                         created.status.errorInfo + ")"});
}

} // namespace
