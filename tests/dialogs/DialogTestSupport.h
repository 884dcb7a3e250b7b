#pragma once
// Small file helpers of the dialog tests: the dialogs keep GBK text files with CR LF.

#include "foundation/ui/uTranslateForm.h"
#include "platform/Gbk.h"

#include <gtest/gtest.h>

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

// The form's texts all have rows in the key table and every text control has a name, so
// that a translation library translates the form whole.
inline void expectFullyTranslatable(QWidget* form) {
    EXPECT_EQ(MissingTranslationKeys(form, QStringLiteral("SQuillmark")).join(u'\n').toStdString(), "");
    EXPECT_EQ(UnnamedTextControls(form).join(u'\n').toStdString(), "");
}

} // namespace qmtest
