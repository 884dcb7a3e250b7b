#include "BusConnection.h"

#include "DirectLink.h"
#include "EsbMessage.h"
#include "Pkcs12File.h"
#include "platform/Socks4.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <vector>

namespace k3sdk {

namespace {

// Frames handed to the socket before the send queue stops draining; keeps the bound of the
// send queue meaningful when the peer reads slowly.
constexpr qint64 SocketHighWater = 1 << 20;
constexpr std::size_t MaxAbandoned = 65536;
// What the socket reads per wake-up on a plain link, see becomeReady.
constexpr qint64 ReadStep = 64 * 1024;
// What one wake-up of the library thread reads from a taken-over link at most, and how long
// it spends in the callbacks at most (one message at least) before it lets its other work
// run: Close, the heartbeats, the watchdog. The rest waits in the socket, and while it does
// the kernel holds the sender back.
constexpr qint64 ReadBatch = 256 * 1024;
constexpr auto CallbackBudget = std::chrono::milliseconds(5);

struct Endpoint {
    QString host;
    quint16 port = 0;
};

std::vector<Endpoint> parseServers(const std::string& text) {
    std::vector<Endpoint> out;
    for (const QString& part :
         QString::fromLatin1(text).split(QRegularExpression("[;,]"), Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        const qsizetype colon = entry.lastIndexOf(':');
        if (colon <= 0)
            continue;
        bool ok = false;
        const uint port = entry.mid(colon + 1).toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            continue;
        out.push_back({entry.left(colon), quint16(port)});
    }
    return out;
}

const char* baseText(int code) {
    switch (code) {
    case ErrNone:
        return "No error";
    case ErrBadConfig:
        return "Bad bus configuration";
    case ErrConnectTimeout:
        return "Connection timed out";
    case ErrConnectFailed:
        return "Cannot connect to the server";
    case ErrProxy:
        return "The proxy refused the connection";
    case ErrTls:
        return "TLS failed";
    case ErrAuthRefused:
        return "The server refused the login";
    case ErrServerUnverified:
        return "The server failed to prove the communication password";
    case ErrProtocol:
        return "Protocol error";
    case ErrNotConnected:
        return "Not connected";
    case ErrQueueFull:
        return "Send queue full";
    case ErrAnswerTimeout:
        return "No answer in time";
    case ErrBadHandle:
        return "Unknown request handle";
    case ErrBadMessage:
        return "Not a bus message";
    case ErrWrongThread:
        return "Waiting call on the bus thread";
    case ErrLinkLost:
        return "Connection lost";
    case ErrSafeLevel:
        return "Safe level does not match the server";
    default:
        return "Unknown error";
    }
}

} // namespace

// Lives on the connection's thread; every member is touched only there.
class LinkWorker : public QObject {
public:
    explicit LinkWorker(BusConnection* owner) : owner_(owner) {}

    void startConnect(unsigned generation);
    void closeLink(bool notify);
    void flush();
    void readDirect();
    void rearmWhenIdle();
    void shutdown() { closeLink(true); }

private:
    enum class State { Idle, Tcp, Socks4, Tls, Handshake, Ready };

    void fail(int code, const std::string& detail);
    void tryEndpoint();
    void onConnected();
    void afterTunnel();
    void sendHello();
    void onReadyRead();
    // Hands on the frames in the reader until it needs more bytes (true) or the time is up or
    // the link went away (false).
    bool readFrames(std::chrono::steady_clock::time_point until);
    // Once the thread's other work has run: what the last wake-up left behind.
    void resumeLater();
    void resume();
    // The peer sent bytes this thread has not read or handed on yet.
    bool behind() const;
    // Tells the callback that the messages of this read have all been given (OnReceivedAll).
    void receivedAll();
    bool handleFrame(wire::FrameType type, QByteArrayView payload);
    void onSocketError(QAbstractSocket::SocketError error);
    void becomeReady(QByteArrayView welcome);
    void dropSocket();
    void writeFrame(const QByteArray& frame);
    // A plain link without a proxy leaves the Qt socket once its handshake is done, so that
    // waiting callers can read the descriptor too.
    void takeOverDescriptor();
    bool linkUp() const { return socket_ || direct_; }
    qint64 pendingBytes() const { return direct_ ? direct_->pending() : socket_->bytesToWrite(); }
    void sendBytes(QByteArrayView bytes);

