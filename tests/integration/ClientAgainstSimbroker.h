#pragma once
// The client's own parts as the main window wires them, against an embedded simbroker on
// loopback: the bus clients of both channels over the real bus library, the worker threads
// and the GUI dispatcher, the reply processor with every answer handler registered, the
// sinks recording what the windows would show. Everything the test waits for is pumped
// through the Qt event loop with a deadline.

#include "CommTestSupport.h"
#include "ReplyTestSupport.h"
#include "TradeAnswerFakes.h"

#include "SimBrokerServer.h"

#include "comm/CommRouting.h"
#include "comm/GuiDispatcher.h"
#include "comm/IAccountRequests.h"
#include "comm/Session.h"
#include "comm/uCommThread.h"
#include "comm/uContractList.h"
#include "comm/uFuturesK3Comm.h"
#include "comm/uOrderSender.h"
#include "comm/uPushRecords.h"
#include "comm/uRCTradeProc.h"
#include "comm/uRecvAccount.h"
#include "comm/uRecvBills.h"
#include "comm/uRecvLogin.h"
#include "comm/uRecvPostLogin.h"

#include <QDateTime>
#include <QMap>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

// The trade window as the main window behaves: the queries the answers ask for go out on
// the bus, and the rows each grid receives are kept by field name.
class ClientTradeWindow : public FakeTradeWindow {
public:
    using Row = QMap<QString, QString>;
    struct Fill {
        int dispatchNo = 0;
        QList<Row> rows;
    };
    std::function<void(const QString& position)> onQueryEntrust;
    std::function<void(const QString& position)> onQueryBailInfo;
    // The main window plays the link-loss alert of this Sound.ini section.
    std::function<void(const QString& section)> onPlayLinkAlert;
    std::vector<Fill> fills;

    void PlayLinkAlert(const QString& section) override {
        FakeTradeWindow::PlayLinkAlert(section);
        if (onPlayLinkAlert)
            onPlayLinkAlert(section);
    }

    void QueryEntrust(const QString& p) override {
        FakeTradeWindow::QueryEntrust(p);
        if (onQueryEntrust)
            onQueryEntrust(p);
    }
    void QueryBailInfo(const QString& p) override {
        FakeTradeWindow::QueryBailInfo(p);
        if (onQueryBailInfo)
            onQueryBailInfo(p);
    }
    void FillGrid(int dispatchNo, TBizUnpacker& rows, const QString& cursor) override {
        FakeTradeWindow::FillGrid(dispatchNo, rows, cursor);
        Fill fill{dispatchNo, {}};
        for (rows.First(); !rows.Eof(); rows.Next()) {
            Row row;
            for (int i = 0; i < rows.GetFieldCount(); ++i)
                row[rows.GetField(i)->GetName()] = rows.GetField(i)->AsString().trimmed();
            fill.rows << row;
        }
        fills.push_back(fill);
    }
    // The last fill of a grid.
    const Fill* lastFill(int dispatchNo) const {
        for (auto it = fills.rbegin(); it != fills.rend(); ++it)
            if (it->dispatchNo == dispatchNo)
                return &*it;
        return nullptr;
    }
    int fillCount(int dispatchNo) const {
        int n = 0;
        for (const Fill& f : fills)
            n += f.dispatchNo == dispatchNo;
        return n;
    }
    int countCalls(const QString& prefix) const {
        int n = 0;
        for (const QString& c : calls)
            n += c.startsWith(prefix);
        return n;
    }
    QString lastCall(const QString& prefix) const {
        for (auto it = calls.crbegin(); it != calls.crend(); ++it)
            if (it->startsWith(prefix))
                return *it;
        return {};
    }
};

// The account pages as the main window runs them: the next bill page and the transfer
// records that the answers ask for go out on the bus.
class ClientAccountSink : public RecordingAccountSink {
public:
    using RecordingAccountSink::RecordingAccountSink;
    std::function<void(const QString& position)> onQueryBill;
    std::function<void()> onQueryTransferRecords;
    std::function<void(bool success, const QString& text)> onChangePasswordReply;
    std::function<void()> onMarkPasswordChanged;

    void QueryBill(const QString& position) override {
        RecordingAccountSink::QueryBill(position);
        if (onQueryBill)
            onQueryBill(position);
    }
    void QueryTransferRecords() override {
        RecordingAccountSink::QueryTransferRecords();
        if (onQueryTransferRecords)
            onQueryTransferRecords();
    }
    void OnChangePasswordReply(bool success, const QString& text) override {
        RecordingAccountSink::OnChangePasswordReply(success, text);
        if (onChangePasswordReply)
            onChangePasswordReply(success, text);
    }
    void MarkPasswordChanged() override {
        RecordingAccountSink::MarkPasswordChanged();
        if (onMarkPasswordChanged)
            onMarkPasswordChanged();
    }
};

