// Whole HTTP runs of the updater window against simbroker's update web server.

#include "UpdateWebServer.h"
#include "UpdaterStartup.h"
#include "UpdaterTestSupport.h"
#include "foundation/uSDK.h"
#include "ufrmUpdater.h"

#include <QElapsedTimer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

#include <QDebug>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace updrift;
using namespace updrift::testing;

namespace {

// One file to offer. serve() packs the plain bytes for the server's folder; a listedSize that is
// given goes into the list instead of the real one, which makes list and server disagree.
struct ServedFile {
    ServedFile(QString name, QByteArray plain, QString version = QStringLiteral("1.0.2.0"),
               QString listedSize = {})
        : name(std::move(name)), plain(std::move(plain)), version(std::move(version)),
          listedSize(std::move(listedSize)) {}
    QString name;     // below Download/
    QByteArray plain; // the inflated content
    QString version;
    QString listedSize; // empty: the real size of the ".Zzip"
};

// Sets up one run: a web server on a temporary folder, an application folder with the replacer
// installed, and scripted answers to the prompts. A test lays out files with serve(), adds a fault
// or local files if it needs them, sets the answer, and opens the window, which starts the flow.
// It then waits either for the replacer's record, which marks the hand-over, or for the window to
// hide, which marks the end of the run, and checks files, log, prompts and requests.
class HttpRun : public ::testing::Test {
protected:
    virtual std::unique_ptr<sim::UpdateWebServer> makeServer() {
        return std::make_unique<sim::UpdateWebServer>(served.path());
    }

    // The server is made here and not in a constructor, where the virtual call would not reach the
    // override in HttpsRun. It must be running before serve(), which writes its port into the
    // list.
    void SetUp() override {
        serverPtr = makeServer();
        ASSERT_TRUE(server().start());
        app.installReplacer();
    }

    // Packing the same content again has to give the same bytes, because tests compare partial
    // downloads with the first part of this result.
    QByteArray zzip(const ServedFile& f) const { return pakz::Compress(f.plain); }

    // Writes the files and the list; the list's addresses name the server's own port.
    void serve(const QList<ServedFile>& files, const QStringList& extraEntries = {}) {
        // The count covers both groups. The extra entries are listed but get no file on the
        // server, which suits names that must not be fetched.
        QString list =
            QStringLiteral("[update]<FileCount>%1</FileCount>").arg(files.size() + extraEntries.size());
        int i = 0;
        for (const ServedFile& f : files) {
            ++i;
            const QByteArray packed = zzip(f);
            writeFile(served.path() + QStringLiteral("/Download/") + f.name, packed);
            const QString n = QString::number(i);
            list += QStringLiteral(
                        "<FileName%1>%2</FileName%1><Ver%1>%3</Ver%1><Size%1>%4</Size%1><Url%1>%5</Url%1>")
                        .arg(n, f.name, f.version,
                             f.listedSize.isEmpty() ? QString::number(packed.size()) : f.listedSize,
                             server().baseUrl() + QStringLiteral("Download/") + f.name);
        }
        for (const QString& name : extraEntries) {
            const QString n = QString::number(++i);
            list += QStringLiteral(
                        "<FileName%1>%2</FileName%1><Ver%1>1</Ver%1><Size%1>5</Size%1><Url%1>%3</Url%1>")
                        .arg(n, name, server().baseUrl() + QStringLiteral("Download/") + name);
        }
        list += QStringLiteral("[/update]");
        // Rewrites the list as a whole, so a test can call serve() again to change what is
        // offered.
        writeFile(served.path() + QStringLiteral("/Download/update.txt"), gbk::encode(list));
    }

    std::unique_ptr<TfrmMain> openWindow(const QString& url,
                                         const std::function<void(TfrmMain&)>& beforeStart = {}) {
        // Type 1 is the web server. The settings must be on disk before PrepareStart, which is
        // given the folder and returns the plan the window is built from.
        app.writeIni(1, url);
        const auto plan = PrepareStart({QStringLiteral("Quillmark")}, app.path());
        EXPECT_TRUE(plan);
        auto window = std::make_unique<TfrmMain>(plan->appFolder, plan->clientExe, plan->settings);
        window->flow().setTickInterval(0);
        window->show();
        // Runs after the window exists and before the first request, the place to set a launcher,
        // a TLS configuration or a signal connection that has to be there from the start.
        if (beforeStart)
            beforeStart(*window);
        window->flow().Start();
        return window;
    }

