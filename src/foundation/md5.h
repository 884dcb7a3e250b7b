#pragma once
// The MD5 digest (RFC 1321). The client keeps and compares the trading password only as
// this digest of its GBK bytes.

#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>

using Md5Bytes = std::array<std::uint8_t, 16>;

// The digest of the GBK bytes of text (no terminator).
Md5Bytes Md5Digest(const QString& text);

// The digest of raw bytes.
Md5Bytes Md5DigestOfBytes(QByteArrayView bytes);

// 32 lower-case hexadecimal characters, first byte first, high nibble first.
QString DigestToHex(const Md5Bytes& digest);
