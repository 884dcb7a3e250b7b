#include "K3SDKServer.h"

#include "DirectLink.h"
#include "EsbMessage.h"
#include "Pkcs12File.h"
#include "Wire.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/socket.h>
#include <unordered_map>
#include <unordered_set>

namespace k3sdk {

namespace {

class Listener : public QTcpServer {
public:
    std::function<void(qintptr)> onIncoming;

protected:
    void incomingConnection(qintptr descriptor) override { onIncoming(descriptor); }
};

// Empty when the client's certificate is signed by the server's authority; else why not.
QByteArray clientCertificateRefusal(const QSslSocket& socket) {
    if (socket.peerCertificate().isNull())
        return "no client certificate";
    const QList<QSslError> errors = socket.sslHandshakeErrors();
    return errors.isEmpty() ? QByteArray() : errors.first().errorString().toUtf8();
}

// The five bytes that frame a message of that size.
void putMessageHead(char* head, std::size_t messageSize) {
    const std::uint32_t length = std::uint32_t(messageSize + 1);
    for (int i = 0; i < 4; ++i)
        head[i] = char((length >> (8 * i)) & 0xFF);
    head[4] = char(wire::FrameType::Message);
}

// What one wake-up of a taken-over link reads at most; more is read at the next.
constexpr qsizetype ReadRoom = 64 * 1024;

struct Peer {
    enum class State { Tls, Hello, Proof, Ready, Closing };
    int id = 0;
    QSslSocket* socket = nullptr; // null once a plain link is taken over
    DirectLink* link = nullptr;   // instead of socket then
    bool takeOver = false;        // once the frames read with the handshake are handled
    wire::FrameReader reader;
    State state = State::Hello;
    QByteArray login;
    QByteArray serverNonce;
    int heartbeatMs = 30000;
    QElapsedTimer lastReceived;
    QTimer* heartbeat = nullptr;
    QTimer* watchdog = nullptr;
    QTimer* handshake = nullptr;
    qint64 published = 0;   // the unsent bytes last told to other threads
    bool overflowed = false; // past the limit of unsent bytes: nothing more is sent, it goes
};

} // namespace

struct BusServer::Impl {
    explicit Impl(ServerOptions o) : options(std::move(o)) {}

    ServerOptions options;
    wire::SafeLevel safe = wire::SafeLevel::Plain;
    QThread thread;
    QObject* home = nullptr;
    Listener* listener = nullptr;
    QSslConfiguration tls;

    std::unordered_map<int, Handler> handlers;
    Handler defaultHandler;
    ConnectionEvent opened;
    ConnectionEvent closed;
    std::atomic<bool> heartbeatsPaused{false};

    // Touched on the server thread only.
    std::map<int, std::unique_ptr<Peer>> peers;
    int nextId = 1;

    mutable std::mutex mutex; // guards what other threads read and the outbox
    std::map<int, std::string> logins;
    // Probes are sent through the outbox like everything else from other threads, so they
    // keep their place among the pushes; their answers are awaited here.
    std::map<std::pair<int, std::uint32_t>, ProbeAnswer> probes;
    std::uint32_t nextCorrelation = 1;
    // Frames that other threads send, per connection, written by the server thread in one
    // go per wake-up: one queued event for a burst instead of one per message.
    std::unordered_map<int, QByteArray> outbox;
    // Per connection, what its socket still holds (as last told by the server thread), so
    // that other threads stop queueing for a connection that is past the limit.
    std::unordered_map<int, qint64> unsent;
    std::unordered_set<int> overflowing; // to be dropped by the server thread
    qint64 peakUnsent = 0;
    bool outboxPending = false;
    bool drainPosted = false;
    // The outbox of the previous wake-up, emptied but keeping its buffers (server thread).
    std::unordered_map<int, QByteArray> outboxSpare;
    std::uint16_t port = 0;
    std::string error;

    // Server thread: a request and its answer, reused from one request to the next (a
    // handler that runs an event loop of its own, and so perhaps another request, gets
    // fresh ones), and the frame the answer is written into. Made and freed on that thread.
    struct Scratch {
        EsbMessage request;
        EsbMessage answer;
        QByteArray answerFrame;
    };
    std::unique_ptr<Scratch> scratch;
    bool serving = false;

