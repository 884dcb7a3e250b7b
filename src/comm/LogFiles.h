#pragma once
// The three day logs: file names, record formats, and appending with rotation.
// A log file is a sequence of records separated by CR LF, with no trailing separator.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace log_files {

// "HH:MM:SS ZZZ" (milliseconds in three digits).
QString TimeText(const QTime& time);
// "HH:MM:SS ZZZ ->": the receive time of a queued item, put in front of return texts.
QString QueueTimeText(const QTime& time);

// folder + "/Log/App" + yyyyMMdd + ".log" (folder: the program's folder).
QString AppLogPath(const QString& programFolder, const QDate& date);
// folder + "/Log/MyEntrust" + yyyyMMdd + ".log" (folder: the account's folder).
QString EntrustLogPath(const QString& accountFolder, const QDate& date);
// folder + "/Log/MyMsg" + yyyyMMdd + ".log".
QString MsgLogPath(const QString& accountFolder, const QDate& date);

// An application-log line: "HH:MM:SS ZZZ->" + text, in GBK.
QByteArray AppLogRecord(const QTime& time, const QString& text);
// The clear text of a message-log record, before scrambling:
// "消息接收时间：" + "HH:MM:SS ZZZ" + CR LF + text + CR LF.
QString MsgLogText(const QTime& time, const QString& text);

// The name a full log file is renamed to: ".log" replaced by yyyyMMdd_hhmmss + ".log";
// when that file exists, "_1", "_2", ... is added before ".log", so no earlier rotated
// file is ever replaced.
QString RotatedLogPath(const QString& path, const QDateTime& now);

enum class AppendResult { Written, WrittenAndRotated, WrittenRotateFailed, Failed };

// Appends one record (CR LF first when the file is not empty), creating the file when
// missing. When the size before the record plus the record's length exceeds rotateAbove
// (the separator not counted), the file is renamed to RotatedLogPath, so the next record
// starts a new file under the old name. A file that cannot be opened loses this record
// only.
AppendResult AppendRecord(const QString& path, const QByteArray& record, qint64 rotateAbove,
                          const QDateTime& now);

} // namespace log_files
