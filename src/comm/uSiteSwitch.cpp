#include "uSiteSwitch.h"

#include "CommRouting.h"
#include "GuiDispatcher.h"
#include "IMainWindowLink.h"
#include "ISiteSwitchWindow.h"
#include "Session.h"
#include "SiteProtocol.h"
#include "foundation/uTranslation.h"
#include "platform/IniFile.h"
#include "uCommThread.h"
#include "uFuturesK3Comm.h"
#include "uReqParams.h"

#include <QThread>

namespace {

const QString kSwitchFailedShown = QStringLiteral("切换服务器失败!");
const QString kSwitchFailedLogged = QStringLiteral("切换服务器失败！");
const QString kSwitchDone = QStringLiteral("切换服务器完成！");
const QString kMovingTrade = QStringLiteral("正在尝试切换交易服务器...");
const QString kMovingPush = QStringLiteral("正在尝试切换主推服务器...");

// Why a query gave no servers, for the application log (never the site's address).
QString failureDetail(const SiteQueryResult& result) {
    if (result.status != SiteQueryStatus::Answered)
        return QString::fromUtf8(siteQueryStatusText(result.status));
    switch (result.answer.verdict) {
    case SiteAnswerVerdict::Refused:
        return QStringLiteral("站点拒绝了此客户端版本");
    case SiteAnswerVerdict::Empty:
        return QStringLiteral("站点应答为空");
    case SiteAnswerVerdict::Unreadable:
        return QStringLiteral("站点应答无法读取");
    case SiteAnswerVerdict::NoServer:
        return QStringLiteral("站点应答中没有可用的服务器（需要地址及1-65535的端口）");
    case SiteAnswerVerdict::Servers:
        break;
    }
    return {};
}

} // namespace

TSiteSwitch::TSiteSwitch(TSiteSwitchContext context) : context_(std::move(context)) {}

TSiteSwitch::~TSiteSwitch() {
    if (context_.threads && context_.threads->SwitchThread())
        context_.threads->SwitchThread()->SetHandler({});
}

void TSiteSwitch::Install() {
    if (context_.threads && context_.threads->SwitchThread())
        context_.threads->SwitchThread()->SetHandler([this](const QString& request) {
            if (request == QLatin1String("ChangeLoginServer"))
                DoChangeServer();
        });
}

void TSiteSwitch::SetComms(TFuturesK3Comm* trade, TFuturesK3Comm* push) {
    trade_ = trade;
    push_ = push;
}

void TSiteSwitch::SetProxy(const TProxyInfo& proxy) {
    std::lock_guard guard(lock_);
    proxy_ = proxy;
}

TProxyInfo TSiteSwitch::Proxy() const {
    std::lock_guard guard(lock_);
    return proxy_;
}

void TSiteSwitch::SetServerNames(const QString& tradeName, const QString& pushName) {
    std::lock_guard guard(lock_);
    tradeName_ = tradeName;
    pushName_ = pushName;
}

QString TSiteSwitch::TradeServerName() const {
    std::lock_guard guard(lock_);
    return tradeName_;
}

QString TSiteSwitch::PushServerName() const {
    std::lock_guard guard(lock_);
    return pushName_;
}

TSiteSwitch::Site TSiteSwitch::site() const {
    std::lock_guard guard(lock_);
    return site_;
}

TSwitchRequest TSiteSwitch::RequestSwitch(const TServerItem& site, int siteIndex) {
    TChangeLoginServerProessThread* thread = context_.threads ? context_.threads->SwitchThread() : nullptr;
    if (!thread || site.Address.trimmed().isEmpty() || site.Port == 0)
        return TSwitchRequest::Refused;
    // Only one requester wins the flag; the thread clears it when the switch ends.
    bool idle = false;
    if (!busy_.compare_exchange_strong(idle, true))
        return TSwitchRequest::Busy;
    {
        std::lock_guard guard(lock_);
        site_ = {site.Name, site.Address.trimmed(), site.Port, siteIndex};
    }
    if (!thread->PutRequest(QStringLiteral("ChangeLoginServer"))) {
        busy_ = false;
        return TSwitchRequest::Refused;
    }
    return TSwitchRequest::Started;
}

void TSiteSwitch::onGui(std::function<void()> fn) const {
    GuiDispatcher* dispatcher = context_.dispatcher;
    if (!dispatcher || QThread::currentThread() == dispatcher->thread())
        fn();
    else
        dispatcher->Post(std::move(fn));
}

void TSiteSwitch::show(int kind, const QString& text) const {
    IMainWindowLink* window = context_.mainWindow;
    if (!window)
        return;
    const QString shown = TranslateText(text, kTransMsg);
    onGui([window, kind, shown] { window->ShowReturnMsg(kind, shown); });
}

void TSiteSwitch::log(const QString& text) const {
    if (context_.mainWindow)
        context_.mainWindow->WriteLog(0, text);
}

