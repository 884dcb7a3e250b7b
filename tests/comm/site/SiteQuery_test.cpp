/*
 * Runs login-server queries over real loopback sockets against an in-process SiteServer and checks
 * how each reply or failure is classified. A test first tells the server how to behave, then
 * queries it through the blocking QueryLoginServer or the signal-based SiteQueryJob. Results are
 * read in two stages: the status says how the exchange ended, and the answer's verdict counts only
 * when that status is Answered. Server settings last for a whole test, so the table-driven tests
 * reset them before each case.
 */
#include "comm/SiteProtocol.h"
#include "comm/SiteQuery.h"
#include "site/SiteServer.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include <string_view>
#include <thread>

namespace {

const QString kRequest = site_protocol::requestText(QStringLiteral("8001"), QStringLiteral("1.2.3.4"));

// Short enough to keep the suite quick, long enough for a loaded machine.
const SiteQueryTimeouts kShort{2000, 1000, 1500};

// Googletest builds a new fixture for each test, so settings and recorded requests do not leak
// from one test to the next. The server is a member, so it outlives the jobs, sockets and threads
// local to a test body.
class SiteQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The two ports differ so that trade and push servers mixed up in parsing would show:
        // 17001 must come back as trade, 17002 as push.
        site_.setAnswer(SiteAnswerRows::pointingAt(QStringLiteral("127.0.0.1"), 17001,
                                                   QStringLiteral("127.0.0.1"), 17002));
        // A fatal failure in SetUp keeps the test body from running, so no query goes to a server
        // that did not start.
        ASSERT_TRUE(site_.start());
    }

    // The blanks around the address are deliberate: the tests that use this helper also rely on
    // them being ignored.
    SiteQueryResult query(const SiteQueryTimeouts& timeouts = {}) {
        return QueryLoginServer(QStringLiteral(" 127.0.0.1 "), site_.port(), kRequest, timeouts);
    }

    SiteServer site_;
};

TEST_F(SiteQueryTest, NormalAnswerNamesTheServers) {
    const SiteQueryResult result = query();
    ASSERT_EQ(result.status, SiteQueryStatus::Answered) << result.detail.toStdString();
    EXPECT_TRUE(result.namesServers());
    EXPECT_EQ(result.answer.trade.name, QStringLiteral("模拟交易"));
    EXPECT_EQ(result.answer.trade.address, "127.0.0.1");
    EXPECT_EQ(result.answer.trade.port, 17001);
    EXPECT_EQ(result.answer.push.name, QStringLiteral("模拟主推"));
    EXPECT_EQ(result.answer.push.port, 17002);
    EXPECT_EQ(result.answer.row(SiteAnswerRow::ClientAddress), "127.0.0.1");
    EXPECT_EQ(site_.lastRequestText(), "|8001|******|1.2.3.4|S");
    EXPECT_EQ(site_.lastRequestError(), "");
}

TEST_F(SiteQueryTest, ConfiguredRowsArriveAsSent) {
    SiteAnswerRows rows = SiteAnswerRows::pointingAt("127.0.0.1", 1, "localhost", 2);
    // Rows are written by index and read back by name, which pins the mapping: 3 is CfmmcUrl, 6
    // FeatureFlags, 8 UpdateType, 9 UpdateAddress and 16 ReverseOpen.
    rows.rows[3] = QStringLiteral("https://bills.example/");
    rows.rows[6] = QStringLiteral("ABC");
    rows.rows[8] = QStringLiteral("3");
    rows.rows[9] = QStringLiteral("/update");
    rows.rows[16] = QStringLiteral("1");
    // The highest index filled is 16, so the count has to be 17 for that row to be included.
    rows.rowCount = 17;
    site_.setAnswer(rows);
    const SiteQueryResult result = query();
    ASSERT_TRUE(result.namesServers()) << result.detail.toStdString();
    EXPECT_EQ(result.answer.push.address, "localhost");
    EXPECT_EQ(result.answer.row(SiteAnswerRow::CfmmcUrl), "https://bills.example/");
    EXPECT_EQ(result.answer.row(SiteAnswerRow::FeatureFlags), "ABC");
    EXPECT_EQ(result.answer.row(SiteAnswerRow::UpdateType), "3");
    EXPECT_EQ(result.answer.row(SiteAnswerRow::UpdateAddress), "/update");
    EXPECT_TRUE(result.answer.isOn(SiteAnswerRow::ReverseOpen));
    EXPECT_FALSE(result.answer.row(SiteAnswerRow::UnifiedAuth));
}

