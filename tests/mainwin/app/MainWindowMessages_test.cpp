// The real main window against simbroker: the message window opened by the notices at its
// post-login step, the progress window of the build, and the help menu's about box, links
// and help file.

#include "MainWindowRig.h"

#include "StartupProgress.h"
#include "SystemMessages.h"
#include "comm/WindowMessages.h"
#include "dialogs/ufrmAbout.h"
#include "dialogs/ufrmCommonLink.h"
#include "dialogs/ufrmSysMsg.h"
#include "dialogs/ufrmWaitting2.h"
#include "foundation/ui/uCvFuMsgHint.h"
#include "platform/Gbk.h"
#include "mainwin/app/MainMenus.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QUrl>

namespace {

using namespace mainwintest;

class MainWindowMessages : public MainWindowRig {};

// Records where a top-level window of that object name was shown and what the main window
// looked like then.
class ShowWatcher : public QObject {
public:
    explicit ShowWatcher(QString name, std::function<void(QWidget&)> onShow)
        : name_(std::move(name)), onShow_(std::move(onShow)) {
        qApp->installEventFilter(this);
    }
    ~ShowWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == name_ && watched->isWidgetType())
            onShow_(*static_cast<QWidget*>(watched));
        return false;
    }

private:
    QString name_;
    std::function<void(QWidget&)> onShow_;
};

// Eats the post-login step messages of the window while told to.
class StepHold : public QObject {
public:
    StepHold(QObject& window, std::function<bool()> holding) : window_(window), holding_(std::move(holding)) {
        window_.installEventFilter(this);
    }
    ~StepHold() override { window_.removeEventFilter(this); }
    int held() const { return held_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_ || event->type() != WindowMessageEvent::typeOf(WM_LOGIN_STEP) || !holding_())
            return false;
        ++held_;
        return true;
    }

private:
    QObject& window_;
    std::function<bool()> holding_;
    int held_ = 0;
};

