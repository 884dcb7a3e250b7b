/*
 * Brings a lost trade or push connection back. The timer tick puts a request into the queue of the
 * channel's reconnect thread, and the handler set by Install takes it off the pending list and
 * makes one attempt. An attempt connects, logs in again for trade, publishes the new link state
 * under the channel-move lock, and passes the window work to the GUI thread. The routing flags
 * carry state from one attempt to the next, so a connection whose login got no answer is taken up
 * again at the login.
 */
#include "uReconnect.h"

#include "CommRouting.h"
#include "GuiDispatcher.h"
#include "IMainWindowLink.h"
#include "ISiteSwitchWindow.h"
#include "Session.h"
#include "SubscriptionRegistry.h"
#include "foundation/BizPacketImpl.h"
#include "foundation/uTranslation.h"
#include "platform/IniFile.h"
#include "uCommThread.h"
#include "uFuturesK3Comm.h"

#include <QThread>

namespace {

const QString kTradeBack = QStringLiteral("与交易服务器重新建立连接成功！");
const QString kPushBack = QStringLiteral("与主推服务器重新建立连接成功！");
// Ends in a colon because logInAgain appends the server's reason to it, after translation.
const QString kLoginRefused = QStringLiteral("与交易服务器重新连接后登录被拒绝，请退出程序后重新登录：");

} // namespace

TReconnect::TReconnect(TSiteSwitch& siteSwitch) : switch_(siteSwitch), context_(siteSwitch.Context()) {}

// The handlers set by Install capture this, so they are replaced by empty ones before the object
// goes.
TReconnect::~TReconnect() {
    if (auto* t = thread(TChannel::Trade))
        t->SetHandler({});
    if (auto* t = thread(TChannel::Push))
        t->SetHandler({});
}

// Null without a thread manager. The callers take that as a channel that cannot reconnect: nothing
// is queued and its count reads 0.
TReConnectServerThread* TReconnect::thread(TChannel channel) const {
    if (!context_.threads)
        return nullptr;
    if (channel == TChannel::Trade)
        return context_.threads->TradeReconnectThread();
    return context_.threads->PushReconnectThread();
}

void TReconnect::Install() {
    if (auto* t = thread(TChannel::Trade))
        t->SetHandler([this](const QString& request) {
            // Taken off the pending list before the attempt runs, so one more request of the same
            // name can wait behind a long attempt while further ticks add nothing.
            started(request);
            DoReconnectTrade(request);
        });
    if (auto* t = thread(TChannel::Push))
        t->SetHandler([this](const QString& request) {
            started(request);
            DoReconnectPush(request);
        });
}

void TReconnect::started(const QString& request) {
    std::lock_guard guard(pendingLock_);
    pending_.removeOne(request);
}

bool TReconnect::QueueReconnect(TChannel channel) {
    TReConnectServerThread* t = thread(channel);
    if (!t)
        return false;
    const TCommRouting& routing = *context_.routing;
    const bool trade = channel == TChannel::Trade;
    const bool moved = trade ? routing.SwitchingTradeServer.load() : routing.SwitchingPushServer.load();
    const QString request = trade ? (moved ? QStringLiteral("NewTrade") : QStringLiteral("Trade"))
                                  : (moved ? QStringLiteral("NewHQ") : QStringLiteral("HQ"));
    // Held from the check to the append. Otherwise the thread could run started() between
    // PutReconnect and append, find nothing to remove, and the late entry would then block every
    // later request of that name.
    std::lock_guard guard(pendingLock_);
    if (pending_.contains(request))
        return true;
    if (!t->PutReconnect(request))
        return false;
    pending_.append(request);
    return true;
}

