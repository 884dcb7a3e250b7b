#pragma once
// Client.ini [proxy] both ways, and the proxy password at rest. The password is stored
// sealed with a secret key of the user's own (a key file readable by the user alone, in
// the user's configuration folder), as text that starts with a recognisable prefix. A
// stored value without the prefix was written by an older client in clear: it is read as
// it stands, and the next save of the settings seals it.

#include "comm/ProxyInfo.h"

#include <QString>
#include <optional>

class IniFile;

namespace proxy_secret {

inline constexpr char kPrefix[] = "qmsealed1:";

// The key file of the user running the program.
QString DefaultKeyFile();

// The sealed text of a password; nullopt when no key could be had (the key file cannot
// be read or made): the caller must then not store the password.
std::optional<QString> Seal(const QString& password, const QString& keyFile = DefaultKeyFile());
// The password of a stored value: a sealed text is opened, any other value is taken as a
// clear one. Empty when a sealed text does not open (another user's, or damaged).
QString Open(const QString& stored, const QString& keyFile = DefaultKeyFile());
bool IsSealed(const QString& stored);

} // namespace proxy_secret

// What the communication settings show and write: the stored texts, the password opened.
struct TProxySettings {
    bool UseProxy = false;
    int ProxyType = 0; // 0 SOCKS4, 1 SOCKS5, 2 HTTP
    QString Address;
    QString Port;
    bool UserCheck = false;
    QString UserName;
    QString Password;
};

// The dialog's reading: absent keys give empty texts and no proxy.
TProxySettings ReadProxySettings(const IniFile& clientIni, const QString& keyFile = proxy_secret::DefaultKeyFile());
// Writes every key of [proxy] in the dialog's order, the password sealed; false when the
// password could not be sealed (then the password key keeps its old value).
bool WriteProxySettings(IniFile& clientIni, const TProxySettings& settings,
                        const QString& keyFile = proxy_secret::DefaultKeyFile());

// The main window's reading: the loopback address and port 1080 when absent.
TProxyInfo ReadProxyInfo(const IniFile& clientIni, const QString& keyFile = proxy_secret::DefaultKeyFile());
