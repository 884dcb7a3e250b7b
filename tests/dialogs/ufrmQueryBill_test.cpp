// The recent-bill window with the day's bill from simbroker: read, saved, confirmed (and
// opening orders refused before, allowed after); a failed confirmation keeps the window
// open with the failure; every closing lets the post-login steps go on.

#include "DialogsAgainstSimbroker.h"

#include "dialogs/SaveFileQuestion.h"
#include "dialogs/uDialogSupport.h"
#include "dialogs/ufrmQueryBill.h"
#include "foundation/ui/DialogRunner.h"
#include "PromptTexts.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "support/Screenshot.h"

#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A host whose confirmations are scripted and answered at once, inside the call. It counts the
// post-login steps, which is how the tests see whether a closing let the login go on.
class BillHostScript : public IBillHost {
public:
    QStringList confirmations; // what each ConfirmBill answers: empty succeeds
    int steps = 0;
    bool IsTradeLinkUp() override { return true; }
    void ConfirmBill(std::function<void(bool, const QString&)> then) override {
        // Each call uses up one scripted answer. When the list is empty the confirmation succeeds,
        // so a test has to script its failures alone.
        const QString next = confirmations.isEmpty() ? QString() : confirmations.takeFirst();
        then(next.isEmpty(), next);
    }
    void PostLoginStep() override { ++steps; }
    QStringList ContractLines() override { return {}; }
    void QueryBailInfo() override {}
};

class BillWindow : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedPromptService prompts;
    ScriptedDialogRunner runner;
    BillHostScript host;
    // Built from host, which must therefore be declared above it; the order of these members
    // matters.
    TfrmQueryBill window{host};
    void SetUp() override {
        ASSERT_TRUE(SaveLinesGbk(dir.filePath("bill.prn"), {"结算单", "客户号 80002", "期末权益 100,000.00"}));
    }
    void click(const char* name) { QTest::mouseClick(window.findChild<QPushButton*>(name), Qt::LeftButton); }
};

TEST_F(BillWindow, AFailedConfirmationKeepsTheWindowOpenWithTheFailure) {
    window.LoadBillFile(dir.filePath("bill.prn"));
    window.show();
    // One failure is scripted: the first click gets it, and the second finds the list empty and
    // succeeds.
    host.confirmations = {"『帐单确认』失败：交易密码错误"};
    click("btnConfirm");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.findChild<QLabel*>("lblHint")->text(), "『帐单确认』失败：交易密码错误");
    EXPECT_FALSE(window.findChild<QLabel*>("lblHint")->isHidden());
    // The window is still open, so the post-login steps must wait.
    EXPECT_EQ(host.steps, 0);
    click("btnConfirm");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(host.steps, 1);
}

TEST_F(BillWindow, AnAnswerAfterTheWindowClosedPostsNoSecondStep) {
    // Keeps the callback instead of calling it, so the test decides when the answer comes, here
    // after the window has closed.
    class LateHost : public BillHostScript {
    public:
        std::function<void(bool, const QString&)> pending;
        void ConfirmBill(std::function<void(bool, const QString&)> then) override { pending = std::move(then); }
    } late;
    TfrmQueryBill lateWindow(late);
    lateWindow.show();
    QTest::mouseClick(lateWindow.findChild<QPushButton*>("btnConfirm"), Qt::LeftButton);
    // The button is locked while an answer is outstanding, so a second click cannot send a second
    // confirmation.
    EXPECT_FALSE(lateWindow.findChild<QPushButton*>("btnConfirm")->isEnabled());
    lateWindow.close();
    EXPECT_EQ(late.steps, 1);
    // The window object still exists, just hidden, so the callback is valid to call. The closing
    // has already posted the step, and a success that comes later must not post it again.
    late.pending(true, {});
    EXPECT_EQ(late.steps, 1);
    // The late answer still unlocks the button, which would otherwise stay dead if the same window
    // were shown again.
    EXPECT_TRUE(lateWindow.findChild<QPushButton*>("btnConfirm")->isEnabled());
}

TEST_F(BillWindow, LeavingUnconfirmedAsksAndEveryClosingPostsTheStep) {
    window.LoadBillFile(dir.filePath("bill.prn"));
    window.show();
    // No answer is scripted, so the question counts as No and the window stays open.
    click("btnCancel");
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].text, "帐单还没确认，如果退出则不能下开仓单！\n是否真的退出？");
    EXPECT_EQ(prompts.prompts()[0].kind, PromptService::Kind::Question);
    prompts.answer(true);
    click("btnCancel");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(host.steps, 1);
    // Showing the same window again starts a new round: closing it once more posts a second step.
    window.show();
    window.close(); // the title bar's close box
    EXPECT_EQ(host.steps, 2);
}

