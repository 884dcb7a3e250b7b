/*
 * Drives the opening and closing sounds with a set clock, set exchange offsets and a recorder in
 * place of the speaker. Tick compares each exchange's own time with its session times, plays the
 * sound when one falls in the current minute, and returns the milliseconds left of that minute.
 * While that rest lasts the check timer stands still and a single-shot timer runs instead. The
 * tests call Tick themselves and do not wait for either timer.
 */
#include "mainwin/QuotationSounds.h"
#include "mainwin/Sound.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Milliseconds since midnight, the unit of the clock and the session times: at(9, 0, 0) is
// 32400000.
constexpr int at(int h, int m, int s) {
    return (h * 3600 + m * 60 + s) * 1000;
}

class QuotationSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The files have to exist, because a missing one is not played; their content does not
        // matter to the recorder.
        for (const char* name : {"open.wav", "close.wav"}) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("RIFF");
        }
        settings.UseQuoSound = true;
        settings.OpenSound = dir.filePath("open.wav");
        settings.CloseSound = dir.filePath("close.wav");
        settings.OpenTimes = {at(9, 0, 0), at(21, 0, 0), at(21, 0, 0), at(9, 15, 0)};
        settings.CloseTimes = {at(15, 0, 0), at(23, 0, 0), at(23, 0, 0), at(15, 15, 0)};
        sounds.Apply(settings);
    }
    QTemporaryDir dir;
    RecordingSound sound;
    int now = 0;
    std::array<int, 4> offsets{};
    TQuotationSounds::Settings settings;
    TQuotationSounds sounds{sound, [this] { return now; }, [this] { return offsets; }};
};

TEST_F(QuotationSoundsTest, AnOpeningSoundsOnceAndTheCheckRestsOnATimerUntilTheMinuteIsOver) {
    // The first exchange's clock runs 30 s ahead: it shows 09:00:30 at local 09:00:00.
    offsets = {30000, 0, 0, 0};
    now = at(9, 0, 0);
    EXPECT_TRUE(sounds.CheckTimer().isActive());
    // The exchange's minute began 30 s ago by its own clock, so 60000 - 30000 ms are left.
    EXPECT_EQ(sounds.Tick(), 30000);
    EXPECT_EQ(sound.Played(), QStringList{settings.OpenSound});
    EXPECT_FALSE(sounds.CheckTimer().isActive());
    EXPECT_TRUE(sounds.RestTimer().isActive());
    EXPECT_EQ(sounds.RestTimer().interval(), 30000);
    EXPECT_TRUE(sounds.RestTimer().isSingleShot());

    // After the rest the minute has passed for every exchange: no second sound.
    now = at(9, 0, 30);
    EXPECT_EQ(sounds.Tick(), 0);
    EXPECT_EQ(sound.Played().size(), 1);
    EXPECT_TRUE(sounds.CheckTimer().isActive());
}

TEST_F(QuotationSoundsTest, ClosingMissingFilesAndSwitchingOff) {
    now = at(15, 15, 59) + 999; // F4 closed 59.999 s ago
    // One millisecond before the minute ends still counts; at 15:16:00 exactly it is over.
    EXPECT_EQ(sounds.Tick(), 1);
    EXPECT_EQ(sound.Played(), QStringList{settings.CloseSound});
    now = at(15, 16, 0);
    EXPECT_EQ(sounds.Tick(), 0);

    settings.OpenSound = dir.filePath("missing.wav");
    sounds.Apply(settings);
    now = at(9, 0, 1);
    EXPECT_EQ(sounds.Tick(), 59000); // the rest comes all the same; nothing is played
    EXPECT_EQ(sound.Played().size(), 1);

    settings.UseQuoSound = false;
    sounds.Apply(settings);
    EXPECT_FALSE(sounds.CheckTimer().isActive());
    EXPECT_FALSE(sounds.RestTimer().isActive());
}

} // namespace
