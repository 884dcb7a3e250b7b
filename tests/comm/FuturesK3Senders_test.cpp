// Every sender against a scripted connection: channel, function number, body version,
// waiting mode, route marker and step posting; the fetch senders and the plug-in routes.

#include "BusFakes.h"
#include "CommTestSupport.h"
#include "comm/CommRouting.h"
#include "comm/Session.h"
#include "comm/uRCTradeProc.h"
#include "foundation/BizPacket2Impl.h"

#include <gtest/gtest.h>

namespace {

// No real connect takes place: the connections are scripted and the link flags are set by hand.
// Tests switch a flag off again to reach the paths for a link that is down.
struct SenderFixture : ::testing::Test, BusClientParts {
    void SetUp() override {
        makeComm();
        // The order of these two calls fixes the indexes that tradeConn and pushConn use. Swapping
        // them would make each test look at the wrong connection.
        comm->CreateTradeConnection(); // connections[0]
        comm->CreatePushConnection();  // connections[1]
        routing.Links.SetLinkUp(0, true);
        routing.Links.SetLinkUp(1, true);
        session.updateLoginInfo([](TLoginInfo& l) {
            setFieldText(l.FundAccount, "8001");
            setFieldText(l.Password, "pw");
        });
        session.updateOperator([](TROperator& op) {
            op.FundAccount = "8001";
            op.BranchNo = "1";
            // The subscription rows of the table expect exactly this name in the login name item.
            op.PushLoginName = "8001_H_X_1";
        });
    }
    // at() throws if the connection was not created, instead of giving a bad reference.
    ScriptedConnection& tradeConn() { return *bus.connections.at(0); }
    ScriptedConnection& pushConn() { return *bus.connections.at(1); }
};

// A valid order by default, so a test changes just the part it is about, such as the price "abc"
// for the refusal while packing.
TEntrustReqParam order(const char* price = "3500", const char* amount = "1") {
    auto o = zeroRecord<TEntrustReqParam>();
    setFieldText(o.FundAccount, "8001");
    setFieldText(o.Password, "pw");
    setFieldText(o.ContractCode, "cu2501");
    setFieldText(o.EntrustBS, "1");
    setFieldText(o.FuturesDirection, "1");
    setFieldText(o.Price, price);
    setFieldText(o.Amount, amount);
    setFieldText(o.HedgeType, "0");
    setFieldText(o.ExchType, "F3");
    return o;
}

// Builds the bytes of a scripted answer. An empty body or error text leaves its item out
// altogether, so a test can also play an answer that has nothing but a status.
std::string answerMessage(int funcNo, int status, const QByteArray& body = {},
                          const std::string& error = {}) {
    MessageBuilder m(funcNo);
    m.integer(k3sdk::TagStatus, status);
    if (!body.isEmpty())
        m.raw(k3sdk::TagBody, body);
    if (!error.empty())
        m.text(k3sdk::TagErrorText, error);
    return m.bytes();
}

} // namespace

