#pragma once
// What the condition-order plug-ins need of the main window: the records and lists they are
// started with, the pages they fill and the tabs and button that show them, and the effects
// of their callbacks. The main window implements it; tests drive the plug-ins with a fake.
// Every method runs on the GUI thread.

#include "PluginInterface.h"

#include <QString>

class QWidget;

enum class TConditionPage {
    Condition,       // tsCondition / pnlCondition: pl_trigger's page
    ServerCondition, // tsServerCondition / pnlServerCon: pl_guard's main page
    LoseGet,         // tsLoseGet / pnlLoseGet: pl_guard's stop-loss page
};

class IConditionHost {
public:
    virtual ~IConditionHost() = default;

    // ---- what the plug-ins are started with ----------------------------------------------
    virtual int Language() const = 0; // LType: 2052 Chinese, 1033 English, ...
    virtual TROperator OperatorRecord() const = 0;
    virtual TLoginInfo LoginInfo() const = 0;
    // The main window's own lists; the addresses stay valid until it closes.
    virtual const TPluginTextList* ContractLines() const = 0;    // FContractLines
    virtual const TPluginTradeCodeList* TradeCodes() const = 0;  // FTradeCodes
    virtual const TPluginTextList* CodeShortcuts() const = 0;    // FCodeShortcuts
    virtual const TPluginTextList* ProductShortcuts() const = 0; // FProductShortcuts

    // ---- pages ---------------------------------------------------------------------------
    // The panel a plug-in's form is embedded in; it outlives the plug-ins.
    virtual QWidget* ConditionPanel(TConditionPage page) = 0;
    virtual void SetPageTabVisible(TConditionPage page, bool visible) = 0;
    virtual void SetStopLossButtonVisible(bool visible) = 0; // btnStopHold

    // ---- effects of the callbacks ----------------------------------------------------------
    virtual void ShowReturnMsg(int kind, const QString& text) = 0; // status line: 0 error, 1 information
    virtual void ShowHintMsg(int kind, const QString& text) = 0;   // hint line: -1 error, 0 information
    virtual void WriteLog(int kind, const QString& text) = 0;      // 0 application, 1 order, 2 message log
    virtual void SelectPriceRow(const QString& code) = 0;          // in the active price page
    virtual void SubscribeQuote(const QString& code) = 0;          // snapshot and subscription
    virtual bool OnTopChecked() const = 0;                         // mniOnTop
    virtual void SetOnTopChecked(bool checked) = 0;
    // The always-on-top toggle: switches to the opposite of the check and tells the plug-ins
    // (TConditionPlugins::OnTopChanged).
    virtual void ToggleOnTop() = 0;
    // Brings tsCondition forward and runs the trading page's change handler; hideEntryPanel:
    // pl_trigger's form, which first hides the order-entry panel.
    virtual void BringConditionPageForward(bool hideEntryPanel) = 0;
    virtual void OpenHelpTopic(const QString& topic) = 0; // a topic of the help folder
    virtual void QueryFund() = 0;
};
