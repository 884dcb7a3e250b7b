#include "StartupProgress.h"

#include "comm/WindowMessages.h"
#include "dialogs/ufrmWaitting2.h"

#include <QCoreApplication>

TStartupProgress::~TStartupProgress() {
    delete window_;
}

void TStartupProgress::Show() {
    // Owned by the application, not the main window: it shows while the main window is not
    // visible yet.
    if (!window_)
        window_ = new TfrmWaitting2(nullptr);
    window_->show();
    window_->repaint();
}

void TStartupProgress::Stage(int stage) {
    if (!window_)
        return;
    QCoreApplication::postEvent(window_, new WindowMessageEvent(WM_LOGIN_STEP, stage, stage));
    // Only this window's messages: the steps' own messages wait for the event loop.
    QCoreApplication::sendPostedEvents(window_, 0);
    window_->repaint();
}

void TStartupProgress::Close() {
    if (window_)
        window_->close();
}

TfrmWaitting2* TStartupProgress::Window() const {
    return window_;
}
