/*
 * Checks four small windows: system and personal messages, web links, the about box and the
 * startup progress bar. Their surroundings are passed in, so results are exact: the message window
 * pulls its data from a callback, the link window hands addresses to a recording opener, and the
 * progress window reads a fixed clock. The tests then look up child widgets by object name and
 * compare what they show. Two plain functions, for the login time and for link filtering, are
 * tested with tables of their own.
 */
#include "dialogs/ufrmAbout.h"
#include "dialogs/ufrmCommonLink.h"
#include "dialogs/ufrmSysMsg.h"
#include "dialogs/ufrmWaitting2.h"

#include "DialogTestSupport.h"
#include "TGridModel.h"
#include "TGridView.h"
#include "comm/OperatorRecords.h"
#include "comm/WindowMessages.h"
#include "foundation/uSDK.h"
#include "foundation/ui/PromptService.h"
#include "support/Screenshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The time is a number in the form HHMMSSmmm whose leading zeros may be missing, so it is padded
// to nine digits first: 5120 becomes 000005120, which is 00:00:05 with the milliseconds dropped.
// An empty date or time, or one that does not parse, gives no value.
TEST(SysMsgWindow, LastLoginTimeIsShownAsDateAndTimeOrUnknown) {
    const struct {
        const char* date;
        const char* time;
        std::optional<QString> shown;
    } cases[] = {
        {"20240131", "93005120", QStringLiteral("2024-01-31 09:30:05")}, // eight digits: no leading zero
        {"20240131", "143000000", QStringLiteral("2024-01-31 14:30:00")},
        {"20240131", "5120", QStringLiteral("2024-01-31 00:00:05")},
        {"20240131", "256000000", std::nullopt}, // 25:60:00 is no time of day
        {"20240131", "abc", std::nullopt},
        {"", "93005120", std::nullopt},
        {"20240131", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatLastLogin(c.date, c.time), c.shown) << c.date << " " << c.time;
}

class SysMsgTest : public ::testing::Test {
protected:
    QString text(const char* name) { return window.findChild<QLabel*>(name)->text(); }

    // The data source lambdas read this record through the fixture, so it is declared before the
    // window and outlives it.
    TROperator op;
    TfrmSysMsg window;
    int closes = 0;
};

TEST_F(SysMsgTest, SystemPageShowsNoticesPhraseLastLoginAndTheRiskTextTWins) {
    // The caret separates notices and is shown as a line break.
    op.NoticeText = QStringLiteral("今日交割提示^保证金调整");
    op.IdentityInfo = QStringLiteral("春风十里");
    op.LastLoginDate = QStringLiteral("20240131");
    op.LastLoginTime = QStringLiteral("93005120");
    op.LastLoginIP = QStringLiteral("127.0.0.1");
    // The mark holds both s and t while both texts are filled; the T text is the one displayed.
    op.RiskInfo = QStringLiteral("st");
    op.RiskTextS = QStringLiteral("风险提示S");
    op.RiskTextT = QStringLiteral("风险提示T：请注意持仓风险");
    // The source returns the record as it stands at the time of the call, so later changes to op
    // are seen on the next refresh.
    window.SetOperatorSource([this] { return op; });
    window.SetOnClosed([this] { ++closes; });
    window.show();
    EXPECT_EQ(window.windowTitle(), "系统消息");
    EXPECT_EQ(window.findChild<QPlainTextEdit*>("mmoSys")->toPlainText(), "今日交割提示\n保证金调整");
    EXPECT_EQ(text("lblIdentityInfo"), "春风十里");
    EXPECT_EQ(text("lblLastTimeC"), "2024-01-31 09:30:05");
    EXPECT_EQ(text("lblLastIPC"), "127.0.0.1");
    EXPECT_EQ(text("lblRiskInfo"), "风险提示T：请注意持仓风险");
    qmtest::SaveScreenshot(window, "frmSysMsg");
    op.LastLoginIP = QStringLiteral("127.0.0.2"); // the main window refreshes an open window
    // Changing op does not touch the open window by itself; ShowMessages asks the source again and
    // updates the labels.
    window.ShowMessages();
    EXPECT_EQ(text("lblLastIPC"), "127.0.0.2");

    // The OK button and the close box must both run the closed callback, once per closing, hence
    // the count of 2 below.
    QTest::mouseClick(window.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    window.show();
    window.close(); // the close box continues the steps as well
    EXPECT_EQ(closes, 2);
}

TEST_F(SysMsgTest, EmptyMembersShowTheirPromptsAndRiskTextOnlyWithAKnownMark) {
    // The mark x selects neither text, so the risk label stays empty even though a T text is
    // present.
    op.RiskInfo = QStringLiteral("x");
    op.RiskTextT = QStringLiteral("T");
    window.SetOperatorSource([this] { return op; });
    window.show();
    EXPECT_EQ(text("lblIdentityInfo"), "您尚未设置预留验证信息！可到特色服务菜单进行设置。");
    EXPECT_EQ(text("lblLastTimeC"), "未知");
    EXPECT_EQ(text("lblLastIPC"), "未知");
    EXPECT_EQ(text("lblRiskInfo"), "");
}

TEST_F(SysMsgTest, PersonalPageShowsTheUnscrambledMessageLog) {
    QTemporaryDir account;
    const QString log = account.filePath("MyMsg20240131.log");
    {
        // The inner scope closes the file, which flushes its contents before the window reads
        // them.
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The two entries are scrambled separately and joined by a plain line break, so the window
        // has to decode them one by one. The first entry ends in its own line break, and together
        // with the separator this gives the blank line in the expected text.
        f.write(TToolKit::ScrambleText(QStringLiteral("消息接收时间：09:30:05 120\r\n追加保证金通知\r\n")).toLatin1() + "\r\n" +
                TToolKit::ScrambleText(QStringLiteral("第二条")).toLatin1());
    }
    window.SetMsgLogFile(log);
    window.SetMode(TfrmSysMsg::PersonalPage);
    window.show();
    EXPECT_EQ(window.windowTitle(), "个人消息");
    EXPECT_EQ(window.findChild<QPlainTextEdit*>("mmoPersonMsg")->toPlainText(),
              "消息接收时间：09:30:05 120\n追加保证金通知\n\n第二条");
    qmtest::SaveScreenshot(window, "frmSysMsg_personal");
    window.close();
    // A missing log leaves the lines as they were.
    window.SetMsgLogFile(account.filePath("none.log"));
    // Showing the window again with a path that does not exist must keep the text loaded earlier.
    window.show();
    EXPECT_TRUE(window.findChild<QPlainTextEdit*>("mmoPersonMsg")->toPlainText().endsWith("第二条"));
}

TEST(CommonLinkWindow, OnlyWebAddressesOpen) {
    const struct {
        const char* address;
        bool web;
    } cases[] = {
        {"http://www.example.com/", true},  {"https://example.com/a?b=1", true}, {" HTTPS://example.com ", true},
        {"file:///etc/passwd", false},      {"/usr/bin/xterm", false},           {"calc.exe", false},
        {"javascript:alert(1)", false},     {"ftp://example.com", false},        {"http://", false},
        {"smb://server/share", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebLinkOf(QString::fromUtf8(c.address)).has_value(), c.web) << c.address;
}

class CommonLinkTest : public ::testing::Test {
protected:
    QTemporaryDir program;
    ScriptedPromptService prompts;
    QList<QUrl> opened;
    // The opener records the address and reports success, so no browser starts during the tests.
    // The list it writes to is declared before the window that holds the callback.
    TfrmCommonLink window{nullptr, [this](const QUrl& url) {
                              opened << url;
                              return true;
                          }};
};

// A link file is outside input: a double click must never start a program or open a file.
TEST_F(CommonLinkTest, LinksOtherThanHttpAreRefusedWithAMessage) {
    const QString path = TfrmCommonLink::LinkFilePath(program.path());
    // A line is a name and an address separated by a comma. The four lines cover a web address, a
    // program path, an empty address and a file address.
    qmtest::writeGbkLines(path, {"期货监控中心,https://www.example.cn/", "本地程序,/usr/bin/xterm", "空地址,",
                                 "文件,file:///etc/passwd"});
    ASSERT_TRUE(window.LoadLinks(path));
    window.show();
    TGridModel& grid = *window.findChild<TGridView*>("AdvGrid_Link")->Grid();
    // Four links and the header row make five.
    ASSERT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.Cell(0, 1), "期货监控中心");
    EXPECT_EQ(grid.CellColors(2, 0).Brush, QColor(0xF5, 0xF5, 0xF5));
    EXPECT_EQ(grid.CellColors(3, 0).Brush, QColor(Qt::white));
    qmtest::SaveScreenshot(window, "frmCommonLink");
    // Row 1 opens, rows 2 and 4 are refused with a message, and row 3 with its empty address does
    // neither. That is why one address and two prompts are expected from four calls.
    for (int row = 1; row <= 4; ++row)
        window.OpenLink(row);
    EXPECT_EQ(opened, QList<QUrl>({QUrl("https://www.example.cn/")}));
    ASSERT_EQ(prompts.prompts().size(), 2);
    EXPECT_EQ(prompts.prompts()[0].text, "只能打开以http://或https://开头的网址：/usr/bin/xterm");
    EXPECT_EQ(prompts.prompts()[0].caption, "操作提示");
    EXPECT_TRUE(window.isVisible()); // the window stays open
}

TEST_F(CommonLinkTest, NoFileLoadsNothing) {
    EXPECT_FALSE(window.LoadLinks(TfrmCommonLink::LinkFilePath(program.path())));
}

TEST(AboutBox, ShowsTheProgramsFileVersion) {
    const QString program = QStringLiteral(QM_BIN_DIR) + "/Updrift"; // a program of ours with its version
    TfrmAbout about(nullptr, program);
    about.show();
    EXPECT_EQ(about.findChild<QLabel*>("lblVersion")->text(), TToolKit::GetFileVersion(program));
    EXPECT_NE(about.findChild<QLabel*>("lblVersion")->text(), "1.0.0.0");
    EXPECT_EQ(about.size(), QSize(380, 200));
    qmtest::SaveScreenshot(about, "frmAbout");
    QTest::mouseClick(about.findChild<QPushButton*>("btn1"), Qt::LeftButton);
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST(StartupProgress, FiveStagesTakeTheBarTo96AndASecondRunStopsAt100) {
    // The fixed clock makes the log prefix "09:30:05 120" predictable.
    TfrmWaitting2 wait(nullptr, [] { return QDateTime(QDate(2024, 1, 31), QTime(9, 30, 5, 120)); });
    wait.show();
    auto* bar = wait.findChild<QProgressBar*>("pbProgress");
    auto* percent = wait.findChild<QLabel*>("lblProgress");
    EXPECT_EQ(percent->text(), "1%");
    // Posted events must be allocated with new, because the queue takes ownership and deletes them
    // after delivery.
    for (int stage = 0; stage < TfrmWaitting2::kStageCount; ++stage)
        QCoreApplication::postEvent(&wait, new WindowMessageEvent(WM_LOGIN_STEP, stage, stage));
    QCoreApplication::postEvent(&wait, new WindowMessageEvent(WM_LOGIN_STEP, 7, 7)); // no stage: nothing
    // The queued messages are delivered here, before the values are read, without running an event
    // loop.
    QCoreApplication::sendPostedEvents(&wait);
    // The bar starts at 1, so the five stages add 95 between them; the message with stage 7 adds
    // neither progress nor a log line.
    EXPECT_EQ(bar->value(), 96);
    EXPECT_EQ(percent->text(), "96%");
    const QStringList lines = wait.findChild<QPlainTextEdit*>("mmoLog")->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "09:30:05 120 恢复上次窗口大小完成！");
    EXPECT_EQ(lines[4], "09:30:05 120 初始化表格完成！");
    qmtest::SaveScreenshot(wait, "frmWaitting2");

    wait.close();
    wait.show();
    // Five stages on a freshly started bar would end at 96 again. The reopened window goes on from
    // where it stood and is held at 100.
    for (int stage = 0; stage < TfrmWaitting2::kStageCount; ++stage) {
        // sendEvent delivers at once and does not take ownership, so a local event is right here.
        WindowMessageEvent message(WM_LOGIN_STEP, stage, stage);
        QCoreApplication::sendEvent(&wait, &message);
    }
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(percent->text(), "100%");
}

TEST(MessageWindows, EveryTextHasItsTranslationKey) {
    TfrmSysMsg sysMsg;
    TfrmCommonLink links;
    TfrmAbout about;
    TfrmWaitting2 wait;
    // The list type is spelled out because the four addresses have different pointer types and
    // would not deduce to a common one.
    for (QWidget* form : std::initializer_list<QWidget*>{&sysMsg, &links, &about, &wait})
        qmtest::expectFullyTranslatable(form);
}

} // namespace
