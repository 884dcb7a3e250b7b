#pragma once
// The condition-order plug-ins as the main window and the bus client reach them: the start
// of pl_trigger and pl_guard in the post-login step, the events of the main window that
// reach whichever of them is active, the forwarding of quotes, returns, answers, condition
// records and link changes (IPluginBridges), and the unload at shutdown. The module parts of
// IPluginBridges are passed on to the module bridges when they are given. GUI thread only.

#include "IConditionHost.h"
#include "IPluginBus.h"
#include "PluginRecords.h"
#include "comm/IPluginBridges.h"
#include "uCondition.h"
#include "uConditionServer.h"

class TConditionPlugins : public IPluginBridges {
public:
    // folder: the program's folder, where the libraries lie. modules: the bridges of the
    // module plug-ins, or null while there are none.
    TConditionPlugins(const QString& folder, IConditionHost& host, IPluginBus& bus, TCommRouting& routing,
                      IPluginBridges* modules = nullptr);
    ~TConditionPlugins() override;

    TConditionPlugin& Trigger() { return trigger_; }
    ConditionServer& Guard() { return guard_; }

    // ---- start and end -------------------------------------------------------------------
    // pl_trigger's start, unless the interface is English.
    void StartConditionPlugin();
    // pl_guard's start (after StartConditionPlugin, as the post-login step orders them).
    void StartConditionServer();
    // Function 14 once the step's plug-ins are all loaded (pl_trigger only).
    void NotifyAllLoaded();
    // Shutdown: pl_trigger, then pl_guard; their forms go before their code.
    void Unload();

    // ---- events of the main window ---------------------------------------------------------
    // The settings dialog opens: the active plug-in's settings page into pnlStopConfig;
    // pl_trigger then receives function 9.
    QWidget* SettingsDialogOpened(QWidget* pnlStopConfig);
    // The settings dialog switched to the plug-in's page (pl_guard: functions 8 and 9).
    void SettingsPageShown();
    // The settings page's panel was resized while it shows (function 0, first member 1).
    void SettingsPanelResized();
    // The settings dialog closed with OK: a fresh operator record, then function 7.
    void SettingsAccepted();
    // Either shortcut editor closed.
    void ShortcutsChanged();
    // The always-on-top toggle ran.
    void OnTopChanged(bool onTop);
    // A price row was double-clicked while a condition page is the active trading page and
    // agent ordering is off; the text of the price row with "-" for missing values.
    void PriceRowDoubleClicked(const QString& priceRowText);
    // The stop-loss button on a position row; false (nothing sent) when no plug-in is
    // active or the row has nothing available.
    bool StopLossFromPosition(const TStopLossPosition& position);
    // The trading page refresh (pl_guard): serverConditionPage true for its main page.
    void TradingPageRefreshed(bool serverConditionPage);
    // ICommHandover::HandOverConditionRecord.
    void HandOverConditionRecord(const QByteArray& record);

    // ---- IPluginBridges --------------------------------------------------------------------
    void NotifyLinkState(TPluginTarget target, int code, bool up) override;
    void ForwardToConditionPlugin(int kind, const QByteArray& data) override;
    void ConditionServerForwardAnswer(const QByteArray& body, int flag, int status, int funcNo) override;
    void BatchOrderSendToPlugin(const QByteArray& data, int status, int code) override;
    void RealPLSendToPlugin(const QByteArray& data, int status, int code) override;
    void ModuleDeal(const QByteArray& data, int funcNo, int status) override;
    void ModuleForwardPrice(int code, const QByteArray& record) override;
    void ModuleForwardPush(int kind, const QByteArray& record) override;

private:
    // The active plug-in: pl_trigger before pl_guard; null when neither is.
    TConditionBinding* active();

    IConditionHost& host_;
    IPluginBridges* modules_;
    TConditionPlugin trigger_;
    ConditionServer guard_;
};
