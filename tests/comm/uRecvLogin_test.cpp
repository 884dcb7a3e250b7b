// The login answer: rights letters, the operator and login records, the check field, the
// login result posted, and answers whose account cannot name the account's folder.
#include "ReplyTestSupport.h"
#include "comm/Session.h"
#include "comm/uPreParePack.h"
#include "comm/uRecvLogin.h"
#include "foundation/uBusinessToolKit.h"
#include "platform/Gbk.h"

#include <gtest/gtest.h>

namespace {

// The row built in accepted() and the one in the client id test list their values in this order,
// so a field added here needs a value at the same place in both.
const QStringList kLoginFields = {"fund_account",  "client_name", "tabconfirm_flag",
                                  "branch_no",     "init_date",   "last_date",
                                  "client_rights", "client_id",   "risk_info"};

struct LoginFixture : ::testing::Test {
    CallLog log;
    RecordingMainWindow mainWindow{log};
    TProcessRecvData processor{mainWindow};
    Session session;
    MessageRecorder dialog;
    TRecvLogin handler{processor, session};

    void SetUp() override {
        session.setLoginResultReceiver(&dialog);
        // This account stands for what the user entered. Tests of refused logins look for it
        // afterwards to see that the answer did not overwrite the record.
        session.updateOperator([](TROperator& op) { op.FundAccount = QStringLiteral("typed"); });
    }

    // The result is posted, not called directly, so it has to be delivered before a test looks at
    // dialog.messages.
    void login(const TestAnswer& answer) {
        ASSERT_TRUE(RunAnswer(processor, 200, answer));
        MessageRecorder::deliver();
    }

