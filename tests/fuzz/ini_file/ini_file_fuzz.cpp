// Reads an arbitrary INI file, writes one key and checks that every setting read before the
// write is still there after it: a write must never drop what the reader did not understand.
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath("Client.ini");
    QFile::remove(path);
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return 0;
        out.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QStringList before;
    {
        IniFile ini(path);
        // A header without its "]" runs on to the next "]", over line ends: such a section has
        // no name that a reader could ask for, and its name cannot be written back as read.
        for (const QString& section : ini.readSections())
            if (!section.contains(u'\n') && !section.contains(u'\r'))
                for (const QString& line : ini.readSectionValues(section))
                    before << section + u'\n' + line;
        (void)ini.readInteger(QStringLiteral("Language"), QStringLiteral("LType"), 2052);
        (void)ini.readFloat(QStringLiteral("Param"), QStringLiteral("x"), 0);
        if (!ini.writeString(QStringLiteral("FuzzWritten"), QStringLiteral("k"), QStringLiteral("v")))
            return 0;
    }
    IniFile again(path);
    for (const QString& entry : before) {
        const QString section = entry.section(u'\n', 0, 0);
        const QString line = entry.section(u'\n', 1);
        if (line.contains(u'\n') || line.contains(u'\r'))
            continue;
        if (!again.readSectionValues(section).contains(line))
            std::abort();
    }
    return 0;
}
