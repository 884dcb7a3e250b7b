#pragma once
// The proxy settings the main window reads from Client.ini [proxy]; the bus client turns
// them into the connection's "proxy" section.

#include <QString>

struct TProxyInfo {
    bool UseProxy = false;
    int ProxyType = 0; // 0 SOCKS4, 1 SOCKS5, 2 HTTP
    QString Address;
    int Port = 1080;
    QString UserName;
    QString Password; // held in memory only
};
