/*
 * Lets tests run the module plug-ins against real shared libraries but a scripted main window, and
 * look at both ends of the traffic. ModulesTest builds the plug-ins on the first call of
 * modules(), so a test can install libraries and adjust the window before that. The plug-ins then
 * ask FakeModuleWindow, which answers from its public members and keeps effects either as lines in
 * calls or as changed members. From the other side ModuleFixture opens the same library by its
 * path, reads what the module received and makes it call back. Lists, grids and panels are handed
 * out as pointers into the window, so it has to outlive the plug-ins.
 */
#pragma once
// The module plug-ins' test bench: a main window that records every effect and holds the
// panels and grids the modules fill, a view of what a fixture module recorded and its test
// commands, and a program folder with the fixture modules a test installs.

#include "ConditionTestSupport.h"

#include "mainwin/uFundGrid.h"
#include "mainwin/uRCCommnGrid.h"
#include "platform/grid/TGridModel.h"
#include "plugins/ModulePlugins.h"
#include "foundation/ui/PromptService.h"

#include <QCheckBox>
#include <QLabel>

// The main window as the module plug-ins see it.
class FakeModuleWindow : public IModuleWindow {
public:
    // Builds the widgets as children of window, directly or through a panel, so Qt deletes them
    // with it and the raw pointers kept here own nothing.
    FakeModuleWindow() {
        window.resize(1000, 700);
        const std::pair<TModulePanel, const char*> names[] = {
            {TModulePanel::Batch, "pnlBatchOrder"}, {TModulePanel::AutoCode, "pnlautocode"},
            {TModulePanel::ProfitBar, "pnlPL"},     {TModulePanel::Center, "pnlCenter"},
            {TModulePanel::Entrust, "pnlEntrust"},
        };
        for (const auto& [panel, name] : names) {
            auto* widget = new QWidget(&window);
            widget->setObjectName(QString::fromLatin1(name));
            widget->resize(400, 200);
            panels[panel] = widget;
        }
        // Sits inside the profit bar and is therefore made after the loop: before it,
        // panels[TModulePanel::ProfitBar] would insert a null entry and the widget would get no
        // parent to delete it.
        panels[TModulePanel::Profit] = new QWidget(panels[TModulePanel::ProfitBar]);
        panels[TModulePanel::Profit]->setObjectName("pnlRealPL");
        // The window itself doubles as the main panel. It is a plain member, so whoever receives
        // this pointer must not delete it.
        panels[TModulePanel::Main] = &window;
        contractBox = new QWidget(panels[TModulePanel::Entrust]);
        contractBox->setObjectName("cbbEntrustCode");
        hedge = new QCheckBox(&window);
        op.BranchNo = "8";
        op.FundAccount = "10086";
        op.RightBatchOrder = true;
        // Each line has four comma-separated parts with the code second. One code is lower case
        // (cu2412) and one upper case (CU2501), so tests meet both spellings.
        contracts = {"F1,SR409,白糖409,10", "F3,cu2412,铜2412,5", "F3,CU2501,铜2501,5"};
        TTradeCodeInfo code{};
        // Copies two characters without a terminator; the value-initialised record supplies the
        // zeros after them.
        std::memcpy(code.ExchType, "F1", 2);
        tradeCodes << code;
        codeShortcuts = {"1=SR409"};
        productShortcuts = {"sr=SR409", "cu=cu2412"};
        // login has no initialiser of its own, so it is cleared here, and this must come before
        // the account is copied in or the copy would be wiped.
        std::memset(&login, 0, sizeof login);
        std::memcpy(login.FundAccount, "10086", 5);
        // Both hold grids get the same set-up and the fund grid its own, from the main window's
        // grid classes, so column changes there reach the tests without edits here.
        TRCCommnGrid::SetUpGrid(hold);
        TRCCommnGrid::SetUpGrid(holdF);
        TFundGrid::SetUp(fund);
        // Gives the 17 entries distinct values, 0x100 to 0x110, so a shifted or swapped colour
        // shows up in a comparison.
        for (int i = 0; i < 17; ++i)
            colours[std::size_t(i)] = 0x100 + i;
    }

