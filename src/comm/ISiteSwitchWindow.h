#pragma once
// What site switching and reconnection need from the main window beyond IMainWindowLink.
// The main window implements it. Every method is called on the GUI thread (the worker
// threads hand their calls over first).

#include <QString>

class ISiteSwitchWindow {
public:
    virtual ~ISiteSwitchWindow() = default;

    // Switches the reconnect timer on, without running its handler now (the switch has
    // queued the reconnection itself).
    virtual void EnableReconnectTimer() = 0;
    // The site now in use, in the site panel.
    virtual void ShowSiteName(const QString& siteName) = 0;
    // A link came back or the servers changed: the connect menu is built anew, every item
    // hidden (the menu opened without a link icon).
    virtual void RebuildConnectMenu() = 0;
    // The trade link is back: the shown data is queried again (the refresh button's action).
    virtual void RefreshShownData() = 0;
};
