#pragma once
// The window's side of the query pages besides the order book's marks: the buttons and
// option boxes beside the page tabs ("F5刷新", "撤单", "全部撤单", "显示可撤", "统计持仓信息",
// "区分投机套保"), the grids' popup menu whose items follow the grid with the focus
// ("刷新", "撤单", "全部撤单", "数据导出", "总在最前"), and paging by key at the last row, on
// every query grid: the trade pages, the flow page and the position panel under the order book.

#include "mainwin/QueryGridMenus.h"

#include <QObject>
#include <functional>

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class TGridModel;
class TMainFrame;
class TOrderBookWiring;
class TPreferencesFile;
class TQueryRefresh;
class TRCCommnGrid;
struct TUserPreferences;

class TQueryPagesHost : public QObject {
    Q_OBJECT
public:
    struct Parts {
        TMainFrame& frame;
        TQueryRefresh& refresh;
        TOrderBookWiring& orderBook;
        TUserPreferences& preferences;
        std::function<TPreferencesFile*()> preferencesFile; // null before the login
        std::function<TRCCommnGrid*()> queryGridLogic;      // null before the login
        std::function<bool()> english;                      // interface language 1033
        // "数据导出": the file to write, suggested name given; empty cancels.
        std::function<QString(const QString& suggested)> chooseExportFile;
    };
    explicit TQueryPagesHost(Parts parts, QObject* parent = nullptr);

    // The option boxes after the login's preferences.
    void ApplyPreferences();

    QMenu* Popup() const { return popup_; }
    // What else decides the items shown (plug-ins loaded, reverse open allowed), filled in by
    // the concern whose items depend on it.
    std::function<void(QueryGridMenus::State&)> ItemState;
    QAction* OnTopItem() const { return onTop_; }
    // The grid the popup menu was last opened on; the order grid before any.
    TGridModel* PopupGrid() const { return popupGrid_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TGridModel* gridOfView(const QObject* view) const;
    void showItemsFor(const QString& gridName);
    void hideItems();
    void holdTotalsChanged(bool ticked);
    void holdByActionChanged(bool ticked, bool byUser);
    // "显示持仓": the position panel under the order book, at its kept height.
    void showHoldChanged(bool ticked, bool byUser);
    void writeOption(const QString& key, bool value);

    Parts parts_;
    QMenu* popup_ = nullptr;
    QAction* onTop_ = nullptr;
    TGridModel* popupGrid_ = nullptr;
    QPushButton* btnRefresh_ = nullptr;
    QPushButton* btnWithDraw_ = nullptr;
    QPushButton* btnWithdrawAll_ = nullptr;
    QCheckBox* chkShowCanWithdraw_ = nullptr;
    QCheckBox* chkShowHold_ = nullptr;
    QCheckBox* chkShowTotalHolds_ = nullptr;
    QCheckBox* chkQryHoldByAction_ = nullptr;
};
