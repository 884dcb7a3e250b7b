#pragma once
// The stop-loss settings of the active condition plug-in (the condition-order plug-in before
// the server-side stop plug-in) on the order-entry preferences' page "止损/盈设置". The main
// window implements it over the plug-in host (TConditionPlugins::SettingsDialogOpened and
// SettingsPageShown); calls run on the GUI thread.

class QWidget;

class IStopConfigPage {
public:
    virtual ~IStopConfigPage() = default;
    // The dialog opens: the active plug-in puts its settings panel (panel index 1) on host and
    // is told its page is open. Null when no plug-in is active: the page stays hidden.
    virtual QWidget* SettingsDialogOpened(QWidget* host) = 0;
    // The user switched to the page.
    virtual void SettingsPageShown() = 0;
    // The panel was resized while the page is visible (function 0, first member 1).
    virtual void SettingsPanelResized() = 0;
};