    int language = 2052;
    // From here to exchange the members are the window's answers and state. Tests may change them
    // at any time, since the overrides read them anew on each call.
    TROperator op;
    TLoginInfo login;
    TPluginTextList contracts, codeShortcuts, productShortcuts;
    TPluginTradeCodeList tradeCodes;
    QWidget window;
    // ModulePanel looks panels up with operator[], so a panel the constructor did not fill comes
    // back as null and is added to the map as such.
    std::map<TModulePanel, QWidget*> panels;
    QWidget* contractBox = nullptr;
    QCheckBox* hedge = nullptr;
    TGridModel hold{"AdvGridQueryHold"}, holdF{"AdvGridQueryHoldF"}, fund{"AdvGridQueryFund"};
    TOrderStatusColours colours{};
    TTradePage page = TTradePage::Order;
    bool showHoldOnOrderPage = false;
    bool depthChecked = false, showing = true, agentAllowed = true, generalAllowed = true, oneRow = false;
    bool batchTab = true, agentChecked = false, generalChecked = false;
    int entrustWidth = 181;
    QString contractText;
    QStringList pushAccounts;
    std::optional<TPluginQuoteValues> quote;
    std::optional<QString> exchange;
    // calls holds the recorded effects in order. logs holds every text given to WriteLog,
    // including those of kind 0, which calls leaves out.
    QStringList calls, logs;
    // Optional hook that RefreshTradePage runs, for tests that need something to happen while a
    // plug-in is still inside that call.
    std::function<void()> onRefresh;

    // ---- IConditionHost ------------------------------------------------------------------
    int Language() const override { return language; }
    // The operator and the login are returned by value, so a caller holds a snapshot and sees
    // later changes only by asking again.
    TROperator OperatorRecord() const override { return op; }
    TLoginInfo LoginInfo() const override { return login; }
    // The list getters return addresses of members and never null. A holder of such a pointer sees
    // later edits of the list, and the pointer ends with this window.
    const TPluginTextList* ContractLines() const override { return &contracts; }
    const TPluginTradeCodeList* TradeCodes() const override { return &tradeCodes; }
    const TPluginTextList* CodeShortcuts() const override { return &codeShortcuts; }
    const TPluginTextList* ProductShortcuts() const override { return &productShortcuts; }
    QWidget* ConditionPanel(TConditionPage) override { return &window; }
    // The condition page overrides with empty bodies leave no trace, so an absent line in calls
    // proves nothing about them.
    void SetPageTabVisible(TConditionPage, bool) override {}
    void SetStopLossButtonVisible(bool) override {}
    void ShowReturnMsg(int kind, const QString& text) override { calls << QStringLiteral("status(%1,%2)").arg(kind).arg(text); }
    void ShowHintMsg(int kind, const QString& text) override { calls << QStringLiteral("hint(%1,%2)").arg(kind).arg(text); }
    // Ordinary lines of kind 0 go to logs alone, which keeps exact comparisons of calls free of
    // them. WriteLog(1, "x") adds "x" to logs and "log(1,x)" to calls.
    void WriteLog(int kind, const QString& text) override {
        logs << text;
        if (kind != 0)
            calls << QStringLiteral("log(%1,%2)").arg(kind).arg(text);
    }
    void SelectPriceRow(const QString& code) override { calls << QStringLiteral("select(%1)").arg(code); }
    void SubscribeQuote(const QString& code) override { calls << QStringLiteral("subscribe(%1)").arg(code); }
    bool OnTopChecked() const override { return false; }
    void SetOnTopChecked(bool) override {}
    void ToggleOnTop() override { calls << "toggle"; }
    void BringConditionPageForward(bool) override {}
    void OpenHelpTopic(const QString&) override {}
    void QueryFund() override { calls << "queryFund"; }

