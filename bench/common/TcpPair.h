/*
 * The constructor listens on a loopback port chosen by the kernel, connects to it and accepts the
 * other end, all on one thread; the static helpers then move whole byte counts over either
 * descriptor until the destructor closes both.
 */
#pragma once
// A connected pair of loopback TCP sockets with Nagle off: the raw baseline that the bus and
// pipeline benchmarks measure themselves against in the same run.

#include <arpa/inet.h>
#include <cstddef>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

struct TcpPair {
    TcpPair() {
        int l = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(l, 1);
        // The bind left the port at 0, so the kernel's choice has to be read back before the
        // client can connect.
        socklen_t len = sizeof a;
        ::getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
        server = ::accept(l, nullptr, nullptr);
        ::close(l);
        int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~TcpPair() {
        ::close(client);
        ::close(server);
    }
    // TCP may deliver 256 bytes in several pieces, so this loops until n have arrived; false means
    // end of stream or an error.
    static bool readExact(int fd, char* p, std::size_t n) {
        while (n) {
            ssize_t r = ::recv(fd, p, n, 0);
            if (r <= 0)
                return false;
            p += r;
            n -= std::size_t(r);
        }
        return true;
    }
    static void writeAll(int fd, const char* p, std::size_t n) {
        while (n) {
            ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
            if (r <= 0)
                return;
            p += r;
            n -= std::size_t(r);
        }
    }
    int client = -1, server = -1;
};
