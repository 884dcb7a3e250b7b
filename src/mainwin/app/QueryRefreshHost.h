#pragma once
// What the query refresh reads of the main window: the trade page shown (by its number,
// not its tab position), the link, the check boxes' preferences, the loaded plug-ins, and
// the pages that refresh themselves.

#include "mainwin/QueryRefresh.h"

class TfrmMain;

class TQueryRefreshHost : public IQueryRefreshHost {
public:
    explicit TQueryRefreshHost(TfrmMain& window) : window_(window) {}

    int ShownPage() const override;
    bool TradeLinkUp() const override;
    bool ShowCanWithdrawTicked() const override;
    bool ShowHoldTicked() const override;
    bool HoldByActionTicked() const override;
    int BusinessQueryMode() const override { return 0; }
    int FundHold() const override;
    bool LockDialogShown() const override { return false; }
    bool AgentOrdersOn() const override;
    bool ProfitModuleLoaded() const override;
    void LayoutPanelsFor(int) override {}
    void TellBatchPageShown(bool shown) override;
    void ModuleRefresh() override {}
    void RefreshBankPage() override;
    void RefreshBatchPage() override {}
    void RefreshConditionServer(int page) override;
    void ResetRefreshCount() override;

private:
    TfrmMain& window_;
};
