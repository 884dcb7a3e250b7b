// The order log viewer reads back the day's order log as the log thread writes it
// (scrambled records, CR LF between them), one hundred lines a page.

#include "comm/LogFiles.h"
#include "dialogs/OrderLogPages.h"
#include "dialogs/ufrmLogView.h"
#include "foundation/uSDK.h"
#include "PromptTexts.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "platform/Gbk.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Move = TOrderLogPages::Move;

// The order log of accountDir for date, lines 1..count as the log thread stores them.
QString writeLog(const QString& accountDir, const QDate& date, int count) {
    // The path comes from the same log_files helpers that write the records, so the test holds no
    // file name of its own for the log.
    const QString path = log_files::EntrustLogPath(accountDir, date);
    QDir().mkpath(QFileInfo(path).path());
    const QDateTime when(date, QTime(9, 30));
    // Records count from 1. With a count of 0 the loop does not run: the folder is made, no record
    // is written, and the path is still returned.
    for (int i = 1; i <= count; ++i) {
        // The seconds wrap at 60, so record 61 is stamped 09:30:01 again. The number at the end of
        // the text stays unique, and that is what the tests look for to tell which records a page
        // holds.
        const QString line = QStringLiteral("09:30:%1 000 委托成功 第%2行").arg(i % 60, 2, 10, QChar('0')).arg(i);
        // The text is turned into GBK bytes first and scrambled afterwards, so a reader has to
        // unscramble before it decodes.
        log_files::AppendRecord(path, TToolKit::ScrambleBytes(gbk::encode(line)), 1 << 30, when);
    }
    return path;
}

TEST(OrderLogPages, PagesOfOneHundredLines) {
    QTemporaryDir dir;
    // The page count rounds up and the last page holds the remainder: 250 lines give pages of 100,
    // 100 and 50, and 101 lines give a second page with a single line. Exactly 100 lines must give
    // one full page with no empty page after it.
    struct Case {
        int lines, pages, lastPageLines;
    } cases[] = {{250, 3, 50}, {100, 1, 100}, {101, 2, 1}, {1, 1, 1}};
    const QDate day(2024, 9, 2);
    for (const Case& c : cases) {
        // Records are appended, so without this the 100 lines of the second case would land behind
        // the 250 of the first. The temporary folder itself goes too; mkpath in writeLog makes it
        // again.
        QDir(dir.path()).removeRecursively();
        const QString path = writeLog(dir.path(), day, c.lines);
        TOrderLogPages pages;
        pages.Load(path);
        EXPECT_EQ(pages.PageCount(), c.pages) << c.lines;
        // Loading leaves the reader on the last page, where the newest records are. Pages count
        // from 1, so the current page equals the page count.
        EXPECT_EQ(pages.CurrentPage(), c.pages);
        const QStringList last = pages.PageLines();
        // This must be an ASSERT: last.last() below needs a list that is not empty.
        ASSERT_EQ(last.size(), c.lastPageLines) << c.lines;
        EXPECT_TRUE(last.last().endsWith(QStringLiteral("第%1行").arg(c.lines))) << last.last().toStdString();
    }
}

TEST(OrderLogPages, MovesAreRefusedWhileNothingIsLoaded) {
    TOrderLogPages pages;
    pages.Load("/nonexistent/Log/MyEntrust20240902.log");
    for (Move m : {Move::Next, Move::Previous, Move::First, Move::Last})
        EXPECT_FALSE(pages.MoveTo(m));
    EXPECT_TRUE(pages.PageLines().isEmpty());
}

class LogViewer : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedPromptService prompts;
    TfrmLogView view;
    // The lambda given to SetToday reads this member at each call, so a test moves the viewer's
    // today simply by assigning to day.
    QDate day{2024, 9, 2};
    QString lblText(const char* name) { return view.findChild<QLabel*>(name)->text(); }
    // Splitting an empty text yields one empty string, not an empty list, so the tests of an empty
    // memo look at toPlainText instead of the size of this list.
    QStringList memoLines() { return view.findChild<QPlainTextEdit*>("mmoLog")->toPlainText().split('\n'); }
    void click(const char* label) { QTest::mouseClick(view.findChild<QLabel*>(label), Qt::LeftButton); }
    void SetUp() override {
        // The folder and the day are set before a test shows the window, because showing it is
        // what loads the log. Tests therefore write their log first and call show afterwards.
        view.AccountDir = dir.path();
        view.SetToday([this] { return day; });
    }
};

