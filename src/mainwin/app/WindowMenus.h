#pragma once
// The items of the window's own menus: the view switches (price pages, information and status
// bars, quick toolbar), "总在最前"
// in its three places, the language items (a restart without the exit question), and the
// page items that show a trade page and refresh it.

#include <QObject>
#include <functional>
#include <memory>

class QAction;
class TAlwaysOnTop;
class TCoolBar;
class TMainFrame;
class TMainMenus;
class TPreferencesFile;
class TQueryRefresh;
class TQuickToolbar;
class QMainWindow;
class QWidget;

class TWindowMenus : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QMainWindow& window;
        TMainFrame& frame;
        TMainMenus& menus;
        TQueryRefresh& refresh;
        QString programFolder;
        std::function<TPreferencesFile*()> preferencesFile; // null before the login
        // The always-on-top state applied besides the window: TROperator.OnTop, plug-ins.
        std::function<void(bool onTop)> onTopChanged;
        // Closes the window without the exit question and starts the program again.
        std::function<void()> restart;
    };
    explicit TWindowMenus(Parts parts, QObject* parent = nullptr);
    ~TWindowMenus() override;

    // Binds the items and gathers the popup menus' "总在最前" items with the main menu's.
    void Bind(const QList<QAction*>& onTopItems);
    // The stored view after the login: price pages shown or not, status bar.
    void ApplyView(bool showPrice, bool showStatus);
    // The stored bars after the login: information bar, quick toolbar shown and locked.
    void ApplyBars(bool showInfoHint, bool showToolBar, bool lockToolBar);

    TAlwaysOnTop& OnTop() { return *onTop_; }

    // NShowPriceClick, NShowStatusClick.
    void ShowPrice(bool shown);
    void ShowStatus(bool shown);
    // NShowInfoHintClick, mniShowToolBarClick, mniLockTBClick.
    void ShowInfoHint(bool shown);
    void ShowToolBar(bool shown);
    void LockToolBar(bool locked);
    TQuickToolbar& QuickToolbar() { return *quick_; }
    TCoolBar& CoolBar() { return *coolBar_; }
    // mniChineseClick and mniEnglishClick with the item's language number.
    void SwitchLanguage(QAction* item, int lType);
    // mnuEntrustClick for the trade pages 0..4.
    void ShowTradePage(int page);
    // Shows a trade page by its sheet (mnuEntrust5: the flow page) and refreshes it.
    void ShowSheet(QWidget* sheet);

signals:
    // The price pages, the information bar or the status bar were shown or hidden.
    void LayoutSwitched();

private:
    void writeParam(const QString& key, bool value);
    void setInfoHint(bool shown);
    void applyOnTop(bool onTop);

    Parts parts_;
    std::unique_ptr<TAlwaysOnTop> onTop_;
    std::unique_ptr<TQuickToolbar> quick_;
    TCoolBar* coolBar_ = nullptr; // the window's top bar, owned by the window
    int priceHeight_ = 0; // the price pages' height before they were hidden
};
