// The communication settings and the site editor over a real Client.ini: every change of
// the site list is written at once, the proxy settings on OK with their checks, and the
// proxy password never in clear.
#include "LoginRig.h"
#include "foundation/ui/uTranslateForm.h"
#include "login/SiteLines.h"
#include "login/ufrmCommConfig.h"
#include "login/ufrmSetConfig.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace logintest;

namespace {

// Each test works on its own Client.ini, and most compare what the form shows with what a freshly
// opened IniFile reads from disk.
class CommConfigTest : public LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        // A site is stored as name;address;port under a key numbered from 1, while grid rows and
        // the list from site_lines::Read count from 0. Server2 is therefore row 1 and value(1).
        IniFile ini(iniPath());
        ini.writeInteger("LoginServer", "Count", 2);
        ini.writeString("LoginServer", "Server2", QStringLiteral("备用站点;10.1.2.3;9000"));
    }
    // Returns null when the name or the type does not match, so a renamed control breaks the test
    // at its first use.
    template <class T> static T* child(QWidget& w, const char* name) {
        return w.findChild<T*>(QString::fromLatin1(name));
    }
    static void click(QWidget& w, const char* name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }
    // A site editor step: fills the three fields and presses OK.
    static ScriptedDialogRunner::Step editor(QString name, QString address, QString port) {
        // The fields are captured by value because the step runs later, when the editor opens and
        // the parameters of this function are gone.
        return [=](QDialog& d) {
            child<QLineEdit>(d, "edtName")->setText(name);
            child<QLineEdit>(d, "edtAddress")->setText(address);
            child<QLineEdit>(d, "edtPort")->setText(port);
            click(d, "btnOk");
        };
    }
    // Reads the raw file and not single keys, so a password in clear would be found wherever it
    // was written.
    QString fileText() const {
        QFile f(iniPath());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    ScriptedPromptService prompts;
    ScriptedDialogRunner dialogs;
};

TEST_F(CommConfigTest, SitesAreAddedChangedAndDeletedInTheFileAtOnce) {
    TfrmCommConfig dialog(iniPath());
    dialog.LoadServers();
    dialog.show();
    auto* grid = child<QTableWidget>(dialog, "AdvGrid_ServerList");
    ASSERT_EQ(grid->rowCount(), 2);
    // The address never shows in clear.
    EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("********"));
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("备用站点"));
    qmtest::SaveScreenshot(dialog, QStringLiteral("comm_config_dialog"));

    // The step is queued before the click, because the editor opens during the click and must find
    // it waiting. The spaces around the name are trimmed before the site is stored.
    dialogs.expect("frmSetConfig", editor(QStringLiteral(" 新站点 "), "192.168.0.1", "7001"));
    click(dialog, "btnNew");
    EXPECT_EQ(site_lines::Read(IniFile(iniPath())).value(2), QStringLiteral("新站点;192.168.0.1;7001"));

    // The current row decides which site is changed: row 1 is the second one.
    grid->setCurrentCell(1, 1);
    dialogs.expect("frmSetConfig", [](QDialog& d) {
        auto* address = child<QLineEdit>(d, "edtAddress");
        // The editor hides the address on screen but holds the real one, so it can be corrected
        // without typing it all again.
        EXPECT_EQ(address->echoMode(), QLineEdit::Password);
        EXPECT_EQ(address->text(), "10.1.2.3");
        address->setText("10.1.2.4");
        click(d, "btnOk");
    });
    click(dialog, "btnModify");
    EXPECT_EQ(site_lines::Read(IniFile(iniPath())).value(1), QStringLiteral("备用站点;10.1.2.4;9000"));

    // The answer is set before the click, since the question is asked while the click is being
    // handled.
    prompts.answer(true);
    grid->setCurrentCell(0, 1);
    click(dialog, "btnDelete");
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].text, QStringLiteral("确实要删除本条记录吗？"));
    const QStringList left = site_lines::Read(IniFile(iniPath()));
    // Three sites less the first leave two. The second has moved up to index 0, and the key
    // Server3 must go, or the file would hold one more site than its count.
    EXPECT_EQ(left.size(), 2);
    EXPECT_EQ(left.value(0), QStringLiteral("备用站点;10.1.2.4;9000"));
    EXPECT_FALSE(IniFile(iniPath()).valueExists("LoginServer", "Server3"));

    // Cancel keeps the site changes.
    click(dialog, "btnCancel");
    EXPECT_EQ(site_lines::Read(IniFile(iniPath())).size(), 2);
}

