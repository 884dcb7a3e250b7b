#pragma once
// Starting the online updater: from the update menu, after the site refused the version and
// the user agreed, and from the post-login version check. Never a second updater while one
// runs.

#include <QString>
#include <QStringList>
#include <functional>

class TUpdaterStart {
public:
    static constexpr const char* kUpdaterFileName = "Updrift";

    // Starts a program detached in a working folder; gives its process id, or 0 on failure.
    using StartProgram =
        std::function<qint64(const QString& program, const QStringList& arguments, const QString& workingDir)>;
    using IsRunning = std::function<bool(const QString& fileName)>;

    // programFolder holds Updrift; clientFileName is the client's own file name (no folder).
    TUpdaterStart(QString programFolder, QString clientFileName, StartProgram start = {}, IsRunning running = {});

    // NUpdateClick: true when the updater was started now. The start returns once the
    // updater's program runs, so a second click finds it. An updater that is missing from
    // the program folder, or cannot be started, is said so in a warning box: the trader
    // asked for an update and must not be left waiting for nothing.
    bool Start();

private:
    QString programFolder_;
    QString clientFileName_;
    StartProgram start_;
    IsRunning running_;
};
