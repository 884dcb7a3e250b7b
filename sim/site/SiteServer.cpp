/*
 * Runs a TCP server on localhost in its own thread and answers requests with packets built from
 * the current settings. The setters, the recorded values and the worker meet in Shared under its
 * mutex, so a changed setting applies to requests handled afterwards. On the server thread an
 * accepted link feeds a PacketReader, onRequest() checks and records what was read, and
 * packetFor() builds the bytes to send. start() waits until the port is bound or refused, and
 * stop() ends the thread's loop through an event descriptor and joins it.
 */
#include "SiteServer.h"

#include "comm/SiteProtocol.h"
#include "foundation/uSDK.h"
#include "platform/Gbk.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
}

// Owned jointly by SiteServer and the running worker, so the settings, the counters and the last
// request outlive a stop() and a new start().
struct SiteServer::Shared {
    // std::mutex rather than QMutex: its hand-overs are visible to the thread sanitizer.
    mutable std::mutex mutex;
    // What to answer.
    QByteArray plainAnswer;
    std::optional<SiteAnswerRows> rows; // when set, wins over plainAnswer (row 2 needs the peer)
    Fault fault = Fault::None;
    int pieceBytes = 4;
    int pauseMs = 30;
    int extraBytes = 100;
    QByteArray raw;
    // What was seen.
    QString lastRequestText;
    QString lastRequestError;
    int requests = 0;
    int connections = 0;
};

