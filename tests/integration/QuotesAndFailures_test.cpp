// Quotes on the push link (subscription and snapshot) and scripted server failures as the
// client reports them: a refusal, silence, and an answer that comes after a waited send
// gave up.

#include "ClientAgainstSimbroker.h"

#include "comm/uPreParePack.h"

namespace {

class ClientQuotesAndFailures : public ClientAgainstSimbroker {
protected:
    void SetUp() override {
        ClientAgainstSimbroker::SetUp();
        if (HasFatalFailure())
            return;
        const TSendResult r = login(QStringLiteral("80001"), QStringLiteral("111111"));
        ASSERT_EQ(r.Status, TSendStatus::Answered) << r.Text.toStdString();
        ASSERT_EQ(loginDialog.lParams(WM_LOGIN_RESULT), std::vector<std::intptr_t>{0});
    }
};

TEST_F(ClientQuotesAndFailures, SubscriptionDeliversOnlyTheSubscribedCodes) {
    const QStringList subscribed{QStringLiteral("SR409"), QStringLiteral("cu2409")};
    ASSERT_EQ(push->SendSubscribeQuotes(subscribed, 16).Status, TSendStatus::Sent);
    ASSERT_TRUE(waitJournal(620001, 1));
    // Each step of the market's clock moves some contracts; step until both subscribed
    // codes came.
    ASSERT_TRUE(pumpUntil([&] {
        const QStringList codes = quoteCodes();
        if (codes.contains(subscribed[0]) && codes.contains(subscribed[1]))
            return true;
        now_ += 500; // one quote interval of the configuration
        server->tickMarket();
        return false;
    })) << quoteCodes().join(u' ').toStdString();
    for (const QString& code : quoteCodes())
        EXPECT_TRUE(subscribed.contains(code)) << code.toStdString();
    EXPECT_FALSE(gui.offGuiThread);

    // A snapshot of another contract comes as the answer and reaches the same hand-over.
    const std::size_t from = gui.events.size();
    ASSERT_EQ(push->SendQueryQuotes({QStringLiteral("m2409")}).Status, TSendStatus::Sent);
    ASSERT_TRUE(pumpUntil([&] { return quoteCodes(from).contains(QStringLiteral("m2409")); }))
        << quoteCodes(from).join(u' ').toStdString();
    const auto snapshots = server->control().requestsOf(620200);
    ASSERT_EQ(snapshots.size(), 1u);
}

// Combination quotes come as their own records, by subscription and by snapshot.
TEST_F(ClientQuotesAndFailures, CombinationQuotesArriveAsTheirOwnRecords) {
    const QString spread = QStringLiteral("SP a2409&a2501");
    ASSERT_EQ(push->SendSubscribeQuotes({spread}, 18).Status, TSendStatus::Sent);
    ASSERT_TRUE(waitJournal(620001, 1));
    const auto arbiCodes = [&] {
        QStringList codes;
        for (const HandOverEvent& e : gui.events)
            if (e.kind == HandOverEvent::ArbiQuote)
                codes << gbk::fromField(readArbiHqRecord(e.bytes).Code).trimmed();
        return codes;
    };
    ASSERT_TRUE(pumpUntil([&] {
        if (!arbiCodes().isEmpty())
            return true;
        now_ += 500;
        server->tickMarket();
        return false;
    }));
    EXPECT_EQ(arbiCodes().front(), spread);
    EXPECT_TRUE(quoteCodes().isEmpty()); // no single-contract quote was asked for

    ASSERT_EQ(push->SendQueryArbiQuotes({QStringLiteral("SP m2409&m2501")}).Status, TSendStatus::Sent);
    ASSERT_TRUE(pumpUntil([&] { return arbiCodes().contains(QStringLiteral("SP m2409&m2501")); }));
}

// The push link answers the server's probe with its own login name, and a system message
// of the subscribed account lands in the notice list.
TEST_F(ClientQuotesAndFailures, ProbeIsAnsweredAndSystemMessagesArrive) {
    ASSERT_EQ(push->SendSubscribeSysMsg(QStringLiteral("80001"), session.operatorRecord().BranchNo).Status,
              TSendStatus::Sent);
    ASSERT_TRUE(waitJournal(620001, 1));
    EXPECT_EQ(server->push().pushSystemMessage(QStringLiteral("80001"), 2, QStringLiteral("模拟系统消息")),
              1);
    ASSERT_TRUE(pumpUntil([&] { return routing.Notices.Count() == 1; }));
    EXPECT_EQ(routing.Notices.TakeAll(), QStringList{QStringLiteral("2模拟系统消息")});

    ASSERT_EQ(server->push().probeAll(), 1);
    ASSERT_TRUE(pumpUntil([&] { return !server->push().probeRecords().empty(); }));
    const sim::ProbeRecord probe = server->push().probeRecords().front();
    EXPECT_TRUE(probe.matched) << probe.answeredName.toStdString();
    EXPECT_EQ(probe.answeredName, session.operatorRecord().PushLoginName);
}

TEST_F(ClientQuotesAndFailures, ScriptedRefusalShowsTheServersText) {
    server->script().fail(1508, 4711, QStringLiteral("资金查询暂停服务"), 1);
    ASSERT_EQ(trade->SendQueryFund(query()).Status, TSendStatus::Sent);
    ASSERT_TRUE(pumpUntil([&] {
        return window.lastCall(QStringLiteral("status(0,")).contains(QStringLiteral("资金查询暂停服务"));
    })) << window.calls.join('\n').toStdString();
    EXPECT_TRUE(session.operatorRecord().FetchBalance.isEmpty());
}

TEST_F(ClientQuotesAndFailures, BusErrorOfAWaitedSendShowsTheBusText) {
    sim::FunctionRule rule;
    rule.busStatus = -1;
    rule.busText = QStringLiteral("后台服务不可用");
    rule.times = 1;
    server->control().setRule(1056, rule);
    TReqHeader fundPass = headerOf(headed<TQueryReqParam>());
    setFieldText(fundPass.Password, QStringLiteral("222222"));
    const TSendResult r = trade->SendCheckFundPass(fundPass);
    EXPECT_EQ(r.Status, TSendStatus::BusError);
    EXPECT_EQ(r.Text, QStringLiteral("后台服务不可用"));
    ASSERT_TRUE(waitStatus(QStringLiteral("status(0,后台服务不可用)")))
        << window.calls.join('\n').toStdString();
    EXPECT_FALSE(log.calls.contains(QStringLiteral("RefreshBankPage")));
}

TEST_F(ClientQuotesAndFailures, SilenceReportsNothing) {
    window.page = 3;
    server->script().silence(1503, 1);
    ASSERT_EQ(trade->SendQueryHold(query()).Status, TSendStatus::Sent);
    const int before = int(window.calls.size());
    // A later request on the same link is answered; the silent one never is.
    ASSERT_EQ(trade->SendQueryFund(query()).Status, TSendStatus::Sent);
    ASSERT_TRUE(pumpUntil([&] { return window.lastFill(GridFill::Fund) != nullptr; }));
    EXPECT_EQ(window.lastFill(GridFill::Hold), nullptr);
    for (int i = before; i < window.calls.size(); ++i)
        EXPECT_FALSE(window.calls[i].startsWith(QStringLiteral("status(0,")) &&
                     window.calls[i].size() > QStringLiteral("status(0,)").size())
            << window.calls[i].toStdString();
    EXPECT_EQ(server->control().requestsOf(1503).size(), 1u);
}

TEST_F(ClientQuotesAndFailures, LateAnswerAfterAWaitedTimeOutIsDropped) {
    window.page = 3; // funds fill their grid: each applied answer is one fill
    constexpr int kLateMs = 400;
    server->script().delay(1508, kLateMs, 2);

    TRequestOptions o;
    o.FuncNo = 1508;
    o.Mode = TWaitMode::Waited;
    o.TimeoutMs = 100;
    const TQueryReqParam q = query();
    TWaitedAnswer answer;
    const TSendResult waited = trade->SendPacked(
        o, [&](TBizPacker& p) { TPreParePack::PackQueryFund(p, q, session); }, &answer);
    // A waited send that gets no answer leaves the report to its caller.
    EXPECT_EQ(waited.Status, TSendStatus::NoAnswer);

    // The next fund query is answered just as late, after the first: once it is applied, the
    // first one has reached the client too, and must not have been applied.
    ASSERT_EQ(trade->SendQueryFund(q).Status, TSendStatus::Sent);
    ASSERT_TRUE(pumpUntil([&] { return window.lastFill(GridFill::Fund) != nullptr; }, 5000));
    EXPECT_EQ(window.fillCount(GridFill::Fund), 1);
    EXPECT_EQ(server->control().requestsOf(1508).size(), 2u);
}

// The server cuts the trade link: the loss is reported, requests fail plainly while it is
// down, and a new connection with a new login serves again.
TEST_F(ClientQuotesAndFailures, LostTradeLinkIsReportedAndANewConnectionServesAgain) {
    routing.TradeLinkState = 1; // as the login dialog sets it once the trade link was ready
    server->dropConnections(sim::Channel::Trade);
    const QString lost = QStringLiteral("status(0,与交易服务器通信中断，正在尝试重连...)");
    ASSERT_TRUE(pumpUntil([&] { return !routing.Links.IsLinkUp(0) && window.has(lost); }))
        << window.calls.join('\n').toStdString();
    EXPECT_TRUE(routing.Links.IsLinkUp(1)); // the push link is another connection
    EXPECT_FALSE(trade->IsTradeReady());

    const TSendResult refused = trade->SendQueryFund(query());
    EXPECT_FALSE(refused.Ok());
    EXPECT_FALSE(refused.Text.isEmpty());
    EXPECT_TRUE(window.has(QStringLiteral("status(0,") + refused.Text + u')'));

    trade->CreateTradeConnection();
    ASSERT_EQ(trade->ConnectTrade(), 0);
    ASSERT_TRUE(pumpUntil([&] { return routing.Links.IsLinkUp(0); }));
    const TSendResult again = login(QStringLiteral("80001"), QStringLiteral("111111"));
    ASSERT_EQ(again.Status, TSendStatus::Answered) << again.Text.toStdString();
    EXPECT_EQ(loginDialog.lParams(WM_LOGIN_RESULT), std::vector<std::intptr_t>{0});
    session.updateOperator([](TROperator& op) { op.FetchBalance.clear(); });
    ASSERT_EQ(trade->SendQueryFund(query()).Status, TSendStatus::Sent);
    EXPECT_TRUE(pumpUntil([&] { return !session.operatorRecord().FetchBalance.isEmpty(); }));
}

} // namespace
