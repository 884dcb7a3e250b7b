#include "ScreenLock.h"

#include "ufrmLock.h"

#include "foundation/ui/DialogRunner.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

void TTopLevelWindows::HideForLock() {
    hidden_.clear();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Windows and dialogs only: a tooltip or an open popup closes by itself and must not
        // come back after the unlock.
        // A window that bypasses the window manager is none of the trader's windows: the tray
        // icon is drawn in one, and it must stay while the screen is locked.
        const Qt::WindowType type = w->windowType();
        const bool window = (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool) &&
                            !w->windowFlags().testFlag(Qt::BypassWindowManagerHint);
        if (w->isVisible() && window) {
            hidden_.append(w);
            w->hide();
        }
    }
}

void TTopLevelWindows::RestoreAfterLock() {
    for (const QPointer<QWidget>& w : hidden_) {
        if (w)
            w->show();
    }
    hidden_.clear();
}

TScreenLock::TScreenLock(IClientWindows& windows, std::function<QString()> passwordDigest, QObject* parent)
    : QObject(parent), windows_(windows), passwordDigest_(std::move(passwordDigest)) {}

void TScreenLock::RequestLock() {
    if (locked_ || requested_)
        return;
    requested_ = true;
    QTimer::singleShot(0, this, [this] {
        requested_ = false;
        LockNow();
    });
}

bool TScreenLock::LockNow() {
    if (locked_)
        return true;
    locked_ = true;
    windows_.HideForLock();
    TfrmLock lock(passwordDigest_ ? passwordDigest_() : QString());
    const bool unlocked = DialogRunner::instance().run(lock) == QDialog::Accepted;
    locked_ = false;
    if (unlocked) {
        windows_.RestoreAfterLock();
        emit Unlocked();
    } else {
        emit EndRequested();
    }
    return unlocked;
}
