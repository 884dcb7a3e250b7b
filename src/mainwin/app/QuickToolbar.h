#pragma once
// The quick toolbar tlbFast beside the menu toolbar: one button for each of the window's most
// used menu entries, carrying the entry's own action so a button does what the entry does and
// is enabled exactly when the entry is. The window's top toolbar area stands for the cool bar.

class QMainWindow;
class QToolBar;
class TMainMenus;

class TQuickToolbar {
public:
    TQuickToolbar(QMainWindow& window, TMainMenus& menus);

    QToolBar* ToolBar() const { return toolBar_; }
    void Show(bool shown);
    // A locked toolbar cannot be dragged to another place or row.
    void Lock(bool locked);

private:
    QToolBar* toolBar_ = nullptr;
};
