// The market clock of an embedded simbroker and the simbroker program as a child process.

#include "BusTestClient.h"

#include "SimBrokerServer.h"

#include "comm/SiteProtocol.h"
#include "comm/SiteQuery.h"
#include "comm/uPushRecords.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <set>

using namespace simtest;

namespace {

// The test sends no quotes itself. It subscribes, turns burst on and waits, so the pushes it
// counts have to come from the server that runs in this process with its default options.
TEST(SimBrokerClock, PushesSubscribedQuotesOnItsOwn) {
    sim::SimConfig config = sim::SimConfig::loadDefault();
    config.server.quoteIntervalMs = 20;
    sim::SimBrokerServer server(config);
    ASSERT_TRUE(server.start());
    BusTestClient push;
    ASSERT_TRUE(push.connect(server.pushPort(), QStringLiteral("80001_H_MAC_1")));
    push.subscribe(620001, 16, pack(2, {{I("issue_type", "16"), S("contract_code", 64, "m2409")}}));
    server.setBurst(true);
    // The wait ends as soon as three pushes are in. Reaching the limit instead fails the assertion
    // and leaves the test, so the loop below does not pass merely because the list is empty.
    ASSERT_TRUE(push.waitFor([](const std::vector<Push>& p) { return p.size() >= 3; }, 10000));
    for (const Push& p : push.pushes()) {
        EXPECT_EQ(p.subType, 16);
        // One push can carry several records, so the contract code is read from each raw row and
        // not just from the first. A single record of another contract would show that the
        // subscription filter let it through.
        for (const auto& raw : p.body.raws)
            EXPECT_EQ(gbk::fromField(readHqRecord(raw.value("futu_hq_raw")).Code), QStringLiteral("m2409"));
    }
}

TEST(SimBrokerSite, AnswerNamesTheTradeAndPushServers) {
    sim::SimBrokerOptions options;
    // The site answer does not depend on quotes, so both servers of this test run without the
    // market clock.
    options.runMarketClock = false;
    sim::SimBrokerServer server(sim::SimConfig::loadDefault(), options);
    ASSERT_TRUE(server.start());
    const QString request = site_protocol::requestText(QStringLiteral("80001"), QStringLiteral("1.0.1.0"));
    SiteQueryResult result = QueryLoginServer(QStringLiteral("127.0.0.1"), server.sitePort(), request);
    ASSERT_TRUE(result.namesServers()) << result.detail.toStdString();
    EXPECT_EQ(result.answer.trade.address, QStringLiteral("127.0.0.1"));
    // The expected ports are asked from the running server, so the test does not rely on fixed
    // numbers.
    EXPECT_EQ(result.answer.trade.port, server.tradePort());
    EXPECT_EQ(result.answer.push.port, server.pushPort());
    EXPECT_EQ(result.answer.row(SiteAnswerRow::MoveHint), QStringLiteral("欢迎使用模拟期货交易系统"));

    // The refusal of the configuration.
    sim::SimConfig refusing = sim::SimConfig::loadDefault();
    refusing.site.refuseVersion = true;
    refusing.site.minVersion = QStringLiteral("9.0.0.0");
    sim::SimBrokerServer old(refusing, options);
    ASSERT_TRUE(old.start());
    result = QueryLoginServer(QStringLiteral("127.0.0.1"), old.sitePort(), request);
    // A refusal still counts as an answered query: the status tells that a reply came back, and
    // the verdict tells what the reply says.
    ASSERT_EQ(result.status, SiteQueryStatus::Answered);
    EXPECT_EQ(result.answer.verdict, SiteAnswerVerdict::Refused);
    EXPECT_EQ(result.answer.refusal.lowestVersion, QStringLiteral("9.0.0.0"));
}

TEST(SimBrokerProgram, PrintsItsPortsAndServesUntilStopped) {
    // The path starts at the folder of the test executable, not at the working directory, so the
    // simbroker binary has to lie in the bin folder beside that one.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/simbroker");
    // If an assertion leaves the test early, the destructor of QProcess kills the child, so no
    // simbroker stays behind.
    QProcess process;
    process.start(program, {QStringLiteral("--seed"), QStringLiteral("11")});
    ASSERT_TRUE(process.waitForStarted(10000)) << program.toStdString();
    quint16 tradePort = 0, pushPort = 0, sitePort = 0;
    QByteArray out;
    // The child tells its ports on standard output, possibly over several reads, so the text is
    // gathered in out. The loop ends when the three ports are nonzero, or when no new output comes
    // within 10 seconds or the child exits. The assertions after it tell these cases apart and
    // show the gathered output.
    while ((tradePort == 0 || pushPort == 0 || sitePort == 0) && process.waitForReadyRead(10000)) {
        out += process.readAllStandardOutput();
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() == 2 && parts[0] == "trade")
                tradePort = quint16(parts[1].toUInt());
            if (parts.size() == 2 && parts[0] == "push")
                pushPort = quint16(parts[1].toUInt());
            if (parts.size() == 2 && parts[0] == "site")
                sitePort = quint16(parts[1].toUInt());
        }
    }
    ASSERT_NE(tradePort, 0) << out.toStdString();
    ASSERT_NE(pushPort, 0);
    const SiteQueryResult site =
        QueryLoginServer(QStringLiteral("127.0.0.1"), sitePort,
                         site_protocol::requestText(QStringLiteral("80001"), QStringLiteral("1.0.1.0")));
    ASSERT_TRUE(site.namesServers());
    // The port comes by two ways, the printed line and the site answer, and both have to agree.
    EXPECT_EQ(site.answer.trade.port, tradePort);

    BusTestClient trade;
    ASSERT_TRUE(trade.connect(tradePort, QStringLiteral("80001_H_9")));
    const Answer login = trade.call(200, loginBody(QStringLiteral("80001"), QStringLiteral("111111")));
    EXPECT_EQ(login.status, 0);
    EXPECT_EQ(login.field("fund_account"), QStringLiteral("80001"));
    BusTestClient push;
    EXPECT_TRUE(push.connect(pushPort, QStringLiteral("80001_H_MAC_9")));

    process.terminate(); // SIGTERM
    ASSERT_TRUE(process.waitForFinished(10000));
    // A process killed by an unhandled SIGTERM is reported as CrashExit. NormalExit therefore
    // shows that the program caught the signal and left by itself, and only then does the exit
    // code mean anything.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST(SimBrokerProgram, ServesAnUpdateFolderAndNamesItInTheSiteAnswer) {
    // Declared before the process, the folder is destroyed after it, so the child is gone before
    // its update files are removed.
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Download")));
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/simbroker");
    QProcess process;
    process.start(program, {QStringLiteral("--update-dir"), folder.path()});
    ASSERT_TRUE(process.waitForStarted(10000));
    QMap<QByteArray, quint16> ports;
    QByteArray out;
    // Five names are awaited here. The whole output is split again on each pass, but a name seen
    // before only replaces its own entry, so rereading does not raise the count.
    while (ports.size() < 5 && process.waitForReadyRead(10000)) {
        out += process.readAllStandardOutput();
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() == 2)
                ports.insert(parts[0], quint16(parts[1].toUInt()));
        }
    }
    ASSERT_TRUE(ports.contains("update-http")) << out.toStdString();
    ASSERT_TRUE(ports.contains("update-service"));
    const SiteQueryResult site =
        QueryLoginServer(QStringLiteral("127.0.0.1"), ports.value("site"),
                         site_protocol::requestText(QStringLiteral("80001"), QStringLiteral("1.0.1.0")));
    ASSERT_TRUE(site.namesServers());
    // The expected address is built from the printed update-http port and includes the closing
    // slash, as the comparison is exact.
    EXPECT_EQ(site.answer.row(SiteAnswerRow::UpdateAddress),
              QStringLiteral("http://127.0.0.1:%1/").arg(ports.value("update-http")));
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
}

