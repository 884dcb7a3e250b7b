/*
 * Stamps each line and appends it, opening and closing the file every time, so no handle stays
 * open between lines.
 */
#include "ReplacerLog.h"

#include "platform/Gbk.h"

#include <QDateTime>
#include <QFile>

namespace replacer {

ReplacerLog::ReplacerLog(const QString& programFolder)
    : path_((programFolder.endsWith(u'/') ? programFolder : programFolder + u'/') +
            QStringLiteral("Replacer.log")) {}

void ReplacerLog::Write(const QString& line) {
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // The line end is spelled out because the file is not opened in text mode.
    const QString stamped = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) +
                            line + QStringLiteral("\r\n");
    file.write(gbk::encode(stamped));
}

} // namespace replacer
