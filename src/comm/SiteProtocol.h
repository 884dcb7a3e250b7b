#pragma once
// The packet of the site (login server) query, both ways: an 11-byte header (magic
// "corvane", request code, payload length; little-endian) and the payload. The request
// payload is the scrambled request text; the answer payload is the scrambled answer text,
// compressed. Both the client and simbroker's site server speak it through this unit.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>

namespace site_protocol {

inline constexpr char kMagic[] = "corvane"; // 7 letters, no terminator on the wire
inline constexpr qsizetype kMagicSize = 7;
inline constexpr qsizetype kHeaderSize = 11;
inline constexpr std::uint16_t kRequestCode = 1860;
inline constexpr qsizetype kMaxPayload = 0xFFFF;

// The header and the payload; nullopt when the payload does not fit the 16-bit length.
std::optional<QByteArray> encodePacket(QByteArrayView payload, std::uint16_t code = kRequestCode);

// "|" account "|******|" version "|S": the account trimmed and cut to 16 GBK bytes.
QString requestText(const QString& account, const QString& fileVersion);

// The whole request packet for a request text; nullopt when it is too long for one packet.
std::optional<QByteArray> encodeRequest(const QString& requestText);

// The answer payload made from the plain answer text (the site server's side).
QByteArray encodeAnswerPayload(QByteArrayView plainText);

// The scrambled answer text of an answer payload: expanded whole and read up to its first
// NUL. Zero payload bytes give an empty text. nullopt when the payload does not expand.
std::optional<QByteArray> expandAnswerPayload(QByteArrayView payload);

// Reads one packet from a stream fed in pieces of any size. It keeps no bytes beyond the
// announced payload and never reports a packet before all of it has arrived.
class PacketReader {
public:
    enum class State {
        NeedMore, // the header or the announced payload has not all arrived
        Complete, // header and payload are here
        BadMagic, // the first 7 bytes are not the magic; nothing more will be read
    };

    // Takes bytes from data as far as the packet needs them; returns how many it took.
    qsizetype feed(QByteArrayView data);

    State state() const { return state_; }
    std::uint16_t code() const { return code_; }
    // Payload bytes the header announced; 0 before the header is whole.
    qsizetype announced() const { return announced_; }
    // Only meaningful once Complete.
    const QByteArray& payload() const { return payload_; }

private:
    State state_ = State::NeedMore;
    QByteArray header_;
    QByteArray payload_;
    std::uint16_t code_ = 0;
    qsizetype announced_ = 0;
};

} // namespace site_protocol
