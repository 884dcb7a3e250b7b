// Every account service of the client once against simbroker, through the bus clients, the
// answer thread and the handlers: transfers and their records, bank balance, the bill in
// pages and its confirmation, appointments, a history page chain, agent groups, the
// password change and the fund-password check.

#include "ClientAgainstSimbroker.h"

#include "foundation/Cl_crypt32.h"

#include <QSet>

namespace {

// Adds to the shared fixture a checked login and builders for the request records. The tests tell
// two kinds of sends apart: Answered means the reply was waited for inside the call, while Sent
// means the answer arrives later and must be pumped for.
class ClientAccountServices : public ClientAgainstSimbroker {
protected:
    // The base SetUp calls this when it creates the server, so the shorter pages and longer
    // history are in place before any test body runs.
    sim::SimConfig config() const override {
        sim::SimConfig c = sim::SimConfig::loadDefault();
        c.server.billPageLines = 12; // the day's bill comes in pages, its last page plain
        c.server.historyDays = 12;   // history longer than one page of 50
        return c;
    }
    // An Answered status only says that a reply came; the 0 posted to the login dialog says the
    // account was accepted. A failed ASSERT leaves just this helper, which is why callers wrap it
    // in ASSERT_NO_FATAL_FAILURE.
    void loginAs(const QString& account, const QString& password) {
        const TSendResult r = login(account, password);
        ASSERT_EQ(r.Status, TSendStatus::Answered) << r.Text.toStdString();
        ASSERT_EQ(loginDialog.lParams(WM_LOGIN_RESULT), std::vector<std::intptr_t>{0})
            << session.loginError().toStdString();
    }
    // The stored balance is cleared first, otherwise the wait would be met at once by the value of
    // an earlier query. If no answer comes in time the expectation fails and the empty text
    // converts to 0.
    double fetchBalance() {
        session.updateOperator([](TROperator& op) { op.FetchBalance.clear(); });
        EXPECT_EQ(trade->SendQueryFund(query()).Status, TSendStatus::Sent);
        EXPECT_TRUE(pumpUntil([&] { return !session.operatorRecord().FetchBalance.isEmpty(); }));
        return session.operatorRecord().FetchBalance.toDouble();
    }
    // Fills in both passwords correctly, so a test of a refusal has to spoil one field itself.
    // Direction "1" with "1000" raises the funds by 1000 in the transfer test; the bank balance
    // query passes "4" and an empty amount.
    TBankReqParam bank(const char* direction, const char* amount, int functionNo) const {
        TBankReqParam b = headed<TBankReqParam>();
        setFieldText(b.BankNo, QStringLiteral("1"));
        setFieldText(b.TransferDirection, QString::fromLatin1(direction));
        setFieldText(b.FundPassword, QStringLiteral("222222"));
        setFieldText(b.BankPassword, QStringLiteral("333333"));
        setFieldText(b.OccurBalance, QString::fromLatin1(amount));
        setFieldText(b.BranchNo, session.operatorRecord().BranchNo);
        b.FunctionNo = functionNo;
        return b;
    }
    // Holds only what booking, listing, drawing and cancelling share. Each caller adds its own
    // dates, amount and, for a draw or cancel, the serial number.
    TAppointmentReqParam appointment() const {
        TAppointmentReqParam a = headed<TAppointmentReqParam>();
        const TLoginInfo info = session.loginInfo();
        std::memcpy(a.Station, info.Station, sizeof a.Station);
        setFieldText(a.BranchNo, session.operatorRecord().BranchNo);
        return a;
    }
    // The line the window records for a success. The text comes from the reply processor, so only
    // the leading 1 is fixed here; refusals are recorded with 0 and their reason.
    QString statusOk(int funcNo) const {
        return QStringLiteral("status(1,") + replies.SuccessText(funcNo) + u')';
    }
};

TEST_F(ClientAccountServices, TransferChangesTheFundsAndShowsInTheRecords) {
    ASSERT_NO_FATAL_FAILURE(loginAs(QStringLiteral("80001"), QStringLiteral("111111")));
    // The banks the transfer page offers.
    ASSERT_EQ(trade->SendQueryTransferAccounts(session.loginInfo()).Status, TSendStatus::Sent);
    ASSERT_TRUE(waitLog(QStringLiteral("AddBankAccount(1|6222020200001234567|工商银行|)")))
        << log.calls.join('\n').toStdString();
    // The baseline for both balance checks below, taken before any money moves.
    const double before = fetchBalance();

    ASSERT_EQ(trade->SendBankTransfer(bank("1", "1000", 1011)).Status, TSendStatus::Sent);
    ASSERT_TRUE(waitStatus(statusOk(1011))) << window.calls.join('\n').toStdString();
    // The transfer asked for the day's records: one row, the first page.
    ASSERT_TRUE(waitLog(QStringLiteral("FillBankRequestGrid(1,first,0)")))
        << log.calls.join('\n').toStdString();
    // Fetched anew from the server, so this compares the account itself and not a figure the
    // client worked out.
    EXPECT_DOUBLE_EQ(fetchBalance(), before + 1000);

    // Refused transfers say why and move nothing.
    TBankReqParam wrongPassword = bank("2", "100", 1011);
    // Only the fund password differs from a valid request, so the refusal can have no other cause.
    // The next transfer has the right password and fails on its amount alone.
    setFieldText(wrongPassword.FundPassword, QStringLiteral("000001"));
    ASSERT_EQ(trade->SendBankTransfer(wrongPassword).Status, TSendStatus::Sent);
    ASSERT_TRUE(waitStatus(QStringLiteral("status(0,『转帐操作』失败：资金密码错误)")))
        << window.calls.join('\n').toStdString();
    ASSERT_EQ(trade->SendBankTransfer(bank("2", "99999999", 1011)).Status, TSendStatus::Sent);
    ASSERT_TRUE(waitStatus(QStringLiteral("status(0,『转帐操作』失败：可取资金不足)")))
        << window.calls.join('\n').toStdString();
    EXPECT_DOUBLE_EQ(fetchBalance(), before + 1000);

    // The bank balance is a record of its own.
    ASSERT_EQ(trade->SendQueryBankBalance(bank("4", "", 1013)).Status, TSendStatus::Sent);
    ASSERT_TRUE(waitStatus(statusOk(1013))) << window.calls.join('\n').toStdString();
    // The count went from 1 after the transfer to 2 now, so the two refused transfers left no
    // record.
    ASSERT_TRUE(waitLog(QStringLiteral("FillBankRequestGrid(2,first,0)")))
        << log.calls.join('\n').toStdString();

    // The fund password is checked by the server.
    TReqHeader fundPass = headerOf(headed<TQueryReqParam>());
    // The header comes with the login password, which is replaced by the fund password to be
    // checked.
    setFieldText(fundPass.Password, QStringLiteral("222222"));
    EXPECT_EQ(trade->SendCheckFundPass(fundPass).Status, TSendStatus::Answered);
    // SetFundPassPanel is then looked up without a wait, so it has to be in the log by the time
    // RefreshBankPage appears.
    EXPECT_TRUE(waitLog(QStringLiteral("RefreshBankPage")));
    EXPECT_TRUE(log.calls.contains(QStringLiteral("SetFundPassPanel(0)")));
}

TEST_F(ClientAccountServices, BillInPagesAndItsConfirmationOnce) {
    ASSERT_NO_FATAL_FAILURE(loginAs(QStringLiteral("80002"), QStringLiteral("123456")));
    // This account starts with its bill unconfirmed, shown by "1"; the confirmation further down
    // must turn it to "0".
    EXPECT_EQ(session.operatorRecord().TabConfirmFlag, QStringLiteral("1"));

    // Both bills in this test start from -1, so the frame reached by the day's bill does not carry
    // over into the month's.
    session.updateAccountServiceState([](TAccountServiceState& s) { s.BillFrame = -1; });
    TQueryReqParam q = query();
    q.Date = session.tradingDate().toInt();
    q.BillFrame = 0;
    // Sent through the fixture's queryBill and not directly, because that keeps the request in
    // lastBill. The sink's hook copies it to ask for the following page: when frame 0 arrives it
    // sends the same request with frame 1, until the position is "e".
    ASSERT_EQ(queryBill(q).Status, TSendStatus::Sent);
    ASSERT_TRUE(waitLog(QStringLiteral("QueryBill(e)"))) << log.calls.join('\n').toStdString();
    EXPECT_TRUE(waitStatus(statusOk(1521)));
    // Several paged answers, then the plain last one.
    EXPECT_GT(server->control().requestsOf(1521).size(), 1u);
    // The pages are joined before the search, since the sentence may stand on any of them.
    const QString bill = log.calls.filter(QStringLiteral("AppendBillText(")).join(QString());
    EXPECT_TRUE(bill.contains(QStringLiteral("本结算单由模拟经纪公司生成"))) << bill.toStdString();

    // Opening waits for the confirmation.
    const TEntrustReqParam open = order(QStringLiteral("rb2410"), QStringLiteral("1"), QStringLiteral("1"),
                                        QStringLiteral("3384"), QStringLiteral("1"));
    // placeOrder gives -1 when the hint line reports no order number. The same order is sent again
    // after the confirmation and must then get one, so the bill is the only difference.
    EXPECT_EQ(placeOrder(open), -1);
    EXPECT_TRUE(window.lastCall(QStringLiteral("hint(")).contains(QStringLiteral("结算帐单尚未确认")));

    const TConfirmBillReqParam confirm = headed<TConfirmBillReqParam>();
    EXPECT_EQ(trade->SendConfirmBill(confirm).Status, TSendStatus::Answered);
    EXPECT_EQ(session.operatorRecord().TabConfirmFlag, QStringLiteral("0"));
    EXPECT_GT(placeOrder(open), 0);

    // The second confirmation is refused as already confirmed, which the client takes as done.
    const TSendResult again = trade->SendConfirmBill(confirm);
    // The call is Answered although the server refused: the refusal shows in AnswerStatus, and the
    // flag must stay "0" in spite of it.
    EXPECT_EQ(again.Status, TSendStatus::Answered);
    EXPECT_NE(again.AnswerStatus, 0);
    EXPECT_EQ(session.operatorRecord().TabConfirmFlag, QStringLiteral("0"));
    // Both confirmations reached the server, so the second result is its own answer and not a
    // shortcut in the client.
    EXPECT_EQ(server->control().requestsOf(1008).size(), 2u);

    // The month's bill, asked and paged as a month.
    log.calls.clear();
    // The journal keeps the requests of the day's bill, so their number marks where the month's
    // begin.
    const std::size_t asked = server->control().requestsOf(1521).size();
    TQueryReqParam month = query();
    month.BillMonthly = 1;
    // Any day names its month: the trading date lies in September 2024, and the requests checked
    // below span 20240901 to 20240930.
    month.Date = session.tradingDate().toInt();
    month.BillFrame = 1;
    session.updateAccountServiceState([](TAccountServiceState& s) { s.BillFrame = -1; });
    ASSERT_EQ(queryBill(month).Status, TSendStatus::Sent);
    // The log was emptied beforehand; otherwise the end line of the day's bill would satisfy this
    // wait immediately.
    ASSERT_TRUE(waitLog(QStringLiteral("QueryBill(e)"))) << log.calls.join('\n').toStdString();
    const auto requests = server->control().requestsOf(1521);
    ASSERT_GT(requests.size(), asked);
    // Covers the first request and those the page hook sent after it, so a follow-up that lost the
    // month setting would show. The assertion above keeps the loop from passing with nothing to
    // check.
    for (std::size_t i = asked; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].field(QStringLiteral("begin_date")), QStringLiteral("20240901"));
        EXPECT_EQ(requests[i].field(QStringLiteral("end_date")), QStringLiteral("20240930"));
    }
    EXPECT_GT(log.count(QStringLiteral("AppendBillText(")), 1);
}

