#pragma once
// The updater's start: its one argument, the download folder and the update settings of
// the client's Client.ini. Each failure is told to the user before the program ends.

#include "UpdaterFlow.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace updrift {

struct StartupPlan {
    QString appFolder; // ends with "/"
    QString clientExe;
    UpdaterSettings settings;
};

// arguments without the program's own name. nullopt: the program ends.
std::optional<StartupPlan> PrepareStart(const QStringList& arguments, const QString& appFolder);

// Reads section "在线升级" of appFolder/Client.ini; nullopt when the file is missing.
std::optional<UpdaterSettings> LoadConfig(const QString& appFolder);

} // namespace updrift
