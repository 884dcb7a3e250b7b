/*
 * Covers three helpers of the main window. IsProcessRunning looks through a proc folder for a
 * program of a given user; TUpdaterStart uses such a check to avoid a second updater and reports a
 * missing or failing one; TSiteMenu reads the login sites from an ini file, shows them by link
 * state and passes a chosen site to a switch callback. The process list, the starter, the link
 * states and the switch are all replaceable, so most tests touch nothing but temporary folders.
 */
#include "mainwin/ProcessScan.h"
#include "mainwin/SiteMenu.h"
#include "mainwin/UpdaterStart.h"

#include "foundation/ui/PromptService.h"
#include "platform/IniFile.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A /proc of our own: each process a folder with its exe link, owned by the test's user.
class FakeProc {
public:
    // Makes a symbolic link named exe that points to the given path; the path itself need not
    // exist.
    void add(int pid, const QString& exe) {
        const QString d = dir.filePath(QString::number(pid));
        QDir().mkpath(d);
        QFile::link(exe, d + "/exe");
    }
    QString root() const { return dir.path(); }
    QTemporaryDir dir;
};

TEST(ProcessScan, MatchesFileNameOrWholePathWithoutCaseAmongTheUsersProcesses) {
    FakeProc proc;
    proc.add(101, "/opt/qm/Updrift");
    proc.add(102, "/usr/bin/bash");
    // A folder whose name is no process number, like those in the real proc, which the scan has to
    // pass over.
    QDir().mkpath(proc.dir.filePath("self"));
    const uid_t me = ::getuid();
    EXPECT_TRUE(IsProcessRunning("updrift", proc.root(), me));
    EXPECT_TRUE(IsProcessRunning("/OPT/qm/UPDRIFT", proc.root(), me));
    // The whole file name has to match, not just its beginning.
    EXPECT_FALSE(IsProcessRunning("Updrift.exe", proc.root(), me));
    EXPECT_FALSE(IsProcessRunning("Updrift", proc.root(), me + 1)); // another user's updater
}

// Leaves out the root and user arguments, so the defaults are tried on the real process list.
TEST(ProcessScan, FindsThisTestProgramOnTheRunningSystem) {
    EXPECT_TRUE(IsProcessRunning(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    EXPECT_FALSE(IsProcessRunning("no-such-program-qm"));
}

// The fake starter sets running, which the process check then reports, so the second Start returns
// false without calling the starter again.
TEST(UpdaterStart, StartsWithTheClientsNameInTheProgramFolderAndNeverTwice) {
    struct Start {
        QString program;
        QStringList args;
        QString dir;
    };
    QList<Start> starts;
    bool running = false;
    TUpdaterStart updater(
        "/opt/qm", "Quillmark",
        [&](const QString& p, const QStringList& a, const QString& d) -> qint64 {
            starts.append({p, a, d});
            running = true;
            // A process number other than 0 counts as started; the failing updater below returns
            // 0.
            return 4242;
        },
        [&](const QString& name) { return running && name == "Updrift"; });
    EXPECT_TRUE(updater.Start());
    EXPECT_FALSE(updater.Start());
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].program, "/opt/qm/Updrift");
    EXPECT_EQ(starts[0].args, QStringList({"Quillmark"}));
    EXPECT_EQ(starts[0].dir, "/opt/qm");
    running = false; // the updater ended: the next click starts it again
    EXPECT_TRUE(updater.Start());
}

// The updater missing from the program folder, or failing to start: the trader is told.
TEST(UpdaterStart, AMissingOrFailingUpdaterIsSaidSo) {
    ScriptedPromptService prompts;
    QTemporaryDir folder;
    // The folder is still empty, so the message has to come from the file check and not from a
    // failed start.
    TUpdaterStart missing(folder.path(), "Quillmark", {}, [](const QString&) { return false; });
    EXPECT_FALSE(missing.Start());
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_TRUE(prompts.prompts()[0].text.startsWith(QStringLiteral("找不到升级程序"))) << prompts.prompts()[0].text.toStdString();

    QFile updrift(folder.filePath("Updrift"));
    ASSERT_TRUE(updrift.open(QIODevice::WriteOnly));
    // Made executable so that this updater gets past the check for a missing program and reaches
    // the starter, which then fails.
    updrift.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    updrift.close();
    TUpdaterStart failing(
        folder.path(), "Quillmark", [](const QString&, const QStringList&, const QString&) -> qint64 { return 0; },
        [](const QString&) { return false; });
    EXPECT_FALSE(failing.Start());
    ASSERT_EQ(prompts.prompts().size(), 2);
    EXPECT_TRUE(prompts.prompts()[1].text.contains(QStringLiteral("启动失败"))) << prompts.prompts()[1].text.toStdString();
}

