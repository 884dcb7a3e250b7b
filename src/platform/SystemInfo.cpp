/*
 * Collects facts about the machine from Qt and the password database, keeping no state between
 * calls, and lets the address parser decide whether an interface's address is usable: its empty
 * result moves the adapter search on to the next interface.
 */
#include "SystemInfo.h"

#include <QNetworkInterface>
#include <QSysInfo>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace system_info {

QByteArray parseHardwareAddress(const QString& text) {
    auto hexValue = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        return -1;
    };
    // Six pairs and five separators.
    if (text.size() != 17)
        return {};
    QByteArray bytes;
    for (int i = 0; i < 6; ++i) {
        // Pair i starts at i * 3 with its separator just before it: for i = 1 the separator is at
        // 2 and the digits are at 3 and 4.
        if (i > 0 && text[i * 3 - 1] != u':' && text[i * 3 - 1] != u'-')
            return {};
        const int high = hexValue(text[i * 3]);
        const int low = hexValue(text[i * 3 + 1]);
        if (high < 0 || low < 0)
            return {};
        bytes.append(static_cast<char>(high * 16 + low));
    }
    if (bytes.count('\0') == bytes.size())
        return {};
    return bytes;
}

QByteArray adapterAddress() {
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const QByteArray bytes = parseHardwareAddress(iface.hardwareAddress());
        if (!bytes.isEmpty())
            return bytes;
    }
    return {};
}

QString userName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit, hence the fallback size. The strings of entry
    // point into this buffer, so it must stay alive until pw_name is converted.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A return of 0 with found still null means that the uid has no entry.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_name == nullptr)
        return {};
    return QString::fromLocal8Bit(found->pw_name);
}

QString computerName() {
    return QSysInfo::machineHostName();
}

QString osName() {
    const QString pretty = QSysInfo::prettyProductName();
    if (!pretty.isEmpty() && pretty != QLatin1String("unknown"))
        return pretty;
    return (QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion()).trimmed();
}

} // namespace system_info
