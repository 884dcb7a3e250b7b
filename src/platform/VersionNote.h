#pragma once
// The four-part file version that every program and library of ours carries as an ELF
// note (owner "Quillmark", type 1, the version text). See cmake/version_note.c.in.

#include <QString>
#include <optional>

namespace version_note {

// The version text of the file's note; nullopt when the file is missing, is no ELF
// file or carries no such note. A note with an empty text gives an empty string.
std::optional<QString> read(const QString& path);

// The note of the running program.
std::optional<QString> readOwn();

} // namespace version_note
