/*
 * Checks the digest against fixed hex strings, for raw bytes through Md5DigestOfBytes and for text
 * through Md5Digest, which digests the GBK bytes of the text. Results are mostly compared as hex
 * from DigestToHex, so a mistake there would show up as a wrong digest; its digit order therefore
 * has a test of its own.
 */
#include "foundation/md5.h"

#include <gtest/gtest.h>

namespace {

struct DigestCase {
    const char* text;
    const char* hex;
};

// The test suite of RFC 1321.
const DigestCase kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5, Rfc1321TestSuite) {
    for (const auto& c : kRfc1321)
        EXPECT_EQ(DigestToHex(Md5Digest(QString::fromLatin1(c.text))), QLatin1String(c.hex)) << c.text;
}

// Lengths around the padding boundaries: 55 bytes still take the length in the same
// block, 56 to 63 need a second one.
TEST(Md5, PaddingBoundaries) {
    // 55 bytes + 1 padding byte + 8 length bytes = 64, exactly one block. At 64 the data fills a
    // block and the padding takes another; 1000 is 15 blocks and 40 bytes over.
    const struct {
        int length;
        const char* hex;
    } cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"}, {56, "3b0c8ac703f828b04c6c197006d17218"},
        {63, "b06521f39153d618550606be297466d5"}, {64, "014842d480b571495a4a0363793f7367"},
        {65, "c743a45e0d2e6a95cb859adae0248435"}, {1000, "cabe45dcc9ae5b66ba86600cca6b8ba8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DigestToHex(Md5DigestOfBytes(QByteArray(c.length, 'a'))), QLatin1String(c.hex)) << c.length;
}

TEST(Md5, TextIsDigestedAsGbkBytes) {
    EXPECT_EQ(DigestToHex(Md5Digest(QStringLiteral("中文"))),
              QLatin1String("bcce109775e8e1972e9f5fcda3e12895"));
    // Four GBK bytes; the same text in UTF-8 would be six and give another digest.
    EXPECT_EQ(Md5Digest(QStringLiteral("中文")), Md5DigestOfBytes(QByteArray("\xd6\xd0\xce\xc4")));
}

TEST(Md5, EveryByteValue) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    // Covers NUL and the bytes from 0x80 up, which are negative where char is signed.
    EXPECT_EQ(DigestToHex(Md5DigestOfBytes(all)), QLatin1String("e2c865db4162bed963bfaa9ef6ac18f0"));
}

TEST(Md5, HexIsLowerCaseHighNibbleFirst) {
    Md5Bytes digest{};
    digest[0] = 0xAB;
    // 0x0F must print as "0f": dropping the leading zero would shorten the text below 32 digits.
    digest[15] = 0x0F;
    EXPECT_EQ(DigestToHex(digest), QLatin1String("ab00000000000000000000000000000f"));
}

} // namespace