    // The blanks around the values are deliberate input: account, client name and branch are
    // stored trimmed, client id and risk text as they came.
    static TestAnswer accepted(const QString& rights, const QString& account = QStringLiteral(" 30001234 ")) {
        return Ok(kLoginFields,
                  {{account, QStringLiteral(" 张三 "), QStringLiteral("1"), QStringLiteral(" 8 "),
                    QStringLiteral("20261217"), QStringLiteral("20261216"), rights, QStringLiteral(" C0001 "),
                    QStringLiteral(" 风险 ")}});
    }
};

struct RightsCase {
    const char* rights;
    const char* granted; // letters whose flags must be set; every other flag clear
};

class LoginRights : public LoginFixture, public ::testing::WithParamInterface<RightsCase> {};

// The rights text is searched letter by letter, so order and separators do not matter: " 1,5;R "
// grants 1, 5 and R. All flags are true beforehand, so one that is merely left alone shows up as
// an error.
TEST_P(LoginRights, EachFlagIsSetExactlyWhenItsLetterOccurs) {
    session.updateOperator([](TROperator& op) {
        // Flags of an earlier login must not survive.
        op.RightQuote = op.RightBankTransfer = op.UseCA = op.RightAgentTrade = op.RightCommEntrust = true;
        op.RightUnifiedAuth = op.RightBatchOrder = op.RightCondition = op.RightConditionServer = true;
        op.BillConfirmWaived = true;
    });
    login(accepted(QString::fromLatin1(GetParam().rights)));
    const TROperator op = session.operatorRecord();
    const QString granted = QString::fromLatin1(GetParam().granted);
    // The expected value is computed for every flag, so a letter that switches on a neighbour's
    // flag fails as well as one that is ignored.
    const auto want = [&granted](char c) { return granted.contains(QLatin1Char(c)); };
    EXPECT_EQ(op.RightBankTransfer, want('7'));
    EXPECT_EQ(op.RightQuote, want('8'));
    EXPECT_EQ(op.UseCA, want('M'));
    EXPECT_EQ(op.RightAgentTrade, want('1'));
    EXPECT_EQ(op.RightCommEntrust, want('5'));
    EXPECT_EQ(op.RightUnifiedAuth, want('R'));
    EXPECT_EQ(op.RightBatchOrder, want('6'));
    EXPECT_EQ(op.RightCondition, want('3'));
    EXPECT_EQ(op.RightConditionServer, want('4'));
    EXPECT_EQ(op.BillConfirmWaived, want('-'));
}

INSTANTIATE_TEST_SUITE_P(Letters, LoginRights,
                         ::testing::Values(RightsCase{"78M", "78M"}, RightsCase{"", ""},
                                           RightsCase{" 1,5;R ", "15R"}, RightsCase{"6-34", "6-34"},
                                           RightsCase{"m r 2 9 0",
                                                      ""}, // lower case and other digits grant nothing
                                           RightsCase{"87M153R64-", "87M153R64-"}));

TEST_F(LoginFixture, AcceptedLoginFillsTheRecordsAndPostsAcceptance) {
    login(accepted(QStringLiteral("7")));
    const TROperator op = session.operatorRecord();
    EXPECT_EQ(op.FundAccount, "30001234");
    EXPECT_EQ(op.ClientName, QStringLiteral("张三"));
    EXPECT_EQ(op.TabConfirmFlag, "1");
    EXPECT_EQ(op.BranchNo, "8");
    EXPECT_EQ(op.InitDate, "20261217");
    EXPECT_EQ(op.LastDate, "20261216");
    EXPECT_EQ(op.RiskInfo, QStringLiteral(" 风险 ")); // taken as it came
    EXPECT_TRUE(session.isLoggedIn());

    // The login record keeps its texts in fixed byte fields, so they are read back with their
    // size. The account is trimmed here too, but the client id keeps its blanks.
    const TLoginInfo info = session.loginInfo();
    EXPECT_EQ(gbk::fromField(info.FundAccount, sizeof info.FundAccount), "30001234");
    EXPECT_EQ(gbk::fromField(info.ClientId, sizeof info.ClientId), " C0001 ");

    // The check field hides the trading date among other digits; it is init_date that must come
    // back, not last_date.
    EXPECT_EQ(tradingDateOfCheckField(session.checkField()), QStringLiteral("20261217"));
    ASSERT_EQ(dialog.messages.size(), 1u);
    EXPECT_EQ(dialog.messages[0].number, WM_LOGIN_RESULT);
    EXPECT_EQ(dialog.messages[0].wParam, kWindowMessageTag);
    // An lParam of 0 means accepted and -1 refused. The refusal's text is not in the message but
    // has to be read from session.loginError().
    EXPECT_EQ(dialog.messages[0].lParam, 0);
    EXPECT_TRUE(log.calls.isEmpty()) << log.calls.join('\n').toStdString();
}

TEST_F(LoginFixture, ClientIdIsCutToTheRecordsWidth) {
    // 30 digits are cut to the 21 that the field can give back, instead of running into the next
    // field.
    TestAnswer a =
        Ok(kLoginFields, {{"30001234", "", "0", "8", "20261217", "20261216", "", QString(30, u'9'), ""}});
    login(a);
    const TLoginInfo info = session.loginInfo();
    EXPECT_EQ(gbk::fromField(info.ClientId, sizeof info.ClientId), QString(21, u'9'));
}

TEST_F(LoginFixture, RefusedLoginKeepsTheServersTextAndPostsRefusal) {
    login(Failed(QStringLiteral("112011"), QStringLiteral(" 密码错误 ")));
    EXPECT_EQ(session.loginError(), QStringLiteral(" 密码错误 "));
    EXPECT_FALSE(session.isLoggedIn());
    EXPECT_EQ(session.operatorRecord().FundAccount, "typed");
    EXPECT_TRUE(session.checkField().isEmpty());
    EXPECT_EQ(dialog.lParams(WM_LOGIN_RESULT), std::vector<std::intptr_t>{-1});
    EXPECT_TRUE(log.calls.isEmpty());
}

TEST_F(LoginFixture, WithoutAReceiverNothingIsPosted) {
    // The receiver is optional: without one the session is still filled and counts as logged in.
    session.setLoginResultReceiver(nullptr);
    login(accepted(QStringLiteral("7")));
    EXPECT_TRUE(dialog.messages.empty());
    EXPECT_TRUE(session.isLoggedIn());
}

class LoginAccountNames : public LoginFixture, public ::testing::WithParamInterface<const char*> {};

// The server accepted this login, yet it ends like a refusal: a reason is set, -1 is posted and
// neither record takes the account. The check has to come before the records are filled, or half a
// login would remain.
TEST_P(LoginAccountNames, AnAccountThatCannotNameAFolderIsRefused) {
    login(accepted(QString(), QString::fromUtf8(GetParam())));
    EXPECT_FALSE(session.isLoggedIn());
    EXPECT_EQ(session.operatorRecord().FundAccount, "typed");
    EXPECT_FALSE(session.loginError().isEmpty());
    EXPECT_EQ(dialog.lParams(WM_LOGIN_RESULT), std::vector<std::intptr_t>{-1});
    const TLoginInfo info = session.loginInfo();
    EXPECT_EQ(info.FundAccount[0], '\0');
}

// Empty text, path parts, an inner blank, a letter, a sign and 17 digits are refused. The
// full-width digits matter because Qt's QChar::isDigit accepts them, so the test must be for '0'
// to '9'.
INSTANTIATE_TEST_SUITE_P(Bad, LoginAccountNames,
                         ::testing::Values("", "../3000", "3000/1", "30 01", "3000a", "３０００", "-3000",
                                           "12345678901234567"));

TEST(LoginAccount, DigitsUpToSixteenNameAFolder) {
    EXPECT_TRUE(TRecvLogin::IsUsableAccount(QStringLiteral("0")));
    EXPECT_TRUE(TRecvLogin::IsUsableAccount(QStringLiteral("1234567890123456")));
    EXPECT_FALSE(TRecvLogin::IsUsableAccount(QStringLiteral("..")));
}

TEST(CheckField, EveryLoginsFieldGivesItsTradingDateBack) {
    // The padding is random, so one pass would prove little. Months run from 1 to 12 and days stop
    // at 28, which makes every date valid: i = 13 gives 20260214.
    for (int i = 0; i < 500; ++i) {
        const QString date = QStringLiteral("2026%1%2")
                                 .arg(1 + i % 12, 2, 10, QChar(u'0'))
                                 .arg(1 + i % 28, 2, 10, QChar(u'0'));
        const QString field = TBusinessToolKit::PadWithRandomDigits(date);
        // ASSERT stops at the first bad field and prints it; with random digits the same field
        // would be hard to get again.
        ASSERT_LE(field.size(), 97) << field.toStdString(); // the plug-ins' field width
        ASSERT_EQ(tradingDateOfCheckField(field), date) << field.toStdString();
    }
}

} // namespace
