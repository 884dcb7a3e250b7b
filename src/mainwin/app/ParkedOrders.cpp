/*
 * Connects the page of parked orders to the frame's buttons, grid, tab and pop-up menu, and serves
 * as that page's host. The page asks it to validate and place orders, which goes through the entry
 * panel, and to show messages or change the controls. Start must come before the page can be used,
 * since page_ is made there; until then the buttons do nothing. A placed order carries a marker,
 * and EntrustAnswered hands the later answer with its marker back to the page. The entry panel is
 * fetched anew at each use and may be absent.
 */
#include "ParkedOrders.h"

#include "ClientComm.h"
#include "MainFrame.h"
#include "MainMenus.h"

#include "comm/IMainWindowLink.h"
#include "comm/uFuturesK3Comm.h"
#include "dialogs/ufrmPreMody.h"
#include "foundation/uTranslation.h"
#include "mainwin/EntryPanel.h"
#include "mainwin/UserPreferences.h"
#include "mainwin/uPreEntrustPage.h"
#include "mainwin/uRCCommnGrid.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"

#include <QAction>
#include <QCheckBox>
#include <QFocusEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace {

QString msg(const char16_t* text) {
    return TranslateText(QString::fromUtf16(text), kTransMsg);
}

// The grid's row of a view index (the grid counts its header row, the view does not).
int gridRow(const TGridModel& grid, const QModelIndex& index) {
    // With a header row, view row 2 is grid row 3; without one it stays 2.
    return index.row() + (grid.FixedRows > 0 ? 1 : 0);
}

} // namespace

// The handlers look at page_ when they run, so they can be connected once here although the page
// is made later, in Start.
TParkedOrders::TParkedOrders(Parts parts, QObject* parent) : QObject(parent), parts_(std::move(parts)) {
    TMainFrame& frame = parts_.frame;
    connect(frame.chkSelectAll, &QCheckBox::clicked, this, [this](bool checked) {
        if (page_)
            page_->chkSelectAllClick(checked);
    });
    connect(frame.btnDeletePreEntrust, &QPushButton::clicked, this, [this] {
        if (page_)
            page_->btnDeletePreEntrustClick();
    });
    connect(frame.btnSendPreEntrust, &QPushButton::clicked, this, [this] {
        if (page_)
            page_->btnSendPreEntrustClick();
    });
    TGridView* view = frame.AdvGridPreEntrustView;
    connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (page_)
            page_->AdvGridPreEntrustDblClickCell(gridRow(*parts_.frame.AdvGridPreEntrust, index));
    });
    // The tab is compared by widget, not by number, so its position does not matter. The list is
    // reloaded each time the user comes to it.
    connect(frame.pcTrade, &QTabWidget::currentChanged, this, [this] {
        if (page_ && parts_.frame.pcTrade->currentWidget() == parts_.frame.tsPreEntrust)
            page_->Reload();
    });

    // The view is the menu's parent and the menu is the action's, so Qt deletes both with the
    // view.
    pmPreEntrust_ = new QMenu(view);
    pmPreEntrust_->setObjectName(QStringLiteral("pmPreEntrust"));
    mniPreMody_ = pmPreEntrust_->addAction(msg(u"修改"));
    mniPreMody_->setObjectName(QStringLiteral("mniPreMody"));
    // The item edits the grid's row: it is offered only while the grid has the focus.
    mniPreMody_->setVisible(false);
    connect(mniPreMody_, &QAction::triggered, this, [this] {
        if (page_)
            page_->mniPreModyClick();
    });
    // Without this policy Qt would not emit the signal connected below.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &TParkedOrders::showPopup);
    view->installEventFilter(this);
}

TParkedOrders::~TParkedOrders() {
    // The frame is read here, so it must still exist when this object is destroyed.
    if (parts_.frame.AdvGridPreEntrustView)
        parts_.frame.AdvGridPreEntrustView->removeEventFilter(this);
}

// The grid is set up before the page that works on it is made and loaded. The entry panel must
// exist by now, as its onPreEntrust is set only here; without a panel the rest still takes effect.
void TParkedOrders::Start(const QString& accountFolder) {
    TRCCommnGrid::SetUpGrid(*parts_.frame.AdvGridPreEntrust);
    page_ = std::make_unique<TPreEntrustPage>(*this, *parts_.frame.AdvGridPreEntrust, accountFolder,
                                              [this](TGridModel& grid, int row) { return editRow(grid, row); });
    page_->Reload();
    TMainFrame& frame = parts_.frame;
    // The preference is read once, at this point. It only hides the tab; the page behind it is
    // made and loaded all the same.
    frame.pcTrade->setTabVisible(frame.pcTrade->indexOf(frame.tsPreEntrust), parts_.preferences.UsePreEntrust);
    if (TEntryPanel* panel = parts_.panel())
        panel->onPreEntrust = [this] {
            if (page_)
                page_->btnPreEntrustClick();
        };
}

// The visibility set here is also what showPopup tests before it opens the menu. The events are
// not consumed, so the view still handles its focus changes itself.
bool TParkedOrders::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parts_.frame.AdvGridPreEntrustView) {
        if (event->type() == QEvent::FocusIn)
            mniPreMody_->setVisible(true);
        // The popup itself takes the focus while it shows.
        else if (event->type() == QEvent::FocusOut &&
                 static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            mniPreMody_->setVisible(false);
    }
    return QObject::eventFilter(watched, event);
}

