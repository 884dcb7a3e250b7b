/*
 * Runs TOrderSounds against a recording sound and a tick count the tests set themselves, so that
 * both the file chosen and the moment it may play can be checked. The fixture writes four small
 * files into a temporary folder and hands their paths over as settings. A test that needs other
 * settings copies the current ones, changes the copy and sets it again, then feeds status
 * characters in and compares the return value and the recorded files.
 */
#include "mainwin/OrderSounds.h"
#include "mainwin/Sound.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class OrderSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TOrderSoundSettings s;
        s.UseSoundHint = true;
        for (int i = 0; i < 4; ++i) {
            const QString path = dir.filePath(QStringLiteral("s%1.wav").arg(i));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write("RIFF");
            s.Files[static_cast<std::size_t>(i)] = path;
        }
        sounds.SetSettings(s);
    }
    QString file(int i) const { return dir.filePath(QStringLiteral("s%1.wav").arg(i)); }

    QTemporaryDir dir;
    RecordingSound sound;
    std::uint32_t now = 1000;
    TOrderSounds sounds{sound, [this] { return now; }};
};

TEST_F(OrderSoundsTest, EachStatusPlaysTheFileOfItsClass) {
    const struct {
        char status;
        int file; // -1: silent
    } cases[] = {{'2', 0}, {'3', 3}, {'4', 3}, {'5', 3}, {'6', 3}, {'7', 2}, {'8', 2},
                 {'9', 1}, {'D', 1}, {'0', -1}, {'1', -1}, {'A', -1}, {'d', -1}};
    for (const auto& c : cases) {
        sound.Clear();
        EXPECT_EQ(sounds.PlayStatusSound(QChar(c.status)), c.file >= 0) << c.status;
        EXPECT_EQ(sound.Played(), c.file >= 0 ? QStringList{file(c.file)} : QStringList()) << c.status;
    }
}

TEST_F(OrderSoundsTest, MinimumIntervalHoldsPerClassAndCountsAcrossTickWrap) {
    TOrderSoundSettings s = sounds.Settings();
    s.MinIntervals = {2, 0, 0, 0};
    sounds.SetSettings(s);
    // 0xFFFFFC00 lies 1024 ticks below the wrap, so adding 1999 gives 975. Held-back time must
    // come from an unsigned difference; comparing the two counts directly would fail here.
    now = 0xFFFFFC00u; // one second before the tick count wraps
    EXPECT_TRUE(sounds.PlayStatusSound('2'));
    now += 1999;
    EXPECT_FALSE(sounds.PlayStatusSound('2'));
    EXPECT_TRUE(sounds.PlayStatusSound('9')); // another class is not held back
    // The elapsed time is now exactly 2000 ticks, which is enough for an interval of 2.
    now += 1;
    EXPECT_TRUE(sounds.PlayStatusSound('2'));
}

TEST_F(OrderSoundsTest, AllIntervalsZeroPlayEveryChange) {
    // The clock stands still, so all five calls fall on the same tick.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(sounds.PlayStatusSound('8'));
    EXPECT_EQ(sound.Played().size(), 5);
}

TEST_F(OrderSoundsTest, SilentWhenSwitchedOffOrTheFileIsMissing) {
    TOrderSoundSettings s = sounds.Settings();
    s.Files[0] = QStringLiteral("  ") + dir.filePath("none.wav") + QStringLiteral("  ");
    sounds.SetSettings(s);
    EXPECT_FALSE(sounds.PlayStatusSound('2'));
    s.UseSoundHint = false;
    sounds.SetSettings(s);
    // Status 8 uses file 2, which exists, so just the switch can silence it.
    EXPECT_FALSE(sounds.PlayStatusSound('8'));
    EXPECT_TRUE(sound.Played().isEmpty());
}

TEST(MultimediaSound, PlayingWithoutAnAudioDeviceIsSilent) {
    MultimediaSound sound;
    sound.Play(QStringLiteral("/nonexistent/委托成功.WAV"));
    SUCCEED();
}

} // namespace
