// The password change: every check in its order, the strength labels, the fund password's
// digits-only input, the answers, and a trading-password change against simbroker that the
// next login and the screen lock accept.

#include "ClientAgainstSimbroker.h"

#include "foundation/TranslationFixture.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uSelfComponent.h"
#include "foundation/ui/uTranslateForm.h"
#include "login/AccountSecurity.h"
#include "login/ufrmChangePass.h"
#include "login/ufrmLock.h"
#include "support/Screenshot.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// This account and password serve both the dialog tests with a faked opener and the logins at
// simbroker.
const QString kAccount = QStringLiteral("80001");
const QString kPassword = QStringLiteral("111111");

QStringList texts(const ScriptedPromptService& prompts) {
    QStringList out;
    for (const auto& p : prompts.prompts())
        out << p.text;
    return out;
}

// Returns null when no TPasswordEdit has that name, and the callers use the result unchecked. They
// read value(), the real entry, since the edit shows only a mask.
TPasswordEdit* edit(QDialog& d, const char* name) {
    return d.findChild<TPasswordEdit*>(QString::fromLatin1(name));
}

// Sets all three fields each time, so nothing from an earlier case remains.
void fill(QDialog& d, const QString& old, const QString& now, const QString& confirm) {
    edit(d, "edtOld")->setValue(old);
    edit(d, "edtNew")->setValue(now);
    edit(d, "edtConfirm")->setValue(confirm);
}

