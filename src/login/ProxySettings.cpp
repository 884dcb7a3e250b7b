/*
 * Moves the [proxy] section between the ini file and two structs, with the password sealed on the
 * way. Saving goes through Seal, which reads or makes the key file, encrypts under a fresh nonce
 * and returns prefixed base64. Both readers go through Open, which undoes this or hands an
 * unprefixed value back unchanged. The ini text and the key file belong together: under another
 * key a sealed password opens as empty. Seal may create the key file, Open only reads it.
 */
#include "login/ProxySettings.h"

#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>

namespace proxy_secret {
namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

bool readKey(const QString& path, Key& key) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t n = ::read(fd, key.data(), key.size());
    ::close(fd);
    // A file shorter than the key counts as no key, so a half-filled buffer is never used.
    return n == ssize_t(key.size());
}

// The key of the user; made on first use, readable and writable by the user alone.
bool loadOrMakeKey(const QString& path, Key& key) {
    if (readKey(path, key))
        return true;
    if (sodium_init() < 0)
        return false;
    // The folder may not exist on first use, and open creates the file but not its folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL: never overwrite a key another program run made meanwhile.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // The file may have appeared since the first read, so it is read once more; if creating failed
    // for another reason, that read decides the result.
    if (fd < 0)
        return readKey(path, key);
    randombytes_buf(key.data(), key.size());
    const bool written = ::write(fd, key.data(), key.size()) == ssize_t(key.size());
    ::close(fd);
    // A partly written file must go: readKey would refuse it, and O_EXCL would stop every later
    // run from making a new one.
    if (!written) {
        ::unlink(name.constData());
        return false;
    }
    return true;
}

} // namespace

QString DefaultKeyFile() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config");
    return folder + QStringLiteral("/Quillmark/proxy.key");
}

bool IsSealed(const QString& stored) {
    return stored.startsWith(QLatin1String(kPrefix));
}

std::optional<QString> Seal(const QString& password, const QString& keyFile) {
    // An empty password is stored as empty text without prefix or key file, and Open returns it
    // unchanged.
    if (password.isEmpty())
        return QString();
    Key key;
    if (sodium_init() < 0 || !loadOrMakeKey(keyFile, key))
        return std::nullopt;
    const QByteArray clear = password.toUtf8();
    // Layout is nonce, then MAC, then ciphertext. An 8-byte password gives 24 + 16 + 8 = 48 bytes,
    // which is 64 base64 characters after the 10 of the prefix.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // The nonce must be new for each sealing under the same key; it is not secret and travels in
    // front of the box.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(clear.constData()), clear.size(), nonce,
                          key.data());
    sodium_memzero(key.data(), key.size());
    return QLatin1String(kPrefix) + QString::fromLatin1(box.toBase64());
}

QString Open(const QString& stored, const QString& keyFile) {
    if (!IsSealed(stored))
        return stored;
    // sizeof counts the terminating zero of kPrefix, so 11 - 1 = 10 characters are skipped.
    const QByteArray box = QByteArray::fromBase64(stored.mid(int(sizeof kPrefix) - 1).toLatin1());
    // Below 40 bytes there is no whole nonce and MAC, and the unsigned size arithmetic below would
    // wrap round.
    if (box.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return QString();
    Key key;
    // Only reads the key: a newly made one could not open a text sealed earlier.
    if (sodium_init() < 0 || !readKey(keyFile, key))
        return QString();
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const auto* sealed = nonce + crypto_secretbox_NONCEBYTES;
    const std::size_t sealedSize = box.size() - crypto_secretbox_NONCEBYTES;
    QByteArray clear(qsizetype(sealedSize - crypto_secretbox_MACBYTES), '\0');
    const bool opened = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()), sealed,
                                                   sealedSize, nonce, key.data()) == 0;
    sodium_memzero(key.data(), key.size());
    return opened ? QString::fromUtf8(clear) : QString();
}

} // namespace proxy_secret

namespace {
const QString kSection = QStringLiteral("proxy");
const char* const kKindWords[] = {"socks4", "socks5", "http"};
} // namespace

TProxySettings ReadProxySettings(const IniFile& ini, const QString& keyFile) {
    TProxySettings s;
    s.UseProxy = ini.readBool(kSection, "UseProxy", false);
    s.ProxyType = int(ini.readInteger(kSection, "ProxyType", 0));
    s.Address = ini.readString(kSection, "ip");
    s.Port = ini.readString(kSection, "port");
    s.UserCheck = ini.readBool(kSection, "UserCheck", false);
    s.UserName = ini.readString(kSection, "user_name");
    s.Password = proxy_secret::Open(ini.readString(kSection, "password"), keyFile);
    return s;
}

bool WriteProxySettings(IniFile& ini, const TProxySettings& s, const QString& keyFile) {
    ini.writeBool(kSection, "UseProxy", s.UseProxy);
    ini.writeInteger(kSection, "ProxyType", s.ProxyType);
    // The kind is also stored as a word, 1 giving "socks5"; a number outside 0 to 2 gives an empty
    // word instead of an index past the table. Both readers here use the number alone.
    ini.writeString(kSection, "proxy_type",
                    s.ProxyType >= 0 && s.ProxyType <= 2 ? QString::fromLatin1(kKindWords[s.ProxyType]) : QString());
    ini.writeString(kSection, "ip", s.Address);
    ini.writeString(kSection, "port", s.Port);
    ini.writeBool(kSection, "UserCheck", s.UserCheck);
    ini.writeString(kSection, "user_name", s.UserName);
    // Sealed last, so on failure the other keys are already written to ini and only the password
    // key is untouched.
    const std::optional<QString> sealed = proxy_secret::Seal(s.Password, keyFile);
    if (!sealed)
        return false;
    ini.writeString(kSection, "password", *sealed);
    return true;
}

TProxyInfo ReadProxyInfo(const IniFile& ini, const QString& keyFile) {
    TProxyInfo p;
    p.UseProxy = ini.readBool(kSection, "UseProxy", false);
    p.ProxyType = int(ini.readInteger(kSection, "ProxyType", 0));
    p.Address = ini.readString(kSection, "ip", QStringLiteral("127.0.0.1"));
    const QString port = ini.readString(kSection, "port", QStringLiteral("1080")).trimmed();
    int value = 0;
    const QByteArray digits = port.toLatin1();
    const auto [end, ec] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    // The whole text must be one number that fits an int: "8080" is taken, while "8080x", an empty
    // text or an overflow falls back to 1080.
    p.Port = ec == std::errc() && end == digits.constData() + digits.size() ? value : 1080;
    p.UserName = ini.readString(kSection, "user_name");
    p.Password = proxy_secret::Open(ini.readString(kSection, "password"), keyFile);
    return p;
}
