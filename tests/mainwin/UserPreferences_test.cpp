/*
 * Checks how a user's settings file is read, first created from the default file, written key by
 * key, and turned into sound settings and window geometry. Each test builds a small program folder
 * with an account folder inside a temporary directory, writes GBK-encoded ini text there and
 * compares the loaded record with expected values. Most cases go through the same preferences
 * object, whose load may itself write to the file, so several tests read the file back as well.
 */
#include "mainwin/OrderSounds.h"
#include "mainwin/UserPreferences.h"
#include "mainwin/WindowLayout.h"

#include "platform/Gbk.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(dir.path()).mkpath("program");
        QDir(dir.path()).mkpath("program/12345");
    }
    QString program() const { return dir.path() + "/program"; }
    QString account() const { return program() + "/12345"; }
    void writeFile(const QString& path, const QString& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The ini files are GBK on disk, so Chinese keys and paths are encoded before writing.
        f.write(gbk::encode(text));
    }
    void writeMyTrade(const QString& text) { writeFile(account() + "/MyTrade.ini", text); }

    QTemporaryDir dir;
    // Has to follow dir: account() and program() read its path while this member is being
    // initialised.
    TPreferencesFile file{account(), program()};
};

TEST_F(PreferencesTest, MissingFileWithoutDefaultGivesEveryDefaultAndIsNoError) {
    const TUserPreferences p = file.LoadPreferences();
    EXPECT_TRUE(p.DlClickWithDrawShowMessageBox);
    EXPECT_EQ(p.HoldFHeight, 145);
    // Held in seconds, while the file holds minutes: the default is five minutes.
    EXPECT_EQ(p.AutoLockTime, 300);
    EXPECT_TRUE(p.UPDOWNTAB);
    EXPECT_EQ(p.MainMenuW, 320);
    EXPECT_EQ(p.FundHold, 2);
    EXPECT_EQ(p.EntrustStyle, 1);
    EXPECT_EQ(p.EntrustFieldOrder, "合约|买卖|开平|价格|数量|");
    EXPECT_EQ(p.StatusColours[1], 16711680);
    EXPECT_EQ(p.StatusColours[7], 255);
    EXPECT_EQ(p.FlashShowTime, 500);
    EXPECT_EQ(p.ProfitColour, 255);
    EXPECT_EQ(p.LoseColour, 32768);
    // Times of day are milliseconds since midnight, so 09:15 is 33300000.
    EXPECT_EQ(p.OpenTimes[3], 9 * 3600000 + 15 * 60000);
    EXPECT_EQ(p.CloseTimes[0], 15 * 3600000);
    EXPECT_EQ(p.SoundFiles[0], program() + "/res/sound/委托成功.WAV");
    EXPECT_EQ(p.SoundFiles[3], program() + "/res/sound/撤单成功.WAV");
}

// The copy does more than duplicate the file: a relative sound path gets the program folder put in
// front, and sound keys that Default.ini lacks are written out with their default files. The two
// last checks cover keys that are missing from the text below.
TEST_F(PreferencesTest, FirstLoginCopiesDefaultWithFullSoundPaths) {
    writeFile(program() + "/Default.ini",
              "[Param]\r\nShowErrorMsg=1\r\nEntrustOKSound=res/sound/委托成功.WAV\r\n"
              "RealBackSound=/usr/share/sounds/成交.wav\r\n");
    const TUserPreferences p = file.LoadPreferences();
    EXPECT_TRUE(QFile::exists(account() + "/MyTrade.ini"));
    EXPECT_TRUE(p.ShowErrorMsg);
    const IniFile ini(account() + "/MyTrade.ini");
    EXPECT_EQ(ini.readString("Param", "EntrustOKSound"), program() + "/res/sound/委托成功.WAV");
    EXPECT_EQ(ini.readString("Param", "EntrustFalseSound"), program() + "/res/sound/委托失败.WAV");
    EXPECT_EQ(ini.readString("Param", "WithDrawSound"), program() + "/res/sound/撤单成功.WAV");
}

TEST_F(PreferencesTest, CopyDefaultSettingsKeepsFullPathsAsTheyAre) {
    writeFile(program() + "/Default.ini", "[Param]\r\nRealBackSound=/usr/share/sounds/成交.wav\r\n");
    ASSERT_TRUE(file.CopyDefaultSettings());
    EXPECT_EQ(IniFile(file.Path()).readString("Param", "RealBackSound"), "/usr/share/sounds/成交.wav");
}

// Default.ini matters only while the account has no file yet; here it says 1, and the user's own 0
// must win.
TEST_F(PreferencesTest, AnExistingFileIsNeverReplacedByDefault) {
    writeFile(program() + "/Default.ini", "[Param]\r\nShowErrorMsg=1\r\n");
    writeMyTrade("[Param]\r\nShowErrorMsg=0\r\n");
    EXPECT_FALSE(file.LoadPreferences().ShowErrorMsg);
}

