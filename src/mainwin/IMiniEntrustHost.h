#pragma once
// What the main window does for the compact order window: it steps aside while the compact
// window shows (hidden, its menu shortcuts removed so they do not fire behind the user's
// back), keeps the compact window's place, and follows its "窗体置顶" state. The main window
// implements it. GUI thread only.

#include <QPoint>

class QWidget;
class TfrmMiniEntrust;

class IMiniEntrustHost {
public:
    virtual ~IMiniEntrustHost() = default;

    // The compact window exists from this call on (window) and is gone after the call with
    // null: the main window routes the order-window answers to it and marks it in the
    // routing (TCommRouting::MiniEntrustExists) meanwhile.
    virtual void CompactWindowChanged(TfrmMiniEntrust* window) = 0;

    // The owner of the compact window; it must be showing for the window to open.
    virtual QWidget* MainWindow() = 0;
    // Removes the menu shortcuts of the main window's toolbar menus and actions, then hides it.
    virtual void StepAside() = 0;
    // Reloads the menu shortcuts from the account's menuhotkeycfg.xml, re-arranges the entry
    // panel (layout, field order, English widths), shows the main window and refreshes the
    // queries of the active trade page.
    virtual void StepBack() = 0;

    // The main window's "总在最前" menu state.
    virtual bool StayOnTop() const = 0;
    // Checks or unchecks the three "总在最前" menu items and makes the main window top-most
    // or not.
    virtual void SetStayOnTop(bool on) = 0;
    // Only the main window's top-most flag (its menu items unchanged).
    virtual void SetMainTopMost(bool on) = 0;

    // The stored place: x the left ([Position] MiniY), y the top (MiniX); (0, 0) when none.
    virtual QPoint StoredMiniPosition() const = 0;
    // Writes the top to [Position] MiniX and the left to MiniY, and keeps both in memory.
    virtual void StoreMiniPosition(int top, int left) = 0;

    // A minimise hides the compact window, leaving the tray icon to bring it back (the
    // MiniToTray preference, where the desktop has a tray).
    virtual bool MinimizeToTray() const { return false; }
};
