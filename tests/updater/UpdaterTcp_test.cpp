// Whole runs of the updater window against simbroker's update service.

#include "UpdateService.h"
#include "UpdaterStartup.h"
#include "UpdaterTestSupport.h"
#include "uMyTcpComm.h"
#include "ufrmUpdater.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace updrift;
using namespace updrift::testing;

namespace {

// Runs the real window against a simulated service on loopback. A test fills the served folder and
// the service's list first, sets the prompt's answer, then opens the window and waits for an
// outcome.
class TcpRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        app.installReplacer();
    }

    // Stores the content packed under the served folder and returns the packed bytes, since sizes
    // in the list and on the wire are those of the packed file.
    QByteArray put(const QString& name, const QByteArray& plain) {
        const QByteArray packed = pakz::Compress(plain);
        writeFile(served.path() + u'/' + name, packed);
        return packed;
    }

    // Takes the same path as a real start: settings go through Client.ini and PrepareStart before
    // they reach the window. The flow has already been started on return, but network answers
    // still need the event loop, which waitFor turns.
    std::unique_ptr<TfrmMain> openWindow(const QString& url, int type = 2) {
        app.writeIni(type, url);
        const auto plan = PrepareStart({QStringLiteral("Quillmark")}, app.path());
        EXPECT_TRUE(plan);
        auto window = std::make_unique<TfrmMain>(plan->appFolder, plan->clientExe, plan->settings);
        // Must come before Start, so that the run does not wait out the normal tick between steps.
        window->flow().setTickInterval(0);
        window->show();
        window->flow().Start();
        return window;
    }
    std::unique_ptr<TfrmMain> openWindow() {
        return openWindow(QStringLiteral("127.0.0.1 %1").arg(service.port()));
    }

    QString log(TfrmMain& w) const {
        return w.findChild<QPlainTextEdit*>(QStringLiteral("redtHint"))->toPlainText();
    }

    // Declared before the service, which takes its path on construction. Members are destroyed in
    // reverse order, so the folder also outlives the service.
    QTemporaryDir served;
    sim::UpdateService service{served.path()};
    AppFolder app;
    ScriptedPrompt prompt;
};

TEST_F(TcpRun, ListInTwoFragmentsFileInSeveralThenHandOver) {
    const QByteArray program = sampleBytes(100000, 11);
    const QByteArray packed = put(QStringLiteral("Quillmark.Zzip"), program);
    put(QStringLiteral("plugins/pl_b.so.Zzip"), QByteArray("plug-in"));
    // Three entries are listed, but SQuillmark.Zzip belongs to another client type. That is why
    // two requests and two rows are expected below, all over one connection.
    service.setEntries({{QStringLiteral("Quillmark.Zzip"), QStringLiteral("1.0.2.0")},
                        {QStringLiteral("SQuillmark.Zzip"), QStringLiteral("1.0.2.0")},
                        {QStringLiteral("plugins/pl_b.so.Zzip"), QStringLiteral("2.0.0.0")}});
    service.setListFragments(2);
    service.setFileFragmentSize(8192);
    // More than 24576 packed bytes means at least four fragments of 8192. With a smaller sample
    // the check for growing percentages would have nothing to look at.
    ASSERT_GT(packed.size(), 3 * 8192);
    prompt.answer(true);

    auto window = openWindow();
    QList<int> progress;
    // Connecting after openWindow is early enough, because the fragments are handled only once
    // waitFor turns the event loop.
    QObject::connect(window->findChild<QProgressBar*>(QStringLiteral("pnlProcessBar")),
                     &QProgressBar::valueChanged, [&](int v) { progress.append(v); });
    ASSERT_TRUE(waitFor([&] { return QFile::exists(app.record()); })) << prompt.all().toStdString();

    EXPECT_EQ(service.listRequests(), 1);
    EXPECT_EQ(service.fileRequests(),
              (QStringList{QStringLiteral("Quillmark.Zzip"), QStringLiteral("plugins/pl_b.so.Zzip")}));
    EXPECT_EQ(service.connections(), 1);
    EXPECT_EQ(readFile(app.download(QStringLiteral("Quillmark"))), program);
    EXPECT_EQ(readFile(app.download(QStringLiteral("plugins/pl_b.so"))), "plug-in");
    EXPECT_FALSE(QFile::exists(app.download(QStringLiteral("Quillmark.Zzip"))));

    // Growing percentages while the fragments of the program file arrive.
    QList<int> rising;
    // The end values 0 and 100 are left out, as they would show no growth. The plug-in fits in one
    // fragment, so it adds no middle values that would break the order.
    for (int v : progress)
        if (v > 0 && v < 100)
            rising.append(v);
    ASSERT_GE(rising.size(), 2);
    EXPECT_TRUE(std::is_sorted(rising.begin(), rising.end()));

    ASSERT_EQ(window->findChild<QTreeWidget*>(QStringLiteral("lv1"))->topLevelItemCount(), 2);
    EXPECT_TRUE(log(*window).contains(u"SQuillmark.Zzip:客户端类型不同,取消下载."));
    // The temporary folder may be reached through a symbolic link, so the expected working
    // directory is given in its resolved form.
    EXPECT_EQ(QString::fromUtf8(readFile(app.record())),
              QStringLiteral("arg=Quillmark\ncwd=") + QDir(app.path()).canonicalPath() + u'\n');
}

