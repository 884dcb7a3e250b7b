#pragma once
// What the bus client, its callback and the reply processor need from the main window.
// The main window implements it; comm never reaches a widget. Unless a method says "any
// thread", it is called on the GUI thread only (the callback hands its calls over first).

#include <QString>

enum class TLinkKind { Trade = 0, Push = 1 };

class IMainWindowLink {
public:
    virtual ~IMainWindowLink() = default;

    // Status line: kind 0 error, 1 information. The text "请求不能成功转发！" arrives
    // untranslated (the status line translates it); every other text arrives translated.
    virtual void ShowReturnMsg(int kind, const QString& text) = 0;
    // Order-hint line: kind -1 error, 0 information; also written to the order log.
    virtual void ShowHintMsg(int kind, const QString& text) = 0;
    // Any thread: 0 application log, 1 order log, 2 message log (queued, never waits).
    virtual void WriteLog(int kind, const QString& text) = 0;

    // The link icon of a channel changed (the state itself is TLinkState's).
    virtual void LinkStateChanged(TLinkKind link, bool up) = 0;
    // The link-lost alert of a Sound.ini section ("TradeDisConnect", "HQDisConnect").
    virtual void PlayLinkAlert(const QString& soundSection) = 0;
    // Switches the reconnect timer on and runs its handler at once.
    virtual void StartReconnect() = 0;

    // Re-queries the funds.
    virtual void QueryFund() = 0;
    // The trade link came up while the profit module is loaded: re-query the funds when the
    // trade link is up and the trade pages show neither page 3 nor page 4.
    virtual void QueryFundForProfitModule() = 0;

    // The unified authentication failed with this (translated) text.
    virtual void OnUnifiedAuthFail(const QString& text) = 0;
};
