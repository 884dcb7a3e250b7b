/*
 * Checks the link icons, the questions asked on closing or changing the server, and the order of
 * the shutdown steps. Icon changes go through a shared TLinkState that the tests read back.
 * Dialogs are answered by a ScriptedPromptService created before the code under test asks
 * anything; it records each prompt, so the tests can check both the texts and how often a question
 * came up. The shutdown tests compare lists of steps without running them.
 */
#include "mainwin/CloseQuestion.h"
#include "mainwin/LinkIcons.h"
#include "mainwin/ShutdownOrder.h"

#include "comm/CommRouting.h"
#include "foundation/ui/PromptService.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(LinkIcons, StateAndPictureChangeTogether) {
    TLinkState state;
    QLabel net, infoNet;
    QPixmap up(4, 4), down(4, 4);
    up.fill(Qt::green);
    down.fill(Qt::red);
    TLinkIcons icons(state, &net, &infoNet, up, down);
    EXPECT_FALSE(icons.IsLinkUp(TLinkKind::Trade));
    // A Tag of 1 marks a link that is down and 0 one that is up. The label has it right after
    // construction, before any SetLinkUp call.
    EXPECT_EQ(net.property("Tag").toInt(), 1);
    icons.SetLinkUp(TLinkKind::Push, true);
    // The state is indexed by number: 1 is the push link and 0 the trade link, which must stay
    // unchanged.
    EXPECT_TRUE(state.IsLinkUp(1));
    EXPECT_FALSE(state.IsLinkUp(0));
    EXPECT_EQ(infoNet.property("Tag").toInt(), 0);
    // Each picture has a single colour, so one pixel tells which of the two is shown.
    EXPECT_EQ(infoNet.pixmap().toImage().pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(net.pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
}

TEST(LinkIcons, DoubleClickReportsTheStateWithTheServerName) {
    ScriptedPromptService prompts;
    TLinkState state;
    // Without labels the state is still kept and reported.
    TLinkIcons icons(state, nullptr, nullptr, {}, {});
    icons.SetLinkUp(TLinkKind::Trade, true);
    icons.ShowLinkState(TLinkKind::Trade, "交易一");
    icons.ShowLinkState(TLinkKind::Push, "主推一");
    ASSERT_EQ(prompts.prompts().size(), 2);
    EXPECT_EQ(prompts.prompts()[0].text, "交易站点[交易一]通讯正常！");
    EXPECT_EQ(prompts.prompts()[0].caption, "通讯状态信息");
    EXPECT_EQ(prompts.prompts()[0].kind, PromptService::Kind::Information);
    EXPECT_EQ(prompts.prompts()[1].text, "主推站点[主推一]通讯断开！");
    EXPECT_EQ(prompts.prompts()[1].caption, "通讯状态");
    EXPECT_EQ(prompts.prompts()[1].kind, PromptService::Kind::Error);
    EXPECT_EQ(LinkStateMessage(TLinkKind::Trade, false, "s").Text, "交易站点[s]通讯断开！");
}

TEST(CloseQuestion, AskedOnlyAfterThePostLoginSteps) {
    ScriptedPromptService prompts;
    TCloseQuestion close;
    EXPECT_TRUE(close.CanClose("期货交易"));
    EXPECT_TRUE(prompts.prompts().isEmpty());
    close.SetAskOnClose(true);
    // No answer has been scripted yet, and the question counts as declined. It is recorded all the
    // same, which is why two prompts are expected below.
    EXPECT_FALSE(close.CanClose("期货交易"));
    prompts.answer(true);
    EXPECT_TRUE(close.CanClose("期货交易"));
    ASSERT_EQ(prompts.prompts().size(), 2);
    EXPECT_EQ(prompts.prompts()[0].text, "程序还在运行,您确认要退出吗?");
    EXPECT_EQ(prompts.prompts()[0].caption, "期货交易");
}

TEST(CloseQuestion, SiteChangeOnYesClosesWithoutTheExitQuestionAndRestarts) {
    ScriptedPromptService prompts;
    QStringList started;
    // The injected starter only records the program and its arguments, so no process is launched.
    TCloseQuestion close([&](const QString& program, const QStringList& args) {
        started << program << args;
        return true;
    });
    close.SetAskOnClose(true);
    EXPECT_FALSE(close.ConfirmSiteChange());
    // A declined change leaves the exit question switched on.
    EXPECT_TRUE(close.AskOnClose());
    prompts.answer(true);
    EXPECT_TRUE(close.ConfirmSiteChange());
    EXPECT_TRUE(close.CanClose("x"));
    // Both prompts come from the two ConfirmSiteChange calls, so CanClose added none.
    EXPECT_EQ(prompts.prompts().size(), 2);
    EXPECT_EQ(prompts.prompts()[1].text, "是否要切换服务器地址？");
    EXPECT_TRUE(close.RestartProgram("/opt/qm/Quillmark"));
    // The path appears twice because the program is also passed its own path as the first
    // argument.
    EXPECT_EQ(started, QStringList({"/opt/qm/Quillmark", "/opt/qm/Quillmark"}));
}

TEST(ShutdownOrder, FullSessionInItsOrder) {
    TShutdownState s;
    s.TradeCommExists = s.UnifiedAuthDone = s.AccountFolderKnown = s.QueryGridLogicExists = true;
    QStringList names;
    for (TShutdownStep step : ShutdownSteps(s))
        names.append(ShutdownStepName(step));
    EXPECT_EQ(names, QStringList({"FreeQuoteCache", "UnloadPlugins", "SendLogout", "SendTerminalAuth", "StopTimers",
                                  "SaveLayout", "DeleteAccountDayFiles", "FreeSessionLists", "StopRefreshThread",
                                  "FreeStringLists", "WriteExitLog", "StopWorkerThreads", "FreeObjects",
                                  "SaveEntrustViewKeys", "FreeMenus"}));
}

TEST(ShutdownOrder, CancelledLoginWritesNoPreferencesAndSendsNothing) {
    // With a default state, the steps that need a session or a known account must drop out of the
    // list.
    const QList<TShutdownStep> steps = ShutdownSteps(TShutdownState{});
    for (TShutdownStep never : {TShutdownStep::SendLogout, TShutdownStep::SendTerminalAuth, TShutdownStep::SaveLayout,
                                TShutdownStep::DeleteAccountDayFiles, TShutdownStep::SaveEntrustViewKeys})
        EXPECT_FALSE(steps.contains(never)) << ShutdownStepName(never).toStdString();
    // The exit line has to be written while the worker threads are still running.
    EXPECT_LT(steps.indexOf(TShutdownStep::WriteExitLog), steps.indexOf(TShutdownStep::StopWorkerThreads));
}

TEST(ShutdownOrder, DayFilesOfTheAccountAreDeleted) {
    QTemporaryDir dir;
    for (const char* name : {"bill.prn", "F2AC.dat", "MyTrade.ini"}) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
    }
    EXPECT_TRUE(DeleteAccountDayFiles(dir.path()).isEmpty());
    // The two day files are gone and the account's settings file stays.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"MyTrade.ini"}));
}

} // namespace
