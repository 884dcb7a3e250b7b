/*
 * Builds the day-log paths and record texts purely from the times and dates passed in, and appends
 * finished records to disk. No file stays open between calls: AppendRecord opens, writes and
 * closes each time. It alone changes files, and asks RotatedLogPath for a free name once the limit
 * is passed.
 */
#include "LogFiles.h"

#include "platform/Gbk.h"

#include <QFile>
#include <QFileInfo>

namespace log_files {
namespace {

QString twoDigits(int n) {
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QString dateText(const QDate& date) {
    return QString::number(date.year()).rightJustified(4, QLatin1Char('0')) + twoDigits(date.month()) +
           twoDigits(date.day());
}

// Nothing here creates the Log folder; while it is missing, AppendRecord cannot open the file and
// returns Failed.
QString logPath(const QString& folder, const char* stem, const QDate& date) {
    return folder + QStringLiteral("/Log/") + QLatin1String(stem) + dateText(date) + QStringLiteral(".log");
}

} // namespace

QString TimeText(const QTime& time) {
    return twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute()) + QLatin1Char(':') +
           twoDigits(time.second()) + QLatin1Char(' ') +
           QString::number(time.msec()).rightJustified(3, QLatin1Char('0'));
}

QString QueueTimeText(const QTime& time) {
    return TimeText(time) + QStringLiteral(" ->");
}

QString AppLogPath(const QString& programFolder, const QDate& date) {
    return logPath(programFolder, "App", date);
}

QString EntrustLogPath(const QString& accountFolder, const QDate& date) {
    return logPath(accountFolder, "MyEntrust", date);
}

QString MsgLogPath(const QString& accountFolder, const QDate& date) {
    return logPath(accountFolder, "MyMsg", date);
}

QByteArray AppLogRecord(const QTime& time, const QString& text) {
    return gbk::encode(TimeText(time) + QStringLiteral("->") + text);
}

QString MsgLogText(const QTime& time, const QString& text) {
    return QStringLiteral("消息接收时间：") + TimeText(time) + QStringLiteral("\r\n") + text +
           QStringLiteral("\r\n");
}

QString RotatedLogPath(const QString& path, const QDateTime& now) {
    // X.log rotated at 9:05:07 becomes X, yyyyMMdd, then _090507.log. A day log's own date stays
    // in the stem, so its rotated name carries two dates.
    const QString stem = path.endsWith(QStringLiteral(".log")) ? path.chopped(4) : path;
    const QString stamped = stem + dateText(now.date()) + QLatin1Char('_') + twoDigits(now.time().hour()) +
                            twoDigits(now.time().minute()) + twoDigits(now.time().second());
    QString candidate = stamped + QStringLiteral(".log");
    // Rotations within the same second share a stamp, and QFile::rename refuses an existing
    // target.
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = stamped + QLatin1Char('_') + QString::number(n) + QStringLiteral(".log");
    return candidate;
}

AppendResult AppendRecord(const QString& path, const QByteArray& record, qint64 rotateAbove,
                          const QDateTime& now) {
    QFile file(path);
    // Append mode creates a missing file and puts every write at the end.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return AppendResult::Failed;
    const qint64 sizeBefore = file.size();
    QByteArray bytes;
    bytes.reserve(record.size() + 2);
    // The separator leads the record in the same write, so the file never ends with one.
    if (sizeBefore > 0)
        bytes.append("\r\n", 2);
    bytes.append(record);
    const bool written = file.write(bytes) == bytes.size();
    // Closed before the rename below, because Windows may refuse to rename an open file.
    file.close();
    if (!written)
        return AppendResult::Failed;
    // With rotateAbove 100 and 60 bytes present, a 40-byte record stays; 41 bytes rotate the file,
    // new record included.
    if (sizeBefore + record.size() <= rotateAbove)
        return AppendResult::Written;
    return QFile::rename(path, RotatedLogPath(path, now)) ? AppendResult::WrittenAndRotated
                                                          : AppendResult::WrittenRotateFailed;
}

} // namespace log_files
