/*
 * Builds the button bar and popup menu of the query grids and routes their commands to the refresh
 * object, the order book and the preferences. Every query grid shares one menu: focus or a
 * right-click decides which items are visible, and popupGrid_ remembers the grid last
 * right-clicked so that export knows its source. User clicks change the preferences in memory,
 * update the page and go to the preferences file if there is one. ApplyPreferences brings the
 * boxes and panels in line with stored settings through the same handlers, with byUser false so
 * that they ask for no query.
 */
#include "QueryPagesHost.h"

#include "FundCellDelegate.h"
#include "MainFrame.h"
#include "OrderBookWiring.h"

#include "foundation/ui/DialogRunner.h"
#include "foundation/uTranslation.h"
#include "mainwin/QueryGridMenus.h"
#include "mainwin/QueryRefresh.h"
#include "mainwin/TradePages.h"
#include "mainwin/UserPreferences.h"
#include "mainwin/uHoldTotals.h"
#include "mainwin/uRCCommnGrid.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>

namespace {

constexpr int kDefaultHoldHeight = 145;

constexpr int kFundPage = trade_page::kFund;
constexpr int kHoldPage = trade_page::kHold;
constexpr int kHedgeTypeWidth = 55;

QString caption(const char* text) {
    return TranslateText(QString::fromUtf8(text), kTransMsg);
}

// Returns an empty string when the dialog is cancelled. A name typed without an extension gets
// one, so "holds" becomes "holds.csv".
QString chooseFileByDialog(const QString& suggested) {
    QFileDialog dialog(nullptr, caption("数据导出"), suggested, QStringLiteral("CSV (*.csv)"));
    dialog.setObjectName(QStringLiteral("dlgExportData"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (DialogRunner::instance().run(dialog) != QDialog::Accepted)
        return {};
    // value(0) gives an empty string for an empty list, where indexing would be out of range.
    return dialog.selectedFiles().value(0);
}

} // namespace

// Parts holds references, so the frame, refresh object, order book and preferences must outlive
// this object. The body uses parts_, because the parameter has been moved from.
TQueryPagesHost::TQueryPagesHost(Parts parts, QObject* parent) : QObject(parent), parts_(std::move(parts)) {
    TMainFrame& frame = parts_.frame;
    // Gives export a grid to work on before any menu has been opened.
    popupGrid_ = frame.TradePages[0].Grid;

    auto* bar = new QWidget(frame.pnlQueryBar);
    bar->setObjectName(QStringLiteral("pnlQueryButtons"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 0, 2, 0);
    // Each call of this helper or the next appends to the layout, so the order of the calls below
    // is the order on screen.
    const auto box = [&](const char* name, const char* text) {
        auto* check = new QCheckBox(caption(text), bar);
        check->setObjectName(QLatin1String(name));
        layout->addWidget(check);
        return check;
    };
    const auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(caption(text), bar);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        layout->addWidget(b);
        return b;
    };
    chkShowHold_ = box("chkShowHold", "显示持仓");
    chkShowCanWithdraw_ = box("chkShowCanWithdraw", "显示可撤");
    chkShowTotalHolds_ = box("chkShowTotalHolds", "统计持仓信息");
    chkQryHoldByAction_ = box("chkQryHoldByAction", "区分投机套保");
    btnRefresh_ = button("btnRefresh", "F5刷新");
    btnWithDraw_ = button("btnWithDraw", "撤单");
    btnWithdrawAll_ = button("btnWithdrawAll", "全部撤单");
    frame.pnlQueryBar->layout()->addWidget(bar);

    connect(btnRefresh_, &QPushButton::clicked, this, [this] { parts_.refresh.RefreshButton(); });
    connect(btnWithDraw_, &QPushButton::clicked, this, [this] { parts_.orderBook.CancelMarked(); });
    connect(btnWithdrawAll_, &QPushButton::clicked, this, [this] { parts_.orderBook.CancelAll(); });
    connect(chkShowCanWithdraw_, &QCheckBox::clicked, this, [this](bool ticked) {
        // Set before the refresh, so that a query reading the preference finds the new value.
        parts_.preferences.MainShowCanWithDraw = ticked;
        parts_.refresh.RefreshCurrentPage();
        writeOption(QStringLiteral("MainShowCanWithDraw"), ticked);
    });
    connect(chkShowHold_, &QCheckBox::clicked, this, [this](bool ticked) { showHoldChanged(ticked, true); });
    // A drag only updates the height in memory; showHoldChanged writes it to the file when the
    // user next ticks or unticks the box. A hidden panel has no useful height, hence the check.
    connect(frame.splEntrust, &QSplitter::splitterMoved, this, [this] {
        if (parts_.frame.pnlHold->isVisible())
            parts_.preferences.HoldFHeight = parts_.frame.pnlHold->height();
    });
    connect(chkShowTotalHolds_, &QCheckBox::clicked, this, [this](bool ticked) { holdTotalsChanged(ticked); });
    connect(chkQryHoldByAction_, &QCheckBox::clicked, this,
            [this](bool ticked) { holdByActionChanged(ticked, true); });

    popup_ = new QMenu(frame.pcTrade);
    popup_->setObjectName(QStringLiteral("pmMain"));
    // The object name is the key by which showItemsFor and hideItems find an action again. It must
    // match the name in QueryGridMenus::kAllItems, or the item's visibility is not managed.
    const auto item = [&](const char* name, const char* text, auto handler) {
        QAction* action = popup_->addAction(caption(text));
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    item("mniNRefresh", "刷新", [this] { parts_.refresh.PopupRefresh(); });
    popup_->addSeparator();
    item("NWithDraw", "撤单", [this] { parts_.orderBook.CancelMarked(); });
    item("mniNWithDrawAll", "全部撤单", [this] { parts_.orderBook.CancelAll(); });
    // Exports the grid the menu was opened on, and falls back to the file dialog when no chooser
    // was supplied.
    item("mniNExportData", "数据导出", [this] {
        if (popupGrid_)
            TQueryRefresh::ExportGrid(*popupGrid_,
                                      parts_.chooseExportFile ? parts_.chooseExportFile : chooseFileByDialog);
    });
    popup_->addSeparator();
    onTop_ = popup_->addAction(caption("总在最前"));
    onTop_->setObjectName(QStringLiteral("mniNOnTop"));
    // The items stay hidden until a grid gains focus or is right-clicked.
    hideItems();

    TGridView* funds = frame.TradePages[kFundPage].View;
    // The colours are fetched through a function, so a changed preference needs no new delegate.
    // The view is the delegate's parent because setItemDelegate does not take ownership.
    funds->setItemDelegate(new TFundCellDelegate(
        [this] { return std::pair<int, int>{parts_.preferences.ProfitColour, parts_.preferences.LoseColour}; }, funds));

    for (const TQueryPage& page : frame.QueryGrids()) {
        TGridView* view = page.View;
        TGridModel* grid = page.Grid;
        view->installEventFilter(this);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // The grid is recorded here and in the order book before the menu opens, because the
        // chosen item's handler runs later and relies on it.
        connect(view, &QWidget::customContextMenuRequested, this, [this, view, grid](const QPoint& at) {
            popupGrid_ = grid;
            parts_.orderBook.Book().SetPopupGrid(grid);
            showItemsFor(grid->Name());
            popup_->popup(view->viewport()->mapToGlobal(at));
        });
    }
}

void TQueryPagesHost::ApplyPreferences() {
    const TUserPreferences& prefs = parts_.preferences;
    chkShowCanWithdraw_->setChecked(prefs.MainShowCanWithDraw);
    chkShowTotalHolds_->setChecked(prefs.ShowTotalHolds);
    // A missing english function counts as not English, which leaves the box enabled.
    chkShowTotalHolds_->setEnabled(!(parts_.english && parts_.english()));
    chkQryHoldByAction_->setChecked(prefs.QryHoldByAction);
    // setChecked does not emit clicked, so the effect of the box has to be applied by hand, here
    // and for the position panel below.
    holdByActionChanged(prefs.QryHoldByAction, false);
    chkShowHold_->setChecked(prefs.EntrustShowHold);
    showHoldChanged(prefs.EntrustShowHold, false);
}

void TQueryPagesHost::showHoldChanged(bool ticked, bool byUser) {
    TMainFrame& frame = parts_.frame;
    TUserPreferences& prefs = parts_.preferences;
    // The height is taken while the panel is still visible, so that the next showing can restore
    // it.
    if (frame.pnlHold->isVisible() && frame.pnlHold->height() > 0)
        prefs.HoldFHeight = frame.pnlHold->height();
    prefs.EntrustShowHold = ticked;
    frame.pnlHold->setVisible(ticked);
    if (ticked) {
        // A kept height of 0 or less falls back to 145.
        const int height = prefs.HoldFHeight > 0 ? prefs.HoldFHeight : kDefaultHoldHeight;
        // The handle comes back with the panel and takes its share of the height.
        const int total = frame.splEntrust->height() - frame.splEntrust->handleWidth();
        // With a splitter of 600 and a handle of 5, total is 595 and a height of 145 gives the
        // order book 450. If total is only 120, the sizes become 60 and 145, which QSplitter
        // scales to fit. qMax keeps the upper part from getting 0, which would collapse it.
        if (total > height)
            frame.splEntrust->setSizes({total - height, height});
        else
            frame.splEntrust->setSizes({qMax(1, total / 2), height});
        if (byUser)
            parts_.refresh.QueryHold(QStringLiteral("99999999"));
    }
    if (!byUser)
        return;
    // Both the provider and the file it returns may be missing, as before the login; the change
    // then stays in memory only.
    if (TPreferencesFile* file = parts_.preferencesFile ? parts_.preferencesFile() : nullptr) {
        file->WriteOptionBool(QStringLiteral("Param"), QStringLiteral("EntrustShowHold"), ticked);
        file->WriteOptionInteger(QStringLiteral("Param"), QStringLiteral("HoldFHeight"), prefs.HoldFHeight);
    }
}

void TQueryPagesHost::writeOption(const QString& key, bool value) {
    if (TPreferencesFile* file = parts_.preferencesFile ? parts_.preferencesFile() : nullptr)
        file->WriteOptionBool(QStringLiteral("Param"), key, value);
}

void TQueryPagesHost::holdTotalsChanged(bool ticked) {
    parts_.preferences.ShowTotalHolds = ticked;
    // The grid logic does not exist before the login, so the flag is passed on only when there is
    // one.
    if (TRCCommnGrid* logic = parts_.queryGridLogic ? parts_.queryGridLogic() : nullptr)
        logic->FShowTotalHolds = ticked;
    // The order page counts its position panel, every other page the position page.
    TGridModel& grid = parts_.frame.TradePageNumber() == 0 ? *parts_.frame.HoldPanel.Grid
                                                            : *parts_.frame.TradePages[kHoldPage].Grid;
    // Row 1 is the first row below the header, and an empty contract code there means there is
    // nothing to total. With RowCount 2 and a code in row 1, ticking adds totals; unticking at 3
    // rows or fewer removes nothing.
    if (!ticked && grid.RowCount() > 3)
        THoldTotals::RemoveHoldTotals(grid);
    else if (ticked && grid.RowCount() > 1 && !grid.CellByName(QStringLiteral("ContractCode"), 1).isEmpty())
        THoldTotals::AddHoldTotals(grid);
    writeOption(QStringLiteral("ShowTotalHolds"), ticked);
}

void TQueryPagesHost::holdByActionChanged(bool ticked, bool byUser) {
    parts_.preferences.QryHoldByAction = ticked;
    for (TGridModel* grid : {parts_.frame.TradePages[kHoldPage].Grid, parts_.frame.HoldPanel.Grid}) {
        const int pos = grid->ColumnByName(QStringLiteral("HedgeType"));
        // The column is hidden by width 0 and shown at 55, so both position grids change at once
        // without a new query. A grid lacking the column is skipped.
        if (pos >= 0)
            grid->SetColWidth(pos, ticked ? kHedgeTypeWidth : 0);
    }
    writeOption(QStringLiteral("查持仓区分投机套保"), ticked);
    // Runs after the preference and widths are set, and only for a user's click.
    if (byUser)
        parts_.refresh.RefreshCurrentPage();
}

TGridModel* TQueryPagesHost::gridOfView(const QObject* view) const {
    for (const TQueryPage& page : parts_.frame.QueryGrids())
        if (page.View == view)
            return page.Grid;
    return nullptr;
}

void TQueryPagesHost::showItemsFor(const QString& gridName) {
    QueryGridMenus::State state;
    state.English = parts_.english && parts_.english();
    // The hook gets the state by reference after English is set, so it can add to it or overrule
    // it.
    if (ItemState)
        ItemState(state);
    const QStringList shown = QueryGridMenus::ItemsOnEnter(gridName, state);
    for (const QString& name : QueryGridMenus::kAllItems)
        if (QAction* action = popup_->findChild<QAction*>(name))
            action->setVisible(shown.contains(name));
}

void TQueryPagesHost::hideItems() {
    for (const QString& name : QueryGridMenus::kAllItems)
        if (QAction* action = popup_->findChild<QAction*>(name))
            action->setVisible(false);
}

bool TQueryPagesHost::eventFilter(QObject* watched, QEvent* event) {
    // Objects that are not query views give null here and go straight to the base class.
    TGridModel* grid = gridOfView(watched);
    if (!grid)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        showItemsFor(grid->Name());
        break;
    case QEvent::FocusOut:
        // The popup menu takes the focus while it shows its items.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            hideItems();
        break;
    case QEvent::KeyPress:
        // At the last row of a full page the key asks for the next page; the view still moves.
        parts_.refresh.PagingKey(*grid, static_cast<QKeyEvent*>(event)->key());
        break;
    default:
        break;
    }
    // The base class returns false, so focus changes and keys still reach the view.
    return QObject::eventFilter(watched, event);
}
