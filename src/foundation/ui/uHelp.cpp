/*
 * Resolves a help topic, or else a fallback file, to an existing file below its folder and hands
 * it to an opener. The short ShowHelp supplies the program's folder and the desktop's opener to
 * the long one.
 */
#include "uHelp.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// The file below folder named by relative, or empty when it is missing or lies outside.
QString fileInside(const QString& folder, const QString& relative) {
    if (relative.isEmpty() || QDir::isAbsolutePath(relative))
        return {};
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(QDir(root).filePath(relative));
    // The added slash keeps a sibling such as help2 from counting as inside help.
    if (!path.startsWith(root + "/") || !QFileInfo(path).isFile())
        return {};
    return path;
}

} // namespace

bool THtmlHelp::ShowHelp(const QString& fileName, const QString& topic) {
    return ShowHelp(fileName, topic, QCoreApplication::applicationDirPath(),
                    [](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

bool THtmlHelp::ShowHelp(const QString& fileName, const QString& topic, const QString& programDir,
                         const Opener& open) {
    const QString topicPath = fileInside(QDir(programDir).filePath(QStringLiteral("help")), topic);
    // A topic that exists but fails to open also falls through to the file.
    if (!topicPath.isEmpty() && open(QUrl::fromLocalFile(topicPath)))
        return true;
    const QString filePath = fileInside(programDir, fileName);
    return !filePath.isEmpty() && open(QUrl::fromLocalFile(filePath));
}
