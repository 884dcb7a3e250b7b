// The login's trade stage against simbroker: connect off the GUI thread, wait for the
// ready channel, send the login; one stage at a time; a dropped channel starts afresh.
#include "LoginRig.h"
#include "foundation/uSDK.h"
#include "comm/WindowMessages.h"
#include "mainwin/TradeConnection.h"

#include <QFile>

#include <QTcpServer>

using namespace logintest;

namespace {

// Adds to the login fixture what the trade stage needs: the broker's address in the session,
// account and password, and an object that receives the login result.
class TradeConnectionTest : public LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        // The port is known only once the base set-up has started the server, so this has to
        // follow it.
        pointAt(server->tradePort());
        host->session.setLoginResultReceiver(&results);
        host->session.updateLoginInfo([](TLoginInfo& l) {
            gbk::toField(l.FundAccount, sizeof l.FundAccount, kAccount);
            gbk::toField(l.Password, sizeof l.Password, kPassword);
        });
    }
    // Writes the connection target into the operator record, which the trade stage takes its
    // address from. The client IP is set too because it becomes the first half of op_station in
    // the login request.
    void pointAt(quint16 port) {
        host->session.updateOperator([&](TROperator& op) {
            op.TradeServerIP = QStringLiteral("127.0.0.1");
            op.TradeServerPort = port;
            op.ClientIP = QStringLiteral("10.0.0.9");
        });
    }
    // Counts the login requests (function 200) the broker has journalled; the comparison adds 1 or
    // 0 per entry. Reading the server's side shows what was really sent, not what the client
    // believes it sent.
    std::size_t logins() const {
        std::size_t n = 0;
        for (const auto& e : server->control().journal())
            n += e.functionNo == 200;
        return n;
    }

    // Stands in for the login window: keeps the lParam of each login result message and passes
    // other events on to QObject. A login that succeeded leaves a 0.
    class Results : public QObject {
    public:
        QList<qintptr> got;
        bool event(QEvent* e) override {
            if (e->type() == WindowMessageEvent::typeOf(WM_LOGIN_RESULT)) {
                got << static_cast<WindowMessageEvent*>(e)->lParam();
                return true;
            }
            return QObject::event(e);
        }
    } results;
};

TEST_F(TradeConnectionTest, ConnectsWaitsForTheReadyChannelAndSendsTheLoginOnce) {
    TTradeConnection& trade = host->trade();
    ASSERT_TRUE(trade.ConnectTradeServer());
    EXPECT_TRUE(trade.IsBusy());
    EXPECT_FALSE(trade.ConnectTradeServer()) << "a second stage never starts beside the first";
    // Results are delivered as Qt events, so the test has to pump the event loop; a plain wait
    // would block their delivery.
    ASSERT_TRUE(pumpUntil([&] { return !results.got.isEmpty(); }));
    EXPECT_EQ(results.got, QList<qintptr>{0});
    EXPECT_EQ(host->routing.TradeLinkState.load(), 1);
    const auto login = server->control().waitForRequest(200, 1000);
    ASSERT_TRUE(login);
    // The client IP set by pointAt, a semicolon, then the hardware address.
    EXPECT_EQ(login->field("op_station"), QStringLiteral("10.0.0.9;00AABBCCDDEE"));
    EXPECT_EQ(logins(), 1u);
    // The result can arrive before the stage has ended, and a request made while it is busy is
    // refused, as checked above. Waiting here lets the next one start.
    ASSERT_TRUE(pumpUntil([&] { return !trade.IsBusy(); }));

    // Ready already: the next request goes out at once on the same client.
    const auto client = trade.TradeComm();
    ASSERT_TRUE(trade.ConnectTradeServer());
    ASSERT_TRUE(pumpUntil([&] { return results.got.size() == 2; }));
    EXPECT_EQ(trade.TradeComm(), client);
}

TEST_F(TradeConnectionTest, DisconnectDropsTheClientAndTheNextAttemptWaitsForReadyAgain) {
    TTradeConnection& trade = host->trade();
    ASSERT_TRUE(trade.ConnectTradeServer());
    // Both conditions are needed: the result shows that the login was answered, the idle state
    // that the next connect will be accepted.
    ASSERT_TRUE(pumpUntil([&] { return results.got.size() == 1 && !trade.IsBusy(); }));
    trade.DisconnectTrade();
    EXPECT_EQ(trade.TradeComm(), nullptr);
    // The link state reads 1 after a login and 3 after a deliberate disconnect.
    EXPECT_EQ(host->routing.TradeLinkState.load(), 3);
    ASSERT_TRUE(trade.ConnectTradeServer());
    ASSERT_TRUE(pumpUntil([&] { return results.got.size() == 2; }));
    // The new client has to log in again, so the broker's journal now holds two logins.
    EXPECT_EQ(logins(), 2u);
    EXPECT_NE(trade.TradeComm(), nullptr);
}