// Each row calls one sender once and checks the single message it leaves behind. A new
// asynchronous sender needs one more row here, and the loop below applies the common rules to it.
TEST_F(SenderFixture, AsynchronousSendersTable) {
    // Zeroed requests are enough, because the table checks the envelope and the body's version but
    // not the body's fields.
    const auto q = zeroRecord<TQueryReqParam>();
    const auto login = session.loginInfo();
    const auto bank = zeroRecord<TBankReqParam>();
    const auto appointment = zeroRecord<TAppointmentReqParam>();
    using Send = std::function<TSendResult(TFuturesK3Comm&)>;
    // push picks the connection, version is the body format, and step says whether the sender
    // posts one WM_LOGIN_STEP. Function 1060 shows why step belongs to the row and not to the
    // function number: the 'I' call posts a step, the 'O' call does not.
    struct Row {
        const char* name;
        Send send;
        int fn;
        bool push;
        int version;
        bool step;
        // Rows that leave the default of -1 are no subscriptions: their body is in the ordinary
        // body item and they carry no login name.
        int pushType = -1;
    };
    const Row rows[] = {
        {"QueryCurrent", [&](auto& c) { return c.SendQueryCurrent(q); }, 404, false, 1, false},
        {"QueryHisTransfer", [&](auto& c) { return c.SendQueryHisTransfer(q); }, 418, false, 1, false},
        {"QueryTransferAccounts", [&](auto& c) { return c.SendQueryTransferAccounts(login); }, 452, false, 1,
         false},
        {"CheckContract", [&](auto& c) { return c.SendCheckContract(order()); }, 1002, false, 1, false},
        {"CheckEntrustPrice", [&](auto& c) { return c.SendCheckEntrustPrice(order()); }, 1003, false, 1,
         false},
        {"Entrust", [&](auto& c) { return c.SendEntrust(order()); }, 1004, false, 1, false},
        {"Withdraw", [&](auto& c) { return c.SendWithdraw(order()); }, 1005, false, 1, false},
        {"BankTransfer", [&](auto& c) { return c.SendBankTransfer(bank); }, 1011, false, 1, false},
        {"QueryTransfers", [&](auto& c) { return c.SendQueryTransfers(login, ""); }, 1012, false, 1, false},
        {"QueryBankBalance", [&](auto& c) { return c.SendQueryBankBalance(bank); }, 1013, false, 1, false},
        {"QuerySysMsg", [&](auto& c) { return c.SendQuerySysMsg(q); }, 1016, false, 1, true},
        {"RegisterAppointment", [&](auto& c) { return c.SendRegisterAppointment(appointment); }, 1051, false,
         1, false},
        {"DrawAppointment", [&](auto& c) { return c.SendDrawAppointment(appointment); }, 1052, false, 1,
         false},
        {"CancelAppointment", [&](auto& c) { return c.SendCancelAppointment(appointment); }, 1053, false, 1,
         false},
        {"WithdrawAll", [&](auto& c) { return c.SendWithdrawAll(); }, 1059, false, 1, false},
        {"TerminalInfoIn", [&](auto& c) { return c.SendTerminalInfo('S', 'I', "5.0std_login"); }, 1060, false,
         1, true},
        {"TerminalInfoOut", [&](auto& c) { return c.SendTerminalInfo('S', 'O', "5.0Std Logout"); }, 1060,
         false, 1, false},
        {"SetAgentGroup", [&](auto& c) { return c.SendSetAgentGroup(3, "g", 1); }, 1063, false, 1, false},
        {"AddGroupAccount", [&](auto& c) { return c.SendAddGroupAccount(3, "8002", "r"); }, 1064, false, 1,
         false},
        {"DeleteGroupAccount", [&](auto& c) { return c.SendDeleteGroupAccount(3, "8002"); }, 1065, false, 1,
         false},
        {"QueryTradeCode", [&](auto& c) { return c.SendQueryTradeCode(login); }, 1500, false, 1, true},
        {"QueryHold", [&](auto& c) { return c.SendQueryHold(q); }, 1503, false, 1, false},
        {"QueryEntrust", [&](auto& c) { return c.SendQueryEntrust(q); }, 1504, false, 1, false},
        {"QueryHisEntrust", [&](auto& c) { return c.SendQueryHisEntrust(q); }, 1505, false, 1, false},
        {"QueryBusiness", [&](auto& c) { return c.SendQueryBusiness(q); }, 1506, false, 1, false},
        {"QueryHisBusiness", [&](auto& c) { return c.SendQueryHisBusiness(q); }, 1507, false, 1, false},
        {"QueryFund", [&](auto& c) { return c.SendQueryFund(q); }, 1508, false, 1, false},
        {"QueryBailInfo", [&](auto& c) { return c.SendQueryBailInfo(q); }, 1510, false, 1, false},
        {"QueryBill", [&](auto& c) { return c.SendQueryBill(q); }, 1521, false, 1, false},
        {"QueryAppointments", [&](auto& c) { return c.SendQueryAppointments(appointment); }, 1525, false, 1,
         false},
        {"QueryAppointmentBanks", [&](auto& c) { return c.SendQueryAppointmentBanks(login); }, 1527, false, 1,
         false},
        {"QueryExchangeTime", [&](auto& c) { return c.SendQueryExchangeTime(login); }, 1528, false, 1, true},
        {"QueryCfmmcKey", [&](auto& c) { return c.SendQueryCfmmcKey(login); }, 1532, false, 1, true},
        {"QueryIdentityInfo", [&](auto& c) { return c.SendQueryIdentityInfo(login); }, 1535, false, 1, true},
        {"QueryArbiContracts", [&](auto& c) { return c.SendQueryArbiContracts(q); }, 1533, false, 1, false},
        {"TerminalAuth", [&](auto& c) { return c.SendTerminalAuth("id", login); }, 719001, false, 2, false},
        {"SubscribeAccount", [&](auto& c) { return c.SendSubscribeAccount("8001", "1"); }, 620001, true, 2,
         false, 17},
        {"SubscribeAccounts",
         [&](auto& c) {
             // Each entry joins account and branch with a semicolon. Two accounts must still go
             // out as one message, since the loop allows a single new one per row.
             return c.SendSubscribeAccounts({"8001;1", "8002;1"});
         },
         620001, true, 2, false, 17},
        {"SubscribeSysMsg", [&](auto& c) { return c.SendSubscribeSysMsg("8001", "1"); }, 620001, true, 2,
         false, 19},
        {"SubscribeCondition", [&](auto& c) { return c.SendSubscribeCondition("8001", "1"); }, 620001, true,
         2, false, 21},
        {"SubscribeQuotes", [&](auto& c) { return c.SendSubscribeQuotes({"cu2501"}, 16); }, 620001, true, 2,
         false, 16},
        {"SubscribeQuote", [&](auto& c) { return c.SendSubscribeQuote("cu2501", 16); }, 620001, true, 2,
         false, 16},
        {"UnsubscribeQuotes", [&](auto& c) { return c.SendUnsubscribeQuotes({"a&b"}, 18); }, 620002, true, 2,
         false, 18},
        {"UnsubscribeQuote", [&](auto& c) { return c.SendUnsubscribeQuote("cu2501", 16); }, 620002, true, 2,
         false, 16},
        {"QueryQuotes",
         [&](auto& c) {
             // Two contracts in one query also make one message.
             return c.SendQueryQuotes({"cu2501", "al2501"});
         },
         620200, true, 2, false},
        {"QueryArbiQuotes", [&](auto& c) { return c.SendQueryArbiQuotes({"a&b"}); }, 620201, true, 2, false},
    };
    for (const Row& row : rows) {
        ScriptedConnection& conn = row.push ? pushConn() : tradeConn();
        // The count before the call is also the index of the message about to be sent. Both
        // connections keep their messages over all rows, so a fixed index would not do.
        const std::size_t before = conn.sentCount();
        // Without this, steps posted by earlier rows would be counted again.
        steps.got.clear();
        const TSendResult r = row.send(*comm);
        EXPECT_EQ(r.Status, TSendStatus::Sent) << row.name << " " << r.Text.toStdString();
        // This check is fatal because the lines below read the new message; with none sent they
        // would look at an old one or at nothing.
        ASSERT_EQ(conn.sentCount(), before + 1) << row.name;
        EXPECT_EQ(conn.sent.back().mode, k3sdk::SendNoWait) << row.name;
        auto m = conn.sentMessage(before);
        EXPECT_EQ(m->GetItem(k3sdk::TagFunction)->GetInt(), row.fn) << row.name;
        // Subscribing and unsubscribing put their body into an item of its own. The quote queries
        // 620200 and 620201 use the push connection too but keep the ordinary body item.
        const int bodyTag = row.pushType >= 0 ? k3sdk::TagSubscription : k3sdk::TagBody;
        int length = 0;
        const char* body = m->GetItem(bodyTag)->GetRaw(&length);
        ASSERT_GT(length, 0) << row.name;
        // The version does not follow from the connection: 719001 goes over the trade connection
        // with a version 2 body. Comparing the two truth values catches a wrong format in both
        // directions.
        EXPECT_EQ(IsBiz2Body(QByteArrayView(body, length)), row.version == 2) << row.name;
        if (row.pushType >= 0) {
            EXPECT_EQ(m->GetItem(k3sdk::TagPushType)->GetInt(), row.pushType) << row.name;
            EXPECT_STREQ(m->GetItem(k3sdk::TagLoginName)->GetString(), "8001_H_X_1") << row.name;
        } else {
            EXPECT_FALSE(m->GetItem(k3sdk::TagLoginName)->IsPresent()) << row.name;
        }
        // Steps are posted messages, so the event loop has to run before they can be counted. The
        // wait also gives an unwanted step time to show up in rows that expect none.
        pumpFor(2);
        EXPECT_EQ(steps.count(WM_LOGIN_STEP), row.step ? 1 : 0) << row.name;
    }
    // No sender in the table may have shown the user a message on its successful path.
    EXPECT_TRUE(window.returns.empty());
}

