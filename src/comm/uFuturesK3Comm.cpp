/*
 * Turns requests into bus messages and sends them over one of two connections, and for a waited
 * request collects the answer and settles its status. A channel is used in order: write its
 * configuration, create the connection from it, connect, then send. The slot owns the current link
 * (connection plus callback); each operation copies that shared pointer under the slot lock and
 * works on its copy after the lock is released, so a link can be replaced while others still use
 * it. SendPacked and SendBody both end in send, which passes waited requests on to finishWaited.
 * Window calls go through the GUI dispatcher, except for log writing.
 */
#include "uFuturesK3Comm.h"

#include "CommRouting.h"
#include "GuiDispatcher.h"
#include "IMainWindowLink.h"
#include "Session.h"
#include "WindowMessages.h"
#include "foundation/BizPacket.h"
#include "foundation/BizPacket2Impl.h"
#include "foundation/BizPacketImpl.h"
#include "foundation/uSDK.h"
#include "foundation/uTranslation.h"
#include "platform/Gbk.h"
#include "uFuturesK3Callback.h"
#include "uPreParePack.h"
#include "uRCTradeProc.h"

#include <QCoreApplication>
#include <QThread>

namespace {

const QString kNotForwarded = QStringLiteral("请求不能成功转发！");

// Returns a std::string because the library takes zero-terminated text. In the calls below the
// temporary lives until the end of the full expression, so c_str() stays valid for the whole
// library call.
std::string gbkString(const QString& text) {
    const QByteArray bytes = gbk::encode(text);
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace

// The callback outlives its connection: the connection goes first and joins its thread.
struct TFuturesK3Comm::Link {
    std::mutex connectLock; // Connect and Close of this connection, one at a time
    std::unique_ptr<TCallback> callback;
    std::unique_ptr<k3sdk::IConnectionInterface> connection;
    ~Link() {
        connection.reset();
        callback.reset();
    }
};

// The configuration is made once and stays for the client's whole life; only the link is
// exchanged.
struct TFuturesK3Comm::Slot {
    mutable std::mutex lock; // the configuration and the link pointer
    std::unique_ptr<k3sdk::IConfigInterface> config;
    std::shared_ptr<Link> link;
};

// A null connection is never current. Without the first test, null would match an empty slot,
// which also stores null.
bool TCommShared::IsCurrent(TChannel channel, const k3sdk::IConnectionInterface* connection) const {
    return connection && current_[int(channel)].load() == connection;
}

// The client calls this while it holds the slot lock, so the pointer seen by the callbacks changes
// together with the slot's link.
void TCommShared::SetCurrent(TChannel channel, const k3sdk::IConnectionInterface* connection) {
    current_[int(channel)].store(connection);
}

// Without a dispatcher fn runs at once on the calling thread, whichever that is. When fn is queued
// it runs after this call has returned, so it must capture values and not references to the
// caller's locals.
void TCommShared::OnGuiThread(std::function<void()> fn) const {
    GuiDispatcher* dispatcher = Context.dispatcher;
    if (!dispatcher || QThread::currentThread() == dispatcher->thread())
        fn();
    else
        dispatcher->Post(std::move(fn));
}

TBusFactory TBusFactory::Library() {
    TBusFactory factory;
    factory.NewConfig = [] { return ::NewConfig(); };
    factory.NewConnection = [](const k3sdk::IConfigInterface& config) { return ::NewConnection(config); };
    return factory;
}

// context_ refers to the Context inside shared_, so shared_ must stay declared before context_ in
// the class: members are initialized in declaration order, not in the order written here.
TFuturesK3Comm::TFuturesK3Comm(TCommContext context, TBusFactory factory)
    : shared_(std::make_shared<TCommShared>(std::move(context))), context_(shared_->Context),
      factory_(std::move(factory)) {
    for (auto& s : slots_) {
        s = std::make_unique<Slot>();
        s->config = factory_.NewConfig();
    }
}

TFuturesK3Comm::~TFuturesK3Comm() {
    for (int channel = 0; channel < 2; ++channel) {
        Slot& s = *slots_[channel];
        std::shared_ptr<Link> link;
        {
            // The link is only moved out under the lock. Closing joins the connection's thread, so
            // it is left until the guard is gone and nobody waits on the slot meanwhile.
            std::lock_guard guard(s.lock);
            shared_->SetCurrent(TChannel(channel), nullptr);
            link = std::move(s.link);
        }
        link.reset(); // closes without a reported loss: the link is no longer current
    }
}

TFuturesK3Comm::Slot& TFuturesK3Comm::slot(TChannel channel) const {
    return *slots_[int(channel)];
}

// Copies the pointer and leaves the link in the slot. The copy keeps both the connection and its
// callback alive, so a caller must hold it for as long as it uses the connection. Null means that
// no connection was created.
std::shared_ptr<TFuturesK3Comm::Link> TFuturesK3Comm::takeLink(TChannel channel) const {
    Slot& s = slot(channel);
    std::lock_guard guard(s.lock);
    return s.link;
}

// The reference stays valid as long as the client, because the configuration object is never
// replaced, only rewritten.
const k3sdk::IConfigInterface& TFuturesK3Comm::Config(TChannel channel) const {
    return *slot(channel).config;
}

// ---- configuration ---------------------------------------------------------------------------

void TFuturesK3Comm::writeConfig(TChannel channel, const TROperator& op, const TProxyInfo& proxy,
                                 const QString& loginName) {
    const bool trade = channel == TChannel::Trade;
    // The library gets address and port as one text: "host1" and 9000 become "host1:9000".
    const QString server = (trade ? op.TradeServerIP : op.InfoServerIP) + QLatin1Char(':') +
                           QString::number(trade ? op.TradeServerPort : op.InfoServerPort);
    const QString safeLevel = trade ? op.TradeSafeLevel : op.InfoSafeLevel;

    Slot& s = slot(channel);
    // CreateConnection reads the configuration under the same lock, so a connection is never made
    // from a half-written one.
    std::lock_guard guard(s.lock);
    k3sdk::IConfigInterface& c = *s.config;
    c.SetStringValue("k3sdk", "servers", gbkString(server).c_str());
    c.SetStringValue("k3sdk", "login_name", gbkString(loginName).c_str());
    c.SetIntValue("k3sdk", "lang", 1033);
    c.SetIntValue("k3sdk", "send_queue_size", 1000);
    c.SetStringValue("k3sdk", "heartbeat_time", "30");
    c.SetStringValue("safe", "safe_level", gbkString(safeLevel).c_str());
    // Exact, case-sensitive comparisons: the server expects these words as they are.
    if (safeLevel == QLatin1String("pwd"))
        c.SetStringValue("safe", "comm_pwd", gbkString(trade ? op.TradeCommPwd : op.InfoCommPwd).c_str());
    if (safeLevel == QLatin1String("ssl")) {
        c.SetStringValue("safe", "cert_file", gbkString(trade ? op.TradeCertFile : op.InfoCertFile).c_str());
        c.SetStringValue("safe", "cert_pwd", gbkString(trade ? op.TradeCertPwd : op.InfoCertPwd).c_str());
    }
    // The proxy type is an index into kinds: 1 gives "socks5". An index outside 0 to 2 writes no
    // type, while address, port and credentials are still written.
    if (proxy.UseProxy) {
        static const char* const kinds[] = {"socks4", "socks5", "http"};
        if (proxy.ProxyType >= 0 && proxy.ProxyType < 3)
            c.SetStringValue("proxy", "proxy_type", kinds[proxy.ProxyType]);
        c.SetStringValue("proxy", "ip", gbkString(proxy.Address).c_str());
        c.SetIntValue("proxy", "port", proxy.Port);
        c.SetStringValue("proxy", "user_name", gbkString(proxy.UserName).c_str());
        c.SetStringValue("proxy", "password", gbkString(proxy.Password).c_str());
    }
}

void TFuturesK3Comm::SetTradeConfig(const TROperator& op, const TProxyInfo& proxy) {
    // The process id keeps two running programs with the same account apart: account "123" in
    // process 4567 logs in as "123_H_4567".
    const QString loginName =
        op.FundAccount + QStringLiteral("_H_") + QString::number(QCoreApplication::applicationPid());
    writeConfig(TChannel::Trade, op, proxy, loginName);
}

void TFuturesK3Comm::SetPushConfig(const TROperator& op, const TProxyInfo& proxy) {
    const QString loginName = op.FundAccount + QStringLiteral("_H_") + TToolKit::GetMacAddress(QString()) +
                              QLatin1Char('_') + QString::number(QCoreApplication::applicationPid());
    // send() puts this stored name into each subscription message, so it must equal the login_name
    // written for the push connection below. Change both together. Without a session,
    // subscriptions carry an empty name.
    if (context_.session)
        context_.session->updateOperator([&](TROperator& own) { own.PushLoginName = loginName; });
    writeConfig(TChannel::Push, op, proxy, loginName);
}

// ---- connection ------------------------------------------------------------------------------

void TFuturesK3Comm::CreateConnection(TChannel channel) {
    Slot& s = slot(channel);
    std::shared_ptr<Link> old;
    auto link = std::make_shared<Link>();
    link->callback = std::make_unique<TCallback>(shared_, channel);
    {
        std::lock_guard guard(s.lock);
        // Created under the lock because the factory reads the slot's configuration. If the
        // factory returns null, the slot ends up empty and the previous link is still given up.
        link->connection = factory_.NewConnection(*s.config);
        if (!link->connection)
            link.reset();
        else
            link->callback->SetConnection(link->connection.get());
        old = std::move(s.link);
        s.link = link;
        // Set in the same locked section as s.link: from here on the old connection's events are
        // ignored, even while a sender still keeps that connection alive.
        shared_->SetCurrent(channel, link ? link->connection.get() : nullptr);
    }
    // The old connection closes outside every lock (or later, by the sender or connector
    // that still holds it); its events are no longer current.
    old.reset();
}

// Tries up to kConnectTries times and returns the code of the last try made. If the first fails
// with 5 and the second with 7, the result is 7; if a stop is requested after the first, it is 5.
// With two tries of 5000 ms each a call can last about ten seconds.
int TFuturesK3Comm::Connect(TChannel channel, std::stop_token stop) {
    const std::shared_ptr<Link> link = takeLink(channel);
    if (!link)
        return -1;
    // Held through all tries, so a second Connect or a Close on this link waits until they are
    // over. Senders do not take this lock.
    std::lock_guard connectGuard(link->connectLock);
    // The callback is attached before connecting so that it is in place for the events of the
    // connect itself.
    if (link->connection->AttachCallback(link->callback.get()) != 0)
        return -1;
    int result = -1;
    for (int attempt = 0; attempt < kConnectTries; ++attempt) {
        // The library's wait cannot be cut short, but a shutdown need not sit out a second one.
        if (attempt > 0 && stop.stop_requested())
            break;
        if (link->connection->Connect(kConnectTimeoutMs) == 0)
            return 0;
        result = link->connection->GetLastErrorCode();
    }
    return result;
}

bool TFuturesK3Comm::IsReady(TChannel channel) const {
    const std::shared_ptr<Link> link = takeLink(channel);
    // The status is a set of flags, so the ready bit is tested alone instead of comparing the
    // whole value.
    return link && (link->connection->GetStatus() & k3sdk::StatusReady) != 0;
}

// Closes the connection but leaves the link in its slot and current. HasConnection stays true, and
// unlike in the destructor the closing events still count as the current connection's.
void TFuturesK3Comm::Close(TChannel channel) {
    if (const std::shared_ptr<Link> link = takeLink(channel)) {
        std::lock_guard connectGuard(link->connectLock);
        link->connection->Close();
    }
}

QString TFuturesK3Comm::ErrorText(TChannel channel, int code) const {
    const std::shared_ptr<Link> link = takeLink(channel);
    if (!link)
        return {};
    const char* text = link->connection->GetErrorText(code);
    return text ? gbk::decode(QByteArray(text)) : QString();
}

// 0 is also the result when there is no connection, so it does not prove that one exists.
int TFuturesK3Comm::LastError(TChannel channel) const {
    const std::shared_ptr<Link> link = takeLink(channel);
    return link ? link->connection->GetLastErrorCode() : 0;
}

bool TFuturesK3Comm::HasConnection(TChannel channel) const {
    return takeLink(channel) != nullptr;
}

bool TFuturesK3Comm::IsCurrentConnection(TChannel channel,
                                         const k3sdk::IConnectionInterface* connection) const {
    return shared_->IsCurrent(channel, connection);
}

// ---- sending ---------------------------------------------------------------------------------

void TFuturesK3Comm::OnGuiThread(std::function<void()> fn) const {
    shared_->OnGuiThread(std::move(fn));
}

void TFuturesK3Comm::ReportSendFailure(const TSendResult& result) const {
    IMainWindowLink* window = context_.mainWindow;
    if (!window || result.Text.isEmpty())
        return;
    // Copied because the queued function may run after the caller's result is gone. It captures
    // the window and the text but not this, so it does not depend on the client still existing.
    const QString text = result.Text;
    OnGuiThread([window, text] { window->ShowReturnMsg(0, text); });
    // Runs directly on the calling thread, unlike the message above, so the window's log must
    // accept calls from other threads.
    window->WriteLog(0, text);
}

void TFuturesK3Comm::postStep() const {
    PostWindowMessage(context_.stepReceiver.data(), WM_LOGIN_STEP, 0);
}

QString TFuturesK3Comm::pushLoginName() const {
    return context_.session ? context_.session->operatorRecord().PushLoginName : QString();
}

// Without routing the link counts as down. The indexes 0 here and 1 below follow the values of
// TChannel.
bool TFuturesK3Comm::tradeLinkUp() const {
    return context_.routing && context_.routing->Links.IsLinkUp(0);
}
bool TFuturesK3Comm::pushLinkUp() const {
    return context_.routing && context_.routing->Links.IsLinkUp(1);
}

// The step list goes on whatever happens to the request.
struct TFuturesK3Comm::StepGuard {
    const TFuturesK3Comm* comm;
    bool post;
    ~StepGuard() {
        if (post)
            comm->postStep();
    }
};

TSendResult TFuturesK3Comm::SendPacked(const TRequestOptions& options, const PackFn& pack,
                                       TWaitedAnswer* answer) {
    // Declared first, so it is destroyed last: the step is posted after any failure has been
    // reported.
    const StepGuard step{this, options.PostStep};

    QByteArray packed;
    try {
        const std::unique_ptr<TBizPacker> packer = CreatePacker(options.Version);
        pack(*packer);
        // Copies the bytes, since the packer and its buffer are gone at the end of the try block.
        packed = QByteArray(packer->GetBuffer(), packer->GetLength());
    } catch (const RequestRefused& e) {
        // The builder's own words say what is wrong with the input (a price, an amount).
        TSendResult result{TSendStatus::PackFailed, e.message()};
        ReportSendFailure(result);
        return result;
    } catch (const std::exception& e) {
        TSendResult result{TSendStatus::PackFailed,
                           TranslateText(QStringLiteral("请求打包失败："), kTransMsg) +
                               QString::fromUtf8(e.what())};
        ReportSendFailure(result);
        return result;
    } catch (...) {
        TSendResult result{TSendStatus::PackFailed,
                           TranslateText(QStringLiteral("请求打包失败："), kTransMsg)};
        ReportSendFailure(result);
        return result;
    }
    return send(options, packed, answer);
}

// options.Version has no effect here, because only SendPacked chooses a packer by it; the body
// must already be in the format the server expects.
TSendResult TFuturesK3Comm::SendBody(const TRequestOptions& options, QByteArrayView body,
                                     TWaitedAnswer* answer) {
    const StepGuard step{this, options.PostStep};
    return send(options, body.toByteArray(), answer);
}

TSendResult TFuturesK3Comm::send(const TRequestOptions& options, const QByteArray& packed,
                                 TWaitedAnswer* answer) {
    // This local copy keeps the connection alive until the function returns, including the whole
    // wait in finishWaited, which gets only a plain reference.
    const std::shared_ptr<Link> link = takeLink(options.Channel);
    if (!link) {
        TSendResult result{TSendStatus::NoConnection,
                           TranslateText(QStringLiteral("请求发送失败：未连接服务器"), kTransMsg)};
        ReportSendFailure(result);
        return result;
    }
    // Each send has its own message: two senders on one channel never share one.
    std::unique_ptr<k3sdk::IESBMessage> message = NewESBMessage();
    message->PrepareRequest(options.FuncNo);
    if (options.HasMarker)
        message->GetItem(k3sdk::TagRouteMarker)->SetInt(options.Marker);
    // Any value from 0 up is a push type, and the body then travels in the subscription tag
    // together with the login name. The default of -1 makes an ordinary request with its body in
    // the body tag.
    if (options.PushType >= 0) {
        message->GetItem(k3sdk::TagLoginName)->SetString(gbkString(pushLoginName()).c_str());
        message->GetItem(k3sdk::TagPushType)->SetInt(options.PushType);
        message->GetItem(k3sdk::TagSubscription)->SetRaw(packed.constData(), int(packed.size()));
    } else {
        message->GetItem(k3sdk::TagBody)->SetRaw(packed.constData(), int(packed.size()));
    }
    int length = 0;
    const char* bytes = message->GetBuffer(&length);
    k3sdk::IConnectionInterface& connection = *link->connection;
    const int mode = options.Mode == TWaitMode::Async ? k3sdk::SendNoWait : k3sdk::SendWaited;
    const int handle = connection.SendRequest(bytes, length, mode);
    // Only a positive handle means that the bus took the message. The handle is also what ties a
    // waited answer to this request.
    if (handle <= 0) {
        const int code = connection.GetLastErrorCode();
        // The library may have no text for the code; the user then sees the prefix alone.
        const char* reason = connection.GetErrorText(code);
        TSendResult result{TSendStatus::BusRefused,
                           TranslateText(QStringLiteral("请求发送失败："), kTransMsg) +
                               gbk::decode(QByteArray(reason ? reason : ""))};
        ReportSendFailure(result);
        return result;
    }
    if (options.Mode == TWaitMode::Async)
        return {TSendStatus::Sent, {}, 0};
    return finishWaited(options, connection, handle, answer);
}

// Waits for the answer to one handle and sorts it by status. A missing or unreadable answer gives
// NoAnswer without any message to the user. Statuses -1 and 1 are failures handled by the policy,
// and each case returns; any other status, 0 or not, counts as Answered and is left for the caller
// to judge.
TSendResult TFuturesK3Comm::finishWaited(const TRequestOptions& options,
                                         k3sdk::IConnectionInterface& connection, int handle,
                                         TWaitedAnswer* answer) {
    std::string received;
    // No answer in time: the callers' own time-outs and retries take over.
    if (connection.ReceiveAnswer(handle, received, options.TimeoutMs) != 0)
        return {TSendStatus::NoAnswer, {}, 0};
    std::unique_ptr<k3sdk::IESBMessage> message = NewESBMessage();
    if (!message->ParseBuffer(received.data(), int(received.size())))
        return {TSendStatus::NoAnswer, {}, 0};
    const int status = message->GetItem(k3sdk::TagStatus)->GetInt();
    IMainWindowLink* window = context_.mainWindow;
    if (status == -1 || status == 1) {
        // Only status -1 carries a text from the bus; status 1 gets the fixed wording.
        const QString busText =
            status == -1 ? gbk::decode(QByteArray(message->GetItem(k3sdk::TagErrorText)->GetString()))
                         : kNotForwarded;
        const TSendStatus code = status == -1 ? TSendStatus::BusError : TSendStatus::NotForwarded;
        switch (options.Policy) {
        case TStatusPolicy::Login: {
            const QString stored = status == -1 ? busText : TranslateText(kNotForwarded, kTransMsg);
            // The error is stored before the message is posted, so the receiver finds it when it
            // handles WM_LOGIN_RESULT.
            if (context_.session) {
                context_.session->setLoginError(stored);
                PostWindowMessage(context_.session->loginResultReceiver().data(), WM_LOGIN_RESULT, -1);
            }
            return {code, stored, status};
        }
        // For status -1 the bus's own text is replaced by a general one, both in the window and in
        // the returned result.
        case TStatusPolicy::UnifiedAuth: {
            const QString text =
                TranslateText(status == -1 ? QStringLiteral("系统错误.") : kNotForwarded, kTransMsg);
            if (window)
                OnGuiThread([window, text] { window->OnUnifiedAuthFail(text); });
            return {code, text, status};
        }
        case TStatusPolicy::Standard:
            if (window)
                OnGuiThread([window, busText] { window->ShowReturnMsg(0, busText); });
            return {code, busText, status};
        }
    }
    // Filled only on this path: after a failure the caller's object keeps its former content, so
    // check the result before reading it. Body is copied because the message it points into ends
    // with this function.
    if (answer) {
        int length = 0;
        const char* body = message->GetItem(k3sdk::TagBody)->GetRaw(&length);
        answer->Status = status;
        answer->Body = length > 0 ? QByteArray(body, length) : QByteArray(); // never a negative length
        answer->Whole = QByteArray(received.data(), qsizetype(received.size()));
    }
    return {TSendStatus::Answered, {}, status};
}

// Runs the reply processor on the calling thread. The body is read as version 1 whatever version
// the request had. False comes back when there is no reply processor, when the body cannot be
// opened, or when the processor itself returns false.
bool TFuturesK3Comm::ApplyAnswer(int funcNo, const TWaitedAnswer& answer) {
    if (!context_.replies)
        return false;
    TBiz1Unpacker unpacker;
    try {
        unpacker.Open(answer.Body);
    } catch (const std::exception&) {
        return false;
    }
    return context_.replies->ProcessRecvData(funcNo, answer.Status, QString(), unpacker);
}
