/*
 * Connects the price page grids of the main window to the objects that act on them. The
 * constructor builds the row actions, quote link, sounds and repaint timer around the window's
 * frame and grid logic, then turns view signals into calls on them. A click or right-click goes to
 * actions_, while a double-click goes to link_, which asks this object through IQuoteOrderTargets
 * where an order may go and hands it back to a plug-in or the order panel. ApplyPreferences later
 * feeds the user's settings and account folder into the same objects. What gets subscribed follows
 * the tab shown, while menu commands follow popupPage_, the page the menu was opened on.
 */
#include "PricePagesHost.h"

#include "MainFrame.h"
#include "MainMenus.h"
#include "ModuleWindowHost.h"
#include "ufrmMain.h"

#include "comm/Session.h"
#include "foundation/uTranslation.h"
#include "mainwin/EntryPanel.h"
#include "mainwin/PriceSubscriptions.h"
#include "mainwin/QuotationSounds.h"
#include "mainwin/QuoteRepaintTimer.h"
#include "mainwin/WatchLists.h"
#include "mainwin/uFrameLevelPrice.h"
#include "mainwin/uPriceFormat.h"
#include "mainwin/uRCPriceGrid.h"
#include "platform/Gbk.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"
#include "plugins/ConditionPlugins.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QMenu>
#include <QTabWidget>
#include <QTime>

namespace {

constexpr int kLevelPriceWidth = 175;

// The grid's row of a view index (the grid counts its header row, the view does not).
int gridRow(const TGridModel& grid, const QModelIndex& index) {
    // With a fixed header row, view row 0 is grid row 1; without one, it stays 0. Rows taken from
    // a QModelIndex go through here before they reach actions_ or link_.
    return index.row() + (grid.FixedRows > 0 ? 1 : 0);
}

} // namespace

