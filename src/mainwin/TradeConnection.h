#pragma once
// The trade channel of the login: connect it, wait until it is ready, send the login
// request, and drop it after a refused login. The connect with its ready polls and the
// waited login request run on workers through the waited-request helper; their results come
// back to the GUI thread, so the GUI never blocks on the network. The main window owns one
// and forwards the login dialog's calls to it.

#include "comm/ProxyInfo.h"
#include "comm/uFuturesK3Comm.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class IniFile;
class WaitedRequest;

// What the main window takes from Client.ini right before each login request.
struct TLoginOptions {
    std::array<bool, 4> CommFlags{};  // [Param] CommFiled, unscrambled: characters 1 to 4
    QString TransferRemark;           // [Param] 转帐提示信息, "^" turned into line breaks; empty: keep
    bool PriceHeightNoLimit = false;  // [Common] PriceHeightNoLimit = "1"
    // [Param] LastTipVer moved on to this program's version: its notes are shown once.
    bool NewVersionNotes = false;
};

class TTradeConnection {
public:
    static constexpr int kReadyPolls = 11;
    static constexpr int kPollIntervalMs = 500;

    // context is the trade client's (its session, routing and main-window link are used);
    // proxy gives the main window's proxy settings at each connect; exeVersion is the
    // program's file version (for [Param] LastTipVer). The runner must outlive this object,
    // whose destruction abandons the stage still running.
    TTradeConnection(TCommContext context, WaitedRequest& runner, QString clientIniPath,
                     std::function<TProxyInfo()> proxy, QString exeVersion = QString());
    ~TTradeConnection();

    // False while an earlier trade stage still runs (nothing started then).
    bool ConnectTradeServer();
    void DisconnectTrade();
    // The continuations of the running stage will not run; its worker is asked to stop.
    void Abandon();
    bool IsBusy() const;

    // The options read before the last login request.
    const TLoginOptions& LoginOptions() const { return options_; }
    // The trade client; null until the first connect and after DisconnectTrade.
    std::shared_ptr<TFuturesK3Comm> TradeComm() const { return comm_; }

    // Reads the options of Client.ini into the session's operator record and the result.
    static TLoginOptions ReadLoginOptions(IniFile& clientIni, Session& session, const QString& exeVersion);

private:
    struct ConnectOutcome {
        bool ready = false;
        int connectResult = 0;
        bool logConnectFailure = false; // the first connect of a new client failed
        QString failureText;            // for the application log; empty: nothing to log
    };
    void RequestLogin();
    void writeLog(const QString& text);

    TCommContext context_;
    WaitedRequest& runner_;
    QString clientIniPath_;
    std::function<TProxyInfo()> proxy_;
    QString exeVersion_;
    std::shared_ptr<TFuturesK3Comm> comm_;
    std::uint64_t connectId_ = 0;
    std::uint64_t loginId_ = 0;
    TLoginOptions options_;
};
