#pragma once
// Small file helpers of the dialog tests: the dialogs keep GBK text files with CR LF.

#include "platform/Gbk.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace qmtest {

inline void writeGbkLines(const QString& path, const QStringList& lines) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    for (const QString& line : lines)
        f.write(gbk::encode(line) + "\r\n");
}

inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString readGbk(const QString& path) {
    return gbk::decode(readBytes(path));
}

} // namespace qmtest