TEST_F(CommConfigTest, DeletingTheLastSiteLeavesNoSiteKeys) {
    TfrmCommConfig dialog(iniPath());
    dialog.LoadServers();
    // Deleted from the end, so the first site keeps its number for the second call.
    dialog.DeleteServer(2);
    dialog.DeleteServer(1);
    IniFile ini(iniPath());
    // Count is written as 0 and not removed; the default of -1 tells the two apart.
    EXPECT_EQ(ini.readInteger("LoginServer", "Count", -1), 0);
    EXPECT_FALSE(ini.valueExists("LoginServer", "Server1"));
    EXPECT_FALSE(ini.valueExists("LoginServer", "Server2"));
}

TEST_F(CommConfigTest, SiteEditorRefusesBadInput) {
    // Each row has one bad field among good ones, so the message shows which check refused it. A
    // semicolon is not allowed in a name because it separates the fields of the stored line.
    const struct {
        const char* name;
        QString siteName, address, port, text;
    } cases[] = {
        {"no name", " ", "1.2.3.4", "1", QStringLiteral("请输入服务器名称！")},
        {"semicolon in the name", "a;b", "1.2.3.4", "1", QStringLiteral("服务器名称不能包含分号！")},
        {"no address", "a", " ", "1", QStringLiteral("请输入服务器地址！")},
        {"part above 255", "a", "1.2.3.256", "1", QStringLiteral("请正确输入服务器地址！")},
        {"three parts", "a", "1.2.3", "1", QStringLiteral("请正确输入服务器地址！")},
        {"five parts", "a", "1.2.3.4.5", "1", QStringLiteral("请正确输入服务器地址！")},
        {"letter", "a", "1.2.x.4", "1", QStringLiteral("请正确输入服务器地址！")},
        {"no port", "a", "1.2.3.4", "", QStringLiteral("请输入服务器端口！")},
        {"port 0", "a", "1.2.3.4", "0", QStringLiteral("请正确输入服务器端口！")},
        {"port above 16 bits", "a", "1.2.3.4", "65536", QStringLiteral("请正确输入服务器端口！")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmSetConfig editor;
        editor.SetFields(c.siteName, c.address, c.port);
        // The prompts add up over the whole loop, so each case is measured from the count before
        // it: exactly one prompt for one bad input.
        const int before = int(prompts.prompts().size());
        EXPECT_FALSE(editor.CheckInput());
        ASSERT_EQ(prompts.prompts().size(), before + 1);
        EXPECT_EQ(prompts.prompts().back().text, c.text);
        EXPECT_EQ(prompts.prompts().back().caption, QStringLiteral("操作提示"));
    }
    // The limits themselves are allowed: 0 and 255 for each part of the address, and 65535 for the
    // port, one below the refused 65536.
    for (const char* address : {"0.0.0.0", "255.255.255.255"}) {
        TfrmSetConfig editor;
        editor.SetFields("a", address, "65535");
        EXPECT_TRUE(editor.CheckInput()) << address;
    }
}

TEST_F(CommConfigTest, ProxySettingsAreCheckedThenWrittenWithTheirPasswordSealed) {
    TfrmCommConfig dialog(iniPath());
    dialog.LoadServers();
    dialog.show();
    // Switching the proxy on enables the server settings only; the user name also waits for
    // chkCheckUser further down.
    child<QCheckBox>(dialog, "chkUseProxy")->setChecked(true);
    EXPECT_TRUE(child<QComboBox>(dialog, "cbbServer")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(dialog, "edtUserName")->isEnabled());
    // Index 1 is stored below both as ProxyType 1 and as the name socks5.
    child<QComboBox>(dialog, "cbbServer")->setCurrentIndex(1);
    child<QLineEdit>(dialog, "edtServerIP")->setText("127.0.0.1");
    // Above 65535, so the port check refuses it.
    child<QLineEdit>(dialog, "edtServerPort")->setText("70000");
    click(dialog, "btnOk");
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].text, QStringLiteral("请正确输入服务器端口！"));
    EXPECT_TRUE(dialog.isVisible());
    // All checks come before the first write, so a refused OK does not leave half of the settings
    // in the file.
    EXPECT_FALSE(IniFile(iniPath()).valueExists("proxy", "UseProxy")) << "nothing written after a failed check";

    child<QLineEdit>(dialog, "edtServerPort")->setText("1080");
    // With the user check on, an empty user name is refused, although the port is now good.
    child<QCheckBox>(dialog, "chkCheckUser")->setChecked(true);
    EXPECT_TRUE(child<QLineEdit>(dialog, "edtUserName")->isEnabled());
    click(dialog, "btnOk");
    ASSERT_EQ(prompts.prompts().size(), 2);
    EXPECT_EQ(prompts.prompts()[1].text, QStringLiteral("请输入用户名！"));

    child<QLineEdit>(dialog, "edtUserName")->setText("trader");
    child<QLineEdit>(dialog, "edtPassword")->setText("s3cret-Proxy");
    child<QCheckBox>(dialog, "chkAutoFast")->setChecked(true);
    click(dialog, "btnOk");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    IniFile ini(iniPath());
    EXPECT_TRUE(ini.readBool("proxy", "UseProxy"));
    // The proxy type is kept twice, as a number and as a name, and the two must agree.
    EXPECT_EQ(ini.readInteger("proxy", "ProxyType"), 1);
    EXPECT_EQ(ini.readString("proxy", "proxy_type"), "socks5");
    EXPECT_EQ(ini.readString("proxy", "port"), "1080");
    EXPECT_TRUE(ini.readBool("LoginServer", "AutoFast"));
    // The password is looked for in the whole file, then its key is checked to be sealed, and then
    // ReadProxyInfo must give back the clear text. All three are needed: a password that was
    // simply lost would pass the first check.
    EXPECT_FALSE(fileText().contains("s3cret-Proxy"));
    EXPECT_TRUE(proxy_secret::IsSealed(ini.readString("proxy", "password")));
    EXPECT_EQ(ReadProxyInfo(ini).Password, "s3cret-Proxy");
    // The dialog reads it back opened.
    TfrmCommConfig again(iniPath());
    EXPECT_EQ(child<QLineEdit>(again, "edtPassword")->text(), "s3cret-Proxy");
}

