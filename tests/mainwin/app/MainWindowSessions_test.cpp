// The real main window through a session against simbroker: the certificate check of an
// account that needs one, the screen lock, the push link dropped and restored, the manual
// site switch while one runs, the site's version-check modes, and the start-up folders.

#include "MainWindowRig.h"
#include "MainMenus.h"
#include "platform/grid/TGridModel.h"
#include <QLabel>
#include <QTabWidget>

#include "comm/uSiteSwitch.h"
#include "login/ufrmCA.h"
#include "mainwin/SiteMenu.h"
#include "plugins/ConditionPlugins.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace mainwintest;

// Keeps only the text of each recorded prompt, in the order prompts() holds them, so a test can
// compare the whole list or look for one message.
QStringList texts(const ScriptedPromptService& prompts) {
    QStringList out;
    for (const auto& p : prompts.prompts())
        out << p.text;
    return out;
}

// The dialog must hold a line edit named edtPass and a button with the given name. setText
// replaces the earlier entry, so repeated calls on one dialog act as successive attempts; pumping
// events afterwards lets queued reactions to the click run before the next attempt.
void typeAndPress(QDialog& d, const char* button, const QString& text) {
    d.findChild<QLineEdit*>("edtPass")->setText(text);
    QTest::mouseClick(d.findChild<QPushButton*>(button), Qt::LeftButton);
    QCoreApplication::processEvents();
}

class MainWindowSession : public MainWindowRig {
protected:
    // A positions query of the shown page is answered into its grid.
    void expectPositionsAnswered() {
        // The page index must stay the same as the index into TradePages below, because
        // RefreshShownData works on the page that is shown.
        window->Frame().pcTrade->setCurrentIndex(4);
        // Counted before the refresh, so that requests the server has already seen do not satisfy
        // the wait.
        const std::size_t before = server->control().requestsOf(1503).size();
        window->RefreshShownData();
        // A failed ASSERT leaves only this helper, which is why the callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(1503).size() > before; }, 10000));
        // The request reaching the server is only half the way: the answer must still come back
        // and fill row 1. On a timeout the window's message line is printed as the reason.
        const TGridModel& holds = *window->Frame().TradePages[4].Grid;
        EXPECT_TRUE(pumpUntil(
            [&] { return !holds.CellByName(QStringLiteral("ContractCode"), 1).trimmed().isEmpty(); }, 10000))
            << window->Frame().pnlReturnMsg->text().toStdString();
    }
};
// The test macro takes its suite name from the fixture class, so these empty classes give the
// tests their own suites on the same rig.
class MainWindowPlugins : public MainWindowRig {};
class MainWindowMenus : public MainWindowRig {};

TEST_F(MainWindowMenus, EveryMenuEntryIsAnswered) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    EXPECT_EQ(window->Menus().Unbound(), QStringList());
}

// Must run before login, since the certificate check happens before the window shows. It returns
// void because ASSERT macros need that; callers have to check for a fatal failure themselves.
void writeCertificates(const QString& folder) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(QM_BIN_DIR "/CVICA.so"), folder + "/CVICA.so"));
    QFile ini(folder + "/CVICA.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Written as GBK bytes, not UTF-8. The 12 days left are below the limit of 30, so the expiry
    // notice is due, and the same 12 appears in the notice text the test expects. The password
    // here is the one the dialog must be given to pass.
    ini.write(gbk::encode(QStringLiteral(
        "[Certificates]\r\nKinds=文件证书\r\nPassword=pass1234\r\nDaysToExpiry=12\r\nNoticeBelowDays=30\r\n")));
}

