/*
 * Gets a version string out of a 64-bit little-endian ELF file by searching its note sections for
 * one owner name and note type. The file header is checked first, then each section header is read
 * in turn, and the bytes of a note section go to the note walker. The first match ends the search;
 * a file of another format and a file without the note both give nullopt.
 */
#include "VersionNote.h"

#include <QCoreApplication>
#include <QFile>
#include <cstring>
#include <elf.h>

namespace version_note {
namespace {

constexpr char kOwner[] = "Quillmark";
constexpr quint32 kTypeFileVersion = 1;

// Rounds up to a multiple of 4: 10 becomes 12, and 12 stays 12.
quint64 align4(quint64 n) { return (n + 3) & ~quint64(3); }

// Walks the notes of one SHT_NOTE section held in bytes.
std::optional<QString> findInNotes(const QByteArray& bytes) {
    quint64 pos = 0;
    const auto size = static_cast<quint64>(bytes.size());
    while (pos + 12 <= size) {
        quint32 namesz, descsz, type;
        std::memcpy(&namesz, bytes.constData() + pos, 4);
        std::memcpy(&descsz, bytes.constData() + pos + 4, 4);
        std::memcpy(&type, bytes.constData() + pos + 8, 4);
        // Name and description are each padded to 4 bytes: a 10-byte name takes 12, so its
        // description starts 24 bytes into the note. The 32-bit lengths are summed in 64 bits and
        // cannot wrap.
        const quint64 nameAt = pos + 12;
        const quint64 descAt = nameAt + align4(namesz);
        const quint64 next = descAt + align4(descsz);
        if (descAt > size || descAt + descsz > size)
            return std::nullopt;
        const QByteArray name(bytes.constData() + nameAt, namesz);
        // sizeof counts the closing NUL, so the stored name must include it to match.
        if (type == kTypeFileVersion && name == QByteArray(kOwner, sizeof kOwner)) {
            const char* desc = bytes.constData() + descAt;
            const void* nul = std::memchr(desc, 0, descsz);
            const qsizetype length = nul ? static_cast<const char*>(nul) - desc : descsz;
            return QString::fromLatin1(desc, length);
        }
        pos = next;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Elf64_Ehdr header{};
    if (file.read(reinterpret_cast<char*>(&header), sizeof header) != sizeof header)
        return std::nullopt;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr))
        return std::nullopt;
    const quint64 fileSize = static_cast<quint64>(file.size());
    for (quint16 i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section{};
        const quint64 at = header.e_shoff + quint64(i) * sizeof section;
        if (at + sizeof section > fileSize || !file.seek(static_cast<qint64>(at)) ||
            file.read(reinterpret_cast<char*>(&section), sizeof section) != sizeof section)
            return std::nullopt;
        // The size is tested first so that the subtraction cannot go below zero. A section
        // reaching past the end of the file is passed over, and the search goes on.
        if (section.sh_type != SHT_NOTE || section.sh_size > fileSize || section.sh_offset > fileSize - section.sh_size)
            continue;
        if (!file.seek(static_cast<qint64>(section.sh_offset)))
            return std::nullopt;
        if (auto found = findInNotes(file.read(static_cast<qint64>(section.sh_size))))
            return found;
    }
    return std::nullopt;
}

std::optional<QString> readOwn() { return read(QCoreApplication::applicationFilePath()); }

} // namespace version_note
