// simbroker's update peer: one folder offered over HTTP and over the update service, on the
// configured ports, named by the site answer without replacing a configured refusal.

#include "UpdatePeer.h"
#include "UpdaterStartup.h"
#include "UpdaterTestSupport.h"
#include "ufrmUpdater.h"

#include <QMap>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace updrift;
using namespace updrift::testing;

namespace {

// Port 0 makes the system pick a free port, and the probe's destructor releases it again for the
// peer. The number is needed before the peer starts, because update.txt has to name the address.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// An update folder as simbroker serves it: Download/update.txt and the ".Zzip" files.
void layOutUpdate(const QString& folder, const QString& baseUrl, const QMap<QString, QByteArray>& files) {
    // QMap runs in key order, so the entries are numbered by sorted file name; the order of the
    // service's file requests checked below follows from it.
    QString list = QStringLiteral("[update]<FileCount>%1</FileCount>").arg(files.size());
    int i = 0;
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QByteArray packed = pakz::Compress(it.value());
        writeFile(folder + QStringLiteral("/Download/") + it.key(), packed);
        const QString n = QString::number(++i);
        // The listed size is that of the packed bytes, since those are what gets downloaded. The
        // four-argument arg() fills the places in one pass, so a '%' in a name is not taken for a
        // place. baseUrl must end in '/'.
        list += QStringLiteral("<FileName%1>%2</FileName%1><Ver%1>1.0.2.0</Ver%1><Size%1>%3</Size%1>"
                               "<Url%1>%4Download/%2</Url%1>")
                    .arg(n, it.key(), QString::number(packed.size()), baseUrl);
    }
    writeFile(folder + QStringLiteral("/Download/update.txt"),
              gbk::encode(list + QStringLiteral("[/update]")));
}

TEST(UpdatePeer, ReadsTheListOfUpdateTxt) {
    const auto entries = sim::ReadUpdateList(
        "[update]<FileCount>2</FileCount><FileName1> Quillmark.Zzip </FileName1><Ver1>1.0.2.0</Ver1>"
        "<FileName2>plugins/a.so.Zzip</FileName2>[/update]");
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2);
    EXPECT_EQ((*entries)[0].fileName, u"Quillmark.Zzip");
    EXPECT_EQ((*entries)[0].version, u"1.0.2.0");
    EXPECT_EQ((*entries)[1].fileName, u"plugins/a.so.Zzip");
    // An entry without a version is kept with an empty one, whereas a count that is no number, as
    // below, refuses the whole list.
    EXPECT_EQ((*entries)[1].version, u"");
    EXPECT_FALSE(sim::ReadUpdateList("no list"));
    EXPECT_FALSE(sim::ReadUpdateList("[update]<FileCount>x</FileCount>[/update]"));
}

// The service always answered an empty list ("没有待升级文件,退出升级!") whatever the folder
// held; now the updater gets the files of update.txt over it, on the configured ports.
TEST(UpdatePeer, TheServiceOffersTheFilesOfTheFolderOnTheConfiguredPorts) {
    ScriptedPrompt prompt;
    QTemporaryDir served;
    const quint16 httpPort = freePort(), servicePort = freePort();
    sim::UpdatePeer peer(served.path());
    const QMap<QString, QByteArray> files{{QStringLiteral("Quillmark.Zzip"), sampleBytes(30000, 5)},
                                          {QStringLiteral("readme.txt.Zzip"), QByteArray("read me")}};
    layOutUpdate(served.path(), QStringLiteral("http://127.0.0.1:%1/").arg(httpPort), files);
    QString error;
    ASSERT_TRUE(peer.start(httpPort, servicePort, &error)) << error.toStdString();
    EXPECT_EQ(peer.web().port(), httpPort);
    EXPECT_EQ(peer.service().port(), servicePort);
    // The update type decides the form of the address: '1' a URL of the web server, '2' host and
    // port of the service with a space between, '3' the service port alone.
    EXPECT_EQ(peer.addressFor(QStringLiteral("1")), QStringLiteral("http://127.0.0.1:%1/").arg(httpPort));
    EXPECT_EQ(peer.addressFor(QStringLiteral("2")), QStringLiteral("127.0.0.1 %1").arg(servicePort));
    EXPECT_EQ(peer.addressFor(QStringLiteral("3")), QString::number(servicePort));

    AppFolder app;
    app.installReplacer();
    // Type 2 with the service address sends the updater to the service for its files; the requests
    // recorded there confirm it.
    app.writeIni(2, peer.addressFor(QStringLiteral("2")));
    prompt.answer(true);
    const auto plan = PrepareStart({QStringLiteral("Quillmark")}, app.path());
    ASSERT_TRUE(plan);
    TfrmMain window(plan->appFolder, plan->clientExe, plan->settings);
    window.flow().setTickInterval(0);
    window.show();
    window.flow().Start();
    // The record appears when the replacer has run, which comes after the files are inflated, so
    // the checks below need no further wait.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(app.record()); })) << prompt.all().toStdString();
    EXPECT_EQ(peer.service().fileRequests(),
              (QStringList{QStringLiteral("Quillmark.Zzip"), QStringLiteral("readme.txt.Zzip")}));
    EXPECT_EQ(readFile(app.download(QStringLiteral("Quillmark"))),
              files.value(QStringLiteral("Quillmark.Zzip")));
    EXPECT_EQ(readFile(app.download(QStringLiteral("readme.txt"))), "read me");
}