TPricePagesHost::TPricePagesHost(TfrmMain& window, TUserPreferences& preferences,
                                 TPriceSubscriptions& subscriptions, Sound& sound)
    : QObject(&window), window_(window), preferences_(preferences), subscriptions_(subscriptions) {
    TMainFrame& frame = window_.Frame();
    TRCPriceGrid& logic = window_.PriceGridLogic();
    TPricePageActions::Links links;
    links.logic = &logic;
    links.frame = frame.LevelPrice;
    // The state links are functions, not values, so each question gets the state at that moment
    // and not the one at construction.
    links.frameShown = [this] { return window_.Frame().pnlLevelPrice->isVisible(); };
    links.agentOrderingOn = [this] { return AgentOrderingOn(); };
    links.moduleLoaded = [this] { return ModuleLoaded(); };
    links.moduleRowClick = [](TGridModel&, int) {}; // the modules answer rows once they are loaded here
    links.refreshSideColour = [] {};                // the order panel colours its own side box
    // Without an order panel the code comes back unchanged.
    links.lookupContractCode = [this](const QString& code) {
        TEntryPanel* panel = window_.EntryPanel();
        return panel ? panel->LookupContractCode(code) : code;
    };
    links.reloadWatchList = [this] { LoadWatchList(TWatchLists::kContracts); };
    links.pushLinkUp = [this] { return window_.IsLinkUp(TLinkKind::Push); };
    // The page number handed in is dropped, because SubscribeVisible asks the tab widget which
    // page is shown.
    links.subscribeVisible = [this](int) { SubscribeVisible(); };
    // Must exist before the next line takes its bare pointer. ApplyPreferences later assigns a new
    // value into this same object instead of replacing it, which keeps that pointer valid.
    watchLists_ = std::make_unique<TWatchLists>(QString());
    links.watchLists = watchLists_.get();
    // The links are moved away here, so each one has to be set above this line.
    actions_ = std::make_unique<TPricePageActions>(std::move(links));

    link_ = std::make_unique<TQuoteOrderLink>(*this, [this](const QString& code) {
        return TPriceFormat::PriceDecimals(window_.Comm().session.contractLines(), code, 0);
    });
    // The clock gives local milliseconds since midnight, for example 32400000 at 09:00:00. The
    // session's offsets are fetched at each call, so a change in them needs no new sounds object.
    sounds_ = std::make_unique<TQuotationSounds>(
        sound, [] { return QTime::currentTime().msecsSinceStartOfDay(); },
        [this] { return window_.Comm().session.clockOffsets(); }, this);
    repaint_ = std::make_unique<TQuoteRepaintTimer>([this] { repaintPricePage(); }, this);

    for (int page = 0; page < TMainFrame::kPricePages; ++page) {
        TGridView* view = frame.PriceViews[page];
        TGridModel* grid = frame.PriceGrids[page];
        // Without this policy the view does not emit customContextMenuRequested, and the handler
        // below would not run.
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        view->installEventFilter(this);
        // page, view and grid are captured by value here and below. They are locals of the loop,
        // and the handlers run long after the constructor has returned.
        connect(view, &QAbstractItemView::clicked, this,
                [this, grid](const QModelIndex& i) { actions_->RowClicked(*grid, gridRow(*grid, i)); });
        connect(view, &QAbstractItemView::doubleClicked, this, [this, page, grid](const QModelIndex& i) {
            if (page == TRCPriceGrid::kArbiPage)
                link_->CombinationDoubleClick(*grid, gridRow(*grid, i), i.column());
            else
                link_->ContractDoubleClick(*grid, gridRow(*grid, i), i.column());
        });
        // The row under the pointer is handled as a click before the menu opens, so the menu acts
        // on that row. Below the last row the index is invalid and the menu opens without changing
        // the row. The position is in viewport coordinates, hence the mapping through viewport().
        connect(view, &QWidget::customContextMenuRequested, this, [this, page, view, grid](const QPoint& at) {
            const QModelIndex i = view->indexAt(at);
            if (i.isValid())
                actions_->RowClicked(*grid, gridRow(*grid, i));
            openPopup(page, view->viewport()->mapToGlobal(at));
        });
        // A grid on a hidden tab can also report a changed window; only the shown page passes it
        // on. A change of tab takes the connection below, with true as second argument.
        connect(view, &TGridView::visibleWindowChanged, this, [this, page] {
            if (page == activePage())
                actions_->TopLeftChanged(page, false);
        });
    }
    connect(frame.pcPrice, &QTabWidget::currentChanged, this,
            [this](int page) { actions_->TopLeftChanged(page, true); });

    popup_ = new QMenu(&window_);
    popup_->setObjectName(QStringLiteral("pmPrice"));
    addToSelect_ = popup_->addAction(TranslateText(QStringLiteral("加入自选"), kTransMsg));
    addToSelect_->setObjectName(QStringLiteral("NAddToSelect"));
    priceConfig_ = popup_->addAction(TranslateText(QStringLiteral("行情设置"), kTransMsg));
    priceConfig_->setObjectName(QStringLiteral("NPriceConfig"));
    popup_->addSeparator();
    onTop_ = popup_->addAction(TranslateText(QStringLiteral("总在最前"), kTransMsg));
    onTop_->setObjectName(QStringLiteral("NOnTop"));
    // Works on the page kept by openPopup, which need not be the current tab by the time the item
    // is chosen.
    connect(addToSelect_, &QAction::triggered, this, [this] {
        const int page = popupPage_;
        TGridModel* grid = window_.Frame().PriceGrids[page];
        if (!actions_->AddToWatchList(*grid, page))
            window_.ShowReturnMsg(0, TranslateText(QStringLiteral("自选合约文件写入失败："), kTransMsg) +
                                         watchLists_->FilePath(TWatchLists::kContracts));
    });
    // "行情设置" opens the watch-list editor of the page, whoever answers its menu item.
    connect(priceConfig_, &QAction::triggered, this, [this] {
        // The same choice of item is made in openPopup to enable or grey this entry; the two have
        // to stay in step.
        const char* item = popupPage_ == TRCPriceGrid::kArbiPage ? "mniNSelfArbiPriceSelect" : "NSelfPriceSelect";
        if (QAction* editor = window_.Menus().Action(QString::fromLatin1(item)); editor && editor->isEnabled())
            editor->trigger();
    });

    chkShowLevelPrice_ = new QCheckBox(TranslateText(QStringLiteral("行情盘口"), kTransMsg), frame.pcPrice);
    chkShowLevelPrice_->setObjectName(QStringLiteral("chkShowLevelPrice"));
    frame.pcPrice->setCornerWidget(chkShowLevelPrice_, Qt::BottomRightCorner);
    // clicked comes from the user only, not from setChecked, so ApplyPreferences can set the box
    // without writing the preference back.
    connect(chkShowLevelPrice_, &QCheckBox::clicked, this, [this](bool ticked) {
        showLevelPrice(ticked);
        preferences_.ShowLevelPrice = ticked;
    });
}

