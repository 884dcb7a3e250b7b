#pragma once
// The window's menu toolbar and its actions, built once from the menu entries. Every concern
// of the window binds the entries it answers; an entry nobody answers stays disabled, so a
// trader never clicks an item that does nothing. GUI thread only.

#include "mainwin/MenuToolbar.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

class TMainMenus : public QObject {
    Q_OBJECT
public:
    // Builds tlbMenu at the top of window with one drop-down menu per group.
    explicit TMainMenus(QMainWindow& window);

    // Makes handler the answer of the entry and enables it; a second binding replaces the
    // first. Throws std::logic_error for a name that is not an entry.
    void Bind(const QString& name, std::function<void()> handler);
    // The entry's action; null for a name that is not an entry.
    QAction* Action(const QString& name) const;
    QMenu* Menu(TMenuGroup group) const;
    QToolBar* ToolBar() const { return toolBar_; }
    // Every entry's action in menu order (the shortcut file and the lock screen change them).
    const QList<QAction*>& Actions() const { return actions_; }
    // The entries nobody answers.
    QStringList Unbound() const;
    // While the screen is locked no key reaches a menu item: the shortcuts are taken off and
    // given back as they were.
    void SuspendShortcuts();
    void RestoreShortcuts();

private:
    QToolBar* toolBar_ = nullptr;
    QHash<int, QMenu*> menus_;
    QHash<QString, QAction*> byName_;
    QHash<QString, QMetaObject::Connection> bindings_;
    QList<QAction*> actions_;
    QHash<QAction*, QKeySequence> suspended_;
};
