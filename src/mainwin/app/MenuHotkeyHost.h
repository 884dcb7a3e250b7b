#pragma once
// The menu shortcuts of the account: "菜单快捷键设置" opens the shortcut editor on the menu
// toolbar and its actions and, however it closes, writes every shortcut to the account's
// menuhotkeycfg.xml; after login (and after the screen lock) the shortcuts are taken from
// that file again.

#include <QString>
#include <functional>

class QWidget;
class TMainMenus;

class TMenuHotkeyHost {
public:
    struct Parts {
        QWidget& owner; // the main window
        TMainMenus& menus;
        std::function<QString()> accountFolder;
        std::function<bool()> onTop;
    };
    explicit TMenuHotkeyHost(Parts parts);

    void Bind();

    QString FilePath() const;
    // mniNMenuHotKeyClick: only while the main window shows.
    void EditShortcuts();
    // The shortcuts of the file on the menus and actions; nothing without the file.
    void LoadShortcuts();

private:
    Parts parts_;
};
