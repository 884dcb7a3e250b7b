/*
 * Drives the options dialog through its widgets and checks what ends up in the user's files. A
 * test may first write MyTrade.ini into a temporary account folder, then shows the dialog, which
 * is the moment it loads, operates widgets found by object name and clicks OK or Cancel. The
 * results are read back from the ini file, from the main window's preferences loader or from the
 * sound manager that the dialog shares with the fixture. Loading can itself write keys, so a file
 * may change without OK. A recording sound and a fake plug-in page take the place of the real
 * ones.
 */
#include "dialogs/IStopConfigPage.h"
#include "dialogs/uEntrustConfig.h"
#include "dialogs/uSoundManager.h"
#include "dialogs/ufrmEntrustConfig.h"

#include "DialogTestSupport.h"
#include "foundation/TranslationFixture.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/Sound.h"
#include "mainwin/UserPreferences.h"
#include "platform/IniFile.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The program folder handed to the dialog and the sound manager. Relative sound paths are resolved
// against it, so the playing test needs the res/sound files to be there.
const QString kProgram = QStringLiteral(QM_BIN_DIR);

// Surrounding blanks are cut first, so " 09:00 " passes. "9:00" is a readable time but has four
// characters and is emptied; "1:2:3" has five and fails on its form, "24:00" and "12:60" on their
// range. A rejected text and an empty one give the same result.
TEST(EntrustConfigTimes, OnlyFiveCharacterHoursAndMinutesStay) {
    const struct {
        const char* text;
        const char* kept;
    } cases[] = {{"23:59", "23:59"}, {" 09:00 ", "09:00"}, {"9:00", ""},   {"24:00", ""}, {"12:60", ""},
                 {"12-30", ""},      {"ab:cd", ""},        {"1:2:3", ""},  {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(NormalisedTimeField(QString::fromUtf8(c.text)), QString::fromUtf8(c.kept)) << c.text;
}

// The plug-in host's side of the page, recording what the dialog tells it.
class FakeStopPage : public IStopConfigPage {
public:
    explicit FakeStopPage(bool pluginActive) : active_(pluginActive) {}
    // The call is recorded before the plug-in's state is looked at, so an inactive page shows
    // "opened" as well. An empty list therefore means the dialog did not ask at all. The null
    // result tells the dialog that there is no page to host.
    QWidget* SettingsDialogOpened(QWidget* host) override {
        calls << "opened";
        if (!active_)
            return nullptr;
        placedOn = host;
        return host;
    }
    void SettingsPageShown() override { calls << "shown"; }
    void SettingsPanelResized() override { calls << "resized"; }
    QWidget* placedOn = nullptr;
    QStringList calls;

private:
    bool active_;
};

class EntrustConfigTest : public ::testing::Test {
protected:
    // Names the files but does not show the dialog, so a test can still prepare MyTrade.ini before
    // it is loaded. The manager needs its account folder before LoadSounds.
    EntrustConfigTest() {
        manager.SetAccountFolder(account.path());
        manager.LoadSounds();
        dialog.SetIniFileName(ini());
        dialog.SetSoundManager(&manager);
        dialog.SetMainWindowLook({true, 255, 32768, 1});
    }
    QString ini() const { return account.filePath("MyTrade.ini"); }
    // Replaces the whole file, turning the UTF-8 literals into GBK. The QFile closes at the end of
    // the function, so the text is on disk before the dialog is shown.
    void writeIni(const QByteArray& text) {
        QFile f(ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(gbk::encode(QString::fromUtf8(text)));
    }
    // Opens the file anew at each call and so sees the dialog's latest write. A missing key and an
    // empty value both read as "".
    QString key(const char* section, const char* name) { return IniFile(ini()).readString(section, name); }
    // The names are the dialog's object names, odd spellings included. A wrong name or widget type
    // gives null.
    template <class T> T* find(const char* name) { return dialog.findChild<T*>(QString::fromLatin1(name)); }
    void clickOk() { QTest::mouseClick(find<QPushButton>("btnOk"), Qt::LeftButton); }

    // The order of these members matters: the manager and the dialog both refer to sound, and the
    // dialog is also given the manager, so the dialog is declared last and destroyed first.
    QTemporaryDir account;
    RecordingSound sound;
    // The clock stands still at 0, as no test here waits for an alert's interval to pass.
    TSoundManager manager{sound, [] { return 0u; }, kProgram};
    ScriptedPromptService prompts;
    TfrmEntrustConfig dialog{kProgram, &sound};
};

// With both keys at 1 the quick code wins, and UseQuickMode is set to 0 in the file by showing
// alone, with no OK. ShowLevelPrice, absent from the prepared file, is written as 1 at the same
// time.
TEST_F(EntrustConfigTest, ShowingCorrectsBothQuickCodeKeysAndSavesTheDepthPanelSwitch) {
    writeIni("[Param]\r\nUseQuickCode=1\r\nUseQuickMode=1\r\n");
    dialog.show();
    EXPECT_EQ(key("Param", "UseQuickMode"), "0");
    EXPECT_EQ(key("Param", "ShowLevelPrice"), "1");
    EXPECT_TRUE(find<QCheckBox>("chkQiuckCode")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("chkQiuckCodeType")->isChecked());
    // The two boxes exclude each other when clicked too, not just while loading.
    find<QCheckBox>("chkQiuckCodeType")->click();
    EXPECT_FALSE(find<QCheckBox>("chkQiuckCode")->isChecked());
}

TEST_F(EntrustConfigTest, CancelWritesNothingButWhatLoadingWrote) {
    writeIni("[Param]\r\nConfirmEntrust=0\r\n");
    const QByteArray before = qmtest::readBytes(ini());
    dialog.show();
    find<QCheckBox>("chkConfirmEntrust")->click();
    find<QLineEdit>("edtZZOT")->setText("10:00");
    QTest::mouseClick(find<QPushButton>("btnCancel"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(key("Param", "ConfirmEntrust"), "0");
    EXPECT_EQ(key("Quotation", "ZZOT"), "");
    EXPECT_EQ(key("Param", "ShowLevelPrice"), "1");
    // Loading has added ShowLevelPrice, so the file differs from the prepared one even after
    // Cancel. That is why the keys are checked one by one and not by comparing the whole file.
    EXPECT_NE(qmtest::readBytes(ini()), before);
}

// No ini file is prepared, so what is shown comes from the dialog's own defaults.
TEST_F(EntrustConfigTest, DefaultsShownAreTheDialogsOwnAndOkWritesThemForTheMainWindow) {
    dialog.show();
    EXPECT_TRUE(find<QCheckBox>("chkDoubleClickWithdrw")->isChecked());
    EXPECT_TRUE(find<QCheckBox>("chkShowNameOnTask")->isChecked());
    EXPECT_EQ(find<QSpinBox>("edtAutoLock")->value(), 5);
    EXPECT_EQ(find<QLineEdit>("edtZZCT")->text(), "15:30"); // the main window's default is 15:00
    EXPECT_EQ(find<QLineEdit>("edtZJOT")->text(), "09:15");
    EXPECT_EQ(find<QLineEdit>("edtEntrustOkSound")->text(), kProgram + "/res/sound/委托成功.WAV");
    EXPECT_EQ(find<QComboBox>("cbbFundHold")->currentIndex(), 1);
    qmtest::SaveScreenshot(dialog, "frmEntrustConfig");

    find<QCheckBox>("chkConfirmEntrust")->click();
    find<QCheckBox>("chkAutoLock")->click();
    find<QSpinBox>("edtAutoLock")->setValue(3);
    find<QCheckBox>("chkFastClose")->click();
    find<QComboBox>("cbbWithdrawType")->setCurrentIndex(3);
    // A text that is no number is saved as 0, while "7" is kept. The fields count from 1 and the
    // loaded array from 0, so edtSoundTime2 turns up as SoundIntervals[1].
    find<QLineEdit>("edtSoundTime2")->setText("abc");
    find<QLineEdit>("edtSoundTime3")->setText("7");
    clickOk();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Reading back through the main window's loader checks that both sides agree on keys and
    // units, which reading the raw keys would not show.
    const TUserPreferences p = TPreferencesFile(account.path(), kProgram).LoadPreferences();
    EXPECT_TRUE(p.ConfirmEntrust);
    EXPECT_TRUE(p.UseAutoLock);
    // The dialog takes minutes and the preferences hold seconds: 3 * 60 = 180.
    EXPECT_EQ(p.AutoLockTime, 180);
    EXPECT_TRUE(p.DbFastClose);
    EXPECT_EQ(p.WithDrawAllType, 3);
    EXPECT_EQ(p.FundHold, 1);
    EXPECT_EQ(p.SoundIntervals[1], 0);
    EXPECT_EQ(p.SoundIntervals[2], 7);
    // Nobody touched this field. OK stores the dialog's 15:30, which then takes the place of the
    // main window's own default.
    EXPECT_EQ(p.CloseTimes[0], QuotationTimeToMs("15:30"));
    EXPECT_EQ(p.EntrustFieldOrder, "合约|买卖|开平|价格|数量|");
    EXPECT_EQ(p.EntrustStyle, 1);
    EXPECT_EQ(key("Param", "EntrustOKTime2"), "0");
}

// The 0 is raised to 1 when it is shown, and OK stores the raised value although the user changed
// nothing.
TEST_F(EntrustConfigTest, ZeroLockMinutesShowAndSaveAsOne) {
    writeIni("[Param]\r\nAutoLockTime=0\r\n");
    dialog.show();
    EXPECT_EQ(find<QSpinBox>("edtAutoLock")->value(), 1);
    clickOk();
    EXPECT_EQ(key("Param", "AutoLockTime"), "1");
}

TEST_F(EntrustConfigTest, TimeFieldLeftWithNoTimeIsEmptiedAndWrittenEmpty) {
    dialog.show();
    dialog.activateWindow();
    // Focus events reach a window only while it is active, and the field is checked on losing
    // focus, so the test cannot go on without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // The fields have to be on the page in view, since a hidden widget does not take the focus.
    find<QTabWidget>("pgc1")->setCurrentIndex(3);
    auto* open = find<QLineEdit>("edtSHOT");
    auto* close = find<QLineEdit>("edtSHCT");
    open->setFocus();
    // The text stays as typed while the field has the focus; it is emptied when the focus moves to
    // the other field.
    open->setText("9:00");
    close->setFocus(); // leaving the field
    EXPECT_EQ(open->text(), "");
    close->setText(" 23:59 ");
    open->setFocus();
    EXPECT_EQ(close->text(), "23:59");
    qmtest::SaveScreenshot(dialog, "frmEntrustConfig_quotation");
    clickOk();
    EXPECT_EQ(key("Quotation", "SHOT"), "");
    EXPECT_EQ(key("Quotation", "SHCT"), "23:59");
}

// Covers a stored order that differs from the default and a style value out of range. Up on row 0
// does nothing; Down then swaps rows 0 and 1, so 价格|数量 becomes 数量|价格 and the selection moves along
// to row 1.
TEST_F(EntrustConfigTest, FieldOrderMovesWithinTheListAndResetsToTheDefault) {
    writeIni("[EntrustOrder]\r\nOrder=价格|数量|合约|买卖|开平|\r\nStyle=7\r\n");
    dialog.show();
    find<QTabWidget>("pgc1")->setCurrentIndex(1);
    auto* list = find<QListWidget>("lstEntrustOrder");
    EXPECT_TRUE(dialog.findChildren<QRadioButton*>()[1]->isChecked()); // 7 reads as vertical
    list->setCurrentRow(0);
    QTest::mouseClick(find<QPushButton>("btnUp"), Qt::LeftButton); // at the top: nothing
    QTest::mouseClick(find<QPushButton>("btnDown"), Qt::LeftButton);
    EXPECT_EQ(list->currentRow(), 1);
    qmtest::SaveScreenshot(dialog, "frmEntrustConfig_order");
    // The radio buttons are found by their place among the dialog's children: the first stores
    // Style 0, the second is the vertical one.
    dialog.findChildren<QRadioButton*>()[0]->click();
    clickOk();
    EXPECT_EQ(key("EntrustOrder", "Order"), "数量|价格|合约|买卖|开平|");
    EXPECT_EQ(key("EntrustOrder", "Style"), "0");

    // Showing the same dialog again after OK starts a second round of editing. The reset order
    // reaches the file through the second OK.
    dialog.show();
    QTest::mouseClick(find<QPushButton>("btnReset"), Qt::LeftButton);
    clickOk();
    EXPECT_EQ(key("EntrustOrder", "Order"), "合约|买卖|开平|价格|数量|");
}

// The order is stored in Chinese whatever the interface language, so a file saved under English
// reads the same under Chinese. " Price " shows that blanks are cut before a name is looked up.
TEST_F(EntrustConfigTest, EnglishFieldNamesAreStoredInChinese) {
    TranslationFolder english(kEnglishLType);
    ASSERT_TRUE(english.load());
    TEntrustConfigValues v = TEntrustConfigFile(ini(), kProgram).Load({}, nullptr);
    v.FieldOrder = {" Price ", "Quantity", "Contract", "B/S", "O/C"};
    ASSERT_TRUE(TEntrustConfigFile(ini(), kProgram).Save(v, nullptr));
    EXPECT_EQ(key("EntrustOrder", "Order"), "价格|数量|合约|买卖|开平|");
}

// One box governs both alerts, while their intervals are separate fields: "45" goes to the push
// link, and "x" is no number and becomes 0 for the trade link.
TEST_F(EntrustConfigTest, UncheckingTheDisconnectTipSwitchesOffBothAlerts) {
    dialog.show();
    find<QTabWidget>("pgc1")->setCurrentIndex(2);
    EXPECT_TRUE(find<QCheckBox>("chkDisConnectTip")->isChecked());
    EXPECT_EQ(find<QLineEdit>("edtTrade1")->text(), "res/sound/交易断开.wav");
    qmtest::SaveScreenshot(dialog, "frmEntrustConfig_sounds");
    find<QCheckBox>("chkDisConnectTip")->click();
    find<QLineEdit>("edtHQ2")->setText("45");
    find<QLineEdit>("edtTrade2")->setText("x");
    clickOk();
    // OK changes the shared manager at once, so the alert is silent without a restart, and also
    // writes Sound.ini, which the last two checks read.
    EXPECT_FALSE(manager.Record(TAlertKind::TradeLink).Enabled);
    EXPECT_FALSE(manager.Record(TAlertKind::PushLink).Enabled);
    EXPECT_EQ(manager.Record(TAlertKind::PushLink).Interval, 45u);
    EXPECT_EQ(manager.Record(TAlertKind::TradeLink).Interval, 0u);
    EXPECT_FALSE(manager.PlayAlert(TAlertKind::TradeLink));
    EXPECT_EQ(IniFile(account.filePath("Sound.ini")).readString("HQDisConnect", "Can"), "0");
    EXPECT_EQ(IniFile(account.filePath("Sound.ini")).readString("HQDisConnect", "Delay"), "45");
}

// Button 5 plays a relative path, which is completed with the program folder; button 1 plays a
// default that is absolute already. The missing none.wav of button 4 is not played, so two entries
// remain in the order of the clicks.
TEST_F(EntrustConfigTest, PlayFindsRelativeSoundsBesideTheProgramAndStopStopsThem) {
    dialog.show();
    QTest::mouseClick(find<QPushButton>("btnPlay5"), Qt::LeftButton); // "res/sound/交易断开.wav"
    QTest::mouseClick(find<QPushButton>("btnPlay1"), Qt::LeftButton);
    find<QLineEdit>("edtWithDrawSound")->setText("res/sound/none.wav");
    QTest::mouseClick(find<QPushButton>("btnPlay4"), Qt::LeftButton);
    EXPECT_EQ(sound.Played(),
              QStringList({kProgram + "/res/sound/交易断开.wav", kProgram + "/res/sound/委托成功.WAV"}));
    QTest::mouseClick(find<QPushButton>("btnStop2"), Qt::LeftButton);
    EXPECT_EQ(sound.Stops(), 1);

    // The injected chooser stands in for the file dialog. Its answer goes into the field as it is,
    // without a check that the file exists.
    dialog.SetFileChooser([](const QString&) { return QStringLiteral("/声音/新.wav"); });
    QTest::mouseClick(find<QPushButton>("btnBrowse3"), Qt::LeftButton);
    EXPECT_EQ(find<QLineEdit>("edtRealBackSound")->text(), "/声音/新.wav");
}

TEST_F(EntrustConfigTest, SampleShowsTheChosenColourAndOkStoresIt) {
    dialog.SetColourChooser([](const QColor&) { return std::optional<QColor>(QColor(0, 0, 255)); });
    dialog.show();
    find<QTabWidget>("pgc1")->setCurrentIndex(4);
    find<QComboBox>("cbbProfitLoseColor")->setCurrentIndex(1);
    QTest::mouseClick(find<QLabel>("pnlDemoStatus"), Qt::LeftButton);
    EXPECT_TRUE(find<QLabel>("pnlDemoStatus")->styleSheet().contains("#0000ff"));
    qmtest::SaveScreenshot(dialog, "frmEntrustConfig_other");
    clickOk();
    // Colours are stored with blue in the highest byte, so pure blue becomes 255 * 65536 =
    // 16711680 and the untouched 255 under Profit is pure red.
    EXPECT_EQ(key("HoldProfitLose", "Lose"), QString::number(255 * 65536));
    EXPECT_EQ(key("HoldProfitLose", "Profit"), "255");
}

// The plug-in is asked once, when the dialog opens, and gets pnlStopConfig as its parent. Resizing
// the panel is passed on only after its page has come to the front, hence the two resizes on
// either side of the page change.
TEST_F(EntrustConfigTest, StopLossPageIsHostedForTheActivePlugin) {
    FakeStopPage stop(true);
    dialog.SetStopConfigPage(&stop);
    dialog.show();
    auto* pages = find<QTabWidget>("pgc1");
    const int stopPage = pages->indexOf(find<QWidget>("tsStop"));
    EXPECT_TRUE(pages->isTabVisible(stopPage));
    EXPECT_EQ(stop.placedOn, find<QWidget>("pnlStopConfig"));
    find<QWidget>("pnlStopConfig")->resize(300, 200); // hidden: the plug-in is not told
    EXPECT_EQ(stop.calls, QStringList({"opened"}));
    pages->setCurrentIndex(stopPage);
    find<QWidget>("pnlStopConfig")->resize(320, 220);
    EXPECT_EQ(stop.calls, QStringList({"opened", "shown", "resized"}));
}

// The tab is hidden in two different ways: the inactive plug-in is asked and returns null, while
// under English even an active one is not asked, so its list of calls stays empty.
TEST_F(EntrustConfigTest, StopLossPageStaysHiddenWithoutAPluginAndInEnglish) {
    FakeStopPage none(false);
    dialog.SetStopConfigPage(&none);
    dialog.show();
    auto* pages = find<QTabWidget>("pgc1");
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(find<QWidget>("tsStop"))));
    dialog.close();

    TranslationFolder english(kEnglishLType);
    ASSERT_TRUE(english.load());
    FakeStopPage active(true);
    // A second dialog, because the fixture's was built before the English texts were loaded.
    TfrmEntrustConfig plain(kProgram, nullptr);
    plain.SetIniFileName(ini());
    plain.SetStopConfigPage(&active);
    plain.show();
    auto* plainPages = plain.findChild<QTabWidget*>("pgc1");
    EXPECT_FALSE(plainPages->isTabVisible(plainPages->indexOf(plain.findChild<QWidget*>("tsStop"))));
    EXPECT_TRUE(active.calls.isEmpty());
}

TEST_F(EntrustConfigTest, ReverseOpenControlsHideWhenTheSiteDoesNotAllowIt) {
    dialog.SetReverseOpenAllowed(false);
    dialog.show();
    EXPECT_FALSE(find<QComboBox>("cbbDropOpenType")->isVisible());
    EXPECT_FALSE(find<QCheckBox>("chkDropOpenNeedConfirm")->isVisible());
    EXPECT_FALSE(find<QCheckBox>("chkQuickDropOpenNeedConfirm")->isVisible());
    // isVisible() is false for every child of a window that is not shown, so this line proves that
    // the three checks above did not pass for that reason.
    EXPECT_TRUE(find<QCheckBox>("chkConfirmEntrust")->isVisible());
}

TEST_F(EntrustConfigTest, HintLineShowsTheCheckBoxHint) {
    dialog.show();
    QEvent enter(QEvent::Enter);
    // The event is sent straight to the widget, so the test does not depend on where the mouse is.
    // sendEvent leaves ownership with the caller, which lets the same event serve the label below.
    QCoreApplication::sendEvent(find<QCheckBox>("chkConfirmEntrust"), &enter);
    EXPECT_EQ(find<QLabel>("lblhint")->text(), "★ 在点击下单按钮后弹出确认对话框");
    QCoreApplication::sendEvent(find<QLabel>("lblWithdrawType"), &enter);
    EXPECT_EQ(find<QLabel>("lblhint")->text(), "★ 使用全部撤单命令时撤销定义选项");
}

// Checks the dialog as constructed, without showing it, so no settings have been loaded into it.
TEST_F(EntrustConfigTest, EveryTextHasItsTranslationKey) {
    qmtest::expectFullyTranslatable(&dialog);
}

} // namespace
