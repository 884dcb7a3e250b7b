/*
 * Runs the certificate check, both through the TfrmCA dialog and through the windowless
 * TRCDoneForCA, against the CVICA library copied into a temporary program folder. The CVICA.ini
 * beside the library sets the certificate kinds, the password and the days to expiry, so a test
 * that needs other values calls configure() before it opens the dialog. Input goes in through
 * typeAndOk(), and what the user is told comes back through the scripted prompts. The chosen kind
 * travels between runs as EKEYIndex in the account's MyTrade.ini, which tests write beforehand and
 * read back afterwards.
 */
#include "login/uRCDoneForCA.h"
#include "login/ufrmCA.h"

#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "platform/Gbk.h"
#include "platform/IniFile.h"
#include "support/Screenshot.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A program folder with our certificate library and its certificates, and an account folder.
class CertificateTest : public ::testing::Test {
protected:
    // The account folder is made first, because writing a file does not create its missing
    // directories. The default certificate has 365 days left, well above the 30 of
    // NoticeBelowDays, so no expiry notice disturbs tests about other things.
    void SetUp() override {
        QDir(dir.path()).mkpath("12345");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_BIN_DIR) + "/CVICA.so", dir.filePath("CVICA.so")));
        configure("USB钥匙;文件证书", "pass1234", 365);
    }
    // Replaces the whole file. The two strings go in with one arg() call, so a percent sign in
    // kinds cannot be taken for the password's place; days then fills the third. The text is
    // written as GBK because the kind names are Chinese.
    void configure(const QString& kinds, const QString& password, int days) {
        QFile f(dir.filePath("CVICA.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(gbk::encode(QStringLiteral("[Certificates]\r\nKinds=%1\r\nPassword=%2\r\nDaysToExpiry=%3\r\n"
                                           "NoticeBelowDays=30\r\n")
                                .arg(kinds, password)
                                .arg(days)));
    }
    QString prefs() const { return dir.filePath("12345/MyTrade.ini"); }
    std::unique_ptr<TfrmCA> dialog() {
        auto d = std::make_unique<TfrmCA>(dir.path(), prefs(), "12345", "张三");
        d->show();
        return d;
    }
    // setText replaces what an earlier attempt left in the field and, unlike typed keys, can put
    // spaces into it.
    static void typeAndOk(TfrmCA& d, const QString& text) {
        d.findChild<QLineEdit*>("edtPass")->setText(text);
        QTest::mouseClick(d.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        QCoreApplication::processEvents(); // the library's notices are posted
    }
    QStringList texts() const {
        QStringList out;
        for (const auto& p : prompts.prompts())
            out.append(p.text);
        return out;
    }

    QTemporaryDir dir;
    ScriptedPromptService prompts;
};

TEST_F(CertificateTest, KindsListedStoredKindSelectedAndVerifiedIndexWritten) {
    // Stored before the dialog is built, since the dialog selects the kind as it opens. Index 1 is
    // the second of the two kinds that SetUp configured.
    IniFile(prefs()).writeInteger("Param", "EKEYIndex", 1);
    auto d = dialog();
    auto* kinds = d->findChild<QComboBox*>("cbbCAType");
    ASSERT_EQ(kinds->count(), 2);
    EXPECT_EQ(kinds->itemText(0), "USB钥匙");
    EXPECT_EQ(kinds->currentIndex(), 1);
    d->findChild<QLineEdit*>("edtPass")->setText("pass1234");
    qmtest::SaveScreenshot(*d, "frmCA");
    // With its spaces the text has ten characters, over the limit of eight, and still passes: it
    // is trimmed before its length is checked.
    typeAndOk(*d, " pass1234 ");
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->Password(), "pass1234");
    // The default of -9 is no possible index, so a missing key cannot pass for a stored one.
    EXPECT_EQ(IniFile(prefs()).readInteger("Param", "EKEYIndex", -9), 1);
    EXPECT_TRUE(prompts.prompts().isEmpty());
}

TEST_F(CertificateTest, OutOfRangeStoredIndexSelectsTheFirstKind) {
    // With two kinds the valid indexes are 0 and 1; 5 lies above them and -1 below. The successful
    // check then replaces the bad value with 0.
    for (int stored : {5, -1}) {
        IniFile(prefs()).writeInteger("Param", "EKEYIndex", stored);
        auto d = dialog();
        EXPECT_EQ(d->findChild<QComboBox*>("cbbCAType")->currentIndex(), 0) << stored;
        typeAndOk(*d, "pass1234");
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(IniFile(prefs()).readInteger("Param", "EKEYIndex", -9), 0);
    }
}

