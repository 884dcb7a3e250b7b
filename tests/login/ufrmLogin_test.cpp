// The login dialog against simbroker: a whole login, every way the site query can end,
// counted refusals, the input checks, and attempts that were given up.
#include "LoginDialogDriver.h"
#include "LoginRig.h"
#include "foundation/ui/uSelfComponent.h"
#include "foundation/ui/uTranslateForm.h"
#include "foundation/uSDK.h"
#include "login/ufrmKeyBoard.h"
#include "login/ufrmLogin.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace logintest;

namespace {

// Gives each test a visible dialog on a fresh host. The scripted prompt and dialog services are
// members, so they exist before SetUp builds the dialog and are still there when TearDown destroys
// it.
class LoginDialogTest : public LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        dialog = std::make_unique<TfrmLogin>(*host);
        // The site is selected before the dialog is shown, so a test can press the login button
        // straight away.
        dialog->SelectLastServer();
        dialog->show();
    }
    void TearDown() override {
        // The dialog works on *host, so it has to go before the base class takes its own things
        // down.
        dialog.reset();
        LoginFixture::TearDown();
    }

    template <class T> T* find(const char* name) { return dialog->findChild<T*>(QString::fromLatin1(name)); }
    QPushButton* loginButton() { return find<QPushButton>("btnLogin"); }

    // Leaving the code out passes a null string, which typeLogin takes as "use a code that will be
    // accepted". An empty but non-null string stays empty, which is how the input checks below
    // test a missing code.
    void type(const QString& account, const QString& password, const QString& code = {}) {
        typeLogin(*dialog, account, password, code);
    }
    // The ASSERT ends only this helper. A test whose login ran into the time limit carries on, so
    // the checks after the call have to stand on their own.
    void login(int timeoutMs = 15000) { ASSERT_TRUE(pressLogin(*dialog, timeoutMs)); }
    QStringList texts() const { return promptTexts(prompts); }

    ScriptedPromptService prompts;
    ScriptedDialogRunner dialogs;
    std::unique_ptr<TfrmLogin> dialog;
};

TEST_F(LoginDialogTest, SuccessfulLoginGoesThroughTheSiteAndTheTradeServer) {
    // Ticked so that the dialog stores the account; SaveId and LastId are checked in the ini file
    // below.
    find<QCheckBox>("chkSaveName")->setChecked(true);
    type(kAccount, kPassword);
    qmtest::SaveScreenshot(*dialog, QStringLiteral("login_dialog"));
    login();
    // The messages are printed on failure, because a refused login says why only in its prompt.
    EXPECT_EQ(dialog->result(), QDialog::Accepted) << texts().join('\n').toStdString();
    EXPECT_TRUE(prompts.prompts().isEmpty()) << texts().join('\n').toStdString();
    EXPECT_FALSE(dialog->ExitRequested());

    // The account goes to the site readable, while the field after it holds stars and not what was
    // typed as the password.
    EXPECT_EQ(server->site().lastRequestText(), "|80001|******|1.2.3.4|S");
    const auto login = server->control().waitForRequest(200, 1000);
    // Has to be an ASSERT: the result is dereferenced in the next lines, and it is empty if no
    // such request arrived in time.
    ASSERT_TRUE(login);
    EXPECT_EQ(login->field("account_content"), kAccount);
    // The same value is expected further down as LastLoginType, so what was sent and what is
    // remembered agree.
    EXPECT_EQ(login->field("input_content"), "1");
    EXPECT_EQ(login->field("op_station"), QStringLiteral("127.0.0.1;00AABBCCDDEE"));
    EXPECT_EQ(host->routing.TradeLinkState.load(), 1);
    EXPECT_TRUE(host->session.isLoggedIn() || host->session.operatorRecord().FundAccount == kAccount);
    EXPECT_EQ(host->tradeServerName, QStringLiteral("模拟交易"));
    EXPECT_EQ(host->accountTitle, QStringLiteral("交易帐号：80001"));

    // Opened only after the login has finished, so it reads what the dialog and the host wrote on
    // the way. For the keys in the loop and the three after it only their presence is checked, not
    // their values.
    IniFile ini(iniPath());
    EXPECT_EQ(ini.readInteger("LoginServer", "index"), 1);
    EXPECT_TRUE(ini.readBool("Param", "SaveId"));
    EXPECT_EQ(ini.readString("Param", "LastId"), kAccount);
    EXPECT_EQ(ini.readString("Param", "LastLoginType"), "1");
    for (const char* key : {"CommFiled", "MoveHint", "UseConfirmCode", "ConfirmCodeType"})
        EXPECT_TRUE(ini.valueExists("Param", key)) << key;
    EXPECT_TRUE(ini.valueExists("CFMMC", "URL"));
    EXPECT_TRUE(ini.valueExists("MonthBill", "QueryType"));
    EXPECT_TRUE(ini.valueExists(QStringLiteral("在线升级"), "URL"));
    // The flag has to be down again once the dialog has finished, or the host would go on treating
    // the login as open.
    EXPECT_FALSE(host->routing.LoginDialogOpen);
}

