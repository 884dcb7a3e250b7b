/*
 * Creates one menu per group, puts an action for each menu entry into its group's menu and hands
 * the menus to the toolbar builder. The actions start disabled; Bind looks one up by name,
 * connects its handler and enables it. A map of connections holds the current binding of each
 * name, which lets Bind replace one and Unbound find the entries without one. SuspendShortcuts and
 * RestoreShortcuts work as a pair over a second map of the keys taken off.
 */
#include "MainMenus.h"

#include "foundation/uTranslation.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <stdexcept>

namespace {

struct TGroupCaption {
    TMenuGroup Group;
    const char* Name;
    const char* Caption;
};

// The order here is the order in which the menus reach the toolbar builder.
constexpr TGroupCaption kGroups[] = {
    {TMenuGroup::System, "mnuSystem", "系统"}, {TMenuGroup::Trade, "mnuTrade", "交易"},
    {TMenuGroup::Query, "mnuQuery", "查询"},   {TMenuGroup::Quote, "mnuQuote", "行情"},
    {TMenuGroup::View, "mnuView", "视图"},     {TMenuGroup::Help, "mnuHelp", "帮助"},
};

} // namespace

TMainMenus::TMainMenus(QMainWindow& window) : QObject(&window) {
    toolBar_ = new QToolBar(&window);
    toolBar_->setObjectName(QStringLiteral("tlbMenu"));
    toolBar_->setMovable(false);
    window.addToolBar(Qt::TopToolBarArea, toolBar_);

    QList<QMenu*> menus;
    for (const TGroupCaption& g : kGroups) {
        auto* menu = new QMenu(TranslateText(QString::fromUtf8(g.Caption), kTransMsg), &window);
        menu->setObjectName(QString::fromLatin1(g.Name));
        menus_.insert(int(g.Group), menu);
        menus.append(menu);
    }
    for (const TMenuEntry& entry : MainMenu::Entries()) {
        QAction* action = TMenuToolbar::AddEntry(menus_.value(int(entry.Group)), entry);
        action->setEnabled(false);
        byName_.insert(action->objectName(), action);
    }
    actions_ = TMenuToolbar::Build(&window, toolBar_, menus);
}

void TMainMenus::Bind(const QString& name, std::function<void()> handler) {
    QAction* action = byName_.value(name);
    if (!action)
        throw std::logic_error("no menu entry " + name.toStdString());
    // take also removes the old connection from the map; for a first binding it returns an invalid
    // one, which tests false.
    if (const auto old = bindings_.take(name))
        disconnect(old);
    bindings_.insert(name, connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); }));
    action->setEnabled(true);
}

QAction* TMainMenus::Action(const QString& name) const {
    return byName_.value(name);
}

QMenu* TMainMenus::Menu(TMenuGroup group) const {
    return menus_.value(int(group));
}

QStringList TMainMenus::Unbound() const {
    QStringList out;
    for (const TMenuEntry& entry : MainMenu::Entries())
        if (!bindings_.contains(QString::fromLatin1(entry.Name)))
            out << QString::fromLatin1(entry.Name);
    return out;
}

void TMainMenus::SuspendShortcuts() {
    for (QAction* action : actions_) {
        // Skipping an action already held keeps a second suspend from replacing its saved keys
        // with the empty sequence.
        if (action->shortcut().isEmpty() || suspended_.contains(action))
            continue;
        suspended_.insert(action, action->shortcut());
        action->setShortcut(QKeySequence());
    }
}

void TMainMenus::RestoreShortcuts() {
    for (auto it = suspended_.cbegin(); it != suspended_.cend(); ++it)
        it.key()->setShortcut(it.value());
    suspended_.clear();
}
