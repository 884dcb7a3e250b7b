#pragma once
// For the demo's check and the start-up benchmark: when QM_REPORT_STARTUP is set, the
// client prints "login dialog shown" on standard output the moment the login dialog first
// shows, so a script or a benchmark can see how far the start got without a display.

#include <QObject>

class TStartupReport : public QObject {
public:
    // Installs itself on the application when the variable is set; otherwise does nothing.
    static void InstallIfWanted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
