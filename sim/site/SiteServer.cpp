#include "SiteServer.h"

#include "comm/SiteProtocol.h"
#include "foundation/uSDK.h"
#include "platform/Gbk.h"

#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <optional>

struct SiteServer::Shared {
    mutable QMutex mutex;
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

    quint16 listen() {
        server_ = new QTcpServer(this);
        if (!server_->listen(QHostAddress::LocalHost, 0))
            return 0;
        QObject::connect(server_, &QTcpServer::newConnection, this, [this] { accept(); });
        return server_->serverPort();
    }

    void close() {
        for (QTcpSocket* link : findChildren<QTcpSocket*>())
            link->abort();
        delete server_;
        server_ = nullptr;
    }

private:
    void accept() {
        while (QTcpSocket* link = server_->nextPendingConnection()) {
            link->setParent(this);
            QObject::connect(link, &QTcpSocket::disconnected, link, &QObject::deleteLater);
            Fault fault;
            {
                QMutexLocker lock(&shared_->mutex);
                ++shared_->connections;
                fault = shared_->fault;
            }
            if (fault == Fault::CloseAtOnce) {
                link->close();
                link->deleteLater();
                continue;
            }
            auto reader = std::make_shared<site_protocol::PacketReader>();
            QObject::connect(link, &QTcpSocket::readyRead, link, [this, link, reader] {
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
            QMutexLocker lock(&shared_->mutex);
            ++shared_->requests;
            shared_->lastRequestText = text;
            shared_->lastRequestError = error;
            fault = shared_->fault;
            pieceBytes = std::max(1, shared_->pieceBytes);
            pauseMs = shared_->pauseMs;
            answer = packetFor(fault, link->peerAddress().toString());
        }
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
            link->disconnectFromHost();
            return;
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
        QByteArray packet = site_protocol::encodePacket(payload).value_or(QByteArray());
        if (fault == Fault::BadMagic && !packet.isEmpty())
            packet.replace(0, site_protocol::kMagicSize, "CORVANE");
        if (fault == Fault::OverAnnounce && packet.size() >= site_protocol::kHeaderSize) {
            const int announced = std::min<int>(0xFFFF, int(payload.size()) + shared_->extraBytes);
            packet[9] = static_cast<char>(announced & 0xFF);
            packet[10] = static_cast<char>(announced >> 8);
        }
        return packet;
    }

    void sendInPieces(QTcpSocket* link, const QByteArray& bytes, int pieceBytes, int pauseMs) {
        QPointer<QTcpSocket> guard = link;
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
    stop();
}

bool SiteServer::start() {
    stop();
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("site server"));
    worker_ = new Worker(shared_);
    worker_->moveToThread(thread_.get());
    QObject::connect(thread_.get(), &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
    quint16 port = 0;
    QMetaObject::invokeMethod(
        worker_, [this, &port] { port = worker_->listen(); }, Qt::BlockingQueuedConnection);
    port_ = port;
    if (port == 0) {
        stop();
        return false;
    }
    return true;
}

void SiteServer::stop() {
    if (!thread_)
        return;
    QMetaObject::invokeMethod(
        worker_, [this] { worker_->close(); }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    thread_.reset();
    worker_ = nullptr;
    port_ = 0;
}

quint16 SiteServer::port() const {
    return port_;
}

void SiteServer::setAnswer(const SiteAnswerRows& rows) {
    QMutexLocker lock(&shared_->mutex);
    shared_->rows = rows;
}

void SiteServer::setRefusal(const QString& lowestVersion, const QString& offer, const QString& updateType,
                            const QString& updateAddress) {
    setPlainAnswer(siteRefusalText(lowestVersion, offer, updateType, updateAddress));
}

void SiteServer::setPlainAnswer(const QByteArray& plainText) {
    QMutexLocker lock(&shared_->mutex);
    shared_->rows.reset();
    shared_->plainAnswer = plainText;
}

void SiteServer::setFault(Fault fault) {
    QMutexLocker lock(&shared_->mutex);
    shared_->fault = fault;
}

void SiteServer::setSplit(int pieceBytes, int pauseMs) {
    QMutexLocker lock(&shared_->mutex);
    shared_->fault = Fault::Split;
    shared_->pieceBytes = pieceBytes;
    shared_->pauseMs = pauseMs;
}

void SiteServer::setOverAnnounce(int extraBytes) {
    QMutexLocker lock(&shared_->mutex);
    shared_->fault = Fault::OverAnnounce;
    shared_->extraBytes = extraBytes;
}

void SiteServer::setRawAnswer(const QByteArray& bytes) {
    QMutexLocker lock(&shared_->mutex);
    shared_->fault = Fault::Raw;
    shared_->raw = bytes;
}

QString SiteServer::lastRequestText() const {
    QMutexLocker lock(&shared_->mutex);
    return shared_->lastRequestText;
}

QString SiteServer::lastRequestError() const {
    QMutexLocker lock(&shared_->mutex);
    return shared_->lastRequestError;
}

int SiteServer::requestCount() const {
    QMutexLocker lock(&shared_->mutex);
    return shared_->requests;
}

int SiteServer::connectionCount() const {
    QMutexLocker lock(&shared_->mutex);
    return shared_->connections;
}
