/*
 * Accepts clients on a loopback port, plays the proxy's side of the handshake and then copies
 * bytes both ways until one side ends. One thread accepts, and each client gets a session thread
 * in which handshake yields a connected server socket or -1 and relay uses it. Sessions leave what
 * they saw in shared members, so with several clients a later one overwrites the user, password
 * and target port. Destruction stops the relays and joins every thread, but a handshake does not
 * look at stop_, so clients should have finished or hung up by then.
 */
#pragma once
// A small blocking proxy on 127.0.0.1 for the bus tests: SOCKS4, SOCKS5 (with or without
// user and password) or HTTP CONNECT (with or without Basic credentials). It records what
// the client asked for and every byte relayed from the client to the server.

#include <QByteArray>
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class LoopbackProxy {
public:
    enum class Kind { Socks4, Socks5, Http };

    // An empty user means that no credentials are demanded, and the password is then ignored. The
    // socket is bound before the constructor returns, so port() can be used at once.
    LoopbackProxy(Kind kind, std::string user = {}, std::string password = {})
        : kind_(kind), user_(std::move(user)), password_(std::move(password)) {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // sin_port stays 0, so the system picks a free port; getsockname below reads back which
        // one.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listenFd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Started in the body, not the initializer list, because the thread uses mutex_ and
        // sessions_, which are declared after acceptor_ and must already exist.
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~LoopbackProxy() {
        // The shutdown wakes an accept that is blocking, which close alone does not do on Linux;
        // the accept loop then returns.
        stop_ = true;
        ::shutdown(listenFd_, SHUT_RDWR);
        ::close(listenFd_);
        // Once the acceptor has ended no session can be added, so the swap below takes them all.
        acceptor_.join();
        // Joined without the lock: a relay still running takes it to record what it relays.
        std::vector<std::thread> sessions;
        {
            std::lock_guard lock(mutex_);
            sessions.swap(sessions_);
        }
        for (auto& t : sessions)
            t.join();
    }

    int port() const { return port_; }
    // Counts the handshakes that reached the server since construction; it does not go down when a
    // tunnel ends.
    int tunnels() const { return tunnels_; }
    std::string seenUser() const {
        std::lock_guard lock(mutex_);
        return seenUser_;
    }
    std::string seenPassword() const {
        std::lock_guard lock(mutex_);
        return seenPassword_;
    }
    // For SOCKS5 this tells whether the latest client listed the password method, even if no user
    // is demanded; for HTTP it stays true after the first Basic header. SOCKS4 does not set it.
    bool credentialsOffered() const { return credentialsOffered_; }
    int seenTargetPort() const { return targetPort_; }
    QByteArray clientBytes() const {
        std::lock_guard lock(mutex_);
        return relayed_;
    }
    // While paused, nothing more is read from the client.
    void setPaused(bool paused) { paused_ = paused; }

private:
    // A stream may deliver 8 bytes as 3 and then 5, so this loops until all n have come. It
    // returns false if the peer closes or an error comes first, and true at once for n = 0, as
    // with an empty password.
    static bool readExact(int fd, void* buf, size_t n) {
        auto* p = static_cast<char*>(buf);
        while (n > 0) {
            ssize_t r = ::recv(fd, p, n, 0);
            if (r <= 0)
                return false;
            p += r;
            n -= size_t(r);
        }
        return true;
    }
    static void writeAll(int fd, const void* buf, size_t n) {
        auto* p = static_cast<const char*>(buf);
        while (n > 0) {
            // MSG_NOSIGNAL makes a send to a closed peer return an error; otherwise SIGPIPE could
            // end the whole test process.
            ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
            if (r <= 0)
                return;
            p += r;
            n -= size_t(r);
        }
    }
    // The caller owns the returned socket and must close it; on failure it is closed here and -1
    // is returned.
    static int connectTo(uint32_t ipHostOrder, int port) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(ipHostOrder);
        a.sin_port = htons(uint16_t(port));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    void acceptLoop() {
        while (!stop_) {
            int fd = ::accept(listenFd_, nullptr, nullptr);
            if (fd < 0)
                return;
            std::lock_guard lock(mutex_);
            sessions_.emplace_back([this, fd] {
                int up = handshake(fd);
                if (up >= 0) {
                    ++tunnels_;
                    relay(fd, up);
                    ::close(up);
                }
                ::close(fd);
            });
        }
    }

    // Returns the socket connected to the target, or -1 if the request is malformed, refused or
    // cannot be connected. It leaves fd open either way, and the session closes it.
    int handshake(int fd) {
        if (kind_ == Kind::Socks4) {
            // Version 4, command 1 (connect), two bytes of port and four of address; a user id
            // ended by a zero byte follows.
            unsigned char h[8];
            if (!readExact(fd, h, 8) || h[0] != 4 || h[1] != 1)
                return -1;
            std::string id;
            char c;
            while (readExact(fd, &c, 1) && c != 0)
                id.push_back(c);
            {
                std::lock_guard lock(mutex_);
                seenUser_ = id;
            }
            // The high byte comes first: 0x1F and 0x90 give 0x1F90, port 8080.
            targetPort_ = h[2] << 8 | h[3];
            uint32_t ip = uint32_t(h[4]) << 24 | uint32_t(h[5]) << 16 | uint32_t(h[6]) << 8 | h[7];
            // SOCKS4 has no password, so only the id is compared. A wrong id and a failed
            // connection both get the reply 0x5B.
            int up = (user_.empty() || id == user_) ? connectTo(ip, targetPort_) : -1;
            unsigned char reply[8] = {0, static_cast<unsigned char>(up >= 0 ? 0x5A : 0x5B), 0, 0, 0, 0, 0, 0};
            writeAll(fd, reply, 8);
            return up;
        }
        if (kind_ == Kind::Socks5) {
            unsigned char g[2];
            if (!readExact(fd, g, 2) || g[0] != 5)
                return -1;
            std::vector<unsigned char> methods(g[1]);
            if (!readExact(fd, methods.data(), methods.size()))
                return -1;
            bool offers2 = false;
            for (auto m : methods)
                offers2 |= m == 2;
            credentialsOffered_ = offers2;
            // Without a user the choice is 0, no authentication, whatever the client listed. With
            // one it is method 2, user and password, or 0xFF if the client did not list that,
            // which ends the session.
            const unsigned char choice = user_.empty() ? 0 : (offers2 ? 2 : 0xFF);
            unsigned char sel[2] = {5, choice};
            writeAll(fd, sel, 2);
            if (choice == 0xFF)
                return -1;
            if (choice == 2) {
                unsigned char v[2];
                if (!readExact(fd, v, 2))
                    return -1;
                // v[1] is the length of the user name; the password follows with its own length
                // byte, so each is at most 255 bytes.
                std::string u(v[1], '\0');
                readExact(fd, u.data(), u.size());
                unsigned char pl;
                readExact(fd, &pl, 1);
                std::string p(pl, '\0');
                readExact(fd, p.data(), p.size());
                {
                    std::lock_guard lock(mutex_);
                    seenUser_ = u;
                    seenPassword_ = p;
                }
                const bool ok = u == user_ && p == password_;
                unsigned char r[2] = {1, static_cast<unsigned char>(ok ? 0 : 1)};
                writeAll(fd, r, 2);
                if (!ok)
                    return -1;
            }
            unsigned char req[4];
            if (!readExact(fd, req, 4) || req[1] != 1)
                return -1;
            uint32_t ip = 0;
            if (req[3] == 1) {
                unsigned char a[4];
                readExact(fd, a, 4);
                ip = uint32_t(a[0]) << 24 | uint32_t(a[1]) << 16 | uint32_t(a[2]) << 8 | a[3];
            } else if (req[3] == 3) {
                // The host name is read only to get past it to the port; it is not looked up, and
                // the connection goes to loopback. Other address types end the session without a
                // reply.
                unsigned char n;
                readExact(fd, &n, 1);
                std::string host(n, '\0');
                readExact(fd, host.data(), n);
                ip = INADDR_LOOPBACK;
            } else {
                return -1;
            }
            unsigned char pb[2];
            readExact(fd, pb, 2);
            targetPort_ = pb[0] << 8 | pb[1];
            int up = connectTo(ip, targetPort_);
            unsigned char rep[10] = {5, static_cast<unsigned char>(up >= 0 ? 0 : 5), 0, 1, 127, 0, 0, 1, 0,
                                     0};
            writeAll(fd, rep, 10);
            return up;
        }
        // HTTP CONNECT; a request without the expected credentials gets 407 and may retry
        // on the same connection.
        for (;;) {
            std::string head;
            char c;
            // Read byte by byte so that nothing after the blank line is taken: those bytes belong
            // to the tunnel, and relay must find them still in the socket.
            while (head.find("\r\n\r\n") == std::string::npos) {
                if (!readExact(fd, &c, 1))
                    return -1;
                head.push_back(c);
            }
            int port = 0;
            // The host is skipped and only the port kept: "CONNECT bus.test:8001 HTTP/1.1" gives
            // 8001. The connection below goes to loopback whatever host was named.
            if (sscanf(head.c_str(), "CONNECT %*[^:]:%d", &port) != 1)
                return -1;
            const auto authPos = head.find("Proxy-Authorization: Basic ");
            std::string given;
            if (authPos != std::string::npos) {
                auto end = head.find("\r\n", authPos);
                const auto start = authPos + strlen("Proxy-Authorization: Basic ");
                given = QByteArray::fromBase64(QByteArray::fromStdString(head.substr(start, end - start)))
                            .toStdString();
                credentialsOffered_ = true;
                auto colon = given.find(':');
                std::lock_guard lock(mutex_);
                // Split at the first colon, so "u:a:b" gives user "u" and password "a:b"; without
                // a colon it is all user.
                seenUser_ = given.substr(0, colon);
                seenPassword_ = colon == std::string::npos ? "" : given.substr(colon + 1);
            }
            if (!user_.empty() && given != user_ + ":" + password_) {
                const std::string r = "HTTP/1.1 407 Proxy Authentication Required\r\n"
                                      "Proxy-Authenticate: Basic realm=\"bus\"\r\n"
                                      "Content-Length: 0\r\nProxy-Connection: keep-alive\r\n\r\n";
                writeAll(fd, r.data(), r.size());
                continue;
            }
            targetPort_ = port;
            int up = connectTo(INADDR_LOOPBACK, port);
            const std::string r = up >= 0 ? "HTTP/1.1 200 Connection established\r\n\r\n"
                                          : "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
            writeAll(fd, r.data(), r.size());
            return up;
        }
    }

    void relay(int client, int server) {
        char buf[65536];
        while (!stop_) {
            // A paused client asks for no events, though poll still reports hang-ups and errors.
            // The 50 ms limit lets an idle relay notice stop_ and paused_.
            pollfd fds[2] = {{client, short(paused_ ? 0 : POLLIN), 0}, {server, POLLIN, 0}};
            if (::poll(fds, 2, 50) < 0)
                return;
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                ssize_t n = ::recv(client, buf, sizeof buf, 0);
                if (n <= 0)
                    return;
                {
                    std::lock_guard lock(mutex_);
                    // Recording stops once 1 MiB is held, while relaying goes on. The size is
                    // checked before appending, so the last block may pass the limit.
                    if (relayed_.size() < (1 << 20))
                        relayed_.append(buf, n);
                }
                writeAll(server, buf, size_t(n));
            }
            if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
                ssize_t n = ::recv(server, buf, sizeof buf, 0);
                if (n <= 0)
                    return;
                writeAll(client, buf, size_t(n));
            }
        }
    }

    Kind kind_;
    std::string user_, password_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> paused_{false};
    std::atomic<int> tunnels_{0};
    std::atomic<bool> credentialsOffered_{false};
    std::atomic<int> targetPort_{0};
    std::thread acceptor_;
    // Guards sessions_, the seen credentials and relayed_; the atomics are used without it. It is
    // mutable so that the const getters can lock it.
    mutable std::mutex mutex_;
    std::vector<std::thread> sessions_;
    std::string seenUser_, seenPassword_;
    QByteArray relayed_;
};
