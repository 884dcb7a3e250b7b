/*
 * Answers list and file requests over TCP, driven by socket signals in the owner's event loop.
 * onConnection() gives each socket its own packet reader; onData() feeds that reader, unscrambles
 * the request in each complete packet and passes it to answerList() or answerFile(). Both build
 * the whole payload first and leave the cutting into packets to sendFragments(). The list text and
 * the fault are shared by all connections, so a change applies to later answers.
 */
#include "UpdateService.h"

#include "foundation/uSDK.h"
#include "platform/Gbk.h"
#include "platform/pakz.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace sim {

namespace {

// Refuses absolute paths, backslashes and any empty, "." or ".." segment; "a//b" and "a/" both
// fail by their empty segment.
bool safeRelative(const QString& path) {
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(u'\\'))
        return false;
    for (const QString& segment : path.split(u'/'))
        if (segment.isEmpty() || segment == u"." || segment == u"..")
            return false;
    return true;
}
} // namespace

UpdateService::UpdateService(QString folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), server_(new QTcpServer(this)) {
    connect(server_, &QTcpServer::newConnection, this, &UpdateService::onConnection);
}

UpdateService::~UpdateService() = default;

bool UpdateService::start(quint16 port) {
    return server_->listen(QHostAddress::LocalHost, port);
}

quint16 UpdateService::port() const {
    return server_->serverPort();
}

void UpdateService::setEntries(const QList<Entry>& entries) {
    QString text;
    for (const Entry& e : entries) {
        // The size is taken now and not renewed if the file changes later; a missing file is
        // listed with size 0.
        const qint64 size = QFileInfo(folder_ + u'/' + e.fileName).size();
        text += e.fileName + u'&' + e.version + u'&' + QString::number(size) + u'#';
    }
    listText_ = text;
}

void UpdateService::setListText(const QString& text) {
    listText_ = text;
}

void UpdateService::setFault(Fault fault, const QString& fileName, qint64 dropAfter) {
    fault_ = fault;
    faultFile_ = fileName;
    dropAfter_ = dropAfter;
}

void UpdateService::onConnection() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        ++connections_;
        readers_[socket];
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The reader goes with the socket, not with the connection: an answer may cut the
        // connection while its request is still being read.
        connect(socket, &QObject::destroyed, this, [this, socket] { readers_.erase(socket); });
    }
}

void UpdateService::onData(QTcpSocket* socket) {
    updrift::UpdatePacketReader& reader = readers_[socket];
    reader.append(socket->readAll());
    updrift::UpdatePacket packet;
    // One read may bring part of a packet or several packets. Incomplete bytes stay in the reader
    // until the next readyRead.
    for (;;) {
        const auto result = reader.next(packet);
        if (result == updrift::UpdatePacketReader::Result::NeedMore)
            return;
        if (result == updrift::UpdatePacketReader::Result::Garbage) {
            socket->abort();
            return;
        }
        const QString request = TToolKit::UnscrambleText(QString::fromLatin1(packet.payload));
        if (packet.function == kFileList && request == u"GetDownFileList") {
            ++listRequests_;
            answerList(socket);
        } else if (packet.function == kFile) {
            fileRequests_.append(request);
            answerFile(socket, request);
        } else {
            socket->abort();
            return;
        }
        // A cut answer has begun to close the socket; requests still buffered behind it are
        // dropped.
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
}

void UpdateService::answerList(QTcpSocket* socket) {
    // The client has to undo these steps in reverse: decompress, unscramble, then decode GBK.
    const QByteArray payload = pakz::Compress(TToolKit::ScrambleBytes(gbk::encode(listText_)));
    // Rounds up, so that at most listFragments_ packets result: 10 bytes in 3 fragments give size
    // 4 and packets of 4, 4 and 2.
    const int size = int((payload.size() + listFragments_ - 1) / listFragments_);
    sendFragments(socket, kFileList, payload, qMax(1, size), -1);
}

void UpdateService::answerFile(QTcpSocket* socket, const QString& name) {
    // A refused or unreadable name leaves this empty and is answered with one empty last packet.
    QByteArray bytes;
    if (safeRelative(name)) {
        QFile file(folder_ + u'/' + name);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    const bool hit = faultFile_.isEmpty() || faultFile_ == name;
    if (hit && fault_ == Fault::CorruptZzip)
        for (qsizetype i = 0; i < qMin<qsizetype>(bytes.size(), 4); ++i)
            bytes[i] = char(~bytes[i]);
    sendFragments(socket, kFile, bytes, fileFragment_, hit && fault_ == Fault::DropMidFile ? dropAfter_ : -1);
}

void UpdateService::sendFragments(QTcpSocket* socket, quint16 function, const QByteArray& payload,
                                  int fragmentSize, qint64 dropAfter) {
    qsizetype offset = 0;
    // Runs at least once, so an empty payload still sends the packet that ends the answer.
    do {
        const qsizetype n = qMin<qsizetype>(fragmentSize, payload.size() - offset);
        // Cuts between packets: with fragments of 8192 and dropAfter 10000 the first packet goes
        // out, the second would reach 16384, and the client is left with 8192 bytes.
        if (dropAfter >= 0 && offset + n > dropAfter) {
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
        const bool last = offset + n >= payload.size();
        socket->write(encodeUpdatePacket(function, QByteArrayView(payload).sliced(offset, n), last));
        offset += n;
    } while (offset < payload.size());
}

} // namespace sim