// Account 80002 has the certificate right.
TEST_F(MainWindowSession, CertificateAccountPassesBeforeTheWindowShowsAndSeesTheExpiryNotice) {
    ASSERT_NO_FATAL_FAILURE(writeCertificates(programFolder()));
    // Starts as true, so the later check for false also proves that the dialog handler ran and
    // overwrote it.
    bool shownDuringCheck = true;
    dialogs.expect(QStringLiteral("frmCA"), [&](QDialog& d) {
        shownDuringCheck = window->isVisible();
        typeAndPress(d, "btnOK", QStringLiteral("pass1234"));
    });
    ASSERT_TRUE(login(QStringLiteral("80002"), QStringLiteral("123456")));
    ASSERT_TRUE(waitSteps());
    EXPECT_FALSE(shownDuringCheck);
    EXPECT_TRUE(dialogs.ran().contains(QStringLiteral("frmCA")));
    EXPECT_TRUE(window->isVisible());
    // The password typed into the dialog has to end up in the session's operator record, not just
    // pass the check.
    EXPECT_EQ(window->Comm().session.operatorRecord().CAPassword, QStringLiteral("pass1234"));
    EXPECT_TRUE(texts(prompts).contains(QStringLiteral("您的数字证书有效期还有:12天！\r\n请及时更新证书！")));
}

TEST_F(MainWindowSession, CertificatePasswordWrongTwiceEndsTheProgramUnseen) {
    ASSERT_NO_FATAL_FAILURE(writeCertificates(programFolder()));
    // Both wrong entries go into the same dialog, one after the other, without opening it again.
    dialogs.expect(QStringLiteral("frmCA"), [&](QDialog& d) {
        typeAndPress(d, "btnOK", QStringLiteral("wrong1"));
        typeAndPress(d, "btnOK", QStringLiteral("wrong2"));
    });
    // The login itself succeeds with the right trade password; what fails afterwards is the
    // certificate password.
    ASSERT_TRUE(login(QStringLiteral("80002"), QStringLiteral("123456")));
    // waitSteps has no place here, because the start is expected to stop before its end. The test
    // waits for the dialog to have run instead.
    ASSERT_TRUE(pumpUntil([&] { return dialogs.ran().contains(QStringLiteral("frmCA")); }, 8000));
    // A condition that stays false turns pumpUntil into 300 ms of plain event handling, which
    // gives a window that wrongly shows itself the time to do so. The result is ignored on
    // purpose.
    pumpUntil([] { return false; }, 300);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->Steps().Done().contains(QStringLiteral("103")));
    EXPECT_TRUE(texts(prompts).contains(QStringLiteral("私钥密码错误！")));
}

TEST_F(MainWindowSession, LockOpensWithTheWindowHiddenAndTwoWrongEntriesThenTheRightUnlock) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    bool hiddenWhileLocked = false;
    dialogs.expect(QStringLiteral("frmLock"), [&](QDialog& d) {
        // Visibility has to be recorded inside the handler, because the window is back by the time
        // LockScreen returns.
        hiddenWhileLocked = !window->isVisible();
        typeAndPress(d, "btnOk", QStringLiteral("bad1"));
        typeAndPress(d, "btnOk", QStringLiteral("bad2"));
        typeAndPress(d, "btnOk", kPassword);
    });
    // The scripted dialog has run to its end when this returns, so the checks below need no
    // further pumping.
    window->LockScreen();
    EXPECT_TRUE(hiddenWhileLocked);
    EXPECT_TRUE(window->isVisible());
    // The exact list matters: one message for each of the two wrong entries, none for the right
    // one, and nothing left over from the login.
    EXPECT_EQ(texts(prompts), QStringList({QStringLiteral("密码错误！"), QStringLiteral("密码错误！")}));
}

TEST_F(MainWindowSession, ThreeWrongUnlockEntriesEndTheProgram) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    dialogs.expect(QStringLiteral("frmLock"), [&](QDialog& d) {
        // The third wrong entry makes the difference: in the test above, two wrong entries
        // followed by the right one still unlock.
        for (const char* t : {"a", "b", "c"})
            typeAndPress(d, "btnOk", QString::fromLatin1(t));
    });
    window->LockScreen();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->AskOnClose()) << "the program ends without the exit question";
}

