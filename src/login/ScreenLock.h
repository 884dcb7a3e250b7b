#pragma once
// Locking the screen, by the menu item "锁屏" or after the idle time. The lock dialog is run
// from a queued call, never inside the task that asked for it: the system timer that
// triggers the automatic lock keeps its clock, time-outs and notices running while the lock
// shows. While locked, every other top-level window of the client is hidden.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

// "The client's other windows" as the lock sees them.
class IClientWindows {
public:
    virtual ~IClientWindows() = default;
    // Before the lock shows: menu shortcuts removed, every window of the client hidden.
    virtual void HideForLock() = 0;
    // After a successful unlock: windows and shortcuts as they were.
    virtual void RestoreAfterLock() = 0;
};

// Hides every visible top-level widget of the application and shows the same ones again.
// The main window uses it inside its own IClientWindows, around the shortcuts.
class TTopLevelWindows : public IClientWindows {
public:
    void HideForLock() override;
    void RestoreAfterLock() override;

private:
    QList<QPointer<QWidget>> hidden_;
};

class TScreenLock : public QObject {
    Q_OBJECT
public:
    // passwordDigest gives LockDigestOf(the login password) when a lock opens.
    TScreenLock(IClientWindows& windows, std::function<QString()> passwordDigest, QObject* parent = nullptr);

    // Opens the lock from the event loop, after the calling task has returned. Several
    // requests before it opens, or while it shows, give one lock.
    void RequestLock();
    // Runs the lock now (through the dialog runner). True when unlocked; false when the
    // user ended the program from it (the caller closes the main window). Nothing happens
    // (true) while a lock is already showing.
    bool LockNow();
    bool IsLocked() const { return locked_; }

signals:
    void Unlocked();
    // The lock ended without the password: the program must end.
    void EndRequested();

private:
    IClientWindows& windows_;
    std::function<QString()> passwordDigest_;
    bool locked_ = false;
    bool requested_ = false;
};