TEST_F(TradeConnectionTest, FailedConnectIsLoggedAndSendsNothing) {
    // Finds a port with no listener: the probe binds one chosen by the system, its number is
    // noted, and the end of the block closes it again.
    quint16 closed = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        closed = probe.serverPort();
    }
    pointAt(closed);
    TTradeConnection& trade = host->trade();
    // The call still returns true, since it only starts the stage; the failure shows up later, in
    // the log.
    ASSERT_TRUE(trade.ConnectTradeServer());
    ASSERT_TRUE(pumpUntil([&] { return !trade.IsBusy(); }, 20000));
    EXPECT_TRUE(results.got.isEmpty());
    EXPECT_EQ(logins(), 0u);
    // The log list is guarded by its own mutex, held here until the test ends.
    std::lock_guard lock(host->window.logMutex);
    ASSERT_FALSE(host->window.logs.empty());
    EXPECT_TRUE(host->window.logs.front().text.startsWith(QStringLiteral("连接服务器失败:")));
}

TEST_F(TradeConnectionTest, AbandonedStageNeverSendsTheLogin) {
    TTradeConnection& trade = host->trade();
    ASSERT_TRUE(trade.ConnectTradeServer());
    // Called before the event loop has run again, so the stage is still under way when it is given
    // up.
    trade.Abandon();
    ASSERT_TRUE(pumpUntil([&] { return !trade.IsBusy(); }));
    // Absence can't be waited for, so a late login or result gets some time to appear before the
    // counts are checked.
    pumpFor(300);
    EXPECT_EQ(logins(), 0u);
    EXPECT_TRUE(results.got.isEmpty());
}

TEST_F(TradeConnectionTest, OptionsAreReadBeforeEachLogin) {
    // Query types "1" and a missing key give 2, while "0" and "3" give 0. The flag string is read
    // one character per flag, and positions past its end are false: "1011" gives true, false,
    // true, true, and "1" only the first.
    const struct {
        const char* name;
        QString queryType; // empty: absent
        QString commFlags;
        int monthBill;
        std::array<bool, 4> flags;
    } cases[] = {
        {"query type 1", "1", "1011", 2, {true, false, true, true}},
        {"query type 0", "0", "1", 0, {true, false, false, false}},
        {"query type absent", "", "", 2, {false, false, false, false}},
        {"query type 3", "3", "0001", 0, {false, false, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the "absent" case would still find the query type written by the case
        // before it.
        QFile::remove(iniPath());
        IniFile ini(iniPath());
        if (!c.queryType.isEmpty())
            ini.writeString("MonthBill", "QueryType", c.queryType);
        // The flags are stored scrambled, so the test must write them the same way for the reader
        // to get "1011" back.
        ini.writeString("Param", "CommFiled", TToolKit::ScrambleText(c.commFlags));
        ini.writeString("Param", "MoveHint", "hint");
        ini.writeString("CFMMC", "AutoLogin", "1");
        // A caret in the stored text stands for a line break.
        ini.writeString("Param", QStringLiteral("转帐提示信息"), QStringLiteral("第一行^第二行"));
        ini.writeString("Param", "LastTipVer", "6.1.3.230");
        const TLoginOptions options = TTradeConnection::ReadLoginOptions(ini, host->session, "6.1.3.231");
        const TROperator op = host->session.operatorRecord();
        EXPECT_EQ(op.MonthBillQueryType, c.monthBill);
        EXPECT_EQ(op.MoveHint, "hint");
        EXPECT_TRUE(op.CfmmcAutoLogin);
        EXPECT_EQ(options.CommFlags, c.flags);
        EXPECT_EQ(options.TransferRemark, QStringLiteral("第一行\n第二行"));
        EXPECT_EQ(ini.readString("Param", "LastTipVer"), "6.1.3.231");
        EXPECT_TRUE(options.NewVersionNotes);
        // The same version again: the notes were shown, nothing is reported.
        EXPECT_FALSE(TTradeConnection::ReadLoginOptions(ini, host->session, "6.1.3.231").NewVersionNotes);
    }
}

} // namespace