bool TReconnect::ReconnectTimerTick(const QList<TServerItem>& sites) {
    const TCommRouting& routing = *context_.routing;
    // A link that is up still counts as down while its login is pending. Once the login is
    // refused, trade no longer counts as down, so the timer does not repeat a login the server has
    // rejected.
    const bool tradeDown = (!routing.Links.IsLinkUp(0) || routing.TradeLoginPending) && !routing.TradeLoginRefused;
    const bool pushDown = !routing.Links.IsLinkUp(1);
    if (!tradeDown && !pushDown)
        return false;
    // An exception from reading the ini file or starting the switch is dropped here, so the
    // attempts below are queued all the same.
    try {
        // Either channel's count is enough. With two failed trade attempts the count is 2 and this
        // tick requests the switch; an index that matches no site leaves the reconnection with the
        // present server.
        if (!switch_.IsBusy() &&
            (TradeReconnectCount() >= kSwitchAfterAttempts || PushReconnectCount() >= kSwitchAfterAttempts) &&
            !context_.clientIniPath.isEmpty()) {
            const IniFile ini(context_.clientIniPath);
            const int index = ReadCurrentSiteIndex(ini);
            if (const TServerItem* site = SiteByIndex(sites, index))
                switch_.RequestSwitch(*site, index);
        }
    } catch (...) {
    }
    // Queued even when a switch has just been requested. If the switch moves the channel after a
    // plain "Trade" was queued, DoReconnectTrade drops that request.
    if (tradeDown)
        QueueReconnect(TChannel::Trade);
    if (pushDown)
        QueueReconnect(TChannel::Push);
    return true;
}

int TReconnect::TradeReconnectCount() const {
    const auto* t = thread(TChannel::Trade);
    return t ? t->ReconnectCount.load() : 0;
}

int TReconnect::PushReconnectCount() const {
    const auto* t = thread(TChannel::Push);
    return t ? t->ReconnectCount.load() : 0;
}

// Runs fn at once on the GUI thread or without a dispatcher, and posts it otherwise. fn may
// therefore run after the caller has returned, so whatever it captures by pointer or reference
// must still be alive then.
void TReconnect::onGui(std::function<void()> fn) const {
    GuiDispatcher* dispatcher = context_.dispatcher;
    if (!dispatcher || QThread::currentThread() == dispatcher->thread())
        fn();
    else
        dispatcher->Post(std::move(fn));
}

// Translates and logs on the calling thread; only the display goes through onGui. Without a main
// window the text is not logged either.
void TReconnect::showAndLog(int kind, const QString& text) const {
    IMainWindowLink* window = context_.mainWindow;
    if (!window)
        return;
    const QString shown = TranslateText(text, kTransMsg);
    window->WriteLog(0, shown);
    onGui([window, kind, shown] { window->ShowReturnMsg(kind, shown); });
}

// Returns before the increment do not count as attempts. Every failure after it, exceptions
// included, leaves the count raised, which is how it reaches kSwitchAfterAttempts.
void TReconnect::DoReconnectTrade(const QString& request) {
    try {
        TCommRouting& routing = *context_.routing;
        TFuturesK3Comm* comm = switch_.TradeComm();
        TReConnectServerThread* t = thread(TChannel::Trade);
        if (!comm || !t || !context_.threads->SwitchThread())
            return;
        // A request can still be waiting when an earlier attempt has already succeeded; it then
        // has nothing to do.
        if (routing.Links.IsLinkUp(0) && !routing.SwitchingTradeServer && !routing.TradeLoginPending)
            return;
        // Queued for the server a switch has replaced since.
        if (routing.SwitchingTradeServer && request == QLatin1String("Trade"))
            return;
        if (routing.TradeLoginRefused)
            return;
        ++t->ReconnectCount;
        // The flag is set before connecting, so if this attempt ends without a login answer, the
        // timer keeps asking and the next attempt can skip ConnectTrade.
        Session* session = context_.session;
        if (session && session->isLoggedIn())
            routing.TradeLoginPending = true;
        // A connection that came up after an earlier attempt gave up waits for the login only.
        const bool connected = routing.TradeLoginPending && routing.Links.IsLinkUp(0) && comm->IsTradeReady();
        if (!connected && comm->ConnectTrade(t->StopToken()) != 0)
            return; // the timer queues the next attempt
        {
            // A switch that replaced the connection meanwhile leaves the new one not ready:
            // the success belongs to the connection it dropped.
            const std::unique_lock moves = switch_.LockChannelMoves();
            if (!comm->IsTradeReady())
                return;
        }
        // Runs without the move lock because it waits for the server. A switch may replace the
        // connection meanwhile, hence the second readiness check under the lock below.
        if (!logInAgain(*comm))
            return;
        {
            const std::unique_lock moves = switch_.LockChannelMoves();
            if (!comm->IsTradeReady())
                return;
            // Written together under the lock, so a switch that takes it sees either none or all
            // of them. Clearing SwitchingTradeServer makes later requests plain "Trade" again.
            routing.TradeLinkState = 1;
            routing.Links.SetLinkUp(0, true);
            routing.SwitchingTradeServer = false;
            routing.TradeLoginPending = false;
        }
        showAndLog(1, kTradeBack);
        t->ReconnectCount = 0;
        IMainWindowLink* window = context_.mainWindow;
        ISiteSwitchWindow* switchWindow = context_.switchWindow;
        onGui([window, switchWindow] {
            if (window)
                window->LinkStateChanged(TLinkKind::Trade, true);
            if (switchWindow) {
                switchWindow->RebuildConnectMenu();
                switchWindow->RefreshShownData();
            }
        });
    } catch (...) {
    }
}

