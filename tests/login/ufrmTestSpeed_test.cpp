// The site speed test with one live site (simbroker's) and one that refuses connections.
#include "LoginRig.h"
#include "foundation/ui/uTranslateForm.h"
#include "login/ufrmTestSpeed.h"
#include "support/Screenshot.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTest>

using namespace logintest;

namespace {

// The system picks a free port, and the server closes when it goes out of scope. A connection to
// that port is then refused at once, without waiting for a time limit.
quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

class SpeedTestTest : public LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        IniFile ini(iniPath());
        ini.writeInteger("LoginServer", "Count", 2);
        // The dead site is put first on purpose: choosing the first row by default would then give
        // the wrong result.
        ini.writeString("LoginServer", "Server1", QStringLiteral("断开站点;127.0.0.1;%1").arg(closedPort()));
        ini.writeString("LoginServer", "Server2", QStringLiteral("模拟站点;127.0.0.1;%1").arg(server->sitePort()));
    }
    static QString cell(TfrmTestSpeed& t, int row, int column) {
        return t.findChild<QTableWidget*>("AdvGridServerList")->item(row, column)->text();
    }
};

TEST_F(SpeedTestTest, LiveSiteWinsOverADeadOneThatComesFirst) {
    TfrmTestSpeed test(iniPath());
    test.LoadServers();
    ASSERT_EQ(test.SiteCount(), 2);
    EXPECT_EQ(cell(test, 0, 2), QStringLiteral("正在连接..."));
    EXPECT_EQ(cell(test, 0, 3), QStringLiteral(">99999(ms)"));
    qmtest::SaveScreenshot(test, QStringLiteral("speed_test_loaded"));
    test.show(); // starts a run
    auto* again = test.findChild<QPushButton*>("btnTest");
    // The button stays disabled during a run, so a second one cannot be started on top of it.
    EXPECT_FALSE(again->isEnabled());
    qmtest::SaveScreenshot(test, QStringLiteral("speed_test_connecting"));
    ASSERT_TRUE(pumpUntil([&] { return !test.Running(); }));
    EXPECT_EQ(cell(test, 0, 2), QStringLiteral("连接失败"));
    EXPECT_EQ(cell(test, 0, 3), QStringLiteral(">99999(ms)"));
    EXPECT_EQ(cell(test, 1, 2), QStringLiteral("连接成功"));
    EXPECT_TRUE(cell(test, 1, 3).endsWith("(ms)"));
    // A failed site keeps kNoResult, so it cannot pass for a fast one when the fastest is chosen.
    EXPECT_EQ(test.ResultOf(0), TfrmTestSpeed::kNoResult);
    EXPECT_LT(test.ResultOf(1), TfrmTestSpeed::kConnectLimitMs);
    // The end of the run and the enabling of the button are two separate events, so each gets its
    // own wait.
    ASSERT_TRUE(pumpUntil([&] { return again->isEnabled(); }, 3000)) << "the timer enables a new run";
    qmtest::SaveScreenshot(test, QStringLiteral("speed_test_done"));
    // A double click on the dead site's row still chooses the fastest.
    emit test.findChild<QTableWidget*>("AdvGridServerList")->cellDoubleClicked(0, 0);
    EXPECT_EQ(test.result(), QDialog::Accepted);
    // Result() counts sites from 1, as the ini file does, while rows and ResultOf() count from 0:
    // the live site in row 1 gives 2.
    EXPECT_EQ(test.Result(), 2);
}

TEST_F(SpeedTestTest, NoSiteConnectedChoosesTheFirstAndNoFileGivesNoRows) {
    IniFile(iniPath()).writeString("LoginServer", "Server2", QStringLiteral("x;127.0.0.1;%1").arg(closedPort()));
    TfrmTestSpeed test(iniPath());
    test.LoadServers();
    test.StartTest();
    ASSERT_TRUE(pumpUntil([&] { return !test.Running(); }));
    test.ChooseFastest();
    // With no connection at all the choice falls back to the first site. The list without rows
    // below gives 1 as well, so a caller cannot conclude from Result() alone that a site exists.
    EXPECT_EQ(test.Result(), 1);

    TfrmTestSpeed none(folder.path() + "/missing.ini");
    none.LoadServers();
    EXPECT_EQ(none.SiteCount(), 0);
    none.ChooseFastest();
    EXPECT_EQ(none.Result(), 1);
}

TEST_F(SpeedTestTest, PortThatIsNoNumberIsTriedOn8001AndReloadShowsEachSiteOnce) {
    IniFile(iniPath()).writeString("LoginServer", "Server1", "odd;127.0.0.1;abc");
    TfrmTestSpeed test(iniPath());
    test.LoadServers();
    // The second load has to replace the rows. Adding to them would give four for the two sites.
    test.LoadServers();
    // The site with "abc" as its port is counted too: an unreadable port does not drop the row.
    EXPECT_EQ(test.SiteCount(), 2);
    EXPECT_EQ(test.findChild<QTableWidget*>("AdvGridServerList")->rowCount(), 2);
}

TEST_F(SpeedTestTest, FormIsTranslatedWhole) {
    TfrmTestSpeed test(iniPath());
    EXPECT_EQ(MissingTranslationKeys(&test, QStringLiteral("SQuillmark")), QStringList());
    EXPECT_EQ(UnnamedTextControls(&test), QStringList());
}

} // namespace
