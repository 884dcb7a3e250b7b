#pragma once
// The update list: its records, the two formats it arrives in (update.txt from the web
// server, the "&"/"#" text of the update service) and the rules on its file names.

#include <QList>
#include <QString>
#include <optional>

namespace updrift {

struct TUpdate {
    QString FileName; // the ".Zzip" file's name below the download folder
    QString Ver;      // version of the inflated file
    QString Size;     // size of the ".Zzip" file in bytes, as listed
    QString Url;      // HTTP mode: where the ".Zzip" file is fetched; TCP mode: empty
    bool Ready = false;
};

inline constexpr int kMaxFileNameLength = 63;
inline constexpr int kMaxUrlLength = 255;

// update.txt: the block between the first "[update]" and "[/update]" with <FileCount> and
// numbered <FileNamei>, <Veri>, <Sizei>, <Urli> tags. nullopt for an empty block, a count
// that is no number or 0.
std::optional<QList<TUpdate>> ParseUpdateList(const QString& text);

// The update service's list: "name&version&size#" per entry; text after the last "#" is
// ignored, as are empty entries.
QList<TUpdate> ParseServiceList(const QString& text);

// The address of update.txt below the web server's base address.
QString MakeListUrl(const QString& baseUrl);

// The client program's name from the updater's argument (which may be a path).
QString ClientProgramName(const QString& clientExe);

// A client program of another edition: a listed program named like the client ("...quillmark")
// that is not the running client's own. Both compared in lower case.
bool IsOtherClientEdition(const QString& fileName, const QString& clientExe);

// The listed name as a relative path with "/" separators, or nullopt when it could leave the
// folder it is placed in (absolute, a drive, "..", control characters) or is no ".Zzip" file
// (its inflated name would be the file itself).
std::optional<QString> ConfinedZzipName(const QString& fileName);

// The name without its ".Zzip" suffix.
QString WithoutZzip(const QString& fileName);

// The listed size as a number of 0 or more; nullopt when it is none.
std::optional<qint64> ListedSize(const QString& size);

} // namespace updrift
