// The trading client: one main window, made before anything else; it runs the login and
// everything after it. A start-up folder that cannot be made ends the program with its
// path on standard error and in a message box, and a non-zero exit code.

#include "ClientApplication.h"
#include "StartupReport.h"
#include "ufrmMain.h"

#include "foundation/ui/PromptService.h"

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    TClientApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TStartupReport::InstallIfWanted();
    std::unique_ptr<TfrmMain> window;
    try {
        window = std::make_unique<TfrmMain>();
    } catch (const TStartupError& e) {
        std::fprintf(stderr, "Quillmark: %s\n", e.what());
        PromptService::instance().error(e.Path(), QStringLiteral("系统提示"));
        return 1;
    }
    TfrmMain* main = window.get();
    app.SetExceptionLog([main](const QString& text) { main->WriteLog(0, text); });
    QObject::connect(main, &TfrmMain::destroyed, &app, [] { QCoreApplication::quit(); });
    if (!main->RunLogin())
        return 0;
    // Closing the main window ends the program.
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QCoreApplication::quit);
    app.setQuitOnLastWindowClosed(true);
    const int rc = app.exec();
    app.SetExceptionLog({});
    window.reset();
    return rc;
}
