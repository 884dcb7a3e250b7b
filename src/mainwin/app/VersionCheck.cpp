#include "VersionCheck.h"

#include <QStringList>
#include <charconv>

namespace {

// Part n (0-based) of a dotted version as a number; missing or non-numeric parts give
// fallback.
int part(const QString& version, int n, int fallback) {
    const QStringList parts = version.split(QLatin1Char('.'));
    if (n >= parts.size())
        return fallback;
    const QByteArray text = parts[n].trimmed().toLatin1();
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.isEmpty())
        return fallback;
    return value;
}

// A component version may be written "1, 0, 2, 7": read it with dots.
QString dotted(const QString& version) {
    if (version.contains(QLatin1Char('.')))
        return version;
    return QString(version).replace(QStringLiteral(", "), QStringLiteral("."));
}

// True when have is older than want, by the third number, then the fourth.
bool older(const QString& have, const QString& want) {
    const int h3 = part(dotted(have), 2, -1), w3 = part(dotted(want), 2, -1);
    if (h3 != w3)
        return h3 < w3;
    return part(dotted(have), 3, -1) < part(dotted(want), 3, -1);
}

} // namespace

namespace version_check {

QString NewestVersion(const QString& serverVersionInfo) {
    const QStringList fields = serverVersionInfo.split(QLatin1Char(';'));
    // Fields count from 0, the update mode being field 0: the newest version is the fourth.
    return fields.size() > 3 ? fields[3].trimmed() : QString();
}

bool ClientIsCurrent(const QString& clientVersion, const QString& newestVersion) {
    const int c3 = part(clientVersion, 2, 0), n3 = part(newestVersion, 2, 0);
    if (c3 != n3)
        return c3 > n3;
    return part(clientVersion, 3, 0) >= part(newestVersion, 3, 0);
}

bool ComponentsOutdated(const QString& componentVersions, const std::function<QString(const QString&)>& fileVersion) {
    if (componentVersions.trimmed().isEmpty())
        return false;
    for (const QString& entry : componentVersions.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList pair = entry.split(QLatin1Char('&'));
        const QString file = pair.value(0).trimmed();
        if (file.isEmpty())
            continue;
        const QString have = fileVersion(file);
        if (have.isEmpty() || older(have, pair.value(1).trimmed()))
            return true;
    }
    return false;
}

TUpdateAction ActionFor(const QString& updateMode) {
    const QByteArray text = updateMode.trimmed().toLatin1();
    int mode = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), mode);
    if (ec != std::errc() || end != text.data() + text.size())
        mode = 0;
    switch (mode) {
    case 0:
        return TUpdateAction::Inform;
    case 1:
        return TUpdateAction::AskAndStart;
    case 2:
        return TUpdateAction::ForceAndQuit;
    default:
        return TUpdateAction::None;
    }
}

} // namespace version_check
