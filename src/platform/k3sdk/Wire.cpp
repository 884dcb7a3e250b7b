/*
 * Turns a byte stream into typed frames and back, and builds the handshake payloads and proofs
 * carried in them. A frame is a four-byte little-endian length, one type byte and the payload.
 * Received bytes enter a FrameReader through append, readFrom or receive, which first drop what
 * was already consumed; next then cuts out one frame per call until it answers NeedMore. A payload
 * from next points into that buffer, so it must be used or copied before more bytes are taken in.
 */
#include "Wire.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <sys/socket.h>

namespace k3sdk::wire {

void putU16(QByteArray& out, std::uint16_t v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void putU32(QByteArray& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

std::uint16_t getU16(const char* p) {
    // Read as unsigned: where char is signed, a byte of 0x80 or more would otherwise spread its
    // sign into the higher bits.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint16_t(u[0] | u[1] << 8);
}

std::uint32_t getU32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 |
           std::uint32_t(u[3]) << 24;
}

SafeLevel safeLevelOf(QByteArrayView configured) {
    if (configured == QByteArrayView("pwd"))
        return SafeLevel::Password;
    if (configured == QByteArrayView("ssl"))
        return SafeLevel::Tls;
    return SafeLevel::Plain;
}

QByteArray frame(FrameType type, QByteArrayView payload) {
    QByteArray out;
    out.reserve(5 + payload.size());
    // The length counts the type byte but not itself: a payload of 3 bytes gives length 4 and 8
    // bytes in all. The size is not checked here, and next refuses a length above MaxFrameSize.
    putU32(out, std::uint32_t(payload.size() + 1));
    out.append(char(type));
    out.append(payload);
    return out;
}

void FrameReader::compact() {
    if (pos_ == 0)
        return;
    // What is left is at most a part of one frame: a short move, and the allocation stays.
    buffer_.remove(0, pos_);
    pos_ = 0;
}

void FrameReader::append(QByteArrayView bytes) {
    compact();
    buffer_.append(bytes);
}

qint64 FrameReader::readFrom(QIODevice& device) {
    compact();
    const qint64 available = device.bytesAvailable();
    if (available <= 0)
        return 0;
    const qsizetype old = buffer_.size();
    buffer_.resize(old + qsizetype(available));
    const qint64 n = device.read(buffer_.data() + old, available);
    // Shrunk to what really arrived. A failed read counts as 0 bytes, so callers cannot tell it
    // from an idle device.
    buffer_.resize(old + qsizetype(std::max<qint64>(0, n)));
    return std::max<qint64>(0, n);
}

qint64 FrameReader::receive(int fd, qsizetype room, Wait wait) {
    compact();
    const qsizetype old = buffer_.size();
    buffer_.resize(old + room);
    const ssize_t n = ::recv(fd, buffer_.data() + old, std::size_t(room), wait == Wait::Yes ? 0 : MSG_DONTWAIT);
    const int error = errno; // the caller reads it; shrinking must not change it
    buffer_.resize(old + qsizetype(std::max<ssize_t>(0, n)));
    errno = error;
    return qint64(n);
}

FrameReader::Result FrameReader::next(FrameType& type, QByteArrayView& payload) {
    const qsizetype avail = buffer_.size() - pos_;
    if (avail < 4)
        return Result::NeedMore;
    const std::uint32_t len = getU32(buffer_.constData() + pos_);
    // Checked before the body is awaited, so an oversized frame is refused on its length alone.
    // The position stays put, so later calls report the same error.
    if (len < 1 || len > MaxFrameSize)
        return Result::Error;
    if (avail - 4 < qsizetype(len))
        return Result::NeedMore;
    // The type is not checked against the enum; an unknown value reaches the caller as it came.
    type = FrameType(std::uint8_t(buffer_[pos_ + 4]));
    payload = QByteArrayView(buffer_.constData() + pos_ + 5, qsizetype(len - 1));
    pos_ += 4 + len;
    return Result::Frame;
}

QByteArray encodeHello(const Hello& hello) {
    QByteArray out;
    putU16(out, hello.version);
    putU32(out, hello.heartbeatMs);
    out.append(char(hello.safeLevel));
    // A name must fit in 65535 bytes: a longer one gets a shortened length, which decodeHello
    // refuses.
    putU16(out, std::uint16_t(hello.loginName.size()));
    out.append(hello.loginName);
    return out;
}

std::optional<Hello> decodeHello(QByteArrayView p) {
    // The fixed part is 2 + 4 + 1 + 2 = 9 bytes: version, heartbeat, level and name length.
    if (p.size() < 9)
        return std::nullopt;
    Hello h;
    h.version = getU16(p.data());
    h.heartbeatMs = getU32(p.data() + 2);
    h.safeLevel = SafeLevel(std::uint8_t(p[6]));
    const std::uint16_t nameLen = getU16(p.data() + 7);
    // The name must fill the rest exactly, so a 5-byte name needs 14 bytes; missing or extra bytes
    // refuse the whole payload.
    if (p.size() != 9 + nameLen || std::uint8_t(h.safeLevel) > 2)
        return std::nullopt;
    h.loginName = p.sliced(9).toByteArray();
    return h;
}

QByteArray encodeRefusal(const Refusal& r) {
    QByteArray out;
    putU32(out, r.code);
    out.append(r.text);
    return out;
}

std::optional<Refusal> decodeRefusal(QByteArrayView p) {
    if (p.size() < 4)
        return std::nullopt;
    return Refusal{getU32(p.data()), p.sliced(4).toByteArray()};
}

QByteArray peerText(QByteArrayView text) {
    if (text.size() <= MaxPeerText)
        return text.toByteArray();
    // Walked from the start: only there is it known which byte leads a character.
    qsizetype end = 0;
    while (end < text.size()) {
        const auto lead = std::uint8_t(text[end]);
        // A lead byte with nothing after it counts as one byte. If a two-byte character starts at
        // 299, 301 would pass the limit of 300, so the cut falls at 299.
        const qsizetype width = lead >= 0x81 && lead <= 0xFE && end + 1 < text.size() ? 2 : 1;
        if (end + width > MaxPeerText)
            break;
        end += width;
    }
    return text.first(end).toByteArray() + "...";
}

QByteArray randomNonce() {
    // Filled as 32-bit words, so NonceSize must stay a multiple of 4; 32 bytes take 8 words.
    QByteArray n(NonceSize, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(n.data()),
                                         reinterpret_cast<quint32*>(n.data() + NonceSize));
    return n;
}

namespace {
QByteArray proof(QByteArrayView label, QByteArrayView password, QByteArrayView first, QByteArrayView second,
                 QByteArrayView loginName) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password.toByteArray());
    mac.addData(label.data(), label.size());
    mac.addData(first.data(), first.size());
    mac.addData(second.data(), second.size());
    mac.addData(loginName.data(), loginName.size());
    return mac.result();
}
} // namespace

QByteArray clientProof(QByteArrayView password, QByteArrayView serverNonce, QByteArrayView clientNonce,
                       QByteArrayView loginName) {
    return proof("K3SDK client proof", password, serverNonce, clientNonce, loginName);
}

QByteArray serverProof(QByteArrayView password, QByteArrayView serverNonce, QByteArrayView clientNonce,
                       QByteArrayView loginName) {
    // A different label and swapped nonces keep this apart from the client's proof, so a proof
    // sent back unchanged does not match.
    return proof("K3SDK server proof", password, clientNonce, serverNonce, loginName);
}

bool sameBytes(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the full length instead of stopping at the first, so the time
    // does not show where the bytes differ.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= std::uint8_t(a[i]) ^ std::uint8_t(b[i]);
    return diff == 0;
}

} // namespace k3sdk::wire
