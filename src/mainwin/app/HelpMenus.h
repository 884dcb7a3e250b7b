#pragma once
// The help menu of the main window: "使用说明" opens help.chm of the program folder,
// "个性化链接" the user's links (only when CommonLink.csv lies beside the program), "关于"
// the about box, "在线升级" the updater. The dialogs open only while the main window shows.

#include <QString>
#include <functional>

class QUrl;
class QWidget;
class TMainMenus;

class THelpMenus {
public:
    using UrlOpener = std::function<bool(const QUrl&)>;
    struct Parts {
        QWidget& owner; // the main window
        QString programFolder;
        QString programPath;
        std::function<bool()> onTop; // "总在最前" is ticked
        UrlOpener openUrl;           // the desktop's viewer unless tests give another
        std::function<void()> startUpdater;
    };
    explicit THelpMenus(Parts parts);

    void Bind(TMainMenus& menus);

    // NHelpClick: false when there is no help file beside the program.
    bool NHelpClick();
    // The notes of a new version, "html/版本特征.htm" of the help; false when there are none.
    bool ShowVersionNotes();
    void mniNPersonLinkClick();
    void mniNAboutClick();

private:
    Parts parts_;
};
