#include "uWidgetToolKit.h"

#include "foundation/uMenuHotkeyFile.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

bool takesTabFocus(QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(w->window());
}

// The next (or previous) control of the window in tab order.
QWidget* neighbour(QWidget* control, bool next) {
    QWidget* w = control;
    while (true) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == control)
            return nullptr;
        if (w->window() == control->window() && takesTabFocus(w))
            return w;
    }
}

// True when no control of the same parent comes before control in tab order.
bool firstOfParent(QWidget* control) {
    QWidget* parent = control->parentWidget();
    for (QWidget* w = control->previousInFocusChain(); w && w != control; w = w->previousInFocusChain()) {
        if (w == control->window())
            break;
        if (w->parentWidget() == parent && takesTabFocus(w))
            return false;
    }
    return true;
}

void moveFocus(QWidget* control, bool next) {
    if (QWidget* target = neighbour(control, next))
        target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void navigate(QWidget* control, int& key, Qt::KeyboardModifiers shift, int forwardKey, int backKey) {
    if (!control || (shift & (Qt::ShiftModifier | Qt::AltModifier)))
        return;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    auto* combo = qobject_cast<QComboBox*>(control);
    if (combo && combo->view() && combo->view()->isVisible())
        return; // the open list keeps its keys
    if (key == forwardKey || enter) {
        moveFocus(control, true);
    } else if (key == backKey) {
        if (firstOfParent(control)) {
            key = 0;
            return;
        }
        moveFocus(control, false);
    }
    if (combo && (key == forwardKey || key == backKey))
        key = 0;
}

} // namespace

void TWidgetToolKit::NavigateUpDown(QWidget* control, int& key, Qt::KeyboardModifiers shift) {
    navigate(control, key, shift, Qt::Key_Down, Qt::Key_Up);
}

void TWidgetToolKit::NavigateLeftRight(QWidget* control, int& key, Qt::KeyboardModifiers shift) {
    navigate(control, key, shift, Qt::Key_Right, Qt::Key_Left);
}

int TWidgetToolKit::FitComboDropDownWidth(QComboBox* comboBox) {
    if (!comboBox)
        return 0;
    int width = comboBox->width();
    const QFontMetrics metrics(comboBox->font());
    const bool scrolls = comboBox->count() > comboBox->maxVisibleItems() + 1;
    for (int i = 0; i < comboBox->count(); ++i) {
        const int itemWidth = metrics.horizontalAdvance(comboBox->itemText(i));
        if (scrolls && itemWidth > width - 25)
            width = itemWidth + 25;
        else if (!scrolls && itemWidth > width - 5)
            width = itemWidth + 8;
    }
    if (comboBox->view())
        comboBox->view()->setMinimumWidth(width);
    return width;
}

QList<QAction*> TWidgetToolKit::ToolBarMenuItems(QToolBar* toolBar) {
    QList<QAction*> items;
    if (!toolBar)
        return items;
    for (QAction* buttonAction : toolBar->actions()) {
        auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(buttonAction));
        QMenu* menu = button && button->menu() ? button->menu() : buttonAction->menu();
        if (!menu)
            continue;
        for (QAction* item : menu->actions()) {
            if (!item->isSeparator() && item->text() != u"-")
                items.append(item);
        }
    }
    return items;
}

void TWidgetToolKit::ClearMenuHotkeys(QToolBar* toolBar, const QList<QAction*>& actionList) {
    for (QAction* item : ToolBarMenuItems(toolBar))
        item->setShortcut(QKeySequence());
    for (QAction* action : actionList)
        action->setShortcut(QKeySequence());
}

void TWidgetToolKit::LoadMenuHotkeys(QToolBar* toolBar, const QList<QAction*>& actionList,
                                     const QString& fileName) {
    const std::optional<QList<MenuHotkey>> entries = ReadMenuHotkeyFile(fileName);
    if (!entries)
        return;
    for (QAction* item : ToolBarMenuItems(toolBar)) {
        const QKeySequence shortcut =
            QKeySequence::fromString(FindMenuHotkeys(*entries, item->text()), QKeySequence::PortableText);
        item->setShortcut(shortcut);
        for (QAction* action : actionList) {
            if (action->text() == item->text())
                action->setShortcut(shortcut);
        }
    }
}

bool TWidgetToolKit::SaveMenuHotkeys(QToolBar* toolBar, const QString& fileName) {
    QList<MenuHotkey> entries;
    for (QAction* item : ToolBarMenuItems(toolBar)) {
        if (!item->shortcut().isEmpty())
            entries.append({item->text(), item->shortcut().toString(QKeySequence::PortableText)});
    }
    return WriteMenuHotkeyFile(fileName, entries);
}