    // ---- IModuleWindow ---------------------------------------------------------------------
    QWidget* ModulePanel(TModulePanel panel) override { return panels[panel]; }
    // Like the other plain setters below, this changes a member and records no call; tests check
    // the member instead.
    void SetBatchTabVisible(bool visible) override { batchTab = visible; }
    TTradePage ActiveTradePage() const override { return page; }
    bool ShowHoldOnOrderPage() const override { return showHoldOnOrderPage; }
    TGridModel* HoldGrid() override { return &hold; }
    TGridModel* HoldGridOnOrderPage() override { return &holdF; }
    TGridModel* FundGrid() override { return &fund; }
    // Returns the address of the member that holds the pointer, not the check box itself, so the
    // reader has to dereference twice.
    QCheckBox* const* HedgeCheckBoxMember() const override { return &hedge; }
    TOrderStatusColours OrderStatusColours() const override { return colours; }
    // Fills only the branch and the operator and leaves the rest at its defaults. It reads op on
    // each call, so a changed op takes effect the next time a source is asked for.
    TDLLInitSource InitSource() const override {
        TDLLInitSource s;
        s.BranchNo = op.BranchNo;
        s.Operator = op;
        return s;
    }
    bool DepthPanelChecked() const override { return depthChecked; }
    bool MainWindowShowing() const override { return showing; }
    bool AgentOrderingAllowed() const override { return agentAllowed; }
    bool GeneralOrderingAllowed() const override { return generalAllowed; }
    QWidget* ContractBox() override { return contractBox; }
    // Only the first value follows oneRow. The others are fixed, so tests can calculate expected
    // positions from them.
    TAutoCodeLayout AutoCodeLayout() const override { return {oneRow, 300, 60, 20, 5, 100}; }
    void SetContractBoxText(const QString& code) override {
        contractText = code;
        calls << QStringLiteral("contract(%1)").arg(code);
    }
    void PriceFromQuote() override { calls << "priceFromQuote"; }
    void ClearEntrustInputs() override { calls << "clearInputs"; }
    bool OneRowEntryStyle() const override { return oneRow; }
    void UseColumnEntryLayout() override { calls << "columns"; }
    void SetOneRowEntryStyle(bool value) override { oneRow = value; }
    void SetEntrustPanelWidth(int width) override { entrustWidth = width; }
    void RestoreNormalEntryLayout() override { calls << "normalLayout"; }
    void NormalOrderingChosen() override { calls << "normalChosen"; }
    void ReapplyDepthPanelCheck() override { calls << "depthCheck"; }
    void ShowOrderPage() override { calls << "orderPage"; }
    void ShowCombinationPage() override { calls << "combinationPage"; }
    // The line is recorded before the hook runs, so calls made from inside the hook appear after
    // "refresh".
    void RefreshTradePage() override {
        calls << "refresh";
        if (onRefresh)
            onRefresh();
    }
    void SetAgentOrderingChecked(bool checked) override { agentChecked = checked; }
    void SetGeneralOrderingChecked(bool checked) override { generalChecked = checked; }
    // Replaces the whole list with the window's own account, "10086;8" with the defaults, whereas
    // AddPushAccount appends and does not filter duplicates.
    void ResetPushAccounts() override { pushAccounts = {QString::fromLatin1(login.FundAccount) + ";" + op.BranchNo}; }
    void AddPushAccount(const QString& account, const QString& branch) override { pushAccounts << account + ";" + branch; }
    void SubscribePushAccounts() override { calls << "subscribeAccounts"; }
    void Resubscribe() override { calls << "resubscribe"; }
    void PlayStatusSound(QChar status) override { calls << QStringLiteral("sound(%1)").arg(status); }
    void ShowInDepthFrame(const QString& code) override { calls << QStringLiteral("depthFrame(%1)").arg(code); }
    void SetDepthPanel(bool on) override { calls << QStringLiteral("depth(%1)").arg(on); }
    void BillConfirmed() override { calls << "billConfirmed"; }
    void SubscribeQuoteList(const QStringList& codes) override { calls << "quotes(" + codes.join('|') + ")"; }
    std::optional<TPluginQuoteValues> QuoteOfPriceRow(const QString& code) override {
        calls << QStringLiteral("quoteOf(%1)").arg(code);
        return quote;
    }
    std::optional<QString> CheckContractExchange(const QString& code) override {
        calls << QStringLiteral("exchangeOf(%1)").arg(code);
        return exchange;
    }
    void UnifiedAuthFinished() override { calls << "authFinished"; }
    // Only records the request; the test goes on running and can check what follows.
    void EndProgram() override { calls << "end"; }
};

// What one fixture module recorded, and its test commands, by the library's path.
class ModuleFixture {
public:
    // Stores the path and resolves functions again in each method. The object can therefore be
    // created before the library is loaded.
    explicit ModuleFixture(QString path) : view_(std::move(path)) {}

