// The agent-group dialog: a new group created once when the dialog shows, its first member
// the logged-in account, a further member checked by the server and added, then deleted;
// the frozen group; a member never added to a group that has not been created.

#include "DialogsAgainstSimbroker.h"

#include "dialogs/DialogGrid.h"
#include "platform/grid/TGridModel.h"
#include "dialogs/ufrmAddProxy.h"
#include "AnswerBuilder.h"
#include "foundation/ui/DialogRunner.h"
#include "PromptTexts.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "support/Screenshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// When the window is opened for the group's first member the account is already filled in and
// locked, so the account passed here is ignored and callers give an empty one. The click just
// starts the check: against the real host the window may still be open when this returns.
void addMember(QDialog& d, const QString& account, const QString& password) {
    if (d.findChild<QLineEdit*>("edtFundAccount")->isEnabled())
        d.findChild<QLineEdit*>("edtFundAccount")->setText(account);
    d.findChild<QLineEdit*>("edtPassword")->setText(password);
    QTest::mouseClick(d.findChild<QPushButton*>("btnOk"), Qt::LeftButton);
}

// The arguments are the entered account, the password, the group's own account and its further
// members; an empty result means accepted. The account is trimmed before comparing, so "80003 "
// still collides with the member 80003, and a blank counts as no account. The password is looked
// at last: an account already in the group is reported as such first.
TEST(AgentGroupCheck, AccountsAndPasswordInTheirOrder) {
    EXPECT_EQ(ValidateProxyClient(" ", "x", "", {}), "请输入资产账号！");
    EXPECT_EQ(ValidateProxyClient("80001", "x", "80001", {}), "资产账号已存在！");
    EXPECT_EQ(ValidateProxyClient("80003 ", "x", "80001", {"80003"}), "资产账号已存在！");
    EXPECT_EQ(ValidateProxyClient("80003", "", "80001", {}), "请输入代理账号交易密码以进行校验！");
    EXPECT_EQ(ValidateProxyClient("80003", "x", "80001", {"80004"}), QString());
}

// A host that answers the group query from a script and records the requests.
class ScriptedGroupHost : public IAgentGroupHost {
public:
    // Each map is one row of the answer, field name to value. An empty list gives an answer
    // without rows, which the dialog takes as no group yet.
    QList<QMap<QString, QString>> groupRows;
    // Calls that change or check something are written here in order, with their arguments but
    // without passwords, so a test can compare both content and sequence.
    QStringList sent;
    bool IsTradeLinkUp() override { return true; }
    QString LoginAccount() override { return "80001"; }
    void ShowStatus(int kind, const QString& text) override { sent << QString("status(%1,%2)").arg(kind).arg(text); }
    bool AgentOrderingOn() override { return true; }
    // The callback runs inside the call, so by the time show() returns the dialog has already
    // handled the answer.
    void QueryAgentGroup(GroupAnswer then) override { then(answer(), false); }
    // Built anew from the current rows at each call, so a test changes groupRows first and then
    // asks for the answer. The columns are declared up front so that even an answer without rows
    // has them.
    std::unique_ptr<TBizUnpacker> answer() const {
        AnswerBuilder a(1017);
        a.empty({"credited_type", "combine_no", "combine_name", "fund_account", "client_name"});
        for (int i = 0; i < groupRows.size(); ++i) {
            if (i > 0)
                a.row();
            for (auto it = groupRows[i].begin(); it != groupRows[i].end(); ++it)
                a.with(it.key().toLatin1().constData(), it.value());
        }
        return a.open();
    }
    // Just records the request. The creation stays unanswered until the test passes a reply to
    // OnAgentGroupReply, which leaves room to press buttons in between.
    void SetAgentGroup(int groupNo, const QString& name, int action) override {
        sent << QString("create(%1,%2,%3)").arg(groupNo).arg(name).arg(action);
    }
    void CheckGroupAccount(const QString& account, const QString&, const QString&, int groupNo,
                           std::function<void(bool)> then) override {
        sent << QString("check(%1,%2)").arg(account).arg(groupNo);
        // Approves at once, so the add request follows within the same click on OK.
        then(true);
    }
    void AddGroupAccount(int groupNo, const QString& account, const QString&) override {
        sent << QString("add(%1,%2)").arg(groupNo).arg(account);
    }
    void DeleteGroupAccount(int groupNo, const QString& account) override {
        sent << QString("delete(%1,%2)").arg(groupNo).arg(account);
    }
};

