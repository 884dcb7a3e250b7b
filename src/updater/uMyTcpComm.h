#pragma once
// The client of the update service: one TCP connection, requests and answers framed by a
// 12-byte header, answers joined from their fragments and handed to the updater's window
// as WM_FILE_LIST and WM_FILE_RECEIVED events. Driven by the socket's events only.

#include "UpdatePacket.h"

#include <QByteArray>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QTcpSocket;

namespace updrift {

inline constexpr QEvent::Type WM_FILE_LIST = QEvent::Type(QEvent::User + 0x40A);
inline constexpr QEvent::Type WM_FILE_RECEIVED = QEvent::Type(QEvent::User + 0x40B);

// lParam 0: the answer is complete (sent, handled before the client goes on); -1: the
// connection failed or was lost, or the answer could not be used (posted).
class UpdateServiceEvent : public QEvent {
public:
    UpdateServiceEvent(QEvent::Type type, int lParam) : QEvent(type), lParam(lParam) {}
    const int lParam;
};

struct ServiceEndpoint {
    QString host;
    quint16 port = 0; // 0: the port text is no port
};
// The service's address ("127.0.0.1" when empty) and port (3800 when empty).
ServiceEndpoint ResolveServiceEndpoint(const QString& address, const QString& port);

class TMyTcpComm : public QObject {
    Q_OBJECT
public:
    // receiver gets the WM_FILE_LIST and WM_FILE_RECEIVED events.
    explicit TMyTcpComm(QObject* receiver, QObject* parent = nullptr);
    ~TMyTcpComm() override;

    // percent of the file in progress, while its fragments arrive.
    void SetProgressHandler(std::function<void(int percent)> handler) { progress_ = std::move(handler); }

    // Closes any connection and connects to address ("127.0.0.1" when empty) and port
    // ("3800" when empty).
    void Connect(const QString& address, const QString& port);
    // False when the payload is empty or too long, or there is no connection.
    bool SendPacket(quint16 function, QByteArrayView payload);
    void Close();

    bool connected() const { return connected_; }
    void SetExpectedSize(qint64 size) { expectedSize_ = size > 0 ? size : 1; }
    // The list text of the last 19002 answer, and the bytes of the last 19003 answer.
    const QString& ListText() const { return listText_; }
    QByteArray TakeFileBytes() { return std::exchange(fileBytes_, {}); }
    // Why the connection was given up, for the log.
    const QString& lastError() const { return lastError_; }

private:
    void SessionConnected();
    void SessionClosed();
    void SocketError();
    void DataAvailable();
    bool HandlePacket(const UpdatePacket& packet);
    void Fail(const QString& why);

    QPointer<QObject> receiver_;
    QTcpSocket* socket_ = nullptr;
    bool connected_ = false;
    bool closed_ = false;
    UpdatePacketReader reader_;
    QByteArray answer_;
    quint16 answerFunction_ = 0;
    qint64 expectedSize_ = 1;
    QString listText_;
    QByteArray fileBytes_;
    QString lastError_;
    std::function<void(int)> progress_;
};

} // namespace updrift
