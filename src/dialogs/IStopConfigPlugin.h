#pragma once
// A plug-in that shows its stop-loss settings on the order-entry preferences' page
// "止损/盈设置": the condition-order plug-in or the server-side stop plug-in. The plug-in host
// implements it for each; calls run on the GUI thread.

#include <optional>

class QWidget;

class IStopConfigPlugin {
public:
    virtual ~IStopConfigPlugin() = default;
    // Loaded and started.
    virtual bool IsActive() const = 0;
    // Puts the plug-in's settings panel (panel index 1) on host.
    virtual void PlaceSettingsPanel(QWidget* host) = 0;
    // Calls the plug-in's settings function, with no input or with an input whose first
    // member is firstMember (0: the panel was resized; 8, 9: the page was opened).
    virtual void CallSettingsFunction(int function, std::optional<int> firstMember) = 0;
};