// Follows one click on the add button across the wait for a group number. While the group is still
// "0" the click sends the creation again and opens nothing, but the wish to add is kept: once the
// reply brings group 17, the window opens without a second click.
TEST(AgentGroupDialog, MemberAddedOnlyAfterTheGroupsCreationWasAnswered) {
    ScriptedPromptService prompts;
    ScriptedDialogRunner runner;
    ScriptedGroupHost host;
    TfrmSetProxy dialog(host);
    dialog.show(); // no group: created at once, once
    EXPECT_EQ(host.sent, QStringList{"create(0,80001,1)"});
    EXPECT_EQ(dialog.GroupNo(), "0");

    // "增加" before the creation's answer: no add dialog, nothing for group "0".
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnAdd"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(runner.ran().isEmpty());
    EXPECT_EQ(host.sent.filter("add(").size(), 0);

    // The creation answered: the group is read back, and the add dialog opens for it.
    runner.expect("frmAddProxyClient", [](QDialog& d) {
        EXPECT_FALSE(d.findChild<QLineEdit*>("edtFundAccount")->isEnabled());
        EXPECT_EQ(d.findChild<QLineEdit*>("edtFundAccount")->text(), "80001");
        EXPECT_EQ(d.windowTitle(), "设置主资产账号");
        addMember(d, "", "111111");
    });
    // The rows must be set before the next line, which builds its answer from them. The row has a
    // group number but no member account, so the window opens for the group's first member.
    host.groupRows = {{{"credited_type", "1"}, {"combine_no", "17"}, {"combine_name", "80001"}}};
    dialog.OnAgentGroupReply(*host.answer(), false);
    EXPECT_TRUE(runner.ran().isEmpty()) << "not inside the answer's handling";
    // The window is opened from the event loop rather than from within the reply, so the reply's
    // handling is finished before a modal window starts.
    QCoreApplication::processEvents();
    EXPECT_EQ(runner.ran(), QStringList{"frmAddProxyClient"});
    // The account is checked before it is added, and both requests carry the new number 17 rather
    // than 0.
    EXPECT_EQ(host.sent.mid(host.sent.size() - 2), QStringList({"check(80001,17)", "add(17,80001)"}));
    EXPECT_EQ(host.sent.filter("create(").size(), 2) << "the second asked by the button";
    dialog.close();
    EXPECT_EQ(promptTexts(prompts).last(), "请重新加载代理委托以使设置生效！");
}

// The row names a member but has no combine_no, so the group number stays zero. A zero number
// alone would mean that a group has to be created; together with a member it means frozen, so no
// creation may be sent and both buttons are off.
TEST(AgentGroupDialog, AGroupZeroThatStillListsMembersIsFrozen) {
    ScriptedGroupHost host;
    host.groupRows = {{{"credited_type", "2"}, {"fund_account", "80003"}, {"client_name", "王五"}}};
    TfrmSetProxy dialog(host);
    dialog.show();
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("btnAdd")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("btnDelete")->isEnabled());
    EXPECT_EQ(dialog.findChild<QLabel*>("lblHint")->text(), "已冻结或注销，禁止设置！");
    EXPECT_FALSE(dialog.findChild<QLabel*>("lblHint")->isHidden());
}

// A failed answer has no group rows either, so it could be mistaken for an account without a
// group. The flag passed as true must keep the dialog from that: group 17 stays, no creation is
// sent, and the server's text goes to the status line.
TEST(AgentGroupDialog, AFailedGroupAnswerIsShownInTheStatusLineAndChangesNothing) {
    ScriptedGroupHost host;
    host.groupRows = {{{"credited_type", "1"}, {"combine_no", "17"}, {"combine_name", "80001"}}};
    TfrmSetProxy dialog(host);
    dialog.show();
    ASSERT_EQ(dialog.GroupNo(), "17");
    AnswerBuilder failed(1017);
    failed.fails("3017", "无权查询代理小组");
    dialog.OnAgentGroupReply(*failed.open(), true);
    EXPECT_EQ(host.sent.last(), "status(0,获取代理小组信息失败:无权查询代理小组)");
    EXPECT_EQ(dialog.GroupNo(), "17");
    EXPECT_TRUE(host.sent.filter("create(").isEmpty());
}