// Lives on the server thread; owns the listening socket and the accepted links.
class SiteServer::Worker : public QObject {
public:
    explicit Worker(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    quint16 listen(quint16 port) {
        server_ = new QTcpServer(this);
        // Without this the server would follow an application-wide proxy instead of listening on
        // the local address directly.
        server_->setProxy(QNetworkProxy::NoProxy);
        if (!server_->listen(QHostAddress::LocalHost, port))
            return 0;
        QObject::connect(server_, &QTcpServer::newConnection, this, [this] { accept(); });
        return server_->serverPort();
    }

    void close() {
        // Finds the links because accept() made them children of the worker. abort() drops them at
        // once, unsent bytes included.
        for (QTcpSocket* link : findChildren<QTcpSocket*>())
            link->abort();
        delete server_;
        server_ = nullptr;
    }

private:
    void accept() {
        // One newConnection signal may stand for several waiting links, so the queue is emptied.
        while (QTcpSocket* link = server_->nextPendingConnection()) {
            // A link starts out as a child of server_; under the worker, close() can find it and
            // deleting server_ does not take it along.
            link->setParent(this);
            QObject::connect(link, &QTcpSocket::disconnected, link, &QObject::deleteLater);
            Fault fault;
            {
                std::lock_guard lock(shared_->mutex);
                ++shared_->connections;
                fault = shared_->fault;
            }
            if (fault == Fault::CloseAtOnce) {
                link->close();
                link->deleteLater();
                continue;
            }
            // One reader per link, kept alive by the lambda, because a request may arrive in
            // several chunks.
            auto reader = std::make_shared<site_protocol::PacketReader>();
            QObject::connect(link, &QTcpSocket::readyRead, link, [this, link, reader] {
                // Once a packet is complete or bad, later bytes are ignored, so a link gets at
                // most one answer.
                if (reader->state() != site_protocol::PacketReader::State::NeedMore)
                    return;
                reader->feed(link->readAll());
                if (reader->state() != site_protocol::PacketReader::State::NeedMore)
                    onRequest(link, *reader);
            });
        }
    }

    void onRequest(QTcpSocket* link, const site_protocol::PacketReader& reader) {
        QString error;
        QString text;
        // The first check that fails names the error; text stays empty unless all of them pass.
        if (reader.state() == site_protocol::PacketReader::State::BadMagic) {
            error = QStringLiteral("bad magic");
        } else if (reader.code() != site_protocol::kRequestCode) {
            error = QStringLiteral("request code %1").arg(reader.code());
        } else if (const auto plain = TToolKit::UnscrambleBytes(reader.payload())) {
            text = gbk::decode(*plain);
        } else {
            error = QStringLiteral("the request text is not scrambled");
        }
        QByteArray answer;
        Fault fault;
        int pieceBytes;
        int pauseMs;
        {
            std::lock_guard lock(shared_->mutex);
            ++shared_->requests;
            shared_->lastRequestText = text;
            shared_->lastRequestError = error;
            fault = shared_->fault;
            // At least 1, because sendInPieces() advances by this amount and would never end with
            // 0.
            pieceBytes = std::max(1, shared_->pieceBytes);
            pauseMs = shared_->pauseMs;
            answer = packetFor(fault, link->peerAddress().toString());
        }
        // A refused request has already been counted and recorded; its link is closed without an
        // answer.
        if (!error.isEmpty()) {
            link->close();
            return;
        }
        switch (fault) {
        case Fault::Silent:
            return;
        case Fault::Split:
            sendInPieces(link, answer, pieceBytes, pauseMs);
            return;
        case Fault::OverAnnounce:
        case Fault::Raw:
            link->write(answer);
            // disconnectFromHost() waits until the written bytes are sent, so the client receives
            // them before the end of the stream.
            link->disconnectFromHost();
            return;
        // BadMagic and Unexpandable are already worked into the packet. CloseAtOnce also lands
        // here when it was set after the link had been accepted, and then gets the normal answer.
        default:
            link->write(answer);
            return;
        }
    }

    // Called under the lock.
    QByteArray packetFor(Fault fault, const QString& peer) const {
        if (fault == Fault::Raw)
            return shared_->raw;
        const QByteArray plain = shared_->rows ? shared_->rows->plainText(peer) : shared_->plainAnswer;
        QByteArray payload = site_protocol::encodeAnswerPayload(plain);
        if (fault == Fault::Unexpandable)
            payload = QByteArrayLiteral("this is not a compressed stream");
        // A payload that cannot be encoded gives an empty packet, hence the size checks before the
        // header is altered.
        QByteArray packet = site_protocol::encodePacket(payload).value_or(QByteArray());
        if (fault == Fault::BadMagic && !packet.isEmpty())
            packet.replace(0, site_protocol::kMagicSize, "CORVANE");
        if (fault == Fault::OverAnnounce && packet.size() >= site_protocol::kHeaderSize) {
            // The length takes two bytes, low byte first, and is capped at 0xFFFF. A payload of
            // 300 bytes with 100 extra announces 400, 0x0190, written as 0x90 and 0x01, while only
            // 300 bytes follow.
            const int announced = std::min<int>(0xFFFF, int(payload.size()) + shared_->extraBytes);
            packet[9] = static_cast<char>(announced & 0xFF);
            packet[10] = static_cast<char>(announced >> 8);
        }
        return packet;
    }

    void sendInPieces(QTcpSocket* link, const QByteArray& bytes, int pieceBytes, int pauseMs) {
        // The link may be deleted before its last timer fires; the guard is then null and the
        // piece is dropped.
        QPointer<QTcpSocket> guard = link;
        // Ten bytes in pieces of 4 with a pause of 30 go out as 4, 4 and 2 bytes after 0, 30 and
        // 60 ms.
        for (qsizetype at = 0, n = 0; at < bytes.size(); at += pieceBytes, ++n) {
            const QByteArray piece = bytes.mid(at, pieceBytes);
            QTimer::singleShot(int(n) * pauseMs, this, [guard, piece] {
                if (guard) {
                    guard->write(piece);
                    guard->flush();
                }
            });
        }
    }

    std::shared_ptr<Shared> shared_;
    QTcpServer* server_ = nullptr;
};

SiteServer::SiteServer() : shared_(std::make_shared<Shared>()) {}

SiteServer::~SiteServer() {
    // Destroying a std::thread that is still joinable would terminate the program.
    stop();
}

bool SiteServer::start(quint16 port) {
    stop();
    struct Ready {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
        quint16 port = 0;
    };
    // Shared with the thread, which may still be in notify_all() when start() returns.
    auto ready = std::make_shared<Ready>();
    stopFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (stopFd_ < 0)
        return false;
    // Everything of the server is made, run and destroyed on its own thread, and nothing
    // crosses into it but the stop descriptor: no Qt call between threads that a thread
    // sanitizer could not follow.
    thread_ = std::thread([shared = shared_, ready, stopFd = stopFd_, port] {
        QEventLoop loop;
        Worker worker(shared);
        const quint16 bound = worker.listen(port);
        {
            std::lock_guard lock(ready->mutex);
            ready->port = bound;
            ready->done = true;
        }
        ready->cv.notify_all();
        if (bound != 0) {
            QSocketNotifier stop(stopFd, QSocketNotifier::Read);
            QObject::connect(&stop, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
            loop.exec();
        }
        worker.close();
    });
    std::unique_lock lock(ready->mutex);
    // The predicate covers both a spurious wake-up and a thread that was done before the wait
    // began.
    ready->cv.wait(lock, [&] { return ready->done; });
    port_ = ready->port;
    lock.unlock();
    // After a failed listen the thread skips its loop and ends by itself, so join() needs no stop
    // signal.
    if (port_ == 0) {
        thread_.join();
        ::close(stopFd_);
        stopFd_ = -1;
        return false;
    }
    return true;
}

void SiteServer::stop() {
    if (!thread_.joinable())
        return;
    // An event descriptor takes 8-byte writes. It is not read back and stays readable, so the loop
    // ends even if the write comes before the notifier exists.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
    // Joined before the descriptor is closed, as the thread's notifier watches it until then.
    thread_.join();
    ::close(stopFd_);
    stopFd_ = -1;
    port_ = 0;
}

quint16 SiteServer::port() const {
    return port_;
}

void SiteServer::setAnswer(const SiteAnswerRows& rows) {
    std::lock_guard lock(shared_->mutex);
    shared_->rows = rows;
}

void SiteServer::setRefusal(const QString& lowestVersion, const QString& offer, const QString& updateType,
                            const QString& updateAddress) {
    setPlainAnswer(siteRefusalText(lowestVersion, offer, updateType, updateAddress));
}

void SiteServer::setPlainAnswer(const QByteArray& plainText) {
    std::lock_guard lock(shared_->mutex);
    // Rows win over the plain text in packetFor(), so they must be cleared for it to be sent.
    shared_->rows.reset();
    shared_->plainAnswer = plainText;
}

void SiteServer::setFault(Fault fault) {
    std::lock_guard lock(shared_->mutex);
    shared_->fault = fault;
}

// Also selects the fault, so no setFault() call is needed; setFault(Fault::None) returns to whole
// answers.
void SiteServer::setSplit(int pieceBytes, int pauseMs) {
    std::lock_guard lock(shared_->mutex);
    shared_->fault = Fault::Split;
    shared_->pieceBytes = pieceBytes;
    shared_->pauseMs = pauseMs;
}

void SiteServer::setOverAnnounce(int extraBytes) {
    std::lock_guard lock(shared_->mutex);
    shared_->fault = Fault::OverAnnounce;
    shared_->extraBytes = extraBytes;
}

void SiteServer::setRawAnswer(const QByteArray& bytes) {
    std::lock_guard lock(shared_->mutex);
    shared_->fault = Fault::Raw;
    shared_->raw = bytes;
}

QString SiteServer::lastRequestText() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->lastRequestText;
}

QString SiteServer::lastRequestError() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->lastRequestError;
}

int SiteServer::requestCount() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->requests;
}

int SiteServer::connectionCount() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->connections;
}
