#pragma once
// The menu entries that change how orders are entered: the order-entry preferences
// ("委托参数") with their sound page, the quote-linked order defaults ("行情关联下单"), the
// quick contracts and products ("快捷合约", "快捷品种") and "清空委托数据". Each dialog runs
// only while the main window shows; after it the window's preferences, the order panel and
// the plug-ins take what changed. GUI thread only.

#include <QObject>
#include <QString>
#include <functional>

class QWidget;
class Sound;
class TClientComm;
class TConditionPlugins;
class TEntryPanel;
class TEntryPanelHost;
class TMainMenus;
class TPreferencesFile;
class TSoundManager;
struct TUserPreferences;

class TEntryPreferenceDialogs : public QObject {
public:
    struct Parts {
        QWidget& window;
        TClientComm& comm;
        TUserPreferences& preferences;
        TSoundManager& sounds;
        Sound& sound; // where the dialog's "播放" plays
        QString programFolder;
        std::function<QString()> accountFolder;
        std::function<TPreferencesFile*()> prefsFile; // null before the login's set-up
        std::function<TEntryPanel*()> panel;
        std::function<TEntryPanelHost*()> panelHost;
        std::function<TConditionPlugins*()> plugins;
        // The window applies the preferences it was reloaded with to what it owns (sounds,
        // lock, grids, captions, the panel's place); the panel has its field order already.
        std::function<void()> applyPreferences;
        // The module plug-ins' part, each may be empty: the settings changed (-2003); a
        // quick-code list changed (-2025, products or contracts); "清空委托数据" with general
        // ordering on, which refreshes the first module (-2002) instead of the panel.
        std::function<void()> settingsChangedToModules;
        std::function<void(bool products)> shortcutsChangedToModules;
        std::function<void()> refreshModules;
    };
    TEntryPreferenceDialogs(Parts parts, QObject* parent = nullptr);

    // Binds NEntrustConfig, NPriceLink, NQuickCode, NQuickModel and mnuEntrust8.
    void Bind(TMainMenus& menus);

    void NEntrustConfigClick();
    void NPriceLinkClick();
    void NQuickCodeClick(bool products);
    void ClearEntrustData();

private:
    // The dialogs open only over the shown window of a logged-in account.
    bool canOpen() const;
    bool onTop() const;

    Parts parts_;
};
