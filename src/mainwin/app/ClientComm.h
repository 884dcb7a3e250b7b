#pragma once
// The client's communication objects as the main window owns them, made and stopped in one
// place: the session, the GUI dispatcher, the nine worker threads and the refresh thread,
// the reply processor with its answer handlers, the trade connection of the login, the push
// client, the subscriptions, site switching and reconnection. The windows reach it only
// through the sink interfaces that comm declares.

#include "comm/CommRouting.h"
#include "comm/GuiDispatcher.h"
#include "comm/ProxyInfo.h"
#include "comm/Session.h"
#include "comm/SubscriptionRegistry.h"
#include "comm/WaitedRequest.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class IAccountRequests;
class IAccountServiceSink;
class ICommHandover;
class IMainWindowLink;
class ILoginSink;
class IOrderPanelSink;
class IPluginBridges;
class IQueryGridSink;
class ISiteSwitchWindow;
class ITradeWindowSink;
class QObject;
class TFuturesK3Comm;
class TProcessRecvData;
class TRCThreadManager;
class TRCThreadRefresh;
class TReconnect;
class TRecvAccount;
class TRecvBills;
class TRecvLogin;
class TRecvPostLogin;
class TSiteSwitch;
class TTradeConnection;

struct TClientSinks {
    IMainWindowLink* link = nullptr;
    ICommHandover* handover = nullptr;
    ITradeWindowSink* window = nullptr;
    IOrderPanelSink* panel = nullptr;
    IQueryGridSink* grids = nullptr;
    ILoginSink* login = nullptr;
    ISiteSwitchWindow* switchWindow = nullptr;
    IPluginBridges* plugins = nullptr;
    QObject* stepReceiver = nullptr; // WM_LOGIN_STEP
    IAccountServiceSink* account = nullptr;
    // Makes the plug-in bridges once the routing exists; the maker keeps them.
    std::function<IPluginBridges*(TCommRouting&)> makePlugins;
};

class TClientComm {
public:
    // accountFolder is asked when an answer writes an account file; proxy at each connect.
    TClientComm(const TClientSinks& sinks, QString programFolder, QString exeVersion,
                std::function<QString()> accountFolder, std::function<TProxyInfo()> proxy);
    ~TClientComm();
    TClientComm(const TClientComm&) = delete;
    TClientComm& operator=(const TClientComm&) = delete;

    Session session;
    TCommRouting routing;
    TSubscriptionRegistry subscriptions;

    GuiDispatcher& Dispatcher() { return dispatcher_; }
    WaitedRequest& Runner() { return *runner_; }
    TRCThreadManager& Threads() { return *threads_; }
    TProcessRecvData& Replies() { return *replies_; }
    TTradeConnection& TradeConnection() { return *trade_; }
    TSiteSwitch& SiteSwitch() { return *switch_; }
    TReconnect& Reconnect() { return *reconnect_; }
    TRCThreadRefresh& RefreshThread() { return *refresh_; }
    // The trade client of the login; null before it and after the threads stopped.
    TFuturesK3Comm* Trade() const;
    TFuturesK3Comm* Push() const { return push_.get(); }

    // Connects the push channel off the GUI thread and polls it until ready; then runs on
    // the GUI thread with whether it came up (the error text is logged here).
    void ConnectPush(std::function<void(bool up)> then);
    bool PushConnecting() const;

    // Writes a line to a log: 0 application, 1 order, 2 message.
    void WriteLog(int kind, const QString& text);

    // The end of the communication: the worker threads stop (nothing is logged after),
    // then the bus clients go. Runs once.
    void StopThreads();
    void FreeClients();

private:
    TClientSinks sinks_;
    QString programFolder_;
    GuiDispatcher dispatcher_;
    std::unique_ptr<WaitedRequest> runner_;
    std::unique_ptr<TRCThreadManager> threads_;
    std::unique_ptr<TRCThreadRefresh> refresh_;
    std::unique_ptr<TProcessRecvData> replies_;
    std::unique_ptr<TRecvLogin> loginHandler_;
    std::unique_ptr<TRecvPostLogin> postLoginHandler_;
    class CurrentTradeAccountRequests;
    std::unique_ptr<CurrentTradeAccountRequests> accountRequests_;
    std::unique_ptr<TRecvAccount> accountHandler_;
    std::unique_ptr<TRecvBills> billHandler_;
    class CurrentTradeSender;
    std::unique_ptr<CurrentTradeSender> sender_;
    std::unique_ptr<TTradeConnection> trade_;
    std::unique_ptr<TFuturesK3Comm> push_;
    std::unique_ptr<TSiteSwitch> switch_;
    std::unique_ptr<TReconnect> reconnect_;
    std::function<TProxyInfo()> proxy_;
    std::uint64_t pushConnectId_ = 0;
    bool stopped_ = false;
};
