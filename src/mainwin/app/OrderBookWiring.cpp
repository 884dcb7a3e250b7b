/*
 * Ties the order grids to the order book. Clicks, double-clicks, row changes and keys on the two
 * order pages are turned into a page and a grid row and go to book_, which can cancel through
 * sender_. Painting runs the other way: the grids call back into book_ for their colours. The
 * links and handlers read the preferences, the log link and the communication through the
 * references in parts_ when they run, so those objects must outlive this one.
 */
#include "OrderBookWiring.h"

#include "ClientComm.h"
#include "MainFrame.h"

#include "comm/IMainWindowLink.h"
#include "foundation/ui/uColorText.h"
#include "mainwin/UserPreferences.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTabWidget>

namespace {

// The grid's row of a view index (the grid counts its header row, the view does not).
int gridRow(const TGridModel& grid, const QModelIndex& index) {
    // With a header row, view row 0 is grid row 1; without one it stays 0.
    return index.row() + (grid.FixedRows > 0 ? 1 : 0);
}

// The signals carry no modifier keys, so the state comes from the application, as of the last
// event it handled.
bool ctrlHeld() {
    return QApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
}

} // namespace

// The sender gets a function instead of a pointer, so the trade client is looked up when needed
// and not fixed here. The body must use parts_, as parts has been moved from.
TOrderBookWiring::TOrderBookWiring(Parts parts, QObject* parent)
    : QObject(parent), parts_(std::move(parts)), sender_([this] { return parts_.comm.Trade(); }) {
    TOrderBook::Links links;
    links.session = &parts_.comm.session;
    links.sender = &sender_;
    links.tradeLinkUp = parts_.tradeLinkUp;
    links.orderLog = [this](const QString& line) { parts_.link.WriteLog(1, line); };
    // Read at each call, so a changed preference counts at once; the status colours are copied and
    // need ApplyPreferences.
    links.askBeforeCancel = [this] { return parts_.preferences.DlClickWithDrawShowMessageBox; };
    links.showHoldTicked = [this] { return parts_.preferences.EntrustShowHold; };
    links.queryEntrust = parts_.queryEntrust;
    links.queryHold = parts_.queryHold;
    book_ = std::make_unique<TOrderBook>(std::move(links));
    ApplyPreferences();

    TMainFrame& frame = parts_.frame;
    for (int page : {TOrderBook::kEntrustPage, TOrderBook::kQueryEntrustPage}) {
        const TQueryPage& p = frame.TradePages[page];
        book_->SetGrid(page, p.Grid);
        p.View->installEventFilter(this);
        TGridModel* grid = p.Grid;
        connect(p.View, &QAbstractItemView::clicked, this, [this, page, grid](const QModelIndex& i) {
            book_->ClickRow(page, gridRow(*grid, i), ctrlHeld());
        });
        connect(p.View, &QAbstractItemView::doubleClicked, this,
                [this, page, grid](const QModelIndex& i) { book_->DoubleClickRow(page, gridRow(*grid, i)); });
        // This signal comes from the grid model, and its row is passed on unconverted, unlike the
        // view indexes above.
        connect(grid, &TGridModel::currentRowChanged, this,
                [this, page](int row) { book_->RowChanging(page, row, ctrlHeld()); });
        connect(p.Grid, &QAbstractItemModel::modelReset, this, [this, page] { book_->PruneMarks(page); });
    }
    // The deals grid is painted by the same status and row colours.
    for (int page : {0, 1, 2})
        frame.TradePages[page].Grid->OnGetCellColor =
            [this](TGridModel& g, int row, int pos, TCellColors& c) { book_->GetCellColor(g, row, pos, c); };
    // Captures nothing, so it may outlive this object and the destructor can leave it in place.
    // Rows 2 and 4 get the brush, row 1 keeps its own.
    frame.FlowPage.Grid->OnGetCellColor = [](TGridModel&, int row, int, TCellColors& c) {
        if (row % 2 == 0)
            c.Brush = colortext::toQColor(TOrderBook::kEvenRowColor);
    };
    for (const TQueryPage& p : frame.QueryGrids()) {
        TGridModel* grid = p.Grid;
        connect(p.View->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, grid](int pos) {
            TOrderBook::HeaderClick(*grid, pos, parts_.preferences.ShowTotalHolds);
        });
    }
    connect(frame.pcTrade, &QTabWidget::currentChanged, this,
            [this](int page) { book_->SetShownPage(page); });
}

TOrderBookWiring::~TOrderBookWiring() {
    // The colour callbacks hold this object and would be called by the next paint. The signal
    // connections need no such step: Qt drops them with their receiver.
    for (const TQueryPage& p : parts_.frame.TradePages)
        if (p.Grid)
            p.Grid->OnGetCellColor = nullptr;
}

void TOrderBookWiring::ApplyPreferences() {
    book_->StatusColours = parts_.preferences.StatusColours;
}

void TOrderBookWiring::CancelMarked() {
    // The tab index is used as the page number, so the tab order must match the book's page
    // constants. On other pages nothing is cancelled.
    const int page = parts_.frame.pcTrade->currentIndex();
    if (page == TOrderBook::kEntrustPage || page == TOrderBook::kQueryEntrustPage)
        book_->CancelMarked(page);
}

void TOrderBookWiring::CancelAll() {
    book_->CancelAll();
}

int TOrderBookWiring::pageOfView(const QObject* view) const {
    for (int page : {TOrderBook::kEntrustPage, TOrderBook::kQueryEntrustPage})
        if (parts_.frame.TradePages[page].View == view)
            return page;
    return -1;
}

bool TOrderBookWiring::eventFilter(QObject* watched, QEvent* event) {
    const int page = pageOfView(watched);
    if (page >= 0 && event->type() == QEvent::KeyPress) {
        // The view moves its own cursor as well; only Delete is the book's alone.
        const int key = static_cast<QKeyEvent*>(event)->key();
        // KeyDown stands first so that the book sees each key; with the tests swapped it would
        // hear of Delete alone.
        if (book_->KeyDown(page, key) && key == Qt::Key_Delete)
            return true;
    }
    // The event is not consumed, so the normal menu handling still follows, with the book already
    // knowing the grid.
    if (page >= 0 && event->type() == QEvent::ContextMenu)
        book_->SetPopupGrid(parts_.frame.TradePages[page].Grid);
    return QObject::eventFilter(watched, event);
}