TEST_F(MainWindowMessages, NoticeOpensTheMessageWindowAndItsCloseLetsTheStepsGoOn) {
    makeWindow();
    int shows = 0;
    bool stepsLeftAtShow = false;
    bool closed = false;
    auto watcher = std::make_unique<ShowWatcher>(QStringLiteral("frmSysMsg"), [&](QWidget& w) {
        ++shows;
        stepsLeftAtShow = !window->Steps().Remaining().isEmpty();
        // The trader closes it at once, while steps still wait.
        QTimer::singleShot(0, &w, [&w, &closed] {
            QTest::mouseClick(w.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
            closed = true;
        });
    });
    // The reserved phrase is the first answer with something to show. From its request
    // until the trader's close, the step messages are dropped: however late or early the
    // answer comes, the window opens with steps left, and only its close moves the chain on.
    StepHold hold(*window, [&] { return !closed && window->Steps().Done().contains(QStringLiteral("1535")); });
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    EXPECT_GT(hold.held(), 0) << "the phrase's own step message was held back";
    EXPECT_EQ(window->Steps().Done(), TLoginSteps::DefaultSteps()) << "every step ran after the close";
    EXPECT_TRUE(stepsLeftAtShow) << "the window opens at its step, during the chain";

    TfrmSysMsg* messages = window->SystemMessages().Window();
    ASSERT_NE(messages, nullptr);
    // simbroker's notice, its line breaks restored, and the account's reserved phrase.
    ASSERT_TRUE(pumpUntil([&] { return !server->control().requestsOf(1016).empty(); }, 5000));
    auto* memo = messages->findChild<QPlainTextEdit*>("mmoSys");
    ASSERT_TRUE(pumpUntil([&] { return memo->toPlainText().contains(QStringLiteral("仅供测试与演示")); }, 5000));
    EXPECT_TRUE(memo->toPlainText().startsWith(QStringLiteral("欢迎使用模拟期货交易系统")));
    EXPECT_FALSE(memo->toPlainText().contains(QLatin1Char('^')));
    EXPECT_EQ(messages->findChild<QLabel*>("lblIdentityInfo")->text(), QStringLiteral("模拟预留信息"));
    // The notices came after the close: they refilled the closed window without showing it again.
    EXPECT_EQ(shows, 1) << "later notices refresh the window made already";
    EXPECT_FALSE(messages->isVisible());
    watcher.reset();

    // From the menu it opens again on its system page with the same data.
    window->Menus().Action(QStringLiteral("NShowSysMsg"))->trigger();
    ASSERT_TRUE(messages->isVisible());
    EXPECT_EQ(messages->Mode(), TfrmSysMsg::SystemPage);
    qmtest::SaveScreenshot(*messages, "mainwin_system_messages");
}

TEST_F(MainWindowMessages, MessageWindowStaysOpenForTheTraderWhileTheStepsFinish) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    // The window opens with the notices' answer, which a loaded machine may hand over after
    // the last step has run.
    ASSERT_TRUE(pumpUntil([&] { return window->SystemMessages().Window() != nullptr; }, 8000));
    TfrmSysMsg* messages = window->SystemMessages().Window();
    EXPECT_TRUE(pumpUntil([&] { return messages->isVisible(); }, 5000));
    const QStringList done = window->Steps().Done();
    // A close after the chain ended changes nothing.
    QTest::mouseClick(messages->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    pumpUntil([] { return false; }, 200);
    EXPECT_FALSE(messages->isVisible());
    EXPECT_EQ(window->Steps().Done(), done);
}

TEST_F(MainWindowMessages, PushedMessagePopsUpFlashesTheIconAndOpensThePersonalPage) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    if (TfrmSysMsg* shown = window->SystemMessages().Window())
        shown->close();
    TCvFuMsgHint& hint = window->SystemMessages().MsgHint();
    const int before = hint.shownCount();
    ASSERT_EQ(server->push().pushSystemMessage(kAccount, 2, QStringLiteral("交割月合约请及时平仓")), 1);
    ASSERT_TRUE(pumpUntil([&] { return hint.shownCount() > before; }, 8000));
    EXPECT_TRUE(hint.isFlashing());
    ASSERT_FALSE(hint.popups().isEmpty());
    EXPECT_TRUE(hint.popups().last()->lblText()->text().contains(QStringLiteral("交割月合约")));

    QLabel* icon = window->Frame().imgSysMsg;
    ASSERT_NE(icon, nullptr);
    QTest::mouseDClick(icon, Qt::LeftButton);
    TfrmSysMsg* messages = window->SystemMessages().Window();
    ASSERT_NE(messages, nullptr);
    EXPECT_TRUE(messages->isVisible());
    EXPECT_EQ(messages->Mode(), TfrmSysMsg::PersonalPage);
    EXPECT_FALSE(hint.isFlashing()) << "looked at";
    // The day's message log, written by the message-log thread, read back unscrambled.
    auto* memo = messages->findChild<QPlainTextEdit*>("mmoPersonMsg");
    ASSERT_TRUE(pumpUntil(
        [&] {
            messages->ShowMessages();
            return memo->toPlainText().contains(QStringLiteral("交割月合约请及时平仓"));
        },
        5000));
    qmtest::SaveScreenshot(*messages, "mainwin_personal_messages");
}

TEST_F(MainWindowMessages, ProgressWindowShowsDuringTheBuildAndIsGoneWhenTheWindowShows) {
    makeWindow();
    bool mainVisibleAtProgress = true;
    int progressShows = 0;
    ShowWatcher watcher(QStringLiteral("frmWaitting2"), [&](QWidget&) {
        ++progressShows;
        mainVisibleAtProgress = window->isVisible();
    });
    bool progressVisibleAtShow = true;
    QObject::connect(window.get(), &TfrmMain::MainWindowShown, [&] {
        TfrmWaitting2* progress = window->StartupProgress().Window();
        progressVisibleAtShow = progress && progress->isVisible();
    });
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    EXPECT_EQ(progressShows, 1);
    EXPECT_FALSE(mainVisibleAtProgress);
    EXPECT_FALSE(progressVisibleAtShow);
    TfrmWaitting2* progress = window->StartupProgress().Window();
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(progress->Progress(), 96);
    const QStringList lines =
        progress->findChild<QPlainTextEdit*>("mmoLog")->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    for (int stage = 0; stage < 5; ++stage)
        EXPECT_TRUE(lines[stage].endsWith(TfrmWaitting2::StageText(stage))) << lines[stage].toStdString();
    EXPECT_EQ(progress->findChild<QLabel*>("lblProgress")->text(), QStringLiteral("96%"));
    // As it stood at the end of the build.
    progress->show();
    qmtest::SaveScreenshot(*progress, "mainwin_startup_progress");
    progress->close();
}