void ok(QDialog& d) {
    QTest::mouseClick(d.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
}

// The colour is read from a property the form sets on the label. A missing property gives an
// invalid colour, which equals none of the expected ones.
QColor colourOf(QDialog& d, const char* label) {
    return d.findChild<QLabel*>(QString::fromLatin1(label))->property("strengthColour").value<QColor>();
}

// Stands in for the trade connection: the dialog sees only the callbacks of its Opener, and the
// fields below steer what they answer. With the defaults, a request is answered and the change
// succeeds.
class ChangePassTest : public ::testing::Test {
protected:
    TfrmChangePass::Opener opener() {
        TfrmChangePass::Opener o;
        o.account = kAccount;
        // The old trading password is checked by comparing digests, so the dialog is not given the
        // password itself.
        o.expectedDigest = LockDigestOf(kPassword);
        o.tradeLinkUp = [this] { return linkUp; };
        // Logs each request as kind:old:new, for instance "1:654321:123456". On success
        // MarkChanged is called before send returns, as when the reply comes in while the sender
        // waits. Answered without MarkChanged therefore means a refusal.
        o.send = [this](int kind, const QString& old, const QString& now) {
            sent << QStringLiteral("%1:%2:%3").arg(kind).arg(old, now);
            if (answer == TSendStatus::Answered && succeed && dialog)
                dialog->MarkChanged();
            return TSendResult{answer, QStringLiteral("原因"), 0};
        };
        return o;
    }
    bool linkUp = true;
    bool succeed = true;
    TSendStatus answer = TSendStatus::Answered;
    QStringList sent;
    // A test must point this at its dialog before pressing OK, or an answered request never marks
    // the change.
    TfrmChangePass* dialog = nullptr;
};

TEST_F(ChangePassTest, EveryCheckInItsOrderWithTheFocusOnTheFieldAtFault) {
    ScriptedPromptService prompts;
    TfrmChangePass d(opener());
    dialog = &d;
    d.show();
    struct Case {
        const char* old;
        const char* now;
        const char* confirm;
        const char* message;
        const char* focus;
    };
    // Each row passes the checks of the rows before it and fails at its own, so the messages also
    // prove the order. "80001 " is refused because it equals the account once trimmed. In the last
    // row the new password matches its confirmation and fails only against the old one.
    const Case cases[] = {
        {"  ", "a", "a", "请输入原密码！", "edtOld"},
        {"111112", "a", "a", "原密码输入错误！", "edtOld"},
        {" 111111", "a", "a", "原密码输入错误！", "edtOld"}, // hashed as typed
        {"111111", " ", "a", "请输入新密码！", "edtNew"},
        {"111111", "80001 ", "80001", "新密码不能使用交易帐号！", "edtNew"},
        {"111111", "222222", "", "请输入确认密码！", "edtConfirm"},
        {"111111", "222222", "222223", "新密码两次输入不一致！", "edtConfirm"},
        {"111111", "111111", "111111", "新密码和旧密码相同！", "edtConfirm"},
    };
    for (const Case& c : cases) {
        fill(d, c.old, c.now, c.confirm);
        ok(d);
        // Stops the test here if no prompt came, since last() on an empty list is not allowed.
        ASSERT_FALSE(prompts.prompts().isEmpty());
        EXPECT_EQ(prompts.prompts().last().text, QString::fromUtf8(c.message)) << c.message;
        EXPECT_EQ(prompts.prompts().last().caption, "操作提示");
        EXPECT_EQ(d.focusWidget(), edit(d, c.focus)) << c.message;
    }
    // No failed check let a request through to send.
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(d.isVisible());

    // The fund password is not checked here: the server knows it.
    QTest::mouseClick(d.findChild<QRadioButton*>("rbFund"), Qt::LeftButton);
    // Changing the kind empties the fields, so a trading password is not carried over into a fund
    // request.
    EXPECT_TRUE(edit(d, "edtOld")->value().isEmpty());
    // 654321 is not the password behind expectedDigest and still goes through. The spaces around
    // the old password and after the confirmation are gone from what is sent.
    fill(d, " 654321 ", "123456", "123456 ");
    ok(d);
    EXPECT_EQ(sent, QStringList{"1:654321:123456"});
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(ChangePassTest, StrengthLabelsAndDigitsOnlyFundPasswords) {
    TfrmChangePass d(opener());
    d.show();
    // An unlit label has the dialog's button colour.
    const QColor face = d.palette().color(QPalette::Button);
    const QColor light(224, 240, 255), orange(255, 153, 0), green(51, 204, 0);
    struct Case {
        const char* typed;
        QColor l, m, h;
    };
    // The labels light up cumulatively: three small letters light only the first, seven characters
    // with a digit also the second, and eight with capitals, a digit and a sign all three. An
    // empty field puts them all out again.
    const Case cases[] = {{"abc", light, face, face},
                          {"abcdef1", light, orange, face},
                          {"abcDE1!x", light, orange, green},
                          {"", face, face, face}};
    for (const Case& c : cases) {
        edit(d, "edtNew")->setValue(QString::fromLatin1(c.typed));
        EXPECT_EQ(colourOf(d, "txtLColor"), c.l) << c.typed;
        EXPECT_EQ(colourOf(d, "txtMColor"), c.m) << c.typed;
        EXPECT_EQ(colourOf(d, "txtHColor"), c.h) << c.typed;
    }

    QTest::mouseClick(d.findChild<QRadioButton*>("rbFund"), Qt::LeftButton);
    // Typed as keys so that the input filter runs: the letter is dropped, which leaves 1234567,
    // and the limit of six digits cuts that to 123456.
    QTest::keyClicks(edit(d, "edtNew"), "12a34567");
    EXPECT_EQ(edit(d, "edtNew")->value(), "123456");
    // The digits-only rule covers the new fund password and not the old one, which may have been
    // set under other rules.
    QTest::keyClicks(edit(d, "edtOld"), "ab1");
    EXPECT_EQ(edit(d, "edtOld")->value(), "ab1");
    // Going back to the trading password empties the field and lifts the digits-only rule.
    QTest::mouseClick(d.findChild<QRadioButton*>("rbTrade"), Qt::LeftButton);
    EXPECT_TRUE(edit(d, "edtNew")->value().isEmpty());
    QTest::keyClicks(edit(d, "edtNew"), "ab12");
    EXPECT_EQ(edit(d, "edtNew")->value(), "ab12");
}

TEST_F(ChangePassTest, LinkDownRefusalAndNoAnswerKeepTheDialogOpen) {
    ScriptedPromptService prompts;
    TfrmChangePass d(opener());
    dialog = &d;
    d.show();
    fill(d, kPassword, "abc123", "abc123");
    // The link is asked about before anything is sent, so this attempt leaves no entry in sent.
    linkUp = false;
    ok(d);
    linkUp = true;
    succeed = false;
    ok(d); // refused: the reply told the user already
    answer = TSendStatus::NoAnswer;
    ok(d);
    EXPECT_TRUE(d.isVisible());
    // Three presses of OK make two requests and two prompts: the first attempt has only a prompt,
    // the refused one only a request, and the unanswered one both.
    EXPECT_EQ(sent.size(), 2);
    EXPECT_EQ(texts(prompts), QStringList({"交易服务器断开连接，请稍候重试！",
                                           "修改密码请求未收到应答，密码可能未修改，请稍候查询确认！"}));
    EXPECT_EQ(MissingTranslationKeys(&d, "SQuillmark"), QStringList());
    EXPECT_EQ(UnnamedTextControls(&d), QStringList());
    qmtest::SaveScreenshot(d, "frmChangePass");
}

TEST_F(ChangePassTest, EnglishLayoutWithTheFixtureLibrary) {
    TranslationFolder folder(1033);
    // Loaded before the dialog is built, so the form finds the translations when it sets its
    // captions.
    ASSERT_TRUE(folder.load());
    TfrmChangePass d(opener());
    d.show();
    EXPECT_EQ(d.windowTitle(), "Change password");
    EXPECT_EQ(d.findChild<QRadioButton*>("rbFund")->text(), "Fund password");
    EXPECT_EQ(d.findChild<QLabel*>("txtMColor")->text(), "Medium");
    // Translated captions must fit: each label at least as wide as its text.
    for (QLabel* l : d.findChildren<QLabel*>())
        EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << l->objectName().toStdString();
    // This password lights all three strength labels for the picture.
    edit(d, "edtNew")->setValue("abcDE1!x");
    qmtest::SaveScreenshot(d, "frmChangePass_english");
}

// Here the request really travels: the dialog's send goes to TAccountSecurity, which sends it over
// the trade connection. The outcome comes back through the callbacks of accountSink, and one of
// them marks the dialog as changed.
class ChangePassAgainstSimbroker : public LoggedInAgainstSimbroker {
protected:
    void loggedIn() override {
        accountSink.onChangePasswordReply = [this](bool ok, const QString& text) {
            security.OnChangePasswordReply(ok, text);
        };
        accountSink.onMarkPasswordChanged = [this] {
            // A reply may come when no dialog is open, so the pointer is tested first.
            if (dialog)
                dialog->MarkChanged();
        };
    }
    TfrmChangePass::Opener opener() {
        TfrmChangePass::Opener o;
        // Account and digest come from the login record, so this must be called after the login.
        // After a successful change it would give the new password's digest.
        o.account = fieldText(session.loginInfo().FundAccount);
        o.expectedDigest = LockDigestOf(fieldText(session.loginInfo().Password));
        o.tradeLinkUp = [this] { return routing.Links.IsLinkUp(0); };
        o.send = [this](int kind, const QString& old, const QString& now) {
            return security.ChangePassword(kind, old, now);
        };
        return o;
    }
    // The trade connection is fetched on each use and not stored, so a new login that replaces it
    // is followed. bus stands before security because security is built with it.
    TBusAccountSecuritySender bus{[this] { return trade.get(); }};
    TAccountSecurity security{session, bus};
    TfrmChangePass* dialog = nullptr;
};

TEST_F(ChangePassAgainstSimbroker, ATradingPasswordChangeThatTheNextLoginAndTheScreenLockAccept) {
    ScriptedPromptService prompts;
    {
        TfrmChangePass d(opener());
        dialog = &d;
        d.show();
        fill(d, "999999", "abc123", "abc123");
        // A wrong old password that passes no local check: the fund password, refused.
        QTest::mouseClick(d.findChild<QRadioButton*>("rbFund"), Qt::LeftButton);
        // Choosing the fund password has emptied the fields, so they are filled again. 999999 gets
        // past the dialog, which cannot check a fund password, and is refused by the server.
        fill(d, "999999", "123456", "123456");
        ok(d);
        EXPECT_TRUE(d.isVisible());
        // The refusal gives exactly one prompt: the dialog adds none of its own to the one from
        // the reply.
        ASSERT_EQ(prompts.prompts().size(), 1);
        EXPECT_TRUE(prompts.prompts()[0].text.startsWith("密码修改失败！")) << prompts.prompts()[0].text.toStdString();
        EXPECT_EQ(prompts.prompts()[0].caption, "错误信息");

        QTest::mouseClick(d.findChild<QRadioButton*>("rbTrade"), Qt::LeftButton);
        fill(d, kPassword, "abc123", "abc123");
        ok(d);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        // Cleared before d is destroyed, because the logins further down still run with the
        // callback that uses this pointer.
        dialog = nullptr;
    }
    EXPECT_EQ(prompts.prompts().last().text, "密码修改成功！请牢记新密码！");
    // The login record must follow the change, since the screen lock and the next change dialog
    // take their digest from it.
    EXPECT_EQ(fieldText(session.loginInfo().Password), "abc123");
    EXPECT_TRUE(security.RememberedPassword().isEmpty());
    // Request 201 was sent for the refused fund password and for the accepted trading password, so
    // both kinds use the same request.
    ASSERT_EQ(server->control().requestsOf(201).size(), 2u);

    // The screen lock opens with the login record's password: the new one.
    TfrmLock lock(LockDigestOf(fieldText(session.loginInfo().Password)));
    lock.show();
    // The old password is tried first and must leave the screen locked.
    lock.findChild<QLineEdit*>("edtPass")->setText(kPassword);
    QTest::mouseClick(lock.findChild<QPushButton*>("btnOk"), Qt::LeftButton);
    EXPECT_TRUE(lock.isVisible());
    lock.findChild<QLineEdit*>("edtPass")->setText("abc123");
    QTest::mouseClick(lock.findChild<QPushButton*>("btnOk"), Qt::LeftButton);
    EXPECT_EQ(lock.result(), QDialog::Accepted);

    // The next login takes the new password and refuses the old one.
    EXPECT_EQ(login(kAccount, kPassword).Status, TSendStatus::Answered);
    EXPECT_EQ(loginDialog.lParams(WM_LOGIN_RESULT), std::vector<std::intptr_t>{-1}); // refused
    EXPECT_EQ(login(kAccount, "abc123").Status, TSendStatus::Answered);
    EXPECT_EQ(loginDialog.lParams(WM_LOGIN_RESULT), std::vector<std::intptr_t>{0});
}

TEST_F(ChangePassAgainstSimbroker, NoAnswerIsToldAndTheLoginRecordKeepsItsPassword) {
    ScriptedPromptService prompts;
    // Simbroker gives no reply to the password change request, so the wait ends without an answer.
    server->script().silence(201);
    TfrmChangePass d(opener());
    dialog = &d;
    d.show();
    fill(d, kPassword, "abc123", "abc123");
    ok(d);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(prompts.prompts().last().text, "修改密码请求未收到应答，密码可能未修改，请稍候查询确认！");
    // Without a reply it is unknown whether the change took place, so the record keeps the
    // password that last worked.
    EXPECT_EQ(fieldText(session.loginInfo().Password), kPassword);
}

} // namespace
