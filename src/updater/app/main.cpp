// Updrift: started by the client with the client's program name as its one argument.

#include "UpdaterStartup.h"
#include "ufrmUpdater.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString appFolder = QCoreApplication::applicationDirPath() + u'/';
    const std::optional<updrift::StartupPlan> plan =
        updrift::PrepareStart(QCoreApplication::arguments().mid(1), appFolder);
    if (!plan)
        return 1;
    updrift::TfrmMain window(plan->appFolder, plan->clientExe, plan->settings);
    window.show();
    window.flow().Start();
    return app.exec();
}
