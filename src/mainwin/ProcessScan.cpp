#include "ProcessScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The executable's path: the exe link, else the first word of the command line (the exe
// link of a process can be unreadable while it starts or ends).
QString executablePath(const QString& processDir) {
    QString target = QFile::symLinkTarget(processDir + QStringLiteral("/exe"));
    if (!target.isEmpty()) {
        const QString deleted = QStringLiteral(" (deleted)");
        if (target.endsWith(deleted))
            target.chop(deleted.size());
        return target;
    }
    QFile cmdline(processDir + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = cmdline.read(4096);
    return QString::fromLocal8Bit(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0')));
}

} // namespace

bool IsProcessRunning(const QString& fileName, const QString& procRoot, uid_t uid) {
    const QDir root(procRoot);
    const QStringList entries = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QString dir = root.filePath(entry);
        struct stat st {};
        if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || st.st_uid != uid)
            continue;
        const QString path = executablePath(dir);
        if (path.isEmpty())
            continue;
        if (QFileInfo(path).fileName().compare(fileName, Qt::CaseInsensitive) == 0 ||
            path.compare(fileName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool IsProcessRunning(const QString& fileName) {
    return IsProcessRunning(fileName, QStringLiteral("/proc"), ::getuid());
}