TEST_F(CommConfigTest, ClearPasswordOfAnOlderFileIsReadAndSealedOnTheNextSave) {
    // A value that is not sealed is taken as it stands, so a file with a clear password goes on
    // working.
    IniFile(iniPath()).writeString("proxy", "password", "plain-old");
    EXPECT_EQ(ReadProxyInfo(IniFile(iniPath())).Password, "plain-old");
    TfrmCommConfig dialog(iniPath());
    EXPECT_EQ(child<QLineEdit>(dialog, "edtPassword")->text(), "plain-old");
    // OK without touching a field is enough: the password that was read in clear is written back
    // sealed.
    click(dialog, "btnOk");
    EXPECT_FALSE(fileText().contains("plain-old"));
    EXPECT_EQ(ReadProxyInfo(IniFile(iniPath())).Password, "plain-old");
}

TEST_F(CommConfigTest, SealedPasswordOpensOnlyWithItsOwnKeyAndTheKeyIsTheUsersAlone) {
    const QString key = folder.path() + "/k1.key", other = folder.path() + "/k2.key";
    // Neither key file exists yet, so sealing also creates the key.
    const auto sealed = proxy_secret::Seal("pw", key);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(proxy_secret::Open(*sealed, key), "pw");
    // This creates the second key, so the next Open fails because the key is the wrong one and not
    // because there is none.
    ASSERT_TRUE(proxy_secret::Seal("x", other));
    EXPECT_EQ(proxy_secret::Open(*sealed, other), "") << "never another user's password";
    // Text that has the prefix but cannot be opened gives an empty password too, and not an error
    // the caller must catch.
    EXPECT_EQ(proxy_secret::Open(QString(proxy_secret::kPrefix) + "!!", key), "") << "damaged text";
    // Neither the group nor others may read or write the key file, since whoever reads it can open
    // the sealed password.
    EXPECT_EQ(QFile::permissions(key) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_NE(*proxy_secret::Seal("pw", key), *sealed) << "a fresh nonce each time";
}

TEST_F(CommConfigTest, FormsAreTranslatedWhole) {
    TfrmCommConfig dialog(iniPath());
    TfrmSetConfig editor;
    // The casts give both entries one type, without which the list in braces could not be looped
    // over.
    for (QWidget* form : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(&editor)}) {
        EXPECT_EQ(MissingTranslationKeys(form, QStringLiteral("SQuillmark")), QStringList());
        EXPECT_EQ(UnnamedTextControls(form), QStringList());
    }
}

} // namespace
