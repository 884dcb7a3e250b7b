// Updrift: started by the client with the client's program name as its one argument.

#include "UpdaterStartup.h"
#include "foundation/uTranslation.h"
#include "ufrmUpdater.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString appFolder = QCoreApplication::applicationDirPath() + u'/';
    // The updater falls back to Chinese from the library's fourth version part 7 on (the client
    // from 8), when its own file name names the client.
    LoadTranslationLibrary(TranslationSetup{QCoreApplication::applicationDirPath(),
                                            QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                                            7});
    const std::optional<updrift::StartupPlan> plan =
        updrift::PrepareStart(QCoreApplication::arguments().mid(1), appFolder);
    if (!plan)
        return 1;
    updrift::TfrmMain window(plan->appFolder, plan->clientExe, plan->settings);
    window.show();
    window.flow().Start();
    return app.exec();
}
