/*
 * Finds a program among one user's processes by its resolved path, and polls a given check,
 * sleeping between tries, until it says no or time runs out.
 */
#include "ClientWait.h"

#include "platform/ProcessList.h"

#include <QFileInfo>

#include <unistd.h>

namespace replacer {

bool IsProgramRunning(const QString& programPath, const QString& procRoot, uid_t uid) {
    const QString canonical = QFileInfo(programPath).canonicalFilePath();
    const QString wanted = canonical.isEmpty() ? QFileInfo(programPath).absoluteFilePath() : canonical;
    return OwnProcessExecutables(procRoot, uid).contains(wanted);
}

bool IsProgramRunning(const QString& programPath) {
    return IsProgramRunning(programPath, QStringLiteral("/proc"), ::getuid());
}

bool WaitUntilEnded(const std::function<bool()>& running, const std::function<void(int)>& sleep,
                    int timeoutMs, int pollMs) {
    // Asking comes before the time check, so a timeout of 0 still asks once; 500 with 200 asks at
    // 0, 200, 400 and 600.
    for (int waited = 0;; waited += pollMs) {
        if (!running())
            return true;
        if (waited >= timeoutMs)
            return false;
        sleep(pollMs);
    }
}

} // namespace replacer