    BusConnection* owner_;
    QSslSocket* socket_ = nullptr;
    DirectLink* direct_ = nullptr; // instead of socket_ once a plain link is taken over
    bool takeOver_ = false;
    QTimer* heartbeat_ = nullptr;
    QTimer* watchdog_ = nullptr;
    QTimer* rearm_ = nullptr; // while callers keep the link's watch muted
    State state_ = State::Idle;
    unsigned generation_ = 0;
    std::vector<Endpoint> endpoints_;
    std::size_t endpointIndex_ = 0;
    wire::FrameReader reader_;
    // A link dropped from inside a callback keeps the buffer its view points into until the
    // callback has returned.
    wire::FrameReader retired_;
    bool reading_ = false;
    bool resumePosted_ = false;
    bool paused_ = false; // the Qt socket's frames left in the reader go before its next bytes
    bool delivered_ = false; // OnReceived called since the last OnReceivedAll
    QByteArray socksReply_;
    QByteArray clientNonce_;
    QByteArray serverNonce_;
    int heartbeatMs_ = 30000;
    bool socks4_ = false;
    wire::SafeLevel safe_ = wire::SafeLevel::Plain;
    std::vector<QByteArray> scratch_;
};

void LinkWorker::dropSocket() {
    // Callers stop reading and writing the descriptor before it is closed (and perhaps reused).
    owner_->stopReceiving();
    takeOver_ = false;
    if (direct_) {
        direct_->onArrival = nullptr;
        direct_->onDrained = nullptr;
        direct_->deleteLater(); // perhaps inside its own notifier's signal
        direct_ = nullptr;
    }
    if (heartbeat_)
        heartbeat_->stop();
    if (watchdog_)
        watchdog_->stop();
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
    }
    if (reading_)
        retired_ = std::move(reader_);
    reader_ = wire::FrameReader();
    paused_ = false;
    socksReply_.clear();
    // A server proof is only worth something for the nonces of its own handshake; kept,
    // they would let a peer pass the next handshake by replaying an old Welcome.
    serverNonce_.clear();
    clientNonce_.clear();
}

void LinkWorker::fail(int code, const std::string& detail) {
    // Try the next configured server while the caller still waits.
    if (state_ != State::Ready && state_ != State::Idle && code != ErrTls && code != ErrAuthRefused &&
        code != ErrServerUnverified && code != ErrSafeLevel && endpointIndex_ + 1 < endpoints_.size()) {
        ++endpointIndex_;
        dropSocket();
        tryEndpoint();
        return;
    }
    dropSocket();
    state_ = State::Idle;
    owner_->setError(code, detail);
    owner_->connectFinished(generation_, code);
}

void LinkWorker::startConnect(unsigned generation) {
    dropSocket();
    state_ = State::Idle;
    generation_ = generation;
    const BusConfig& cfg = owner_->config_;
    endpoints_ = parseServers(cfg.text("k3sdk", "servers"));
    endpointIndex_ = 0;
    heartbeatMs_ = cfg.heartbeatMs();
    safe_ = wire::safeLevelOf(cfg.text("safe", "safe_level"));
    if (endpoints_.empty()) {
        owner_->setError(ErrBadConfig, "no server in \"servers\"");
        owner_->connectFinished(generation_, ErrBadConfig);
        return;
    }
    tryEndpoint();
}

void LinkWorker::tryEndpoint() {
    const BusConfig& cfg = owner_->config_;
    const Endpoint& target = endpoints_[endpointIndex_];
    socket_ = new QSslSocket(this);
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    state_ = State::Tcp;

    const std::string proxyType = cfg.text("proxy", "proxy_type");
    const QString proxyHost = QString::fromLatin1(cfg.text("proxy", "ip")).trimmed();
    const int proxyPort = cfg.GetIntValue("proxy", "port", 0);
    const QString user = QString::fromLocal8Bit(cfg.text("proxy", "user_name"));
    const QString password = QString::fromLocal8Bit(cfg.text("proxy", "password"));
    socks4_ = proxyType == "socks4";
    const bool viaProxy = socks4_ || proxyType == "socks5" || proxyType == "http";
    if (viaProxy && (proxyHost.isEmpty() || proxyPort <= 0 || proxyPort > 65535)) {
        fail(ErrBadConfig, "proxy address or port missing");
        return;
    }
    if (proxyType == "socks5" || proxyType == "http") {
        QNetworkProxy proxy(proxyType == "socks5" ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy,
                            proxyHost, quint16(proxyPort));
        if (!user.isEmpty()) {
            proxy.setUser(user);
            proxy.setPassword(password);
        }
        socket_->setProxy(proxy);
    } else {
        socket_->setProxy(QNetworkProxy::NoProxy);
    }

    if (safe_ == wire::SafeLevel::Tls) {
        // The file's name comes from the site's answer.
        Pkcs12Contents pkcs12;
        const std::string refusal = readPkcs12(QString::fromLocal8Bit(cfg.text("safe", "cert_file")),
                                               QByteArray::fromStdString(cfg.text("safe", "cert_pwd")), pkcs12);
        if (!refusal.empty()) {
            fail(ErrTls, refusal);
            return;
        }
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        tls.setLocalCertificate(pkcs12.certificate);
        tls.setPrivateKey(pkcs12.key);
        // The PKCS#12 file carries the authority that signed the server; trust only it. A file
        // without one trusts nothing, rather than every authority of the system's store.
        tls.setCaCertificates(pkcs12.authorities);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        socket_->setSslConfiguration(tls);
        socket_->setPeerVerifyName(target.host);
    }

    connect(socket_, &QSslSocket::connected, this, [this] { onConnected(); });
    connect(socket_, &QSslSocket::encrypted, this, [this] {
        state_ = State::Handshake;
        sendHello();
    });
    connect(socket_, &QSslSocket::readyRead, this, [this] { onReadyRead(); });
    connect(socket_, &QSslSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError e) { onSocketError(e); });
    connect(socket_, &QSslSocket::disconnected, this,
            [this] { onSocketError(QAbstractSocket::RemoteHostClosedError); });
    connect(socket_, &QSslSocket::bytesWritten, this, [this](qint64) { flush(); });