TEST_F(SenderFixture, PushSendersSendNothingForEmptyInputOrLinkDown) {
    // The link is up for this first group, so the input alone causes the skip: an empty list, a
    // blank code, a blank second argument, and a push type that the quote sender does not take.
    EXPECT_EQ(comm->SendSubscribeQuotes({}, 16).Status, TSendStatus::Skipped);
    EXPECT_EQ(comm->SendSubscribeQuote("  ", 16).Status, TSendStatus::Skipped);
    EXPECT_EQ(comm->SendSubscribeAccount("8001", " ").Status, TSendStatus::Skipped);
    // 17 is the type used for account subscriptions. The code list is not empty here, so the type
    // is what stops the send.
    EXPECT_EQ(comm->SendSubscribeQuotes({"x"}, 17).Status, TSendStatus::Skipped);
    EXPECT_EQ(comm->SendQueryQuotes({}).Status, TSendStatus::Skipped);
    // From here on the input is good and the push link is down, and the result is the same.
    routing.Links.SetLinkUp(1, false);
    EXPECT_EQ(comm->SendSubscribeQuotes({"cu2501"}, 16).Status, TSendStatus::Skipped);
    EXPECT_EQ(comm->SendQueryArbiQuotes({"a&b"}).Status, TSendStatus::Skipped);
    // Skipping is silent: nothing reaches the bus and the user sees no message. That sets it apart
    // from the refusals tested next.
    EXPECT_EQ(pushConn().sentCount(), 0u);
    EXPECT_TRUE(window.returns.empty());
}