class MainWindowHelpMenu : public MainWindowRig {
protected:
    void SetUp() override {
        MainWindowRig::SetUp();
        TMainWindowOptions options;
        options.ProgramFolder = programFolder();
        options.TrayWanted = false;
        options.OpenUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        window = std::make_unique<TfrmMain>(options);
    }
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(programFolder() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QList<QUrl> opened;
};

TEST_F(MainWindowHelpMenu, AboutShowsTheProgramVersionAndLinksOpenOnlyWebAddresses) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    QString shownVersion;
    dialogs.expect(QStringLiteral("frmAbout"), [&](QDialog& d) {
        shownVersion = d.findChild<QLabel*>("lblVersion")->text();
        qmtest::SaveScreenshot(d, "mainwin_about");
        QTest::mouseClick(d.findChild<QPushButton*>("btn1"), Qt::LeftButton);
    });
    window->Menus().Action(QStringLiteral("mniNAbout"))->trigger();
    EXPECT_TRUE(dialogs.ran().contains(QStringLiteral("frmAbout")));
    EXPECT_EQ(shownVersion, window->ExeVersion());

    // Without CommonLink.csv the links item does nothing.
    window->Menus().Action(QStringLiteral("mniNPersonLink"))->trigger();
    EXPECT_FALSE(dialogs.ran().contains(QStringLiteral("frmCommonLink")));

    writeFile(QStringLiteral("CommonLink.csv"),
              gbk::encode(QStringLiteral("期货公司主页,https://broker.invalid/\r\n本地程序,file:///bin/sh\r\n空地址,\r\n")));
    dialogs.expect(QStringLiteral("frmCommonLink"), [&](QDialog& d) {
        qmtest::SaveScreenshot(d, "mainwin_common_links");
        auto& links = static_cast<TfrmCommonLink&>(d);
        links.OpenLink(1);
        links.OpenLink(2);
        links.OpenLink(3);
    });
    window->Menus().Action(QStringLiteral("mniNPersonLink"))->trigger();
    EXPECT_TRUE(dialogs.ran().contains(QStringLiteral("frmCommonLink")));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://broker.invalid/"))});
    ASSERT_FALSE(prompts.prompts().isEmpty());
    EXPECT_TRUE(prompts.prompts().last().text.contains(QStringLiteral("file:///bin/sh")));
}

TEST_F(MainWindowHelpMenu, HelpOpensOnlyTheHelpFileOfTheProgramFolder) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    QAction* help = window->Menus().Action(QStringLiteral("NHelp"));
    EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));
    help->trigger();
    EXPECT_TRUE(opened.isEmpty()) << "no help file, nothing opened";
    writeFile(QStringLiteral("help.chm"), "help");
    help->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl::fromLocalFile(programFolder() + QStringLiteral("/help.chm")));
}

TEST_F(MainWindowHelpMenu, UpdateLockAndExitItemsAnswer) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    for (const char* name : {"NUpdate", "NLockScreen", "mniNExit", "NShowSysMsg"})
        EXPECT_TRUE(window->Menus().Action(QString::fromLatin1(name))->isEnabled()) << name;
    // The exit item asks first; No keeps the window.
    prompts.answer(false);
    window->Menus().Action(QStringLiteral("mniNExit"))->trigger();
    ASSERT_FALSE(prompts.prompts().isEmpty());
    EXPECT_EQ(prompts.prompts().last().text, QStringLiteral("程序还在运行,您确认要退出吗?"));
    EXPECT_TRUE(window->isVisible());
}

} // namespace
