#pragma once
// Which names Replacer may install, and where: a file from DownLoad goes to the same
// relative place in the program folder, and nothing it does may reach outside that folder,
// whatever the name says or a link on the way leads to.

#include "FileOps.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace replacer {

// The names of our programs: a new file of one of these names gets an executable mode.
bool IsProgramName(const QString& fileName, const QString& clientExe);

// Why relativeName may not be installed, or nullopt when it may: an empty or absolute name,
// a "." or ".." part, a backslash or a control character.
std::optional<QString> RefusedName(const QString& relativeName);

// The client's program name as the updater passes it: one plain file name.
bool IsPlainFileName(const QString& name);

// Why the target of relativeName in programFolder (canonical, no final "/") would leave the
// folder, or nullopt when it stays inside: every folder on the way that exists must resolve
// to a folder inside programFolder, and the target must not be a folder.
std::optional<QString> TargetLeavesFolder(FileOps& ops, const QString& programFolder,
                                          const QString& relativeName);

} // namespace replacer
