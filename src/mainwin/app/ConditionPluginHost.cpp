/*
 * Passes plug-in calls on to the main window, its session, its frame's tabs and its price grids.
 * The object itself keeps four lists and two flags. RefreshLists refills the lists and the getters
 * hand out their addresses, so a change in the session or the preferences is not seen by a plug-in
 * until the next RefreshLists.
 */
#include "ConditionPluginHost.h"

#include "ufrmMain.h"

#include "comm/uFuturesK3Comm.h"
#include "foundation/ui/uHelp.h"
#include "mainwin/uRCPriceGrid.h"

#include <QTabWidget>

// A plug-in may keep a getter's pointer across this call, but no reference to an entry: the old
// entries are dropped and built again.
void TConditionPluginHost::RefreshLists() {
    contracts_ = window_.Comm().session.contractLines();
    tradeCodes_.clear();
    for (const TTradeCodeInfo& code : window_.Comm().session.tradeCodes())
        tradeCodes_ << code;
    codeShortcuts_.clear();
    productShortcuts_.clear();
    for (const QString& s : window_.Preferences().CodeShortcuts)
        codeShortcuts_ << s;
    for (const QString& s : window_.Preferences().ProductShortcuts)
        productShortcuts_ << s;
}

TROperator TConditionPluginHost::OperatorRecord() const {
    return window_.Comm().session.operatorRecord();
}

TLoginInfo TConditionPluginHost::LoginInfo() const {
    return window_.Comm().session.loginInfo();
}

// The enumerator's value is the array index, so TConditionPage and the frame's ConditionPanels and
// ConditionSheets must keep the same order.
QWidget* TConditionPluginHost::ConditionPanel(TConditionPage page) {
    return window_.Frame().ConditionPanels[std::size_t(page)];
}

void TConditionPluginHost::SetPageTabVisible(TConditionPage page, bool visible) {
    QTabWidget* tabs = window_.Frame().pcTrade;
    // The tab is found by its sheet, since the page number counts condition pages and not tabs of
    // pcTrade.
    tabs->setTabVisible(tabs->indexOf(window_.Frame().ConditionSheets[std::size_t(page)]), visible);
}

void TConditionPluginHost::SetStopLossButtonVisible(bool visible) {
    // Stored before the search, so the wish is kept even when neither button exists yet and the
    // loop finds nothing.
    stopLossButton_ = visible;
    // The buttons under both position grids, when the position operations have built them.
    for (const char* name : {"btnStopHold", "btnStopHoldF"})
        if (auto* button = window_.Frame().pcTrade->findChild<QWidget*>(QLatin1String(name)))
            button->setVisible(visible);
}

void TConditionPluginHost::ShowReturnMsg(int kind, const QString& text) {
    window_.ShowReturnMsg(kind, text);
}

void TConditionPluginHost::ShowHintMsg(int kind, const QString& text) {
    window_.ShowHintMsg(kind, text);
}

void TConditionPluginHost::WriteLog(int kind, const QString& text) {
    window_.WriteLog(kind, text);
}

void TConditionPluginHost::SelectPriceRow(const QString& code) {
    TRCPriceGrid& grids = window_.PriceGridLogic();
    const int page = grids.ActivePage();
    if (TGridModel* grid = grids.Grid(page))
        grids.GotoCode(page, *grid, code);
}

void TConditionPluginHost::SubscribeQuote(const QString& code) {
    // The pin is made even with the link down; the two requests go out just for the codes Pin
    // returns, and not at all when that list is empty.
    const QStringList now = window_.Comm().subscriptions.Pin(TQuoteKind::Contract, {code});
    TFuturesK3Comm* push = window_.Comm().Push();
    if (push && !now.isEmpty() && window_.IsLinkUp(TLinkKind::Push)) {
        push->SendQueryQuotes(now);
        push->SendSubscribeQuotes(now, 16);
    }
}

void TConditionPluginHost::ToggleOnTop() {
    onTop_ = !onTop_;
    window_.setWindowFlag(Qt::WindowStaysOnTopHint, onTop_);
    // Qt hides a window when its flags change, so it has to be shown again; before the login it is
    // left hidden.
    if (window_.LoggedIn())
        window_.show();
    OnTopChanged(onTop_);
}

void TConditionPluginHost::BringConditionPageForward(bool hideEntryPanel) {
    window_.Frame().pcTrade->setCurrentWidget(window_.Frame().ConditionSheets[0]);
    // Sets the panel's visibility both ways: false brings back a panel that an earlier call hid.
    window_.Frame().pnlEntrust->setVisible(!hideEntryPanel);
}

void TConditionPluginHost::OpenHelpTopic(const QString& topic) {
    THtmlHelp::ShowHelp(QStringLiteral("help.chm"), topic, window_.ProgramFolder(), {});
}

void TConditionPluginHost::QueryFund() {
    window_.QueryFund();
}
