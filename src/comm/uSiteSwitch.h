#pragma once
// Site switching: the switch thread asks a site for the current servers and moves each
// channel whose link is down to the server the site names, then the reconnect threads
// (uReconnect) connect it. The site menu and the reconnect timer request a switch; the
// switch thread runs DoChangeServer for each request.
//
// Only an answer that names a usable trade and push server (an address and a port from 1
// to 65535) is applied. A refusal, an empty or unreadable answer, no answer at all, or a
// stop of the thread leaves every server as it was and reports "切换服务器失败!".
//
// Threading: RequestSwitch, the setters and the getters are safe from any thread. Server
// moves change the operator record only through the session's lock, each move one
// compare-and-set, and Client.ini through IniFile's own lock. Everything shown on windows
// goes to the GUI thread through the dispatcher.
// Lifetime: installs itself as the switch thread's handler; destroy it only after
// TRCThreadManager::StopThreads(), with the bus clients it was given still alive.

#include "comm/ProxyInfo.h"
#include "comm/SiteList.h"
#include "comm/SiteQuery.h"

#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

class GuiDispatcher;
class IMainWindowLink;
class ISiteSwitchWindow;
class Session;
class TFuturesK3Comm;
class TRCThreadManager;
class TSubscriptionRegistry;
struct TCommRouting;
enum class TChannel;

// What switching and reconnection use of the main window. Optional members may be null
// (tests leave out what they do not look at); session, routing and threads are required.
struct TSiteSwitchContext {
    Session* session = nullptr;
    TCommRouting* routing = nullptr;
    TRCThreadManager* threads = nullptr;
    GuiDispatcher* dispatcher = nullptr;
    IMainWindowLink* mainWindow = nullptr;
    ISiteSwitchWindow* switchWindow = nullptr;
    TSubscriptionRegistry* subscriptions = nullptr;
    QString clientIniPath; // Client.ini beside the program
    QString clientVersion; // the program's file version, sent to the site
    SiteQueryTimeouts queryTimeouts;
};

enum class TSwitchRequest {
    Started, // queued on the switch thread
    Busy,    // a switch is running: "服务器正在切换中，请稍后再试！"
    Refused, // no switch thread, or the site has no address or port
};

class TSiteSwitch {
public:
    explicit TSiteSwitch(TSiteSwitchContext context);
    ~TSiteSwitch();
    TSiteSwitch(const TSiteSwitch&) = delete;
    TSiteSwitch& operator=(const TSiteSwitch&) = delete;

    // Makes DoChangeServer the switch thread's handler.
    void Install();

    // The bus clients of the two channels (the push client comes after login); either may
    // be null.
    void SetComms(TFuturesK3Comm* trade, TFuturesK3Comm* push);
    TFuturesK3Comm* TradeComm() const { return trade_.load(); }
    TFuturesK3Comm* PushComm() const { return push_.load(); }
    // The proxy settings a moved channel is configured with (reloaded by the main window).
    void SetProxy(const TProxyInfo& proxy);
    TProxyInfo Proxy() const;
    // Names of the servers in use, for the link-state messages.
    void SetServerNames(const QString& tradeName, const QString& pushName);
    QString TradeServerName() const;
    QString PushServerName() const;

    // Hands the site to the switch thread and marks the switch busy.
    TSwitchRequest RequestSwitch(const TServerItem& site, int siteIndex);
    bool IsBusy() const { return busy_.load(); }
    // The last switch applied a site's answer.
    bool Done() const { return done_.load(); }
    const TSiteSwitchContext& Context() const { return context_; }
    // Held while a channel's server is compared and replaced, and while a reconnection
    // takes its success: a link that came back is never moved, and a moved channel never
    // takes the success of the connection it replaced.
    std::unique_lock<std::mutex> LockChannelMoves() const { return std::unique_lock(moveLock_); }

    // The switch thread's job for one request.
    void DoChangeServer();
    // Moves each channel whose link is down and whose server differs to the server of the
    // answer, and makes the asked site the current one. True (Done) only for an answer that
    // names usable servers; any other answer changes nothing.
    bool ApplyServerList(const SiteAnswer& answer);
    // Gives a channel its new server: operator record, configuration, new connection.
    void SwitchTradeServer(const QString& name, const QString& address, std::uint16_t port);
    void SwitchPushServer(const QString& name, const QString& address, std::uint16_t port);

private:
    struct Site {
        QString name;
        QString address;
        std::uint16_t port = 0;
        int index = 0;
    };
    bool moveChannel(TChannel channel, const SiteServerAddress& server);
    void reconfigure(TChannel channel, const QString& name);
    void onGui(std::function<void()> fn) const;
    void show(int kind, const QString& text) const; // translated into the status line
    void log(const QString& text) const;
    Site site() const;

    TSiteSwitchContext context_;
    std::atomic<TFuturesK3Comm*> trade_{nullptr};
    std::atomic<TFuturesK3Comm*> push_{nullptr};
    std::atomic<bool> busy_{false};
    std::atomic<bool> done_{false};
    mutable std::mutex moveLock_; // before the session's lock and lock_
    mutable std::mutex lock_;     // site, proxy, names
    Site site_;
    TProxyInfo proxy_;
    QString tradeName_;
    QString pushName_;
};