// The price fails while the body is being packed, so the bus is never asked. The same reason goes
// to the caller in the result and to the user through the window.
TEST_F(SenderFixture, BadPriceIsARefusedSendWithItsReason) {
    const TSendResult r = comm->SendEntrust(order("abc"));
    EXPECT_EQ(r.Status, TSendStatus::PackFailed);
    EXPECT_FALSE(r.Text.isEmpty());
    EXPECT_EQ(tradeConn().sentCount(), 0u);
    ASSERT_EQ(window.returns.size(), 1u);
    EXPECT_EQ(window.returns[0].kind, 0);
    EXPECT_EQ(window.returns[0].text, r.Text);
}

TEST_F(SenderFixture, RefusedEntrustIsReportedToCallerAndUser) {
    // The order itself is good this time, so packing succeeds and the refusal comes from the
    // connection. The status tells the two cases apart, while the report to the user works alike.
    tradeConn().refuseSends = true;
    const TSendResult r = comm->SendEntrust(order());
    EXPECT_EQ(r.Status, TSendStatus::BusRefused);
    ASSERT_EQ(window.returns.size(), 1u);
    EXPECT_EQ(window.returns[0].text, r.Text);
}

TEST_F(SenderFixture, StepIsPostedOnceWhenTheBuilderRefuses) {
    // The sys-msg sender posts its step also when the send fails.
    tradeConn().refuseSends = true;
    comm->SendQuerySysMsg(zeroRecord<TQueryReqParam>());
    comm->SendTerminalInfo('S', 'I', "5.0std_login"); // no step after a failed send
    pumpFor(5);
    // Both calls failed to send, so the one step comes from the first. Pumping before the count
    // lets a second step arrive and be noticed.
    EXPECT_EQ(steps.count(WM_LOGIN_STEP), 1);
}