// False covers two outcomes that the flags keep apart: without an answer TradeLoginPending stays
// set and the login is tried again, while a refusal sets TradeLoginRefused and ends the attempts.
bool TReconnect::logInAgain(TFuturesK3Comm& comm) {
    Session* session = context_.session;
    if (!session || !session->isLoggedIn())
        return true;
    TWaitedAnswer answer;
    const TSendResult sent = comm.SendLoginUnapplied(session->loginInfo(), answer);
    if (sent.Status != TSendStatus::Answered)
        return false; // no answer: the timer's next attempt logs in again
    if (answer.Status != 0) {
        // The reason is optional: if the body cannot be opened it stays empty, and the refusal is
        // handled just the same.
        QString reason;
        TBiz1Unpacker rows;
        try {
            rows.Open(answer.Body);
            if (TBizField* field = rows.GetField("error_info"))
                reason = field->AsString().trimmed();
        } catch (const std::exception&) {
        }
        // The connection came up without a session: the link is down to the trader.
        TCommRouting& routing = *context_.routing;
        routing.TradeLoginRefused = true;
        routing.TradeLoginPending = false;
        routing.TradeLinkState = 3;
        routing.Links.SetLinkUp(0, false);
        IMainWindowLink* window = context_.mainWindow;
        // Only the fixed text is translated, with the reason added afterwards. showAndLog would
        // look up the joined text, which differs with every reason.
        const QString text = TranslateText(kLoginRefused, kTransMsg) + reason;
        if (window) {
            window->WriteLog(0, text);
            onGui([window, text] {
                window->LinkStateChanged(TLinkKind::Trade, false);
                window->ShowReturnMsg(0, text);
            });
        }
        return false;
    }
    // The answer's account, rights and check field replace the lost session's.
    onGui([&comm, answer] { comm.ApplyAnswer(200, answer); });
    // The answer may still be waiting for the GUI thread at this point; the caller posts its
    // window refresh after it.
    return true;
}

// Follows the trade attempt without the login step, so one readiness check under the lock is
// enough before the link is published.
void TReconnect::DoReconnectPush(const QString& request) {
    try {
        TCommRouting& routing = *context_.routing;
        TFuturesK3Comm* comm = switch_.PushComm();
        TReConnectServerThread* t = thread(TChannel::Push);
        if (!comm || !t || !context_.threads->SwitchThread())
            return;
        if (routing.Links.IsLinkUp(1) && !routing.SwitchingPushServer)
            return;
        if (routing.SwitchingPushServer && request == QLatin1String("HQ"))
            return;
        ++t->ReconnectCount;
        if (comm->ConnectPush(t->StopToken()) != 0)
            return;
        {
            const std::unique_lock moves = switch_.LockChannelMoves();
            if (!comm->IsPushReady())
                return;
            routing.Links.SetLinkUp(1, true);
            routing.PushLinkUp = true;
            routing.SwitchingPushServer = false;
        }
        showAndLog(1, kPushBack);
        IMainWindowLink* window = context_.mainWindow;
        ISiteSwitchWindow* switchWindow = context_.switchWindow;
        TSubscriptionRegistry* subscriptions = context_.subscriptions;
        // On the GUI thread, so the main window's own subscription changes never fall
        // between the cancellation and the new subscriptions.
        onGui([window, switchWindow, subscriptions, comm] {
            if (window)
                window->LinkStateChanged(TLinkKind::Push, true);
            if (subscriptions)
                subscriptions->Restore(*comm);
            if (switchWindow)
                switchWindow->RebuildConnectMenu();
        });
        // A later loss starts counting from 0 again, so it takes two new failed attempts before
        // the timer asks for a switch.
        t->ReconnectCount = 0;
    } catch (...) {
    }
}
