#pragma once
// Help topics: pages of the help folder beside the program, opened with the desktop's viewer.

#include <QString>
#include <functional>

class QUrl;

class THtmlHelp {
public:
    THtmlHelp() = delete;
    using Opener = std::function<bool(const QUrl&)>;

    // Opens help/<topic>; when there is no such topic, the file (relative to the program's
    // folder). A topic or file that leaves its folder is refused. False when nothing opened.
    static bool ShowHelp(const QString& fileName, const QString& topic);
    // The same with a given program folder and opener (QDesktopServices::openUrl by default).
    static bool ShowHelp(const QString& fileName, const QString& topic, const QString& programDir,
                         const Opener& open);
};
