/*
 * Exercises the tray icon's decisions without a desktop tray. Callbacks for the lock state and for
 * tray availability are passed in, clicks are simulated by calling the activation slot or
 * triggering menu actions found by object name, and signal spies count the requests that come out.
 */
#include "mainwin/TrayIcon.h"

#include "foundation/ui/PromptService.h"

#include <QAction>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

QIcon someIcon() {
    QPixmap p(16, 16);
    p.fill(Qt::blue);
    return QIcon(p);
}

TEST(TrayIcon, ClicksShowTheWindowUnlessTheLockShows) {
    bool locked = false;
    TTrayIcon tray(someIcon(), [&] { return locked; }, [] { return true; });
    QSignalSpy shown(&tray, &TTrayIcon::ShowWindowRequested);
    tray.OnActivated(QSystemTrayIcon::Trigger);
    tray.OnActivated(QSystemTrayIcon::DoubleClick);
    tray.OnActivated(QSystemTrayIcon::Context); // the menu opens instead
    EXPECT_EQ(shown.count(), 2);
    locked = true;
    tray.OnActivated(QSystemTrayIcon::Trigger);
    // The menu entry must respect the lock as the click does, or it would be a way around it.
    tray.Menu()->findChild<QAction*>("mniShowWindow")->trigger();
    EXPECT_EQ(shown.count(), 2);
    locked = false;
    tray.Menu()->findChild<QAction*>("mniShowWindow")->trigger();
    EXPECT_EQ(shown.count(), 3);
}

TEST(TrayIcon, QuitAsksFirst) {
    ScriptedPromptService prompts;
    TTrayIcon tray(someIcon(), {}, [] { return true; });
    tray.SetCaption("期货交易");
    QSignalSpy quit(&tray, &TTrayIcon::QuitRequested);
    QAction* item = tray.Menu()->findChild<QAction*>("mniQuit");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "退出程序");
    // No answer has been queued, so the scripted prompt counts as a refusal and no quit request
    // goes out.
    item->trigger();
    EXPECT_EQ(quit.count(), 0);
    prompts.answer(true);
    item->trigger();
    EXPECT_EQ(quit.count(), 1);
    EXPECT_EQ(prompts.prompts()[0].text, "程序还在运行,您确认要退出吗?");
    EXPECT_EQ(prompts.prompts()[0].caption, "期货交易");
}

TEST(TrayIcon, WithoutATrayNoIconShowsAndMinimisingKeepsTheTaskBarEntry) {
    // Tray reported as unavailable: a window hidden on minimising could then not be brought back,
    // so HideOnMinimize must refuse for both arguments.
    TTrayIcon tray(someIcon(), {}, [] { return false; });
    tray.Add("Quillmark");
    EXPECT_FALSE(tray.IsShown());
    EXPECT_FALSE(tray.HideOnMinimize(true));
    EXPECT_FALSE(tray.HideOnMinimize(false));
}

} // namespace