TEST_F(ClientAccountServices, AppointmentBookedListedDrawnAndCancelled) {
    ASSERT_NO_FATAL_FAILURE(loginAs(QStringLiteral("80001"), QStringLiteral("111111")));
    // Stands in for the open appointment dialog; the sink must have both the pointer and the
    // showing flag set before the first booking is sent.
    MessageRecorder appointmentDialog;
    accountSink.dialog = &appointmentDialog;
    accountSink.dialogShowing = true;
    const QString date = session.tradingDate();

    // Two equal bookings, so that one can be drawn and the other cancelled.
    for (int i = 0; i < 2; ++i) {
        TAppointmentReqParam a = appointment();
        setFieldText(a.DrawType, QStringLiteral("3"));
        setFieldText(a.BankNo, QStringLiteral("1"));
        setFieldText(a.Balance, QStringLiteral("1000"));
        setFieldText(a.Date, date);
        setFieldText(a.ValidDate, QStringLiteral("20241002"));
        ASSERT_EQ(trade->SendRegisterAppointment(a).Status, TSendStatus::Sent);
    }
    // The condition delivers the waiting messages itself on each round before it counts them.
    ASSERT_TRUE(pumpUntil([&] {
        MessageRecorder::deliver();
        return appointmentDialog.lParams(WM_APPOINTMENT_RESULT).size() == 2;
    }));
    EXPECT_EQ(appointmentDialog.lParams(WM_APPOINTMENT_RESULT), (std::vector<std::intptr_t>{1, 1}));

    TAppointmentReqParam list = appointment();
    // Begin and end are the same day, so the list must hold exactly the two bookings made above.
    setFieldText(list.BeginDate, date);
    setFieldText(list.EndDate, date);
    ASSERT_EQ(trade->SendQueryAppointments(list).Status, TSendStatus::Sent);
    ASSERT_TRUE(waitLog(QStringLiteral("FillAppointmentGrid(2)"))) << log.calls.join('\n').toStdString();
    const auto booked = server->control().requestsOf(1051);
    ASSERT_EQ(booked.size(), 2u);

    // The serial numbers as the server gave them, in booking order.
    std::vector<int> serials;
    // The test does not get the serials from the answers, so it probes 1 to 999 for those with a
    // status. Going upwards puts the earlier booking first, and the size check afterwards protects
    // the two index accesses below.
    for (int serial = 1; serial < 1000 && serials.size() < 2; ++serial)
        if (!server->services().appointments().status(QStringLiteral("80001"), serial).isEmpty())
            serials.push_back(serial);
    ASSERT_EQ(serials.size(), 2u);

    TAppointmentReqParam draw = appointment();
    setFieldText(draw.FundPassword, QStringLiteral("222222"));
    // The draw carries a negative amount and the fund password; the cancellation below sends a
    // positive amount and no fund password.
    setFieldText(draw.Balance, QStringLiteral("-1000"));
    setFieldText(draw.Date, date);
    setFieldText(draw.DrawType, QStringLiteral("3"));
    setFieldText(draw.BankNo, QStringLiteral("1"));
    draw.SerialNo = serials[0];
    ASSERT_EQ(trade->SendDrawAppointment(draw).Status, TSendStatus::Sent);
    TAppointmentReqParam cancel = appointment();
    setFieldText(cancel.Date, date);
    setFieldText(cancel.Balance, QStringLiteral("1000"));
    cancel.SerialNo = serials[1];
    ASSERT_EQ(trade->SendCancelAppointment(cancel).Status, TSendStatus::Sent);
    // The count is cumulative: two results from the bookings plus one each for the draw and the
    // cancellation.
    ASSERT_TRUE(pumpUntil([&] {
        MessageRecorder::deliver();
        return appointmentDialog.lParams(WM_APPOINTMENT_RESULT).size() == 4;
    })) << window.calls.join('\n').toStdString();
    // The order is checked as well: 1 for each booking, then 3 for the draw and 5 for the
    // cancellation, as they were sent.
    EXPECT_EQ(appointmentDialog.lParams(WM_APPOINTMENT_RESULT), (std::vector<std::intptr_t>{1, 1, 3, 5}));
}