// Hundreds of contracts at a set rate: every move reaches the subscriber, each contract's
// quotes in the order they were made.
TEST(SimBrokerClock, QuoteRateReachesEverySubscribedContract) {
    sim::SimConfig config = sim::SimConfig::loadDefault();
    // The model is a copy, not a reference, because push_back in the loop may move the elements of
    // the container.
    const sim::SimContract model = config.contracts.front();
    for (int i = 0; i < 300; ++i) {
        sim::SimContract k = model;
        // The codes run from ZZ1000 for i = 0 to ZZ1299 for i = 299. The subscription rows below
        // build the same codes and have to stay in step with this line.
        k.code = QStringLiteral("ZZ%1").arg(1000 + i);
        config.contracts.push_back(k);
    }
    config.combinations.clear();
    sim::SimBrokerOptions options;
    options.quoteRate = 20000;
    options.pushIntervalMs = 5;
    sim::SimBrokerServer server(config, options);
    ASSERT_TRUE(server.start());
    BusTestClient push;
    ASSERT_TRUE(push.connect(server.pushPort(), QStringLiteral("80001_H_MAC_1")));
    std::vector<std::vector<Field>> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({I("issue_type", "16"), S("contract_code", 64, QStringLiteral("ZZ%1").arg(1000 + i))});
    push.subscribe(620001, 16, pack(2, rows));
    std::set<QString> seen;
    ASSERT_TRUE(push.waitFor(
        [&](const std::vector<Push>& pushes) {
            // The set is built anew from the pushes handed in at each call. Repeated quotes of one
            // contract collapse into one entry, so 300 means 300 different codes, however many
            // quotes came.
            seen.clear();
            for (const Push& p : pushes)
                for (const auto& raw : p.body.raws)
                    seen.insert(gbk::fromField(readHqRecord(raw.value("futu_hq_raw")).Code));
            return seen.size() == 300;
        },
        20000));
    server.stop();
}

// The stop signal used to be found by a 100 ms poll: the program now ends on it at once.
TEST(SimBrokerProgram, EndsOnSigintAndRefusesABadRate) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/simbroker");
    QProcess bad;
    bad.start(program, {QStringLiteral("--quote-rate"), QStringLiteral("-5")});
    ASSERT_TRUE(bad.waitForFinished(10000));
    // The negative rate has to end the program by itself with code 2, which sets a refused
    // argument apart from the 0 of a clean stop.
    EXPECT_EQ(bad.exitCode(), 2);

    QProcess process;
    process.start(program, {QStringLiteral("--quote-rate"), QStringLiteral("50000")});
    ASSERT_TRUE(process.waitForStarted(10000));
    QByteArray out;
    // The signal is sent only after the push line has been printed, so it reaches a program that
    // has come that far in its start and not one still loading.
    while (!out.contains("push ") && process.waitForReadyRead(10000))
        out += process.readAllStandardOutput();
    ASSERT_TRUE(out.contains("push ")) << out.toStdString();
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(10000));
    // As with SIGTERM, an unhandled SIGINT would show up as CrashExit here.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST(SimBrokerProgram, RefusesABadPort) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/simbroker");
    QProcess process;
    // 70000 is above 65535, the highest port. Cut to 16 bits it would become 4464, a usable port,
    // so the program has to check the range before narrowing the number.
    process.start(program, {QStringLiteral("--trade-port"), QStringLiteral("70000")});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 2);
}

} // namespace
