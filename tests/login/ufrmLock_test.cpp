/*
 * Drives the lock dialog with scripted prompts and checks what it says, when it closes and with
 * which result, then drives the object that opens it on request. The first tests build TfrmLock
 * directly from a password digest; the later ones let TScreenLock open it, once or twice into a
 * scripted runner and finally as a real window requested from a timer task. RecordingWindows sits
 * between TScreenLock and the windows it hides, so the order of hiding and restoring can be
 * checked. Tests that check messages create a ScriptedPromptService before the dialog and read
 * them back from it.
 */
#include "login/ScreenLock.h"
#include "login/ufrmLock.h"

#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

const QString kPassword = QStringLiteral("abc123");

// Replaces the whole field, so nothing is left over from an earlier entry. A failed ASSERT here
// leaves only this helper; the calling test goes on with its next line.
void typeAndOk(QDialog& d, const QString& text) {
    auto* edit = d.findChild<QLineEdit*>("edtPass");
    ASSERT_NE(edit, nullptr);
    edit->setText(text);
    QTest::mouseClick(d.findChild<QPushButton*>("btnOk"), Qt::LeftButton);
}

QStringList texts(const ScriptedPromptService& prompts) {
    QStringList out;
    for (const auto& p : prompts.prompts())
        out.append(p.text);
    return out;
}

TEST(ScreenLock, TwoWrongEntriesThenTheRightOneUnlock) {
    ScriptedPromptService prompts;
    // The digest is made from the password with blanks around it, yet plain "abc123" has to
    // unlock: LockDigestOf is expected to disregard the outer blanks. Text typed into the dialog
    // gets no such treatment, as a later test checks.
    TfrmLock lock(LockDigestOf(QStringLiteral(" abc123 ")));
    lock.show();
    typeAndOk(lock, "wrong1");
    typeAndOk(lock, "wrong2");
    EXPECT_TRUE(lock.isVisible());
    // Filled in before the picture is taken so that it shows a used field; typeAndOk then sets the
    // same text again and presses OK.
    lock.findChild<QLineEdit*>("edtPass")->setText(kPassword);
    qmtest::SaveScreenshot(lock, "frmLock");
    typeAndOk(lock, kPassword);
    EXPECT_FALSE(lock.isVisible());
    EXPECT_EQ(lock.result(), QDialog::Accepted);
    EXPECT_EQ(texts(prompts), QStringList({"密码错误！", "密码错误！"}));
    EXPECT_EQ(prompts.prompts()[0].caption, "操作提示");
}

TEST(ScreenLock, ThreeWrongEntriesEndAfterTheBox) {
    ScriptedPromptService prompts;
    TfrmLock lock(LockDigestOf(kPassword));
    lock.show();
    for (const char* t : {"a", "b", "c"})
        typeAndOk(lock, t);
    EXPECT_FALSE(lock.isVisible());
    EXPECT_EQ(lock.result(), QDialog::Rejected);
    // The third failure shows the limit message in place of the usual one, not after it, so three
    // entries give three messages and not four.
    EXPECT_EQ(texts(prompts), QStringList({"密码错误！", "密码错误！", "尝试次数超过3次,系统即将退出！"}));
}

TEST(ScreenLock, BlankEntriesDoNotCountAndTheTypedTextIsNotTrimmed) {
    ScriptedPromptService prompts;
    TfrmLock lock(LockDigestOf(kPassword));
    lock.show();
    typeAndOk(lock, "");
    // Blanks alone take the same path as an empty field: a request for a password and no count.
    // With a character among them, as in "abc123 " below, the entry is compared as typed, fails
    // and counts as 1.
    typeAndOk(lock, "   ");
    EXPECT_EQ(lock.FailureCount(), 0);
    typeAndOk(lock, kPassword + " ");
    EXPECT_EQ(lock.FailureCount(), 1);
    EXPECT_TRUE(lock.isVisible());
    EXPECT_EQ(texts(prompts), QStringList({"请输入密码！", "请输入密码！", "密码错误！"}));
    QTest::keyClicks(lock.findChild<QLineEdit*>("edtPass"), "");
    lock.findChild<QLineEdit*>("edtPass")->setText(kPassword);
    // Return inside the password field has to work like the OK button; no button is pressed for
    // this entry.
    QTest::keyClick(lock.findChild<QLineEdit*>("edtPass"), Qt::Key_Return);
    EXPECT_EQ(lock.result(), QDialog::Accepted);
}