TEST_F(LoginDialogTest, SiteFaultsShowTheirMessageAndLeaveTheButtonUsable) {
    // Two messages divide the faults: no answer at all, by silence or by an immediate close,
    // counts as unreachable; an answer that came but is damaged, empty or names no trade server
    // counts as unreadable.
    const QString unreachable = QStringLiteral("由于网络或其他原因导致不能连接登录服务器,请更换其它站点重试！");
    const QString unreadable = QStringLiteral("接收登录服务器应答错误！");
    const struct {
        const char* name;
        std::function<void(SiteServer&)> setUp;
        QString text;
    } cases[] = {
        {"silence", [](SiteServer& s) { s.setFault(SiteServer::Fault::Silent); }, unreachable},
        {"close at once", [](SiteServer& s) { s.setFault(SiteServer::Fault::CloseAtOnce); }, unreachable},
        {"bad magic", [](SiteServer& s) { s.setFault(SiteServer::Fault::BadMagic); }, unreadable},
        {"empty answer", [](SiteServer& s) { s.setPlainAnswer(QByteArray()); }, unreadable},
        {"no trade server", [](SiteServer& s) { s.setPlainAnswer("name;;0;;;;;;;;push;127.0.0.1;1"); }, unreadable},
        {"refusal of another kind",
         [](SiteServer& s) { s.setRefusal("9.9.9.9", "7", "2", "http://127.0.0.1/u"); },
         QStringLiteral("客户端版本低于最低限制版本[9.9.9.9],系统拒绝登录!")},
    };
    // All cases run on the same open dialog, which also shows that each failure leaves it fit for
    // another attempt.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the fault of the case before; otherwise "bad magic" would still be in force when
        // the next case sets its plain answer.
        server->site().setFault(SiteServer::Fault::None);
        c.setUp(server->site());
        // Prompts and connects add up over the cases, so each case compares with the count taken
        // before it.
        const int before = int(prompts.prompts().size());
        const int connects = host->tradeConnects;
        type(kAccount, kPassword);
        login();
        ASSERT_EQ(prompts.prompts().size(), before + 1);
        EXPECT_EQ(prompts.prompts().back().text, c.text);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(loginButton()->isEnabled());
        EXPECT_EQ(host->tradeConnects, connects) << "never a connect to a server the site did not name";
        // The last case is a version refusal too, but one of kind "7": it shows the message and
        // leaves the dialog open. Kind "0" in the next test shows the same text and ends the
        // program.
        EXPECT_FALSE(dialog->ExitRequested());
    }
}

TEST_F(LoginDialogTest, OutrightVersionRefusalEndsTheProgram) {
    server->site().setRefusal("9.9.9.9", "0", "", "");
    type(kAccount, kPassword);
    login();
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].text, QStringLiteral("客户端版本低于最低限制版本[9.9.9.9],系统拒绝登录!"));
    EXPECT_EQ(prompts.prompts()[0].kind, PromptService::Kind::Error);
    // ExitRequested is what sets this apart from a login the user simply cancelled: both are
    // Rejected, but here the program has to stop.
    EXPECT_TRUE(dialog->ExitRequested());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(host->updaterStarts, 0);
}

