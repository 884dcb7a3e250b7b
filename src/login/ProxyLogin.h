#pragma once
// The login dialog's hold on pl_proxylogin.so: the library loaded from the program folder and
// one proxy object of it.

#include <QString>
#include <memory>

class IProxyLogin {
public:
    virtual ~IProxyLogin() = default;
    // The local port the site query goes to, or a negative number when the relay could
    // not start.
    virtual int Start(const QString& proxyAddress, int proxyPort, const QString& siteAddress, int sitePort,
                      const QString& user, const QString& password, int type) = 0;
    virtual void Stop() = 0;
};

enum class ProxyLoadError { None, NoLibrary, NoEntry, NoObject };

// Loads the library and makes its proxy object; null with the reason otherwise.
std::unique_ptr<IProxyLogin> LoadProxyLogin(const QString& programFolder, ProxyLoadError* error);