TEST_F(ClientAccountServices, HistoryPagesAreChainedToTheEnd) {
    ASSERT_NO_FATAL_FAILURE(loginAs(QStringLiteral("80001"), QStringLiteral("111111")));
    // The server's own history is the reference. Its range has to match the Date and EndDate of
    // the queries below, or the totals would differ.
    const auto days = server->services().history().days(QStringLiteral("80001"), QStringLiteral("20240801"),
                                                        QStringLiteral("20240901"));
    ASSERT_FALSE(days.empty());
    window.historyShowing = true; // the history dialog receives the rows
    // Ties each query function to the grid its rows must land in; the expected totals are summed
    // from the server's days just below.
    struct Case {
        int funcNo;
        int grid;
        std::size_t expected;
    } cases[] = {{1505, GridFill::HisEntrust, 0}, {1507, GridFill::HisBusiness, 0}};
    for (const auto& d : days) {
        cases[0].expected += d.orders.size();
        cases[1].expected += d.deals.size();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.funcNo);
        // Guards the test itself: with 50 rows or fewer there would be no second page to chain.
        ASSERT_GT(c.expected, 50u) << "more than one page";
        // Keeps distinct row positions, so a row delivered twice does not make up for one that was
        // skipped.
        QSet<QString> seen;
        QString cursor;
        int pages = 0;
        for (;;) {
            TQueryReqParam q = query();
            q.Date = 20240801;
            q.EndDate = 20240901;
            setFieldText(q.PositionStr, cursor);
            // Taken before the send, so the wait below ends on a new fill and not on the previous
            // page.
            const std::size_t fills = window.fills.size();
            ASSERT_TRUE(
                (c.funcNo == 1505 ? trade->SendQueryHisEntrust(q) : trade->SendQueryHisBusiness(q)).Ok());
            ASSERT_TRUE(pumpUntil([&] { return window.fills.size() > fills; }));
            const ClientTradeWindow::Fill& fill = window.fills.back();
            // The latest fill must belong to this query's grid, otherwise rows of another answer
            // would be counted.
            ASSERT_EQ(fill.dispatchNo, c.grid);
            ++pages;
            for (const auto& row : fill.rows)
                seen << row.value(QStringLiteral("position_str"));
            // A short page is the last. 120 rows would come as 50, 50 and 20; exactly 100 would
            // end with an empty third page, and leaving here keeps back() from being called on it.
            if (fill.rows.size() < 50)
                break;
            // The last row's position is where the next page starts. The limit of 100 pages ends
            // the loop if that position never moves on.
            cursor = fill.rows.back().value(QStringLiteral("position_str"));
            ASSERT_LT(pages, 100);
        }
        EXPECT_EQ(std::size_t(seen.size()), c.expected);
        EXPECT_GT(pages, 1);
    }
}