    std::vector<std::string> requestsFor(const std::string& path) const {
        std::vector<std::string> out;
        for (const auto& r : server().requests())
            if (r.path == path)
                out.push_back(r.method + " " + r.range);
        return out;
    }

    QString log(TfrmMain& w) const {
        return w.findChild<QPlainTextEdit*>(QStringLiteral("redtHint"))->toPlainText();
    }

    // Members go in reverse order, so the server is destroyed before the folder it serves is
    // removed. Windows are locals of the tests and are gone before any of these.
    QTemporaryDir served;
    std::unique_ptr<sim::UpdateWebServer> serverPtr;
    sim::UpdateWebServer& server() const { return *serverPtr; }
    AppFolder app;
    ScriptedPrompt prompt;
};

// The same runs over TLS, with a server certificate from the tests' own authority.
class HttpsRun : public HttpRun {
protected:
    std::unique_ptr<sim::UpdateWebServer> makeServer() override {
        return std::make_unique<sim::UpdateWebServer>(served.path(), tls(QStringLiteral("server.pem")),
                                                      tls(QStringLiteral("server.key")));
    }
    static QString tls(const QString& name) { return QStringLiteral(QM_TLS_FIXTURE_DIR "/") + name; }
    // Replaces the list of authorities, so the system's own are not trusted with it. A test has to
    // hand it to the window through beforeStart; a window without it keeps its usual authorities
    // and refuses this server.
    static QSslConfiguration trustingTestAuthority() {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setCaCertificates(QSslCertificate::fromPath(tls(QStringLiteral("ca.pem"))));
        return conf;
    }
};

TEST_F(HttpRun, ResumesDownloadsInflatesConfirmsAndHandsOver) {
    // The four files take four routes: one is resumed, one is already complete, one is fetched
    // from the start, and one belongs to the other client edition and is skipped.
    const ServedFile program{QStringLiteral("Quillmark.Zzip"), sampleBytes(200000, 1)};
    const ServedFile plugin{QStringLiteral("plugins/pl_a.so.Zzip"), sampleBytes(5000, 2)};
    const ServedFile readme{QStringLiteral("readme.txt.Zzip"), QByteArray("read me\n")};
    const ServedFile edition{QStringLiteral("SQuillmark.Zzip"), sampleBytes(100, 3)};
    serve({program, plugin, readme, edition});
    // A partial program file from an earlier run and a complete plug-in file.
    writeFile(app.download(QStringLiteral("Quillmark.Zzip")), zzip(program).left(1000));
    writeFile(app.download(QStringLiteral("plugins/pl_a.so.Zzip")), zzip(plugin));
    prompt.answer(true); // the client is closed: go on

    // No final "/": the list address is still below Download/, on the server's own port.
    QString base = server().baseUrl();
    base.chop(1);
    auto window = openWindow(base);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(app.record()); })) << prompt.all().toStdString();

    // The size is asked for first. The 1000 bytes on disk are numbers 0 to 999, so the download
    // goes on at byte 1000.
    EXPECT_EQ(requestsFor("/Download/Quillmark.Zzip"),
              (std::vector<std::string>{"HEAD ", "GET bytes=1000-"}));
    // A local file of the listed size needs no request, not even HEAD.
    EXPECT_TRUE(requestsFor("/Download/plugins/pl_a.so.Zzip").empty());
    EXPECT_EQ(requestsFor("/Download/readme.txt.Zzip"), (std::vector<std::string>{"HEAD ", "GET bytes=0-"}));
    EXPECT_TRUE(requestsFor("/Download/SQuillmark.Zzip").empty());

    EXPECT_EQ(readFile(app.download(QStringLiteral("Quillmark"))), program.plain);
    EXPECT_EQ(readFile(app.download(QStringLiteral("plugins/pl_a.so"))), plugin.plain);
    EXPECT_EQ(readFile(app.download(QStringLiteral("readme.txt"))), readme.plain);
    // Once inflated, the packed files are removed from the download folder. The last name checks
    // that the skipped edition left nothing there either.
    for (const QString& gone : {QStringLiteral("Quillmark.Zzip"), QStringLiteral("readme.txt.Zzip"),
                                QStringLiteral("plugins/pl_a.so.Zzip"), QStringLiteral("SQuillmark")})
        EXPECT_FALSE(QFile::exists(app.download(gone))) << gone.toStdString();

    const auto* list = window->findChild<QTreeWidget*>(QStringLiteral("lv1"));
    ASSERT_EQ(list->topLevelItemCount(), 3); // the other edition is not shown
    EXPECT_EQ(list->topLevelItem(0)->text(0), u"Quillmark");
    EXPECT_EQ(list->topLevelItem(0)->text(2), u"1.0.2.0");

    const QString text = log(*window);
    EXPECT_TRUE(text.contains(u"Quillmark.Zzip:开始下载."));
    EXPECT_TRUE(text.contains(u"plugins/pl_a.so.Zzip:下载完毕,取消下载."));
    EXPECT_TRUE(text.contains(u"SQuillmark.Zzip:客户端类型不同,取消下载."));
    EXPECT_TRUE(text.contains(u"解压完毕！"));
    EXPECT_TRUE(text.contains(u"正在启动更新程序..."));

    // A single prompt means that no error box came up on the way to the confirmation.
    ASSERT_EQ(prompt.prompts().size(), 1) << prompt.all().toStdString();
    EXPECT_EQ(prompt.prompts()[0].caption, u"操作提示");
    EXPECT_TRUE(prompt.prompts()[0].text.startsWith(u"升级文件下载完毕，需要退出客户端程序便于更新！"));

    // The replacer notes its argument and working folder. The expected folder is canonical, since
    // a temporary path may contain symbolic links.
    const QString record = QString::fromUtf8(readFile(app.record()));
    EXPECT_EQ(record, QStringLiteral("arg=Quillmark\ncwd=") + QDir(app.path()).canonicalPath() + u'\n');
    EXPECT_FALSE(window->isVisible());
}

