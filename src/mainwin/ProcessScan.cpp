/*
 * Compares each executable path from OwnProcessExecutables with the wanted name and stops at the
 * first match; the short overload scans /proc for the real user id.
 */
#include "ProcessScan.h"

#include "platform/ProcessList.h"

#include <QFileInfo>

#include <unistd.h>

bool IsProcessRunning(const QString& fileName, const QString& procRoot, uid_t uid) {
    for (const QString& path : OwnProcessExecutables(procRoot, uid)) {
        if (QFileInfo(path).fileName().compare(fileName, Qt::CaseInsensitive) == 0 ||
            path.compare(fileName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool IsProcessRunning(const QString& fileName) {
    return IsProcessRunning(fileName, QStringLiteral("/proc"), ::getuid());
}
