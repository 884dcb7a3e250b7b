// The downloader against a web server that lies about sizes: a peer scripted byte for byte.

#include "HttpDownloader.h"

#include "UpdaterTestSupport.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace updrift;
using namespace updrift::testing;

namespace {

// Answers each request with the scripted answer of its method and closes the connection. A
// compressing server answers a request that accepts gzip or deflate from compressedAnswers.
class ScriptedWebServer : public QObject {
public:
    ScriptedWebServer() {
        server_.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                auto request = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    request->append(socket->readAll());
                    if (!request->contains("\r\n\r\n"))
                        return;
                    const QByteArray method = request->left(request->indexOf(' '));
                    requests.append(method);
                    const QByteArray encoding = headerOf(*request, "accept-encoding");
                    const bool compressed = encoding.contains("gzip") || encoding.contains("deflate");
                    encodings.append(encoding);
                    socket->write(compressing && compressed ? compressedAnswers.value(method)
                                                            : answers.value(method));
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/f.Zzip").arg(server_.serverPort())); }

    QHash<QByteArray, QByteArray> answers;
    bool compressing = false;
    QHash<QByteArray, QByteArray> compressedAnswers;
    QList<QByteArray> requests;
    QList<QByteArray> encodings; // each request's Accept-Encoding, empty when none

private:
    static QByteArray headerOf(const QByteArray& request, const QByteArray& name) {
        for (const QByteArray& line : request.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name)
                return line.mid(colon + 1).trimmed().toLower();
        }
        return {};
    }

    QTcpServer server_;
};

struct DownloadRun {
    std::optional<HttpDownloader::Outcome> outcome;
    QString error;
};

DownloadRun download(ScriptedWebServer& web, const QString& target, std::optional<qint64> listed) {
    HttpDownloader http;
    http.setTimeout(5000);
    DownloadRun run;
    QObject::connect(&http, &HttpDownloader::fileFinished, [&](HttpDownloader::Outcome o, const QString& e) {
        run.outcome = o;
        run.error = e;
    });
    http.download(web.url(), target, listed);
    waitFor([&] { return run.outcome.has_value(); }, 10000);
    return run;
}

// A HEAD answer announcing a size the list does not give was fetched anyway, and its body written
// to disk up to that size: a lying server could fill the disk with a file never accepted.
TEST(HttpDownloader, ContentLengthOtherThanListedFetchesNothing) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("f.Zzip"));
    ASSERT_TRUE(writeFile(target, "0123456789"));
    ScriptedWebServer web;
    web.answers["HEAD"] = "HTTP/1.1 200 OK\r\nContent-Length: 999999999999\r\n\r\n";
    web.answers["GET"] = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 10-19/999999999999\r\n"
                         "Content-Length: 10\r\n\r\nabcdefghij";
    for (const std::optional<qint64> listed : {std::optional<qint64>(100), std::optional<qint64>()}) {
        web.requests.clear();
        const DownloadRun run = download(web, target, listed);
        ASSERT_TRUE(run.outcome);
        EXPECT_EQ(*run.outcome, HttpDownloader::Outcome::WrongSize);
        EXPECT_EQ(web.requests, QList<QByteArray>{"HEAD"}) << run.error.toStdString();
        EXPECT_EQ(readFile(target), "0123456789");
    }
}

// A ranged answer that continued at the right place but was a part of a file of another size
// (the file changed between HEAD and GET) was appended, and the mix counted as complete.
TEST(HttpDownloader, ContentRangeOfAnotherTotalIsNotAppended) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("f.Zzip"));
    ASSERT_TRUE(writeFile(target, "0123456789"));
    ScriptedWebServer web;
    web.answers["HEAD"] = "HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n";
    web.answers["GET"] = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 10-29/30\r\n"
                         "Content-Length: 20\r\n\r\nABCDEFGHIJKLMNOPQRST";
    const DownloadRun run = download(web, target, 20);
    ASSERT_TRUE(run.outcome);
    EXPECT_EQ(*run.outcome, HttpDownloader::Outcome::NoRange) << run.error.toStdString();
    EXPECT_EQ(readFile(target), "0123456789");

    // The honest answer of the same server is appended.
    web.answers["GET"] = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 10-19/20\r\n"
                         "Content-Length: 10\r\n\r\nABCDEFGHIJ";
    const DownloadRun honest = download(web, target, 20);
    ASSERT_TRUE(honest.outcome);
    EXPECT_EQ(*honest.outcome, HttpDownloader::Outcome::Complete) << honest.error.toStdString();
    EXPECT_EQ(readFile(target), "0123456789ABCDEFGHIJ");
}

