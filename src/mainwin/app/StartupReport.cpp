/*
 * An application-wide event filter prints one line at the first Show event of the object named
 * frmLogin, then retires.
 */
#include "StartupReport.h"

#include <QCoreApplication>
#include <QEvent>
#include <cstdio>

void TStartupReport::InstallIfWanted() {
    if (qEnvironmentVariableIsEmpty("QM_REPORT_STARTUP"))
        return;
    qApp->installEventFilter(new TStartupReport);
}

bool TStartupReport::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("frmLogin")) {
        std::fputs("login dialog shown\n", stdout);
        std::fflush(stdout);
        qApp->removeEventFilter(this);
        // Deferred because the object is still inside its own eventFilter.
        deleteLater();
    }
    return false;
}