class SiteMenuTest : public ::testing::Test {
protected:
    // The menu is constructed before this runs and holds just the path, so every test has to call
    // LoadSites before it uses the menu. Server keys count from 1, Count says how many are read,
    // and index names the current site.
    void SetUp() override {
        IniFile ini(iniPath());
        ini.writeInteger("LoginServer", "Count", 2);
        ini.writeString("LoginServer", "Server1", "电信站点;127.0.0.1;7001");
        ini.writeString("LoginServer", "Server2", "联通站点;127.0.0.1;7002");
        ini.writeInteger("LoginServer", "index", 1);
    }
    QString iniPath() const { return dir.filePath("Client.ini"); }
    // Lists the texts of the visible items without separators and adds a star to the checked one,
    // so one comparison covers visibility, order and the current site.
    QStringList visibleItems() const {
        QStringList out;
        for (QAction* a : menu.Menu()->actions())
            if (a->isVisible() && !a->isSeparator())
                out.append(a->text() + (a->isChecked() ? "*" : ""));
        return out;
    }

    // Has to stay above menu, whose initializer calls iniPath and so needs the folder to exist
    // already.
    QTemporaryDir dir;
    bool tradeUp = true, pushUp = true;
    TSwitchRequest answer = TSwitchRequest::Started;
    QList<QPair<QString, int>> requests;
    TSiteMenu menu{iniPath(),
                   [this](const TServerItem& s, int i) {
                       requests.append({s.Name, i});
                       // Each request is recorded before the answer is given, so a busy one counts
                       // as well.
                       return answer;
                   },
                   [this](TLinkKind l) { return l == TLinkKind::Trade ? tradeUp : pushUp; }};
};

TEST_F(SiteMenuTest, ItemsPerSiteThenTheTwoSettings) {
    menu.LoadSites();
    const QList<QAction*> items = menu.Menu()->actions();
    ASSERT_EQ(items.size(), 5);
    // Object names count from 0 while the data counts from 1 like the ini keys: the second item is
    // LoginServer1 but carries 2.
    EXPECT_EQ(items[0]->objectName(), "LoginServer0");
    EXPECT_EQ(items[1]->text(), "联通站点");
    EXPECT_EQ(items[1]->toolTip(), "联通站点");
    EXPECT_EQ(items[1]->data().toInt(), 2);
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3]->text(), "通讯配置");
    EXPECT_EQ(items[4]->text(), "站点测试");
    // The temporary IniFile is gone at the end of this statement, before LoadSites reads the file
    // again. The Server1 and Server2 keys are still there, so Count alone decides.
    IniFile(iniPath()).writeInteger("LoginServer", "Count", 0);
    // Loading again replaces the old items instead of adding to them.
    menu.LoadSites();
    EXPECT_EQ(menu.Menu()->actions().size(), 3); // the separator and the two settings
}

// The sites only while the icon's link is down; the settings and the speed test always, so
// the menu never opens empty on a link icon.
TEST_F(SiteMenuTest, SitesShowOnlyOnTheIconOfALinkThatIsDownTheSettingsAlways) {
    menu.LoadSites();
    const QStringList settingsOnly{"通讯配置", "站点测试"};
    menu.PreparePopup(TLinkKind::Trade);
    EXPECT_EQ(visibleItems(), settingsOnly); // both links up
    pushUp = false;
    menu.PreparePopup(TLinkKind::Trade);
    // The push link is down, but this is the trade icon, whose own link is up, so no sites are
    // shown.
    EXPECT_EQ(visibleItems(), settingsOnly);
    menu.PreparePopup(TLinkKind::Push);
    EXPECT_EQ(visibleItems(), QStringList({"电信站点*", "联通站点", "通讯配置", "站点测试"}));
    menu.PreparePopup(std::nullopt);
    // Without a link even the two settings are hidden.
    EXPECT_TRUE(visibleItems().isEmpty());
}

// An empty result means that no switch was asked for, as with a click on the current site while
// both links are up. When a link is down, the same click is a request to connect again.
TEST_F(SiteMenuTest, SwitchRequestsAndTheBusyMessage) {
    ScriptedPromptService prompts;
    menu.LoadSites();
    EXPECT_FALSE(menu.SiteItemClick(1).has_value()); // the current site, both links up
    EXPECT_EQ(menu.SiteItemClick(2), TSwitchRequest::Started);
    tradeUp = false;
    EXPECT_EQ(menu.SiteItemClick(1), TSwitchRequest::Started); // the current site while a link is down
    answer = TSwitchRequest::Busy;
    EXPECT_EQ(menu.SiteItemClick(2), TSwitchRequest::Busy);
    // Four clicks but three requests: the first asked for nothing, and the busy one did reach the
    // callback.
    EXPECT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0], qMakePair(QString("联通站点"), 2));
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].text, "服务器正在切换中，请稍后再试！");
    EXPECT_EQ(prompts.prompts()[0].kind, PromptService::Kind::Warning);
}

TEST_F(SiteMenuTest, ASiteChosenInTheSettingsIsOfferedFirst) {
    ScriptedPromptService prompts;
    menu.LoadSites();
    // No answer has been scripted yet, so the question counts as declined and no switch is
    // requested.
    EXPECT_FALSE(menu.OfferSwitch(2).has_value());
    prompts.answer(true);
    EXPECT_EQ(menu.OfferSwitch(2), TSwitchRequest::Started);
    EXPECT_EQ(prompts.prompts()[0].text, "是否切换到站点:联通站点 ?");
    EXPECT_EQ(requests.size(), 1);
    // There are just two sites, so number 9 names none and nothing is offered.
    EXPECT_FALSE(menu.OfferSwitch(9).has_value());
}

} // namespace