TEST_F(PreferencesTest, ValuesThatAreNoNumbersTakeTheirDefaults) {
    // A value that is not wholly a number counts as missing: "12x" gives the default 145, not 12.
    // A close time needs both hour and minute, so "15:xx" and "15" give -1, while "14:30" gives
    // 52200000. Numbers below the lower limit are raised to it: a lock time of 0 becomes one
    // minute (60), and a flash time of 20 becomes 100.
    writeMyTrade("[Param]\r\nWithDrawAllType=abc\r\nHoldFHeight=12x\r\nUPDOWNTAB=yes\r\nConfirmEntrust=7\r\n"
                 "AutoLockTime=0\r\n[Quotation]\r\nZZCT=15:xx\r\nDLCT=15\r\nSHCT=14:30\r\n"
                 "[PriceLink]\r\nFlashShowTime=20\r\n");
    const TUserPreferences p = file.LoadPreferences();
    EXPECT_EQ(p.WithDrawAllType, 0);
    EXPECT_EQ(p.HoldFHeight, 145);
    EXPECT_TRUE(p.UPDOWNTAB);
    EXPECT_TRUE(p.ConfirmEntrust); // any non-zero number is True
    EXPECT_EQ(p.AutoLockTime, 60);
    EXPECT_EQ(p.CloseTimes[0], -1);
    EXPECT_EQ(p.CloseTimes[1], -1);
    EXPECT_EQ(p.CloseTimes[2], 14 * 3600000 + 30 * 60000);
    EXPECT_EQ(p.FlashShowTime, 100);
}

TEST_F(PreferencesTest, BothShortcutKindsOnSwitchesProductsOffInTheFile) {
    // The two shortcut kinds exclude each other, and contract codes win. Shortcut keys map to
    // array positions with the digits first and the letters after them: 1 is 1, A is 10, Z is 35.
    writeMyTrade("[Param]\r\nUseQuickCode=1\r\nUseQuickMode=1\r\n[QuickCode]\r\n1=cu2601\r\nZ=ag2512\r\n"
                 "[QuickMode]\r\nA=rb\r\n");
    const TUserPreferences p = file.LoadPreferences();
    EXPECT_TRUE(p.UseQuickCode);
    EXPECT_FALSE(p.UseQuickMode);
    // The fallback is true on purpose: a false result can then only come from the value stored in
    // the file, which shows that the load corrected it there.
    EXPECT_FALSE(TPreferencesFile::ReadBool(IniFile(file.Path()), "Param", "UseQuickMode", true));
    EXPECT_EQ(p.CodeShortcuts[1], "cu2601");
    EXPECT_EQ(p.CodeShortcuts[35], "ag2512");
    EXPECT_EQ(p.ProductShortcuts[10], "rb");
}

TEST_F(PreferencesTest, WritersWriteOneKeyAndKeepTheRest) {
    writeMyTrade("[Param]\r\nShowErrorMsg=1\r\n");
    ASSERT_TRUE(file.WriteOptionBool("Param", "UseAutoLock", true));
    ASSERT_TRUE(file.WriteOptionInteger("Param", "AutoLockTime", 2));
    ASSERT_TRUE(file.WriteOptionString("EntrustOrder", "Order", "价格|数量|"));
    // One slot is filled and the others stay empty, which is enough to see that position 0 is
    // written and read as the same key.
    std::array<QString, kShortcutKeyCount> codes;
    codes[0] = "IF2601";
    ASSERT_TRUE(file.WriteCodeShortcuts(codes));
    const TUserPreferences p = file.LoadPreferences();
    EXPECT_TRUE(p.ShowErrorMsg);
    EXPECT_TRUE(p.UseAutoLock);
    // 2 minutes in the file, 120 seconds in the record.
    EXPECT_EQ(p.AutoLockTime, 120);
    EXPECT_EQ(p.EntrustFieldOrder, "价格|数量|");
    EXPECT_EQ(p.CodeShortcuts[0], "IF2601");
    EXPECT_EQ(IniFile(file.Path()).readString("Param", "UseAutoLock"), "1");
}

TEST_F(PreferencesTest, ShippedDefaultFileReadsAsTheDefaults) {
    // The source folder comes from the environment, so the test needs QM_SOURCE_DIR to be set;
    // without it the copy fails and the test stops there.
    const QString shipped = QString::fromLocal8Bit(qgetenv("QM_SOURCE_DIR")) + "/src/mainwin/Default.ini";
    ASSERT_TRUE(QFile::copy(shipped, program() + "/Default.ini"));
    const TUserPreferences p = file.LoadPreferences();
    EXPECT_EQ(p.EntrustFieldOrder, "合约|买卖|开平|价格|数量|");
    EXPECT_EQ(p.SoundFiles[2], program() + "/res/sound/成交回报.WAV");
    EXPECT_EQ(p.AutoLockTime, 300);
    EXPECT_TRUE(p.ShowNameOnTask);
}

