#include "UpdaterStart.h"

#include "ProcessScan.h"

#include <QProcess>

TUpdaterStart::TUpdaterStart(QString programFolder, QString clientFileName, StartProgram start, IsRunning running)
    : programFolder_(std::move(programFolder)), clientFileName_(std::move(clientFileName)), start_(std::move(start)),
      running_(std::move(running)) {
    if (!start_)
        start_ = [](const QString& program, const QStringList& arguments, const QString& workingDir) -> qint64 {
            qint64 pid = 0;
            return QProcess::startDetached(program, arguments, workingDir, &pid) ? pid : 0;
        };
    if (!running_)
        running_ = [](const QString& fileName) { return IsProcessRunning(fileName); };
}

bool TUpdaterStart::Start() {
    const QString name = QLatin1String(kUpdaterFileName);
    if (running_(name))
        return false;
    return start_(programFolder_ + QLatin1Char('/') + name, {clientFileName_}, programFolder_) > 0;
}
