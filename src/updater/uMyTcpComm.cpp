/*
 * Runs one connection to the update service at a time. Connect resets what the last attempt left,
 * and once the socket is up the file list is requested without a further call. Received bytes go
 * from DataAvailable through the packet reader to HandlePacket, which joins fragments in answer_
 * until the last one and then sends the receiver an event. Failures of the connection or of an
 * answer go through Fail, which closes the socket and reports once per attempt.
 */
#include "uMyTcpComm.h"

#include "ErrorTexts.h"

#include "foundation/uSDK.h"
#include "platform/Gbk.h"
#include "platform/pakz.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QtEndian>

namespace updrift {

namespace {
constexpr quint16 kDefaultPort = 3800;
// One answer is never larger: a file beyond it is no update file.
constexpr qsizetype kMaxAnswer = qsizetype(512) << 20;
} // namespace

ServiceEndpoint ResolveServiceEndpoint(const QString& address, const QString& port) {
    ServiceEndpoint endpoint;
    endpoint.host = address.trimmed().isEmpty() ? QStringLiteral("127.0.0.1") : address.trimmed();
    const QString text = port.trimmed();
    bool ok = false;
    const uint number = text.toUInt(&ok);
    // Port 0 marks a text that is no port: "" gives 3800, "8080" gives 8080, "abc" and "70000"
    // give 0.
    endpoint.port = text.isEmpty() ? kDefaultPort : quint16(ok && number <= 65535 ? number : 0);
    return endpoint;
}

TMyTcpComm::TMyTcpComm(QObject* receiver, QObject* parent) : QObject(parent), receiver_(receiver) {}

TMyTcpComm::~TMyTcpComm() {
    Close();
}

void TMyTcpComm::Connect(const QString& address, const QString& port) {
    Close();
    socket_ = new QTcpSocket(this);
    connect(socket_, &QTcpSocket::connected, this, &TMyTcpComm::SessionConnected);
    connect(socket_, &QTcpSocket::disconnected, this, &TMyTcpComm::SessionClosed);
    connect(socket_, &QTcpSocket::errorOccurred, this, &TMyTcpComm::SocketError);
    connect(socket_, &QTcpSocket::readyRead, this, &TMyTcpComm::DataAvailable);
    // closed_ must be false before the port check below, because Fail does nothing on a closed
    // connection.
    connected_ = closed_ = false;
    reader_.clear();
    answer_.clear();
    lastError_.clear();
    bool ok = false;
    const uint number = port.trimmed().toUInt(&ok);
    const quint16 portNumber =
        port.trimmed().isEmpty() ? kDefaultPort : quint16(ok && number <= 65535 ? number : 0);
    const QString host = address.trimmed().isEmpty() ? QStringLiteral("127.0.0.1") : address.trimmed();
    if (portNumber == 0) {
        Fail(QStringLiteral("升级服务的端口号无效:%1").arg(port));
        return;
    }
    socket_->connectToHost(host, portNumber);
}

void TMyTcpComm::Close() {
    if (!socket_)
        return;
    // socket_ is emptied and the signals are cut before abort, so the abort cannot lead back into
    // SessionClosed or SocketError. The deletion is deferred because Close may run inside a signal
    // of this very socket.
    QTcpSocket* socket = std::exchange(socket_, nullptr);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    connected_ = false;
    closed_ = true;
}

// Sends the payload as a single packet marked as the last. The size limit also keeps the length
// within the header's 16 bits.
bool TMyTcpComm::SendPacket(quint16 function, QByteArrayView payload) {
    if (!socket_ || !connected_ || payload.isEmpty() || payload.size() > kMaxRequestPayload)
        return false;
    return socket_->write(EncodePacket(function, payload, true)) > 0;
}

void TMyTcpComm::SessionConnected() {
    connected_ = true;
    SendPacket(kFuncFileList, TToolKit::ScrambleBytes("GetDownFileList"));
}

void TMyTcpComm::Fail(const QString& why) {
    if (closed_)
        return;
    // The first reason is kept until the next Connect clears it.
    if (lastError_.isEmpty())
        lastError_ = why;
    Close();
    // Posted rather than sent, so that Connect or the socket handler that failed has returned
    // before the receiver reacts, perhaps with a new Connect.
    if (receiver_)
        QCoreApplication::postEvent(receiver_, new UpdateServiceEvent(WM_FILE_LIST, -1));
}

void TMyTcpComm::SessionClosed() {
    Fail(QStringLiteral("升级服务关闭了连接"));
}

void TMyTcpComm::SocketError() {
    if (socket_ && socket_->error() == QAbstractSocket::RemoteHostClosedError &&
        socket_->bytesAvailable() > 0)
        DataAvailable(); // what arrived before the close still counts
    // If reading the remaining bytes already closed the connection, socket_ is null here and Fail
    // returns at once.
    Fail(socket_ ? SocketErrorText(socket_->error(), socket_->errorString())
                 : QStringLiteral("连接升级服务失败"));
}

void TMyTcpComm::DataAvailable() {
    if (!socket_)
        return;
    reader_.append(socket_->readAll());
    UpdatePacket packet;
    // One read may hold several packets, and handling one may close the connection, so socket_ is
    // tested before each.
    while (socket_) {
        switch (reader_.next(packet)) {
        case UpdatePacketReader::Result::NeedMore:
            return;
        case UpdatePacketReader::Result::Garbage:
            return Fail(QStringLiteral("升级服务的应答没有数据包标志,无法识别"));
        case UpdatePacketReader::Result::Packet:
            if (!HandlePacket(packet))
                return;
        }
    }
}

bool TMyTcpComm::HandlePacket(const UpdatePacket& packet) {
    const quint16 function = packet.function;
    const bool last = packet.last;
    const QByteArray& payload = packet.payload;
    if (function != kFuncFileList && function != kFuncFile) {
        Fail(QStringLiteral("升级服务发来未知的应答(功能号%1)").arg(function));
        return false;
    }
    // Fragments carry no answer number, so an answer must be finished before one with another
    // function number begins.
    if (!answer_.isEmpty() && function != answerFunction_) {
        Fail(QStringLiteral("升级服务的应答%1夹在应答%2中间").arg(function).arg(answerFunction_));
        return false;
    }
    // Checked before appending, so the joined answer does not grow past 536870912 bytes.
    if (answer_.size() + payload.size() > kMaxAnswer) {
        Fail(QStringLiteral("升级服务的应答超过%1字节").arg(kMaxAnswer));
        return false;
    }
    answerFunction_ = function;
    answer_.append(payload);
    // The receiver may delete this object while it handles the event; self then turns null and no
    // member is touched afterwards.
    QPointer<TMyTcpComm> self(this);
    if (function == kFuncFileList && last) {
        // Taking the bytes out leaves answer_ empty for the next answer, also when the list turns
        // out to be unreadable. The list is expanded first, then unscrambled, then decoded from
        // GBK.
        const pakz::Expanded expanded = pakz::UnCompress(std::exchange(answer_, {}));
        std::optional<QByteArray> plain;
        if (expanded.ok())
            plain = TToolKit::UnscrambleBytes(expanded.bytes);
        if (!plain) {
            Fail(QStringLiteral("升级文件列表无法读取(%1)")
                     .arg(expanded.ok() ? QStringLiteral("内容无法解扰")
                                        : QString::fromLatin1(pakz::statusText(expanded.status))));
            return false;
        }
        listText_ = gbk::decode(*plain);
        if (receiver_) {
            UpdateServiceEvent event(WM_FILE_LIST, 0);
            QCoreApplication::sendEvent(receiver_, &event);
        }
    } else if (function == kFuncFile && last) {
        fileBytes_ = std::exchange(answer_, {});
        if (receiver_) {
            UpdateServiceEvent event(WM_FILE_RECEIVED, 0);
            QCoreApplication::sendEvent(receiver_, &event);
        }
    } else if (function == kFuncFile && progress_) {
        // Runs for fragments before the last. With 1200 bytes expected, 300 joined bytes give 25;
        // an answer longer than expected stays at 100. expectedSize_ is at least 1, so the
        // division is defined.
        progress_(int(qMin<qint64>(100, answer_.size() * 100 / expectedSize_)));
    }
    // The window may have closed the connection while it handled the answer.
    return self && socket_ != nullptr;
}

} // namespace updrift
