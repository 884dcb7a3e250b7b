/*
 * Settles the permission bits of an inflated file, copying those of the regular file it replaces
 * or, where there is none, deriving execute bits for an ELF file.
 */
#include "InflatedMode.h"

#include <QFile>
#include <sys/stat.h>

namespace updrift {

namespace {

bool isElf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral("\x7f"
                                                                               "ELF");
}

} // namespace

bool GiveInflatedMode(const QString& inflated, const QString& installed) {
    const QByteArray path = QFile::encodeName(inflated);
    struct stat own {};
    if (::stat(path.constData(), &own) != 0)
        return false;
    // A new ELF file at 0640 gains 0440 >> 2 = 0110 and ends as 0750.
    mode_t mode = own.st_mode & 0777;
    struct stat old {};
    if (::stat(QFile::encodeName(installed).constData(), &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 0777;
    else if (isElf(inflated))
        mode |= (mode & 0444) >> 2;
    return mode == (own.st_mode & 0777) || ::chmod(path.constData(), mode) == 0;
}

} // namespace updrift
