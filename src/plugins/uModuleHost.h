#pragma once
// The main window's own module plug-ins: agent ordering (pl_agentorder, "代理委托", in the
// centre panel), general ordering (pl_genorder, "通用委托", in the order-entry panel) and
// unified authentication (pl_unifiedauth, in the main window), at most one in use at a
// time; the switches between them and plain ordering ("普通委托"); the events forwarded to
// the first loaded module and its callback's effects; and the helper libraries loaded for
// one call. A module's request to release the modules (-2019) or to end the program
// (-2018) is carried out once its callback has returned. GUI thread only.

#include "IModuleHost.h"
#include "IModuleWindow.h"
#include "IPluginBus.h"
#include "ModulePlugin.h"
#include "ModuleStartRecord.h"

#include <QObject>
#include <memory>
#include <vector>

class TBizUnpacker;
class TGridModel;
class TRealPL;
struct TCommRouting;

class TModuleHost : public IModuleHost {
public:
    TModuleHost(QString folder, IModuleWindow& window, IPluginBus& bus, TCommRouting& routing,
                TModuleStartRecord& start, TRealPL* realPL = nullptr);
    ~TModuleHost() override;

    // ---- loading ---------------------------------------------------------------------------
    // Loads libName from the program's folder and starts moduleName in parent: false (and
    // the reason shown, but nothing for a missing library) when it could not.
    bool LoadPluginModule(const QString& libName, const QString& moduleName, QWidget* parent);
    // The module of that library, or every module for kClearAll; then normal order entry.
    void UnloadPluginModule(const QString& name);
    bool IsPluginLoaded(const QString& name) const;
    // Unloads every module without touching the main window: for its destruction, when
    // the window can no longer take calls.
    void ReleaseAll();
    int ModuleCount() const { return int(modules_.size()); }
    // The window the first module made in its panel; null without one.
    QWidget* FirstModuleWindow() const;

    // ---- the ordering switches ---------------------------------------------------------------
    void mniNCombineTradeClick(); // "代理委托"
    void mniNCommEntrustClick();  // "通用委托"
    void NNormalEntrustClick();   // "普通委托"
    bool AgentOrdering() const;
    bool GeneralOrdering() const;

    // ---- unified authentication ----------------------------------------------------------
    // The login step: the product list from the answer's rows, then the module in the main
    // window. False when it did not start, which ends the program (IModuleWindow::EndProgram).
    bool StartUnifiedAuth(TBizUnpacker& answerRows);
    static TPluginTextList AuthProductsOf(TBizUnpacker& answerRows);
    // Read at shutdown for the terminal-authentication record.
    bool UnifiedAuthTookPlace() const { return unifiedAuthDone_; }
    const QByteArray& UnifiedAuthId() const { return authId_; }

    // ---- helper libraries ----------------------------------------------------------------
    // Loads libName for one call with paramText, shows what failed, frees it in every case;
    // true when the helper did its work.
    bool RunHelperDll(const QString& libName, const QString& paramText);
    // The same for any owner window: a helper library of folder run once, its failure said
    // in a message box.
    static bool RunHelper(const QString& folder, const QString& libName, QWidget* owner, const QString& paramText);

    // ---- events for the first module ---------------------------------------------------
    void ForwardPriceToPlugin(const QByteArray& record);          // -2005
    void ForwardPushToPlugin(const QByteArray& record, int kind); // -2009 for kinds 2 and 3
    void ForwardArbiQuote(const QByteArray& record);              // -2005 while agent ordering is on
    void LayoutChanged();                                         // -1
    void Refresh();                                               // -2002
    void SettingsAccepted();                                      // -2003
    void PriceRowDoubleClicked(const QString& priceRowText);      // -2004
    void PositionRowDoubleClicked(const QString& positionRowText); // -2021
    void PriceRowClicked(TGridModel* grid, int row);              // 0, while agent ordering is on
    void LinkChanged(bool tradeUp);                               // -2023
    void Answer(const QByteArray& data, int funcNo, int status);  // an answer or its copy

    static constexpr char kClearAll[] = "ClearAllMoudle";
    static constexpr char kAgentLib[] = "pl_agentorder";
    static constexpr char kGeneralLib[] = "pl_genorder";
    static constexpr char kAuthLib[] = "pl_unifiedauth";
    static constexpr char kPrintLib[] = "pl_print";
    static constexpr char kLoadFailed[] = "加载插件失败！";
    static constexpr char kFormatFailed[] = "插件格式读取失败！";
    static constexpr char kErrorCaption[] = "错误";
    static constexpr char kTradeLinkDown[] = "交易服务器断开连接，请稍候重试！";
    static constexpr char kRefusalCaption[] = "操作提示";
    static constexpr char kHelperLoadFailed[] = "动态链接库调用失败！";
    static constexpr char kHelperNoExport[] = "GetProcAddress错误！";
    static constexpr char kHelperFailed[] = "窗体打开失败！";
    static constexpr char kHelperCaption[] = "错误信息";
    static constexpr int kLibNameChars = 32;
    static constexpr int kGeneralEntrustWidth = 210;
    static constexpr int kNormalEntrustWidth = 181;

    // ---- IModuleHost: the first module's callback ------------------------------------------
    void StatusText(int kind, const QString& text) override;
    void RefreshTradePage() override;
    void HintOrLog(int flag, const QString& text) override;
    void AddPushAccount(qint64 fundAccount, const QString& branchNo) override;
    void SubscribePushAccounts() override;
    void Resubscribe() override;
    void PlayStatusSound(char entrustStatus) override;
    void SelectCode(const QString& code) override;
    void SetDepthPanel(bool on) override;
    void BillConfirmed() override;
    void SubscribeCodes(const QStringList& codes) override;
    void ShowCombinationPage() override;
    void ShowOrderPage() override;
    void EndProgram() override;
    void UnifiedAuthDone(const QByteArray& authId) override;
    std::optional<TPluginQuoteValues> QuoteOf(const QString& code) override;
    std::optional<QString> ExchangeOfContract(const QString& code) override;
    void RawRequest(QByteArrayView body, int funcNo, int mode, int marker) override;

private:
    struct Entry {
        QString LibName; // at most kLibNameChars characters
        std::unique_ptr<TModulePlugin> Plugin;
    };
    TModulePlugin* first() const;
    void publish();
    void profitPanelAfterSwitch();
    bool tradeLinkUp() const;
    // Runs work once the module's code below the current call has returned.
    void afterCallback(std::function<void()> work);

    QString folder_;
    IModuleWindow& window_;
    IPluginBus& bus_;
    TCommRouting& routing_;
    TModuleStartRecord& start_;
    TRealPL* realPL_;
    std::vector<Entry> modules_;
    TPluginTextList authProducts_;
    QByteArray authId_;
    bool unifiedAuthDone_ = false;
    TGridModel* clickedGrid_ = nullptr; // the variable whose address code 0 passes
    QObject queue_;                     // receives the deferred work; gone with the host
};