TEST_F(BillWindow, SavesTheBillOrSaysThereIsNone) {
    window.show();
    // No bill has been loaded yet, so a message appears instead of a file dialog.
    click("btnSave");
    EXPECT_EQ(promptTexts(prompts), QStringList{"当前无帐单内容！"});
    window.LoadBillFile(dir.filePath("bill.prn"));
    const QString target = dir.filePath("saved.txt");
    // The script must be set before the click, since the file dialog runs inside it. It checks the
    // proposed file name without its folder, which may differ, and then chooses the target in the
    // temporary folder.
    runner.expect("dlgSave", [&](QDialog& d) {
        EXPECT_EQ(static_cast<QFileDialog&>(d).selectedFiles().value(0).section('/', -1), "帐单.txt");
        static_cast<QFileDialog&>(d).selectFile(target);
        d.accept();
    });
    click("btnSave");
    // Rules out a failed read first: two reads that both failed could compare as equal below.
    ASSERT_TRUE(ReadGbkLines(target));
    EXPECT_EQ(ReadGbkLines(target), ReadGbkLines(dir.filePath("bill.prn")));
}

TEST_F(BillWindow, EveryTextHasItsTranslationKey) {
    EXPECT_EQ(MissingTranslationKeys(&window, "SQuillmark"), QStringList());
    EXPECT_EQ(UnnamedTextControls(&window), QStringList());
}

class BillWindowAgainstSimbroker : public DialogsAgainstSimbroker {};

TEST_F(BillWindowAgainstSimbroker, DayBillPagedToItsEndConfirmedOnceThenOpeningIsAllowed) {
    ASSERT_NO_FATAL_FAILURE(loginAs(QStringLiteral("80002"), QStringLiteral("123456")));
    // The flag reads 1 before the confirmation and 0 after it. If the account started out
    // confirmed, the refusal of the opening order below would not be tested.
    ASSERT_EQ(session.operatorRecord().TabConfirmFlag, QStringLiteral("1"));
    ScriptedPromptService prompts;
    session.updateAccountServiceState([](TAccountServiceState& s) { s.BillFrame = -1; });
    TQueryReqParam q = query();
    q.Date = session.tradingDate().toInt();
    ASSERT_EQ(queryBill(q).Status, TSendStatus::Sent);
    ASSERT_TRUE(waitLog(QStringLiteral("QueryBill(e)"))) << log.calls.join('\n').toStdString();
    // More than one request shows that the bill really came in several pages, not in one answer.
    EXPECT_GT(server->control().requestsOf(1521).size(), 1u);

    // What the bill page does at the end: the chunks as bill.prn, then the recent-bill window.
    QString bill;
    // The log keeps each call as text. "AppendBillText(" is 15 characters long, so mid(15) starts
    // at the argument and chopped(1) removes the closing bracket. The chunks are joined before
    // they are split into lines, because a chunk may end in the middle of a line.
    for (const QString& call : log.calls.filter(QStringLiteral("AppendBillText(")))
        bill += call.mid(15).chopped(1);
    const QString billFile = accountFolder.filePath("bill.prn");
    ASSERT_TRUE(SaveLinesGbk(billFile, bill.split(QStringLiteral("\r\n"))));
    TfrmQueryBill window(*static_cast<IBillHost*>(this));
    window.LoadBillFile(billFile);
    window.show();
    const QString shown = window.findChild<QPlainTextEdit*>("mmoBillReport")->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("本结算单由模拟经纪公司生成"))) << shown.toStdString();
    qmtest::SaveScreenshot(window, "frmQueryBill");

    // The same order is placed before and after the confirmation, so the different results can
    // come from nothing but the confirmation.
    const TEntrustReqParam open = order(QStringLiteral("rb2410"), QStringLiteral("1"), QStringLiteral("1"),
                                        QStringLiteral("3384"), QStringLiteral("1"));
    EXPECT_EQ(placeOrder(open), -1);
    QTest::mouseClick(window.findChild<QPushButton*>("btnConfirm"), Qt::LeftButton);
    EXPECT_FALSE(window.findChild<QPushButton*>("btnConfirm")->isEnabled()) << "waiting for the answer";
    // The click just sends the request. The window closes when the server's answer arrives, so the
    // test keeps events running until then.
    ASSERT_TRUE(pumpUntil([&] { return !window.isVisible(); }));
    EXPECT_EQ(stepsPosted, 1);
    EXPECT_EQ(session.operatorRecord().TabConfirmFlag, QStringLiteral("0"));
    EXPECT_GT(placeOrder(open), 0);

    // A second confirmation is refused by the server as done already: still confirmed.
    window.show();
    QTest::mouseClick(window.findChild<QPushButton*>("btnConfirm"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !window.isVisible(); }));
    // The second request really reached the server, so it was the server's refusal that the window
    // treated as success.
    EXPECT_EQ(server->control().requestsOf(1008).size(), 2u);
}

} // namespace