// The waited sender maps the answer's status to its result: 1 gives NotForwarded, -1 gives
// BusError and 0 gives Answered. The registered handler runs for the last one alone.
TEST_F(SenderFixture, WaitedSenderStatusesAndTheReplyProcessor) {
    int applied = 0;
    replies.RegisterHandler(1002, [&](TReplyAnswer&) { ++applied; });
    // Scripted answers are used up one per call, in this order. The number beside each message is
    // its delay in milliseconds, here none.
    tradeConn().answers[1002] = {{answerMessage(1002, 1), 0},
                                 {answerMessage(1002, -1, {}, "gone"), 0},
                                 {answerMessage(1002, 0, answerBody({{"x", "1"}})), 0}};
    EXPECT_EQ(comm->SendCheckContractSync(order()).Status, TSendStatus::NotForwarded);
    EXPECT_EQ(comm->SendCheckContractSync(order()).Status, TSendStatus::BusError);
    // Checked between the calls, so a handler run for a failed answer would show before the good
    // one arrives.
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(comm->SendCheckContractSync(order()).Status, TSendStatus::Answered);
    EXPECT_EQ(applied, 1);
    ASSERT_EQ(window.returns.size(), 2u);
    // Status 1 came without an error text and yields a fixed message, while for -1 the answer's
    // own text is shown. The answered call adds no third entry.
    EXPECT_EQ(window.returns[0].text, "请求不能成功转发！");
    EXPECT_EQ(window.returns[1].text, "gone");
    EXPECT_EQ(tradeConn().sent.back().mode, k3sdk::SendWaited);
}

TEST_F(SenderFixture, LoginAnswerGoesToTheReplyProcessor) {
    MessageSink loginWindow;
    session.setLoginResultReceiver(&loginWindow);
    int applied = 0;
    // Counts an answer only if its receive time is empty, so the expected 1 proves two things: the
    // handler ran once, and a login answer reaches it without a time.
    replies.RegisterHandler(200, [&](TReplyAnswer& a) { applied += a.RecvTime.isEmpty(); });
    tradeConn().answers[200] = {{answerMessage(200, -1, {}, "refused"), 0},
                                {answerMessage(200, 0, answerBody({{"x", "1"}})), 0}};
    comm->SendLogin(session.loginInfo());
    // The refused login leaves its reason in the session, where it can be read after the call.
    EXPECT_EQ(session.loginError(), "refused");
    comm->SendLogin(session.loginInfo());
    EXPECT_EQ(applied, 1);
    pumpFor(5);
    // Two logins, one refused and one accepted, leave a single WM_LOGIN_RESULT. It is posted, so
    // it has to be pumped before it can be counted.
    EXPECT_EQ(loginWindow.count(WM_LOGIN_RESULT), 1);
}

TEST_F(SenderFixture, CheckContractFetchFillsTheRecord) {
    // With the trade link down the fetch gives false without sending, unlike the agent group
    // query, which tries anyway.
    routing.Links.SetLinkUp(0, false);
    TContractPriceInfo info;
    EXPECT_FALSE(comm->SendCheckContractFetch("cu2501", info));
    EXPECT_EQ(tradeConn().sentCount(), 0u);
    routing.Links.SetLinkUp(0, true);
    // The answer mixes the cases a field can meet: a price with one decimal, a price that is no
    // number, a text with blanks around it, and fields that are missing.
    tradeConn().answers[1002] = {{answerMessage(1002, 0,
                                                answerBody({{"buy_high_price", "3500.5"},
                                                            {"sale_low_price", "x"},
                                                            {"uplimited_price", "3800"},
                                                            {"futu_exch_type", " F3 "},
                                                            {"buy_amount", "12"}})),
                                  0}};
    ASSERT_TRUE(comm->SendCheckContractFetch("cu2501", info));
    // Prices are rewritten with three decimals, so 3500.5 becomes 3500.500. The unreadable "x" and
    // the missing lower limit both become 0.000.
    EXPECT_EQ(fieldText(info.buy_high_price), "3500.500");
    EXPECT_EQ(fieldText(info.sale_low_price), "0.000");
    EXPECT_EQ(fieldText(info.uplimited_price), "3800.000");
    EXPECT_EQ(fieldText(info.downlimited_price), "0.000");
    // Text is trimmed, and a missing amount becomes a plain 0 without decimals.
    EXPECT_EQ(fieldText(info.futu_exch_type), "F3");
    EXPECT_EQ(fieldText(info.buy_amount), "12");
    EXPECT_EQ(fieldText(info.sale_amount), "0");
}

