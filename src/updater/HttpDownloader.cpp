#include "HttpDownloader.h"

#include "ErrorTexts.h"
#include "platform/Gbk.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <algorithm>

namespace updrift {

namespace {
// The list is a short text; anything larger is not one.
constexpr qint64 kMaxListBytes = 1 << 20;
const QByteArray kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; .NET CLR 1.0.3705)";
} // namespace

QUrl EntryUrl(const QString& listed) {
    QString text = listed.trimmed();
    if (!text.contains(QStringLiteral("://")))
        text.prepend(QStringLiteral("http://"));
    QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return url;
}

HttpDownloader::HttpDownloader(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {
    manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

HttpDownloader::~HttpDownloader() {
    abort();
}

QNetworkRequest HttpDownloader::makeRequest(const QUrl& url) const {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeout_);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Pragma", "no-cache");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("User-Agent", kUserAgent);
    if (ssl_)
        request.setSslConfiguration(*ssl_);
    return request;
}

// A file's size and its ranges count the bytes of the file itself: a server that compresses
// what it sends drops Content-Length from its answers (the HEAD's too) and ranges would count
// compressed bytes, so both requests of a download ask for the file as it is.
QNetworkRequest HttpDownloader::makeFileRequest(const QUrl& url) const {
    QNetworkRequest request = makeRequest(url);
    request.setRawHeader("Accept-Encoding", "identity");
    return request;
}

void HttpDownloader::dropReply() {
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
    reply_ = nullptr;
}

void HttpDownloader::abort() {
    dropReply();
    if (file_.isOpen())
        file_.close();
}

void HttpDownloader::fetchList(const QUrl& url) {
    abort();
    reply_ = manager_->get(makeRequest(url));
    QNetworkReply* reply = reply_;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        if (received > kMaxListBytes && reply == reply_) {
            dropReply();
            emit listFetched(false, {},
                             QStringLiteral("升级列表太大,不是升级列表(超过%1字节)").arg(kMaxListBytes));
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply != reply_)
            return;
        reply_ = nullptr;
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError)
            emit listFetched(false, {}, NetworkErrorText(reply->error(), reply->errorString()));
        else if (status < 200 || status > 299)
            emit listFetched(false, {}, HttpStatusText(status));
        else
            emit listFetched(true, reply->readAll(), {});
    });
}

void HttpDownloader::download(const QUrl& url, const QString& target, std::optional<qint64> listedSize) {
    abort();
    url_ = url;
    listedSize_ = listedSize;
    offset_ = total_ = bodyLength_ = received_ = 0;
    rangeOk_ = false;
    restart_ = false;
    rangeError_.clear();
    // The file is created only when the server sends its bytes: an empty file left by a
    // download that never began would look like a file on its way.
    file_.setFileName(target);
    const QFileInfo existing(target);
    offset_ = existing.exists() ? existing.size() : 0;
    reply_ = manager_->head(makeFileRequest(url));
    connect(reply_, &QNetworkReply::finished, this, &HttpDownloader::onHeadFinished);
}

void HttpDownloader::onHeadFinished() {
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError)
        return finish(Outcome::Failed, NetworkErrorText(reply->error(), reply->errorString()));
    if (status < 200 || status > 299)
        return finish(Outcome::Failed, HttpStatusText(status));
    bool ok = false;
    total_ = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    // Without the full size no partial file could ever be told complete.
    if (!ok || total_ < 0)
        return finish(Outcome::Failed, QStringLiteral("升级服务器的应答没有给出文件大小(Content-Length)"));
    // The body is written to disk up to this size: a size the list does not give would fill
    // the disk with what can never be accepted.
    if ((listedSize_ && total_ != *listedSize_) || total_ > kMaxDownloadSize)
        return finish(
            Outcome::WrongSize,
            listedSize_
                ? QStringLiteral("服务器上的文件大小%1字节与升级列表的%2字节不符")
                      .arg(total_)
                      .arg(*listedSize_)
                : QStringLiteral("服务器上的文件大小%1字节超过上限%2字节").arg(total_).arg(kMaxDownloadSize));
    if (offset_ > total_) {
        // Longer than the file on the server: not a beginning of it, start over.
        restart_ = true;
        offset_ = 0;
    }
    if (offset_ == total_ && !restart_)
        return finish(Outcome::Complete, {});
    emitProgress(offset_);

    QNetworkRequest request = makeFileRequest(url_);
    request.setRawHeader("Accept", "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
    request.setRawHeader("Range", "bytes=" + QByteArray::number(offset_) + '-');
    reply_ = manager_->get(request);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &HttpDownloader::onGetMetaData);
    connect(reply_, &QNetworkReply::readyRead, this, &HttpDownloader::onGetReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &HttpDownloader::onGetFinished);
}