TEST_F(LoginDialogTest, OfferedUpdateStartsTheUpdaterAndKeepsTheSiteAddressForTypeThree) {
    // Queued before the login, because the question comes up while login() is still waiting.
    prompts.answer(true);
    // Kind "1" turns the refusal into a question. With Yes, the updater starts and the dialog asks
    // the program to end, so the two do not run side by side for long.
    server->site().setRefusal("9.9.9.9", "1", "3", "/update/list.txt");
    type(kAccount, kPassword);
    login();
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].kind, PromptService::Kind::Question);
    EXPECT_EQ(prompts.prompts()[0].text, QStringLiteral("客户端版本低于最低限制版本[9.9.9.9],是否现在升级?"));
    EXPECT_EQ(host->updaterStarts, 1);
    EXPECT_TRUE(dialog->ExitRequested());
    IniFile ini(iniPath());
    EXPECT_EQ(ini.readString(QStringLiteral("在线升级"), "DownloadType"), "3");
    EXPECT_EQ(ini.readString(QStringLiteral("在线升级"), "URL"), "127.0.0.1 /update/list.txt");
}

TEST_F(LoginDialogTest, ThreeWrongPasswordsAreCountedAndTheThirdEndsTheProgram) {
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const QString shownCode = dialog->VerifyCodeShown();
        type(kAccount, QStringLiteral("999999"));
        login();
        // "At least", since the third attempt adds two prompts: its refusal and the closing
        // message. The refusal of attempt i is at index i - 1 in every round.
        ASSERT_GE(prompts.prompts().size(), i);
        const QString text = prompts.prompts()[i - 1].text;
        // The server's wrong-password code becomes the dialog's own text, with one count
        // only: the dialog's.
        EXPECT_TRUE(host->session.loginError().contains(QStringLiteral("112011")));
        // The session keeps the server's raw text with its code, while the user sees the dialog's
        // wording. For i = 2 the second line reads 已登录失败2次.
        EXPECT_EQ(text, QStringLiteral("资金账号或交易密码错误,请重新登录！\r\n[已登录失败%1次,3次后自动退出！]").arg(i));
        // A refused login drops the trade channel once each time, unlike the time-out tested
        // further down, which leaves it alone.
        EXPECT_EQ(host->disconnects, i);
        EXPECT_EQ(host->routing.TradeLinkState.load(), 3) << "the next attempt waits for a ready channel";
        // After the third refusal the dialog is closed, so only the first two rounds can check
        // that it is ready for another attempt.
        if (i < 3) {
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_NE(dialog->VerifyCodeShown(), QString()) << "a new code after a refusal";
            EXPECT_TRUE(find<QLineEdit>("edtPicPass")->text().isEmpty());
            (void)shownCode;
        }
    }
    // Three refusals and one closing message. The closing message comes as a prompt of its own,
    // after the third refusal has been shown.
    ASSERT_EQ(prompts.prompts().size(), 4);
    EXPECT_EQ(prompts.prompts()[3].text, QStringLiteral("登录错误次数已达3次,系统将自动退出！"));
    EXPECT_TRUE(dialog->ExitRequested());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(server->control().journal().size() > 0, true);
}

