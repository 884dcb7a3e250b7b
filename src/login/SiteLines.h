#pragma once
// The site lines of Client.ini [LoginServer] as the settings dialog and the speed test keep
// them: the "Server<i>" texts in order, an absent key read as an empty line, and the
// input rules of a site.

#include <QString>
#include <QStringList>
#include <optional>

class IniFile;

namespace site_lines {

// "Server1" .. "Server<Count>"; an absent key gives an empty line.
QStringList Read(const IniFile& clientIni);
// Deletes the keys of the stored count, then writes Count and the lines from Server1 on.
void Save(IniFile& clientIni, const QStringList& lines);

// Field n (from 0) between the semicolons; empty when missing.
QString Field(const QString& line, int n);
QString Join(const QString& name, const QString& address, const QString& port);

// Four dot-separated decimal numbers from 0 to 255 (split at the first three dots).
bool IsDottedQuad(const QString& text);
// A TCP port: decimal digits only, from 1 to 65535.
std::optional<int> ParsePort(const QString& text);

} // namespace site_lines