void HttpDownloader::onGetMetaData() {
    if (!reply_)
        return;
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        return; // reported when the reply finishes
    const QByteArray range = reply_->rawHeader("Content-Range");
    static const QRegularExpression form(QStringLiteral(R"(^\s*bytes\s+(\d+)-(\d+)/(\d+|\*)\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(QString::fromLatin1(range));
    if (range.isEmpty()) {
        rangeError_ = QStringLiteral("服务器的应答没有Content-Range,不支持断点续传");
    } else if (status != 206 || !m.hasMatch() || m.captured(1).toLongLong() != offset_ ||
               (m.captured(3) != u"*" && m.captured(3).toLongLong() != total_)) {
        // A part of a file of another size is a part of another file (it changed since HEAD).
        // Appending any other part would corrupt the file.
        rangeError_ = QStringLiteral("服务器发来的文件片段(Content-Range %1)不是从第%2字节续传的")
                          .arg(QString::fromLatin1(range))
                          .arg(offset_);
    } else {
        const QIODevice::OpenMode mode =
            restart_ ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::WriteOnly | QIODevice::Append;
        if (!file_.open(mode))
            return finish(Outcome::Failed, QStringLiteral("打开文件失败:") + file_.fileName() + u' ' +
                                               ExplainSystemText(file_.errorString()));
        rangeOk_ = true;
        bodyLength_ = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        return;
    }
    finish(Outcome::NoRange, rangeError_);
}

void HttpDownloader::onGetReadyRead() {
    if (!reply_ || !rangeOk_)
        return;
    const qint64 room = total_ - file_.size();
    const QByteArray bytes = reply_->read(qMax<qint64>(0, qMin(room, reply_->bytesAvailable())));
    reply_->skip(reply_->bytesAvailable()); // nothing past the announced size is kept
    if (bytes.isEmpty())
        return;
    if (file_.write(bytes) != bytes.size() || !file_.flush())
        return finish(Outcome::Failed, QStringLiteral("写入文件失败:") + file_.fileName() + u' ' +
                                           ExplainSystemText(file_.errorString()));
    received_ += bytes.size();
    // The whole file's progress: a resumed download goes on from where the last run stopped.
    emitProgress(file_.size());
}

void HttpDownloader::onGetFinished() {
    if (!reply_)
        return;
    onGetReadyRead();
    if (!reply_)
        return;
    QNetworkReply* reply = reply_;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError)
        return finish(Outcome::Failed, NetworkErrorText(reply->error(), reply->errorString()));
    if (!rangeOk_)
        return finish(Outcome::Failed, HttpStatusText(status));
    if (file_.size() != total_)
        return finish(Outcome::Failed,
                      QStringLiteral("文件未下载完整(%1/%2字节)").arg(file_.size()).arg(total_));
    finish(Outcome::Complete, {});
}

void HttpDownloader::emitProgress(qint64 have) {
    emit progress(total_ > 0 ? int(std::clamp<qint64>(have * 100 / total_, 0, 100)) : 100);
}

void HttpDownloader::finish(Outcome outcome, const QString& error) {
    dropReply();
    if (file_.isOpen()) {
        file_.close();
        // Nothing arrived: no partial file to continue.
        if (outcome != Outcome::Complete && file_.size() == 0)
            file_.remove();
    }
    emit fileFinished(outcome, error);
}

} // namespace updrift
