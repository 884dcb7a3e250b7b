// simbroker steered and observed from outside, as the end-to-end suite does: a configured
// site port, the journal file and the commands on its standard input.

#include "BusTestClient.h"

#include "ControlCommands.h"
#include "JournalFile.h"
#include "SimBrokerServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace simtest;

namespace {

// Builds an entry by hand and compares the whole text line, so the order is fixed too: time,
// channel word, function number, then the fields in the order of fieldNames, split by tabs. The
// three password fields show *** instead of their values. A tab or newline inside a value is
// written as a backslash and a letter, since a raw one would split the field or the line.
TEST(SimJournalFile, OneLinePerRequestWithItsFieldsAndNoSecret) {
    sim::JournalEntry entry;
    entry.timeMs = 1700000000123;
    entry.functionNo = 200;
    entry.fieldNames = {QStringLiteral("fund_account"), QStringLiteral("password"), QStringLiteral("fund_password"),
                        QStringLiteral("new_pwd"), QStringLiteral("remark")};
    entry.rows = {{{QStringLiteral("fund_account"), QStringLiteral("80001")},
                   {QStringLiteral("password"), QStringLiteral("111111")},
                   {QStringLiteral("fund_password"), QStringLiteral("222222")},
                   {QStringLiteral("new_pwd"), QStringLiteral("333333")},
                   {QStringLiteral("remark"), QStringLiteral("一\t二\n三")}}};
    EXPECT_EQ(QString::fromUtf8(sim::JournalFile::line(entry)),
              QStringLiteral("1700000000123\ttrade\t200\tfund_account=80001\tpassword=***\tfund_password=***"
                             "\tnew_pwd=***\tremark=一\\t二\\n三"));
    // With no rows the line still names the fields, with empty values after the equals sign, so
    // the names must come from fieldNames and not from the rows.
    entry.channel = sim::Channel::Push;
    entry.rows.clear();
    EXPECT_TRUE(sim::JournalFile::line(entry).startsWith("1700000000123\tpush\t200\tfund_account=\t"));
}

TEST(SimControlCommands, RefuseCutsAndKeepsOutAcceptLetsInAndNonsenseIsSaidSo) {
    sim::SimBrokerOptions options;
    options.runMarketClock = false;
    sim::SimBrokerServer server(sim::SimConfig::loadDefault(), options);
    ASSERT_TRUE(server.start());
    sim::ControlCommands commands(server);

    BusTestClient trade;
    ASSERT_TRUE(trade.connect(server.tradePort(), QStringLiteral("80001_H_1")));
    ASSERT_TRUE(trade.call(200, loginBody(QStringLiteral("80001"), QStringLiteral("111111"))).arrived);
    // refuse does two things: it ends the connection that has just been answered, and it keeps
    // later ones from being served. The two checks below take these in turn, each waiting one
    // second for an answer that must not come.
    EXPECT_EQ(commands.run(QStringLiteral("refuse trade")), QStringLiteral("ok refuse trade"));
    EXPECT_FALSE(trade.call(200, loginBody(QStringLiteral("80001"), QStringLiteral("111111")), 1000).arrived);
    BusTestClient refused;
    // The result of connect is left unchecked because the rule under test is that no request is
    // answered, however far the connection itself gets.
    refused.connect(server.tradePort(), QStringLiteral("80001_H_2"));
    EXPECT_FALSE(refused.call(200, loginBody(QStringLiteral("80001"), QStringLiteral("111111")), 1000).arrived);

    // Spaces around and between the words do not matter, and the reply gives the command back with
    // single spaces.
    EXPECT_EQ(commands.run(QStringLiteral("  accept   trade ")), QStringLiteral("ok accept trade"));
    // A new client is needed here, as accept lets connections in but the earlier one has already
    // been cut.
    BusTestClient again;
    ASSERT_TRUE(again.connect(server.tradePort(), QStringLiteral("80001_H_3")));
    EXPECT_TRUE(again.call(200, loginBody(QStringLiteral("80001"), QStringLiteral("111111"))).arrived);

    // In turn: no channel, an unknown channel, an unknown verb and one word too many. A blank line
    // is not an error and gets an empty reply.
    for (const char* line : {"drop", "drop market", "explode trade", "drop trade now"})
        EXPECT_TRUE(commands.run(QString::fromLatin1(line)).startsWith(QStringLiteral("error "))) << line;
    EXPECT_TRUE(commands.run(QStringLiteral("   ")).isEmpty());
}

TEST(SimBrokerProgram, HonoursTheSitePortWritesItsJournalAndTakesCommands) {
    quint16 sitePort = 0;
    {
        // Listening on port 0 lets the system choose a free port. The inner scope closes the probe
        // again, because simbroker could not bind the port while it is held.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        sitePort = probe.serverPort();
    }
    QTemporaryDir folder;
    const QString journal = folder.filePath(QStringLiteral("journal.log"));
    QProcess process;
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/simbroker"),
                  {QStringLiteral("--site-port"), QString::number(sitePort), QStringLiteral("--journal"), journal,
                   QStringLiteral("--commands")});
    ASSERT_TRUE(process.waitForStarted(10000));
    QByteArray out;
    quint16 tradePort = 0;
    // Output comes in pieces of any size, so it is gathered until the push line shows. The site
    // and trade lines are read from the same text and must have been printed by then. A silent or
    // ended process leaves the loop after a failed wait.
    while (!out.contains("push ") && process.waitForReadyRead(10000))
        out += process.readAllStandardOutput();
    for (const QByteArray& line : out.split('\n')) {
        // The prefix is six characters long, so "trade 5001" leaves 5001. Text that is no number
        // gives 0, which the check below turns into a failure.
        if (line.startsWith("trade "))
            tradePort = quint16(line.mid(6).trimmed().toUInt());
    }
    EXPECT_TRUE(out.contains(QByteArray("site ") + QByteArray::number(sitePort) + '\n')) << out.toStdString();
    ASSERT_NE(tradePort, 0);

    BusTestClient trade;
    ASSERT_TRUE(trade.connect(tradePort, QStringLiteral("80001_H_9")));
    ASSERT_EQ(trade.call(200, loginBody(QStringLiteral("80001"), QStringLiteral("111111"))).status, 0);
    QFile file(journal);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is read while simbroker is still running, so the login must have reached the disk
    // by the time its answer arrives.
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.contains("\ttrade\t200\t")) << written.toStdString();
    EXPECT_TRUE(written.contains("password=***"));
    EXPECT_FALSE(written.contains("111111"));

    // Emptied so that the checks below see the command replies and not the start-up lines.
    out.clear();
    // Both commands go in one write: the bad one must be answered with an error and must not stop
    // the next from being carried out.
    process.write("bogus\ndrop trade\n");
    while (!out.contains("ok drop trade") && process.waitForReadyRead(10000))
        out += process.readAllStandardOutput();
    EXPECT_TRUE(out.contains("error a command is a verb and a channel: bogus")) << out.toStdString();
    EXPECT_TRUE(out.contains("ok drop trade"));
    EXPECT_FALSE(trade.call(200, loginBody(QStringLiteral("80001"), QStringLiteral("111111")), 1000).arrived);

    process.closeWriteChannel(); // simbroker goes on without commands
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
}

} // namespace