// The first wrong password gives an error and leaves the dialog open for another try; the second
// gives a warning and closes it as rejected.
TEST_F(CertificateTest, WrongPasswordTwiceEndsTheDialog) {
    auto d = dialog();
    typeAndOk(*d, "bad1");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->PasswordNotices(), 1);
    typeAndOk(*d, "bad2");
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(texts(), QStringList({"私钥密码错误！", "密码错误尝试次数已达三次，系统即将自动退出！"}));
    EXPECT_EQ(prompts.prompts()[0].kind, PromptService::Kind::Error);
    EXPECT_EQ(prompts.prompts()[1].kind, PromptService::Kind::Warning);
    EXPECT_EQ(prompts.prompts()[0].caption, "系统提示");
}

TEST_F(CertificateTest, ExpiryNoticeShowsTheDaysAndTheCheckGoesOn) {
    // Twelve days is below the limit of 30, so the notice appears, but the certificate is still
    // valid and the dialog is accepted.
    configure("USB钥匙", "pass1234", 12);
    auto d = dialog();
    typeAndOk(*d, "pass1234");
    EXPECT_EQ(d->result(), QDialog::Accepted);
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].text, "您的数字证书有效期还有:12天！\r\n请及时更新证书！");
    EXPECT_EQ(prompts.prompts()[0].caption, "有效期提示");
    EXPECT_EQ(prompts.prompts()[0].kind, PromptService::Kind::Information);
}

TEST_F(CertificateTest, InputChecksComeBeforeTheLibrary) {
    auto d = dialog();
    // Three spaces trim to nothing and count as no password.
    typeAndOk(*d, "   ");
    typeAndOk(*d, "123456789"); // nine characters
    EXPECT_EQ(texts(), QStringList({"请输入私钥密码！", "私钥密码长度不能超过8位！"}));
    EXPECT_EQ(d->PasswordNotices(), 0); // the library was not asked
    auto* edit = d->findChild<QLineEdit*>("edtPass");
    edit->clear();
    // Typed key by key, because the space is dropped on input: "ab cd" leaves "abcd".
    QTest::keyClicks(edit, "ab cd");
    EXPECT_EQ(edit->text(), "abcd");
}

TEST_F(CertificateTest, ExpiredCertificateShowsTheLibrarysReasonAndStaysOpen) {
    // A negative number of days makes the certificate expired, while the password is still right.
    // The refusal is therefore about the date alone.
    configure("USB钥匙", "pass1234", -1);
    auto d = dialog();
    typeAndOk(*d, "pass1234");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(texts(), QStringList({"数字证书已过期"}));
    EXPECT_EQ(prompts.prompts()[0].kind, PromptService::Kind::Warning);
    EXPECT_TRUE(d->findChild<QLabel*>("lblCAHint")->text().isEmpty());
}

TEST_F(CertificateTest, MissingLibraryIsReportedAndOnlyCancelLeaves) {
    // Removed before the dialog is built, so it opens with an empty kind list and OK has nothing
    // to check with.
    QFile::remove(dir.filePath("CVICA.so"));
    auto d = dialog();
    EXPECT_EQ(d->findChild<QComboBox*>("cbbCAType")->count(), 0);
    typeAndOk(*d, "pass1234");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(texts(), QStringList({"动态链接库调用失败！", "当前插件未能找到可用证书类型，请退出重试或联系期货经纪公司！"}));
    QTest::mouseClick(d->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Rejected);
}

TEST_F(CertificateTest, EveryTextHasItsTranslationKey) {
    // The kinds are the library's data, not texts of the form: checked without them.
    QTemporaryDir noLibrary;
    TfrmCA d(noLibrary.path(), prefs(), "12345", "张三");
    EXPECT_EQ(MissingTranslationKeys(&d, "SQuillmark"), QStringList());
    EXPECT_EQ(UnnamedTextControls(&d), QStringList());
}

TEST_F(CertificateTest, WindowlessCheckUsesTheStoredKindAndTheLoginPassword) {
    TRCDoneForCA check;
    check.FundAccount = "12345";
    check.ClientName = "张三";
    check.Password = "pass1234";
    // Index 7 is beyond the two kinds, and the check still passes: a stale index does not block a
    // login.
    IniFile(prefs()).writeInteger("Param", "EKEYIndex", 7);
    EXPECT_TRUE(check.CheckCertificate(dir.path(), prefs()));
    check.Password = "wrong";
    EXPECT_FALSE(check.CheckCertificate(dir.path(), prefs()));
    // The right password is put back so that the last failure can come only from the missing
    // library.
    check.Password = "pass1234";
    QTemporaryDir noLibrary;
    EXPECT_FALSE(check.CheckCertificate(noLibrary.path(), prefs()));
    // Success, wrong password and missing library are all told by the return value alone; the
    // caller has to inform the user.
    EXPECT_TRUE(prompts.prompts().isEmpty());
}

} // namespace