TEST_F(PreferencesTest, SoundSettingsTakeEachClassItsFileAndInterval) {
    // The interval keys count from 1 and the array from 0: EntrustOKTime2 lands in position 1 and
    // EntrustOKTime4 in position 3, giving 0, 3, 0, 9. The missing ones are 0.
    writeMyTrade("[Param]\r\nUseSoundHint=1\r\nEntrustOKTime2=3\r\nEntrustOKTime4=9\r\nWithDrawSound=/snd/撤单.wav\r\n");
    const TOrderSoundSettings s = OrderSoundSettingsOf(file.LoadPreferences());
    EXPECT_TRUE(s.UseSoundHint);
    EXPECT_EQ(s.MinIntervals, (std::array<int, 4>{0, 3, 0, 9}));
    EXPECT_EQ(s.Files[int(TOrderSoundClass::Cancelled)], "/snd/撤单.wav");
    EXPECT_EQ(s.Files[int(TOrderSoundClass::Rejected)], program() + "/res/sound/委托失败.WAV");
}

TEST_F(PreferencesTest, WindowLayoutReadsAndSavesItsKeys) {
    writeMyTrade("[Position]\r\nMainX=10\r\n[Param]\r\nShowPrice=0\r\n");
    // Keys absent from the file take their defaults (800 wide, price area 180 high), while the two
    // given ones are kept.
    TWindowLayout l = ReadWindowLayout(file, true);
    EXPECT_EQ(l.MainX, 10);
    EXPECT_EQ(l.MainY, 0);
    EXPECT_EQ(l.Width, 800);
    EXPECT_EQ(l.PriceH, 180);
    EXPECT_FALSE(l.ShowPrice);
    // MainX holds the top edge and MainY the left one, the reverse of what the names suggest. The
    // rectangle at x 30, y 20 is therefore read back as MainX 20 and MainY 30; swapping them would
    // move the windows of users with stored positions.
    ASSERT_TRUE(SaveWindowLayout(file, QRect(30, 20, 1000, 700), 210, 300, true));
    ASSERT_TRUE(SaveEntrustViewKeys(file, true, 160));
    l = ReadWindowLayout(file, false);
    EXPECT_EQ(l.MainX, 20);
    EXPECT_EQ(l.MainY, 30);
    EXPECT_EQ(l.Width, 1000);
    EXPECT_EQ(l.Height, 700);
    EXPECT_EQ(l.PriceH, 210);
    EXPECT_FALSE(l.ShowPrice); // no quote right
    // The remaining arguments of the two save calls are ordinary preferences, so they come back
    // through the general load: 300 as the menu width, 160 as the hold area's height.
    const TUserPreferences p = file.LoadPreferences();
    EXPECT_EQ(p.MainMenuW, 300);
    EXPECT_TRUE(p.ShowLevelPrice);
    EXPECT_TRUE(p.EntrustShowHold);
    EXPECT_EQ(p.HoldFHeight, 160);
}

TEST(PlaceMainWindow, StoredPlaceCentreOrMovedOntoTheScreen) {
    // The height of 1040 leaves the window less room than the second screen's neighbour edge
    // suggests: centring 800 x 600 gives (1920 - 800) / 2 = 560 and (1040 - 600) / 2 = 220. A
    // window off the screens is pushed back into this rectangle, so left 5000 becomes 1920 - 800 =
    // 1120 while its top of 100 is kept.
    const QRect primary(0, 0, 1920, 1040);
    const QList<QRect> screens{primary, QRect(1920, 0, 1280, 1024)};
    const struct {
        int top, left, width, height;
        QRect expected;
    } cases[] = {
        {0, 0, 800, 600, QRect(560, 220, 800, 600)},       // both 0: centred
        {10, 0, 800, 600, QRect(0, 10, 800, 600)},         // MainX alone: top 10, left 0
        {100, 2000, 800, 600, QRect(2000, 100, 800, 600)}, // on the second screen
        {100, 5000, 800, 600, QRect(1120, 100, 800, 600)}, // off every screen: moved on
        {-900, -900, 800, 600, QRect(0, 0, 800, 600)},
        {3000, 100, 2500, 1200, QRect(0, 0, 2500, 1200)}, // too large: top-left corner
    };
    for (const auto& c : cases) {
        TWindowLayout l;
        // Top goes into MainX and left into MainY, matching how the layout is stored.
        l.MainX = c.top;
        l.MainY = c.left;
        l.Width = c.width;
        l.Height = c.height;
        EXPECT_EQ(PlaceMainWindow(l, screens, primary), c.expected) << c.top << "," << c.left;
    }
}

} // namespace
