/*
 * Wraps a system tray icon with a two-entry menu and turns clicks into signals. Showing the window
 * is held back while the screen is locked, and quitting until the user confirms; the receiver of
 * the signals does the actual work.
 */
#include "TrayIcon.h"

#include "CloseQuestion.h"

#include "foundation/uTranslation.h"

#include <QAction>
#include <QMenu>

TTrayIcon::TTrayIcon(const QIcon& icon, IsLocked isLocked, TrayAvailable available, QObject* parent)
    : QObject(parent), tray_(new QSystemTrayIcon(icon, this)), menu_(new QMenu), isLocked_(std::move(isLocked)),
      available_(std::move(available)) {
    // Add and HideOnMinimize call available_ without a test, so an empty one is replaced here.
    // isLocked_ may stay empty and then counts as unlocked.
    if (!available_)
        available_ = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    menu_->setObjectName(QStringLiteral("pmTrayPopMenu"));
    QAction* show = menu_->addAction(TranslateText(QStringLiteral("显示窗口"), kTransMsg));
    show->setObjectName(QStringLiteral("mniShowWindow"));
    connect(show, &QAction::triggered, this, &TTrayIcon::ShowWindowClick);
    QAction* quit = menu_->addAction(TranslateText(QStringLiteral("退出程序"), kTransMsg));
    quit->setObjectName(QStringLiteral("mniQuit"));
    connect(quit, &QAction::triggered, this, &TTrayIcon::QuitClick);
    tray_->setContextMenu(menu_);
    connect(tray_, &QSystemTrayIcon::activated, this, &TTrayIcon::OnActivated);
}

TTrayIcon::~TTrayIcon() {
    tray_->hide();
    // setContextMenu does not take ownership and the menu has no parent, so it is deleted by hand;
    // tray_ goes with its parent, this object.
    delete menu_;
}

void TTrayIcon::Add(const QString& toolTip) {
    tray_->setToolTip(toolTip);
    if (available_())
        tray_->show();
}

void TTrayIcon::Remove() {
    tray_->hide();
}

bool TTrayIcon::IsShown() const {
    return tray_->isVisible();
}

bool TTrayIcon::HideOnMinimize(bool miniToTray) const {
    // A tray alone is not enough: before Add or after Remove there is no icon to bring the window
    // back.
    return miniToTray && available_() && IsShown();
}

void TTrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        ShowWindowClick();
}

void TTrayIcon::ShowWindowClick() {
    if (isLocked_ && isLocked_())
        return;
    emit ShowWindowRequested();
}

void TTrayIcon::QuitClick() {
    if (TCloseQuestion().ConfirmQuit(caption_))
        emit QuitRequested();
}
