#pragma once
// The entry points of pl_proxylogin.so, the local relay that carries the site query through
// the user's proxy. RegProxy gives the proxy class: a table of plain C functions, so that
// the library and the client need not share a C++ runtime layout.

#include <cstdint>

extern "C" {

struct QmProxyClass {
    std::uint32_t size; // sizeof(QmProxyClass) of the library's build
    // Makes one proxy object; null when it cannot.
    void* (*Create)();
    void (*Destroy)(void* object);
    // First operation: listens on the loopback address and relays every connection to
    // siteAddress:sitePort through the proxy. type 0 SOCKS4, 1 SOCKS5, 2 HTTP CONNECT; user
    // and password empty for none. The local port (1..65535), or a negative number.
    int (*Start)(void* object, const char* proxyAddress, int proxyPort, const char* siteAddress, int sitePort,
                 const char* user, const char* password, int type);
    // Second operation: stops listening and closes every relayed connection.
    void (*Stop)(void* object);
};

typedef const QmProxyClass* (*RegProxyFn)();
}
