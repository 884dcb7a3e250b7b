#pragma once
// simbroker's site (login server) on 127.0.0.1 and an ephemeral port. It runs on a thread
// of its own, so a caller may block on a query against it. The setters and the recorded
// values may be used from any thread; start, stop and port belong to the owning thread. It checks each request (magic, request code, scrambled text),
// records the last request text, and answers as configured: with servers, a refusal, any
// plain text, or one of the faults a real site or network can show.

#include "site/SiteAnswerRows.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>

class SiteServer {
public:
    enum class Fault {
        None,         // answer whole, keep the link open until the client closes it
        Silent,       // read the request, never answer, keep the link open
        CloseAtOnce,  // close each link as soon as it is accepted
        Split,        // the answer in pieces with pauses between them
        OverAnnounce, // the header announces more payload than is sent, then close
        BadMagic,     // the answer's header starts with another magic
        Unexpandable, // a payload that does not expand
        Raw,          // send the raw bytes given, then close
    };

    SiteServer();
    ~SiteServer();
    SiteServer(const SiteServer&) = delete;
    SiteServer& operator=(const SiteServer&) = delete;

    // Starts listening on the port (0: an ephemeral one); false when the port could not be
    // had. Stops first when running.
    bool start(quint16 port = 0);
    void stop();
    quint16 port() const;

    void setAnswer(const SiteAnswerRows& rows);
    void setRefusal(const QString& lowestVersion, const QString& offer, const QString& updateType,
                    const QString& updateAddress);
    // Any answer text (GBK bytes, before scrambling), e.g. empty or malformed.
    void setPlainAnswer(const QByteArray& plainText);

    void setFault(Fault fault);
    // For Split: the packet in pieces of pieceBytes with pauseMs between them.
    void setSplit(int pieceBytes, int pauseMs);
    // For OverAnnounce: how many bytes more than sent the header announces.
    void setOverAnnounce(int extraBytes);
    // For Raw: the exact bytes sent.
    void setRawAnswer(const QByteArray& bytes);

    // The last request's unscrambled text; empty before one arrived.
    QString lastRequestText() const;
    // Why the last request was refused; empty when it was well formed.
    QString lastRequestError() const;
    int requestCount() const;
    int connectionCount() const;

private:
    struct Shared;
    class Worker;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    int stopFd_ = -1; // an event descriptor: written once to end the server's loop at once
    quint16 port_ = 0;
};