// Defined here because the header only forward-declares several of the types held by unique_ptr,
// and deleting them needs their full definitions.
TPricePagesHost::~TPricePagesHost() = default;

void TPricePagesHost::ApplyPreferences() {
    const TUserPreferences& prefs = preferences_;
    TMainFrame& frame = window_.Frame();
    for (TGridModel* grid : frame.PriceGrids)
        grid->RowOutline = prefs.UseQuotationNet;
    repaint_->Apply(prefs.UseHQFlash, prefs.FlashShowTime);
    TQuotationSounds::Settings sounds;
    sounds.UseQuoSound = prefs.UseQuoSound;
    sounds.OpenSound = prefs.OpenSound;
    sounds.CloseSound = prefs.CloseSound;
    sounds.OpenTimes = prefs.OpenTimes;
    sounds.CloseTimes = prefs.CloseTimes;
    sounds_->Apply(sounds);
    link_->UsePriceLink = prefs.UsePriceLink;
    // The account folder has to be known by now, since both the default amounts and the watch
    // lists are found through it.
    link_->LoadDefaults(window_.AccountFolder() + QStringLiteral("/DefaultAmount.csv"));
    *watchLists_ = TWatchLists(window_.AccountFolder());
    // setChecked does not emit clicked, so the panel has to be switched by the explicit call that
    // follows.
    chkShowLevelPrice_->setChecked(prefs.ShowLevelPrice);
    showLevelPrice(prefs.ShowLevelPrice);
}

void TPricePagesHost::LoadWatchList(int kind) {
    // Any kind other than kCombinations lands on page 0.
    const int page = kind == TWatchLists::kCombinations ? TRCPriceGrid::kArbiPage : 0;
    watchLists_->Load(kind, window_.PriceGridLogic(), *window_.Frame().PriceGrids[page]);
    // Subscribes the page shown, which may differ from the one just loaded: combinations loaded
    // while page 0 is in front lead to a subscription for page 0.
    SubscribeVisible();
}

void TPricePagesHost::SubscribeVisible() {
    const int page = activePage();
    // A tab widget without a current page reports -1, so the index is checked before it reaches
    // the array.
    if (page >= 0 && page < TMainFrame::kPricePages)
        subscriptions_.SubscribeVisible(*window_.Frame().PriceGrids[page], page);
}

int TPricePagesHost::activePage() const {
    return window_.Frame().pcPrice->currentIndex();
}

int TPricePagesHost::pageOfView(const QObject* view) const {
    const TMainFrame& frame = window_.Frame();
    for (int page = 0; page < TMainFrame::kPricePages; ++page)
        if (frame.PriceViews[page] == view)
            return page;
    return -1;
}

void TPricePagesHost::showLevelPrice(bool shown) {
    QWidget* panel = window_.Frame().pnlLevelPrice;
    panel->setFixedWidth(shown ? kLevelPriceWidth : 0);
    // The panel is shown before RowClicked below, because the frameShown link answers from its
    // visibility.
    panel->setVisible(shown);
    // The frame shows the row the active page stands on.
    const int page = activePage();
    // Only pages before the combination page refresh the frame: with that page at index 5, these
    // are 0 to 4.
    if (shown && page >= 0 && page < TRCPriceGrid::kArbiPage) {
        TGridModel* grid = window_.Frame().PriceGrids[page];
        // Row() already counts in grid rows, so gridRow must not be applied to it.
        actions_->RowClicked(*grid, grid->Row());
    }
}

void TPricePagesHost::openPopup(int page, const QPoint& globalPos) {
    // popup() returns at once and the item is triggered later, so the page has to be kept in a
    // member.
    popupPage_ = page;
    const TPricePageActions::PopupItems items = TPricePageActions::PopupItemsFor(page);
    addToSelect_->setVisible(items.addToWatchList);
    priceConfig_->setVisible(items.priceConfig);
    const char* editor = page == TRCPriceGrid::kArbiPage ? "mniNSelfArbiPriceSelect" : "NSelfPriceSelect";
    const QAction* editorItem = window_.Menus().Action(QString::fromLatin1(editor));
    // Worked out again at each opening, so the entry follows the editor's menu item; if that item
    // is not found, the entry is greyed.
    priceConfig_->setEnabled(editorItem && editorItem->isEnabled());
    popup_->popup(globalPos);
}