TEST_F(MainWindowSession, PushLinkDroppedShowsDownReconnectsAndSubscribesAgain) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    // The first subscription may reach the server after the start steps are done, so it is awaited
    // before the count is taken as the baseline.
    ASSERT_TRUE(pumpUntil([&] { return !server->control().requestsOf(620001).empty(); }, 5000));
    const std::size_t subscriptions = server->control().requestsOf(620001).size();
    // Refused until the test has seen the link down, however fast the client reconnects.
    server->setRefuseConnections(sim::Channel::Push, true);
    server->dropConnections(sim::Channel::Push);
    ASSERT_TRUE(pumpUntil([&] { return !window->IsLinkUp(TLinkKind::Push); }, 20000));
    // Checked while the server still refuses connections, so a successful reconnection cannot get
    // in before the timer is seen running.
    EXPECT_TRUE(pumpUntil([&] { return window->ReconnTimer().isActive(); }, 10000));
    server->setRefuseConnections(sim::Channel::Push, false);
    server->setHeartbeatsPaused(sim::Channel::Push, false);
    ASSERT_TRUE(pumpUntil([&] { return window->IsLinkUp(TLinkKind::Push); }, 20000));
    // Strictly more than the baseline: the link being up does not prove that the subscriptions
    // went out again on it.
    EXPECT_TRUE(pumpUntil([&] { return server->control().requestsOf(620001).size() > subscriptions; }, 20000))
        << "the account's topics and the shown quotes are subscribed again";
}

// Notes when a link icon turned to "down", however soon it turned back.
class LinkDownWatcher : public QObject {
public:
    // The icon must outlive the watcher, whose destructor uses the reference to remove the filter.
    // Create the watcher before the link is dropped, or the change is missed.
    explicit LinkDownWatcher(QLabel& icon) : icon_(icon) { icon_.installEventFilter(this); }
    ~LinkDownWatcher() override { icon_.removeEventFilter(this); }
    bool sawDown() const { return sawDown_; }

protected:
    // Qt sends this event after the dynamic property has its new value, so reading Tag here gives
    // the state just set; 1 is the value counted as down. Other properties and other Tag values
    // are ignored.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &icon_ && event->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "Tag" &&
            icon_.property("Tag").toInt() == 1)
            sawDown_ = true;
        // Returning false passes the event on, so the icon still reacts to it as usual.
        return false;
    }

private:
    QLabel& icon_;
    // Stays true once set, even when the icon turns back, and is not reset: use a new watcher for
    // each drop.
    bool sawDown_ = false;
};

TEST_F(MainWindowSession, AnswersReachTheWindowAgainAfterTheTradeLinkCameBack) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    // The reconnection may be over before the next look at the link: the icon's change
    // shows that the window saw it go down.
    LinkDownWatcher linkDown(*window->Frame().imgNet);
    server->dropConnections(sim::Channel::Trade);
    // The order of the two waits matters. Right after the drop the link can still read as up, and
    // the second wait would then pass without any reconnection.
    ASSERT_TRUE(pumpUntil([&] { return linkDown.sawDown(); }, 20000));
    ASSERT_TRUE(pumpUntil([&] { return window->IsLinkUp(TLinkKind::Trade); }, 30000));
    // A query after the reconnection is answered into its page.
    ASSERT_NO_FATAL_FAILURE(expectPositionsAnswered());
}

TEST_F(MainWindowSession, AfterTheTradeServerRestartedTheAccountLogsInAgainAndItsRequestsAreAnswered) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    LinkDownWatcher linkDown(*window->Frame().imgNet);
    // Counted before the restart, so the login made at the start is not taken for the repeated
    // one.
    const std::size_t logins = server->control().requestsOf(200).size();
    server->restartTrade();
    ASSERT_TRUE(pumpUntil([&] { return linkDown.sawDown(); }, 20000));
    // The library reports the connection a moment before the login on it is answered.
    ASSERT_TRUE(pumpUntil(
        [&] { return window->IsLinkUp(TLinkKind::Trade) && !window->Comm().routing.TradeLoginPending; }, 30000));
    ASSERT_GT(server->control().requestsOf(200).size(), logins) << "the session's own login went out again";
    // The newest login request must carry the same account as the first; trimming keeps any
    // padding of the field out of the comparison.
    EXPECT_EQ(server->control().requestsOf(200).back().field(QStringLiteral("account_content")).trimmed(), kAccount);
    // Requests of the link that showed up are answered, not refused for a lost session.
    ASSERT_NO_FATAL_FAILURE(expectPositionsAnswered());
    EXPECT_FALSE(window->Frame().pnlReturnMsg->text().contains(QStringLiteral("会话已失效")));
}