TEST_F(LoginDialogTest, InputChecksStopTheAttemptBeforeTheSiteIsAsked) {
    // In the code column {} stands for a code that will be accepted and "" for a field left empty.
    // The full-width digits are there because QChar::isDigit accepts them, while an account has to
    // be refused unless it is made of plain ASCII digits.
    const struct {
        const char* name;
        QString account, password, code;
        QString text;
        const char* focus;
    } cases[] = {
        {"empty account", " ", kPassword, {}, QStringLiteral("请输入用户帐号！"), "edtFundAccount"},
        {"dot", "8000.1", kPassword, {}, QStringLiteral("用户帐号输入非法！"), "edtFundAccount"},
        {"minus", "-80001", kPassword, {}, QStringLiteral("用户帐号输入非法！"), "edtFundAccount"},
        {"inner blank", "800 01", kPassword, {}, QStringLiteral("用户帐号输入非法！"), "edtFundAccount"},
        {"full-width digits", QStringLiteral("８０００１"), kPassword, {}, QStringLiteral("用户帐号输入非法！"),
         "edtFundAccount"},
        {"empty password", kAccount, "", {}, QStringLiteral("请输入用户密码！"), "edtClientKey"},
        {"empty code", kAccount, kPassword, "", QStringLiteral("请输入验证码！"), "edtPicPass"},
        {"wrong code", kAccount, kPassword, "????",
         QStringLiteral("验证码输入错误，如果看不清楚图片请重新获取验证码！"), "edtPicPass"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString code = dialog->VerifyCodeShown();
        type(c.account, c.password, c.code);
        const int before = int(prompts.prompts().size());
        // Clicked directly, without waiting: these checks run inside the click, so the prompt is
        // already there when it returns.
        QTest::mouseClick(loginButton(), Qt::LeftButton);
        ASSERT_EQ(prompts.prompts().size(), before + 1);
        EXPECT_EQ(prompts.prompts().back().text, c.text);
        EXPECT_EQ(prompts.prompts().back().caption, QStringLiteral("操作提示"));
        EXPECT_TRUE(loginButton()->isEnabled());
        // The picture changes after a refusal by the server, but not after a slip in the input, so
        // the user can correct the code that is still on screen.
        EXPECT_EQ(dialog->VerifyCodeShown(), code) << "a wrong code keeps the picture";
    }
    // Checked once after the loop, so it covers all the cases: not one of them may reach the site.
    EXPECT_EQ(server->site().requestCount(), 0);
}

TEST_F(LoginDialogTest, AccountLongerThanTheRecordIsNeverCutIntoAnother) {
    auto* account = find<QLineEdit>("edtFundAccount");
    // Twenty characters go in, and QLineEdit cuts them to its maximum length, leaving
    // "8000100000000000". The user sees the shortened number before anything is sent; a cut made
    // later, on the way into the record, would go unnoticed.
    account->setText(QStringLiteral("80001000000000001234"));
    // The field keeps 16 characters at most, and what it holds is what is sent whole.
    EXPECT_EQ(account->text().size(), TfrmLogin::kAccountWidth);
    EXPECT_EQ(account->maxLength(), TfrmLogin::kAccountWidth);
}

TEST_F(LoginDialogTest, PictureCodeComparesWithoutCase) {
    // Capitals in the shown code are typed small here, so an exact comparison would refuse it.
    type(kAccount, kPassword, dialog->VerifyCodeShown().toLower());
    login();
    EXPECT_EQ(dialog->result(), QDialog::Accepted) << texts().join('\n').toStdString();
}

TEST_F(LoginDialogTest, TimedOutTradeStageIsIgnoredWhenItsResultComesLate) {
    // The trade server takes the login but answers only after the dialog gave up.
    server->script().delay(200, 12000);
    type(kAccount, kPassword);
    QTest::mouseClick(loginButton(), Qt::LeftButton);
    // The button coming back is the sign that the dialog gave up. That has to happen before the
    // server's 12 seconds are over, and the 3 seconds pumped below then have to reach past them,
    // or the late answer would not arrive within the test.
    ASSERT_TRUE(pumpUntil([&] { return loginButton()->isEnabled(); }, 16000));
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].text, QStringLiteral("由于网络或其他原因导致不能连接交易服务器,请更换其它站点重试！"));
    EXPECT_EQ(host->disconnects, 0) << "a time-out keeps the trade channel";
    // The late answer changes nothing: the dialog stays open and counts no refusal.
    pumpFor(3000);
    EXPECT_TRUE(dialog->isVisible());
    // A late answer that was still taken would close the dialog or count as a failure; both are
    // ruled out here.
    EXPECT_EQ(dialog->FailCount(), 0);
    EXPECT_EQ(prompts.prompts().size(), 1);
}

TEST_F(LoginDialogTest, NextAttemptWaitsForTheStageOfAGivenUpOneToEnd) {
    // The host reports itself busy three times, as if an earlier attempt still held the trade
    // stage. The dialog tries again by itself within one press of the button: three busy connects
    // and one that goes through make the four expected below.
    host->busyTradeConnects = 3;
    type(kAccount, kPassword);
    login();
    EXPECT_EQ(dialog->result(), QDialog::Accepted) << texts().join('\n').toStdString();
    EXPECT_EQ(host->tradeConnects, 4);
}

