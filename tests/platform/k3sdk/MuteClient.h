#pragma once
// A bus client on 127.0.0.1 that says Hello, reads the Welcome and then reads nothing (its
// receive buffer is small, so what it does not read stays with the server): the slow or
// stalled consumer a server must survive.

#include <QByteArray>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

class MuteClient {
public:
    static QByteArray le32(std::uint32_t v) {
        QByteArray out;
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
        return out;
    }
    // A Message frame of the serialized message.
    static QByteArray messageFrame(const std::string& message) {
        return le32(std::uint32_t(message.size() + 1)) + char(7) + QByteArray(message.data(), qsizetype(message.size()));
    }

    MuteClient(int port, std::uint32_t heartbeatMs, const QByteArray& login = "mute") {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(std::uint16_t(port));
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            return;
        QByteArray hello;
        hello.append(char(1)).append(char(0)); // version 1
        hello += le32(heartbeatMs);
        hello.append(char(0)); // plain
        hello.append(char(login.size())).append(char(0));
        hello += login;
        const QByteArray frame = le32(std::uint32_t(hello.size() + 1)) + char(1) + hello;
        ::send(fd_, frame.constData(), std::size_t(frame.size()), MSG_NOSIGNAL);
        unsigned char head[5];
        if (::recv(fd_, head, 5, MSG_WAITALL) != 5 || head[4] != 4)
            return;
        char interval[4];
        if (::recv(fd_, interval, 4, MSG_WAITALL) != 4)
            return;
        welcomedMs_ = std::uint8_t(interval[0]) | std::uint8_t(interval[1]) << 8 | std::uint8_t(interval[2]) << 16 |
                      std::uint32_t(std::uint8_t(interval[3])) << 24;
    }
    ~MuteClient() { ::close(fd_); }
    std::uint32_t welcomedMs() const { return welcomedMs_; }
    // Sends the bytes again and again until the server closes the connection or the time
    // is up.
    void sendRepeatedly(const QByteArray& bytes, std::chrono::milliseconds within) {
        const timeval slice{0, 50000};
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &slice, sizeof slice);
        const auto until = std::chrono::steady_clock::now() + within;
        qsizetype at = 0; // frames stay whole across partial sends
        while (std::chrono::steady_clock::now() < until) {
            const ssize_t n = ::send(fd_, bytes.constData() + at, std::size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return;
            if (n > 0)
                at = (at + n) % bytes.size();
        }
    }
    // True once the server has closed the connection (the bytes it sent are skipped).
    bool closedByServer(std::chrono::milliseconds within) {
        const auto until = std::chrono::steady_clock::now() + within;
        const timeval slice{0, 50000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice);
        char skip[65536];
        while (std::chrono::steady_clock::now() < until) {
            const ssize_t n = ::recv(fd_, skip, sizeof skip, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return true;
        }
        return false;
    }

private:
    int fd_ = -1;
    std::uint32_t welcomedMs_ = 0;
};