TEST_F(MainWindowSession, ALoginRefusedAfterTheRestartKeepsTheLinkDownAndIsNotTriedAgain) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    // The password was changed elsewhere meanwhile: every further try would be a wrong login.
    server->control().setRule(200, {0, false, 1001, QStringLiteral("交易密码错误"), 0, {}, -1});
    // The start's login went out before the refusal rule was set and was accepted, so only the
    // login repeated after the restart meets the refusal.
    const std::size_t logins = server->control().requestsOf(200).size();
    server->restartTrade();
    ASSERT_TRUE(pumpUntil(
        [&] { return window->Frame().pnlReturnMsg->text().contains(QStringLiteral("交易密码错误")); }, 30000))
        << window->Frame().pnlReturnMsg->text().toStdString();
    EXPECT_TRUE(window->Frame().pnlReturnMsg->text().contains(QStringLiteral("请退出程序后重新登录")));
    pumpUntil([] { return false; }, 5000); // the reconnect timer's next ticks
    EXPECT_FALSE(window->IsLinkUp(TLinkKind::Trade));
    // Exactly one more: if one login was counted before the restart, the total must still be two
    // after the five seconds above.
    EXPECT_EQ(server->control().requestsOf(200).size(), logins + 1);
}

TEST_F(MainWindowSession, ManualSiteSwitchWhileOneRunsSaysItIsBusy) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    // The link stays down: a reconnection must not end the switch before the second click.
    server->setRefuseConnections(sim::Channel::Trade, true);
    server->dropConnections(sim::Channel::Trade);
    ASSERT_TRUE(pumpUntil([&] { return !window->IsLinkUp(TLinkKind::Trade); }, 8000));
    const auto first = window->SiteMenu().SiteItemClick(1);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, TSwitchRequest::Started);
    const auto second = window->SiteMenu().SiteItemClick(1);
    // Whether the first switch is still running at this point depends on timing, so the busy
    // answer and its prompt are required only if it is.
    if (window->Comm().SiteSwitch().IsBusy()) {
        ASSERT_TRUE(second.has_value());
        EXPECT_EQ(*second, TSwitchRequest::Busy);
        EXPECT_TRUE(texts(prompts).contains(QStringLiteral("服务器正在切换中，请稍后再试！")));
    }
}

TEST_F(MainWindowSession, SitePanelDoubleClickRestartsForAnotherSiteWithoutTheExitQuestion) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    // The answer must be queued before the double click, because the question is asked and
    // answered while the click is handled.
    prompts.answer(true); // "是否要切换服务器地址？"
    QTest::mouseDClick(window->Frame().pnlChangeSite, Qt::LeftButton);
    ASSERT_EQ(texts(prompts), QStringList{QStringLiteral("是否要切换服务器地址？")});
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(started.size(), 1);
    // The program started is the running executable itself, so the switch is a restart and not a
    // reconnection within this process.
    EXPECT_EQ(started.first(), QCoreApplication::applicationFilePath());
}

TEST_F(MainWindowSession, LinkIconDoubleClickTellsTheLinkState) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    QTest::mouseDClick(window->Frame().imgNet, Qt::LeftButton);
    ASSERT_EQ(prompts.prompts().size(), 1);
    // Only the start and the end of the text are compared, as the part between the brackets
    // depends on the site.
    EXPECT_TRUE(prompts.prompts().first().text.startsWith(QStringLiteral("交易站点[")));
    EXPECT_TRUE(prompts.prompts().first().text.endsWith(QStringLiteral("]通讯正常！")));
}

// The site's version row: the update mode in field 0, the newest version in field 3.
class VersionCheckModes : public MainWindowRig, public ::testing::WithParamInterface<int> {
protected:
    sim::SimConfig config() const override {
        sim::SimConfig c = sim::SimConfig::loadDefault();
        c.site.rows.insert(11, QStringLiteral("%1;;;9.9.99.0").arg(GetParam()));
        return c;
    }
};

