#pragma once
// The update service: serves the file list and the ".Zzip" files of a folder over TCP in
// packets with a 12-byte header ("corvane", function number and payload length as 16-bit
// little-endian numbers, "1" on the last fragment of an answer). Runs on the thread that
// owns it, on 127.0.0.1.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <map>

#include "updater/packet/UpdatePacket.h"

class QTcpServer;
class QTcpSocket;

namespace sim {

// One packet of the update service protocol, encoded as Updrift encodes it.
inline QByteArray encodeUpdatePacket(quint16 function, QByteArrayView payload, bool last) {
    return updrift::EncodePacket(function, payload, last);
}

class UpdateService : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kFileList = updrift::kFuncFileList;
    static constexpr quint16 kFile = updrift::kFuncFile;

    enum class Fault {
        None,
        DropMidFile, // the connection is cut after dropAfter bytes of the fault's file
        CorruptZzip, // the fault's file (every file when none is named) is sent damaged
    };

    struct Entry {
        QString fileName; // below the folder, as the updater asks for it
        QString version;
    };

    explicit UpdateService(QString folder, QObject* parent = nullptr);
    ~UpdateService() override;

    // Listens on port of 127.0.0.1 (0: an ephemeral one).
    bool start(quint16 port = 0);
    quint16 port() const;

    // The list sent for 19002: "name&version&size#" per entry, the size read from the file.
    void setEntries(const QList<Entry>& entries);
    // Sends this list text instead (still scrambled and compressed).
    void setListText(const QString& text);
    void setListFragments(int count) { listFragments_ = qMax(1, count); }
    void setFileFragmentSize(int bytes) { fileFragment_ = qBound(1, bytes, 65535); }
    void setFault(Fault fault, const QString& fileName = {}, qint64 dropAfter = 0);

    int listRequests() const { return listRequests_; }
    const QStringList& fileRequests() const { return fileRequests_; }
    int connections() const { return connections_; }

private:
    void onConnection();
    void onData(QTcpSocket* socket);
    void answerList(QTcpSocket* socket);
    void answerFile(QTcpSocket* socket, const QString& name);
    void sendFragments(QTcpSocket* socket, quint16 function, const QByteArray& payload, int fragmentSize,
                       qint64 dropAfter);

    QString folder_;
    QTcpServer* server_;
    QString listText_;
    int listFragments_ = 1;
    int fileFragment_ = 8192;
    Fault fault_ = Fault::None;
    QString faultFile_;
    qint64 dropAfter_ = 0;
    int listRequests_ = 0;
    QStringList fileRequests_;
    int connections_ = 0;
    std::map<QTcpSocket*, updrift::UpdatePacketReader> readers_;
};

} // namespace sim
