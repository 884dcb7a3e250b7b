// The trading client: one main window, made before anything else; it runs the login and
// everything after it. A start-up folder that cannot be made ends the program with its
// path on standard error and in a message box, and a non-zero exit code.
//
// The program ends only through its own exit paths: the login dialog ending without a
// login, or the main window's close being accepted (the exit question, a refused unlock,
// the steps that end the program). Qt's rule "quit when the last window closes" stays off
// for the whole run: during the start-up and the screen lock there are moments without a
// visible window, and a message box without a visible parent closing is no reason to end.

#include "ClientApplication.h"
#include "ShutdownWatchdog.h"
#include "StartupReport.h"
#include "ufrmMain.h"

#include "foundation/ui/PromptService.h"

#include <cstdio>
#include <memory>

namespace {
// The shutdown steps wait for their own work for at most about ten seconds each way; past
// this the process ends all the same rather than linger without a window.
constexpr int kShutdownLimitMs = 30000;
} // namespace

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
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(main, &TfrmMain::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    const int rc = app.exec();
    StartShutdownWatchdog(kShutdownLimitMs, rc);
    app.SetExceptionLog({});
    window.reset();
    return rc;
}