class ClientAgainstSimbroker : public ::testing::Test {
protected:
    static constexpr int kDeadlineMs = 5000;

    // The configuration the server starts with; fixtures of longer lists change it.
    virtual sim::SimConfig config() const { return sim::SimConfig::loadDefault(); }

    void SetUp() override;
    void TearDown() override;

    // The login dialog's round: the login record typed, the login sent and waited for.
    TSendResult login(const QString& account, const QString& password);
    // Logs in and subscribes the account's returns on the push link.
    void loginAndSubscribe(const QString& account, const QString& password);

    // Asks for a bill; its further pages are asked the same way.
    TSendResult queryBill(const TQueryReqParam& q) {
        lastBill = q;
        return trade->SendQueryBill(q);
    }
    TQueryReqParam lastBill = zeroRecord<TQueryReqParam>();

    // Records headed with the login record's account, password and station.
    TQueryReqParam query() const;
    TEntrustReqParam order(const QString& code, const QString& bs, const QString& direction,
                           const QString& price, const QString& amount) const;
    template <class Record> Record headed() const {
        auto record = zeroRecord<Record>();
        const TLoginInfo info = session.loginInfo();
        std::memcpy(record.FundAccount, info.FundAccount, sizeof record.FundAccount);
        std::memcpy(record.Password, info.Password, sizeof record.Password);
        std::memcpy(record.Station, info.Station, sizeof record.Station);
        return record;
    }

    // Sends an order and waits for its answer in the hint line; its order number, or -1
    // when the hint line reports a failure.
    int placeOrder(const TEntrustReqParam& o);

    // Wait for the window's calls or the account-service log to hold the line.
    bool waitStatus(const QString& text, int timeoutMs = kDeadlineMs);
    bool waitLog(const QString& text, int timeoutMs = kDeadlineMs);
    // Waits until the server's journal holds count requests of the function.
    bool waitJournal(int functionNo, std::size_t count, int timeoutMs = kDeadlineMs);

    // The order returns of this order that reached the return hand-over, in order; the
    // codes of the quotes handed over from event fromEvent on.
    std::vector<TEntrustReturn> entrustReturnsOf(int entrustNo) const;
    QStringList quoteCodes(std::size_t fromEvent = 0) const;

    // simbroker's clock: a Monday in trading hours; the market steps when a test moves it.
    std::atomic<qint64> now_{QDateTime(QDate(2024, 9, 2), QTime(10, 0)).toMSecsSinceEpoch()};
    std::unique_ptr<sim::SimBrokerServer> server;

    QTemporaryDir accountFolder;
    Session session;
    TCommRouting routing;
    ClientTradeWindow window;
    CallLog log;
    ClientAccountSink accountSink{log};
    RecordingLoginSink loginSink{log};
    MessageRecorder loginDialog;
    MessageRecorder stepReceiver;
    RecordingHandover gui;
    GuiDispatcher dispatcher;
    std::unique_ptr<TRCThreadManager> threads;
    TProcessRecvData replies{window};
    std::unique_ptr<TFuturesK3Comm> trade, push;
    std::unique_ptr<TCommOrderSender> sender;
    std::unique_ptr<TAccountRequestsOnBus> requests;
    TTradeAnswerContext ctx;
    std::unique_ptr<TRecvLogin> loginHandler;
    std::unique_ptr<TRecvPostLogin> postLoginHandler;
    std::unique_ptr<TRecvAccount> accountHandler;
    std::unique_ptr<TRecvBills> billHandler;
};

// The fixture after the login of the default account with its returns subscribed: what most
// tests of a window against simbroker start from.
class LoggedInAgainstSimbroker : public ClientAgainstSimbroker {
protected:
    static inline const QString kAccount = QStringLiteral("80001");
    static inline const QString kPassword = QStringLiteral("111111");
    void SetUp() override {
        ClientAgainstSimbroker::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(loginAndSubscribe(kAccount, kPassword));
        loggedIn();
    }
    // What the test's fixture adds once logged in.
    virtual void loggedIn() {}
};

// ---- the fixture's wiring (header only: every *_test.cpp of the folder shares it) ----