    bool onThread() const { return QThread::currentThread() == &thread; }
    template <class F> void run(F&& f) {
        if (onThread())
            f();
        else
            QMetaObject::invokeMethod(home, std::forward<F>(f), Qt::QueuedConnection);
    }
    template <class F> void runAndWait(F&& f) {
        if (onThread())
            f();
        else
            QMetaObject::invokeMethod(home, std::forward<F>(f), Qt::BlockingQueuedConnection);
    }

    bool listen();
    void accept(qintptr descriptor);
    void startHandshake(Peer& peer);
    void onReadyRead(Peer& peer);
    bool handleFrames(Peer& peer); // false when the peer is gone
    void takeOverDescriptor(Peer& peer);
    void readDirect(Peer& peer);
    bool handleFrame(Peer& peer, wire::FrameType type, QByteArrayView payload);
    void refuse(Peer& peer, int code, const QByteArray& text);
    void welcome(Peer& peer, const QByteArray& proof);
    void handleMessage(Peer& peer, QByteArrayView payload);
    void serve(Peer& peer, EsbMessage& request, EsbMessage& answer);
    void writeMessage(int id, const EsbMessage& message);
    void drop(int id);
    void write(int id, QByteArrayView frame);
    void writeToPeer(Peer& peer, QByteArrayView bytes);
    qint64 limit() const { return qint64(options.maxUnsentBytes); }
    // Server thread: what the peer's socket still holds; tells other threads about it.
    qint64 heldBy(const Peer& peer) const;
    void noteUnsent(Peer& peer);
    // Lock held: whether bytes more may be queued for the connection; marks it else.
    bool roomFor(int id, qint64 queued, qint64 bytes);
    void overflow(int id, qint64 unsentBytes);
    void writeOutbox();
    void queueFrame(int id, QByteArrayView message);
    bool queueMessage(int id, const EsbMessage& message);
    void wakeForOutbox();
    RequestContext contextOf(const Peer& peer) const { return {peer.id, peer.login.toStdString()}; }
};

bool BusServer::Impl::listen() {
    safe = wire::safeLevelOf(QByteArrayView(options.safeLevel.data(), qsizetype(options.safeLevel.size())));
    if (safe == wire::SafeLevel::Tls) {
        Pkcs12Contents pkcs12;
        const std::string refusal =
            readPkcs12(QString::fromStdString(options.certFile), QByteArray::fromStdString(options.certPwd), pkcs12);
        if (!refusal.empty()) {
            std::lock_guard lock(mutex);
            error = "server certificate: " + refusal;
            return false;
        }
        tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        tls.setLocalCertificate(pkcs12.certificate);
        tls.setPrivateKey(pkcs12.key);
        tls.setCaCertificates(pkcs12.authorities);
        // Clients prove themselves with a certificate from the same authority. The check is
        // ours, once the TLS session stands (clientCertificateRefusal): refused there, the
        // client gets a Refuse with the reason instead of a TLS close it cannot tell from a
        // lost link.
        tls.setPeerVerifyMode(QSslSocket::QueryPeer);
    }
    listener = new Listener;
    listener->setParent(home);
    listener->setProxy(QNetworkProxy::NoProxy);
    listener->onIncoming = [this](qintptr d) { accept(d); };
    if (!listener->listen(QHostAddress(QString::fromStdString(options.address)), options.port)) {
        std::lock_guard lock(mutex);
        error = listener->errorString().toStdString();
        return false;
    }
    std::lock_guard lock(mutex);
    port = listener->serverPort();
    return true;
}

void BusServer::Impl::accept(qintptr descriptor) {
    auto peer = std::make_unique<Peer>();
    peer->id = nextId++;
    peer->socket = new QSslSocket(home);
    if (!peer->socket->setSocketDescriptor(descriptor)) {
        delete peer->socket;
        return;
    }
    peer->socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const int id = peer->id;
    QObject::connect(peer->socket, &QSslSocket::readyRead, home, [this, id] {
        auto it = peers.find(id);
        if (it != peers.end())
            onReadyRead(*it->second);
    });
    QObject::connect(peer->socket, &QSslSocket::disconnected, home, [this, id] { drop(id); });
    const auto written = [this, id] {
        auto it = peers.find(id);
        if (it != peers.end())
            noteUnsent(*it->second);
    };
    QObject::connect(peer->socket, &QSslSocket::bytesWritten, home, written);
    QObject::connect(peer->socket, &QSslSocket::encryptedBytesWritten, home, written);
    QObject::connect(peer->socket, &QSslSocket::errorOccurred, home,
                     [this, id](QAbstractSocket::SocketError) { drop(id); });
    peer->handshake = new QTimer(peer->socket);
    peer->handshake->setSingleShot(true);
    QObject::connect(peer->handshake, &QTimer::timeout, home, [this, id] { drop(id); });
    peer->handshake->start(options.handshakeTimeoutMs);
    Peer& p = *peer;
    peers[id] = std::move(peer);
    startHandshake(p);
}

void BusServer::Impl::startHandshake(Peer& peer) {
    if (safe == wire::SafeLevel::Tls) {
        peer.state = Peer::State::Tls;
        peer.socket->setSslConfiguration(tls);
        const int id = peer.id;
        QObject::connect(peer.socket, &QSslSocket::encrypted, home, [this, id] {
            auto it = peers.find(id);
            if (it == peers.end())
                return;
            const QByteArray refusal = clientCertificateRefusal(*it->second->socket);
            if (!refusal.isEmpty()) {
                refuse(*it->second, ErrTls, "the server refused the client certificate: " + refusal);
                return;
            }
            it->second->state = Peer::State::Hello;
        });
        peer.socket->startServerEncryption();
    } else {
        peer.state = Peer::State::Hello;
    }
}

void BusServer::Impl::onReadyRead(Peer& peer) {
    peer.lastReceived.start();
    peer.reader.readFrom(*peer.socket);
    if (handleFrames(peer) && peer.takeOver)
        takeOverDescriptor(peer);
}

bool BusServer::Impl::handleFrames(Peer& peer) {
    const int id = peer.id;
    wire::FrameType type;
    QByteArrayView payload;
    for (;;) {
        const auto r = peer.reader.next(type, payload);
        if (r == wire::FrameReader::Result::NeedMore)
            return true;
        if (r == wire::FrameReader::Result::Error) {
            drop(id);
            return false;
        }
        if (!handleFrame(peer, type, payload) || !peers.count(id))
            return false;
    }
}

// A plain link leaves Qt's socket once its handshake is done: a request then costs one
// receive straight into the frame reader and one send of the answer, without the socket's
// own buffering, its signals and its write notifier in between.
void BusServer::Impl::takeOverDescriptor(Peer& peer) {
    peer.takeOver = false;
    peer.socket->flush();
    // Bytes still inside the Qt socket would go out or be read out of order; such a link
    // keeps it.
    if (peer.socket->bytesToWrite() != 0 || peer.socket->bytesAvailable() != 0)
        return;
    const int fd = ::fcntl(int(peer.socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return;
    auto* link = new DirectLink(fd, home, DirectLink::Readers::Owner);
    if (!link->valid()) {
        delete link;
        return;
    }
    // The timers lived with the socket; they live with the link now.
    for (QTimer* timer : {peer.handshake, peer.heartbeat, peer.watchdog})
        if (timer)
            timer->setParent(link);
    // The copy of the descriptor keeps the connection open when the Qt socket closes its own.
    peer.socket->disconnect(home);
    peer.socket->abort();
    peer.socket->deleteLater();
    peer.socket = nullptr;
    peer.link = link;
    const int id = peer.id;
    link->onArrival = [this, id] {
        auto it = peers.find(id);
        if (it != peers.end())
            readDirect(*it->second);
    };
    link->onDrained = [this, id] {
        auto it = peers.find(id);
        if (it != peers.end())
            noteUnsent(*it->second);
    };
}

void BusServer::Impl::readDirect(Peer& peer) {
    const qint64 n = peer.reader.receive(peer.link->descriptor(), ReadRoom);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (n <= 0) {
        drop(peer.id); // the end of the stream, or a failed link
        return;
    }
    peer.lastReceived.start();
    handleFrames(peer);
}

void BusServer::Impl::refuse(Peer& peer, int code, const QByteArray& text) {
    // Disconnecting may drop (and free) the peer at once: nothing touches it afterwards.
    peer.state = Peer::State::Closing;
    QSslSocket* socket = peer.socket;
    socket->write(wire::frame(wire::FrameType::Refuse, wire::encodeRefusal({std::uint32_t(code), text})));
    socket->flush();
    socket->disconnectFromHost();
}

void BusServer::Impl::welcome(Peer& peer, const QByteArray& proof) {
    QByteArray payload;
    wire::putU32(payload, std::uint32_t(peer.heartbeatMs));
    payload.append(proof);
    peer.socket->write(wire::frame(wire::FrameType::Welcome, payload));
    peer.state = Peer::State::Ready;
    peer.takeOver = safe != wire::SafeLevel::Tls;
    peer.handshake->stop();
    peer.lastReceived.start();
    const int id = peer.id;
    peer.heartbeat = new QTimer(peer.socket);
    QObject::connect(peer.heartbeat, &QTimer::timeout, home, [this, id] {
        if (!heartbeatsPaused)
            write(id, wire::frame(wire::FrameType::Heartbeat, {}));
    });
    peer.heartbeat->start(peer.heartbeatMs);
    peer.watchdog = new QTimer(peer.socket);
    QObject::connect(peer.watchdog, &QTimer::timeout, home, [this, id] {
        auto it = peers.find(id);
        if (it != peers.end() && it->second->lastReceived.elapsed() > it->second->heartbeatMs * 5 / 2)
            drop(id);
    });
    peer.watchdog->start(std::max(5, peer.heartbeatMs / 4));
    {
        std::lock_guard lock(mutex);
        logins[id] = peer.login.toStdString();
    }
    if (opened)
        opened(contextOf(peer));
}

bool BusServer::Impl::handleFrame(Peer& peer, wire::FrameType type, QByteArrayView payload) {
    using wire::FrameType;
    switch (peer.state) {
    case Peer::State::Ready:
        if (type == FrameType::Message)
            handleMessage(peer, payload);
        return true;
    case Peer::State::Tls:
        drop(peer.id);
        return false;
    case Peer::State::Closing:
        return false;
    case Peer::State::Hello: {
        auto hello = type == FrameType::Hello ? wire::decodeHello(payload) : std::nullopt;
        if (!hello || hello->version != wire::ProtocolVersion) {
            refuse(peer, ErrProtocol, "bad hello");
            return false;
        }
        if (hello->safeLevel != safe) {
            refuse(peer, ErrSafeLevel, "safe level does not match the server");
            return false;
        }
        peer.login = hello->loginName;
        peer.heartbeatMs =
            int(std::clamp<std::uint32_t>(hello->heartbeatMs, 20, std::uint32_t(std::max(20, options.maxHeartbeatMs))));
        if (safe == wire::SafeLevel::Password) {
            peer.serverNonce = wire::randomNonce();
            peer.state = Peer::State::Proof;
            peer.socket->write(wire::frame(FrameType::Challenge, peer.serverNonce));
        } else {
            welcome(peer, {});
        }
        return true;
    }
    case Peer::State::Proof: {
        if (type != FrameType::Proof || payload.size() != wire::NonceSize + wire::ProofSize) {
            refuse(peer, ErrProtocol, "bad proof");
            return false;
        }
        const QByteArray pwd = QByteArray::fromStdString(options.commPwd);
        const QByteArrayView clientNonce = payload.first(wire::NonceSize);
        if (!wire::sameBytes(payload.sliced(wire::NonceSize),
                             wire::clientProof(pwd, peer.serverNonce, clientNonce, peer.login))) {
            refuse(peer, ErrAuthRefused, "wrong communication password");
            return false;
        }
        welcome(peer, wire::serverProof(pwd, peer.serverNonce, clientNonce, peer.login));
        return true;
    }
    }
    return false;
}

void BusServer::Impl::handleMessage(Peer& peer, QByteArrayView payload) {
    if (serving) {
        EsbMessage request, answer;
        if (request.parse(payload.constData(), std::size_t(payload.size())))
            serve(peer, request, answer);
        return;
    }
    if (!scratch)
        scratch = std::make_unique<Scratch>();
    if (!scratch->request.parse(payload.constData(), std::size_t(payload.size())))
        return; // not a message: nothing to answer
    serving = true;
    serve(peer, scratch->request, scratch->answer);
    serving = false;
}

void BusServer::Impl::serve(Peer& peer, EsbMessage& request, EsbMessage& answer) {
    const RequestContext context = contextOf(peer);
    if (request.kind() == MessageKind::Answer) {
        ProbeAnswer done;
        {
            std::lock_guard lock(mutex);
            auto it = probes.find({peer.id, request.Correlation()});
            if (it != probes.end()) {
                done = std::move(it->second);
                probes.erase(it);
            }
        }
        if (done)
            done(context, request);
        return;
    }
    answer.PrepareRequest(request.intOf(TagFunction));
    answer.setKind(MessageKind::Answer);
    answer.setCorrelation(request.Correlation());
    if (request.GetItem(TagRouteMarker)->IsPresent())
        answer.GetItem(TagRouteMarker)->SetInt(request.intOf(TagRouteMarker));
    auto h = handlers.find(request.intOf(TagFunction));
    const Handler& handler = h != handlers.end() ? h->second : defaultHandler;
    bool send = true;
    if (handler) {
        send = handler(context, request, answer);
    } else {
        answer.GetItem(TagStatus)->SetInt(1);
    }
    if (send && peers.count(context.connectionId))
        writeMessage(context.connectionId, answer);
}

// As write, with the message serialized straight into a frame kept from one answer to the next.
void BusServer::Impl::writeMessage(int id, const EsbMessage& message) {
    if (!scratch)
        scratch = std::make_unique<Scratch>();
    QByteArray& frame = scratch->answerFrame;
    const std::size_t size = message.serializedSize();
    frame.resize(qsizetype(5 + size));
    char* head = frame.data();
    putMessageHead(head, size);
    message.serializeTo(head + 5);
    write(id, frame);
}

void BusServer::Impl::write(int id, QByteArrayView frame) {
    // Frames other threads queued earlier go first, so a connection sees them in order.
    writeOutbox();
    auto it = peers.find(id);
    if (it != peers.end() && it->second->state == Peer::State::Ready)
        writeToPeer(*it->second, frame);
}

// Without TLS the bytes go straight to the descriptor while the socket holds nothing
// older: an answer or a batch costs one system call, and no write notifier is switched on
// and off (each switch wakes the event loop once more).
void BusServer::Impl::writeToPeer(Peer& peer, QByteArrayView bytes) {
    if (peer.overflowed)
        return;
    const qint64 held = heldBy(peer);
    if (held > 0 && held + bytes.size() > limit()) {
        peer.overflowed = true; // nothing more is written: it only waits for its drop
        overflow(peer.id, held);
        return;
    }
    if (peer.link) {
        peer.link->write(bytes); // what the socket cannot take now waits there, in order
        if (peer.link->pending() != peer.published)
            noteUnsent(peer);
        return;
    }
    if (safe != wire::SafeLevel::Tls && peer.socket->bytesToWrite() == 0) {
        const ssize_t n = ::send(int(peer.socket->socketDescriptor()), bytes.data(), std::size_t(bytes.size()),
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n == bytes.size())
            return;
        // The rest waits in the socket; a failed send shows as the socket's own error there.
        if (n > 0)
            bytes = bytes.sliced(n);
    }
    peer.socket->write(bytes.data(), bytes.size());
    noteUnsent(peer);
}

qint64 BusServer::Impl::heldBy(const Peer& peer) const {
    return peer.link ? peer.link->pending() : peer.socket->bytesToWrite() + peer.socket->encryptedBytesToWrite();
}

void BusServer::Impl::noteUnsent(Peer& peer) {
    const qint64 now = heldBy(peer);
    if (now == peer.published)
        return;
    peer.published = now;
    std::lock_guard lock(mutex);
    unsent[peer.id] = now;
    auto queued = outbox.find(peer.id);
    peakUnsent = std::max(peakUnsent, now + (queued != outbox.end() ? queued->second.size() : 0));
}

bool BusServer::Impl::roomFor(int id, qint64 queued, qint64 bytes) {
    if (overflowing.count(id))
        return false;
    auto held = unsent.find(id);
    const qint64 total = (held != unsent.end() ? held->second : 0) + queued + bytes;
    if (total > limit() && total > bytes) {
        overflowing.insert(id);
        const qint64 held = total - bytes;
        QMetaObject::invokeMethod(home, [this, id, held] { overflow(id, held); }, Qt::QueuedConnection);
        return false;
    }
    peakUnsent = std::max(peakUnsent, total);
    return true;
}

// Server thread. The drop waits for the next turn of the event loop: the peer may be the one
// whose request is being answered right now.
void BusServer::Impl::overflow(int id, qint64 unsentBytes) {
    {
        std::lock_guard lock(mutex);
        overflowing.insert(id);
    }
    QMetaObject::invokeMethod(
        home,
        [this, id, unsentBytes] {
            auto it = peers.find(id);
            if (it == peers.end())
                return;
            qWarning("bus server: connection %d (%s) dropped: %lld bytes it has not taken, more would pass the "
                     "limit of %lld",
                     id, wire::peerText(it->second->login).constData(), static_cast<long long>(unsentBytes),
                     static_cast<long long>(limit()));
            drop(id);
        },
        Qt::QueuedConnection);
}

void BusServer::Impl::writeOutbox() {
    {
        std::lock_guard lock(mutex);
        if (!outboxPending)
            return;
        outboxPending = false;
        outbox.swap(outboxSpare);
    }
    // Buffers are kept for the next burst up to a size; a burst beyond it gives its memory back.
    constexpr qsizetype KeptCapacity = 4 << 20;
    for (auto it = outboxSpare.begin(); it != outboxSpare.end();) {
        auto peer = peers.find(it->first);
        if (peer == peers.end()) {
            it = outboxSpare.erase(it);
            continue;
        }
        if (!it->second.isEmpty() && peer->second->state == Peer::State::Ready)
            writeToPeer(*peer->second, it->second);
        if (it->second.capacity() > KeptCapacity)
            it->second = QByteArray();
        else
            it->second.resize(0);
        ++it;
    }
}

// Any thread: appends the framed message to the connection's outbox and wakes the server
// thread once per burst.
void BusServer::Impl::queueFrame(int id, QByteArrayView message) {
    bool wake = false;
    {
        std::lock_guard lock(mutex);
        QByteArray& frames = outbox[id];
        if (!roomFor(id, frames.size(), 5 + message.size()))
            return;
        char head[5];
        putMessageHead(head, std::size_t(message.size()));
        frames.append(head, 5).append(message);
        outboxPending = true;
        if (!drainPosted) {
            drainPosted = true;
            wake = true;
        }
    }
    if (wake)
        wakeForOutbox();
}

// Any thread: as queueFrame, but the message is serialized straight into the outbox, with
// no copy of its own in between, and the connection is looked up under the same lock.
// True while the connection is logged in.
bool BusServer::Impl::queueMessage(int id, const EsbMessage& message) {
    bool wake = false;
    bool known = false;
    {
        std::lock_guard lock(mutex);
        known = logins.count(id) != 0;
        QByteArray& frames = outbox[id];
        const std::size_t size = message.serializedSize();
        if (!roomFor(id, frames.size(), 5 + qint64(size)))
            return known;
        const qsizetype at = frames.size();
        const qsizetype needed = at + 5 + qsizetype(size);
        // Grown by doubling, as append would: a burst costs a few allocations, not one a frame.
        if (frames.capacity() < needed)
            frames.reserve(std::max(needed, 2 * frames.capacity()));
        frames.resize(needed);
        char* head = frames.data() + at;
        putMessageHead(head, size);
        message.serializeTo(head + 5);
        outboxPending = true;
        if (!drainPosted) {
            drainPosted = true;
            wake = true;
        }
    }
    if (wake)
        wakeForOutbox();
    return known;
}

void BusServer::Impl::wakeForOutbox() {
    QMetaObject::invokeMethod(
        home,
        [this] {
            {
                std::lock_guard lock(mutex);
                drainPosted = false;
            }
            writeOutbox();
        },
        Qt::QueuedConnection);
}

void BusServer::Impl::drop(int id) {
    auto it = peers.find(id);
    if (it == peers.end())
        return;
    std::unique_ptr<Peer> peer = std::move(it->second);
    peers.erase(it);
    const bool wasReady = peer->state == Peer::State::Ready;
    if (peer->link) {
        peer->link->onArrival = nullptr;
        peer->link->hangUp();
        peer->link->deleteLater(); // perhaps inside its own notifier's signal
    } else {
        peer->socket->disconnect(home);
        // A failed TLS handshake leaves its alert in the write buffer; sent, it tells the
        // client why instead of a bare hang-up.
        if (peer->state == Peer::State::Tls)
            peer->socket->flush();
        peer->socket->abort();
        peer->socket->deleteLater();
    }
    {
        std::lock_guard lock(mutex);
        logins.erase(id);
        unsent.erase(id);
        overflowing.erase(id);
        outbox.erase(id);
        for (auto p = probes.begin(); p != probes.end();)
            p = p->first.first == id ? probes.erase(p) : std::next(p);
    }
    if (wasReady && closed)
        closed(contextOf(*peer));
}

BusServer::BusServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
    impl_->thread.setObjectName("K3SDK server");
    impl_->thread.start();
    impl_->home = new QObject;
    impl_->home->moveToThread(&impl_->thread);
}

BusServer::~BusServer() {
    Stop();
    QMetaObject::invokeMethod(
        impl_->home,
        [this] {
            impl_->scratch.reset();
            delete impl_->home;
        },
        Qt::BlockingQueuedConnection);
    impl_->thread.quit();
    impl_->thread.wait();
}

void BusServer::SetHandler(int functionNo, Handler handler) {
    impl_->handlers[functionNo] = std::move(handler);
}
void BusServer::SetDefaultHandler(Handler handler) {
    impl_->defaultHandler = std::move(handler);
}
void BusServer::SetConnectionOpened(ConnectionEvent event) {
    impl_->opened = std::move(event);
}
void BusServer::SetConnectionClosed(ConnectionEvent event) {
    impl_->closed = std::move(event);
}

bool BusServer::Start() {
    bool ok = false;
    impl_->runAndWait([this, &ok] { ok = impl_->listen(); });
    return ok;
}

std::uint16_t BusServer::Port() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->port;
}

std::string BusServer::ErrorText() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->error;
}