    if (socks4_)
        socket_->connectToHost(proxyHost, quint16(proxyPort));
    else
        socket_->connectToHost(target.host, target.port);
}

void LinkWorker::onConnected() {
    if (!socks4_) {
        afterTunnel();
        return;
    }
    // SOCKS4: version 4, command CONNECT, port, IPv4 address, user id, NUL.
    const Endpoint& target = endpoints_[endpointIndex_];
    QHostAddress addr(target.host);
    bool ok = false;
    const quint32 ip = addr.toIPv4Address(&ok);
    if (!ok) {
        fail(ErrBadConfig, "SOCKS4 needs an IPv4 server address");
        return;
    }
    state_ = State::Socks4;
    socket_->write(socks4::ConnectRequest(ip, std::uint16_t(target.port),
                                          QByteArray::fromStdString(owner_->config_.text("proxy", "user_name"))));
}

void LinkWorker::afterTunnel() {
    if (safe_ == wire::SafeLevel::Tls) {
        state_ = State::Tls;
        socket_->startClientEncryption();
        return;
    }
    state_ = State::Handshake;
    sendHello();
}

void LinkWorker::sendHello() {
    wire::Hello hello;
    hello.heartbeatMs = std::uint32_t(heartbeatMs_);
    hello.safeLevel = safe_;
    hello.loginName = QByteArray::fromStdString(owner_->config_.text("k3sdk", "login_name"));
    writeFrame(wire::frame(wire::FrameType::Hello, wire::encodeHello(hello)));
}

void LinkWorker::sendBytes(QByteArrayView bytes) {
    if (direct_)
        direct_->write(bytes);
    else
        socket_->write(bytes.data(), bytes.size());
}

void LinkWorker::writeFrame(const QByteArray& frame) {
    if (!linkUp())
        return;
    if (state_ == State::Ready) {
        QByteArray rest;
        if (owner_->writeDirect(frame, rest)) {
            if (!rest.isEmpty())
                sendBytes(rest);
            return;
        }
    }
    sendBytes(frame);
}

void LinkWorker::onReadyRead() {
    if (!socket_ || paused_)
        return; // a paused reader takes the socket's bytes once it has handed on its own
    owner_->stampReceived();
    if (state_ == State::Socks4) {
        socksReply_.append(socket_->readAll());
        if (socksReply_.size() < socks4::kReplySize)
            return;
        if (!socks4::Granted(socksReply_)) {
            fail(ErrProxy, "SOCKS4 proxy refused the request (code " +
                               std::to_string(socks4::ReplyCode(socksReply_)) + ")");
            return;
        }
        const QByteArray rest = socksReply_.mid(socks4::kReplySize);
        socksReply_.clear();
        afterTunnel();
        if (rest.isEmpty())
            return;
        reader_.append(rest);
    } else {
        reader_.readFrom(*socket_);
    }
    reading_ = true;
    const bool drained = readFrames(std::chrono::steady_clock::now() + CallbackBudget);
    reading_ = false;
    retired_ = wire::FrameReader();
    if (!drained && socket_) {
        paused_ = true;
        resumeLater();
    }
    if (takeOver_ && socket_)
        takeOverDescriptor();
}

void LinkWorker::resumeLater() {
    if (resumePosted_)
        return;
    resumePosted_ = true;
    QMetaObject::invokeMethod(this, [this] { resume(); }, Qt::QueuedConnection);
}

void LinkWorker::resume() {
    resumePosted_ = false;
    if (direct_) {
        paused_ = false;
        readDirect();
        return;
    }
    if (!socket_ || !paused_)
        return;
    reading_ = true;
    const bool drained = readFrames(std::chrono::steady_clock::now() + CallbackBudget);
    reading_ = false;
    retired_ = wire::FrameReader();
    if (!socket_)
        return;
    if (!drained) {
        resumeLater();
        return;
    }
    paused_ = false;
    if (socket_->bytesAvailable() > 0)
        onReadyRead();
}