TEST_F(ClientAccountServices, AgentGroupCreatedWithAMemberCheckedAddedAndRemoved) {
    ASSERT_NO_FATAL_FAILURE(loginAs(QStringLiteral("80001"), QStringLiteral("111111")));
    ASSERT_EQ(trade->SendSetAgentGroup(0, QStringLiteral("80001"), 1).Status, TSendStatus::Sent);
    // The log is not cleared in this test, so the replies are counted up to 1, 2 and 3, and each
    // new one is read by its index.
    ASSERT_TRUE(pumpUntil([&] { return log.count(QStringLiteral("OnAgentGroupReply(")) == 1; }))
        << window.calls.join('\n').toStdString() << log.calls.join('\n').toStdString();
    EXPECT_EQ(log.calls.filter(QStringLiteral("OnAgentGroupReply(")).value(0),
              QStringLiteral("OnAgentGroupReply(1,0)"));
    // The handler read the group back with a waited request of its own.
    EXPECT_EQ(server->control().requestsOf(1017).size(), 1u);

    // The member's password is checked before it is added; a wrong one is refused.
    const sim::SimAnswer groups = server->services().agentGroups().query(
        sim::SimRow{{QStringLiteral("fund_account"), QStringLiteral("80001")}});
    ASSERT_FALSE(groups.rows.empty());
    // Text that is not a number converts to 0, which the next check rejects before the number is
    // used in requests.
    const int groupNo = groups.rows.front().value(QStringLiteral("combine_no")).toInt();
    ASSERT_GT(groupNo, 0);
    // Returns the verdict directly, so nothing is pumped. The password goes in both plain and
    // encoded form, and the two must be changed together.
    EXPECT_FALSE(trade->SendCheckGroupAccount(QStringLiteral("80003"), QStringLiteral("999999"),
                                              EncodeText(QStringLiteral("999999")), groupNo));
    EXPECT_TRUE(trade->SendCheckGroupAccount(QStringLiteral("80003"), QStringLiteral("000000"),
                                             EncodeText(QStringLiteral("000000")), groupNo));

    ASSERT_EQ(trade->SendAddGroupAccount(groupNo, QStringLiteral("80003"), QStringLiteral("客户增加")).Status,
              TSendStatus::Sent);
    ASSERT_TRUE(pumpUntil([&] { return log.count(QStringLiteral("OnAgentGroupReply(")) == 2; }));
    EXPECT_EQ(log.calls.filter(QStringLiteral("OnAgentGroupReply(")).value(1),
              QStringLiteral("OnAgentGroupReply(2,0)"));
    // Removes the member just added, using the group number read from the server.
    ASSERT_EQ(trade->SendDeleteGroupAccount(groupNo, QStringLiteral("80003")).Status, TSendStatus::Sent);
    ASSERT_TRUE(pumpUntil([&] { return log.count(QStringLiteral("OnAgentGroupReply(")) == 3; }));
    EXPECT_EQ(log.calls.filter(QStringLiteral("OnAgentGroupReply(")).value(2),
              QStringLiteral("OnAgentGroupReply(1,0)"));
}

