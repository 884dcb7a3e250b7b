#pragma once
// The widget helpers of the toolkit: focus movement by Enter and the arrow keys, the width of
// a combo box's drop-down list, and the menu shortcuts of a tool bar's drop-down menus.
// Menu items are the first-level actions of the QToolButton menus of a QToolBar.

#include <QList>
#include <QString>
#include <Qt>

class QAction;
class QComboBox;
class QToolBar;
class QWidget;

class TWidgetToolKit {
public:
    TWidgetToolKit() = delete;

    // Key-down handling: Down or Enter moves the focus to the next control, Up to the previous
    // one unless the control is the first of its parent; a closed combo box also clears Up and
    // Down (key := 0); an open one keeps all keys. Nothing with Shift or Alt held.
    static void NavigateUpDown(QWidget* control, int& key, Qt::KeyboardModifiers shift);
    // The same with Right for Down and Left for Up.
    static void NavigateLeftRight(QWidget* control, int& key, Qt::KeyboardModifiers shift);

    // Widens the drop-down list to its widest item; answers the width set.
    static int FitComboDropDownWidth(QComboBox* comboBox);

    static QList<QAction*> ToolBarMenuItems(QToolBar* toolBar); // separators excepted
    static void ClearMenuHotkeys(QToolBar* toolBar, const QList<QAction*>& actionList);
    // Nothing when the file is missing or its root is another element.
    static void LoadMenuHotkeys(QToolBar* toolBar, const QList<QAction*>& actionList,
                                const QString& fileName);
    static bool SaveMenuHotkeys(QToolBar* toolBar, const QString& fileName);
};