TEST(UpdatePeer, AFolderWithoutAListOffersNothingAndABadListIsAnError) {
    QTemporaryDir empty;
    // Without update.txt the start succeeds and there is nothing to offer. A file that is there
    // but holds no list makes the start fail, with an error that names the file.
    sim::UpdatePeer nothing(empty.path());
    QString error;
    EXPECT_TRUE(nothing.start(0, 0, &error)) << error.toStdString();

    QTemporaryDir bad;
    writeFile(bad.path() + QStringLiteral("/Download/update.txt"), "not a list");
    sim::UpdatePeer broken(bad.path());
    EXPECT_FALSE(broken.start(0, 0, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("update.txt"))) << error.toStdString();
}

// The brokerage as AnnounceUpdatePeer sees it: its configuration, its site server, its rows.
struct FakeBroker {
    struct Settings {
        bool refuseVersion = false;
        QString minVersion = QStringLiteral("1.0.0.0");
        bool updateOffered = true;
        QString updateType = QStringLiteral("1");
        QString updateAddress;
        QMap<int, QString> rows;
    } site;
    QStringList refusal;
    // One object plays both the configuration and the site answer, so a change made through either
    // accessor lands where the test reads it.
    FakeBroker& config() { return *this; }
    void setRefusal(const QString& lowest, const QString& offer, const QString& type,
                    const QString& address) {
        refusal = {lowest, offer, type, address};
    }
};

struct FakeServer {
    FakeBroker state;
    // Takes the rows that are announced, apart from the configured ones in state.site.rows, so the
    // test compares the additions alone.
    QMap<int, QString> rows;
    FakeBroker& broker() { return state; }
    FakeBroker& site() { return state; }
    void setSiteRow(int row, const QString& text) { rows.insert(row, text); }
};

// --update-dir replaced the configured refusal with a normal answer: RefuseVersion stopped working.
TEST(UpdatePeer, TheSiteNamesThePeerAndAConfiguredRefusalStays) {
    QTemporaryDir served;
    sim::UpdatePeer peer(served.path());
    // Has to come before the table: with port 0 the real ports are known after the start, and the
    // expected addresses are made from them.
    ASSERT_TRUE(peer.start(0, 0, nullptr));
    struct Case {
        const char* name;
        bool refuse;
        const char* type;        // of the refusal, or row 8 of a normal answer
        const char* configured;  // the refusal's address, or row 9
        QStringList refusal;     // expected
        QMap<int, QString> rows; // expected
    } const cases[] = {
        {"normal answer, web server", false, "1", "", {}, {{9, peer.addressFor(QStringLiteral("1"))}}},
        {"normal answer, service", false, "2", "", {}, {{9, peer.addressFor(QStringLiteral("2"))}}},
        {"normal answer, address configured", false, "1", "http://elsewhere/", {}, {}},
        {"refusal names the peer",
         true,
         "3",
         "",
         {QStringLiteral("1.0.0.0"), QStringLiteral("1"), QStringLiteral("3"),
          peer.addressFor(QStringLiteral("3"))},
         {}},
        {"refusal with its own address",
         true,
         "1",
         "http://elsewhere/",
         {QStringLiteral("1.0.0.0"), QStringLiteral("1"), QStringLiteral("1"),
          QStringLiteral("http://elsewhere/")},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeServer server;
        auto& site = server.state.site;
        site.refuseVersion = c.refuse;
        if (c.refuse) {
            site.updateType = QString::fromUtf8(c.type);
            site.updateAddress = QString::fromUtf8(c.configured);
        } else {
            site.rows.insert(8, QString::fromUtf8(c.type));
            // An empty address leaves row 9 out altogether, which is the case where the peer's own
            // address is expected there.
            if (*c.configured)
                site.rows.insert(9, QString::fromUtf8(c.configured));
        }
        sim::AnnounceUpdatePeer(server, peer);
        // Both are compared in each case: a normal answer must leave the refusal empty, and a
        // refusal must add no rows.
        EXPECT_EQ(server.state.refusal, c.refusal);
        EXPECT_EQ(server.rows, c.rows);
    }
}

} // namespace