inline void ClientAgainstSimbroker::SetUp() {
    ASSERT_TRUE(accountFolder.isValid());
    sim::SimBrokerOptions options;
    options.runMarketClock = false; // quotes move when a test ticks the market
    options.clock = [this] { return now_.load(); };
    server = std::make_unique<sim::SimBrokerServer>(config(), options);
    QString error;
    ASSERT_TRUE(server->start(&error)) << error.toStdString();

    threads = std::make_unique<TRCThreadManager>(dispatcher, gui, TextScrambler{});
    threads->CreateThreads();
    // What the main window's hand-over does with an answer.
    gui.onEvent = [this](const HandOverEvent& e) {
        if (e.kind == HandOverEvent::Answer)
            replies.ProcessAnswerBody(e.funcNo, e.status, e.time, e.bytes, e.marker);
    };

    session.setLoginResultReceiver(&loginDialog);
    TROperator op;
    op.BranchNo = QStringLiteral("1");
    op.ClientIP = QStringLiteral("127.0.0.1");
    op.MacAddress = QStringLiteral("00AABBCCDDEE");
    op.TradeServerIP = op.InfoServerIP = QStringLiteral("127.0.0.1");
    op.TradeServerPort = server->tradePort();
    op.InfoServerPort = server->pushPort();
    session.updateOperator([&](TROperator& own) { own = op; });

    TCommContext c;
    c.session = &session;
    c.threads = threads.get();
    c.dispatcher = &dispatcher;
    c.mainWindow = &window;
    c.plugins = &window;
    c.routing = &routing;
    c.replies = &replies;
    c.stepReceiver = &stepReceiver;
    trade = std::make_unique<TFuturesK3Comm>(c, TBusFactory::Library());
    push = std::make_unique<TFuturesK3Comm>(c, TBusFactory::Library());
    sender = std::make_unique<TCommOrderSender>(*trade);
    requests = std::make_unique<TAccountRequestsOnBus>(*trade);

    ctx.session = &session;
    ctx.replies = &replies;
    ctx.window = &window;
    ctx.panel = &window;
    ctx.grids = &window;
    ctx.sender = sender.get();
    ctx.routing = &routing;
    ctx.plugins = &window;
    ctx.accountFolder = [this] { return accountFolder.path(); };
    ctx.queueQuote = [this](QByteArrayView record, TQueueKind kind) {
        return threads->MarketThread() && threads->MarketThread()->PutTyped(record, kind);
    };
    TRecvContracts::Register(replies, ctx);
    TRecvOrders::Register(replies, ctx);
    TRecvQueries::Register(replies, ctx);
    TRecvQuotes::Register(replies, ctx);
    loginHandler = std::make_unique<TRecvLogin>(replies, session);
    postLoginHandler = std::make_unique<TRecvPostLogin>(replies, session, loginSink, &stepReceiver,
                                                        QStringLiteral(QM_CFMMC_FOLDER));
    accountHandler = std::make_unique<TRecvAccount>(replies, session, accountSink, *requests);
    billHandler = std::make_unique<TRecvBills>(replies, session, accountSink);

    // The trade window's re-queries go out as the main window sends them.
    window.onQueryEntrust = [this](const QString& position) {
        TQueryReqParam q = query();
        setFieldText(q.PositionStr, position);
        trade->SendQueryEntrust(q);
    };
    window.onQueryBailInfo = [this](const QString& position) {
        TQueryReqParam q = query();
        setFieldText(q.PositionStr, position);
        trade->SendQueryBailInfo(q);
    };

    accountSink.onQueryBill = [this](const QString& position) {
        // "e": the bill has ended; otherwise the frame of the page that came.
        bool ok = false;
        const int frame = position.trimmed().toInt(&ok);
        if (position == QLatin1String("e") || !ok)
            return;
        // The next page of the same bill.
        TQueryReqParam q = lastBill;
        q.BillFrame = frame + 1;
        queryBill(q);
    };
    accountSink.onQueryTransferRecords = [this] {
        trade->SendQueryTransfers(session.loginInfo(), QString());
    };

    trade->SetTradeConfig(op, {});
    push->SetPushConfig(op, {});
    trade->CreateTradeConnection();
    push->CreatePushConnection();
    ASSERT_EQ(trade->ConnectTrade(), 0) << trade->GetTradeErrorText(trade->GetTradeLastError()).toStdString();
    ASSERT_EQ(push->ConnectPush(), 0) << push->GetPushErrorText(push->GetPushLastError()).toStdString();
    ASSERT_TRUE(
        pumpUntil([&] { return routing.Links.IsLinkUp(0) && routing.Links.IsLinkUp(1); }, kDeadlineMs));
}

