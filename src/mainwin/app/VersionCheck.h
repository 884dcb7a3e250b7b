#pragma once
// Whether the client and its components are as new as the site says, and what the site's
// update mode asks of the client when they are not. Pure: files and versions come in.

#include <QString>
#include <functional>

enum class TUpdateAction {
    None,         // current, or a mode we do not know
    Inform,       // mode 0: tell the user to update from the help menu
    AskAndStart,  // mode 1: ask, start the updater unless the answer is No
    ForceAndQuit, // mode 2: warn, start the updater and end the client
};

namespace version_check {

// The newest version is field 3 of the server's version information, counting the update
// mode in front as field 0 ("mode;;;1.0.2.0").
QString NewestVersion(const QString& serverVersionInfo);
// Only the third and fourth numbers count; non-numbers count as 0.
bool ClientIsCurrent(const QString& clientVersion, const QString& newestVersion);
// fileVersion(name) gives the version of a file beside the program, or an empty text when
// the file is missing. Entries are "file&version" separated by "|".
bool ComponentsOutdated(const QString& componentVersions, const std::function<QString(const QString&)>& fileVersion);
// What the update mode asks for when an update is due.
TUpdateAction ActionFor(const QString& updateMode);

} // namespace version_check
