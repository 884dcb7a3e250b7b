// The plug-ins in the real main window against simbroker, with the fixture plug-ins in the
// program folder: the condition page and an order from it, the modules started after the
// window shows in their order, quotes reaching the profit module, unified authentication at
// login, the ordering-mode menu items, the row routing and the unload order at shutdown.

#include "MainWindowRig.h"
#include "ModuleTestSupport.h"
#include "support/Screenshot.h"

#include "MainMenus.h"
#include "ModuleWindowHost.h"
#include "foundation/BizPacket.h"
#include "plugins/ConditionPlugins.h"
#include "mainwin/EntryPanel.h"
#include "platform/Gbk.h"
#include "plugins/ModulePlugins.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace mainwintest;

namespace {

// Every condition and module right, so that each plug-in may start.
const QString kAllRights = QStringLiteral("78134 56R").remove(QLatin1Char(' '));

// The names of the panels that took a plug-in's window, in the order the windows came
// (the window's own name is set after it joined the panel: it is read at the end).
class ChildOrder : public QObject {
public:
    // Only children that join after this call are recorded, so a panel has to be watched before
    // its plug-in starts. A null panel is passed over, which lets a caller hand in the result of a
    // findChild that found nothing.
    void watch(QWidget* panel) {
        if (panel)
            panel->installEventFilter(this);
    }
    // Names are compared here and not in the event filter. A window destroyed in the meantime has
    // become a null QPointer and drops out, so call this while the plug-ins are still loaded.
    QStringList panels() const {
        QStringList out;
        for (const auto& [panel, child] : added_)
            if (child && (child->objectName() == QLatin1String("frmFixtureModule") ||
                          child->objectName().startsWith(QLatin1String("pl_"))))
                out << panel;
        return out;
    }

protected:
    // ChildAdded can arrive while the child is still being constructed, so its pointer is stored
    // and nothing but its widget type is asked. Returning false lets the panel handle the event as
    // usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType())
            added_.emplace_back(watched->objectName(), QPointer<QObject>(static_cast<QChildEvent*>(event)->child()));
        return false;
    }

private:
    // Pairs of the panel's object name and a guarded pointer to the child, in order of arrival.
    std::vector<std::pair<QString, QPointer<QObject>>> added_;
};

} // namespace

// Shared fixture of the module tests. A test installs the plug-ins it needs into the program
// folder before it logs in, then reads what each one recorded through module() or a FixtureView.
class MainWindowModules : public MainWindowRig {
protected:
    // Replaces the account's rights with the full set. unifiedAuth is read when this runs, so a
    // fixture that wants row 17 sets the flag in its constructor; inside a test body it would come
    // too late.
    sim::SimConfig config() const override {
        sim::SimConfig c = withRights([](QString& rights) { rights = kAllRights; });
        if (unifiedAuth)
            c.site.rows.insert(17, QStringLiteral("1"));
        return c;
    }

    void install(const QString& name, const QString& variant = {}) { installFixture(programFolder(), name, variant); }
    // Built from the library's path on each call. The calls a plug-in recorded do not live in this
    // object: tests reset through one temporary and read the new calls through another.
    ModuleFixture module(const QString& name) const { return ModuleFixture(programFolder() + "/" + name + ".so"); }
    QAction* action(const char* name) const { return window->Menus().Action(QString::fromLatin1(name)); }
    // The steps are waited for only after a successful login. Tests in which a module holds the
    // chain up or ends it call login() alone, as this wait could not succeed there.
    bool loginAndWait() { return login() && waitSteps(30000); }

    // The lines of the application log that start with prefix, without it.
    QStringList logLines(const QString& prefix) const {
        QStringList out;
        for (const QString& line : appLog().split(QLatin1Char('\n'))) {
            // The prefix may stand anywhere in the line, so whatever the log writes ahead of it
            // does not matter. With a prefix of 4 characters found at position 10, the result is
            // the trimmed text from position 14 on.
            const int at = line.indexOf(prefix);
            if (at >= 0)
                out << line.mid(at + prefix.size()).trimmed();
        }
        return out;
    }

    bool unifiedAuth = false;
};