bool LinkWorker::behind() const {
    if (resumePosted_ || owner_->handOverHolds())
        return true;
    if (socket_)
        return socket_->bytesAvailable() > 0;
    int unread = 0;
    return direct_ && ::ioctl(direct_->descriptor(), FIONREAD, &unread) == 0 && unread > 0;
}

void LinkWorker::takeOverDescriptor() {
    takeOver_ = false;
    socket_->flush();
    int fd = -1;
    // Bytes still inside the Qt socket would be read out of order; such a link keeps it.
    if (socket_->bytesToWrite() == 0 && socket_->bytesAvailable() == 0)
        fd = ::fcntl(int(socket_->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    auto* link = fd >= 0 ? new DirectLink(fd, this) : nullptr;
    if (!link || !link->valid()) {
        delete link;
        if (socket_->bytesToWrite() == 0)
            owner_->setDirectWrites(int(socket_->socketDescriptor()));
        return;
    }
    // The copy of the descriptor keeps the connection open when the Qt socket closes its own.
    socket_->disconnect(this);
    socket_->abort();
    socket_->deleteLater();
    socket_ = nullptr;
    direct_ = link;
    direct_->onArrival = [this] { readDirect(); };
    direct_->onDrained = [this] { flush(); };
    owner_->startReceiving(direct_, &reader_);
}

// The library thread's share of a taken-over link: what callers handed on first (they read
// it off the socket before anything still there), then what the socket has, while no caller
// holds the receiving turn.
void LinkWorker::readDirect() {
    if (!direct_)
        return;
    DirectLink* const link = direct_;
    const auto until = std::chrono::steady_clock::now() + CallbackBudget;
    std::deque<QByteArray> handed;
    BusConnection::Clock::duration wait{};
    const bool turn = owner_->beginLibraryTurn(handed, wait);
    std::size_t delivered = 0;
    qsizetype bytes = 0;
    while (delivered < handed.size()) {
        if (delivered > 0 && std::chrono::steady_clock::now() >= until)
            break;
        const QByteArray& payload = handed[delivered++];
        bytes += payload.size();
        if (!handleFrame(wire::FrameType::Message, payload) || direct_ != link) {
            // The rest goes with its link, as its unread bytes do.
            for (std::size_t i = delivered; i < handed.size(); ++i)
                bytes += handed[i].size();
            delivered = handed.size();
            break;
        }
    }
    receivedAll();
    if (delivered < handed.size()) {
        // Out of time: the rest goes first at the next wake-up, and nothing is read before it.
        handed.erase(handed.begin(), handed.begin() + std::ptrdiff_t(delivered));
        owner_->handBack(handed);
        owner_->handedDelivered(delivered, bytes);
        if (turn)
            owner_->endLibraryTurn();
        resumeLater();
        return;
    }
    owner_->handedDelivered(handed.size(), bytes);
    if (!turn) {
        if (wait > BusConnection::Clock::duration::zero() && direct_ == link)
            QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(wait), Qt::PreciseTimer, link,
                               [this] { readDirect(); });
        return;
    }
    qint64 read = 0;
    while (direct_ == link) {
        // Frames a caller left in the reader (or a bad one it stopped at) come first.
        reading_ = true;
        const bool drained = readFrames(until);
        reading_ = false;
        retired_ = wire::FrameReader();
        if (direct_ != link)
            break;
        if (!drained || read >= ReadBatch) {
            resumeLater();
            break;
        }
        const qint64 n = reader_.receive(link->descriptor(), ReadBatch);
        if (n > 0) {
            owner_->stampReceived();
            read += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            closeLink(true);
        break;
    }
    owner_->endLibraryTurn();
}

// Checks every moment whether the callers that muted the link's watch have paused, and
// re-arms it then.
void LinkWorker::rearmWhenIdle() {
    if (owner_->rearmWhenIdle()) {
        if (rearm_)
            rearm_->stop();
        return;
    }
    if (!rearm_) {
        rearm_ = new QTimer(this);
        rearm_->setTimerType(Qt::PreciseTimer);
        rearm_->setInterval(1);
        connect(rearm_, &QTimer::timeout, this, [this] { rearmWhenIdle(); });
    }
    if (!rearm_->isActive())
        rearm_->start();
}

bool LinkWorker::readFrames(std::chrono::steady_clock::time_point until) {
    wire::FrameType type;
    QByteArrayView payload;
    bool drained = false;
    for (bool first = true;; first = false) {
        if (!first && std::chrono::steady_clock::now() >= until)
            break;
        const auto r = reader_.next(type, payload);
        if (r == wire::FrameReader::Result::NeedMore) {
            drained = true;
            break;
        }
        if (r == wire::FrameReader::Result::Error) {
            receivedAll();
            if (state_ == State::Ready)
                closeLink(true);
            else
                fail(ErrProtocol, "bad frame length");
            return false;
        }
        if (!handleFrame(type, payload))
            break;
    }
    receivedAll();
    return drained && linkUp();
}

void LinkWorker::receivedAll() {
    if (!delivered_)
        return;
    delivered_ = false;
    if (ICallbackInterface* cb = owner_->callback())
        cb->OnReceivedAll(owner_);
}

// False when the socket is gone and reading must stop.
bool LinkWorker::handleFrame(wire::FrameType type, QByteArrayView payload) {
    using wire::FrameType;
    const BusConfig& cfg = owner_->config_;
    if (state_ == State::Ready) {
        if (type == FrameType::Message) {
            MessageKind kind;
            std::uint32_t correlation;
            if (!peekHeader(payload.constData(), std::size_t(payload.size()), kind, correlation))
                return true; // not a message: nothing can be routed, the link stays
            if (kind == MessageKind::Answer &&
                owner_->takeAnswer(correlation, payload.constData(), std::size_t(payload.size())))
                return true;
            if (ICallbackInterface* cb = owner_->callback()) {
                delivered_ = true;
                cb->OnReceived(owner_, int(correlation), payload.constData(), int(payload.size()));
            }
            return linkUp();
        }
        return true; // heartbeats only refresh the receive time
    }
    if (state_ != State::Handshake) {
        fail(ErrProtocol, "data before the handshake");
        return false;
    }
    const QByteArray login = QByteArray::fromStdString(cfg.text("k3sdk", "login_name"));
    const QByteArray pwd = QByteArray::fromStdString(cfg.text("safe", "comm_pwd"));
    switch (type) {
    case FrameType::Challenge: {
        if (safe_ != wire::SafeLevel::Password || payload.size() != wire::NonceSize) {
            fail(ErrSafeLevel, "unexpected password challenge");
            return false;
        }
        serverNonce_ = payload.toByteArray();
        clientNonce_ = wire::randomNonce();
        writeFrame(wire::frame(FrameType::Proof,
                               clientNonce_ + wire::clientProof(pwd, serverNonce_, clientNonce_, login)));
        return true;
    }
    case FrameType::Welcome: {
        if (payload.size() < 4) {
            fail(ErrProtocol, "short welcome");
            return false;
        }
        if (safe_ == wire::SafeLevel::Password) {
            if (serverNonce_.isEmpty() ||
                !wire::sameBytes(payload.sliced(4),
                                 wire::serverProof(pwd, serverNonce_, clientNonce_, login))) {
                fail(ErrServerUnverified, "");
                return false;
            }
        }
        becomeReady(payload);
        return linkUp();
    }
    case FrameType::Refuse: {
        auto refusal = wire::decodeRefusal(payload);
        const int code = refusal && (refusal->code == ErrSafeLevel || refusal->code == ErrTls)
                             ? int(refusal->code)
                             : ErrAuthRefused;
        fail(code, refusal ? wire::peerText(refusal->text).toStdString() : std::string());
        return false;
    }
    default:
        fail(ErrProtocol, "unexpected frame in the handshake");
        return false;
    }
}

void LinkWorker::becomeReady(QByteArrayView welcome) {
    if (!owner_->linkReady(generation_)) {
        dropSocket();
        state_ = State::Idle;
        return;
    }
    state_ = State::Ready;
    // The server may bound the interval we declared; both sides keep to the one it names.
    // A longer one than ours is not taken: a peer must not make us deaf to its loss for hours.
    const int named = int(std::min<std::uint32_t>(wire::getU32(welcome.data()), 86400000));
    if (named > 0)
        heartbeatMs_ = std::clamp(named, 20, heartbeatMs_);
    // A plain link (no TLS, no proxy of Qt's between us and the descriptor) lets callers
    // write their requests themselves, once the handshake's bytes are all out.
    if (safe_ != wire::SafeLevel::Tls && socket_->proxy().type() == QNetworkProxy::NoProxy) {
        if (!socks4_) {
            // Once the frames read with the Welcome are handled (onReadyRead).
            takeOver_ = true;
        } else {
            // A burst is taken in bounded steps: a read of everything waiting would allocate
            // a fresh buffer of megabytes per wake-up (and fault in its pages) twice, in the
            // socket and in the frame reader; steps of this size stay in the cache and reuse
            // their memory.
            socket_->setReadBufferSize(ReadStep);
            socket_->flush();
            if (socket_->bytesToWrite() == 0)
                owner_->setDirectWrites(int(socket_->socketDescriptor()));
        }
    } else {
        // Through TLS or a proxy the socket's buffer is the hand-over: bounded, the kernel
        // holds a sender back that is faster than the callbacks.
        socket_->setReadBufferSize(ReadStep);
    }
    if (!heartbeat_) {
        heartbeat_ = new QTimer(this);
        watchdog_ = new QTimer(this);
        connect(heartbeat_, &QTimer::timeout, this,
                [this] { writeFrame(wire::frame(wire::FrameType::Heartbeat, {})); });
        connect(watchdog_, &QTimer::timeout, this, [this] {
            // Two and a half silent intervals: the loss shows within three.
            if (state_ != State::Ready || owner_->msSinceReceived() <= heartbeatMs_ * 5 / 2)
                return;
            // Bytes not read yet (the callbacks are behind) are bytes the peer sent: it lives.
            if (behind())
                owner_->stampReceived();
            else
                closeLink(true);
        });
    }
    heartbeat_->start(heartbeatMs_);
    watchdog_->start(std::max(5, heartbeatMs_ / 4));
    owner_->stampReceived();
    if (ICallbackInterface* cb = owner_->callback())
        cb->OnConnected(owner_);
    owner_->connectFinished(generation_, 0);
    flush();
}

void LinkWorker::onSocketError(QAbstractSocket::SocketError error) {
    if (!socket_)
        return;
    if (state_ == State::Ready) {
        closeLink(true);
        return;
    }
    if (state_ == State::Idle)
        return;
    int code = ErrConnectFailed;
    switch (error) {
    case QAbstractSocket::ProxyAuthenticationRequiredError:
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
        code = ErrProxy;
        break;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        code = ErrTls;
        break;
    default:
        if (state_ == State::Tls)
            code = ErrTls;
        else if (state_ == State::Handshake && safe_ == wire::SafeLevel::Tls)
            // Under TLS 1.3 the server judges our certificate after our side of the TLS
            // handshake is done: a hang-up before its Welcome is still a TLS failure.
            return fail(ErrTls, "the server ended the TLS session before accepting it (" +
                                    socket_->errorString().toStdString() + ")");
        else if (state_ == State::Handshake)
            code = ErrAuthRefused; // the server hung up on the handshake
        else if (state_ == State::Socks4)
            code = ErrProxy;
    }
    fail(code, socket_->errorString().toStdString());
}

void LinkWorker::closeLink(bool notify) {
    receivedAll(); // what was received before the loss is handed on before OnClosed
    const bool wasUp = state_ == State::Ready;
    const bool wasConnecting = state_ != State::Ready && state_ != State::Idle;
    dropSocket();
    state_ = State::Idle;
    if (wasConnecting && notify) {
        // Close during Connect: the waiting Connect fails at once instead of at its time-out.
        owner_->setError(ErrConnectFailed, "closed while connecting");
        owner_->connectFinished(generation_, ErrConnectFailed);
    }
    if (wasUp) {
        owner_->linkDown();
        if (notify)
            if (ICallbackInterface* cb = owner_->callback())
                cb->OnClosed(owner_);
    }
}

void LinkWorker::flush() {
    if (!linkUp() || state_ != State::Ready) {
        std::lock_guard lock(owner_->mutex_);
        owner_->flushPosted_ = false;
        return;
    }
    std::deque<QByteArray> frames;
    while (linkUp() && pendingBytes() < SocketHighWater) {
        if (!owner_->takeFrames(frames, 256, pendingBytes() == 0))
            break;
        for (const QByteArray& f : frames)
            sendBytes(f);
        frames.clear();
    }
}

BusConnection::BusConnection(const BusConfig& config)
    : config_(config),
      queueLimit_(std::size_t(std::max(1, config.GetIntValue("k3sdk", "send_queue_size", 1000)))) {
    thread_.setObjectName("K3SDK connection");
    thread_.start();
    worker_ = new LinkWorker(this);
    worker_->moveToThread(&thread_);
}

BusConnection::~BusConnection() {
    QMetaObject::invokeMethod(
        worker_,
        [this] {
            worker_->shutdown();
            delete worker_;
            worker_ = nullptr;
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    // The library thread's last writes to the queues were made under the lock; taking it
    // once more orders them before the members go for a thread checker too, which cannot
    // see the join above (it goes through Qt's own locks).
    std::lock_guard lock(mutex_);
}

bool BusConnection::onOwnThread() const {
    return QThread::currentThread() == &thread_;
}

int BusConnection::AttachCallback(ICallbackInterface* callback) {
    callback_.store(callback, std::memory_order_release);
    return 0;
}

void BusConnection::setError(int code, const std::string& detail) {
    std::lock_guard lock(mutex_);
    lastError_ = code;
    errorDetailCode_ = code;
    errorDetail_ = detail;
}

const char* BusConnection::GetErrorText(int code) {
    thread_local std::string text;
    text = baseText(code);
    std::lock_guard lock(mutex_);
    if (code == errorDetailCode_ && !errorDetail_.empty())
        text += ": " + errorDetail_;
    return text.c_str();
}

int BusConnection::Connect(int timeoutMs) {
    if (onOwnThread()) {
        setError(ErrWrongThread);
        return ErrWrongThread;
    }
    if (status_ & StatusReady)
        return 0;
    unsigned generation;
    {
        std::lock_guard lock(mutex_);
        generation = ++generation_;
        connectDone_ = false;
    }
    QMetaObject::invokeMethod(worker_, [w = worker_, generation] { w->startConnect(generation); });
    std::unique_lock lock(mutex_);
    const bool done = cv_.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMs)),
                                   [&] { return connectDone_ && generation_ == generation; });
    if (done)
        return connectResult_;
    if (status_ & StatusReady)
        return 0; // the link came up (and OnConnected ran) just as the wait ended
    givenUp_ = generation;
    lastError_ = ErrConnectTimeout;
    errorDetailCode_ = ErrConnectTimeout;
    errorDetail_.clear();
    lock.unlock();
    // The worker drops the half-open socket; a handshake finishing now sees givenUp_.
    QMetaObject::invokeMethod(worker_, [w = worker_] { w->closeLink(false); });
    return ErrConnectTimeout;
}

bool BusConnection::linkReady(unsigned generation) {
    std::lock_guard lock(mutex_);
    if (givenUp_ == generation || generation_ != generation)
        return false;
    status_ = StatusReady;
    lastError_ = ErrNone;
    return true;
}

void BusConnection::connectFinished(unsigned generation, int result) {
    std::lock_guard lock(mutex_);
    if (generation_ != generation)
        return;
    connectResult_ = result;
    connectDone_ = true;
    cv_.notify_all();
}

void BusConnection::linkDown() {
    std::lock_guard lock(mutex_);
    status_ = 0;
    lastError_ = ErrLinkLost;
    queue_.clear();
    flushPosted_ = false;
    for (auto it = waiters_.begin(); it != waiters_.end();) {
        if (it->second->abandoned) {
            it = waiters_.erase(it);
        } else {
            it->second->failure = ErrLinkLost;
            it->second->wake.notify_all();
            ++it;
        }
    }
    abandoned_.clear();
}

int BusConnection::Close() {
    if (onOwnThread()) {
        worker_->closeLink(true);
        return 0;
    }
    QMetaObject::invokeMethod(
        worker_, [w = worker_] { w->closeLink(true); }, Qt::BlockingQueuedConnection);
    return 0;
}

int BusConnection::SendRequest(const void* bytes, int length, int mode) {
    MessageKind kind;
    std::uint32_t correlation;
    const char* message = static_cast<const char*>(bytes);
    if (!bytes || length < 0 || !peekHeader(message, std::size_t(length), kind, correlation)) {
        setError(ErrBadMessage);
        return 0;
    }
    if (std::uint32_t(length) + 1 > wire::MaxFrameSize) {
        setError(ErrBadMessage, "message too large");
        return 0;
    }
    // The frame's head and the message header with its handle, made here; the body is
    // written from the caller's bytes.
    char head[5 + MessageHeaderSize];
    const std::uint32_t frameLength = std::uint32_t(length) + 1;
    for (int i = 0; i < 4; ++i)
        head[i] = char((frameLength >> (8 * i)) & 0xFF);
    head[4] = char(wire::FrameType::Message);
    std::memcpy(head + 5, message, MessageHeaderSize);
    char* header = head + 5;
    std::shared_ptr<Waiter> waiter;
    if (mode == SendWaited && kind != MessageKind::Answer)
        waiter = std::make_shared<Waiter>();

    bool post = false;
    int handle = 0;
    {
        std::lock_guard lock(mutex_);
        if (!(status_ & StatusReady)) {
            lastError_ = ErrNotConnected;
            errorDetailCode_ = 0;
            return 0;
        }
        if (queue_.size() >= queueLimit_) {
            lastError_ = ErrQueueFull;
            errorDetailCode_ = 0;
            return 0;
        }
        if (kind == MessageKind::Answer) {
            handle = int(std::max<std::uint32_t>(1, correlation & 0x7FFFFFFF));
        } else {
            const std::uint32_t h = nextHandle_;
            nextHandle_ = nextHandle_ >= 0x7FFFFFFF ? 1 : nextHandle_ + 1;
            for (int i = 0; i < 4; ++i)
                header[CorrelationOffset + i] = char((h >> (8 * i)) & 0xFF);
            if (header[2] == char(MessageKind::None))
                header[2] = char(MessageKind::Request);
            handle = int(h);
            if (waiter) {
                waiters_[h] = std::move(waiter);
                expectReader();
            }
        }
        const std::size_t total = sizeof head + std::size_t(length) - MessageHeaderSize;
        ssize_t written = 0;
        if (directFd_ >= 0 && !owed_ && queue_.empty()) {
            iovec parts[2] = {{head, sizeof head},
                              {const_cast<char*>(message) + MessageHeaderSize,
                               std::size_t(length) - MessageHeaderSize}};
            msghdr msg{};
            msg.msg_iov = parts;
            msg.msg_iovlen = 2;
            written = ::sendmsg(directFd_, &msg, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (written == ssize_t(total))
                return handle;
            // A full socket (or a failing one, which the library thread will notice) takes the
            // rest through the queue; until it is out, every later frame queues behind it.
            written = std::max<ssize_t>(0, written);
            owed_ = true;
        }
        QByteArray frame;
        frame.reserve(qsizetype(total));
        frame.append(head, sizeof head);
        frame.append(message + MessageHeaderSize, qsizetype(length) - qsizetype(MessageHeaderSize));
        queue_.push_back(written > 0 ? frame.sliced(written) : std::move(frame));
        if (!flushPosted_) {
            flushPosted_ = true;
            post = true;
        }
    }
    if (post)
        QMetaObject::invokeMethod(worker_, [w = worker_] { w->flush(); });
    return handle;
}

void BusConnection::setDirectWrites(int fd) {
    std::lock_guard lock(mutex_);
    directFd_ = fd;
    // Frames queued before the switch still go first.
    owed_ = !queue_.empty();
}

bool BusConnection::writeDirect(QByteArrayView frame, QByteArray& rest) {
    std::lock_guard lock(mutex_);
    if (directFd_ < 0)
        return false;
    if (owed_ || !queue_.empty()) {
        owed_ = true;
        return false;
    }
    const ssize_t written = ::send(directFd_, frame.data(), std::size_t(frame.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (written < frame.size()) {
        rest = frame.sliced(std::max<ssize_t>(0, written)).toByteArray();
        owed_ = true;
    }
    return true;
}

bool BusConnection::takeFrames(std::deque<QByteArray>& out, std::size_t maxFrames, bool socketIdle) {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) {
        flushPosted_ = false;
        if (socketIdle)
            owed_ = false; // everything is out: callers may write directly again
        return false;
    }
    for (std::size_t i = 0; i < maxFrames && !queue_.empty(); ++i) {
        out.push_back(std::move(queue_.front()));
        queue_.pop_front();
    }
    return true;
}

void BusConnection::askLibraryToRead() {
    QMetaObject::invokeMethod(worker_, [w = worker_] { w->readDirect(); });
}

void BusConnection::askLibraryToWatchWhenIdle() {
    QMetaObject::invokeMethod(worker_, [w = worker_] { w->rearmWhenIdle(); });
}

bool BusConnection::takeAnswer(std::uint32_t correlation, const char* data, std::size_t size) {
    std::shared_ptr<Waiter> waiter;
    {
        std::lock_guard lock(mutex_);
        auto it = waiters_.find(correlation);
        if (it == waiters_.end())
            return false;
        if (it->second->abandoned) {
            waiters_.erase(it); // its wait timed out: the late answer is dropped
            return true;
        }
        if (it->second->done)
            return false; // the first answer stands; a repeated one goes to the callback
        waiter = it->second;
        waiter->answer.assign(data, size);
        waiter->done = true;
        waiter->handedBefore = handedCount_;
    }
    // Woken after the lock is free, the caller does not wake only to wait for it.
    waiter->wake.notify_one();
    return true;
}

int BusConnection::ReceiveAnswer(int handle, std::string& answer, int timeoutMs) {
    if (onOwnThread()) {
        setError(ErrWrongThread);
        return ErrWrongThread;
    }
    std::unique_lock lock(mutex_);
    auto it = waiters_.find(std::uint32_t(handle));
    if (handle <= 0 || it == waiters_.end() || it->second->abandoned) {
        lastError_ = ErrBadHandle;
        return ErrBadHandle;
    }
    std::shared_ptr<Waiter> waiter = it->second;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    awaitAnswer(lock, *waiter, std::uint32_t(handle), deadline);
    if (waiter->done) {
        if (deliveredCount_ < waiter->handedBefore)
            awaitEarlierFrames(lock, *waiter, deadline);
        answer = std::move(waiter->answer);
        waiters_.erase(std::uint32_t(handle));
        return 0;
    }
    if (waiter->failure != 0) {
        waiters_.erase(std::uint32_t(handle));
        lastError_ = waiter->failure;
        return waiter->failure;
    }
    waiter->abandoned = true;
    abandoned_.push_back(std::uint32_t(handle));
    // Answers that never come must not pile up for the life of the link.
    while (abandoned_.size() > MaxAbandoned) {
        waiters_.erase(abandoned_.front());
        abandoned_.pop_front();
    }
    lastError_ = ErrAnswerTimeout;
    errorDetailCode_ = 0;
    return ErrAnswerTimeout;
}

} // namespace k3sdk
