/*
 * Walks the numeric directories under a proc root, keeps those the given uid owns and resolves
 * each to an executable path, so two processes of one program give the same path twice.
 */
#include "ProcessList.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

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
    // Arguments are separated by NUL bytes, so the text before the first one is the program;
    // without a NUL everything read counts.
    const QByteArray bytes = cmdline.read(4096);
    return QString::fromLocal8Bit(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0')));
}

} // namespace

QStringList OwnProcessExecutables(const QString& procRoot, uid_t uid) {
    QStringList paths;
    const QDir root(procRoot);
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QString dir = root.filePath(entry);
        struct stat st {};
        // A process can end between the listing and this call; the failed stat then skips it.
        if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || st.st_uid != uid)
            continue;
        const QString path = executablePath(dir);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}
