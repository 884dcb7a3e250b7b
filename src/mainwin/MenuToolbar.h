#pragma once
// The main menu as the window builds it: the entries with their names, captions and
// shortcuts as data; the menu toolbar whose buttons drop the menus down while every entry
// stays an action of the window, so its shortcut works without the menu open; and the one
// "总在最前" state that its three menu items show. GUI thread only.

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <span>

class QAction;
class QMenu;
class QToolBar;
class QWidget;

// The menu an entry belongs to; the window gives each its caption and order.
enum class TMenuGroup { System, Trade, Query, Quote, View, Help };

struct TMenuEntry {
    TMenuGroup Group;
    const char* Name;     // the item's component name (objectName)
    const char* Caption;  // translated as a message when the window is built
    const char* Shortcut; // portable key text; empty for none
    bool Checkable = false;
};

namespace MainMenu {
// The entries the main window's menus hold, in menu order within each group.
std::span<const TMenuEntry> Entries();
const TMenuEntry* Find(const QString& name);
} // namespace MainMenu

class TMenuToolbar {
public:
    TMenuToolbar() = delete;
    // BuildMenuToolbar: one drop-down button per menu on the toolbar (width 55, height 20);
    // each menu's actions are also added to window so that their shortcuts work while the
    // menus are closed. Returns the actions in order (the action list that the shortcut
    // editor and the lock screen change through the shortcut file).
    static QList<QAction*> Build(QWidget* window, QToolBar* toolBar, const QList<QMenu*>& menus);
    // Makes the action of an entry in menu (checkable where the entry is), translated.
    static QAction* AddEntry(QMenu* menu, const TMenuEntry& entry);
};

// "总在最前": mniOnTop, NOnTop and mniNOnTop show one state.
class TAlwaysOnTop : public QObject {
    Q_OBJECT
public:
    using Apply = std::function<void(bool onTop)>; // the window flag, TROperator.OnTop, plug-ins
    explicit TAlwaysOnTop(Apply apply, QObject* parent = nullptr);
    void AddItem(QAction* item);
    // mniOnTopClick: the new state is the opposite of the clicked item's check mark (the
    // main-menu item's without a sender).
    void Toggle(QAction* clicked = nullptr);
    void Set(bool onTop);
    bool State() const { return state_; }

private:
    Apply apply_;
    QList<QAction*> items_;
    bool state_ = false;
};