bool TPricePagesHost::eventFilter(QObject* watched, QEvent* event) {
    // The popup's items follow the page whose grid has the focus.
    if (event->type() == QEvent::FocusIn) {
        const int page = pageOfView(watched);
        if (page >= 0) {
            const TPricePageActions::PopupItems items = TPricePageActions::PopupItemsFor(page);
            addToSelect_->setVisible(items.addToWatchList);
            priceConfig_->setVisible(items.priceConfig);
        }
    }
    // The base class returns false, so the view still handles the event itself.
    return QObject::eventFilter(watched, event);
}

void TPricePagesHost::repaintPricePage() {
    TRCPriceGrid& logic = window_.PriceGridLogic();
    const int page = activePage();
    // Only the shown grid is repainted on each tick; hidden pages are left alone.
    if (page >= 0 && page < TMainFrame::kPricePages)
        logic.RefreshHighlights(*window_.Frame().PriceGrids[page]);
}

// ---- IQuoteOrderTargets -----------------------------------------------------------------

bool TPricePagesHost::ConditionPluginActive() const {
    const TCommRouting& routing = window_.Comm().routing;
    // Either the plug-in or the server is enough.
    return routing.ConditionPluginActive || routing.ConditionServerActive;
}

bool TPricePagesHost::ConditionPageShown() const {
    const int page = window_.ActiveTradePage();
    return page == TMainFrame::kConditionPage || page == TMainFrame::kServerConditionPage ||
           page == TMainFrame::kLoseGetPage;
}

bool TPricePagesHost::AgentOrderingOn() const {
    return window_.Comm().routing.AgentOrdering;
}

bool TPricePagesHost::BatchPluginOnItsPage() const {
    const TCommRouting& routing = window_.Comm().routing;
    // Being loaded is not enough: the batch page must also be in view.
    return routing.BatchOrderLoaded && routing.BatchPageShown;
}

bool TPricePagesHost::ModuleLoaded() const {
    return window_.Comm().routing.ModuleLoaded;
}

bool TPricePagesHost::GeneralOrderingOn() const {
    return window_.Comm().routing.GeneralOrdering;
}

void TPricePagesHost::SendToCondition(const QString& text) {
    window_.Plugins().PriceRowDoubleClicked(text);
}

void TPricePagesHost::SendToBatch(const QString& text) {
    // The batch and module plug-ins take the text as GBK bytes, while the condition plug-in gets
    // the QString itself.
    window_.Plugins().BatchOrderSendToPlugin(gbk::encode(text), 0, -2004);
}

void TPricePagesHost::SendToModule(const QString& text) {
    window_.Plugins().ModuleDeal(gbk::encode(text), -2004, 0);
}

void TPricePagesHost::SwitchGeneralOrderingOn() {
    window_.ModuleHost().GeneralOrderingClicked();
}

void TPricePagesHost::FillOrderPanel(const TQuoteOrderFill& fill) {
    TEntryPanel* panel = window_.EntryPanel();
    if (!panel)
        return;
    // The pages after the parked orders have no order panel beside them.
    if (window_.ActiveTradePage() > 5)
        window_.Frame().pcTrade->setCurrentIndex(0);
    // Read before FillOrder overwrites the panel, since the hedge tick, and with Keep also the
    // amount, are carried over from it.
    const TEntryPanelContents shown = panel->Contents();
    const bool keep = fill.BS == TQuoteOrderFill::Side::Keep;
    // Keep leaves side and direction as the panel has them. Otherwise Buy gives "1", the other
    // side gives "2", and the direction becomes "1".
    const QString side = keep ? panel->SideCode()
                              : (fill.BS == TQuoteOrderFill::Side::Buy ? QStringLiteral("1") : QStringLiteral("2"));
    const QString direction = keep ? panel->DirectionCode() : QStringLiteral("1");
    // An amount in the fill wins. Without one, Keep retains the panel's amount, and a given side
    // clears it: a Buy without SetAmount over a panel showing 3 leaves the field empty.
    const QString amount = fill.SetAmount ? fill.Amount : (keep ? shown.Amount : QString());
    panel->FillOrder(fill.Code, QString(), side, direction, shown.HedgeChecked, fill.Price, amount);
}
