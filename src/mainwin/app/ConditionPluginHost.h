#pragma once
// What the condition-order plug-ins reach of the main window: its records and lists, its
// condition pages, its status and hint lines and logs, the price pages and the funds query.
// The lists are the window's own copies, kept at one address until the window closes.
// The module plug-ins' side of the window (TModuleWindowHost) derives from it.

#include "plugins/IModuleWindow.h"

class TfrmMain;

class TConditionPluginHost : public IModuleWindow {
public:
    explicit TConditionPluginHost(TfrmMain& window) : window_(window) {}

    // The lists again from the session and the preferences, in place: at the plug-ins'
    // start, after every contract-list and trading-code answer, and after a change of the
    // shortcuts.
    void RefreshLists();

    int Language() const override { return 2052; }
    TROperator OperatorRecord() const override;
    TLoginInfo LoginInfo() const override;
    const TPluginTextList* ContractLines() const override { return &contracts_; }
    const TPluginTradeCodeList* TradeCodes() const override { return &tradeCodes_; }
    const TPluginTextList* CodeShortcuts() const override { return &codeShortcuts_; }
    const TPluginTextList* ProductShortcuts() const override { return &productShortcuts_; }
    QWidget* ConditionPanel(TConditionPage page) override;
    void SetPageTabVisible(TConditionPage page, bool visible) override;
    void SetStopLossButtonVisible(bool visible) override;
    void ShowReturnMsg(int kind, const QString& text) override;
    void ShowHintMsg(int kind, const QString& text) override;
    void WriteLog(int kind, const QString& text) override;
    void SelectPriceRow(const QString& code) override;
    void SubscribeQuote(const QString& code) override;
    bool OnTopChecked() const override { return onTop_; }
    void SetOnTopChecked(bool checked) override { onTop_ = checked; }
    // Also tells the plug-ins: the condition plug-ins and the batch and profit modules.
    void ToggleOnTop() override;
    void BringConditionPageForward(bool hideEntryPanel) override;
    void OpenHelpTopic(const QString& topic) override;
    void QueryFund() override;

    // The stop-loss button belongs to the order panel; it reads this when it is built.
    bool StopLossButtonVisible() const { return stopLossButton_; }

protected:
    // The plug-ins learn of a changed always-on-top state.
    virtual void OnTopChanged(bool onTop) = 0;

    TfrmMain& window_;

private:
    TPluginTextList contracts_, codeShortcuts_, productShortcuts_;
    TPluginTradeCodeList tradeCodes_;
    bool stopLossButton_ = false;
    bool onTop_ = false;
};
