#pragma once
// The relay of pl_proxylogin.so: listens on the loopback address and carries every
// connection accepted there to one target through a SOCKS4, SOCKS5 or HTTP CONNECT proxy.
// It lives on the thread that starts it, which runs an event loop (the GUI thread of the
// login dialog): it never blocks.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace proxylogin {

struct RelayTarget {
    QString proxyAddress;
    quint16 proxyPort = 0;
    QString siteAddress;
    quint16 sitePort = 0;
    QByteArray user;
    QByteArray password;
    int type = 0; // 0 SOCKS4, 1 SOCKS5, 2 HTTP
};

class Relay : public QObject {
public:
    Relay();
    ~Relay() override;
    // The local port, or -1 when the settings are unusable or nothing could listen.
    int Start(const RelayTarget& target);
    void Stop();

private:
    class Tunnel;
    void onNewConnection();

    RelayTarget target_;
    QTcpServer* server_ = nullptr;
    QList<QPointer<Tunnel>> tunnels_;
};

} // namespace proxylogin
