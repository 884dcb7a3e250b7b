#pragma once
// The HTTP side of the updater: fetches the update list and downloads one ".Zzip" file at a
// time with a HEAD request for its size and a ranged GET that continues a partial file.
// Everything is driven by the network's events on the calling thread; nothing blocks.

#include <QByteArray>
#include <QFile>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace updrift {

// No update file is larger; the update service's answers have the same bound.
inline constexpr qint64 kMaxDownloadSize = qint64(512) << 20;

// The address of a listed file: http or https, with "http://" assumed when the list gives
// none; an invalid QUrl for any other scheme or a malformed address.
QUrl EntryUrl(const QString& listed);

class HttpDownloader : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Complete,  // the file on disk has the size the server announced
        NoRange,   // the server did not continue the file from its end: nothing was written
        Failed,    // network or file error; a partial file stays for the next run, an empty one goes
        WrongSize, // the server's file is not of the listed size: nothing was fetched
    };

    explicit HttpDownloader(QObject* parent = nullptr);
    ~HttpDownloader() override;

    // Tests trust a certificate authority of their own; the program keeps the system's.
    void setSslConfiguration(const QSslConfiguration& configuration) { ssl_ = configuration; }
    // No byte within this time ends a request (60 s unless set).
    void setTimeout(int milliseconds) { timeout_ = milliseconds; }

    void fetchList(const QUrl& url);
    // Appends to target until it has the full size; a missing target is created when the
    // server's bytes begin to arrive, never before. A server whose size differs from
    // listedSize (when the list gives one), or exceeds kMaxDownloadSize, is not the file the
    // list names: nothing is fetched.
    void download(const QUrl& url, const QString& target, std::optional<qint64> listedSize = std::nullopt);
    // Ends what is running without a signal.
    void abort();

    qint64 offset() const { return offset_; }
    qint64 total() const { return total_; }

signals:
    void listFetched(bool ok, const QByteArray& body, const QString& error);
    // Of the whole file, a resumed download counting what an earlier run fetched.
    void progress(int percent);
    void fileFinished(updrift::HttpDownloader::Outcome outcome, const QString& error);

private:
    QNetworkRequest makeRequest(const QUrl& url) const;
    QNetworkRequest makeFileRequest(const QUrl& url) const;
    void onHeadFinished();
    void onGetMetaData();
    void onGetReadyRead();
    void onGetFinished();
    void finish(Outcome outcome, const QString& error);
    // have bytes of the whole file are on disk.
    void emitProgress(qint64 have);
    void dropReply();

    QNetworkAccessManager* manager_;
    QPointer<QNetworkReply> reply_;
    std::optional<QSslConfiguration> ssl_;
    int timeout_ = 60000;
    QUrl url_;
    QFile file_;
    std::optional<qint64> listedSize_;
    qint64 offset_ = 0;
    qint64 total_ = 0;
    qint64 bodyLength_ = 0;
    qint64 received_ = 0;
    bool rangeOk_ = false;
    bool restart_ = false; // the file on disk is longer than the server's: written anew
    QString rangeError_;
};

} // namespace updrift
