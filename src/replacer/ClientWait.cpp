#include "ClientWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace replacer {

bool IsProgramRunning(const QString& programPath, const QString& procRoot, uid_t uid) {
    const QString canonical = QFileInfo(programPath).canonicalFilePath();
    const QString wanted = canonical.isEmpty() ? QFileInfo(programPath).absoluteFilePath() : canonical;
    const QDir root(procRoot);
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QString dir = root.filePath(entry);
        struct stat st {};
        if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || st.st_uid != uid)
            continue;
        QString exe = QFile::symLinkTarget(dir + QStringLiteral("/exe"));
        const QString deleted = QStringLiteral(" (deleted)");
        if (exe.endsWith(deleted))
            exe.chop(deleted.size());
        if (!exe.isEmpty() && exe == wanted)
            return true;
    }
    return false;
}

bool IsProgramRunning(const QString& programPath) {
    return IsProgramRunning(programPath, QStringLiteral("/proc"), ::getuid());
}

bool WaitUntilEnded(const std::function<bool()>& running, const std::function<void(int)>& sleep,
                    int timeoutMs, int pollMs) {
    for (int waited = 0;; waited += pollMs) {
        if (!running())
            return true;
        if (waited >= timeoutMs)
            return false;
        sleep(pollMs);
    }
}

} // namespace replacer
