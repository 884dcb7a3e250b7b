#include "ZzipInflater.h"

#include "UpdaterTestSupport.h"

#include <gtest/gtest.h>

using namespace updrift;
using namespace updrift::testing;

namespace {

TEST(DecompressFile, InflatesWholeStreamsAndRefusesTheRest) {
    QTemporaryDir dir;
    const QByteArray plain = sampleBytes(300000);
    const QByteArray packed = pakz::Compress(plain);
    struct Case {
        const char* what;
        QByteArray input;
        qint64 expected;
    } cases[] = {
        {"whole stream", packed, plain.size()},
        {"empty content", pakz::Compress(QByteArray()), 0},
        {"cut short", packed.left(packed.size() / 2), -1},
        {"trailing bytes", packed + "xx", -1},
        {"not zlib", QByteArray("plain text, no stream"), -1},
        {"empty file", QByteArray(), -1},
    };
    for (const Case& c : cases) {
        const QString in = dir.filePath(QStringLiteral("in.Zzip"));
        const QString out = dir.filePath(QStringLiteral("in"));
        ASSERT_TRUE(writeFile(in, c.input));
        EXPECT_EQ(DecompressFile(in, out), c.expected) << c.what;
        if (c.expected > 0) {
            EXPECT_EQ(readFile(out), plain) << c.what;
        }
    }
    EXPECT_EQ(DecompressFile(dir.filePath(QStringLiteral("missing.Zzip")), dir.filePath(QStringLiteral("m"))),
              -1);
}

} // namespace

namespace {

// A small ".Zzip" that expands beyond the cap was inflated without end and could fill the disk.
TEST(DecompressFile, ZipBombBeyondTheOutputCapIsRefused) {
    QTemporaryDir dir;
    const QByteArray plain(4 << 20, '\0'); // packs into a few kilobytes
    const QString in = dir.filePath(QStringLiteral("bomb.Zzip"));
    const QString out = dir.filePath(QStringLiteral("bomb"));
    ASSERT_TRUE(writeFile(in, pakz::Compress(plain)));
    EXPECT_EQ(DecompressFile(in, out, 1 << 20), -1);
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(DecompressFile(in, out, plain.size()), plain.size()); // exactly at the cap is whole
}

// Inflating wrote straight into the output: a stream that broke halfway left a cut file where a
// good one had been.
TEST(DecompressFile, FailedInflateHalfwayLeavesTheFileThereUntouched) {
    QTemporaryDir dir;
    const QByteArray plain = sampleBytes(300000);
    const QByteArray packed = pakz::Compress(plain);
    const QString in = dir.filePath(QStringLiteral("p.Zzip"));
    const QString out = dir.filePath(QStringLiteral("p"));
    ASSERT_TRUE(writeFile(out, "the good program"));
    for (const QByteArray& broken : {packed.left(packed.size() - 10), packed + "x"}) {
        ASSERT_TRUE(writeFile(in, broken));
        EXPECT_EQ(DecompressFile(in, out), -1);
        EXPECT_EQ(readFile(out), "the good program");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file stays";
    }
}

} // namespace