TEST_F(ClientAccountServices, ReservedPhraseIsSetAndReadBack) {
    ASSERT_NO_FATAL_FAILURE(loginAs(QStringLiteral("80001"), QStringLiteral("111111")));
    const QString phrase = QStringLiteral("新的预留信息");
    TIdentityInfoReqParam set = headed<TIdentityInfoReqParam>();
    setFieldText(set.Remark, phrase);
    // Stored before the request goes out, because the operator record is compared right after the
    // call with no further wait.
    session.updateAccountServiceState([&](TAccountServiceState& s) { s.PendingIdentityInfo = phrase; });
    EXPECT_EQ(trade->SendSetIdentityInfo(set).Status, TSendStatus::Answered);
    EXPECT_EQ(session.operatorRecord().IdentityInfo, phrase);

    // Emptied so that the phrase can only come back from the server's answer. Unlike the setting,
    // this query is merely Sent and has to be pumped for.
    session.updateOperator([](TROperator& op) { op.IdentityInfo.clear(); });
    ASSERT_EQ(trade->SendQueryIdentityInfo(session.loginInfo()).Status, TSendStatus::Sent);
    EXPECT_TRUE(pumpUntil([&] { return session.operatorRecord().IdentityInfo == phrase; }));
}

TEST_F(ClientAccountServices, ChangedPasswordIsTheOneTheNextLoginNeeds) {
    ASSERT_NO_FATAL_FAILURE(loginAs(QStringLiteral("80003"), QStringLiteral("000000")));
    // Starts from zeros, so the account, station and both passwords have to be filled in one by
    // one.
    TChangePassReqParam change = zeroRecord<TChangePassReqParam>();
    const TLoginInfo info = session.loginInfo();
    std::memcpy(change.FundAccount, info.FundAccount, sizeof change.FundAccount);
    std::memcpy(change.Station, info.Station, sizeof change.Station);
    setFieldText(change.Password, QStringLiteral("000000"));
    setFieldText(change.NewPassword, QStringLiteral("135790"));
    EXPECT_EQ(trade->SendChangeTradePass(change).Status, TSendStatus::Answered);
    EXPECT_TRUE(log.calls.contains(QStringLiteral("OnChangePasswordReply(1,)")))
        << log.calls.join('\n').toStdString();
    EXPECT_TRUE(log.calls.contains(QStringLiteral("MarkPasswordChanged")));

    // Uses the plain login and not loginAs, since this one must be refused. login empties the
    // dialog's messages first, so each comparison sees one result: -1 for the old password, 0 for
    // the new.
    login(QStringLiteral("80003"), QStringLiteral("000000"));
    EXPECT_EQ(loginDialog.lParams(WM_LOGIN_RESULT), std::vector<std::intptr_t>{-1});
    login(QStringLiteral("80003"), QStringLiteral("135790"));
    EXPECT_EQ(loginDialog.lParams(WM_LOGIN_RESULT), std::vector<std::intptr_t>{0});
}

} // namespace
