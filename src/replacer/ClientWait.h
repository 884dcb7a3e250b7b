#pragma once
// Replacer may only replace the client's files once the client has ended. The client is
// found by its program file in the program folder, among the user's own processes.

#include <QString>
#include <functional>
#include <sys/types.h>

namespace replacer {

// Whether a process of uid runs the program file programPath (compared after resolving
// links; a program file replaced or deleted since its start still counts).
bool IsProgramRunning(const QString& programPath, const QString& procRoot, uid_t uid);
// The running system, the calling user.
bool IsProgramRunning(const QString& programPath);

// Asks running() until it says no or timeoutMs have passed, sleeping pollMs in between;
// true when the program has ended.
bool WaitUntilEnded(const std::function<bool()>& running, const std::function<void(int)>& sleep,
                    int timeoutMs, int pollMs = 200);

} // namespace replacer
