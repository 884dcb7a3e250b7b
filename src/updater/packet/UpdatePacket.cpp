/*
 * Builds packets for sending and cuts them out of received bytes. The reader keeps its bytes
 * between calls, so a packet may arrive in pieces or together with others, and next is called
 * repeatedly until it no longer gives a Packet.
 */
#include "UpdatePacket.h"

#include <QtEndian>

namespace updrift {

namespace {
constexpr char kMagic[] = "corvane";
}

QByteArray EncodePacket(quint16 function, QByteArrayView payload, bool last) {
    QByteArray packet(kMagic, 7);
    char number[2];
    qToLittleEndian<quint16>(function, number);
    packet.append(number, 2);
    // The length field has 16 bits, so a payload may hold at most 65535 bytes. A length of 300
    // goes out as 2C 01.
    qToLittleEndian<quint16>(quint16(payload.size()), number);
    packet.append(number, 2);
    packet.append(last ? '1' : '0');
    packet.append(payload.data(), payload.size());
    return packet;
}

UpdatePacketReader::Result UpdatePacketReader::next(UpdatePacket& packet) {
    // Even a partial header must begin like one.
    const qsizetype markBytes = qMin<qsizetype>(buffer_.size(), 7);
    if (QByteArrayView(buffer_).first(markBytes) != QByteArrayView(kMagic, markBytes))
        return Result::Garbage;
    if (buffer_.size() < kPacketHeaderSize)
        return Result::NeedMore;
    const quint16 length = qFromLittleEndian<quint16>(buffer_.constData() + 9);
    // The caller's packet stays untouched until the whole payload is here.
    if (buffer_.size() < kPacketHeaderSize + length)
        return Result::NeedMore;
    packet.function = qFromLittleEndian<quint16>(buffer_.constData() + 7);
    packet.last = buffer_.at(11) == '1';
    packet.payload = buffer_.mid(kPacketHeaderSize, length);
    buffer_.remove(0, kPacketHeaderSize + length);
    return Result::Packet;
}

} // namespace updrift
