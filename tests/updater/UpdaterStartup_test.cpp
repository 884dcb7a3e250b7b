/*
 * Covers the updater's start, before any file is fetched. PrepareStart either gives back a plan
 * built from Client.ini or shows one prompt and gives back nothing. The window tests then build
 * TfrmMain directly, with a download type it does not know, so no transfer gets in the way. The
 * ScriptedPrompt is not passed to the code under test, so it has to exist before that code runs
 * for its messages to be recorded.
 */
#include "UpdaterStartup.h"

#include "UpdaterTestSupport.h"
#include "ufrmUpdater.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace updrift;
using namespace updrift::testing;

namespace {

TEST(PrepareStart, WithoutArgumentWarnsAndEnds) {
    ScriptedPrompt prompt;
    AppFolder app;
    // A valid Client.ini is in place, so the missing argument is the only reason left for the
    // refusal.
    app.writeIni(1, QStringLiteral("http://127.0.0.1/"));
    EXPECT_FALSE(PrepareStart({}, app.path()));
    ASSERT_EQ(prompt.prompts().size(), 1);
    EXPECT_EQ(prompt.prompts()[0].kind, PromptService::Kind::Warning);
    EXPECT_EQ(prompt.prompts()[0].text, u"自动升级程序必须从客户端菜单中启动！");
    EXPECT_EQ(prompt.prompts()[0].caption, u"升级提示");
}

TEST(PrepareStart, WithoutClientIniShowsTheErrorAndEnds) {
    ScriptedPrompt prompt;
    AppFolder app;
    EXPECT_FALSE(PrepareStart({QStringLiteral("Quillmark")}, app.path()));
    ASSERT_EQ(prompt.prompts().size(), 1);
    EXPECT_EQ(prompt.prompts()[0].kind, PromptService::Kind::Error);
    EXPECT_EQ(prompt.prompts()[0].text, u"配置文件不存在！");
    EXPECT_EQ(prompt.prompts()[0].caption, u"操作提示");
    EXPECT_TRUE(QFileInfo(app.download()).isDir()); // made before the settings are read
}

TEST(PrepareStart, UnwritableFolderNamesTheDownloadFolder) {
    ScriptedPrompt prompt;
    AppFolder app;
    // A plain file takes the name DownLoad, so the folder of that name cannot be made. There is no
    // Client.ini either, yet the single prompt is about the folder.
    writeFile(app.path() + QStringLiteral("DownLoad"), "a file in the way");
    EXPECT_FALSE(PrepareStart({QStringLiteral("Quillmark")}, app.path()));
    ASSERT_EQ(prompt.prompts().size(), 1);
    EXPECT_EQ(prompt.prompts()[0].text, app.path() + QStringLiteral("DownLoad"));
}

TEST(PrepareStart, ReadsTheUpdateSettings) {
    ScriptedPrompt prompt;
    AppFolder app;
    app.writeIni(3, QStringLiteral("10.1.2.3 3900"));
    const auto plan = PrepareStart({QStringLiteral("Quillmark")}, app.path());
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->settings.downloadType, 3);
    EXPECT_EQ(plan->settings.url, u"10.1.2.3 3900");
    EXPECT_EQ(plan->clientExe, u"Quillmark");

    // The file now exists but lacks the section with the update settings. Unlike a missing file
    // this is no error: the type falls back to 1 and the URL to loopback.
    writeFile(app.path() + QStringLiteral("Client.ini"), "[Param]\r\n");
    const auto defaults = PrepareStart({QStringLiteral("Quillmark")}, app.path());
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->settings.downloadType, 1);
    EXPECT_EQ(defaults->settings.url, u"http://127.0.0.1/");
    EXPECT_TRUE(prompt.prompts().isEmpty());
}

TEST(UpdaterWindow, UnknownDownloadTypeSaysSoAndStaysIdle) {
    ScriptedPrompt prompt;
    AppFolder app;
    TfrmMain window(app.path(), QStringLiteral("Quillmark"), {5, QStringLiteral("http://127.0.0.1/")});
    window.show();
    window.flow().Start();
    ASSERT_EQ(prompt.prompts().size(), 1);
    EXPECT_EQ(prompt.prompts()[0].kind, PromptService::Kind::Error);
    EXPECT_TRUE(prompt.prompts()[0].text.contains(u"5"));
    // With type 5 neither timer runs, so the flow stays at its first step and the window stays
    // open for the user.
    EXPECT_FALSE(window.flow().webTimer()->isActive());
    EXPECT_FALSE(window.flow().tcpTimer()->isActive());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.flow().step(), UpdaterFlow::FetchList);
    EXPECT_TRUE(window.windowTitle().startsWith(u"在线升级-V"));
    EXPECT_TRUE(
        window.windowTitle().endsWith(TToolKit::GetFileVersion(QCoreApplication::applicationFilePath())));
}

TEST(UpdaterWindow, CancelAsksUnlessReplacerIsNext) {
    ScriptedPrompt prompt;
    AppFolder app;
    TfrmMain window(app.path(), QStringLiteral("Quillmark"), {5, {}});
    window.show();
    auto* cancel = window.findChild<QPushButton*>(QStringLiteral("btn2"));
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->text(), u"取消");
    // click() runs the handler before it returns, so the answer must be set beforehand.
    prompt.answer(false);
    cancel->click();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(prompt.prompts().last().text, u"升级尚未全部完成，确实要退出吗？");
    prompt.answer(true);
    cancel->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.flow().step(), UpdaterFlow::Closing);
}

} // namespace

#include "foundation/ui/uTranslateForm.h"

namespace {

TEST(UpdaterWindow, EveryTextItShowsHasATranslationKey) {
    AppFolder app;
    TfrmMain window(app.path(), QStringLiteral("Quillmark"), {5, {}});
    // Comparing with an empty list, not just checking a count, makes a failure print the offending
    // texts.
    EXPECT_EQ(MissingTranslationKeys(&window, QStringLiteral("Updrift")), QStringList());
    EXPECT_EQ(UnnamedTextControls(&window), QStringList());
}

} // namespace