inline void ClientAgainstSimbroker::TearDown() {
    // The bus clients put into the threads: they go first, the threads after, the server last.
    trade.reset();
    push.reset();
    if (threads)
        threads->StopThreads();
    if (server)
        server->stop();
}

inline TSendResult ClientAgainstSimbroker::login(const QString& account, const QString& password) {
    const QString station = session.stationText();
    session.updateLoginInfo([&](TLoginInfo& l) {
        setFieldText(l.FundAccount, account);
        setFieldText(l.Password, password);
        setFieldText(l.Station, station);
    });
    loginDialog.messages.clear();
    const TSendResult r = trade->SendLogin(session.loginInfo());
    pumpUntil([&] { return !loginDialog.lParams(WM_LOGIN_RESULT).empty(); }, kDeadlineMs);
    return r;
}

inline void ClientAgainstSimbroker::loginAndSubscribe(const QString& account, const QString& password) {
    const TSendResult r = login(account, password);
    ASSERT_EQ(r.Status, TSendStatus::Answered) << r.Text.toStdString();
    ASSERT_EQ(loginDialog.lParams(WM_LOGIN_RESULT), std::vector<std::intptr_t>{0})
        << session.loginError().toStdString();
    const std::size_t before = server->control().requestsOf(620001).size();
    ASSERT_TRUE(push->SendSubscribeAccount(account, session.operatorRecord().BranchNo).Ok());
    ASSERT_TRUE(waitJournal(620001, before + 1));
}

inline TQueryReqParam ClientAgainstSimbroker::query() const {
    return headed<TQueryReqParam>();
}

inline TEntrustReqParam ClientAgainstSimbroker::order(const QString& code, const QString& bs,
                                                      const QString& direction, const QString& price,
                                                      const QString& amount) const {
    TEntrustReqParam o = headed<TEntrustReqParam>();
    setFieldText(o.ContractCode, code);
    setFieldText(o.EntrustBS, bs);
    setFieldText(o.FuturesDirection, direction);
    setFieldText(o.Price, price);
    setFieldText(o.Amount, amount);
    setFieldText(o.HedgeType, QStringLiteral("0"));
    setFieldText(o.BranchNo, session.operatorRecord().BranchNo);
    return o;
}

inline int ClientAgainstSimbroker::placeOrder(const TEntrustReqParam& o) {
    const int hints = window.countCalls(QStringLiteral("hint("));
    EXPECT_EQ(trade->SendEntrust(o).Status, TSendStatus::Sent);
    EXPECT_TRUE(pumpUntil([&] { return window.countCalls(QStringLiteral("hint(")) > hints; }, kDeadlineMs));
    const QString hint = window.lastCall(QStringLiteral("hint("));
    const QString marker = QStringLiteral("委托号：");
    const qsizetype at = hint.indexOf(marker);
    if (!hint.startsWith(QStringLiteral("hint(0,")) || at < 0)
        return -1;
    bool ok = false;
    const int no = hint.mid(at + marker.size()).chopped(1).toInt(&ok);
    return ok ? no : -1;
}

inline bool ClientAgainstSimbroker::waitStatus(const QString& text, int timeoutMs) {
    return pumpUntil([&] { return window.calls.contains(text); }, timeoutMs);
}

inline bool ClientAgainstSimbroker::waitLog(const QString& text, int timeoutMs) {
    return pumpUntil([&] { return log.calls.contains(text); }, timeoutMs);
}

inline bool ClientAgainstSimbroker::waitJournal(int functionNo, std::size_t count, int timeoutMs) {
    return pumpUntil([&] { return server->control().requestsOf(functionNo).size() >= count; }, timeoutMs);
}

inline std::vector<TEntrustReturn> ClientAgainstSimbroker::entrustReturnsOf(int entrustNo) const {
    std::vector<TEntrustReturn> out;
    for (const HandOverEvent& e : gui.events)
        if (e.kind == HandOverEvent::EntrustReturn) {
            const TEntrustReturn r = readEntrustReturn(e.bytes);
            if (r.EntrustNo == entrustNo)
                out.push_back(r);
        }
    return out;
}

inline QStringList ClientAgainstSimbroker::quoteCodes(std::size_t fromEvent) const {
    QStringList codes;
    for (std::size_t i = fromEvent; i < gui.events.size(); ++i)
        if (gui.events[i].kind == HandOverEvent::Quote)
            codes << gbk::fromField(readHqRecord(gui.events[i].bytes).Code);
    return codes;
}
