/*
 * Answers the query refresh by reading the main window at the moment of each call. Nothing is
 * cached here, so a changed preference or link state shows in the next answer. The few commands go
 * straight on to the window, its plug-ins or its routing flags.
 */
#include "QueryRefreshHost.h"

#include "ufrmMain.h"

#include "plugins/ConditionPlugins.h"

int TQueryRefreshHost::ShownPage() const {
    return window_.ActiveTradePage();
}

bool TQueryRefreshHost::TradeLinkUp() const {
    return window_.IsLinkUp(TLinkKind::Trade);
}

bool TQueryRefreshHost::ShowCanWithdrawTicked() const {
    return window_.Preferences().MainShowCanWithDraw;
}

bool TQueryRefreshHost::ShowHoldTicked() const {
    return window_.Preferences().EntrustShowHold;
}

bool TQueryRefreshHost::HoldByActionTicked() const {
    return window_.Preferences().QryHoldByAction;
}

int TQueryRefreshHost::FundHold() const {
    return window_.Preferences().FundHold;
}

bool TQueryRefreshHost::AgentOrdersOn() const {
    return window_.Comm().routing.AgentOrdering;
}

bool TQueryRefreshHost::ProfitModuleLoaded() const {
    return window_.Comm().routing.RealPLLoaded;
}

void TQueryRefreshHost::TellBatchPageShown(bool shown) {
    window_.Comm().routing.BatchPageShown = shown;
}

void TQueryRefreshHost::RefreshConditionServer(int page) {
    // The plug-ins hear of other pages too: they get true for kServerConditionPage and false for
    // any other number.
    window_.Plugins().TradingPageRefreshed(page == TMainFrame::kServerConditionPage);
}

void TQueryRefreshHost::ResetRefreshCount() {
    window_.ResetRefreshCount();
}

void TQueryRefreshHost::RefreshBankPage() {
    window_.RefreshBankPage();
}
