// The bus client over the real bus library against a bus server on loopback: a request,
// its answer through the answer thread and the reply processor, the probe, and pushes
// through the market and return threads to the GUI hand-over.

#include "BusFakes.h"
#include "CommTestSupport.h"
#include "comm/CommRouting.h"
#include "comm/GuiDispatcher.h"
#include "comm/Session.h"
#include "comm/uCommThread.h"
#include "comm/uPushRecords.h"
#include "comm/uRCTradeProc.h"
#include "foundation/BizPacket2Impl.h"
#include "platform/k3sdk/K3SDKServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <mutex>

namespace {

// Packs one row for each element of raws into a version 2 body, with the record's bytes in the
// column rawName. When businessType is given, a text column goes in front and every row carries
// that same value.
QByteArray pushRows(const char* rawName, const std::vector<QByteArray>& raws,
                    const char* businessType = nullptr) {
    TBiz2Packer p;
    p.BeginPack();
    if (businessType)
        p.AddStrField("business_type", 1);
    p.AddRawField(rawName, 2048);
    for (std::size_t i = 0; i < raws.size(); ++i) {
        // The first row needs no AddRecord, so the call stands between rows: three raws make two
        // calls.
        if (i)
            p.AddRecord();
        if (businessType)
            p.GetField("business_type")->SetValue(BizValue(businessType));
        p.GetField(rawName)->SetValue(BizValue::bytes(raws[i]));
    }
    p.EndPack();
    // The constructor with a length copies the packer's buffer, so the result stays valid after p
    // is destroyed on return. It also keeps zero bytes inside the raw records.
    return QByteArray(p.GetBuffer(), p.GetLength());
}

QByteArray quoteRaw(const char* code, double price) {
    THqRecord hq;
    // Zeroing first gives the code its terminator, because the memcpy below copies the characters
    // without one. The code must therefore be shorter than the field.
    std::memset(&hq, 0, sizeof hq);
    std::memcpy(hq.Code, code, std::strlen(code));
    hq.CurrentPrice = price;
    return recordBytes(hq).toByteArray();
}

// The members are destroyed in reverse order, so the server and the objects that the threads, the
// reply processor and the two clients refer to must be declared before them. Moving a member up or
// down can leave a reference to something already gone.
struct LoopbackFixture : ::testing::Test {
    k3sdk::BusServer server{k3sdk::ServerOptions{}};
    // Guards requestBodies, which the server's handler fills and the test body reads.
    std::mutex serverMutex;
    std::vector<QByteArray> requestBodies;

    Session session;
    TCommRouting routing;
    RecordingWindow window;
    RecordingHandover gui;
    GuiDispatcher dispatcher;
    TRCThreadManager threads{dispatcher, gui, {}};
    TProcessRecvData replies{window};
    // Two clients share one context: trade opens the request connection, push opens the one that
    // pushes and the probe arrive on.
    std::unique_ptr<TFuturesK3Comm> trade, push;