    QStringList calls() const {
        QStringList out;
        view_.with([&](void* h) {
            auto count = view_.bind<std::int32_t (*)()>(h, "ModuleFixtureCallCount");
            auto at = view_.bind<const char* (*)(std::int32_t)>(h, "ModuleFixtureCallAt");
            // fromUtf8 copies each text while the library is open, so the returned list stays
            // valid after the module is unloaded.
            for (int i = 0; i < count(); ++i)
                out << QString::fromUtf8(at(i));
        });
        return out;
    }
    // The DllModuleDeal lines of a code.
    QStringList deals(int code) const {
        QStringList out;
        // The trailing blank makes the code match as a whole: asking for -200 does not pick up
        // lines of -2004.
        const QString head = QStringLiteral("DllModuleDeal %1 ").arg(code);
        for (const QString& c : calls())
            if (c.startsWith(head))
                out << c;
        return out;
    }
    void reset() const {
        view_.with([&](void* h) { view_.bind<void (*)()>(h, "ModuleFixtureReset")(); });
    }
    // The sizes of the contract list and the trading-code list the module holds from its
    // start record (-1: none handed over), read now.
    std::pair<int, int> listSizes() const {
        // Starts at -2, a value apart from the -1 for "none handed over", so a result of -2 means
        // that the fixture wrote nothing.
        std::int32_t contracts = -2, codes = -2;
        view_.with([&](void* h) {
            view_.bind<void (*)(std::int32_t*, std::int32_t*)>(h, "ModuleFixtureListSizes")(&contracts, &codes);
        });
        return {contracts, codes};
    }
    // ASSERT_NE needs a function returning void, and on failure it leaves only this function; the
    // calling test carries on.
    void callBack(void* data, std::int32_t len, std::int32_t code, std::intptr_t flag = 0) const {
        using Fn = void (*)(void*, std::int32_t, std::int32_t, std::intptr_t);
        Fn fn = nullptr;
        // Only the address is taken inside the block. The call comes after it, so the plug-in's
        // own reference alone keeps the library mapped, and an unload triggered by the callback
        // behaves as it would in the program.
        view_.with([&](void* h) { fn = view_.bind<Fn>(h, "ModuleFixtureCallBack"); });
        // Called without an extra reference, as the module's own window would call.
        ASSERT_NE(fn, nullptr);
        fn(data, len, code, flag);
    }
    // Hands the request to the module instead of calling back at once: first the code it is tied
    // to, then the callback's arguments in the same order as in callBack.
    void callBackDuring(int onCode, const void* data, std::int32_t len, std::int32_t code,
                        std::intptr_t flag = 0) const {
        using Fn = void (*)(std::int32_t, const void*, std::int32_t, std::int32_t, std::intptr_t);
        view_.with([&](void* h) { view_.bind<Fn>(h, "ModuleFixtureCallBackDuring")(onCode, data, len, code, flag); });
    }
    void answerInt(int code, int value) const {
        view_.with([&](void* h) { view_.bind<void (*)(std::int32_t, std::int32_t)>(h, "ModuleFixtureAnswerInt")(code, value); });
    }
    // Asks by path and does not go through the view's block, since opening the library for the
    // question could itself map it.
    bool mapped() const { return isMapped(view_.path()); }

private:
    FixtureView view_;
};

// The prompts shown, as "text/caption".
inline QStringList promptTexts(const ScriptedPromptService& prompts) {
    QStringList out;
    for (const auto& p : prompts.prompts())
        out << p.text + "/" + p.caption;
    return out;
}

// Writes the address in decimal after an "@"; a null pointer gives "@0".
inline QString addressText(const void* p) {
    return QStringLiteral("@%1").arg(quintptr(p));
}

// A program folder with the fixture modules a test installs, and the module plug-ins over it.
class ModulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Both the first link and the push link start as up, so a test that needs a broken
        // connection has to take it down itself.
        routing.Links.SetLinkUp(0, true);
        routing.PushLinkUp = true;
    }
    void install(const QString& name, const QString& variant = {}) { installFixture(folder.path(), name, variant); }
    // Creates the plug-ins on first use and returns the same object afterwards, so install
    // libraries and prepare the window before the first call.
    TModulePlugins& modules() {
        if (!modules_)
            modules_ = std::make_unique<TModulePlugins>(folder.path(), window, bus, routing);
        return *modules_;
    }
    // Only forms the path and does not check that the library was installed. The name must be the
    // one given to install, without ".so".
    ModuleFixture fixture(const QString& name) const { return ModuleFixture(QDir(folder.path()).filePath(name + ".so")); }

    QTemporaryDir folder;
    FakeModuleWindow window;
    FakePluginBus bus;
    TCommRouting routing;
    ScriptedPromptService prompts;
    // Declared last so that it is destroyed first: the plug-ins go while the window, the bus, the
    // routing and the folder they were built with still exist.
    std::unique_ptr<TModulePlugins> modules_;
};
