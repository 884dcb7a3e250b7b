#pragma once
// The SOCKS4 CONNECT exchange (Qt's proxies speak SOCKS5 and HTTP only): the request the
// client writes to the proxy, and the proxy's 8-byte reply. Header only, so that the bus
// library and the login relay share it without linking each other.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

namespace socks4 {

inline constexpr int kReplySize = 8;

// Version 4, command CONNECT, port and IPv4 address in network order, user id, NUL.
inline QByteArray ConnectRequest(std::uint32_t ipv4, std::uint16_t port, const QByteArray& userId) {
    QByteArray req;
    req.append(char(4)).append(char(1));
    req.append(char(port >> 8)).append(char(port & 0xFF));
    for (int shift = 24; shift >= 0; shift -= 8)
        req.append(char((ipv4 >> shift) & 0xFF));
    req.append(userId);
    req.append('\0');
    return req;
}

// The reply's status byte; 0x5A grants the request.
inline std::uint8_t ReplyCode(QByteArrayView reply) {
    return reply.size() >= kReplySize ? std::uint8_t(reply[1]) : 0;
}
inline bool Granted(QByteArrayView reply) {
    return ReplyCode(reply) == 0x5A;
}

} // namespace socks4