// The HEAD request advertised compression: a server that compresses every type then left
// Content-Length out of its answer, and every file failed with "no Content-Length".
TEST(HttpDownloader, CompressingServerIsAskedForTheFileAsItIs) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("f.Zzip"));
    ScriptedWebServer web;
    web.compressing = true;
    web.answers["HEAD"] = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n";
    web.answers["GET"] = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-9/10\r\n"
                         "Content-Length: 10\r\n\r\n0123456789";
    web.compressedAnswers["HEAD"] =
        "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nVary: Accept-Encoding\r\n\r\n";
    web.compressedAnswers["GET"] = "HTTP/1.1 406 Not Acceptable\r\nContent-Length: 0\r\n\r\n";
    const DownloadRun run = download(web, target, 10);
    ASSERT_TRUE(run.outcome);
    EXPECT_EQ(*run.outcome, HttpDownloader::Outcome::Complete) << run.error.toStdString();
    EXPECT_EQ(readFile(target), "0123456789");
    EXPECT_EQ(web.requests, (QList<QByteArray>{"HEAD", "GET"}));
    EXPECT_EQ(web.encodings, (QList<QByteArray>{"identity", "identity"}));
}

// The target was created before the HEAD request: a download that never began left an empty
// ".Zzip" behind, which the updater later took for a file to install.
TEST(HttpDownloader, DownloadThatNeverBeganLeavesNoFile) {
    const QByteArray head10 = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n";
    struct Case {
        const char* name;
        QByteArray head, get;
        HttpDownloader::Outcome outcome;
    } cases[] = {
        {"not found",
         "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n",
         {},
         HttpDownloader::Outcome::Failed},
        {"size other than listed",
         "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n",
         {},
         HttpDownloader::Outcome::WrongSize},
        {"no ranges", head10, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789",
         HttpDownloader::Outcome::NoRange},
        {"range but no body", head10,
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-9/10\r\n"
         "Content-Length: 10\r\n\r\n",
         HttpDownloader::Outcome::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("f.Zzip"));
        ScriptedWebServer web;
        web.answers["HEAD"] = c.head;
        web.answers["GET"] = c.get;
        const DownloadRun run = download(web, target, 10);
        ASSERT_TRUE(run.outcome);
        EXPECT_EQ(*run.outcome, c.outcome) << run.error.toStdString();
        EXPECT_FALSE(QFile::exists(target));
    }
}

// A resumed download showed 0 % again: progress counts the whole file, so it goes on from
// what the earlier run fetched.
TEST(HttpDownloader, ProgressOfAResumedDownloadCountsTheWholeFile) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("f.Zzip"));
    ASSERT_TRUE(writeFile(target, "012345"));
    ScriptedWebServer web;
    web.answers["HEAD"] = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n";
    web.answers["GET"] = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 6-9/10\r\n"
                         "Content-Length: 4\r\n\r\n6789";
    HttpDownloader http;
    http.setTimeout(5000);
    QList<int> progress;
    std::optional<HttpDownloader::Outcome> outcome;
    QObject::connect(&http, &HttpDownloader::progress, [&](int percent) { progress.append(percent); });
    QObject::connect(&http, &HttpDownloader::fileFinished,
                     [&](HttpDownloader::Outcome o, const QString&) { outcome = o; });
    http.download(web.url(), target, 10);
    ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }, 10000));
    EXPECT_EQ(*outcome, HttpDownloader::Outcome::Complete);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.first(), 60);
    EXPECT_EQ(progress.last(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

// The updater's log is Chinese: its own texts, and a network failure explained, the
// system's text kept in brackets.
TEST(HttpDownloader, FailuresAreToldInChinese) {
    struct Case {
        const char* name;
        QByteArray head;
        const char* told;
    } const cases[] = {
        {"size other than listed", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n",
         "服务器上的文件大小11字节与升级列表的10字节不符"},
        {"no size", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", "没有给出文件大小"},
        {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", "升级服务器上没有该文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ScriptedWebServer web;
        web.answers["HEAD"] = c.head;
        const DownloadRun run = download(web, dir.filePath(QStringLiteral("f.Zzip")), 10);
        ASSERT_TRUE(run.outcome);
        EXPECT_TRUE(run.error.contains(QString::fromUtf8(c.told))) << run.error.toStdString();
    }

    // Nobody listens on the port.
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        port = probe.serverPort();
    }
    HttpDownloader http;
    std::optional<HttpDownloader::Outcome> outcome;
    QString error;
    QObject::connect(&http, &HttpDownloader::fileFinished, [&](HttpDownloader::Outcome o, const QString& e) {
        outcome = o;
        error = e;
    });
    QTemporaryDir dir;
    http.download(QUrl(QStringLiteral("http://127.0.0.1:%1/f.Zzip").arg(port)),
                  dir.filePath(QStringLiteral("f")), 10);
    ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }, 10000));
    EXPECT_TRUE(error.startsWith(QStringLiteral("连接被拒绝"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("(Connection refused)"))) << error.toStdString();
}

} // namespace