TEST_F(MainWindowModules, ConditionPageShowsThePluginsFormAndItsOrderReachesSimbroker) {
    install(QStringLiteral("pl_trigger"));
    ASSERT_TRUE(loginAndWait());
    TMainFrame& frame = window->Frame();
    QWidget* sheet = frame.ConditionSheets[0];
    ASSERT_TRUE(frame.pcTrade->isTabVisible(frame.pcTrade->indexOf(sheet)));
    EXPECT_FALSE(frame.ConditionPanels[0]->findChildren<QWidget*>().isEmpty());
    frame.pcTrade->setCurrentWidget(sheet);
    EXPECT_EQ(frame.TradePageNumber(), TMainFrame::kConditionPage);

    // The plug-in's waited order goes out through the window's own trade client.
    auto packer = orderPackerOf(window->Comm().session);
    // The request carries the address of this pointer, not the packer itself, so both the variable
    // and the packer that owns the object must stay alive until callBack returns.
    TBizPacker* variable = packer.get();
    const TPluginData request{&variable, 0, 1004, 0, 0};
    // Starts with values that neither check below accepts, so an answer left untouched by the
    // callback fails the test.
    TPluginAnswer answer{nullptr, -1, 0};
    const std::size_t orders = server->control().requestsOf(1004).size();
    // No events are pumped between this call and the checks: the order has reached the server and
    // its answer is filled in by the time callBack returns.
    FixtureView(programFolder() + "/pl_trigger.so").callBack(&request, &answer, 10000, 1);
    EXPECT_EQ(server->control().requestsOf(1004).size(), orders + 1);
    EXPECT_EQ(answer.FuncNo, 1004);
    ASSERT_GT(answer.Size, 0);
    EXPECT_TRUE(QByteArray(answer.Data, answer.Size).contains("entrust_no"));
    qmtest::SaveScreenshot(*window, QStringLiteral("mainwin_condition_page"));
}