TEST_P(VersionCheckModes, ANewerVersionActsByTheSitesMode) {
    // Only mode 1 asks a question, and its yes must be ready before the login leads to the version
    // step.
    if (GetParam() == 1)
        prompts.answer(true);
    ASSERT_TRUE(login());
    // Every mode says something at the version step; the updater starts with the answer.
    pumpUntil([&] { return !texts(prompts).isEmpty(); }, 15000);
    // Mode 0 must start nothing, so there is nothing to wait for. A timeout is not reported here;
    // the checks on the started list catch it.
    if (GetParam() != 0)
        pumpUntil([&] { return !started.isEmpty(); }, 5000);
    // Leaves time for a second prompt or an unwanted launch to turn up before the results are
    // read.
    pumpUntil([] { return false; }, 200);
    const QStringList shown = texts(prompts);
    switch (GetParam()) {
    case 0:
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.first().startsWith(QStringLiteral("客户端程序已有最新版本发布!")));
        EXPECT_TRUE(started.isEmpty());
        EXPECT_TRUE(waitSteps());
        break;
    case 1:
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.first(), QStringLiteral("客户端程序已有最新版本发布，是否现在进行在线升级？"));
        ASSERT_EQ(started.size(), 1);
        EXPECT_TRUE(started.first().endsWith(QStringLiteral("Updrift")));
        EXPECT_TRUE(waitSteps());
        break;
    // No answer was scripted for this mode: the updater starts without a choice, the window stays
    // hidden and the start does not go on, so waitSteps is not called.
    case 2:
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.first().startsWith(QStringLiteral("您当前使用的客户端版本太低")));
        ASSERT_EQ(started.size(), 1);
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(window->Steps().Done().contains(QStringLiteral("103")));
        break;
    }
}

// Each value runs as a test of its own with a fresh window and server: 0 only informs, 1 asks
// first, 2 insists.
INSTANTIATE_TEST_SUITE_P(Modes, VersionCheckModes, ::testing::Values(0, 1, 2));

TEST_F(MainWindowSession, AnAccountFolderThatCannotBeMadeEndsTheProgramWithItsPath) {
    // A plain file with the folder's name makes creating the folder fail. It has to be there
    // before login, after which the account's folder is needed.
    QFile blocker(programFolder() + "/" + kAccount);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder belongs
    blocker.close();
    ASSERT_TRUE(login());
    ASSERT_TRUE(pumpUntil([&] { return !prompts.prompts().isEmpty(); }, 8000));
    EXPECT_EQ(prompts.prompts().last().text, programFolder() + "/" + kAccount);
    pumpUntil([] { return false; }, 300);
    EXPECT_FALSE(window->isVisible()) << "never running on invisible";
    EXPECT_FALSE(window->Steps().Done().contains(QStringLiteral("103")));
}

TEST_F(MainWindowSession, ALogFolderThatCannotBeMadeStopsTheStartWithItsPath) {
    QFile blocker(programFolder() + "/Log");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The log folder is needed while the window is being made, so this failure comes as an
    // exception out of makeWindow, before any login, and not as a prompt.
    try {
        makeWindow();
        FAIL() << "the start went on without its log folder";
    } catch (const TStartupError& e) {
        EXPECT_EQ(e.Path(), programFolder() + "/Log");
    }
}

// Account 80003 has the condition-order right; the plug-in lies beside the program.
TEST_F(MainWindowPlugins, ConditionPluginStartsOnceTheWindowShows) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(QM_PLUGIN_FIXTURES "/pl_trigger.so"), programFolder() + "/pl_trigger.so"));
    // Starts as true, so false afterwards proves both that the signal came and that the plug-in
    // was still inactive at that moment.
    bool activeWhenShown = true;
    // Made explicitly here, because the signal has to be connected before the login that leads to
    // the window being shown.
    makeWindow();
    QObject::connect(window.get(), &TfrmMain::MainWindowShown,
                     [&] { activeWhenShown = window->Plugins().Trigger().Active(); });
    ASSERT_TRUE(login(QStringLiteral("80003"), QStringLiteral("000000")));
    ASSERT_TRUE(waitSteps());
    EXPECT_FALSE(activeWhenShown);
    // Inactive at the signal and active once the steps are done: the plug-in starts after the
    // window is shown.
    EXPECT_TRUE(window->Plugins().Trigger().Active());
    EXPECT_TRUE(window->Comm().routing.ConditionPluginActive);
}

} // namespace

