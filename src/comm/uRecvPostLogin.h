#pragma once
// The post-login answers: trading codes (1500), exchange clocks (1528), the monitoring
// centre's key (1532), the reserved phrase (1535), notices (1016), the last login (1060)
// and the unified authentication (719022). They complete the session's records in the
// order of the post-login steps. GUI thread only.

#include <QPointer>
#include <QString>
#include <QTime>
#include <functional>

class IMainWindowLink;
class ILoginSink;
class QObject;
class Session;
class TProcessRecvData;
struct TReplyAnswer;

class TRecvPostLogin {
public:
    // The local time of day, read anew for every clock row.
    using TimeOfDay = std::function<QTime()>;

    // stepReceiver gets WM_LOGIN_STEP; cfmmcFolder holds CFMMCEncryptApi.so (the program's
    // folder in the client).
    TRecvPostLogin(TProcessRecvData& processor, Session& session, ILoginSink& sink, QObject* stepReceiver,
                   QString cfmmcFolder, TimeOfDay timeOfDay = {});
    ~TRecvPostLogin();
    TRecvPostLogin(const TRecvPostLogin&) = delete;
    TRecvPostLogin& operator=(const TRecvPostLogin&) = delete;

    void RecvQueryTradeCode(TReplyAnswer& answer);
    void RecvQueryExchangeTime(TReplyAnswer& answer);
    void RecvQueryCfmmcKey(TReplyAnswer& answer);
    void RecvQueryIdentityInfo(TReplyAnswer& answer);
    void RecvQuerySysMsg(TReplyAnswer& answer);
    void RecvTerminalInfo(TReplyAnswer& answer);
    void RecvUnifiedAuth(TReplyAnswer& answer);

    // An exchange's clock offset: server time (HHMMSSmmm) plus its difference minus the
    // local time of day, all in milliseconds.
    static std::int64_t ClockOffset(std::uint64_t currTime, std::int64_t diffMs, std::int64_t localMs);

private:
    TProcessRecvData& processor_;
    Session& session_;
    ILoginSink& sink_;
    QPointer<QObject> stepReceiver_;
    QString cfmmcFolder_;
    TimeOfDay timeOfDay_;
};
