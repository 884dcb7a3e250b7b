#pragma once
// What the login dialog needs from the main window that opens it: the site list and proxy
// settings it keeps, the session and the link state, and the trade stage of a login. The
// main window implements it; tests implement it against simbroker. GUI thread only.

#include "comm/ProxyInfo.h"
#include "comm/SiteList.h"

#include <QList>
#include <QString>

class Session;
struct TCommRouting;

class ILoginHost {
public:
    virtual ~ILoginHost() = default;

    // The folder of the program, which holds Client.ini and pl_proxylogin.so.
    virtual QString ProgramFolder() const = 0;
    // The four-part file version of the client program (sent in the site request).
    virtual QString ClientVersion() const = 0;

    virtual Session& LoginSession() = 0;
    virtual TCommRouting& Routing() = 0;

    // The main window's site list, proxy settings and automatic-fastest flag, and their
    // reload from Client.ini (after the communication settings closed with OK).
    virtual QList<TServerItem> SiteList() const = 0;
    virtual TProxyInfo ProxyInfo() const = 0;
    virtual bool AutoFast() const = 0;
    virtual void LoadServerConfig() = 0;

    // The server names of the site answer and the account title for the window caption.
    virtual void SetServerNames(const QString& tradeServer, const QString& pushServer) = 0;
    virtual void SetAccountTitle(const QString& title) = 0;

    // Connects the trade channel off the GUI thread and then sends the login request; the
    // result comes as WM_LOGIN_RESULT to the session's login-result receiver. False, with
    // nothing started, while the trade stage of an earlier attempt still runs.
    virtual bool ConnectTradeServer() = 0;
    // The dialog gave the trade stage up (time-out, close): nothing of it reaches the dialog.
    virtual void AbandonTradeLogin() = 0;
    // True while a trade stage (connect, polls, login request) still runs.
    virtual bool TradeLoginBusy() const = 0;
    // Closes the trade channel after a refused login; the next attempt starts afresh.
    virtual void DisconnectTrade() = 0;

    // Starts the updater (the site offers a newer version).
    virtual void StartUpdater() = 0;
};