TEST_F(LogViewer, OpensOnTheLastPageAndMovesPageByPage) {
    writeLog(dir.path(), day, 250);
    view.show();
    EXPECT_EQ(lblText("lblTotal"), "共3页");
    EXPECT_EQ(lblText("lblCurrent"), "当前第3页");
    QStringList lines = memoLines();
    ASSERT_EQ(lines.size(), 50);
    EXPECT_TRUE(lines.first().endsWith("第201行"));
    EXPECT_TRUE(lines.last().endsWith("第250行"));
    qmtest::SaveScreenshot(view, "frmLogView");

    click("lblPageUp");
    lines = memoLines();
    EXPECT_EQ(lblText("lblCurrent"), "当前第2页");
    ASSERT_EQ(lines.size(), 100);
    EXPECT_TRUE(lines.first().endsWith("第101行"));
    EXPECT_TRUE(lines.last().endsWith("第200行"));
    // A new page starts at its top line; the scroll position of the page before must not carry
    // over.
    EXPECT_EQ(view.findChild<QPlainTextEdit*>("mmoLog")->verticalScrollBar()->value(), 0);
    // Six clicks give four messages. From page 2 the first click moves to page 1 silently, and the
    // next two are refused there. The jump to page 3 is silent again, and the last two clicks are
    // refused on the last page.
    click("lblFirstPage");
    click("lblFirstPage");
    click("lblPageUp");
    click("lblLastPage");
    click("lblPageDn");
    click("lblLastPage");
    EXPECT_EQ(promptTexts(prompts), QStringList({"当前已是首页", "没有上一页了", "没有下一页了", "当前已是尾页"}));
    EXPECT_EQ(prompts.prompts()[0].kind, PromptService::Kind::Information);
    EXPECT_EQ(lblText("lblTotal"), "共3页");
}

TEST_F(LogViewer, ADayWithoutALogKeepsTheEmptyLabels) {
    view.show();
    EXPECT_TRUE(view.findChild<QPlainTextEdit*>("mmoLog")->toPlainText().isEmpty());
    EXPECT_EQ(lblText("lblTotal"), "共0页");
    EXPECT_EQ(lblText("lblCurrent"), "当前第0页");
}

// The labels still show the pages of an earlier file while the day's file is gone: the page
// moves must not reach for lines that were never loaded.
TEST_F(LogViewer, PageMovesWhileNothingIsLoadedAreIgnored) {
    // 150 lines make two pages, so the labels have something to show before the file goes.
    const QString path = writeLog(dir.path(), day, 150);
    view.show();
    EXPECT_EQ(lblText("lblCurrent"), "当前第2页");
    QFile::remove(path);
    QTest::mouseClick(view.findChild<QPushButton*>("btnRefresh"), Qt::LeftButton);
    for (const char* label : {"lblPageUp", "lblFirstPage", "lblPageDn", "lblLastPage"})
        click(label);
    // With nothing loaded the clicks stay silent: not even the first-page or last-page messages
    // appear, unlike on a loaded log.
    EXPECT_TRUE(prompts.prompts().isEmpty());
    EXPECT_TRUE(view.findChild<QPlainTextEdit*>("mmoLog")->toPlainText().isEmpty());
}

TEST_F(LogViewer, RefreshReloadsTheFileOfTheDayItWasShownOn) {
    writeLog(dir.path(), day, 10);
    view.show();
    const QString shownFile = view.LogPath();
    // Today moves on while the window stays open. A refresh that worked out the path again from
    // today would look for the next day's log.
    day = day.addDays(1);
    writeLog(dir.path(), day.addDays(-1), 0);
    // An eleventh record goes into the file on show, so the line count below proves that the
    // refresh read the file again and did not just keep the old text.
    log_files::AppendRecord(shownFile, TToolKit::ScrambleBytes(gbk::encode("第11行")), 1 << 30, QDateTime());
    QTest::mouseClick(view.findChild<QPushButton*>("btnRefresh"), Qt::LeftButton);
    EXPECT_EQ(view.LogPath(), shownFile);
    EXPECT_EQ(memoLines().size(), 11);
}

TEST_F(LogViewer, EveryTextHasItsTranslationKey) {
    EXPECT_EQ(MissingTranslationKeys(&view, "SQuillmark"), QStringList());
    EXPECT_EQ(UnnamedTextControls(&view), QStringList());
}

} // namespace