TEST(AgentGroupDialog, EveryTextHasItsTranslationKey) {
    ScriptedGroupHost host;
    TfrmSetProxy dialog(host);
    EXPECT_EQ(MissingTranslationKeys(&dialog, "SQuillmark"), QStringList());
    EXPECT_EQ(UnnamedTextControls(&dialog), QStringList());
    TfrmAddProxyClient add;
    EXPECT_EQ(MissingTranslationKeys(&add, "SQuillmark"), QStringList());
    EXPECT_EQ(UnnamedTextControls(&add), QStringList());
}

class AgentGroupDialogAgainstSimbroker : public DialogsAgainstSimbroker {};

TEST_F(AgentGroupDialogAgainstSimbroker, GroupCreatedMemberCheckedAddedAndRemoved) {
    ASSERT_NO_FATAL_FAILURE(loginAs(QStringLiteral("80001"), QStringLiteral("111111")));
    ScriptedPromptService prompts;
    ScriptedDialogRunner runner;
    // The fixture is the host here, so answers arrive through the event loop and each result below
    // is waited for.
    TfrmSetProxy dialog(*static_cast<IAgentGroupHost*>(this));
    dialogSink.agentGroup = &dialog;
    dialog.show();
    ASSERT_TRUE(waitJournal(1063, 1)) << "created once the group's answer showed none";
    ASSERT_TRUE(pumpUntil([&] { return dialog.GroupNo() != "0"; })) << window.calls.join('\n').toStdString();
    // Reading the group back after its creation must not start a second creation.
    EXPECT_EQ(server->control().requestsOf(1063).size(), 1u);

    // The first member is the logged-in account itself.
    runner.expect("frmAddProxyClient", [](QDialog& d) {
        addMember(d, "", "111111");
        EXPECT_TRUE(pumpUntil([&] { return !d.isVisible(); }));
    });
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnAdd"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return dialog.OwnMember() == "80001"; })) << window.calls.join('\n').toStdString();

    // A wrong password is refused by the server's check; the right one adds the member.
    runner.expect("frmAddProxyClient", [](QDialog& d) {
        addMember(d, "80001", "111111");
        EXPECT_TRUE(d.isVisible());
        auto* ok = d.findChild<QPushButton*>("btnOk");
        // The field is editable this time because the group already has its first member, so the
        // account given here is really entered.
        addMember(d, "80003", "999999");
        EXPECT_FALSE(ok->isEnabled()) << "the server checks";
        EXPECT_TRUE(pumpUntil([&] { return ok->isEnabled(); }));
        EXPECT_TRUE(d.isVisible());
        addMember(d, "80003", "000000");
        EXPECT_TRUE(pumpUntil([&] { return !d.isVisible(); }));
    });
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnAdd"), Qt::LeftButton);
    EXPECT_EQ(promptTexts(prompts), QStringList({"资产账号已存在！", "资金账号或交易密码错误！"}));
    ASSERT_TRUE(pumpUntil([&] { return dialog.Members() == QStringList{"80003"}; }));
    const auto added = server->control().requestsOf(1064);
    // One add request for 80001 and one for 80003: the two refused attempts did not get as far as
    // adding, so index 1 is the further member.
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[1].field("combine_no"), dialog.GroupNo());
    // The test entered just an account and a password, so the name in the grid has to come from
    // the data read back.
    EXPECT_FALSE(dialog.MemberGrid().CellByName("ClientName", 1).isEmpty());
    qmtest::SaveScreenshot(dialog, "frmSetProxy");

    // Deleting asks with the account in brackets; Yes removes it.
    dialog.MemberGrid().SetRow(1);
    // The answer is laid down before the click, because the question is asked and answered inside
    // it.
    prompts.answer(true);
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnDelete"), Qt::LeftButton);
    EXPECT_EQ(promptTexts(prompts).last(), "确定要删除该资产账号吗？[80003]");
    // The member disappears once the server's answer has been handled, not with the click itself.
    ASSERT_TRUE(pumpUntil([&] { return dialog.Members().isEmpty(); }));
    EXPECT_EQ(server->control().requestsOf(1065).size(), 1u);
}

} // namespace