TEST_F(TcpRun, DroppedConnectionReportsTheFileAndEnds) {
    put(QStringLiteral("Quillmark.Zzip"), sampleBytes(100000, 12));
    service.setEntries({{QStringLiteral("Quillmark.Zzip"), QStringLiteral("1.0.2.0")}});
    service.setFileFragmentSize(4096);
    service.setFault(sim::UpdateService::Fault::DropMidFile, QStringLiteral("Quillmark.Zzip"), 10000);
    auto window = openWindow();
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    EXPECT_TRUE(prompt.saw(QStringLiteral("连接错误!下载 < Quillmark.Zzip > 失败!")))
        << prompt.all().toStdString();
    // The part that had arrived is not left behind as a packed file, and the Replacer is not
    // started on an incomplete update.
    EXPECT_FALSE(QFile::exists(app.download(QStringLiteral("Quillmark.Zzip"))));
    EXPECT_FALSE(QFile::exists(app.record()));
}

TEST_F(TcpRun, CorruptZzipIsNotInstalled) {
    put(QStringLiteral("Quillmark.Zzip"), sampleBytes(3000, 13));
    service.setEntries({{QStringLiteral("Quillmark.Zzip"), QStringLiteral("1.0.2.0")}});
    service.setFault(sim::UpdateService::Fault::CorruptZzip);
    // Declines the question that follows a failed file, so the run ends with a closed window and
    // no hand-over.
    prompt.answer(false);
    auto window = openWindow();
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    EXPECT_TRUE(prompt.saw(QStringLiteral(" :解压失败!"))) << prompt.all().toStdString();
    EXPECT_FALSE(QFile::exists(app.download(QStringLiteral("Quillmark"))));
    EXPECT_FALSE(QFile::exists(app.download(QStringLiteral("Quillmark.Zzip"))));
    EXPECT_FALSE(QFile::exists(app.record()));
}

TEST_F(TcpRun, EmptyListEndsTheUpdater) {
    // An empty list is a valid answer meaning nothing to update. It is kept apart from a list that
    // cannot be expanded, which counts as a failure.
    service.setListText(QString());
    auto window = openWindow();
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    EXPECT_TRUE(prompt.saw(QStringLiteral("没有待升级文件,退出升级!")));
}

TEST_F(TcpRun, UnreachableServiceEndsWithTheNetworkMessage) {
    QTcpServer closed;
    // Port 0 lets the system pick a free port. Closing the listener at once leaves a port number
    // where nobody answers, so the connection is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    auto window = openWindow(QStringLiteral("127.0.0.1 %1").arg(port));
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    ASSERT_FALSE(prompt.prompts().isEmpty());
    EXPECT_EQ(prompt.prompts().last().caption, u"获得升级文件列表");
    EXPECT_TRUE(prompt.prompts().last().text.startsWith(u"由于您的网络环境比较差"));
}

TEST_F(TcpRun, NamesLeavingTheFoldersAreNeverRequested) {
    put(QStringLiteral("a.txt.Zzip"), QByteArray("abc"));
    // Entries have the form name&version&size#. The first leaves the folder through "..", the
    // second by an absolute path, and both are refused by name. The third needs its true packed
    // size, since a wrong one would be refused as well.
    service.setListText(QStringLiteral("../../etc/x.Zzip&1&3#/tmp/y.Zzip&1&3#a.txt.Zzip&1&%1#")
                            .arg(pakz::Compress(QByteArray("abc")).size()));
    prompt.answer(true);
    auto window = openWindow();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(app.record()); })) << prompt.all().toStdString();
    EXPECT_EQ(service.fileRequests(), QStringList{QStringLiteral("a.txt.Zzip")});
    EXPECT_TRUE(log(*window).contains(u"../../etc/x.Zzip:文件名超出升级目录,拒绝下载."));
    EXPECT_TRUE(log(*window).contains(u"/tmp/y.Zzip:文件名超出升级目录,拒绝下载."));
}

