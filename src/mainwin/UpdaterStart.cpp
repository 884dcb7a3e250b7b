/*
 * Starts the updater detached, with the client's file name as its argument, unless one already
 * runs. The process check and the launch are replaceable callables with defaults. Start returns
 * false both for a running updater and for a failed launch, but only the failure shows a warning.
 */
#include "UpdaterStart.h"

#include "ProcessScan.h"

#include "foundation/ui/PromptService.h"

#include <QFileInfo>
#include <QProcess>

TUpdaterStart::TUpdaterStart(QString programFolder, QString clientFileName, StartProgram start, IsRunning running)
    : programFolder_(std::move(programFolder)), clientFileName_(std::move(clientFileName)), start_(std::move(start)),
      running_(std::move(running)) {
    if (!start_)
        start_ = [](const QString& program, const QStringList& arguments, const QString& workingDir) -> qint64 {
            qint64 pid = 0;
            // A failed start is turned into 0, which the test for a positive id in Start takes as
            // failure.
            return QProcess::startDetached(program, arguments, workingDir, &pid) ? pid : 0;
        };
    if (!running_)
        running_ = [](const QString& fileName) { return IsProcessRunning(fileName); };
}

bool TUpdaterStart::Start() {
    const QString name = QLatin1String(kUpdaterFileName);
    if (running_(name))
        return false;
    const QString program = programFolder_ + QLatin1Char('/') + name;
    if (start_(program, {clientFileName_}, programFolder_) > 0)
        return true;
    // isExecutable is false for a missing file and also for one without execute permission, so
    // both get the second text.
    PromptService::instance().warning(
        QFileInfo(program).isExecutable()
            ? QStringLiteral("升级程序%1启动失败！").arg(program)
            : QStringLiteral("找不到升级程序%1，无法在线升级！请重新安装客户端程序。").arg(program),
        QStringLiteral("操作提示"));
    return false;
}