// The preferences of MyTrade.ini reach the operator record at the login and after each OK
// of the preferences dialog, and the condition plug-in receives the record as it then is.
TEST_F(MainWindowModules, ThePluginsReceiveTheOperatorWithThePreferencesOfTheFile) {
    install(QStringLiteral("pl_trigger"));
    {
        // The inner block destroys the IniFile before the login that has to read the preferences.
        IniFile prefs(accountPrefs());
        prefs.writeInteger("Param", "WithDrawAllType", 1);
        prefs.writeBool("Param", "ConfirmEntrust", true);
        prefs.writeBool("Param", "ShfeMOrderToHLPrice", true);
    }
    ASSERT_TRUE(loginAndWait());
    // A copy as of the login. The checks after the dialog ask the session again, since this one
    // does not follow later changes.
    const TROperator op = window->Comm().session.operatorRecord();
    EXPECT_EQ(op.WithDrawAllType, 1);
    EXPECT_TRUE(op.ConfirmEntrust);
    EXPECT_TRUE(op.ShfeMOrderToHLPrice);
    const FixtureView plugin(programFolder() + QStringLiteral("/pl_trigger.so"));
    // Reads one byte of the newest operator record the plug-in was given, fetching the calls
    // afresh each time. It gives -1 if there was no call or the record ends before the offset. The
    // cast through uint8_t keeps real bytes apart from that mark: 0xFF reads as 255, not -1.
    const auto operatorByte = [&](int offset) {
        const auto calls = plugin.functions(cond::kOperator);
        return calls.empty() || calls.back().bytes.size() <= offset
                   ? -1
                   : int(std::uint8_t(calls.back().bytes[offset]));
    };
    EXPECT_EQ(operatorByte(135), 1); // WithDrawAllType
    EXPECT_EQ(operatorByte(156), 1); // ConfirmEntrust
    EXPECT_EQ(operatorByte(179), 1); // ShfeMOrderToHLPrice

    // The handler must be registered before the menu item is triggered, because the dialog runs
    // inside trigger(): nothing may be pending directly afterwards.
    dialogs.expect(QStringLiteral("frmEntrustConfig"), [&](QDialog& d) {
        d.findChild<QComboBox*>(QStringLiteral("cbbWithdrawType"))->setCurrentIndex(2);
        d.findChild<QCheckBox*>(QStringLiteral("chkConfirmEntrust"))->setChecked(false);
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    // The login has already sent operator records, so the dialog's OK is measured as exactly one
    // more than this count.
    const std::size_t told = plugin.functions(cond::kOperator).size();
    action("NEntrustConfig")->trigger();
    ASSERT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(window->Comm().session.operatorRecord().WithDrawAllType, 2);
    EXPECT_FALSE(window->Comm().session.operatorRecord().ConfirmEntrust);
    EXPECT_EQ(plugin.functions(cond::kOperator).size(), told + 1);
    EXPECT_EQ(operatorByte(135), 2);
    EXPECT_EQ(operatorByte(156), 0);
    // A total, not a difference: the settings notice comes from the dialog's OK alone, and the
    // login must not have sent one.
    EXPECT_EQ(plugin.functions(cond::kSettingsAccepted).size(), 1u);
}

TEST_F(MainWindowModules, PluginsStartAfterTheWindowShowsInTheirOrder) {
    for (const char* name : {"pl_livepnl", "pl_trigger", "pl_guard", "pl_bulk", "pl_codehint"})
        install(QString::fromLatin1(name));
    // The window is made ahead of the login so that the panels are watched before a plug-in window
    // can join them.
    makeWindow();
    ChildOrder order;
    TMainFrame& frame = window->Frame();
    // Both condition panels are watched, so a window appearing on the second one would add an
    // entry and break the expected list.
    for (QWidget* panel : {frame.pnlRealPL, frame.ConditionPanels[0], frame.ConditionPanels[1], frame.pnlBatchOrder})
        order.watch(panel);
    // Starts as true so that the check below also fails if MainWindowShown is never emitted.
    bool anyLoadedWhenShown = true;
    QObject::connect(window.get(), &TfrmMain::MainWindowShown, [&] {
        anyLoadedWhenShown = window->Modules().RealPL().Loaded() || window->Modules().Batch().Loaded();
        // This panel is looked up only when the window shows, which is still early enough because
        // the code-completion module has not started by then.
        order.watch(window->findChild<QWidget*>(QStringLiteral("pnlautocode")));
    });
    ASSERT_TRUE(loginAndWait());
    EXPECT_FALSE(anyLoadedWhenShown);
    TModulePlugins& modules = window->Modules();
    EXPECT_TRUE(modules.RealPL().Loaded());
    EXPECT_TRUE(modules.Batch().Loaded());
    EXPECT_TRUE(modules.AutoCode().Loaded());
    EXPECT_TRUE(window->Plugins().Trigger().Active());
    // pl_guard stays off beside an active pl_trigger.
    EXPECT_EQ(order.panels(), QStringList({"pnlRealPL", "pnlCondition", "pnlBatchOrder", "pnlautocode"}));
    EXPECT_TRUE(frame.pnlPL->isVisible());
    EXPECT_EQ(frame.pnlPL->height(), TRealPL::kBarHeight);
    EXPECT_TRUE(frame.pcTrade->isTabVisible(frame.pcTrade->indexOf(frame.tsBatch)));
    // The batch module is told when its page comes and goes.
    module(QStringLiteral("pl_bulk")).reset();
    frame.pcTrade->setCurrentWidget(frame.tsBatch);
    // section() drops the leading word, so "DllModuleDeal -2016 0 0" becomes "-2016 0 0". If the
    // module was told nothing, value(0) yields an empty string and the comparison fails without an
    // index error.
    EXPECT_EQ(module(QStringLiteral("pl_bulk")).deals(-2016).value(0).section(' ', 1, 3),
              QStringLiteral("-2016 0 0"));
    EXPECT_TRUE(window->Comm().routing.BatchPageShown);
    ASSERT_TRUE(pumpUntil([&] { return frame.pnlBatchOrder->findChild<QWidget*>("frmFixtureModule") &&
                                       frame.pnlBatchOrder->findChild<QWidget*>("frmFixtureModule")->isVisible(); }));
    qmtest::SaveScreenshot(*window, QStringLiteral("mainwin_batch_page"));

    // The always-on-top toggle reaches the batch and profit modules with its new state.
    for (const char* name : {"pl_bulk", "pl_livepnl"})
        module(QString::fromLatin1(name)).reset();
    window->ModuleHost().ToggleOnTop();
    // Comparing the whole list proves one notice per toggle. The closing 1 is the new state and
    // agrees with OnTop in the operator record.
    for (const char* name : {"pl_bulk", "pl_livepnl"})
        EXPECT_EQ(module(QString::fromLatin1(name)).deals(-2017), QStringList({"DllModuleDeal -2017 0 1"})) << name;
    EXPECT_TRUE(window->Comm().session.operatorRecord().OnTop);
    // The menu item "总在最前" tells them too.
    module(QStringLiteral("pl_bulk")).reset();
    action("mniOnTop")->trigger();
    EXPECT_EQ(module(QStringLiteral("pl_bulk")).deals(-2017).size(), 1);
}

// The market moves with the clock, so quotes keep coming for the subscribed page.
class ModulesWithMarket : public MainWindowModules {
protected:
    // Set in the constructor because the market has to be chosen before the fixture's SetUp and
    // the test body run.
    ModulesWithMarket() { runMarket = true; }
};

TEST_F(ModulesWithMarket, QuotesOfThePushReachTheProfitModule) {
    install(QStringLiteral("pl_livepnl"));
    ASSERT_TRUE(loginAndWait());
    ModuleFixture profit = module(QStringLiteral("pl_livepnl"));
    // Quotes arrive in their own time after the login, so the first one is waited for rather than
    // expected at once.
    ASSERT_TRUE(pumpUntil([&] { return !profit.deals(-2005).isEmpty(); }, 30000));
    EXPECT_TRUE(profit.deals(-2005).first().startsWith(QStringLiteral("DllModuleDeal -2005 308 0|")));
    // The funds answer of the login's queries was handed over too (code 2).
    ASSERT_TRUE(pumpUntil([&] { return !profit.deals(2).isEmpty(); }, 15000));

    // A deal of the account: fresh funds for the module, then the profits recalculated.
    profit.reset();
    // The reset above cleared the calls of the login, so the notices 1 and 2 awaited below can
    // only stem from what happens from here on.
    auto packer = orderPackerOf(window->Comm().session);
    QByteArray whole;
    ASSERT_TRUE(window->Comm().Trade()->SendPackerSync(*packer, 1004, whole));
    // The two notices may come in either order. On a timeout the message shows the first 2000
    // characters of what the module was called with.
    ASSERT_TRUE(pumpUntil([&] { return !profit.deals(1).isEmpty() && !profit.deals(2).isEmpty(); }, 30000))
        << profit.calls().join('\n').left(2000).toStdString();
}

TEST_F(MainWindowModules, TheProfitModuleSeesTheContractsAndTradingCodesOfTheLogin) {
    install(QStringLiteral("pl_livepnl"));
    ASSERT_TRUE(loginAndWait());
    ModuleFixture profit = module(QStringLiteral("pl_livepnl"));
    // The module started before the post-login steps asked for either list.
    ASSERT_TRUE(pumpUntil([&] { return !window->Comm().session.tradeCodes().empty(); }, 15000));
    // Both lists fill during or after the post-login steps. Reading the sizes before these two
    // waits could compare lists that are still growing.
    ASSERT_TRUE(pumpUntil([&] { return window->Frame().PriceGrids[1]->RowCount() > 2; }, 15000));
    const auto [contracts, codes] = profit.listSizes();
    EXPECT_EQ(contracts, int(window->Comm().session.contractLines().size()));
    // Without the checks against zero, two empty lists would count as a match.
    EXPECT_GT(contracts, 0);
    EXPECT_EQ(codes, int(window->Comm().session.tradeCodes().size()));
    EXPECT_GT(codes, 0);
}

TEST_F(MainWindowModules, TheBillIsPrintedThroughThePrintingHelper) {
    install(QStringLiteral("pl_print"));
    ASSERT_TRUE(loginAndWait());
    QFile bill(window->AccountFolder() + QStringLiteral("/bill.prn"));
    ASSERT_TRUE(bill.open(QIODevice::WriteOnly));
    bill.write("bill lines\n");
    // Closing flushes the text to disk, so the helper finds the complete bill when it opens the
    // file by name.
    bill.close();
    EXPECT_TRUE(window->ModuleHost().PrintBill());
    QFile printed(bill.fileName() + QStringLiteral(".printed"));
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    // Only the end is compared, which leaves the helper free to write something ahead of the
    // bill's text.
    EXPECT_TRUE(printed.readAll().endsWith("bill lines\n"));
    // The helper is loaded just for the call: once PrintBill has returned, its library is no
    // longer mapped into the process.
    EXPECT_FALSE(isMapped(programFolder() + QStringLiteral("/pl_print.so")));
    // Without the helper the trader is told the library could not be called.
    QFile::remove(programFolder() + QStringLiteral("/pl_print.so"));
    EXPECT_FALSE(window->ModuleHost().PrintBill());
    ASSERT_FALSE(prompts.prompts().isEmpty());
    EXPECT_EQ(prompts.prompts().last().text, QStringLiteral("动态链接库调用失败！"));
}

class UnifiedAuthentication : public MainWindowModules {
protected:
    UnifiedAuthentication() { unifiedAuth = true; }
};

// Uses login() without waiting for the steps, because the chain stands still at step 104 until the
// module's callback arrives.
TEST_F(UnifiedAuthentication, TheModuleRunsTheStepAndTheChainGoesOnWhenItIsDone) {
    install(QStringLiteral("pl_unifiedauth"));
    ASSERT_TRUE(login());
    ModuleFixture auth = module(QStringLiteral("pl_unifiedauth"));
    ASSERT_TRUE(pumpUntil([&] { return auth.calls().join('\n').contains("LoadDLLModule UnionAccessLogin"); }, 15000));
    EXPECT_TRUE(auth.calls().join('\n').contains(QStringLiteral("auth=1")));
    // The steps wait for the module.
    pumpUntil([] { return false; }, 300);
    EXPECT_TRUE(window->Steps().Remaining().contains(QStringLiteral("104")));
    QByteArray id("AUTH-0000000000000042");
    // Code -2019 hands over the id and lets the chain continue. The id has 21 characters, 5 for
    // "AUTH-" and 16 digits, so left(21) below is the whole of it.
    auth.callBack(id.data(), int(id.size()), -2019, 0);
    ASSERT_TRUE(waitSteps(30000));
    // The module has been released by the time the steps are through; the session keeps the id on
    // its own.
    EXPECT_EQ(window->Modules().Host().ModuleCount(), 0);
    EXPECT_TRUE(window->ModuleHost().UnifiedAuthTookPlace());
    EXPECT_EQ(window->Comm().session.unifiedAuthId(), QString::fromLatin1(id.left(21)));
    // The terminal-authentication record at shutdown carries the id.
    window.reset();
    ASSERT_FALSE(server->control().requestsOf(719001).empty());
}

// The variant "missing" installs nothing, and other values go to the fixture installer. The
// variant also becomes the test's name, so it must be unique and made of letters, digits or
// underscores. The prompt is written as text, a slash, then caption.
struct AuthFailure {
    const char* variant; // "" none installed
    const char* prompt;  // "" none
};

class UnifiedAuthFailures : public UnifiedAuthentication, public ::testing::WithParamInterface<AuthFailure> {};

TEST_P(UnifiedAuthFailures, AModuleThatCannotStartEndsTheProgram) {
    if (QByteArray(GetParam().variant) != "missing")
        install(QStringLiteral("pl_unifiedauth"), QString::fromLatin1(GetParam().variant));
    ASSERT_TRUE(login());
    // An empty remainder alone could also mean a finished chain. Together with step 103 absent
    // from Done and the window hidden, it shows that the chain was abandoned.
    ASSERT_TRUE(pumpUntil([&] { return window->Steps().Remaining().isEmpty(); }, 15000));
    EXPECT_FALSE(window->Steps().Done().contains(QStringLiteral("103")));
    EXPECT_FALSE(window->isVisible());
    QStringList shown;
    for (const auto& p : prompts.prompts())
        shown << p.text + "/" + p.caption;
    // The whole list is compared, so a second prompt would fail the case just as a wrong one does.
    if (*GetParam().prompt)
        EXPECT_EQ(shown, QStringList({QString::fromUtf8(GetParam().prompt)}));
    else
        EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(MainWindow, UnifiedAuthFailures,
                         ::testing::Values(AuthFailure{"missing", ""}, AuthFailure{"notalib", "加载插件失败！/错误"}),
                         [](const ::testing::TestParamInfo<AuthFailure>& info) { return std::string(info.param.variant); });

TEST_F(UnifiedAuthentication, TheModuleAskingToEndTheProgramEndsIt) {
    install(QStringLiteral("pl_unifiedauth"));
    ASSERT_TRUE(login());
    ModuleFixture auth = module(QStringLiteral("pl_unifiedauth"));
    ASSERT_TRUE(pumpUntil([&] { return auth.calls().join('\n').contains("LoadDLLModule UnionAccessLogin"); }, 15000));
    // Code -2018 carries no data, unlike -2019 with its id. Afterwards the remaining steps are
    // dropped: Remaining is empty although 104 never ran.
    auth.callBack(nullptr, 0, -2018, 0);
    ASSERT_TRUE(pumpUntil([&] { return window->Steps().Remaining().isEmpty(); }, 5000));
    EXPECT_FALSE(window->Steps().Done().contains(QStringLiteral("104")));
}

// Walks one window through agent ordering, general ordering and back to normal. The order matters,
// since each part starts from the mode the one before left behind.
TEST_F(MainWindowModules, MenuItemsSwitchTheOrderingModes) {
    for (const char* name : {"pl_agentorder", "pl_genorder", "pl_livepnl"})
        install(QString::fromLatin1(name));
    ASSERT_TRUE(loginAndWait());
    TMainFrame& frame = window->Frame();
    TModuleHost& host = window->Modules().Host();
    ASSERT_TRUE(action("mniNCombineTrade")->isEnabled());
    ASSERT_TRUE(action("mniNCombineTrade")->isVisible());

    action("mniNCombineTrade")->trigger();
    EXPECT_TRUE(host.AgentOrdering());
    EXPECT_TRUE(action("mniNCombineTrade")->isChecked());
    EXPECT_TRUE(window->Comm().routing.AgentOrdering);
    EXPECT_TRUE(frame.pnlCenter->isVisible());
    EXPECT_NE(frame.pnlCenter->findChild<QWidget*>("frmFixtureModule"), nullptr);
    EXPECT_FALSE(frame.pnlPL->isVisible()); // the profit bar hides while agent ordering is on
    qmtest::SaveScreenshot(*window, QStringLiteral("mainwin_agent_ordering"));
    // Chosen again while on: nothing changes.
    action("mniNCombineTrade")->trigger();
    EXPECT_TRUE(action("mniNCombineTrade")->isChecked());
    // Still one hosted module: choosing the item again has not loaded a second copy.
    EXPECT_EQ(host.ModuleCount(), 1);

    // Goes straight from one mode to the other without passing through normal ordering, so this
    // one trigger must both release the agent module and bring in the general one.
    action("mniNCommEntrust")->trigger();
    EXPECT_FALSE(host.AgentOrdering());
    EXPECT_TRUE(host.GeneralOrdering());
    EXPECT_FALSE(action("mniNCombineTrade")->isChecked());
    EXPECT_TRUE(action("mniNCommEntrust")->isChecked());
    EXPECT_FALSE(frame.pnlCenter->isVisible());
    QWidget* general = frame.pnlEntrust->findChild<QWidget*>("frmFixtureModule");
    ASSERT_NE(general, nullptr);
    EXPECT_TRUE(general->isVisible());
    EXPECT_TRUE(frame.pnlPL->isVisible());
    EXPECT_EQ(frame.pcTrade->currentIndex(), 0);
    qmtest::SaveScreenshot(*window, QStringLiteral("mainwin_general_ordering"));

    // Rows go to the module while general ordering is on.
    ModuleFixture genorder = module(QStringLiteral("pl_genorder"));
    genorder.reset();
    // A return of true means the module took the row. The double-clicked price row uses semicolons
    // between its fields, the position row vertical bars.
    EXPECT_TRUE(window->ModuleHost().PriceRowDoubleClicked(QStringLiteral("SR409;1;6360;6360;6700;6000;")));
    EXPECT_TRUE(window->ModuleHost().PositionRowDoubleClicked(QStringLiteral("SR409|买|投机|F1|10|0|10|2")));
    EXPECT_EQ(genorder.deals(-2004).size(), 1);
    EXPECT_EQ(genorder.deals(-2021).size(), 1);

    action("NNormalEntrust")->trigger();
    EXPECT_FALSE(host.GeneralOrdering());
    EXPECT_FALSE(action("mniNCommEntrust")->isChecked());
    EXPECT_EQ(host.ModuleCount(), 0);
    EXPECT_EQ(frame.pnlEntrust->findChild<QWidget*>("frmFixtureModule"), nullptr);
    EXPECT_EQ(window->Comm().subscriptions.PushAccounts().size(), 1);
    // The same row as above is now refused, which leaves its handling to the window.
    EXPECT_FALSE(window->ModuleHost().PositionRowDoubleClicked(QStringLiteral("SR409|买|投机|F1|10|0|10|2")));
}

TEST_F(MainWindowModules, AgentOrderingIsRefusedWhileTheTradeLinkIsDown) {
    install(QStringLiteral("pl_agentorder"));
    ASSERT_TRUE(loginAndWait());
    // Only the routing's record of the link is changed; simbroker keeps running. The last line of
    // the test restores it before the fixture is torn down.
    window->Comm().routing.Links.SetLinkUp(0, false);
    action("mniNCombineTrade")->trigger();
    // The item must end up unchecked, or the menu would show a mode that never started.
    EXPECT_FALSE(action("mniNCombineTrade")->isChecked());
    EXPECT_EQ(window->Modules().Host().ModuleCount(), 0);
    ASSERT_FALSE(prompts.prompts().isEmpty());
    EXPECT_EQ(prompts.prompts().last().text, QStringLiteral("交易服务器断开连接，请稍候重试！"));
    window->Comm().routing.Links.SetLinkUp(0, true);
}

TEST_F(MainWindowModules, ShutdownUnloadsTheModulesThenThePluginsInTheirOrder) {
    for (const char* name : {"pl_livepnl", "pl_trigger", "pl_bulk", "pl_codehint", "pl_genorder"})
        install(QString::fromLatin1(name));
    ASSERT_TRUE(loginAndWait());
    action("mniNCommEntrust")->trigger();
    ASSERT_TRUE(window->Modules().Host().GeneralOrdering());

    // The close handler releases the hosted module first.
    prompts.answer(true);
    // Closing asks for confirmation, so the answer has to be set beforehand.
    window->close();
    EXPECT_EQ(window->Modules().Host().ModuleCount(), 0);
    EXPECT_FALSE(module(QStringLiteral("pl_genorder")).mapped());
    // ModuleCount covers hosted ordering modules only. The profit module is not among them and
    // stays loaded until the window is destroyed.
    EXPECT_TRUE(window->Modules().RealPL().Loaded());

    window.reset();
    const QString prefix = QString::fromUtf8(TModuleWindowHost::kUnloadedLine);
    ASSERT_TRUE(pumpUntil([&] { return logLines(prefix).size() >= 4; }, 10000)) << appLog().toStdString();
    // The order is the profit, batch, condition and code-completion plug-in, whatever the order of
    // installation. pl_genorder, already released by the close, has no line here, and an extra
    // line would fail the comparison.
    EXPECT_EQ(logLines(prefix), QStringList({"pl_livepnl", "pl_bulk", "pl_trigger", "pl_codehint"}));
    for (const char* name : {"pl_livepnl", "pl_bulk", "pl_codehint"})
        EXPECT_FALSE(module(QString::fromLatin1(name)).mapped()) << name;
}

TEST_F(MainWindowModules, CodeCompletionFillsTheContractBox) {
    install(QStringLiteral("pl_codehint"));
    ASSERT_TRUE(loginAndWait());
    ASSERT_TRUE(window->Modules().AutoCode().Loaded());
    auto* box = window->EntryPanel()->findChild<QComboBox*>(QStringLiteral("cbbEntrustCode"));
    QWidget* list = window->EntryPanel()->findChild<QWidget*>(QStringLiteral("pnlautocode"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(list, nullptr);
    ModuleFixture hint = module(QStringLiteral("pl_codehint"));
    hint.reset();
    box->setFocus();
    // The keys arrive one at a time and may each cause a query, hence the look at the last one,
    // which must hold both letters.
    QTest::keyClicks(box->lineEdit(), QStringLiteral("sr"));
    ASSERT_TRUE(list->isVisible());
    ASSERT_FALSE(hint.deals(3).isEmpty());
    EXPECT_TRUE(hint.deals(3).last().endsWith(QStringLiteral("|sr")));
    QTest::keyClick(box->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(hint.deals(4).size(), 1);

    // The module's choice: the code before the first comma goes into the box.
    QByteArray choice = gbk::encode(QStringLiteral("SR409,白糖409"));
    // The length is counted in GBK bytes, not characters: 6 for "SR409,", 4 for the two Chinese
    // characters and 3 for "409" make 13, while the text has 11 characters. The box is filled
    // before callBack returns.
    hint.callBack(choice.data(), int(choice.size()), 3, 0);
    EXPECT_EQ(box->currentText(), QStringLiteral("SR409"));
    EXPECT_FALSE(list->isVisible());
}
