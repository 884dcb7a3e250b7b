// The reserved phrase: the remaining length in GBK bytes, the checks on OK, closing and
// clearing only after an answer, and the phrase set against simbroker.

#include "ClientAgainstSimbroker.h"

#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "login/AccountSecurity.h"
#include "login/ufrmSetIdentityInfo.h"
#include "support/Screenshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

QLineEdit* phraseField(QDialog& d) {
    return d.findChild<QLineEdit*>("edtNewIdentityInfo");
}

QString left(QDialog& d) {
    return d.findChild<QLabel*>("lblLeftLength")->text();
}

void ok(QDialog& d) {
    QTest::mouseClick(d.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
}

class SetIdentityInfoTest : public ::testing::Test {
protected:
    // Stands in for the link and the server. Both functions read the fixture's members when they
    // are called, so a test can change linkUp or answer between two presses of OK on the same
    // dialog. A phrase is noted in sent only if the dialog got as far as sending it.
    TfrmSetIdentityInfo::Opener opener() {
        return {[this] { return linkUp; }, [this](const QString& phrase) {
                    sent << phrase;
                    return TSendResult{answer, QString(), 0};
                }};
    }
    bool linkUp = true;
    TSendStatus answer = TSendStatus::Answered;
    QStringList sent;
};

TEST_F(SetIdentityInfoTest, TwentyFiveChineseCharactersFillTheFiftyBytes) {
    TfrmSetIdentityInfo d(opener());
    d.show();
    EXPECT_EQ(left(d), "50");
    QTest::keyClicks(phraseField(d), "ab");
    EXPECT_EQ(left(d), "48");
    // The character takes two bytes in GBK, so 25 of them use up all 50, while "ab" above took one
    // byte each and left 48.
    phraseField(d)->setText(QString(25, QChar(0x4E2D))); // 中 x 25
    EXPECT_EQ(left(d), "0");
    // With 0 bytes left a typed key is refused and the text stays at 25 characters. Backspace then
    // frees two bytes, which "xy" fills exactly.
    QTest::keyClicks(phraseField(d), "x");
    EXPECT_EQ(phraseField(d)->text().size(), 25);
    QTest::keyClick(phraseField(d), Qt::Key_Backspace);
    EXPECT_EQ(left(d), "2");
    QTest::keyClicks(phraseField(d), "xy");
    EXPECT_EQ(left(d), "0");
    EXPECT_EQ(MissingTranslationKeys(&d, "SQuillmark"), QStringList());
    EXPECT_EQ(UnnamedTextControls(&d), QStringList());
}

TEST_F(SetIdentityInfoTest, OverlongLinkDownAndNoAnswerKeepThePhrase) {
    ScriptedPromptService prompts;
    TfrmSetIdentityInfo d(opener());
    d.show();
    // setText gets past the limit that stops typed keys: 26 characters are 52 bytes. OK therefore
    // has to check the length again, and this phrase must not be sent.
    phraseField(d)->setText(QString(26, QChar(0x4E2D))); // pasted past the limit
    ok(d);
    phraseField(d)->setText(QStringLiteral("口令"));
    // The link is asked before sending, so this press leaves a message but no entry in sent.
    linkUp = false;
    ok(d);
    linkUp = true;
    answer = TSendStatus::NoAnswer;
    ok(d);
    answer = TSendStatus::BusRefused;
    ok(d);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(phraseField(d)->text(), QStringLiteral("口令"));
    // Four presses, two sends: only the ones with NoAnswer and BusRefused reached the sender.
    EXPECT_EQ(sent, QStringList({QStringLiteral("口令"), QStringLiteral("口令")}));
    QStringList texts;
    for (const auto& p : prompts.prompts())
        texts << p.text;
    // Three messages for four presses. The dialog adds none of its own for BusRefused, though it
    // stays open and keeps the phrase as with the others.
    EXPECT_EQ(texts, QStringList({"预留验证信息超长！", "交易服务器断开连接，请稍候重试！",
                                  "设置预留验证信息请求未收到应答，请稍候重试！"}));
    answer = TSendStatus::Answered;
    ok(d);
    EXPECT_FALSE(d.isVisible());
    // The field is cleared only now, with the answer in hand, so the user did not have to type the
    // phrase again after the failures.
    EXPECT_TRUE(phraseField(d)->text().isEmpty());
    EXPECT_EQ(left(d), "50");
}

class SetIdentityInfoAgainstSimbroker : public LoggedInAgainstSimbroker {
protected:
    // Declared before security, which is built from it: members are initialised in the order they
    // are declared. The trade connection is looked up when the sender needs it, not when the
    // fixture is built.
    TBusAccountSecuritySender bus{[this] { return trade.get(); }};
    TAccountSecurity security{session, bus};
};

TEST_F(SetIdentityInfoAgainstSimbroker, ThePhraseIsSetAndBecomesTheOperatorRecordsPhrase) {
    ScriptedPromptService prompts;
    // An old phrase is put in first, so the check after OK sees a real change and not a value that
    // was there already.
    session.updateOperator([](TROperator& op) { op.IdentityInfo = QStringLiteral("旧的预留信息"); });
    TfrmSetIdentityInfo d({[this] { return routing.Links.IsLinkUp(0); },
                           [this](const QString& phrase) { return security.SetIdentityInfo(phrase); }});
    d.SetCurrentPhrase(session.operatorRecord().IdentityInfo);
    d.show();
    phraseField(d)->setText(QStringLiteral("我的预留验证信息：蓝色海洋"));
    qmtest::SaveScreenshot(d, "frmSetIdentityInfo");
    ok(d);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(session.operatorRecord().IdentityInfo, QStringLiteral("我的预留验证信息：蓝色海洋"));
    ASSERT_EQ(server->control().requestsOf(1057).size(), 1u);
    EXPECT_EQ(server->control().requestsOf(1057)[0].field("remark"), QStringLiteral("我的预留验证信息：蓝色海洋"));
    EXPECT_TRUE(prompts.prompts().isEmpty());

    // From here the server leaves this request unanswered. The same dialog is shown again and has
    // to stay open with its text, while the operator record keeps the phrase that was confirmed.
    server->script().silence(1057);
    d.show();
    phraseField(d)->setText(QStringLiteral("第二次"));
    ok(d);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(phraseField(d)->text(), QStringLiteral("第二次"));
    EXPECT_EQ(session.operatorRecord().IdentityInfo, QStringLiteral("我的预留验证信息：蓝色海洋"));
}

} // namespace