// A refused contract check has no prices; filled with zeros they would make the quick
// close a market order. A code longer than the request's field would check another contract.
TEST_F(SenderFixture, ContractFetchOfARefusedCheckOrOfACodeThatDoesNotFitGivesNothing) {
    // The refused answer does carry an upper limit of 3800, so a fetch that looked just at the
    // fields and not at the status would take it for a usable price.
    tradeConn().answers[1002] = {
        {answerMessage(
             1002, -51,
             answerBody({{"error_no", "-51"}, {"error_info", "合约不存在"}, {"uplimited_price", "3800"}})),
         0}};
    TContractPriceInfo info;
    EXPECT_FALSE(comm->SendCheckContractFetch("cu2501", info));
    // This check was sent and then refused. The count stays at 1 below because the code of 14
    // characters and the blank one are turned down before sending.
    EXPECT_EQ(tradeConn().sentCount(), 1u);
    EXPECT_FALSE(comm->SendCheckContractFetch("cu2501-C-60000", info));
    EXPECT_FALSE(comm->SendCheckContractFetch("  ", info));
    EXPECT_EQ(tradeConn().sentCount(), 1u);
}

TEST_F(SenderFixture, EntrustFetchWithAFailedStatusShowsTheErrorAndGivesNothing) {
    // One answer for each of the three calls: a failed status, then a delay just under the time
    // limit and one just over it.
    tradeConn().answers[1504] = {
        {answerMessage(1504, -61, answerBody({{"error_no", "-61"}, {"error_info", " no "}})), 0},
        {answerMessage(1504, 0, answerBody({{"entrust_no", "7"}})), 2900},
        {answerMessage(1504, 0, answerBody({{"entrust_no", "8"}})), 3100}};
    EXPECT_EQ(comm->SendQueryEntrustFetch(zeroRecord<TQueryReqParam>()), nullptr);
    ASSERT_EQ(window.returns.size(), 1u);
    // The message is a fixed text followed by the trimmed error_info, so " no " appears as "no".
    EXPECT_EQ(window.returns[0].text, "持仓挂单信息获取失败！no");
    // 2900 ms is within the 3000 ms limit, so the rows are returned and the caller can read them
    // directly.
    auto rows = comm->SendQueryEntrustFetch(zeroRecord<TQueryReqParam>());
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->GetField("entrust_no")->AsString(), "7");
    // Later than its 3000 ms: none.
    EXPECT_EQ(comm->SendQueryEntrustFetch(zeroRecord<TQueryReqParam>()), nullptr);
}

TEST_F(SenderFixture, AgentGroupQueryWarnsWhileTheLinkIsDownAndStillTries) {
    routing.Links.SetLinkUp(0, false);
    tradeConn().answers[1017] = {{answerMessage(1017, 0, answerBody({{"combine_no", "3"}})), 0}};
    auto rows = comm->SendQueryAgentGroup();
    ASSERT_NE(rows, nullptr);
    // The warning and the result go together: the user is told about the link, and the caller
    // still gets the rows because the connection did answer.
    ASSERT_EQ(window.returns.size(), 1u);
    EXPECT_EQ(window.returns[0].text, "获取代理小组信息失败:");
}

TEST_F(SenderFixture, GroupAccountCheckIsTrueOnlyForStatusZero) {
    // The second answer has a body as good as the first, so its refusal rests on the status 5
    // alone. The third has neither status 0 nor a body.
    tradeConn().answers[1058] = {{answerMessage(1058, 0, answerBody({{"a", "1"}})), 0},
                                 {answerMessage(1058, 5, answerBody({{"a", "1"}})), 0},
                                 {answerMessage(1058, 1), 0}};
    EXPECT_TRUE(comm->SendCheckGroupAccount("8002", "p", "g", 3));
    EXPECT_FALSE(comm->SendCheckGroupAccount("8002", "p", "g", 3));
    EXPECT_FALSE(comm->SendCheckGroupAccount("8002", "p", "g", 3));
    // The script is used up after three answers, so this call gets none and must count as a failed
    // check too.
    EXPECT_FALSE(comm->SendCheckGroupAccount("8002", "p", "g", 3)); // no answer
}

