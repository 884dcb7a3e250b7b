/*
 * Checks when a connection-loss alert sounds and how its settings are stored. LoadSounds reads
 * Sound.ini from the account folder into one record per alert kind, PlayAlert decides from the
 * record and the tick clock whether to play, and SaveSounds writes the records back. The tests set
 * the clock by hand and read the played files from RecordingSound, so nothing has to wait or be
 * heard.
 */
#include "dialogs/uSoundManager.h"

#include "foundation/ui/Sound.h"
#include "mainwin/UserPreferences.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kProgram = QStringLiteral(QM_BIN_DIR);

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The current folder is not the program's: the defaults must still be found.
        QDir::setCurrent(account.path());
        manager.SetAccountFolder(account.path());
    }
    // ASSERT_TRUE in a helper returns from the helper alone; the calling test would go on after
    // the failure.
    void writeSoundIni(const QByteArray& text) {
        QFile f(account.filePath("Sound.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QTemporaryDir account;
    RecordingSound sound;
    std::uint32_t now = 5000;
    // Declared last because it is built with sound and reads now through the lambda; a test moves
    // time by assigning now, in milliseconds.
    TSoundManager manager{sound, [this] { return now; }, kProgram};
};

TEST_F(SoundManagerTest, EmptyFileGivesBothAlertsOnWithTheShippedFilesAndEveryLossPlays) {
    writeSoundIni("");
    manager.LoadSounds();
    for (TAlertKind kind : {TAlertKind::TradeLink, TAlertKind::PushLink}) {
        EXPECT_TRUE(manager.Record(kind).Enabled);
        EXPECT_EQ(manager.Record(kind).Interval, 0u);
    }
    // Interval 0 lets the second loss at the same tick play again. The names are those of the ini
    // sections.
    EXPECT_TRUE(manager.PlayAlert(QStringLiteral("TradeDisConnect")));
    EXPECT_TRUE(manager.PlayAlert(QStringLiteral("TradeDisConnect")));
    EXPECT_TRUE(manager.PlayAlert(QStringLiteral("HQDisConnect")));
    EXPECT_EQ(sound.Played(), QStringList({kProgram + "/res/sound/交易断开.wav", kProgram + "/res/sound/交易断开.wav",
                                           kProgram + "/res/sound/行情断开.wav"}));
}

// The defaults name files beside the program, and on a file system that tells case apart the
// shipped files must carry exactly those names, or no sound is ever heard.
TEST_F(SoundManagerTest, ShippedSoundNamesMatchTheDefaults) {
    QStringList defaults{TSoundManager::DefaultPath(TAlertKind::TradeLink),
                         TSoundManager::DefaultPath(TAlertKind::PushLink)};
    for (int i = 0; i < 4; ++i)
        defaults << DefaultSoundFile(i);
    // When QM_SOURCE_DIR is not set, the check against the source folder is skipped.
    for (const QString& name : defaults) {
        EXPECT_TRUE(QFileInfo(kProgram + "/" + name).isFile()) << name.toStdString();
        // CTest names the source folder; the files copied beside the program come from there,
        // where scripts/make-res draws them.
        if (const QString source = QString::fromLocal8Bit(qgetenv("QM_SOURCE_DIR")); !source.isEmpty())
            EXPECT_TRUE(QFileInfo(source + "/src/mainwin/app/" + name).isFile()) << name.toStdString();
    }
}

TEST_F(SoundManagerTest, IntervalHoldsBackASecondLossUntilItHasPassed) {
    writeSoundIni("[TradeDisConnect]\r\nDelay=30\r\n");
    manager.LoadSounds();
    EXPECT_TRUE(manager.PlayAlert(TAlertKind::TradeLink));
    // The first play was at 5000. At 15000 just 10000 of the 30000 ms have passed; at 36000 it is
    // 31000. The refused attempt does not restart the wait, or the last try would count 21000 and
    // be refused.
    now += 10000;
    EXPECT_FALSE(manager.PlayAlert(TAlertKind::TradeLink));
    EXPECT_TRUE(manager.PlayAlert(TAlertKind::PushLink)); // the other link keeps its own time
    now += 21000;
    EXPECT_TRUE(manager.PlayAlert(TAlertKind::TradeLink));
    EXPECT_EQ(sound.Played().size(), 3);
}

TEST_F(SoundManagerTest, FirstLossPlaysEvenWhenTheTickCountIsYoungerThanTheInterval) {
    writeSoundIni("[HQDisConnect]\r\nDelay=60\r\n");
    manager.LoadSounds();
    // A last-play time of 0 standing for "not played yet" would give 1000 - 0 < 60000 and silence
    // the first alert, so the two have to be told apart.
    now = 1000;
    EXPECT_TRUE(manager.PlayAlert(TAlertKind::PushLink));
}

TEST_F(SoundManagerTest, TickCountWrappingBetweenTwoPlaysDoesNotBlockTheNext) {
    writeSoundIni("[TradeDisConnect]\r\nDelay=30\r\n");
    manager.LoadSounds();
    now = 0xFFFFFFFFu - 5000;
    EXPECT_TRUE(manager.PlayAlert(TAlertKind::TradeLink));
    // Unsigned subtraction carries over the wrap: 26000 - (2^32 - 5001) is 31001, more than 30000.
    // The next try comes 10000 after this play and is held back.
    now = 26000; // 31 s later, past the wrap
    EXPECT_TRUE(manager.PlayAlert(TAlertKind::TradeLink));
    now = 36000;
    EXPECT_FALSE(manager.PlayAlert(TAlertKind::TradeLink));
}

TEST_F(SoundManagerTest, MissingFileOrSwitchedOffPlaysNothingAndDoesNotStartTheInterval) {
    writeSoundIni("[TradeDisConnect]\r\nPath=res/sound/none.wav\r\nDelay=30\r\n[HQDisConnect]\r\nCan=0\r\n");
    manager.LoadSounds();
    EXPECT_FALSE(manager.PlayAlert(TAlertKind::TradeLink));
    EXPECT_FALSE(manager.PlayAlert(TAlertKind::PushLink));
    EXPECT_FALSE(manager.PlayAlert(QStringLiteral("Other")));
    // The clock has not moved, so this can play just because the failed attempt left no last-play
    // time.
    manager.Record(TAlertKind::TradeLink).Path = TSoundManager::DefaultPath(TAlertKind::TradeLink);
    EXPECT_TRUE(manager.PlayAlert(TAlertKind::TradeLink)); // no interval was started
    EXPECT_EQ(sound.Played().size(), 1);
}

TEST_F(SoundManagerTest, SaveWritesBothSectionsAndLoadReadsThemBack) {
    manager.Record(TAlertKind::TradeLink) = {false, QStringLiteral("/声音/断.wav"), 12, std::nullopt};
    // 300 characters exceed kMaxPathLength, and the saved path is cut to that length.
    manager.Record(TAlertKind::PushLink).Path = QString(300, QChar('a'));
    ASSERT_TRUE(manager.SaveSounds());
    IniFile ini(account.filePath("Sound.ini"));
    EXPECT_EQ(ini.readString("TradeDisConnect", "Can"), "0");
    EXPECT_EQ(ini.readString("TradeDisConnect", "Path"), "/声音/断.wav");
    EXPECT_EQ(ini.readString("TradeDisConnect", "Delay"), "12");
    EXPECT_EQ(ini.readString("HQDisConnect", "Can"), "1");
    EXPECT_EQ(ini.readString("HQDisConnect", "Path").size(), TSoundManager::kMaxPathLength);

    TSoundManager other(sound, [] { return 0u; }, kProgram);
    other.SetAccountFolder(account.path());
    other.LoadSounds();
    EXPECT_FALSE(other.Record(TAlertKind::TradeLink).Enabled);
    EXPECT_EQ(other.Record(TAlertKind::TradeLink).Interval, 12u);
    EXPECT_EQ(other.Record(TAlertKind::TradeLink).Path, "/声音/断.wav");
}

TEST_F(SoundManagerTest, NegativeOrHugeDelayNeitherBlocksForeverNorOverflows) {
    writeSoundIni("[TradeDisConnect]\r\nDelay=-5\r\n[HQDisConnect]\r\nDelay=99999999999\r\n");
    manager.LoadSounds();
    EXPECT_EQ(manager.Record(TAlertKind::TradeLink).Interval, 0u);
    // Seconds times 1000 has to fit 32 bits, which allows at most 4294967. The cast to 64 bits
    // keeps the test's own product from wrapping and hiding an excess.
    EXPECT_LE(std::uint64_t(manager.Record(TAlertKind::PushLink).Interval) * 1000u, 0xFFFFFFFFull);
}

} // namespace
