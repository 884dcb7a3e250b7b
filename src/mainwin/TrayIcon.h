#pragma once
// The tray icon of the logged-in client and its popup menu pmTrayPopMenu ("显示窗口",
// "退出程序"). Where the desktop has no tray, no icon shows and a minimised window keeps its
// task-bar entry: a window hidden to a tray that does not exist could never come back.

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>

class QMenu;

class TTrayIcon : public QObject {
    Q_OBJECT
public:
    using IsLocked = std::function<bool()>;
    using TrayAvailable = std::function<bool()>;

    // isLocked: the screen lock shows (then the window is not shown from the tray).
    // available: whether the desktop has a tray (QSystemTrayIcon's answer unless given).
    TTrayIcon(const QIcon& icon, IsLocked isLocked, TrayAvailable available = {}, QObject* parent = nullptr);
    ~TTrayIcon() override;

    // Shows the icon where a tray exists.
    void Add(const QString& toolTip);
    void Remove();
    bool IsShown() const;
    QMenu* Menu() const { return menu_; }
    // The operator record's Caption, for the exit question.
    void SetCaption(const QString& caption) { caption_ = caption; }

    // A minimise with MiniToTray: true when the window may hide and leave the tray icon only.
    bool HideOnMinimize(bool miniToTray) const;

    // Clicks on the icon: a left click or double click shows the window, unless locked.
    void OnActivated(QSystemTrayIcon::ActivationReason reason);
    // "显示窗口": the same, from the menu.
    void ShowWindowClick();
    // "退出程序": asks first; Yes ends the application.
    void QuitClick();

signals:
    void ShowWindowRequested();
    void QuitRequested();

private:
    QSystemTrayIcon* tray_;
    QMenu* menu_;
    IsLocked isLocked_;
    TrayAvailable available_;
    QString caption_;
};