// Every way a query ends other than with servers to switch to.
TEST_F(SiteQueryTest, OutcomeTable) {
    // Each setUp changes one thing from the default answer. In "bad port" 70000 exceeds 65535, and
    // the verdict is NoServer although the second port, 7002, is valid. "short header" sends eight
    // bytes and ends, which counts as closed early and not as bad magic.
    const struct {
        const char* name;
        std::function<void(SiteServer&)> setUp;
        SiteQueryStatus status;
        SiteAnswerVerdict verdict; // checked when answered
    } cases[] = {
        {"refusal", [](SiteServer& s) { s.setRefusal("1.5.0.0", "1", "2", "http://up/"); },
         SiteQueryStatus::Answered, SiteAnswerVerdict::Refused},
        {"split answer", [](SiteServer& s) { s.setSplit(60, 100); }, SiteQueryStatus::Answered,
         SiteAnswerVerdict::Servers},
        {"split across the header", [](SiteServer& s) { s.setSplit(8, 10); }, SiteQueryStatus::Answered,
         SiteAnswerVerdict::Servers},
        {"empty answer", [](SiteServer& s) { s.setPlainAnswer({}); }, SiteQueryStatus::Answered,
         SiteAnswerVerdict::Empty},
        {"bad port", [](SiteServer& s) { s.setPlainAnswer("T;127.0.0.1;70000;;;;;;;;P;127.0.0.1;7002"); },
         SiteQueryStatus::Answered, SiteAnswerVerdict::NoServer},
        {"empty payload", [](SiteServer& s) { s.setRawAnswer(*site_protocol::encodePacket({})); },
         SiteQueryStatus::Answered, SiteAnswerVerdict::Empty},
        {"silence",
         [](SiteServer& s) { s.setFault(SiteServer::Fault::Silent); },
         SiteQueryStatus::TimedOut,
         {}},
        {"close at once",
         [](SiteServer& s) { s.setFault(SiteServer::Fault::CloseAtOnce); },
         SiteQueryStatus::ClosedEarly,
         {}},
        {"over-announced", [](SiteServer& s) { s.setOverAnnounce(100); }, SiteQueryStatus::ClosedEarly, {}},
        {"short header",
         [](SiteServer& s) { s.setRawAnswer("corvane\x44"); },
         SiteQueryStatus::ClosedEarly,
         {}},
        {"bad magic",
         [](SiteServer& s) { s.setFault(SiteServer::Fault::BadMagic); },
         SiteQueryStatus::BadMagic,
         {}},
        {"unexpandable",
         [](SiteServer& s) { s.setFault(SiteServer::Fault::Unexpandable); },
         SiteQueryStatus::Unexpandable,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one server. A fault or answer left by the previous case would otherwise
        // still be in force when this case's setUp runs.
        site_.setFault(SiteServer::Fault::None);
        site_.setAnswer(SiteAnswerRows::pointingAt("127.0.0.1", 17001, "127.0.0.1", 17002));
        c.setUp(site_);
        const SiteQueryResult result = query(kShort);
        EXPECT_EQ(result.status, c.status)
            << siteQueryStatusText(result.status) << ": " << result.detail.toStdString();
        // The cases that never get an answer leave the verdict at {}, which is a filler and must
        // not be compared.
        if (c.status == SiteQueryStatus::Answered)
            EXPECT_EQ(result.answer.verdict, c.verdict);
        // Checked for all cases: namesServers() has to be false for a failed query too, whatever
        // verdict its empty answer holds.
        EXPECT_EQ(result.namesServers(),
                  c.verdict == SiteAnswerVerdict::Servers && c.status == SiteQueryStatus::Answered);
    }
}

TEST_F(SiteQueryTest, SiteThatIsGoneCannotBeConnected) {
    // Taken while the server still listens; once it has stopped, nothing accepts connections on
    // this port.
    const quint16 port = site_.port();
    site_.stop();
    const SiteQueryResult result = QueryLoginServer("127.0.0.1", port, kRequest, kShort);
    EXPECT_EQ(result.status, SiteQueryStatus::ConnectFailed);
}

// A blank address (no name to look up, so no resolver is asked) fails to connect.
TEST_F(SiteQueryTest, BlankAddressCannotBeConnected) {
    // The port is a live one, so the blank address alone accounts for the failure.
    const SiteQueryResult result = QueryLoginServer("   ", site_.port(), kRequest, kShort);
    EXPECT_EQ(result.status, SiteQueryStatus::ConnectFailed);
}

TEST_F(SiteQueryTest, StopEndsAWaitingQuery) {
    site_.setFault(SiteServer::Fault::Silent);
    std::stop_source stop;
    SiteQueryResult result;
    std::thread worker([&] {
        // The limit of 60000 keeps a timeout from ending the wait first; that would give TimedOut
        // instead of Cancelled.
        result = QueryLoginServer("127.0.0.1", site_.port(), kRequest, {2000, 1000, 60000}, stop.get_token());
    });
    // Once the server has counted the request, the query is past connecting and sending, so the
    // stop meets it while it waits for the reply.
    while (site_.requestCount() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop.request_stop();
    // The worker writes result without a lock; joining before the read is what makes that free of
    // a data race.
    worker.join();
    EXPECT_EQ(result.status, SiteQueryStatus::Cancelled);
}

TEST_F(SiteQueryTest, MalformedRequestIsRecordedAndNotAnswered) {
    // A plain socket is used because the packet must be well framed while its text is wrong, which
    // the normal request path would not produce.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, site_.port());
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write(*site_protocol::encodePacket("not scrambled"));
    ASSERT_TRUE(socket.waitForBytesWritten(1000));
    // Loops until the server disconnects or 2000 ms pass without data. Received bytes stay
    // buffered after a disconnect, so the zero below means that nothing was sent back.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(2000)) {
    }
    EXPECT_EQ(socket.bytesAvailable(), 0);
    EXPECT_EQ(site_.lastRequestError(), "the request text is not scrambled");
}

TEST_F(SiteQueryTest, JobReportsTheAnswer) {
    SiteQueryJob job;
    QSignalSpy spy(&job, &SiteQueryJob::finished);
    job.start("127.0.0.1", site_.port(), kRequest);
    // start() returns with the query still under way. The signal arrives only once spy.wait() runs
    // the event loop.
    EXPECT_TRUE(job.running());
    EXPECT_EQ(spy.count(), 0);
    ASSERT_TRUE(spy.wait(5000));
    const auto result = spy.takeFirst().at(0).value<SiteQueryResult>();
    EXPECT_TRUE(result.namesServers()) << result.detail.toStdString();
    EXPECT_EQ(result.answer.trade.port, 17001);
    EXPECT_FALSE(job.running());
}

TEST_F(SiteQueryTest, JobReportsFaultsOnce) {
    const struct {
        const char* name;
        std::function<void(SiteServer&)> setUp;
        SiteQueryStatus status;
    } cases[] = {
        {"split", [](SiteServer& s) { s.setSplit(5, 5); }, SiteQueryStatus::Answered},
        {"silence", [](SiteServer& s) { s.setFault(SiteServer::Fault::Silent); }, SiteQueryStatus::TimedOut},
        {"close at once", [](SiteServer& s) { s.setFault(SiteServer::Fault::CloseAtOnce); },
         SiteQueryStatus::ClosedEarly},
        {"over-announced", [](SiteServer& s) { s.setOverAnnounce(10); }, SiteQueryStatus::ClosedEarly},
        {"unexpandable", [](SiteServer& s) { s.setFault(SiteServer::Fault::Unexpandable); },
         SiteQueryStatus::Unexpandable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the fault is reset, since no case here installs an answer of its own and the rows
        // from SetUp still stand.
        site_.setFault(SiteServer::Fault::None);
        c.setUp(site_);
        SiteQueryJob job;
        QSignalSpy spy(&job, &SiteQueryJob::finished);
        job.start("127.0.0.1", site_.port(), kRequest, kShort);
        // The three limits of kShort add up to 4500, so even a job that used each in full would
        // report within these 5000.
        ASSERT_TRUE(spy.wait(5000));
        const SiteQueryStatus status = spy.takeFirst().at(0).value<SiteQueryResult>().status;
        // A site that closes at once may meet the request still being sent (a slow client,
        // as under a sanitizer): the send fails instead of the read. Both are that fault.
        const bool sendMetTheClose = c.status == SiteQueryStatus::ClosedEarly &&
                                     status == SiteQueryStatus::SendFailed &&
                                     std::string_view(c.name) == "close at once";
        if (!sendMetTheClose)
            EXPECT_EQ(status, c.status);
        // takeFirst() has emptied the spy. Running the event loop a little longer gives a wrong
        // second signal the chance to arrive and be counted.
        QTest::qWait(50);
        EXPECT_EQ(spy.count(), 0);
    }
}

TEST_F(SiteQueryTest, AbortedJobStaysSilent) {
    site_.setSplit(5, 20);
    SiteQueryJob job;
    QSignalSpy spy(&job, &SiteQueryJob::finished);
    job.start("127.0.0.1", site_.port(), kRequest);
    // The event loop has not run since start(), so the abort comes before any result could be
    // delivered. The wait below returns false only if no signal arrives in its 300 ms.
    job.abort();
    EXPECT_FALSE(spy.wait(300));
}

} // namespace
