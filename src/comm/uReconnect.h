#pragma once
// Reconnection of the two channels after a link loss, one attempt per queued request on
// the trade and the push reconnect thread, and the reconnect timer's part that queues them
// and starts an automatic site switch.
//
// Requests: "Trade" (a plain reconnection) and "NewTrade" (to the server a switch has just
// given), "HQ" and "NewHQ" likewise. While a switch has moved a channel, a plain request
// queued for the old server is dropped. Each attempt counts; a success sets the count
// back to 0; the timer starts an automatic switch once either count has reached 2.
//
// After a push reconnection every subscription the push link carried is made again
// (TSubscriptionRegistry::Restore, on the GUI thread).
//
// Lifetime: installs itself as the two reconnect threads' handler; destroy it only after
// TRCThreadManager::StopThreads(), before the TSiteSwitch it uses.

#include "comm/uSiteSwitch.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <mutex>

class TReConnectServerThread;

class TReconnect {
public:
    static constexpr int kSwitchAfterAttempts = 2;

    explicit TReconnect(TSiteSwitch& siteSwitch);
    ~TReconnect();
    TReconnect(const TReconnect&) = delete;
    TReconnect& operator=(const TReconnect&) = delete;

    // Makes the jobs below the two reconnect threads' handlers.
    void Install();

    // Queues one attempt for the channel: "NewTrade"/"NewHQ" while a switch has moved it,
    // else "Trade"/"HQ". A request equal to one still waiting in the queue is not queued
    // twice, so a long attempt does not pile up the timer's requests behind it.
    bool QueueReconnect(TChannel channel);

    // The reconnect timer's tick (the main window switches the timer off before and on
    // again while this returns true): starts an automatic switch to the current site of
    // sites ([LoginServer] index) when a link is down, no switch runs and an attempt count
    // has reached 2; then queues an attempt for every channel whose link is down. True
    // while a link is down.
    bool ReconnectTimerTick(const QList<TServerItem>& sites);

    int TradeReconnectCount() const;
    int PushReconnectCount() const;

    // The jobs, one attempt per request.
    void DoReconnectTrade(const QString& request);
    void DoReconnectPush(const QString& request);

private:
    // The account's login on a connection just made, with the session's own credentials:
    // a server that restarted no longer knows the session, and every request of a link
    // without one fails. True when the server took the login (or no login was made yet).
    bool logInAgain(TFuturesK3Comm& comm);
    TReConnectServerThread* thread(TChannel channel) const;
    void started(const QString& request);
    void onGui(std::function<void()> fn) const;
    void showAndLog(int kind, const QString& text) const;

    TSiteSwitch& switch_;
    const TSiteSwitchContext& context_;
    std::mutex pendingLock_;
    QStringList pending_; // queued and not yet started
};