void TSiteSwitch::DoChangeServer() {
    TCommRouting& routing = *context_.routing;
    routing.SwitchingTradeServer = false;
    routing.SwitchingPushServer = false;
    done_ = false;
    const Site asked = site();
    std::stop_token stop;
    if (context_.threads && context_.threads->SwitchThread())
        stop = context_.threads->SwitchThread()->StopToken();

    QString detail;
    bool cancelled = false;
    try {
        const QString account = fieldText(context_.session->loginInfo().FundAccount).trimmed();
        const QString request = site_protocol::requestText(account, context_.clientVersion);
        const SiteQueryResult result =
            QueryLoginServer(asked.address, asked.port, request, context_.queryTimeouts, stop);
        cancelled = result.status == SiteQueryStatus::Cancelled;
        if (result.namesServers())
            ApplyServerList(result.answer);
        else
            detail = failureDetail(result);
    } catch (...) {
        detail = QStringLiteral("意外失败");
    }
    busy_ = false;
    // A switch stopped by the program's end reports nothing: the logs are closing.
    if (done_ || cancelled)
        return;
    show(0, kSwitchFailedShown);
    log(kSwitchFailedLogged);
    if (!detail.isEmpty())
        log(QStringLiteral("站点 [") + asked.name + QStringLiteral("]: ") + detail);
}

bool TSiteSwitch::ApplyServerList(const SiteAnswer& answer) {
    // A refusal reads "FALSE" as a server name with no address; an empty or partial row 0
    // names no server. Taking either would move a lost channel to nowhere.
    if (answer.verdict != SiteAnswerVerdict::Servers || !answer.trade.usable() || !answer.push.usable())
        return false;
    const Site asked = site();
    bool moved = false;
    try {
        moved = moveChannel(TChannel::Trade, answer.trade);
        moved = moveChannel(TChannel::Push, answer.push) || moved;
        ISiteSwitchWindow* window = context_.switchWindow;
        if (window)
            onGui([window, name = asked.name] {
                window->EnableReconnectTimer();
                window->ShowSiteName(name);
            });
        if (!context_.clientIniPath.isEmpty()) {
            IniFile ini(context_.clientIniPath);
            WriteCurrentSiteIndex(ini, asked.index);
        }
    } catch (...) {
        // The answer was taken as far as it went; the messages below still tell the user.
    }
    done_ = true;
    // Whether this switch moved a channel, not the switching flags: a quick reconnection
    // may have cleared those already.
    if (moved) {
        show(1, kSwitchDone);
        log(kSwitchDone);
    }
    return true;
}

bool TSiteSwitch::moveChannel(TChannel channel, const SiteServerAddress& server) {
    TCommRouting& routing = *context_.routing;
    const bool trade = channel == TChannel::Trade;
    const int link = trade ? 0 : 1;
    const auto port = static_cast<std::uint16_t>(server.port);
    bool moved = false;
    // From the look at the link to the new connection: a reconnection that succeeds
    // meanwhile would otherwise mark the link up over a connection never connected, and
    // the "NewTrade" attempt would then be dropped as needless.
    std::unique_lock moves = LockChannelMoves();
    // Compare and move under one hold of the session's lock, so no write of the GUI thread
    // falls between the look at the old server and the move.
    context_.session->updateOperator([&](TROperator& op) {
        QString& address = trade ? op.TradeServerIP : op.InfoServerIP;
        std::uint16_t& current = trade ? op.TradeServerPort : op.InfoServerPort;
        if (address.trimmed() == server.address && current == port)
            return;
        // A channel whose link is up keeps its server.
        if (routing.Links.IsLinkUp(link))
            return;
        // Set before the old connection is replaced, so its loss is not reported.
        (trade ? routing.SwitchingTradeServer : routing.SwitchingPushServer) = true;
        address = server.address;
        current = port;
        moved = true;
    });
    if (!moved)
        return false;

    routing.Links.SetLinkUp(link, false);
    if (!trade)
        routing.PushLinkUp = false;
    if (IMainWindowLink* window = context_.mainWindow)
        onGui(
            [window, trade] { window->LinkStateChanged(trade ? TLinkKind::Trade : TLinkKind::Push, false); });
    try {
        reconfigure(channel, server.name);
    } catch (...) {
    }
    moves.unlock();
    const QString& text = trade ? kMovingTrade : kMovingPush;
    show(0, text);
    log(text);
    if (trade) {
        if (auto* thread = context_.threads->TradeReconnectThread())
            thread->PutReconnect(QStringLiteral("NewTrade"));
    } else if (auto* thread = context_.threads->PushReconnectThread()) {
        thread->PutReconnect(QStringLiteral("NewHQ"));
    }
    return true;
}

void TSiteSwitch::reconfigure(TChannel channel, const QString& name) {
    const bool trade = channel == TChannel::Trade;
    {
        std::lock_guard guard(lock_);
        (trade ? tradeName_ : pushName_) = name;
    }
    TFuturesK3Comm* comm = trade ? trade_.load() : push_.load();
    if (!comm)
        return;
    const TROperator op = context_.session->operatorRecord();
    const TProxyInfo proxy = Proxy();
    if (trade) {
        comm->SetTradeConfig(op, proxy);
        comm->CreateTradeConnection();
    } else {
        comm->SetPushConfig(op, proxy);
        comm->CreatePushConnection();
    }
}

void TSiteSwitch::SwitchTradeServer(const QString& name, const QString& address, std::uint16_t port) {
    try {
        context_.session->setTradeServer(address, port);
        reconfigure(TChannel::Trade, name);
    } catch (...) {
    }
}

void TSiteSwitch::SwitchPushServer(const QString& name, const QString& address, std::uint16_t port) {
    try {
        context_.session->setPushServer(address, port);
        reconfigure(TChannel::Push, name);
    } catch (...) {
    }
}
