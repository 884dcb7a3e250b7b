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