TEST_F(TcpRun, FileOfAnotherSizeThanListedIsNotWritten) {
    put(QStringLiteral("a.txt.Zzip"), QByteArray("abc"));
    // The name is fine and the file is served, but its packed size is not the listed 999, so it
    // must be turned down after the transfer.
    service.setListText(QStringLiteral("a.txt.Zzip&1&999#"));
    prompt.answer(false);
    auto window = openWindow();
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    EXPECT_TRUE(log(*window).contains(u"a.txt.Zzip:文件大小与升级列表不符,不予解压."))
        << log(*window).toStdString();
    EXPECT_FALSE(QFile::exists(app.download(QStringLiteral("a.txt"))));
    EXPECT_TRUE(prompt.saw(QStringLiteral("升级文件尚未全部准备好")));
}

// A bare peer, to see what the client sends and how it takes answers that are no packets.
class RawPeer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0)); }
    // Turns the event loop for up to five seconds. On a timeout the result is null, so callers
    // check it first. The socket belongs to the server and must not be deleted by the test.
    QTcpSocket* accept() {
        waitFor([&] { return server.hasPendingConnections(); }, 5000);
        return server.nextPendingConnection();
    }
    QTcpServer server;
};

// Stands in for the window as receiver of the client's events. It copies type and lParam, because
// the event object does not outlive its delivery. The cast relies on these two types being sent
// only as UpdateServiceEvent.
class EventSink : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == WM_FILE_LIST || e->type() == WM_FILE_RECEIVED) {
            events.append({e->type(), static_cast<UpdateServiceEvent*>(e)->lParam});
            return true;
        }
        return QObject::event(e);
    }
    QList<QPair<QEvent::Type, int>> events;
};

TEST_F(RawPeer, ClientAsksForTheListOnConnectAndDropsAPeerThatSendsNoPackets) {
    EventSink sink;
    TMyTcpComm comm(&sink);
    comm.Connect(QStringLiteral("127.0.0.1"), QString::number(server.serverPort()));
    QTcpSocket* peer = accept();
    ASSERT_TRUE(peer);
    QByteArray got;
    ASSERT_TRUE(waitFor([&] {
        got += peer->readAll();
        // One read may bring only part of the packet, so bytes are gathered up to 42: a 12-byte
        // header and 30 of payload, twice the 15 characters of the request.
        return got.size() >= 12 + 30;
    }));
    EXPECT_EQ(got, EncodePacket(kFuncFileList, TToolKit::ScrambleBytes("GetDownFileList"), true));
    peer->write("HTTP/1.1 400 Bad Request\r\n\r\n");
    ASSERT_TRUE(waitFor([&] { return !sink.events.isEmpty(); }));
    // Bytes that do not start like a packet end the attempt: the receiver gets -1 as the list
    // result, the connection is dropped and further sends are refused.
    EXPECT_EQ(sink.events.first(), qMakePair(WM_FILE_LIST, -1));
    EXPECT_FALSE(comm.connected());
    EXPECT_FALSE(comm.SendPacket(kFuncFile, "x"));
}

TEST_F(RawPeer, ListThatDoesNotExpandIsAFailureNotAnEmptyList) {
    EventSink sink;
    TMyTcpComm comm(&sink);
    comm.Connect(QStringLiteral("127.0.0.1"), QString::number(server.serverPort()));
    QTcpSocket* peer = accept();
    ASSERT_TRUE(peer);
    // The packet itself is well formed and marked as last, so the failure can only come from
    // expanding its payload.
    peer->write(EncodePacket(kFuncFileList, "not compressed", true));
    ASSERT_TRUE(waitFor([&] { return !sink.events.isEmpty(); }));
    EXPECT_EQ(sink.events.first(), qMakePair(WM_FILE_LIST, -1));
    EXPECT_FALSE(comm.lastError().isEmpty());
}

TEST(ResolveServiceEndpoint, LoopbackAndPort3800WhenNotGiven) {
    // Blank fields take the defaults and spaces around a value are trimmed. A port that is no
    // number gives 0, and so does 70000, which exceeds 65535 and must not wrap round to 4464.
    struct Case {
        const char* address;
        const char* port;
        const char* host;
        quint16 expected;
    } cases[] = {
        {"", "", "127.0.0.1", 3800}, {" 10.0.0.5 ", "3900", "10.0.0.5", 3900},
        {"h", " 80 ", "h", 80},      {"h", "port", "h", 0},
        {"h", "70000", "h", 0},
    };
    for (const Case& c : cases) {
        const ServiceEndpoint e =
            ResolveServiceEndpoint(QString::fromUtf8(c.address), QString::fromUtf8(c.port));
        EXPECT_EQ(e.host, QString::fromUtf8(c.host)) << c.address;
        EXPECT_EQ(e.port, c.expected) << c.port;
    }
}

} // namespace
