#pragma once
// A program folder with Client.ini and, optionally, the English fixture library under
// locales/, loaded as the translation setup. Freed (back to Chinese) on destruction.

#include "foundation/uTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class TranslationFolder {
public:
    // fixtureSubdir: "" for the 1.0.0.7 library, "v8" for the 1.0.0.8 one, "partial" for the
    // 1.0.0.7 one whose dictionary lacks "上海" and "买入".
    explicit TranslationFolder(int lType, bool withLibrary = true, const QString& fixtureSubdir = {}) {
        if (lType != 0) {
            QFile ini(dir.filePath("Client.ini"));
            if (ini.open(QIODevice::WriteOnly))
                ini.write("[Language]\r\nLType=" + QByteArray::number(lType) + "\r\n");
        }
        if (withLibrary) {
            QDir(dir.path()).mkpath("locales");
            QString source = QCoreApplication::applicationDirPath() + "/fixtures/translation/";
            if (!fixtureSubdir.isEmpty())
                source += fixtureSubdir + "/";
            QFile::copy(source + "Idiomat1033.so", dir.filePath("locales/Idiomat1033.so"));
        }
    }
    ~TranslationFolder() {
        FreeTranslationLibrary();
        LoadTranslationLibrary(TranslationSetup{QDir::tempPath() + "/no-such-program-folder", "Quillmark"});
    }

    bool load(const QString& programFileName = QStringLiteral("Quillmark"), int resetFrom = 8) {
        return LoadTranslationLibrary(TranslationSetup{dir.path(), programFileName, resetFrom});
    }
    QString iniPath() const { return dir.filePath("Client.ini"); }

    QTemporaryDir dir;
};
