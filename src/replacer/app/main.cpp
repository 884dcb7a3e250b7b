// Replacer: started by Updrift from the program folder with the client's program name as
// its one argument, once the files of an update wait in DownLoad.

#include "ClientWait.h"
#include "FileOps.h"
#include "ReplacerLog.h"
#include "ReplacerRun.h"
#include "foundation/uTranslation.h"
#include "foundation/ui/PromptService.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <memory>

namespace {

// A message box needs a screen someone looks at; without one the log and the terminal say it.
bool hasDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "offscreen" || platform == "minimal")
        return false;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv) {
    const bool display = hasDisplay();
    std::unique_ptr<QCoreApplication> app;
    if (display)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    // Its own folder, not the working folder: run by hand from elsewhere it still installs
    // into the program folder it belongs to.
    const QString folder = QCoreApplication::applicationDirPath() + u'/';
    LoadTranslationLibrary(TranslationSetup{QCoreApplication::applicationDirPath(),
                                            QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                                            7});

    replacer::ReplacerLog log(folder);
    replacer::PosixFileOps ops;
    replacer::ReplacerEnvironment env;
    env.programFolder = folder;
    env.arguments = QCoreApplication::arguments().mid(1);
    env.ops = &ops;
    env.isRunning = [](const QString& program) { return replacer::IsProgramRunning(program); };
    env.sleep = [](int ms) { QThread::msleep(ulong(ms)); };
    env.launch = [](const QString& program, const QStringList& arguments, const QString& workFolder) {
        return QProcess::startDetached(program, arguments, workFolder);
    };
    env.log = [&log](const QString& line) {
        log.Write(line);
        std::fprintf(stderr, "Replacer: %s\n", line.toLocal8Bit().constData());
    };
    env.tell = [display](const QString& text, bool error) {
        if (!display)
            return;
        if (error)
            PromptService::instance().error(text, QStringLiteral("在线升级"));
        else
            PromptService::instance().information(text, QStringLiteral("在线升级"));
    };
    return replacer::RunReplacer(env);
}