// The confirmation before the hand-over showed Yes and No while its text names the buttons
// "[确定]" and "[取消]".
TEST_F(HttpRun, HandOverConfirmationIsAnOkCancelBox) {
    serve({{QStringLiteral("a.txt.Zzip"), QByteArray("abc")}});
    prompt.answer(true);
    auto window = openWindow(server().baseUrl());
    ASSERT_TRUE(waitFor([&] { return QFile::exists(app.record()); })) << prompt.all().toStdString();
    ASSERT_EQ(prompt.prompts().size(), 1) << prompt.all().toStdString();
    const ScriptedPrompt::Prompt& box = prompt.prompts()[0];
    // The kind decides which buttons are shown, and these have to be the ones the text speaks of.
    EXPECT_EQ(box.kind, PromptService::Kind::OkCancel);
    EXPECT_EQ(box.caption, u"操作提示");
    EXPECT_EQ(box.text.split(u'\n').size(), 3);
    EXPECT_TRUE(box.text.contains(u"[确定]") && box.text.contains(u"[取消]"));
}

// Every failed download left an empty ".Zzip" that counted as a file to install: after the
// user forced the update with nothing inflated, the updater still asked to close the client
// and started Replacer.
TEST_F(HttpRun, ForcedUpdateWithNothingInflatedStartsNothing) {
    // Serves the same folder with a certificate from the tests' own authority, which the windows
    // of this test are not told to trust.
    sim::UpdateWebServer tlsServer(served.path(), QStringLiteral(QM_TLS_FIXTURE_DIR "/server.pem"),
                                   QStringLiteral(QM_TLS_FIXTURE_DIR "/server.key"));
    ASSERT_TRUE(tlsServer.start());
    const ServedFile file{QStringLiteral("Quillmark.Zzip"), sampleBytes(20000, 9)};
    const QString zzipPath = served.path() + QStringLiteral("/Download/Quillmark.Zzip");
    struct Case {
        const char* name;
        // Runs after serve(), so it spoils one thing in an otherwise good set-up.
        std::function<void()> arrange;
    } cases[] = {
        {"not found", [&] { QFile::remove(zzipPath); }},
        {"size other than listed",
         [&] {
             serve({{file.name, file.plain, file.version, QStringLiteral("123")}});
         }},
        {"no ranges",
         [&] {
             server().setFault(sim::UpdateWebServer::Fault::NoContentRange,
                               QStringLiteral("Download/Quillmark.Zzip"));
         }},
        {"partial kept, no ranges",
         [&] {
             // Leaves a partial file that cannot be continued; it must not count as a file ready
             // to install.
             writeFile(app.download(file.name), zzip(file).left(1000));
             server().setFault(sim::UpdateWebServer::Fault::NoContentRange,
                               QStringLiteral("Download/Quillmark.Zzip"));
         }},
        {"certificate nobody vouches for",
         [&] {
             // Swaps just the addresses inside the list. The list itself still comes over plain
             // HTTP, so it is the file's download that meets the certificate.
             const QString list = served.path() + QStringLiteral("/Download/update.txt");
             writeFile(list,
                       readFile(list).replace(server().baseUrl().toLatin1(), tlsServer.baseUrl().toLatin1()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Local files, fault and served files are set back for each case, because the fixture
        // lives through the whole loop and the arrangement before would carry over.
        QDir(app.download()).removeRecursively();
        server().setFault(sim::UpdateWebServer::Fault::None);
        serve({file});
        c.arrange();
        // The prompt object keeps the prompts of earlier cases; taking the part after this count
        // leaves those of the current run.
        const qsizetype asked = prompt.prompts().size();
        prompt.answer(true); // "not all files ready: update anyway?" Yes
        auto window = openWindow(server().baseUrl());
        ASSERT_TRUE(waitFor([&] { return !window->isVisible(); })) << prompt.all().toStdString();
        const QList<ScriptedPrompt::Prompt> prompts = prompt.prompts().mid(asked);
        ASSERT_FALSE(prompts.isEmpty());
        // Looked up by its text, because a failed download may have shown its own message before
        // the question.
        const auto forced = std::find_if(prompts.begin(), prompts.end(), [](const auto& p) {
            return p.text.contains(u"升级文件尚未全部准备好");
        });
        ASSERT_NE(forced, prompts.end()) << prompt.all().toStdString();
        // Enter must not force a partial update.
        EXPECT_EQ(forced->kind, PromptService::Kind::Question);
        EXPECT_FALSE(forced->defaultYes);
        EXPECT_EQ(prompts.last().text, u"检测到没有待升级的文件,退出升级.") << prompt.all().toStdString();
        EXPECT_FALSE(QFile::exists(app.download(QStringLiteral("Quillmark"))));
        const QFileInfo left(app.download(file.name)); // a partial file for the next run, or none
        EXPECT_TRUE(!left.exists() || left.size() > 0);
        // That nothing happens cannot be waited for, so a replacer started by mistake gets a
        // moment to write its record.
        QTest::qWait(20);
        EXPECT_FALSE(QFile::exists(app.record()));
    }
}

TEST_F(HttpRun, CancelInTheConfirmationStartsNothing) {
    serve({{QStringLiteral("a.txt.Zzip"), QByteArray("abc")}});
    prompt.answer(false);
    auto window = openWindow(server().baseUrl());
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    EXPECT_TRUE(prompt.saw(QStringLiteral("升级文件下载完毕")));
    // Cancelling gives up the hand-over, not the work done: the inflated file stays in the
    // download folder.
    EXPECT_EQ(readFile(app.download(QStringLiteral("a.txt"))), "abc");
    QTest::qWait(50);
    EXPECT_FALSE(QFile::exists(app.record()));
}

TEST_F(HttpRun, WithoutReplacerNothingIsStarted) {
    // SetUp put the replacer there, so it has to be taken away before the window starts.
    QFile::remove(app.path() + QStringLiteral("Replacer"));
    serve({{QStringLiteral("a.txt.Zzip"), QByteArray("abc")}});
    prompt.answer(true);
    QStringList started;
    auto window = openWindow(server().baseUrl(), [&](TfrmMain& w) {
        // Reports success without starting a program. An empty list afterwards means that no start
        // was tried, not that one failed.
        w.flow().setLauncher([&](const QString& program, const QStringList&, const QString&) {
            started.append(program);
            return true;
        });
    });
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    EXPECT_EQ(window->flow().step(), UpdaterFlow::Closing);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(log(*window).contains(app.path() + QStringLiteral("Replacer:文件不存在.")))
        << log(*window).toStdString();
}

TEST_F(HttpRun, DroppedConnectionKeepsThePartialFileForTheNextRun) {
    const ServedFile file{QStringLiteral("Quillmark.Zzip"), sampleBytes(100000, 4)};
    serve({file});
    // The connection breaks after 5000 bytes of the file's body, while the list still arrives
    // whole.
    server().setFault(sim::UpdateWebServer::Fault::DropMidFile, QStringLiteral("Download/Quillmark.Zzip"),
                      5000);
    prompt.answer(false); // "not all files ready: update anyway?" No
    auto window = openWindow(server().baseUrl());
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    EXPECT_TRUE(prompt.saw(QStringLiteral("连接断开"))) << prompt.all().toStdString();
    EXPECT_TRUE(prompt.saw(QStringLiteral("升级文件尚未全部准备好")));
    // What arrived before the break is kept byte for byte, and the next run relies on this because
    // it continues from the file's length.
    EXPECT_EQ(readFile(app.download(QStringLiteral("Quillmark.Zzip"))), zzip(file).left(5000));
    EXPECT_FALSE(QFile::exists(app.download(QStringLiteral("Quillmark"))));
    EXPECT_FALSE(QFile::exists(app.record()));

    // The next run continues where the first one stopped.
    server().setFault(sim::UpdateWebServer::Fault::None);
    // Without this the requests of the first run would show up in the comparison below.
    server().clearRequests();
    prompt.answer(true);
    // Declared before the window, so it outlives the progress bar whose signal writes into it by
    // reference.
    QList<int> progress;
    auto again = openWindow(server().baseUrl(), [&](TfrmMain& w) {
        QObject::connect(w.findChild<QProgressBar*>(QStringLiteral("pnlProcessBar")),
                         &QProgressBar::valueChanged, [&](int v) { progress.append(v); });
    });
    ASSERT_TRUE(waitFor([&] { return QFile::exists(app.record()); })) << prompt.all().toStdString();
    EXPECT_EQ(requestsFor("/Download/Quillmark.Zzip"),
              (std::vector<std::string>{"HEAD ", "GET bytes=5000-"}));
    // The bar shows the whole file: it goes on from the 5000 bytes fetched before, never from 0.
    ASSERT_FALSE(progress.isEmpty());
    // Percent in whole numbers, rounded down: for a packed size of 100040, 500000 / 100040 gives
    // 4. The bar signals changed values, so the first one recorded is where the second run begins.
    const int before = int(5000 * 100 / zzip(file).size());
    EXPECT_EQ(progress.first(), before);
    EXPECT_TRUE(std::all_of(progress.begin(), progress.end(), [&](int v) { return v >= before; }))
        << QDebug::toString(progress).toStdString();
    EXPECT_EQ(readFile(app.download(QStringLiteral("Quillmark"))), file.plain);
}

TEST_F(HttpRun, AnswerWithoutContentRangeWritesNothing) {
    const ServedFile file{QStringLiteral("Quillmark.Zzip"), sampleBytes(50000, 5)};
    serve({file});
    const QByteArray partial = zzip(file).left(1000);
    writeFile(app.download(QStringLiteral("Quillmark.Zzip")), partial);
    // Without Content-Range the answer does not say which bytes it holds. Appending it to the 1000
    // bytes on disk could repeat the start of the file, so the partial file must stay as it was.
    server().setFault(sim::UpdateWebServer::Fault::NoContentRange, QStringLiteral("Download/Quillmark.Zzip"));
    prompt.answer(false);
    auto window = openWindow(server().baseUrl());
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    EXPECT_EQ(readFile(app.download(QStringLiteral("Quillmark.Zzip"))), partial);
    EXPECT_TRUE(log(*window).contains(u"服务器不支持断点续传")) << log(*window).toStdString();
    EXPECT_TRUE(prompt.saw(QStringLiteral("升级文件尚未全部准备好")));
}

TEST_F(HttpRun, CorruptZzipLeavesNeitherFile) {
    serve({{QStringLiteral("Quillmark.Zzip"), sampleBytes(20000, 6)}});
    server().setFault(sim::UpdateWebServer::Fault::CorruptZzip);
    prompt.answer(false);
    auto window = openWindow(server().baseUrl());
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    EXPECT_TRUE(prompt.saw(app.download(QStringLiteral("Quillmark.Zzip")) + QStringLiteral(" :解压失败!")))
        << prompt.all().toStdString();
    // A damaged packed file must go as well: if it stayed with its full size, the next run would
    // take it for a finished download.
    EXPECT_FALSE(QFile::exists(app.download(QStringLiteral("Quillmark.Zzip"))));
    EXPECT_FALSE(QFile::exists(app.download(QStringLiteral("Quillmark"))));
    EXPECT_FALSE(QFile::exists(app.record()));
}

TEST_F(HttpRun, FileOfAnotherSizeThanListedIsNotInflated) {
    serve({{QStringLiteral("Quillmark.Zzip"), sampleBytes(20000, 7), QStringLiteral("1.0.2.0"),
            QStringLiteral("123")}});
    prompt.answer(false);
    auto window = openWindow(server().baseUrl());
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    // The server's size differs from the list's: the file is not fetched at all.
    EXPECT_TRUE(log(*window).contains(u"Quillmark.Zzip:文件大小与升级列表不符,不予下载."))
        << log(*window).toStdString();
    // The size from the HEAD answer is compared with the listed 123 and differs, so no GET
    // follows.
    EXPECT_EQ(requestsFor("/Download/Quillmark.Zzip"), std::vector<std::string>{"HEAD "});
    EXPECT_FALSE(QFile::exists(app.download(QStringLiteral("Quillmark"))));
    EXPECT_TRUE(prompt.saw(QStringLiteral("升级文件尚未全部准备好")));
}

TEST_F(HttpRun, NamesLeavingTheFoldersAreRefusedAndNeverFetched) {
    const QString outside = app.path() + QStringLiteral("escaped.Zzip");
    // Three ways out of the folder: a leading '..', an absolute path, and a path that goes down
    // first and then up too far. The ordinary file beside them shows that refused names do not
    // stop the run.
    serve({{QStringLiteral("a.txt.Zzip"), QByteArray("abc")}},
          {QStringLiteral("../escaped.Zzip"), outside, QStringLiteral("sub/../../x.Zzip")});
    prompt.answer(true);
    auto window = openWindow(server().baseUrl());
    ASSERT_TRUE(waitFor([&] { return QFile::exists(app.record()); })) << prompt.all().toStdString();
    const QString text = log(*window);
    EXPECT_TRUE(text.contains(u"../escaped.Zzip:文件名超出升级目录,拒绝下载.")) << text.toStdString();
    EXPECT_TRUE(text.contains(outside + QStringLiteral(":文件名超出升级目录,拒绝下载.")));
    EXPECT_TRUE(text.contains(u"sub/../../x.Zzip:文件名超出升级目录,拒绝下载."));
    for (const auto& r : server().requests())
        EXPECT_EQ(r.path.find("escaped"), std::string::npos) << r.path;
    // Neither the packed file nor its inflated form may appear in the application folder, one
    // level above the downloads.
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_FALSE(QFile::exists(app.path() + QStringLiteral("escaped")));
}

TEST_F(HttpRun, InstalledProgramOfTheListedVersionIsNotFetchedAndItsCopiesGo) {
    // The fixture carries the project's version note.
    const QString version = TToolKit::GetFileVersion(QStringLiteral(QM_REPLACER_FIXTURE));
    QFile::copy(QStringLiteral(QM_REPLACER_FIXTURE), app.path() + QStringLiteral("Quillmark"));
    ServedFile file{QStringLiteral("Quillmark.Zzip"), sampleBytes(1000, 8), version};
    serve({file});
    // Leftovers of an earlier run, one inflated and one packed. Both are out of date once the
    // installed program has the listed version, and both must be removed.
    writeFile(app.download(QStringLiteral("Quillmark")), "prepared");
    writeFile(app.download(QStringLiteral("Quillmark.Zzip")), "partial");
    auto window = openWindow(server().baseUrl());
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    EXPECT_TRUE(log(*window).contains(u"Quillmark.Zzip:已升级,取消下载."));
    EXPECT_FALSE(QFile::exists(app.download(QStringLiteral("Quillmark"))));
    EXPECT_FALSE(QFile::exists(app.download(QStringLiteral("Quillmark.Zzip"))));
    EXPECT_TRUE(requestsFor("/Download/Quillmark.Zzip").empty());
    EXPECT_TRUE(prompt.saw(QStringLiteral("检测到没有待升级的文件,退出升级.")));
}

TEST_F(HttpRun, ListProblemsEndTheUpdater) {
    // Written by hand, as this list holds no entries. The label checked below shows that fetching
    // it still counts as done; it is the zero count that ends the run.
    writeFile(served.path() + QStringLiteral("/Download/update.txt"),
              "[update]<FileCount>0</FileCount>[/update]");
    auto empty = openWindow(server().baseUrl());
    ASSERT_TRUE(waitFor([&] { return !empty->isVisible(); }));
    EXPECT_TRUE(prompt.saw(QStringLiteral("没有待升级文件,退出升级!")));
    EXPECT_EQ(empty->findChild<QLabel*>(QStringLiteral("lblHint1"))->text(), u"升级列表获取完毕！");

    // The added folder does not exist on the server, so the request for the list itself fails.
    auto missing = openWindow(server().baseUrl() + QStringLiteral("nowhere/"));
    ASSERT_TRUE(waitFor([&] { return !missing->isVisible(); }));
    ASSERT_FALSE(prompt.prompts().isEmpty());
    EXPECT_EQ(prompt.prompts().last().caption, u"获得升级文件列表");
    // Start and end of the message are fixed here; the error text between them is left open.
    EXPECT_TRUE(prompt.prompts().last().text.startsWith(u"错误:"));
    EXPECT_TRUE(prompt.prompts().last().text.endsWith(u".自动升级即将退出."));
}

// A peer that hangs up inside the header ends that request at once, not after the
// 60-second time-out.
TEST_F(HttpRun, PeerClosingInsideTheHeaderEndsTheRequestAtOnce) {
    sim::HeaderCutServer cut;
    ASSERT_TRUE(cut.start());
    QElapsedTimer clock;
    clock.start();
    auto window = openWindow(QStringLiteral("http://127.0.0.1:%1/").arg(cut.port()));
    // The wait ends far below the 60-second time-out, so a request that hung on would fail here.
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }, 15000));
    EXPECT_LT(clock.elapsed(), 15000);
    // A lower bound leaves room for a repeated connection.
    EXPECT_GE(cut.connections(), 1);
    EXPECT_EQ(prompt.prompts().last().caption, u"获得升级文件列表");
}

TEST_F(HttpsRun, FetchesOverTlsFromAServerWhoseCertificateChecksOut) {
    // Checked first, because without TLS support in Qt the later failures would not point to the
    // cause.
    ASSERT_TRUE(QSslSocket::supportsSsl());
    serve({{QStringLiteral("a.txt.Zzip"), QByteArray("over tls")}});
    prompt.answer(true);
    // The authority must be in place before Start, since the very first request, for the list,
    // already goes over TLS.
    auto window = openWindow(server().baseUrl(), [](TfrmMain& w) {
        w.flow().http().setSslConfiguration(trustingTestAuthority());
    });
    ASSERT_TRUE(waitFor([&] { return QFile::exists(app.record()); })) << prompt.all().toStdString();
    EXPECT_EQ(readFile(app.download(QStringLiteral("a.txt"))), "over tls");
    EXPECT_EQ(requestsFor("/Download/a.txt.Zzip"), (std::vector<std::string>{"HEAD ", "GET bytes=0-"}));
}

TEST_F(HttpsRun, RefusesAServerWhoseCertificateNoAuthorityVouchesFor) {
    serve({{QStringLiteral("a.txt.Zzip"), QByteArray("over tls")}});
    // Opened without the tests' authority, so the certificate is refused while the list is being
    // fetched, and the error names that step.
    auto window = openWindow(server().baseUrl());
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    ASSERT_FALSE(prompt.prompts().isEmpty());
    EXPECT_EQ(prompt.prompts().last().caption, u"获得升级文件列表");
    EXPECT_TRUE(prompt.prompts().last().text.contains(u"SSL")) << prompt.all().toStdString();
    EXPECT_TRUE(server().requests().empty()); // nothing was sent to it
    EXPECT_FALSE(QFile::exists(app.download(QStringLiteral("a.txt.Zzip"))));
}

} // namespace