    void SetUp() override {
        // The handler is in place before Start. It keeps a copy of each 1004 body for the test to
        // unpack later and answers with status 0 and entrust number 77.
        server.SetHandler(1004, [this](const k3sdk::RequestContext&, k3sdk::IESBMessage& request,
                                       k3sdk::IESBMessage& answer) {
            int length = 0;
            const char* body = request.GetItem(k3sdk::TagBody)->GetRaw(&length);
            {
                std::lock_guard lock(serverMutex);
                requestBodies.emplace_back(body, length);
            }
            const QByteArray reply = answerBody({{"entrust_no", "77"}});
            answer.GetItem(k3sdk::TagStatus)->SetInt(0);
            answer.GetItem(k3sdk::TagBody)->SetRaw(reply.constData(), int(reply.size()));
            return true;
        });
        // A fatal failure in SetUp skips the test body, but TearDown still runs, so TearDown has
        // to cope with clients that were never made.
        ASSERT_TRUE(server.Start()) << server.ErrorText().c_str();

        // The threads run before either client exists, so an answer or a push finds its receiving
        // thread from the first moment.
        threads.CreateThreads();
        // What the main window's hand-over does with an answer.
        gui.onEvent = [this](const HandOverEvent& e) {
            if (e.kind == HandOverEvent::Answer)
                replies.ProcessAnswerBody(e.funcNo, e.status, e.time, e.bytes);
        };
        // On status 0 the hint is the success text with the entrust number appended, which is why
        // the test can expect a line ending in 77. Other statuses take the failure path and leave
        // no hint from here.
        replies.RegisterHandler(1004, [this](TReplyAnswer& a) {
            if (a.Status == 0)
                replies.ShowHint(0, a.RecvTime,
                                 replies.SuccessText(1004) + a.Unpacker.GetField("entrust_no")->AsString());
            else
                replies.ReportFailure(a);
        });

        session.updateLoginInfo([](TLoginInfo& l) {
            setFieldText(l.FundAccount, "8001");
            setFieldText(l.Password, "pw");
        });
        TROperator op;
        op.FundAccount = "8001";
        op.BranchNo = "1";
        // Both addresses lead to the same loopback server. The port is read from the server after
        // it has started, so this block cannot move above Start.
        op.TradeServerIP = op.InfoServerIP = "127.0.0.1";
        op.TradeServerPort = op.InfoServerPort = server.Port();
        // The operator record is stored before the clients connect. PushLoginName is not set here;
        // pushConnectionId reads it from the session's record afterwards.
        session.updateOperator([&](TROperator& own) { own = op; });

        TCommContext c;
        c.session = &session;
        c.threads = &threads;
        c.dispatcher = &dispatcher;
        c.mainWindow = &window;
        c.routing = &routing;
        c.replies = &replies;
        trade = std::make_unique<TFuturesK3Comm>(c);
        push = std::make_unique<TFuturesK3Comm>(c);
        // Each client gets its configuration first, then its connection object, and connects last.
        trade->SetTradeConfig(op, {});
        push->SetPushConfig(op, {});
        trade->CreateTradeConnection();
        push->CreatePushConnection();
        ASSERT_EQ(trade->ConnectTrade(), 0)
            << trade->GetTradeErrorText(trade->GetTradeLastError()).toStdString();
        ASSERT_EQ(push->ConnectPush(), 0);
        ASSERT_TRUE(trade->IsTradeReady());
        // A connect result of 0 is not enough to go on: the link flags, 0 for trade and 1 for
        // push, are awaited with the event loop running.
        ASSERT_TRUE(pumpUntil([&] { return routing.Links.IsLinkUp(0) && routing.Links.IsLinkUp(1); }));
    }
    void TearDown() override {
        // Shutdown goes from the users to what they use: the clients hold pointers to the threads
        // through their context, and both need the server until they are done. Resetting an empty
        // pointer does nothing, so this also works after a SetUp that stopped early.
        trade.reset();
        push.reset();
        threads.StopThreads();
        server.Stop();
    }
    // Both clients are connected to the same server, so the push connection is picked out by its
    // login name. Without a match the result is -1.
    int pushConnectionId() {
        const QString name = session.operatorRecord().PushLoginName;
        for (const auto& c : server.Connections())
            if (QString::fromStdString(c.loginName) == name)
                return c.connectionId;
        return -1;
    }
    // subType goes into the push type item and decides the route on the client: the test uses 16
    // for quotes and 17 for order returns.
    bool sendPush(int subType, const QByteArray& body) {
        auto m = NewESBMessage();
        m->PrepareRequest(620003);
        m->GetItem(k3sdk::TagPushType)->SetInt(subType);
        m->GetItem(k3sdk::TagBody)->SetRaw(body.constData(), int(body.size()));
        return server.Push(pushConnectionId(), *m);
    }
};

// Price and amount are text fields as well. The contract code and the amount of 2 are what the
// test looks for again in the body the server received.
TEntrustReqParam order() {
    auto o = zeroRecord<TEntrustReqParam>();
    setFieldText(o.FundAccount, "8001");
    setFieldText(o.Password, "pw");
    setFieldText(o.ContractCode, "cu2501");
    setFieldText(o.EntrustBS, "1");
    setFieldText(o.FuturesDirection, "1");
    setFieldText(o.Price, "70000");
    setFieldText(o.Amount, "2");
    setFieldText(o.HedgeType, "0");
    return o;
}

} // namespace

