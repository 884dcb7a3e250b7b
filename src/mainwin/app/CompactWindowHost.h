#pragma once
// The main window's side of the compact order window ("迷你委托"): the menu entry opens it
// over the entry panel; while it shows, the main window is hidden with its menu shortcuts
// off, the order answers reach the compact window, and the compact window's place and
// "总在最前" state are kept; when it closes the panel gets the order back and the main window
// returns as it was. GUI thread only.

#include "mainwin/IMiniEntrustHost.h"

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QMainWindow;
class TClientComm;
class TEntryPanel;
class TEntryPanelHost;
class TMainMenus;
class TPreferencesFile;
struct THqRecord;

class TCompactWindowHost : public IMiniEntrustHost {
public:
    struct Parts {
        QMainWindow& window;
        TClientComm& comm;
        TMainMenus& menus;
        std::function<TEntryPanel*()> panel;         // null until the panel is built
        std::function<TEntryPanelHost*()> panelHost; // the panel's host
        std::function<const TPreferencesFile*()> prefsFile;
        std::function<QString()> accountFolder;
        std::function<void()> refreshTradePage; // the queries of the shown trade page
        std::function<bool()> minimizeToTray;   // MiniToTray, where the tray icon shows
    };
    explicit TCompactWindowHost(Parts parts);

    // Binds "迷你委托".
    void BindMenus();
    // The stored place of the window, from the account's preferences after the login.
    void LoadPosition(int miniX, int miniY);
    // "迷你委托": opens the window over the panel and takes its order back when it closes.
    void mniMiniEntrustClick();
    TfrmMiniEntrust* Window() const { return window_; }
    // A single contract's quote: the window's following price and its bid and ask boxes.
    void HandOverQuote(const THqRecord& quote);
    // The tray icon's click while the window is open: it comes back (restored when
    // minimised or hidden to the tray) in front. False when there is no compact window.
    bool RestoreFromTray();

    // ---- IMiniEntrustHost ---------------------------------------------------------------
    void CompactWindowChanged(TfrmMiniEntrust* window) override;
    QWidget* MainWindow() override;
    void StepAside() override;
    void StepBack() override;
    bool StayOnTop() const override;
    void SetStayOnTop(bool on) override;
    void SetMainTopMost(bool on) override;
    QPoint StoredMiniPosition() const override { return QPoint(miniY_, miniX_); }
    void StoreMiniPosition(int top, int left) override;
    bool MinimizeToTray() const override;

private:
    QAction* onTopItem() const;

    Parts parts_;
    TfrmMiniEntrust* window_ = nullptr;
    int miniX_ = 0; // top
    int miniY_ = 0; // left
};
