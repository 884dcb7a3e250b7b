#pragma once
// The quick toolbar tlbFast beside the menu toolbar: one button for each of the window's most
// used menu entries, carrying the entry's own action so a button does what the entry does and
// is enabled exactly when the entry is. The cool bar (TCoolBar) places, shows and locks it.

class QMainWindow;
class QToolBar;
class TMainMenus;

class TQuickToolbar {
public:
    TQuickToolbar(QMainWindow& window, TMainMenus& menus);

    QToolBar* ToolBar() const { return toolBar_; }

private:
    QToolBar* toolBar_ = nullptr;
};