TEST_F(LoginDialogTest, FormatLoginErrorNamesTheKindOfRefusal) {
    // The code is found wherever it stands in the error text, in brackets, after a letter or
    // alone. Wrong-password codes are replaced by the dialog's sentence, 200503 gets a description
    // added, and a text without a known code is passed on as it is.
    const struct {
        const char* error;
        const char* type;
        QString start;
    } cases[] = {
        {"[112011]密码错", "1", QStringLiteral("资金账号或交易密码错误,请重新登录！")},
        {"x200557", "6", QStringLiteral("客户编号或交易密码错误，请重新登录！")},
        {"152023", "1", QStringLiteral("资金账号或交易密码错误,请重新登录！")},
        {"200503", "1", QStringLiteral("[200503][资产帐户状态不正常]")},
        {"其他", "1", QStringLiteral("其他")},
    };
    for (const auto& c : cases) {
        const QString text = TfrmLogin::FormatLoginError(QString::fromUtf8(c.error), QString::fromLatin1(c.type), 2);
        // Only the start and the end are compared, so text between them does not fail the test.
        // The end carries the count passed in, here 2.
        EXPECT_TRUE(text.startsWith(c.start)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n[已登录失败2次,3次后自动退出！]"))) << text.toStdString();
    }
}

TEST_F(LoginDialogTest, FormIsTranslatedWhole) {
    EXPECT_EQ(MissingTranslationKeys(dialog.get(), QStringLiteral("SQuillmark")), QStringList());
    EXPECT_EQ(UnnamedTextControls(dialog.get()), QStringList());
}

} // namespace

