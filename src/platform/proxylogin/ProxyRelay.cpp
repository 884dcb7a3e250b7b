/*
 * Accepts connections on a loopback port and pairs each with an outgoing socket that goes through
 * a proxy, copying bytes both ways. Relay owns the listener and makes one Tunnel per accepted
 * connection; Qt signals then drive the tunnel until either end closes. The SOCKS5 and HTTP
 * handshakes are left to QNetworkProxy, while for SOCKS4 the tunnel writes the request and reads
 * the reply itself. The C functions at the end check and convert raw arguments before they reach
 * Relay, and RegProxy hands out their table.
 */
#include "ProxyRelay.h"

#include "platform/Socks4.h"
#include "platform/proxylogin/ProxyLoginAbi.h"

#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>

namespace proxylogin {

// One accepted connection and its way out through the proxy. Bytes the client sends before
// the tunnel stands are kept and written once it does.
class Relay::Tunnel : public QObject {
public:
    Tunnel(QTcpSocket* client, const RelayTarget& target, QObject* parent) : QObject(parent), client_(client) {
        // The accepted socket starts as a child of the QTcpServer; taking it over lets it outlive
        // the delete of the server in Relay::Stop.
        client_->setParent(this);
        up_ = new QTcpSocket(this);
        socks4_ = target.type == 0;
        connect(client_, &QTcpSocket::readyRead, this, [this] { fromClient(); });
        connect(client_, &QTcpSocket::disconnected, this, &Tunnel::close);
        connect(up_, &QTcpSocket::connected, this, [this] { onUpConnected(); });
        connect(up_, &QTcpSocket::readyRead, this, [this] { fromUp(); });
        connect(up_, &QTcpSocket::disconnected, this, &Tunnel::close);
        connect(up_, &QTcpSocket::errorOccurred, this, &Tunnel::close);
        if (socks4_) {
            bool ok = false;
            siteIp_ = QHostAddress(target.siteAddress.trimmed()).toIPv4Address(&ok);
            // The close is queued so that it runs after the constructor has returned and the
            // tunnel is in the relay's list.
            if (!ok) {
                // SOCKS4 names the target by an IPv4 address only.
                QMetaObject::invokeMethod(this, &Tunnel::close, Qt::QueuedConnection);
                return;
            }
            sitePort_ = target.sitePort;
            user_ = target.user;
            // The socket talks to the proxy as a plain TCP peer; an application-wide Qt proxy must
            // not come in between.
            up_->setProxy(QNetworkProxy::NoProxy);
            up_->connectToHost(target.proxyAddress, target.proxyPort);
        } else {
            QNetworkProxy proxy(target.type == 1 ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy,
                                target.proxyAddress, target.proxyPort);
            if (!target.user.isEmpty() || !target.password.isEmpty()) {
                proxy.setUser(QString::fromUtf8(target.user));
                proxy.setPassword(QString::fromUtf8(target.password));
            }
            up_->setProxy(proxy);
            // With a proxy set, connected is emitted only once the site is reached through it, so
            // onUpConnected can open the tunnel at once.
            up_->connectToHost(target.siteAddress.trimmed(), target.sitePort);
        }
    }

    void close() {
        // Either socket's end, an error and Relay::Stop can each ask for the close; the first one
        // does the work.
        if (closed_)
            return;
        closed_ = true;
        client_->disconnect(this);
        up_->disconnect(this);
        // Whatever the site sent last still reaches the client.
        client_->disconnectFromHost();
        up_->abort();
        // This often runs inside a signal of one of the sockets, which are children of the tunnel,
        // so an immediate delete would destroy the sender during its own call.
        deleteLater();
    }

private:
    void onUpConnected() {
        // For SOCKS4 only the proxy is connected so far; the tunnel opens in fromUp after a
        // granted reply.
        if (socks4_) {
            up_->write(socks4::ConnectRequest(siteIp_, sitePort_, user_));
            return;
        }
        open();
    }
    void open() {
        open_ = true;
        if (!pending_.isEmpty())
            up_->write(pending_);
        pending_.clear();
    }
    void fromClient() {
        const QByteArray bytes = client_->readAll();
        if (open_)
            up_->write(bytes);
        else
            pending_.append(bytes);
    }
    void fromUp() {
        QByteArray bytes = up_->readAll();
        if (socks4_ && !open_) {
            reply_.append(bytes);
            // TCP may deliver the reply in pieces, so it is collected until it is complete.
            if (reply_.size() < socks4::kReplySize)
                return;
            if (!socks4::Granted(reply_)) {
                close();
                return;
            }
            // Bytes behind the reply already come from the site: if reply_ is 3 bytes longer than
            // kReplySize, those 3 go to the client.
            bytes = reply_.mid(socks4::kReplySize);
            open();
        }
        if (!bytes.isEmpty())
            client_->write(bytes);
    }

