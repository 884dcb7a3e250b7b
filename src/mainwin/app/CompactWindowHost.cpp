/*
 * Stands between the main window and the compact order window. Opening goes from the menu item to
 * TfrmMiniEntrust::Run, which gets this object as its host, and CompactWindowChanged records the
 * window that is open. That record gates the quotes, the tray restore and a second opening.
 * StepAside and StepBack belong together, as the shortcuts suspended by one are restored by the
 * other.
 */
#include "CompactWindowHost.h"

#include "ClientComm.h"
#include "EntryPanelHost.h"
#include "MainMenus.h"

#include "foundation/ui/uWidgetToolKit.h"
#include "mainwin/EntryPanel.h"
#include "mainwin/UserPreferences.h"
#include "mainwin/ufrmMiniEntrust.h"

#include <QAction>
#include <QDir>
#include <QMainWindow>
#include <QToolBar>

TCompactWindowHost::TCompactWindowHost(Parts parts) : parts_(std::move(parts)) {}

void TCompactWindowHost::BindMenus() {
    parts_.menus.Bind(QStringLiteral("mniMiniEntrust"), [this] { mniMiniEntrustClick(); });
}

// Despite the names, the first value is the top and the second the left, matching
// StoreMiniPosition.
void TCompactWindowHost::LoadPosition(int miniX, int miniY) {
    miniX_ = miniX;
    miniY_ = miniY;
}

void TCompactWindowHost::mniMiniEntrustClick() {
    TEntryPanel* panel = parts_.panel();
    TEntryPanelHost* host = parts_.panelHost();
    // A second window would take answers meant for the first.
    if (!panel || !host || window_)
        return;
    TfrmMiniEntrust::Run(*panel, *host, *this);
}

// A null window means none is open: the routing flag drops and the panel host loses the answer
// sink, so neither keeps pointing at a window that is gone.
void TCompactWindowHost::CompactWindowChanged(TfrmMiniEntrust* window) {
    window_ = window;
    parts_.comm.routing.MiniEntrustExists = window != nullptr;
    if (TEntryPanelHost* host = parts_.panelHost())
        host->SetOtherOrderWindows(window ? &window->AnswerSink() : nullptr);
}

void TCompactWindowHost::HandOverQuote(const THqRecord& quote) {
    if (!window_)
        return;
    window_->Panel().FollowMarketPrice(quote);
    window_->Panel().UpdateBidAskLabels(quote);
}

QWidget* TCompactWindowHost::MainWindow() {
    return &parts_.window;
}

void TCompactWindowHost::StepAside() {
    // Hidden, the main window must not answer its keys behind the user's back.
    parts_.menus.SuspendShortcuts();
    parts_.window.hide();
}

void TCompactWindowHost::StepBack() {
    // The shortcuts come back as they were, then as the user's file sets them: without the
    // file the built-in keys (F3, F5 ...) would otherwise be gone for the rest of the session.
    parts_.menus.RestoreShortcuts();
    TWidgetToolKit::LoadMenuHotkeys(parts_.menus.ToolBar(), parts_.menus.Actions(),
                                    QDir(parts_.accountFolder()).filePath(QStringLiteral("menuhotkeycfg.xml")));
    // The panel is fetched anew at each use and may be null.
    if (TEntryPanel* panel = parts_.panel())
        panel->ApplyEntrustOrder();
    parts_.window.show();
    if (parts_.refreshTradePage)
        parts_.refreshTradePage();
}

QAction* TCompactWindowHost::onTopItem() const {
    return parts_.menus.Action(QStringLiteral("mniOnTop"));
}

// Without the menu item the answer is no.
bool TCompactWindowHost::StayOnTop() const {
    const QAction* item = onTopItem();
    return item && item->isChecked();
}

void TCompactWindowHost::SetStayOnTop(bool on) {
    if (QAction* item = onTopItem())
        item->setChecked(on);
    SetMainTopMost(on);
}

void TCompactWindowHost::SetMainTopMost(bool on) {
    QMainWindow& window = parts_.window;
    // Leaving early when nothing changes spares the window being hidden and shown again.
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    // Must be read before the flag is set, since afterwards the window is hidden either way; one
    // that was hidden before stays hidden.
    const bool shown = window.isVisible();
    window.setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing the flag re-creates the native window hidden.
    if (shown)
        window.show();
}

// The top goes under MiniX and the left under MiniY: a window at top 120, left 300 is stored as
// MiniX=120, MiniY=300. Without a preferences file the position is kept just in memory.
void TCompactWindowHost::StoreMiniPosition(int top, int left) {
    miniX_ = top;
    miniY_ = left;
    if (const TPreferencesFile* file = parts_.prefsFile()) {
        file->WriteOptionInteger(QStringLiteral("Position"), QStringLiteral("MiniX"), top);
        file->WriteOptionInteger(QStringLiteral("Position"), QStringLiteral("MiniY"), left);
    }
}

bool TCompactWindowHost::MinimizeToTray() const {
    return parts_.minimizeToTray && parts_.minimizeToTray();
}

// False tells the caller that no compact window was there to restore.
bool TCompactWindowHost::RestoreFromTray() {
    if (!window_)
        return false;
    window_->RestoreFromTray();
    return true;
}
