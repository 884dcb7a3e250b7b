/*
 * Checks pakz::Compress and pakz::UnCompress against each other, against a stream written by hand,
 * against damaged or shortened streams and against the limit on expanded size. The tests share no
 * state; sampleText supplies repeatable input for most of them.
 */
#include "platform/pakz.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// A text of n bytes that does not compress to nothing.
QByteArray sampleText(qsizetype n) {
    QByteArray text;
    // The multiplier varies the digits from entry to entry: i = 1 gives site7919, i = 2 gives
    // site5831. The last entry is cut to reach exactly n bytes.
    for (qsizetype i = 0; text.size() < n; ++i)
        text += "site" + QByteArray::number(i * 7919 % 10007) + "#127.0.0.1#" + QByteArray::number(i) + "#";
    text.truncate(n);
    return text;
}

TEST(Pakz, RoundTripsAcrossTheOldBufferSize) {
    // Sizes just below, at and above 2048 catch errors at a buffer edge. Zero matters as well: an
    // empty text must come back as a success.
    for (qsizetype n : {0, 1, 2047, 2048, 2049, 5000, 100000}) {
        const QByteArray text = sampleText(n);
        const pakz::Expanded expanded = pakz::UnCompress(pakz::Compress(text));
        ASSERT_TRUE(expanded.ok()) << n << " " << pakz::statusText(expanded.status);
        EXPECT_EQ(expanded.bytes, text) << n;
    }
}

// "hello" as a zlib stream written by hand: header 78 9C, one stored block, Adler-32.
TEST(Pakz, ExpandsAHandWrittenStream) {
    // 01 marks the final stored block, 05 00 is its length and FA FF the complement. The
    // checksum's low half 0215 is 533, one plus the sum of the letters. The explicit 16 is needed
    // because the literal holds a zero byte.
    const QByteArray stream("\x78\x9c\x01\x05\x00\xfa\xff"
                            "hello"
                            "\x06\x2c\x02\x15",
                            16);
    const pakz::Expanded expanded = pakz::UnCompress(stream);
    ASSERT_TRUE(expanded.ok()) << pakz::statusText(expanded.status);
    EXPECT_EQ(expanded.bytes, QByteArray("hello"));
}

TEST(Pakz, ReportsBadStreams) {
    const QByteArray good = pakz::Compress(sampleText(4000));
    QByteArray badChecksum = good;
    badChecksum[badChecksum.size() - 1] = static_cast<char>(badChecksum.back() ^ 0x55);
    QByteArray badBody = good;
    badBody[good.size() / 2] = static_cast<char>(badBody[good.size() / 2] ^ 0xff);

    // A stream that merely stops early is Truncated, while wrong or surplus bytes are Corrupt. An
    // empty source counts as Corrupt.
    const struct {
        const char* name;
        QByteArray source;
        pakz::Status status;
    } cases[] = {
        {"empty", QByteArray(), pakz::Status::Corrupt},
        {"no zlib header", QByteArray("plain text, not compressed"), pakz::Status::Corrupt},
        {"bad checksum", badChecksum, pakz::Status::Corrupt},
        {"trailing bytes", good + "x", pakz::Status::Corrupt},
        {"cut in half", good.left(good.size() / 2), pakz::Status::Truncated},
        {"checksum missing", good.chopped(4), pakz::Status::Truncated},
        {"header only", good.left(2), pakz::Status::Truncated},
    };
    for (const auto& c : cases) {
        const pakz::Expanded expanded = pakz::UnCompress(c.source);
        EXPECT_EQ(expanded.status, c.status) << c.name;
        EXPECT_TRUE(expanded.bytes.isEmpty()) << c.name;
    }
    // A damaged body is refused in one way or another, never handed out.
    EXPECT_FALSE(pakz::UnCompress(badBody).ok());
}

TEST(Pakz, OutputBeyondTheCapIsRefused) {
    const QByteArray text = sampleText(3000);
    const QByteArray stream = pakz::Compress(text);
    EXPECT_TRUE(pakz::UnCompress(stream, 3000).ok());
    // The cap is inclusive: 3000 bytes pass a cap of 3000 and fail one of 2999.
    EXPECT_EQ(pakz::UnCompress(stream, 2999).status, pakz::Status::TooLarge);
    // A small bomb: 2 MiB of zeros in a few kilobytes, against the default cap.
    const QByteArray bomb = pakz::Compress(QByteArray(2 << 20, '\0'));
    // Shows that the refusal comes from the expanded size, as the input itself is small.
    ASSERT_LT(bomb.size(), 10000);
    EXPECT_EQ(pakz::UnCompress(bomb).status, pakz::Status::TooLarge);
    EXPECT_TRUE(pakz::UnCompress(pakz::Compress(QByteArray(pakz::kMaxExpandedSize, 'a'))).ok());
}

} // namespace
