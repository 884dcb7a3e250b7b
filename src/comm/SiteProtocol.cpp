/*
 * Builds and reads the packets exchanged with a site. A request goes from text to GBK bytes, is
 * scrambled and then framed by encodePacket; an answer payload is scrambled first and compressed
 * second, so expandAnswerPayload returns text that is still scrambled. PacketReader collects one
 * packet across feed() calls, header first, and stays in its final state once it is complete or
 * refused.
 */
#include "SiteProtocol.h"

#include "foundation/uSDK.h"
#include "platform/Gbk.h"
#include "platform/pakz.h"

#include <algorithm>

namespace site_protocol {

namespace {

// Low byte first: 1860 (0x0744) goes out as 44 07, and readUint16 puts it together again as 0x44 |
// 0x07 << 8.
void appendUint16(QByteArray& out, std::uint16_t value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
}

std::uint16_t readUint16(QByteArrayView bytes, qsizetype at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}

} // namespace

std::optional<QByteArray> encodePacket(QByteArrayView payload, std::uint16_t code) {
    if (payload.size() > kMaxPayload)
        return std::nullopt;
    QByteArray out;
    out.reserve(kHeaderSize + payload.size());
    out.append(kMagic, kMagicSize);
    appendUint16(out, code);
    // The cast loses nothing, because larger payloads were turned away above.
    appendUint16(out, static_cast<std::uint16_t>(payload.size()));
    out.append(payload);
    return out;
}

QString requestText(const QString& account, const QString& fileVersion) {
    const QString cutAccount = gbk::decode(gbk::encodeCut(account.trimmed(), 16));
    return QStringLiteral("|") + cutAccount + QStringLiteral("|******|") + fileVersion + QStringLiteral("|S");
}

std::optional<QByteArray> encodeRequest(const QString& requestText) {
    return encodePacket(TToolKit::ScrambleBytes(gbk::encode(requestText)));
}

QByteArray encodeAnswerPayload(QByteArrayView plainText) {
    return pakz::Compress(TToolKit::ScrambleBytes(plainText));
}

std::optional<QByteArray> expandAnswerPayload(QByteArrayView payload) {
    if (payload.isEmpty())
        return QByteArray();
    pakz::Expanded expanded = pakz::UnCompress(payload);
    if (!expanded.ok())
        return std::nullopt;
    const qsizetype nul = expanded.bytes.indexOf('\0');
    if (nul >= 0)
        expanded.bytes.truncate(nul);
    return std::move(expanded.bytes);
}

qsizetype PacketReader::feed(QByteArrayView data) {
    qsizetype taken = 0;
    if (state_ != State::NeedMore)
        return 0;
    if (header_.size() < kHeaderSize) {
        const qsizetype n = std::min(kHeaderSize - header_.size(), data.size());
        header_.append(data.first(n));
        taken += n;
        // Judge the magic as soon as its bytes are here, so a wrong peer is not waited on.
        const qsizetype magicBytes = std::min(header_.size(), kMagicSize);
        if (QByteArrayView(header_).first(magicBytes) != QByteArrayView(kMagic, magicBytes)) {
            state_ = State::BadMagic;
            return taken;
        }
        if (header_.size() < kHeaderSize)
            return taken;
        // The code follows the 7 magic bytes and the length follows the code, hence offsets 7 and
        // 9.
        code_ = readUint16(header_, 7);
        announced_ = readUint16(header_, 9);
        payload_.reserve(announced_);
    }
    // With 10 bytes announced, 6 stored and 9 left in data, only 4 are taken. An announced length
    // of 0 completes the packet as soon as the header is whole.
    const qsizetype n = std::min(announced_ - payload_.size(), data.size() - taken);
    payload_.append(data.sliced(taken, n));
    taken += n;
    if (payload_.size() == announced_)
        state_ = State::Complete;
    return taken;
}

} // namespace site_protocol
