#pragma once
// Whether a listed file must be downloaded. The decision itself is a pure function of the
// entry and what lies on disk, so that its table is tested without files; gatherFacts and
// applyDecision are its two sides that touch the disk.

#include "UpdateList.h"

#include <QString>
#include <optional>

namespace updrift {

enum class Decision {
    Refused,           // the name could leave the download or program folder: never written
    OtherEdition,      // another client edition's program
    AlreadyInstalled,  // the installed program carries the listed version
    AlreadyPrepared,   // the inflated file in the download folder carries it
    AlreadyDownloaded, // the ".Zzip" is complete in the download folder
    Download,
};

struct DiskFacts {
    std::optional<QString> installedVersion; // set when the installed file is a program file
    std::optional<QString> preparedVersion;  // set when the inflated file is a program file
    std::optional<qint64> zzipSize;          // set when the ".Zzip" exists
    bool throughLink = false;                // a folder or file of the name in the download folder is a link
};

Decision decideDownload(const TUpdate& entry, const QString& clientExe, const DiskFacts& facts);

// The text that follows the file name in the log line of a decision.
QString decisionLogText(Decision decision);

// A program file: an existing file that is a program (no extension) or a library (".so").
bool isProgramFile(const QString& path);

struct FolderLayout {
    QString appFolder;      // ends with "/"
    QString downloadFolder; // appFolder + "DownLoad/"
};

// What lies on disk for the entry (whose name passed ConfinedZzipName).
DiskFacts gatherFacts(const QString& confinedName, const FolderLayout& folders);

} // namespace updrift