void BusServer::Stop() {
    impl_->runAndWait([this] {
        if (impl_->listener)
            impl_->listener->close();
        std::vector<int> ids;
        for (const auto& [id, peer] : impl_->peers)
            ids.push_back(id);
        for (int id : ids)
            impl_->drop(id);
    });
}

bool BusServer::Send(int connectionId, IESBMessage& message) {
    int length = 0;
    const char* bytes = message.GetBuffer(&length);
    if (impl_->onThread()) {
        impl_->write(connectionId, wire::frame(wire::FrameType::Message, QByteArrayView(bytes, length)));
    } else {
        impl_->queueFrame(connectionId, QByteArrayView(bytes, length));
    }
    std::lock_guard lock(impl_->mutex);
    return impl_->logins.count(connectionId) != 0;
}

bool BusServer::Push(int connectionId, IESBMessage& message) {
    auto* own = dynamic_cast<EsbMessage*>(&message);
    if (!own)
        return false;
    own->setKind(MessageKind::Push);
    if (impl_->onThread())
        return Send(connectionId, message);
    return impl_->queueMessage(connectionId, *own);
}

bool BusServer::SendProbe(int connectionId, ProbeAnswer onAnswer) {
    EsbMessage probe;
    probe.PrepareRequest(ProbeFunction);
    probe.GetItem(TagOrigin)->SetInt(0);
    {
        std::lock_guard lock(impl_->mutex);
        if (!impl_->logins.count(connectionId))
            return false;
        const std::uint32_t correlation = impl_->nextCorrelation++;
        probe.setCorrelation(correlation);
        impl_->probes[{connectionId, correlation}] = std::move(onAnswer);
    }
    const std::string bytes = probe.serialize();
    if (impl_->onThread())
        impl_->write(connectionId, wire::frame(wire::FrameType::Message, bytes));
    else
        impl_->queueFrame(connectionId, bytes);
    return true;
}

std::size_t BusServer::UnsentBytes(int connectionId) const {
    std::lock_guard lock(impl_->mutex);
    qint64 total = 0;
    if (auto it = impl_->unsent.find(connectionId); it != impl_->unsent.end())
        total += it->second;
    if (auto it = impl_->outbox.find(connectionId); it != impl_->outbox.end())
        total += it->second.size();
    return std::size_t(total);
}

std::size_t BusServer::PeakUnsentBytes() const {
    std::lock_guard lock(impl_->mutex);
    return std::size_t(impl_->peakUnsent);
}

std::vector<RequestContext> BusServer::Connections() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<RequestContext> out;
    for (const auto& [id, login] : impl_->logins)
        out.push_back({id, login});
    return out;
}

void BusServer::SetHeartbeatsPaused(bool paused) {
    impl_->heartbeatsPaused = paused;
}

bool BusServer::DropConnection(int connectionId) {
    bool found = false;
    impl_->runAndWait([this, connectionId, &found] {
        found = impl_->peers.count(connectionId) != 0;
        impl_->drop(connectionId);
    });
    return found;
}

} // namespace k3sdk
