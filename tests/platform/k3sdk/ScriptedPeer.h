/*
 * Plays the server side of a connection. The constructor binds a port the system picks and starts
 * a thread that accepts connections one after another, handing each socket to the next script.
 * Scripts use the static frame helpers on that socket, and the destructor ends the accept loop and
 * joins the thread.
 */
#pragma once
// A blocking TCP peer on 127.0.0.1 that speaks the documented frames byte by byte, so that a
// peer which breaks the protocol on purpose can be played.

#include <QByteArray>

#include <arpa/inet.h>
#include <cstdint>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// One blocking TCP peer on 127.0.0.1 that runs a script per accepted connection.
class ScriptedPeer {
public:
    using Script = std::function<void(int fd)>;

    explicit ScriptedPeer(std::vector<Script> scripts) : scripts_(std::move(scripts)) {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // The port stays zero from the initialiser, so bind picks a free one and getsockname has
        // to read it back.
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listenFd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            // Each script serves one connection and the socket is closed after it returns. Once
            // the scripts run out, nothing more is accepted.
            for (Script& script : scripts_) {
                const int fd = ::accept(listenFd_, nullptr, nullptr);
                if (fd < 0)
                    return;
                script(fd);
                ::close(fd);
            }
        });
    }
    // Shutting the listener down wakes a blocked accept. A script still running must end by
    // itself, or the join waits for it.
    ~ScriptedPeer() {
        ::shutdown(listenFd_, SHUT_RDWR);
        ::close(listenFd_);
        thread_.join();
    }
    int port() const { return port_; }

    static bool readFrame(int fd, std::uint8_t& type, QByteArray& payload) {
        unsigned char head[5];
        if (!readExact(fd, head, 5))
            return false;
        // The little-endian length counts the type byte too: 05 00 00 00 means a type and four
        // payload bytes.
        const std::uint32_t len = head[0] | head[1] << 8 | head[2] << 16 | std::uint32_t(head[3]) << 24;
        type = head[4];
        payload.resize(qsizetype(len) - 1);
        return len >= 1 && readExact(fd, payload.data(), std::size_t(payload.size()));
    }
    static void writeFrame(int fd, std::uint8_t type, const QByteArray& payload) {
        const std::uint32_t len = std::uint32_t(payload.size() + 1);
        QByteArray f;
        for (int i = 0; i < 4; ++i)
            f.append(char((len >> (8 * i)) & 0xFF));
        f.append(char(type));
        f.append(payload);
        ::send(fd, f.constData(), std::size_t(f.size()), MSG_NOSIGNAL);
    }
    // Waits until the client hangs up (or a second passes).
    static void waitForHangUp(int fd) {
        // The second applies to each receive, so arriving bytes start it afresh.
        timeval tv{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        char b[256];
        while (::recv(fd, b, sizeof b, 0) > 0) {
        }
    }

private:
    static bool readExact(int fd, void* buf, std::size_t n) {
        auto* p = static_cast<char*>(buf);
        while (n > 0) {
            // TCP may deliver a frame in pieces, so this loops until n bytes came; a hang-up or
            // error midway gives false.
            const ssize_t r = ::recv(fd, p, n, 0);
            if (r <= 0)
                return false;
            p += r;
            n -= std::size_t(r);
        }
        return true;
    }

    std::vector<Script> scripts_;
    int listenFd_ = -1;
    int port_ = 0;
    std::thread thread_;
};
