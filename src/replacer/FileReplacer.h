#pragma once
// Installs every file that the updater left in DownLoad into the program folder as one
// step: each file is first written beside its target, then the targets are swapped in by
// renames; the files they replace are kept until every new file is in place and are put
// back when any step fails. Only what was installed leaves DownLoad.

#include "FileOps.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace replacer {

struct InstallResult {
    enum class Outcome {
        Installed,   // every file is in place
        Nothing,     // DownLoad holds nothing to install
        Refused,     // a name or a link would leave the program folder: nothing was touched
        RolledBack,  // a step failed and the program folder is as it was
        NotRestored, // a step failed and some old files could not be put back (see notRestored)
    };
    Outcome outcome = Outcome::Nothing;
    QStringList installed;   // relative names
    QString error;           // what failed, in Chinese, with the system's reason
    QStringList notRestored; // "target <- the kept old copy" for each file not put back
};

class FileReplacer {
public:
    using Log = std::function<void(const QString&)>;

    // programFolder: where the program lives; clientExe: the client's program name.
    FileReplacer(FileOps& ops, QString programFolder, QString clientExe, Log log);

    InstallResult Install();

    // Beside each target while the install runs.
    static constexpr char16_t kNewSuffix[] = u".replacer-new";
    static constexpr char16_t kOldSuffix[] = u".replacer-old";

private:
    struct Item {
        QString name;   // relative to DownLoad and to the program folder
        QString source; // in DownLoad
        QString target;
        QString temp;   // beside the target
        QString backup; // beside the target, while the old file is kept
        bool hadTarget = false;
        mode_t mode = 0644;
        enum State { Planned, Written, BackedUp, Swapped } state = Planned;
    };

    // Every file of DownLoad to install, in a stable order; false (with result filled) when
    // one may not be installed.
    bool Plan(QList<Item>& items, InstallResult& result);
    bool WriteBeside(QList<Item>& items, InstallResult& result);
    bool SwapIn(QList<Item>& items, InstallResult& result);
    void RollBack(QList<Item>& items, InstallResult& result);
    void Finish(QList<Item>& items, InstallResult& result);
    bool EnsureFolder(const QString& folder, InstallResult& result);
    QString Reason(const QString& what, const QString& path, int error) const;

    FileOps& ops_;
    QString programFolder_; // canonical, no final "/"
    QString downloadFolder_;
    QString clientExe_;
    Log log_;
    QStringList createdFolders_;
};

} // namespace replacer