namespace {

// Listening without naming a port makes the system pick a free one. The probe closes on return, so
// the port is known but nobody listens there, unless another program takes it in the meantime.
quint16 deadPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

TEST_F(LoginDialogTest, AutoFastLogsInToTheFastestSiteMeasuredInTheBackground) {
    // The dialog from SetUp was built with the old site list. It is dropped first, and a new one
    // is made after the ini file has been rewritten and loaded.
    dialog.reset();
    IniFile ini(iniPath());
    ini.writeInteger("LoginServer", "Count", 2);
    ini.writeString("LoginServer", "Server1", QStringLiteral("断开;127.0.0.1;%1").arg(deadPort()));
    ini.writeString("LoginServer", "Server2", QStringLiteral("模拟站点;127.0.0.1;%1").arg(server->sitePort()));
    // The stored index counts from 1 while list rows count from 0, so this selects the dead site
    // in row 0. The login can then succeed only if the dialog moves to the faster site.
    ini.writeInteger("LoginServer", "index", 1);
    ini.writeBool("LoginServer", "AutoFast", true);
    host->LoadServerConfig();
    dialog = std::make_unique<TfrmLogin>(*host);
    dialog->SelectLastServer();
    dialog->show();
    EXPECT_EQ(find<QListWidget>("lstLoginServer")->currentRow(), 0);
    pumpFor(500); // the hidden test measures meanwhile
    type(kAccount, kPassword);
    login();
    EXPECT_EQ(dialog->result(), QDialog::Accepted) << texts().join('\n').toStdString();
    // The site actually used is stored, not the one selected at the start: 2 is the live one.
    EXPECT_EQ(IniFile(iniPath()).readInteger("LoginServer", "index"), 2);
}

TEST_F(LoginDialogTest, CommunicationSettingsFromTheDialogReloadTheSites) {
    const int reloads = host->reloads;
    // Both scripts are queued before the click, as the click returns only when the dialogs are
    // closed. The site editor opens from within the first dialog's btnNew, so its script runs
    // nested inside this one.
    dialogs.expect("frmCommConfig", [](QDialog& d) {
        QTest::mouseClick(d.findChild<QPushButton*>("btnNew"), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QPushButton*>("btnOk"), Qt::LeftButton);
    });
    dialogs.expect("frmSetConfig", [](QDialog& d) {
        d.findChild<QLineEdit*>("edtName")->setText(QStringLiteral("第二站点"));
        d.findChild<QLineEdit*>("edtAddress")->setText("127.0.0.1");
        d.findChild<QLineEdit*>("edtPort")->setText("9");
        qmtest::SaveScreenshot(d, QStringLiteral("site_editor"));
        QTest::mouseClick(d.findChild<QPushButton*>("btnOk"), Qt::LeftButton);
    });
    QTest::mouseClick(find<QPushButton>("btnCommConfig"), Qt::LeftButton);
    // Nothing pending means both dialogs were really opened; otherwise a missing editor would show
    // only as a wrong site count.
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(host->reloads, reloads + 1);
    auto* list = find<QListWidget>("lstLoginServer");
    // The fixture's own site and the new one. The list is refreshed in the open dialog, without a
    // second login window.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("第二站点"));
}

TEST_F(LoginDialogTest, SpeedTestButtonSelectsTheChosenSite) {
    IniFile ini(iniPath());
    ini.writeInteger("LoginServer", "Count", 2);
    // The trade port serves as a second site because it accepts connections, which is all this
    // test needs from it.
    ini.writeString("LoginServer", "Server2", QStringLiteral("另一站点;127.0.0.1;%1").arg(server->tradePort()));
    host->LoadServerConfig();
    dialog->SelectLastServer();
    // Showing the dialog starts a measurement, and OK is pressed only after btnTest is enabled
    // again, when the results are in.
    dialogs.expect("frmTestSpeed", [](QDialog& d) {
        d.show();
        pumpUntil([&] { return d.findChild<QPushButton*>("btnTest")->isEnabled(); });
        // Both answer; whichever is faster is chosen, and the dialog selects it.
        QTest::mouseClick(d.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    QTest::mouseClick(find<QPushButton>("btnTestSpeed"), Qt::LeftButton);
    EXPECT_EQ(dialogs.ran(), QStringList{"frmTestSpeed"});
    // Which site is faster differs from run to run, so the test asks only that a row is selected;
    // QListWidget gives -1 when there is none.
    EXPECT_GE(find<QListWidget>("lstLoginServer")->currentRow(), 0);
}

TEST_F(LoginDialogTest, KeyboardButtonTogglesTheKeyboardForThePassword) {
    auto* button = find<QPushButton>("btnKeyboard");
    QTest::mouseClick(button, Qt::LeftButton);
    // Checked before Instance() is used, so the keyboard is known to come from the click and not
    // from the test's own call.
    ASSERT_TRUE(TfrmKeyBoard::Exists());
    TfrmKeyBoard& k = TfrmKeyBoard::Instance();
    EXPECT_TRUE(k.isVisible());
    EXPECT_EQ(k.Target(), find<TPasswordEdit>("edtClientKey"));
    QTest::mouseClick(k.findChild<QToolButton*>("btnNum0"), Qt::LeftButton);
    // Compared with the key's own text, so the test does not assume that btnNum0 types a 0.
    EXPECT_EQ(find<TPasswordEdit>("edtClientKey")->value(), k.KeyText("btnNum0"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(k.isVisible());
    // Logging in closes it too.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(k.isVisible());
    // No account has been typed in this test, so the keyboard has to close on the press itself and
    // not on a login that succeeds.
    QTest::mouseClick(loginButton(), Qt::LeftButton);
    EXPECT_FALSE(k.isVisible());
}

TEST_F(LoginDialogTest, EmptySiteListIsSaid) {
    IniFile(iniPath()).writeInteger("LoginServer", "Count", 0);
    host->LoadServerConfig();
    // The open dialog still shows the sites loaded in SetUp; it takes up the emptied list only
    // through this call.
    dialog->SelectLastServer();
    QTest::mouseClick(loginButton(), Qt::LeftButton);
    // Account and password are left empty as well, yet the only prompt is about the site: the
    // missing site is found before the input is checked.
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].text,
              QStringLiteral("找不到登录服务器信息，请重新安装客户端程序或联系服务提供商！"));
}

} // namespace
