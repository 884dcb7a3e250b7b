/*
 * Computes MD5 digests of bytes or of GBK text and prints them in hexadecimal. Md5DigestOfBytes
 * sets up a context, feeds the message through update, then sends the padding and length the same
 * way. update gathers input into 64-byte blocks and hands full ones to transform, which mixes them
 * into the four state words. Buffers that held message bytes are wiped before they go out of
 * scope.
 */
#include "md5.h"

#include "platform/Gbk.h"

#include <algorithm>
#include <cstring>
#include <string.h>

namespace {

struct Md5Context {
    std::uint32_t state[4];
    std::uint64_t bitCount;
    std::uint8_t block[64];
    // Stays below 64 between calls of update, which empties the block as soon as it is full.
    std::size_t blockUsed;
};

// n must be from 1 to 31, as a shift by 32 is undefined; the values in kShift run from 4 to 23.
constexpr std::uint32_t rotl(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// Per-step shift amounts and the sine table T[i] = floor(2^32 * |sin(i + 1)|).
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Mixes one block into state. The words are assembled byte by byte, low byte first, so the result
// does not depend on the machine's byte order or on the alignment of block.
void transform(std::uint32_t state[4], const std::uint8_t block[64]) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = std::uint32_t(block[i * 4]) | std::uint32_t(block[i * 4 + 1]) << 8 |
               std::uint32_t(block[i * 4 + 2]) << 16 | std::uint32_t(block[i * 4 + 3]) << 24;
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        // Index of the message word for this step. Each group of 16 steps uses all 16 words once,
        // in its own order: the second group starts with 1, 6, 11, 0.
        int k;
        if (i < 16) {
            f = (b & c) | (~b & d);
            k = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            k = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            k = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            k = (7 * i) % 16;
        }
        // Unsigned arithmetic wraps modulo 2^32, as the algorithm requires.
        const std::uint32_t next = b + rotl(a + f + kSine[i] + x[k], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The block's result is added to the earlier state rather than replacing it, which chains the
    // blocks together.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    // x holds a copy of the message. A plain memset of a buffer that is not read again could be
    // optimised away.
    explicit_bzero(x, sizeof x);
}

// Accepts pieces of any length, zero included. A block left partly filled is completed by the next
// call, so splitting the input differently does not change the digest.
void update(Md5Context& ctx, const std::uint8_t* data, std::size_t length) {
    ctx.bitCount += std::uint64_t(length) * 8;
    while (length > 0) {
        const std::size_t take = std::min(length, sizeof ctx.block - ctx.blockUsed);
        std::memcpy(ctx.block + ctx.blockUsed, data, take);
        ctx.blockUsed += take;
        data += take;
        length -= take;
        if (ctx.blockUsed == sizeof ctx.block) {
            transform(ctx.state, ctx.block);
            ctx.blockUsed = 0;
        }
    }
}

} // namespace

Md5Bytes Md5DigestOfBytes(QByteArrayView bytes) {
    Md5Context ctx{{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}, 0, {}, 0};
    update(ctx, reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size()));

    // Padding: 0x80, zeros up to 56 bytes modulo 64, then the message length in bits.
    const std::uint64_t bitCount = ctx.bitCount;
    const std::uint8_t pad0x80 = 0x80;
    const std::uint8_t zero = 0;
    // update counts padding too, which is why the message length was saved beforehand.
    update(ctx, &pad0x80, 1);
    // A 3-byte message stands at 4 after the 0x80 and takes 52 zeros. A 60-byte one stands at 61,
    // so 3 zeros finish that block and 56 more go into the next.
    while (ctx.blockUsed != 56)
        update(ctx, &zero, 1);
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<std::uint8_t>(bitCount >> (8 * i));
    // These 8 bytes, low byte first, fill the block from 56 to 64, so update runs the last
    // transform here.
    update(ctx, length, sizeof length);

    // State words are written low byte first: 0x67452301 would give 01 23 45 67.
    Md5Bytes digest;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest[i * 4 + j] = static_cast<std::uint8_t>(ctx.state[i] >> (8 * j));
    // The context held the password's bytes.
    explicit_bzero(&ctx, sizeof ctx);
    return digest;
}

Md5Bytes Md5Digest(const QString& text) {
    QByteArray bytes = gbk::encode(text);
    const Md5Bytes digest = Md5DigestOfBytes(bytes);
    // Wiped only after the digest is taken; the GBK copy of the text is not needed any more.
    explicit_bzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    return digest;
}

QString DigestToHex(const Md5Bytes& digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    QString hex;
    hex.reserve(32);
    for (std::uint8_t byte : digest) {
        hex.append(QLatin1Char(kHex[byte >> 4]));
        hex.append(QLatin1Char(kHex[byte & 0x0f]));
    }
    return hex;
}
