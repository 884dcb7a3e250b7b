/*
 * Wires up the communication objects, connects the push channel and takes everything down again.
 * The constructor makes the threads and the reply processor first, registers the answer handlers
 * on it, then builds the trade connection, the push client and the site switching from the same
 * session and routing. Much of this is joined by plain pointers to members of this object, so the
 * order of creation and release matters. Shut-down is StopThreads first, FreeClients second, as
 * the destructor does.
 */
#include "ClientComm.h"

#include "comm/IAccountRequests.h"
#include "comm/IMainWindowLink.h"
#include "comm/IOrderSender.h"
#include "comm/uCommThread.h"
#include "comm/uFuturesK3Comm.h"
#include "comm/uOrderSender.h"
#include "comm/uRCTradeProc.h"
#include "comm/uReconnect.h"
#include "comm/uRecvAccount.h"
#include "comm/uRecvBills.h"
#include "comm/uRecvContracts.h"
#include "comm/uRecvLogin.h"
#include "comm/uRecvOrders.h"
#include "comm/uRecvPostLogin.h"
#include "comm/uRecvQueries.h"
#include "comm/uRecvQuotes.h"
#include "comm/uSiteSwitch.h"
#include "comm/uThreadRefresh.h"
#include "comm/uTradeAnswerContext.h"
#include "foundation/BizPacket.h"
#include "foundation/uSDK.h"
#include "mainwin/TradeConnection.h"

#include <chrono>
#include <thread>

namespace {

// ConnectPush starts its request under this key and PushConnecting asks the runner about the same
// one.
const QString kPushConnectKey = QStringLiteral("push-connect");
constexpr int kPushPolls = 11;
constexpr int kPushPollMs = 500;

} // namespace

// Follow-up orders go to the trade client of the login, which exists only once the login
// has connected it.
class TClientComm::CurrentTradeSender : public IOrderSender {
public:
    // Keeps the owner instead of a client, so each order looks up the trade client current at that
    // moment; without one the send returns false.
    explicit CurrentTradeSender(TClientComm& comm) : comm_(comm) {}
    bool SendEntrust(const TEntrustReqParam& order) override {
        TFuturesK3Comm* trade = comm_.Trade();
        return trade && TCommOrderSender(*trade).SendEntrust(order);
    }

private:
    TClientComm& comm_;
};

// The agent-group query of the account answers goes through the trade client of the login.
class TClientComm::CurrentTradeAccountRequests : public IAccountRequests {
public:
    explicit CurrentTradeAccountRequests(TClientComm& comm) : comm_(comm) {}
    // Without a trade client the answer is null and the caller's result is left untouched.
    std::unique_ptr<TBizUnpacker> SendQueryAgentGroup(TSendResult* result) override {
        TFuturesK3Comm* trade = comm_.Trade();
        return trade ? TAccountRequestsOnBus(*trade).SendQueryAgentGroup(result) : nullptr;
    }

private:
    TClientComm& comm_;
};

TClientComm::TClientComm(const TClientSinks& sinks, QString programFolder, QString exeVersion,
                         std::function<QString()> accountFolder, std::function<TProxyInfo()> proxy)
    : sinks_(sinks), programFolder_(std::move(programFolder)), proxy_(std::move(proxy)) {
    // The maker needs the routing, and its bridges are stored in sinks_. Code further down must
    // therefore read sinks_.plugins, as sinks.plugins still holds the value passed in.
    if (sinks_.makePlugins)
        sinks_.plugins = sinks_.makePlugins(routing);
    runner_ = std::make_unique<WaitedRequest>(dispatcher_);
    // Order and message logs hold the account's dealings: never written in clear.
    threads_ = std::make_unique<TRCThreadManager>(dispatcher_, *sinks.handover,
                                                  [](const QByteArray& clear) { return TToolKit::ScrambleBytes(clear); });
    threads_->CreateThreads();
    threads_->SetAppLogFolder(programFolder_);
    refresh_ = std::make_unique<TRCThreadRefresh>(dispatcher_, *sinks.handover);
    refresh_->Start();
    replies_ = std::make_unique<TProcessRecvData>(*sinks.link);
    sender_ = std::make_unique<CurrentTradeSender>(*this);

    TTradeAnswerContext answers;
    answers.session = &session;
    answers.replies = replies_.get();
    answers.window = sinks.window;
    answers.panel = sinks.panel;
    answers.grids = sinks.grids;
    answers.sender = sender_.get();
    answers.routing = &routing;
    answers.plugins = sinks_.plugins;
    answers.accountFolder = std::move(accountFolder);
    TRCThreadManager* threads = threads_.get();
    // The market thread is looked up for each record; while there is none the lambda returns false
    // and the record is not queued.
    answers.queueQuote = [threads](QByteArrayView record, TQueueKind kind) {
        return threads->MarketThread() && threads->MarketThread()->PutTyped(record, kind);
    };
    TRecvContracts::Register(*replies_, answers);
    TRecvOrders::Register(*replies_, answers);
    TRecvQueries::Register(*replies_, answers);
    TRecvQuotes::Register(*replies_, answers);
    loginHandler_ = std::make_unique<TRecvLogin>(*replies_, session);
    postLoginHandler_ = std::make_unique<TRecvPostLogin>(*replies_, session, *sinks.login, sinks.stepReceiver,
                                                         programFolder_);
    // The account sink is optional: without it neither the account nor the bill answers get a
    // handler.
    if (sinks.account) {
        accountRequests_ = std::make_unique<CurrentTradeAccountRequests>(*this);
        accountHandler_ = std::make_unique<TRecvAccount>(*replies_, session, *sinks.account, *accountRequests_);
        billHandler_ = std::make_unique<TRecvBills>(*replies_, session, *sinks.account);
    }

    TCommContext context;
    context.session = &session;
    context.threads = threads_.get();
    context.dispatcher = &dispatcher_;
    context.mainWindow = sinks.link;
    context.plugins = sinks_.plugins;
    context.routing = &routing;
    context.replies = replies_.get();
    context.stepReceiver = sinks.stepReceiver;
    trade_ = std::make_unique<TTradeConnection>(context, *runner_, programFolder_ + QStringLiteral("/Client.ini"),
                                                proxy_, exeVersion);
    push_ = std::make_unique<TFuturesK3Comm>(context);

    TSiteSwitchContext switching;
    switching.session = &session;
    switching.routing = &routing;
    switching.threads = threads_.get();
    switching.dispatcher = &dispatcher_;
    switching.mainWindow = sinks.link;
    switching.switchWindow = sinks.switchWindow;
    switching.subscriptions = &subscriptions;
    switching.clientIniPath = programFolder_ + QStringLiteral("/Client.ini");
    switching.clientVersion = exeVersion;
    switch_ = std::make_unique<TSiteSwitch>(switching);
    switch_->Install();
    // No login has made a trade client yet, so just the push client is handed over; ConnectPush
    // passes both later.
    switch_->SetComms(nullptr, push_.get());
    reconnect_ = std::make_unique<TReconnect>(*switch_);
    reconnect_->Install();
}