TEST_F(LoopbackFixture, RequestAnswerAndPushRound) {
    EXPECT_TRUE(pumpUntil([&] { return window.linkChanges.size() == 2; }));
    // Sent means just that the request has left. The answer comes later and needs the event loop,
    // hence the wait that follows.
    ASSERT_EQ(trade->SendEntrust(order()).Status, TSendStatus::Sent);

    // The answer: callback, answer thread, GUI hand-over, reply processor, hint line.
    ASSERT_TRUE(pumpUntil([&] { return !window.hints.empty(); }));
    {
        std::lock_guard lock(serverMutex);
        ASSERT_EQ(requestBodies.size(), 1u);
        // The order request is a version 1 body, so it is read with the version 1 unpacker, unlike
        // the push bodies built above.
        TBiz1Unpacker rows;
        rows.Open(requestBodies[0]);
        EXPECT_EQ(rows.GetField("function_id")->AsString(), "1004");
        EXPECT_EQ(rows.GetField("contract_code")->AsString(), "cu2501");
        EXPECT_EQ(rows.GetField("entrust_amount")->AsString(), "2");
    }
    ASSERT_EQ(window.hints.size(), 1u);
    EXPECT_EQ(window.hints[0].kind, 0);
    EXPECT_TRUE(window.hints[0].text.endsWith("委托指令已发出！委托号：77"))
        << window.hints[0].text.toStdString();
    EXPECT_TRUE(window.hints[0].text.contains(" ->")); // the receive time in front

    // The probe is answered on the push link with its login name.
    std::promise<std::string> probe;
    ASSERT_TRUE(
        server.SendProbe(pushConnectionId(), [&](const k3sdk::RequestContext&, k3sdk::IESBMessage& answer) {
            probe.set_value(answer.GetItem(k3sdk::TagLoginName)->GetString());
        }));
    auto probed = probe.get_future();
    // Polling the future with a zero wait keeps the event loop turning. A blocking get() here
    // would stop the GUI thread while the probe is still under way.
    ASSERT_TRUE(
        pumpUntil([&] { return probed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(QString::fromStdString(probed.get()), session.operatorRecord().PushLoginName);

    // Pushes: three quotes in one push and one in the next keep their order; an order
    // return of the own account reaches the return hand-over.
    ASSERT_TRUE(
        sendPush(16, pushRows("futu_hq_raw", {quoteRaw("a1", 1), quoteRaw("a2", 2), quoteRaw("a3", 3)})));
    TEntrustReturn ret;
    // The whole record is compared byte for byte further down, so the fields left unset must have
    // a defined value.
    std::memset(&ret, 0, sizeof ret);
    ret.FundAccount = 8001;
    ret.EntrustNo = 77;
    ret.EntrustStatus = '2';
    // The order return is sent between the two quote pushes, so the check of the quote order also
    // covers traffic of another kind in the middle.
    ASSERT_TRUE(sendPush(17, pushRows("futu_hb_raw", {recordBytes(ret).toByteArray()}, "0")));
    ASSERT_TRUE(sendPush(16, pushRows("futu_hq_raw", {quoteRaw("a4", 4)})));
    // The counts start again at each poll and go by kind, because events already holds the answer
    // to the order. The wait ends at exactly four quotes and one return; a duplicate would make it
    // time out.
    ASSERT_TRUE(pumpUntil([&] {
        int quotes = 0, returns = 0;
        for (const auto& e : gui.events) {
            quotes += e.kind == HandOverEvent::Quote;
            returns += e.kind == HandOverEvent::EntrustReturn;
        }
        return quotes == 4 && returns == 1;
    }));
    EXPECT_FALSE(gui.offGuiThread);
    QStringList codes;
    for (const auto& e : gui.events) {
        if (e.kind == HandOverEvent::Quote)
            codes << gbk::fromField(readHqRecord(e.bytes).Code);
        if (e.kind == HandOverEvent::EntrustReturn)
            EXPECT_EQ(e.bytes, recordBytes(ret).toByteArray());
    }
    EXPECT_EQ(codes, (QStringList{"a1", "a2", "a3", "a4"}));
    // Nothing in the round, from the order to the pushes, may have raised a message for the user.
    EXPECT_TRUE(window.returns.empty());
}
