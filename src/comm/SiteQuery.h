#pragma once
// One site query: connect, send the request packet, read exactly one answer packet within
// its deadline, expand and parse it. QueryLoginServer blocks (the site-switch thread);
// SiteQueryJob does the same with the calling thread's event loop (the login dialog).

#include "comm/SiteAnswer.h"

#include <QObject>
#include <QString>
#include <memory>
#include <stop_token>

enum class SiteQueryStatus {
    Answered,      // a whole answer arrived and expanded; see answer.verdict
    ConnectFailed, // the address did not resolve, or the connection was refused or timed out
    SendFailed,    // the request could not be sent (whole) within the send time-out
    TimedOut,      // no whole answer within the receive deadline
    ClosedEarly,   // the site closed, or the link failed, before the whole answer arrived
    BadMagic,      // the answer does not start with the magic
    Unexpandable,  // the answer's payload does not expand
    Cancelled,     // the stop token was triggered
};

struct SiteQueryResult {
    SiteQueryStatus status = SiteQueryStatus::ConnectFailed;
    SiteAnswer answer; // parsed only when status is Answered
    QString detail;    // English, for the application log; holds no secret

    // An answer that names servers to switch to; everything else keeps the old servers.
    bool namesServers() const {
        return status == SiteQueryStatus::Answered && answer.verdict == SiteAnswerVerdict::Servers;
    }
};

struct SiteQueryTimeouts {
    int connectMs = 5000; // a blocking query looks a host name up before this starts
    int sendMs = 1000;
    int receiveMs = 3000; // from the end of the send to the last byte of the answer
};

// Asks the site at address (a host name or a dotted address, trimmed) and port, with
// requestText as site_protocol::requestText builds it. Blocks the calling thread, which
// needs no event loop. The stop token is heeded while connecting, sending and receiving;
// only a name look-up ends by itself (a dotted address needs none). The site switch takes servers only from a
// result whose namesServers() is true and keeps the old servers otherwise.
SiteQueryResult QueryLoginServer(const QString& address, quint16 port, const QString& requestText,
                                 const SiteQueryTimeouts& timeouts = {}, std::stop_token stop = {});

// Short name of a status for the application log, in the log's language (UTF-8).
const char* siteQueryStatusText(SiteQueryStatus status);

class QTcpSocket;
class QTimer;
namespace site_protocol {
class PacketReader;
}

// The non-blocking query. Lives on the thread that starts it and needs its event loop.
// finished() is emitted exactly once per start(), never from inside start().
class SiteQueryJob : public QObject {
    Q_OBJECT
public:
    explicit SiteQueryJob(QObject* parent = nullptr);
    ~SiteQueryJob() override;

    // Starts a query; a query still running is abandoned without finished().
    void start(const QString& address, quint16 port, const QString& requestText,
               const SiteQueryTimeouts& timeouts = {});
    // Abandons the running query without finished().
    void abort();
    bool running() const;

signals:
    void finished(const SiteQueryResult& result);

private:
    void onConnected();
    void onBytesWritten();
    void onReadyRead();
    void onClosedOrError();
    void onTimeout();
    void finish(SiteQueryStatus status, const QString& detail);

    enum class Phase { Idle, Connecting, Sending, Receiving };
    Phase phase_ = Phase::Idle;
    QTcpSocket* socket_ = nullptr;
    QTimer* timer_ = nullptr;
    std::unique_ptr<site_protocol::PacketReader> reader_;
    QByteArray request_;
    SiteQueryTimeouts timeouts_;
};

Q_DECLARE_METATYPE(SiteQueryResult)