TClientComm::~TClientComm() {
    StopThreads();
    FreeClients();
}

// Turns null as soon as stopping begins, although trade_ lives on until FreeClients. Callers must
// test the result each time and not keep it.
TFuturesK3Comm* TClientComm::Trade() const {
    return stopped_ || !trade_ ? nullptr : trade_->TradeComm().get();
}

bool TClientComm::PushConnecting() const {
    return runner_->IsBusy(kPushConnectKey);
}

// Configuration is read from the session and the proxy getter here, before the background work
// starts, so the worker itself touches neither. It works through a plain pointer to the push
// client, which is why StopThreads abandons this request before FreeClients drops that client.
void TClientComm::ConnectPush(std::function<void(bool up)> then) {
    TFuturesK3Comm* push = push_.get();
    push->SetPushConfig(session.operatorRecord(), proxy_ ? proxy_() : TProxyInfo{});
    switch_->SetComms(Trade(), push);
    struct Outcome {
        bool ready = false;
        QString error;
    };
    pushConnectId_ = runner_->Start<Outcome>(
        kPushConnectKey,
        [push](std::stop_token stop) {
            Outcome out;
            push->CreatePushConnection();
            const int result = push->ConnectPush(stop);
            // A refused connection ends here with its error text; polling makes sense just after a
            // result of 0.
            if (result != 0) {
                out.error = push->GetPushErrorText(result);
                return out;
            }
            // Up to 11 readiness checks with 500 ms after each: the last check falls about 5 s
            // after the first, and the worker gives up at about 5.5 s.
            for (int poll = 0; poll < kPushPolls && !stop.stop_requested(); ++poll) {
                if (push->IsPushReady()) {
                    out.ready = true;
                    return out;
                }
                // The wait is cut into 50 sleeps of 10 ms so that a stop request is noticed within
                // one slice, not after the full half second.
                for (int slept = 0; slept < kPushPollMs && !stop.stop_requested(); slept += 10)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // Reached when the polls ran out or a stop was asked for. If the client reports no
            // error the text stays empty and nothing is logged, yet the outcome is still not
            // ready.
            if (push->GetPushLastError() != 0)
                out.error = push->GetPushErrorText(push->GetPushLastError());
            return out;
        },
        [this, then = std::move(then)](Outcome out) {
            // Push failures are only logged: the reconnect timer takes over.
            if (!out.error.isEmpty())
                WriteLog(0, QStringLiteral("连接M服务器失败:") + out.error);
            then(out.ready);
        });
    if (pushConnectId_ == 0)
        then(false);
}

// Lines that arrive once stopping has begun are dropped.
void TClientComm::WriteLog(int kind, const QString& text) {
    if (!stopped_ && threads_)
        threads_->WriteLog(kind, text);
}

void TClientComm::StopThreads() {
    if (stopped_)
        return;
    // Set before anything is stopped, so that Trade() and WriteLog() already refuse while the
    // threads wind down, and a second call returns at once.
    stopped_ = true;
    runner_->Abandon(pushConnectId_);
    if (refresh_)
        refresh_->Stop();
    threads_->StopThreads();
}

// Needs StopThreads to have run, because that still uses runner_. Repeating it is harmless, as the
// resets then find null, but PushConnecting and Runner must not be called afterwards.
void TClientComm::FreeClients() {
    // The reconnection goes before the switch it uses, the bus clients before the threads
    // they put into.
    reconnect_.reset();
    // The switch outlives both clients by a few lines, so its pointers to them are cleared first.
    if (switch_)
        switch_->SetComms(nullptr, nullptr);
    trade_.reset();
    push_.reset();
    switch_.reset();
    runner_.reset();
}