    QTcpSocket* client_;
    QTcpSocket* up_ = nullptr;
    bool socks4_ = false;
    bool open_ = false;
    bool closed_ = false;
    quint32 siteIp_ = 0;
    quint16 sitePort_ = 0;
    QByteArray user_;
    QByteArray pending_;
    QByteArray reply_;
};

Relay::Relay() = default;

Relay::~Relay() {
    Stop();
}

int Relay::Start(const RelayTarget& target) {
    // A new Start ends the old listener and tunnels even when the new target is then refused.
    Stop();
    if (target.type < 0 || target.type > 2 || target.proxyAddress.trimmed().isEmpty() || target.proxyPort == 0 ||
        target.siteAddress.trimmed().isEmpty() || target.sitePort == 0)
        return -1;
    target_ = target;
    server_ = new QTcpServer(this);
    // Port 0 lets the system pick a free port, which serverPort then reports.
    if (!server_->listen(QHostAddress::LocalHost, 0)) {
        delete server_;
        server_ = nullptr;
        return -1;
    }
    connect(server_, &QTcpServer::newConnection, this, &Relay::onNewConnection);
    return server_->serverPort();
}

void Relay::Stop() {
    if (server_) {
        server_->close();
        delete server_;
        server_ = nullptr;
    }
    for (const QPointer<Tunnel>& t : tunnels_) {
        if (t)
            t->close();
    }
    tunnels_.clear();
}

void Relay::onNewConnection() {
    while (QTcpSocket* client = server_->nextPendingConnection()) {
        // Tunnels delete themselves after closing, which leaves null entries behind; dropping them
        // here keeps the list from growing.
        tunnels_.removeAll(nullptr);
        tunnels_ << new Tunnel(client, target_, this);
    }
}

} // namespace proxylogin

namespace {

void* create() {
    return new proxylogin::Relay;
}
void destroy(void* object) {
    delete static_cast<proxylogin::Relay*>(object);
}
int start(void* object, const char* proxyAddress, int proxyPort, const char* siteAddress, int sitePort,
          const char* user, const char* password, int type) {
    // The range is checked while the ports are still int, because the cast to quint16 would turn
    // 65537 into 1.
    if (!object || !proxyAddress || !siteAddress || proxyPort < 1 || proxyPort > 65535 || sitePort < 1 ||
        sitePort > 65535)
        return -1;
    proxylogin::RelayTarget t;
    t.proxyAddress = QString::fromUtf8(proxyAddress);
    t.proxyPort = quint16(proxyPort);
    t.siteAddress = QString::fromUtf8(siteAddress);
    t.sitePort = quint16(sitePort);
    t.user = user ? QByteArray(user) : QByteArray();
    t.password = password ? QByteArray(password) : QByteArray();
    t.type = type;
    return static_cast<proxylogin::Relay*>(object)->Start(t);
}
void stop(void* object) {
    if (object)
        static_cast<proxylogin::Relay*>(object)->Stop();
}

// The initialisers go by position, so they must follow the member order of QmProxyClass.
const QmProxyClass kClass = {sizeof(QmProxyClass), &create, &destroy, &start, &stop};

} // namespace

extern "C" __attribute__((visibility("default"))) const QmProxyClass* RegProxy() {
    return &kClass;
}
