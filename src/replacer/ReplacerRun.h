#pragma once
// One run of Replacer, as the updater starts it with the client's program name: wait for
// the client to end, install what DownLoad holds, tell what happened, start the client
// again. Everything that touches the running system comes in, so tests run it whole.

#include "FileOps.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace replacer {

struct ReplacerEnvironment {
    QString programFolder; // Replacer's own folder
    QStringList arguments; // without the program's name
    FileOps* ops = nullptr;
    std::function<bool(const QString& programPath)> isRunning;
    std::function<void(int milliseconds)> sleep;
    int waitMs = 30000; // how long the client may take to end
    // Starts a program detached; false when it could not be started.
    std::function<bool(const QString& program, const QStringList& arguments, const QString& folder)> launch;
    // Tells the user (a message box where there is a display); error: the error icon.
    std::function<void(const QString& text, bool error)> tell;
    // One line of the log file.
    std::function<void(const QString& line)> log;
};

// The client's program name when Replacer is run by hand without one.
inline constexpr char16_t kDefaultClient[] = u"Quillmark";

// The exit code: 0 installed (or nothing to install) and the client started, 1 a bad
// argument, 2 the client did not end, 3 the install failed, 4 the client could not be started.
int RunReplacer(const ReplacerEnvironment& env);

} // namespace replacer
