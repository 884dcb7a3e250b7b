#pragma once
// Framing and handshake pieces shared by the client and the server side (README.md).

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <cstdint>
#include <optional>

namespace k3sdk::wire {

enum class FrameType : std::uint8_t {
    Hello = 1,
    Challenge = 2,
    Proof = 3,
    Welcome = 4,
    Refuse = 5,
    Heartbeat = 6,
    Message = 7,
};

enum class SafeLevel : std::uint8_t { Plain = 0, Password = 1, Tls = 2 };

constexpr std::uint16_t ProtocolVersion = 1;
constexpr std::uint32_t MaxFrameSize = 16u * 1024 * 1024;
constexpr int NonceSize = 32;
constexpr int ProofSize = 32;

SafeLevel safeLevelOf(QByteArrayView configured); // exact, case-sensitive

QByteArray frame(FrameType type, QByteArrayView payload);

// Cuts whole frames out of a byte stream, in place: a payload is a view into the reader's
// buffer, valid until the next append or readFrom.
class FrameReader {
public:
    enum class Result { NeedMore, Frame, Error };
    void append(QByteArrayView bytes);
    // Moves what the device has straight into the buffer; the bytes read.
    qint64 readFrom(QIODevice& device);
    // Receives from a descriptor straight into the buffer, at most room bytes: what recv gave
    // (0 the peer closed, -1 with errno set: EAGAIN when nothing is there, or when a blocking
    // descriptor's receive time limit passed). Without waiting, unless wait is Yes and the
    // descriptor blocks.
    enum class Wait { No, Yes };
    qint64 receive(int fd, qsizetype room, Wait wait = Wait::No);
    Result next(FrameType& type, QByteArrayView& payload);

private:
    // Drops the consumed frames before new bytes arrive (no view outlives that).
    void compact();

    QByteArray buffer_;
    qsizetype pos_ = 0;
};

struct Hello {
    std::uint16_t version = ProtocolVersion;
    std::uint32_t heartbeatMs = 0;
    SafeLevel safeLevel = SafeLevel::Plain;
    QByteArray loginName;
};
QByteArray encodeHello(const Hello& hello);
std::optional<Hello> decodeHello(QByteArrayView payload);

struct Refusal {
    std::uint32_t code = 0;
    QByteArray text;
};
QByteArray encodeRefusal(const Refusal& refusal);
std::optional<Refusal> decodeRefusal(QByteArrayView payload);

// What a peer's text may become in an error text, which callers show to the user: at most
// MaxPeerText bytes, cut before a double-byte (GBK) character that would not fit, with "..."
// after a cut.
constexpr qsizetype MaxPeerText = 300;
QByteArray peerText(QByteArrayView text);

QByteArray randomNonce();
// HMAC-SHA256 proofs of the communication password; the password never crosses the wire.
QByteArray clientProof(QByteArrayView password, QByteArrayView serverNonce, QByteArrayView clientNonce,
                       QByteArrayView loginName);
QByteArray serverProof(QByteArrayView password, QByteArrayView serverNonce, QByteArrayView clientNonce,
                       QByteArrayView loginName);
bool sameBytes(QByteArrayView a, QByteArrayView b); // constant time for equal lengths

void putU16(QByteArray& out, std::uint16_t v);
void putU32(QByteArray& out, std::uint32_t v);
std::uint16_t getU16(const char* p);
std::uint32_t getU32(const char* p);

} // namespace k3sdk::wire