void TParkedOrders::showPopup(const QPoint& at) {
    // A right click takes the row under the mouse, as the edit works on the current row.
    TGridView* view = parts_.frame.AdvGridPreEntrustView;
    // The position is in viewport coordinates, which is why the viewport also maps it to the
    // screen below. A click under the last row gives an invalid index and leaves the current row
    // as it was.
    const QModelIndex index = view->indexAt(at);
    if (index.isValid())
        parts_.frame.AdvGridPreEntrust->SetRow(gridRow(*parts_.frame.AdvGridPreEntrust, index));
    // The edit entry is the menu's only item, so with it hidden there would be nothing to show.
    if (!mniPreMody_->isVisible())
        return;
    pmPreEntrust_->popup(view->viewport()->mapToGlobal(at));
}

// Opens the edit dialog even when the exchange is unknown: with no trade client, no link or a
// failed check, an empty exchange is passed on.
bool TParkedOrders::editRow(TGridModel& grid, int row) {
    // The close-today items depend on the exchange, which only the contract check knows.
    QString exchange;
    if (TFuturesK3Comm* trade = parts_.comm.Trade(); trade && IsTradeLinkUp()) {
        auto info = zeroRecord<TContractPriceInfo>();
        if (trade->SendCheckContractFetch(grid.CellByName(QStringLiteral("ContractCode"), row).trimmed(), info))
            exchange = fieldText(info.futu_exch_type).trimmed();
    }
    return TfrmPreMody::EditRow(grid, row, exchange, parts_.preferences.OpenDropTodayAndHis, parts_.dialogParent);
}

// Answers that arrive before Start are dropped, as there is no list yet to return an order to.
void TParkedOrders::EntrustAnswered(int marker, bool accepted, const QString& error) {
    if (page_)
        page_->EntrustAnswered(marker, accepted, error);
}

// ---- IPreEntrustHost ----------------------------------------------------------------------------

bool TParkedOrders::ValidateEntrust(TEntrustReqParam& order) {
    // With no entry panel there is nothing to check the order against, so it counts as not valid.
    TEntryPanel* panel = parts_.panel();
    return panel && panel->ValidateEntrust(order, TEntryPanel::TValidateFor::Parking);
}

TPlaceResult TParkedOrders::PlaceEntrust(const TEntrustReqParam& order) {
    TEntryPanel* panel = parts_.panel();
    if (!panel)
        return {false, msg(u"交易服务器断开连接，请稍候重试！")};
    // The answer comes back with the marker: a refused order returns to the list.
    const int marker = parts_.comm.session.nextOrderMarker();
    // Only Sent gives the marker back to the page. If it is 7, the page gets success with 7, and a
    // refusal comes later through EntrustAnswered with the same 7. Declined and Failed are final
    // at once and need no marker.
    switch (panel->Placer().PlaceEntrust(order, false, marker)) {
    case TPlaceOutcome::Sent:
        return {true, {}, marker};
    case TPlaceOutcome::Declined:
        return {false, msg(u"用户取消下单")};
    case TPlaceOutcome::Failed:
        break;
    }
    // The status line has said why.
    return {false, msg(u"委托发送失败")};
}

// The callback keeps its own copy of done, since the answer may come after this method has
// returned. With no panel the split is not tried, and done is told of the failure before the
// return.
void TParkedOrders::SplitCloseTodayOrder(const TEntrustReqParam& order, std::function<void(TPlaceResult)> done) {
    TEntryPanel* panel = parts_.panel();
    const auto notSent = [] { return TPlaceResult{false, msg(u"委托发送失败")}; };
    // The placer answers only a split it started; one it refused (another split still
    // waits, said in the status line) must still let the list go on.
    if (!panel || !panel->Placer().SplitCloseTodayOrder(order, [done, notSent](bool ok) {
            done(ok ? TPlaceResult{true, {}} : notSent());
        }))
        done(notSent());
}

// The menu item's check mark is the state itself; a missing item counts as off.
bool TParkedOrders::GeneralOrdersOn() const {
    const QAction* item = parts_.menus.Action(QStringLiteral("mniNCommEntrust"));
    return item && item->isChecked();
}

// The flag is trimmed, so "1 " counts as set. A waived confirmation gives false whatever the flag
// says.
bool TParkedOrders::BillAwaitingConfirmation() const {
    const TROperator op = parts_.comm.session.operatorRecord();
    return op.TabConfirmFlag.trimmed() == QLatin1String("1") && !op.BillConfirmWaived;
}

void TParkedOrders::FillEntryPanel(const TParkedPanelFill& fill) {
    TEntryPanel* panel = parts_.panel();
    if (!panel)
        return;
    // The row holds displayed text, so it is compared with the translated word. Any other text, an
    // empty one included, gives false.
    const bool hedge = fill.HedgeText == TranslateText(QStringLiteral("套保"), kTransDict);
    panel->FillOrder(fill.ContractCode, fill.FuturesAccount, fill.EntrustBS, fill.FuturesDirection, hedge, fill.Price,
                     fill.Amount);
}

void TParkedOrders::ShowReturnMsg(int kind, const QString& text) {
    parts_.link.ShowReturnMsg(kind, text);
}

void TParkedOrders::ShowHintMsg(int kind, const QString& text) {
    parts_.link.ShowHintMsg(kind, text);
}

// If another tab was showing, this also fires currentChanged, and the handler from the constructor
// reloads the list. If the page is already showing, no reload follows.
void TParkedOrders::ShowPreEntrustPage() {
    parts_.frame.pcTrade->setCurrentWidget(parts_.frame.tsPreEntrust);
}

void TParkedOrders::SetSendButtonEnabled(bool enabled) {
    parts_.frame.btnSendPreEntrust->setEnabled(enabled);
}

// Setting the box in code does not emit clicked, so the page can correct it without its own
// select-all handler being run.
void TParkedOrders::SetSelectAllChecked(bool checked) {
    parts_.frame.chkSelectAll->setChecked(checked);
}
