/*
 * Checks that ReadableOn returns a text colour whose Contrast with the background reaches
 * kMinimumContrast. One table drives both outcomes through the same call: pairs that already read
 * well must come back unchanged, the others must change and hold their hue.
 */
#include "foundation/ui/ReadableColor.h"

#include <gtest/gtest.h>

namespace {

using readablecolor::Contrast;
using readablecolor::ReadableOn;

TEST(ReadableColor, ContrastRunsFromOneToTwentyOne) {
    EXPECT_NEAR(Contrast(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(Contrast(Qt::white, Qt::white), 1.0, 1e-9);
    // Red has a relative luminance of 0.2126, so the ratio is (1 + 0.05) / (0.2126 + 0.05) =
    // 3.998.
    EXPECT_NEAR(Contrast(QColor(0xFF, 0, 0), Qt::white), 4.0, 0.01);
}

TEST(ReadableColor, TooCloseColoursMoveAwayFromTheBackgroundAndKeepTheirHue) {
    const struct {
        QColor text, background;
        bool kept;
    } cases[] = {
        {Qt::white, Qt::white, false},
        {QColor(0xFF, 0xFF, 0), Qt::white, false}, // "-" yellow
        {QColor(0, 0xFF, 0), Qt::white, false},    // lime
        {QColor(0, 0xFF, 0), QColor(0xF5, 0xF5, 0xF5), false},
        {Qt::black, Qt::black, false},
        {QColor(0x80, 0, 0), Qt::black, false}, // maroon on black
        {QColor(0, 0, 0x80), QColor(0, 0, 0x90), false},
        {QColor(0xFF, 0, 0), Qt::white, true},
        {QColor(0xFF, 0xFF, 0), Qt::black, true},
        {Qt::white, QColor(0, 0, 0x80), true},
        {QColor(0x80, 0x80, 0x80), QColor(0x80, 0x80, 0x80), false}, // grey on grey
    };
    for (const auto& c : cases) {
        const QColor out = ReadableOn(c.text, c.background);
        const std::string what = c.text.name().toStdString() + " on " + c.background.name().toStdString();
        EXPECT_GE(Contrast(out, c.background), readablecolor::kMinimumContrast) << what;
        if (c.kept) {
            EXPECT_EQ(out, c.text) << what;
            continue;
        }
        EXPECT_NE(out, c.text) << what;
        // Hue is compared only where it exists: a grey reports -1, and a colour pushed as far as
        // black or white has lost it. The tolerance of 2 degrees absorbs rounding to 8-bit
        // channels.
        if (c.text.hsvSaturation() > 0 && out != QColor(Qt::black) && out != QColor(Qt::white))
            EXPECT_NEAR(out.hsvHue(), c.text.hsvHue(), 2) << what;
    }
}

TEST(ReadableColor, InvalidColoursAreLeftAlone) {
    EXPECT_FALSE(ReadableOn(QColor(), Qt::white).isValid());
    EXPECT_EQ(ReadableOn(Qt::white, QColor()), QColor(Qt::white));
}

} // namespace