TEST(ScreenLock, ClosingAsksFirstAndKeepsTheLockOnNo) {
    ScriptedPromptService prompts;
    TfrmLock lock(LockDigestOf(kPassword));
    lock.show();
    // Answers are queued ahead, because the question is asked and answered inside close().
    prompts.answer(false);
    lock.close();
    EXPECT_TRUE(lock.isVisible());
    QTest::mouseClick(lock.findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    EXPECT_TRUE(lock.isVisible()); // the script ran dry: No
    prompts.answer(true);
    lock.close();
    EXPECT_FALSE(lock.isVisible());
    EXPECT_EQ(lock.result(), QDialog::Rejected);
    // Two calls of close() and one click on Cancel each asked once, so Cancel goes through the
    // same question as closing the window.
    ASSERT_EQ(prompts.prompts().size(), 3);
    EXPECT_EQ(prompts.prompts()[0].text, "即将退出本系统，是否继续？");
    EXPECT_EQ(prompts.prompts()[0].kind, PromptService::Kind::Question);
}

TEST(ScreenLock, EveryTextHasItsTranslationKey) {
    TfrmLock lock(QString{});
    EXPECT_EQ(MissingTranslationKeys(&lock, "SQuillmark"), QStringList());
    EXPECT_EQ(UnnamedTextControls(&lock), QStringList());
}

// Notes each call before passing it on to a real TTopLevelWindows. The windows are therefore truly
// hidden and shown, and the test can still check the order and number of calls.
class RecordingWindows : public IClientWindows {
public:
    void HideForLock() override {
        calls.append("hide");
        inner.HideForLock();
    }
    void RestoreAfterLock() override {
        calls.append("restore");
        inner.RestoreAfterLock();
    }
    QStringList calls;
    TTopLevelWindows inner;
};

TEST(ScreenLock, RequestedLockOpensAfterTheCallerReturnsAndHidesTheOtherWindows) {
    ScriptedPromptService prompts;
    ScriptedDialogRunner runner;
    QWidget mainWindow;
    QWidget orderWindow;
    QWidget hiddenBefore;
    // The tray icon's own window bypasses the window manager: it stays while locked.
    QWidget trayIcon(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    mainWindow.show();
    orderWindow.show();
    trayIcon.show();
    RecordingWindows windows;
    TScreenLock screenLock(windows, [] { return LockDigestOf(kPassword); });
    // Has to be filled in while the dialog is open: once the lock ends the other windows are back,
    // and a check after that could not tell whether they had ever been hidden.
    bool hiddenWhileLocked = false;
    runner.expect("frmLock", [&](QDialog& d) {
        hiddenWhileLocked = !mainWindow.isVisible() && !orderWindow.isVisible() && d.isVisible() &&
                            trayIcon.isVisible();
        // One wrong entry comes first, to show that a failure below the limit neither ends the
        // lock nor restores the windows twice.
        typeAndOk(d, "x");
        typeAndOk(d, kPassword);
    });
    QSignalSpy unlocked(&screenLock, &TScreenLock::Unlocked);
    screenLock.RequestLock();
    screenLock.RequestLock(); // the automatic lock and the menu at once: one lock
    EXPECT_TRUE(runner.ran().isEmpty()); // not inside the caller's task
    // RequestLock leaves the opening to the event loop, so the dialog runs only once events are
    // processed here.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(runner.ran(), QStringList({"frmLock"}));
    EXPECT_TRUE(hiddenWhileLocked);
    EXPECT_EQ(unlocked.count(), 1);
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_TRUE(orderWindow.isVisible());
    EXPECT_FALSE(hiddenBefore.isVisible()); // only what was shown comes back
    EXPECT_EQ(windows.calls, QStringList({"hide", "restore"}));
}

TEST(ScreenLock, AnEndedLockAsksTheProgramToEnd) {
    ScriptedPromptService prompts;
    ScriptedDialogRunner runner;
    RecordingWindows windows;
    TScreenLock screenLock(windows, [] { return LockDigestOf(kPassword); });
    runner.expect("frmLock", [&](QDialog& d) {
        for (const char* t : {"a", "b", "c"})
            typeAndOk(d, t);
    });
    QSignalSpy ended(&screenLock, &TScreenLock::EndRequested);
    // LockNow runs the dialog before it returns, and its result tells whether the lock was opened
    // with the password. Three wrong entries give false and one EndRequested.
    EXPECT_FALSE(screenLock.LockNow());
    EXPECT_EQ(ended.count(), 1);
    // No "restore" after a lock that ended without the password: the hidden windows would
    // otherwise appear again to someone who never gave it.
    EXPECT_EQ(windows.calls, QStringList({"hide"}));
}

} // namespace

namespace {

// Finds the lock as a real window, since the test below has no dialog runner to hand it over.
// Returns null while no lock is visible.
QDialog* shownLock() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmLock" && w->isVisible())
            return qobject_cast<QDialog*>(w);
    return nullptr;
}

// The system timer switches itself off while its tasks run. A lock opened inside the task
// would keep it off for as long as the lock shows: no clock, no pending-operation time-outs,
// no notices.
TEST(ScreenLock, TimerTasksKeepRunningWhileTheAutomaticLockShows) {
    ScriptedPromptService prompts;
    RecordingWindows windows;
    TScreenLock screenLock(windows, [] { return LockDigestOf(kPassword); });
    QTimer systemTimer;
    systemTimer.setInterval(5);
    int ticks = 0;
    QObject::connect(&systemTimer, &QTimer::timeout, [&] {
        systemTimer.stop();
        // Equality, not "at least", so the lock is requested once, in the third tick, and not
        // again in later ones.
        if (++ticks == 3)
            screenLock.RequestLock(); // the automatic lock's task
        systemTimer.start();
    });
    int ticksWhenShown = -1;
    int ticksLater = -1;
    // At 5 ms a tick, 50 ms leaves time for the third tick to request the lock. The second shot
    // then gives the timer 100 ms more with the lock on screen, and only after taking its count
    // does it unlock.
    QTimer::singleShot(50, [&] {
        ticksWhenShown = ticks;
        QTimer::singleShot(100, [&] {
            ticksLater = ticks;
            if (QDialog* lock = shownLock())
                typeAndOk(*lock, kPassword);
        });
    });
    systemTimer.start();
    QElapsedTimer guard;
    guard.start();
    // Ends when the second shot has taken its count. The five-second limit makes a shot that does
    // not come fail the test, because ticksLater is then still -1.
    while (ticksLater < 0 && guard.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    systemTimer.stop();
    EXPECT_FALSE(screenLock.IsLocked());
    EXPECT_EQ(windows.calls, QStringList({"hide", "restore"}));
    // A timer held off by the lock would leave both counts equal. About twenty ticks fit into the
    // 100 ms; asking for more than three leaves room for a slow machine.
    EXPECT_GT(ticksLater, ticksWhenShown + 3);
}

} // namespace