TEST_F(SenderFixture, PluginRequestsRouteTheirWaitedAnswers) {
    const QByteArray body = answerBody({{"a", "1"}});
    // The three flags mark the plug-ins as loaded, so that each of the answers below has a
    // receiver to go to.
    routing.BatchOrderLoaded = true;
    routing.RealPLLoaded = true;
    routing.ModuleLoaded = true;
    tradeConn().answers[1050] = {{answerMessage(1050, 0, "b1"), 0}};
    tradeConn().answers[1503] = {{answerMessage(1503, 0, "b2"), 0}};
    tradeConn().answers[1062] = {{answerMessage(1062, 0, "b3"), 0}};
    // The marker chooses the receiver: batch order and real P/L have their own, and the request
    // with marker 0 goes to the module.
    EXPECT_TRUE(comm->SendPluginRequest(body, 1050, 0, kMarkerBatchOrder).Ok());
    EXPECT_TRUE(comm->SendPluginRequest(body, 1503, 0, kMarkerRealPL).Ok());
    EXPECT_TRUE(comm->SendPluginRequest(body, 1062, 0, 0).Ok());
    ASSERT_EQ(plugins.calls.size(), 3u);
    EXPECT_EQ(plugins.calls[0].what, "batch");
    // The batch plug-in gets just the answer's body, whereas the module gets the complete message
    // and has to unpack it itself.
    EXPECT_EQ(plugins.calls[0].data, "b1");
    EXPECT_EQ(plugins.calls[1].what, "realpl");
    EXPECT_EQ(plugins.calls[2].what, "module");
    EXPECT_EQ(plugins.calls[2].data,
              QByteArray::fromStdString(answerMessage(1062, 0, "b3"))); // whole message
    auto sent = tradeConn().sentMessage(0);
    // The marker also travels in the request, not just in the local routing.
    EXPECT_EQ(sent->GetItem(k3sdk::TagRouteMarker)->GetInt(), kMarkerBatchOrder);

    // Condition-server request: marker -999999, 3000 ms, flag 1.
    tradeConn().answers[3001] = {{answerMessage(3001, 0, "c"), 2500}};
    EXPECT_TRUE(comm->SendConditionRequest(body, 3001).Ok());
    // The 2500 ms delay is inside the limit, so the answer arrives and is the newest plug-in call.
    EXPECT_EQ(plugins.calls.back().what, "guard");
    EXPECT_EQ(plugins.calls.back().a, 1);
    // Index 3 is the fourth message, after the three plug-in requests above.
    EXPECT_EQ(tradeConn().sentMessage(3)->GetItem(k3sdk::TagRouteMarker)->GetInt(), kMarkerCondition);

    // For these senders a link that is down is an error named NoConnection, not the quiet Skipped
    // of the push senders.
    routing.Links.SetLinkUp(0, false);
    EXPECT_EQ(comm->SendPluginRequest(body, 1050, 1, kMarkerBatchOrder).Status, TSendStatus::NoConnection);
    EXPECT_EQ(comm->SendConditionRequest(body, 3001).Status, TSendStatus::NoConnection);
}

TEST_F(SenderFixture, PackerSyncGivesTheWholeAnswer) {
    TBiz1Packer packer;
    // One column and no values are enough, because the test is about the transport and not the
    // content.
    packer.BeginPack();
    packer.AddStrField("a", 1);
    packer.EndPack();
    const std::string whole = answerMessage(2100, 0, "zz");
    tradeConn().answers[2100] = {{whole, 0}};
    QByteArray out;
    ASSERT_TRUE(comm->SendPackerSync(packer, 2100, out));
    // The caller receives the full message with status and body, and not the bare "zz".
    EXPECT_EQ(out, QByteArray::fromStdString(whole));
    // No answer is scripted for 2101, so Ok() here does not depend on one. Index 1 below is this
    // request, sent after the waited one.
    EXPECT_TRUE(comm->SendConditionPacker(packer, 2101).Ok());
    EXPECT_EQ(tradeConn().sentMessage(1)->GetItem(k3sdk::TagRouteMarker)->GetInt(), kMarkerCondition);
}
