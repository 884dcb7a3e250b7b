// The main window's module host against the fixture modules: loading and each failure,
// agent, general and plain ordering with their switches, the first module's callbacks and
// events, unified authentication at login, and the helper libraries.

#include "ModuleTestSupport.h"

#include "comm/IPluginBridges.h"
#include "platform/Gbk.h"

#include <QCoreApplication>
#include <QPrinterInfo>

namespace {

// A login answer's rows of unified-authentication products; the rows read the body in place.
struct AuthAnswer {
    // Stands before rows and is therefore destroyed after it, so the unpacker does not outlive the
    // bytes it reads.
    QByteArray body;
    std::unique_ptr<TBizUnpacker> rows;
};
// Packs the pairs as a real answer of two string fields, one record for each pair, and opens an
// unpacker on it, so the host reads it as it would a received one.
AuthAnswer authRows(std::initializer_list<std::pair<const char*, const char*>> rows) {
    auto packer = CreatePacker(1);
    packer->BeginPack();
    packer->AddStrField("app_system_id", 4);
    packer->AddStrField("auth_product_type", 4);
    bool first = true;
    for (const auto& [system, type] : rows) {
        // AddRecord goes between two rows, not before the first: four pairs need three calls.
        if (!first)
            packer->AddRecord();
        first = false;
        packer->GetField("app_system_id")->SetValue(BizValue(QString::fromLatin1(system)));
        packer->GetField("auth_product_type")->SetValue(BizValue(QString::fromLatin1(type)));
    }
    packer->EndPack();
    // The constructor copies the bytes, so the answer does not depend on the packer, which is
    // local to this function.
    AuthAnswer answer{QByteArray(packer->GetBuffer(), packer->GetLength()), nullptr};
    answer.rows = CreateUnpackerFor(answer.body);
    // Opened on the copy in answer.body. Returning the answer keeps this address valid, because a
    // moved QByteArray hands over its heap block; changing body afterwards could reallocate it
    // under the unpacker.
    answer.rows->Open(answer.body.constData(), int(answer.body.size()));
    return answer;
}

} // namespace

// Adds short ways to the host and to the module window in a given panel. The fixture modules name
// their windows alike, so the panel is what tells them apart.
class ModuleHostTest : public ModulesTest {
protected:
    TModuleHost& host() { return modules().Host(); }
    // Null when no module window is below the panel, which is how the tests see that a module's
    // window has gone.
    QWidget* moduleWindowIn(TModulePanel panel) {
        return window.panels[panel]->findChild<QWidget*>("frmFixtureModule");
    }
};

TEST_F(ModuleHostTest, LoadStartsTheModuleAndPostsItTheShortcuts) {
    install("pl_agentorder");
    // Set before the load, since the start record takes it along: it shows as depth=1 there, where
    // the other tests have depth=0.
    window.depthChecked = true;
    ASSERT_TRUE(host().LoadPluginModule("pl_agentorder", "CombineEntrust", window.panels[TModulePanel::Center]));
    EXPECT_TRUE(host().IsPluginLoaded("pl_agentorder"));
    EXPECT_TRUE(routing.ModuleLoaded);
    EXPECT_EQ(window.calls, QStringList{"clearInputs"});
    ASSERT_NE(moduleWindowIn(TModulePanel::Center), nullptr);
    // The shortcuts are posted, not sent during the load, so the event loop has to run before the
    // record is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture("pl_agentorder").calls(),
              QStringList({"RegSendCall", "LoadDLLModule CombineEntrust 10086 8 lists=TC auth=-1 depth=1",
                           "Shortcuts 1 2"}));
}

TEST_F(ModuleHostTest, EachLoadFailure) {
    struct Case {
        const char* name;
        QString variant; // "-": not installed
        QStringList prompts;
    };
    const Case cases[] = {
        {"missing file: silent", "-", {}},
        {"not a library", "notalib", {"加载插件失败！/错误"}},
        {"no unload export", "nounload", {"插件格式读取失败！/错误"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        if (c.variant != "-") {
            ASSERT_TRUE(QFile::copy(fixturePath(c.variant, "pl_genorder"), dir.filePath("pl_genorder.so")));
        }
        ScriptedPromptService p;
        FakeModuleWindow w;
        TCommRouting r;
        TModulePlugins m(dir.path(), w, bus, r);
        // Whichever step fails, the host must look as if nothing had been tried: no module in the
        // count and ModuleLoaded still false. The library without the unload export is turned down
        // already at loading, with the text about the format.
        EXPECT_FALSE(m.Host().LoadPluginModule("pl_genorder", "CommEntrust", w.panels[TModulePanel::Entrust]));
        EXPECT_EQ(m.Host().ModuleCount(), 0);
        EXPECT_FALSE(r.ModuleLoaded);
        EXPECT_EQ(promptTexts(p), c.prompts);
    }
}

TEST_F(ModuleHostTest, ClearingAllUnloadsEveryModuleAndLeavesTheOwnAccountOnly) {
    install("pl_agentorder");
    install("pl_genorder");
    ASSERT_TRUE(host().LoadPluginModule("pl_agentorder", "CombineEntrust", window.panels[TModulePanel::Center]));
    ASSERT_TRUE(host().LoadPluginModule("pl_genorder", "CommEntrust", window.panels[TModulePanel::Entrust]));
    ASSERT_EQ(host().ModuleCount(), 2);
    // The first entry is the operator's own, the same 10086 and 8 as in the start record; the
    // other two must be gone after the unload.
    window.pushAccounts = {"10086;8", "20001;9", "20002;9"};
    // This text names no module but stands for all of them, so it has to be passed exactly as
    // spelled here.
    host().UnloadPluginModule("ClearAllMoudle");
    EXPECT_EQ(host().ModuleCount(), 0);
    EXPECT_FALSE(routing.ModuleLoaded);
    EXPECT_EQ(window.pushAccounts, QStringList{"10086;8"});
    EXPECT_TRUE(window.calls.contains("normalLayout"));
    for (const char* name : {"pl_agentorder", "pl_genorder"}) {
        EXPECT_FALSE(fixture(name).mapped()) << name;
        EXPECT_EQ(moduleWindowIn(TModulePanel::Center), nullptr);
        EXPECT_EQ(moduleWindowIn(TModulePanel::Entrust), nullptr);
    }
}

TEST_F(ModuleHostTest, UnloadByNameTakesThatModuleOnly) {
    install("pl_agentorder");
    install("pl_genorder");
    host().LoadPluginModule("pl_agentorder", "CombineEntrust", window.panels[TModulePanel::Center]);
    host().LoadPluginModule("pl_genorder", "CommEntrust", window.panels[TModulePanel::Entrust]);
    // Modules are addressed by the library's name, not by the module name CombineEntrust given at
    // the load.
    host().UnloadPluginModule("pl_agentorder");
    EXPECT_FALSE(host().IsPluginLoaded("pl_agentorder"));
    EXPECT_TRUE(host().IsPluginLoaded("pl_genorder"));
    EXPECT_FALSE(fixture("pl_agentorder").mapped());
    // The next events go to the module now first in the list.
    fixture("pl_genorder").reset();
    host().Refresh();
    EXPECT_EQ(fixture("pl_genorder").calls(), QStringList{"DllModuleDeal -2002 0 0"});
}

// Follows one round of agent ordering: refused with the link down, switched on, chosen twice, fed
// with events, and switched off again, with the profit bar giving way in between.
TEST_F(ModuleHostTest, AgentOrderingOnAndOff) {
    install("pl_agentorder");
    install("pl_livepnl");
    window.window.show();
    modules().RealPL().LoadPlugin();
    QWidget* profitBar = window.panels[TModulePanel::ProfitBar];
    ASSERT_TRUE(profitBar->isVisible());

    // Not while the trade link is down.
    routing.Links.SetLinkUp(0, false);
    // Index 0 is the trade link. With it down the host prompts and stops before it loads anything.
    host().mniNCombineTradeClick();
    EXPECT_EQ(promptTexts(prompts), QStringList{"交易服务器断开连接，请稍候重试！/操作提示"});
    EXPECT_EQ(host().ModuleCount(), 0);
    routing.Links.SetLinkUp(0, true);

    window.oneRow = true;
    // Loading the profit module has already noted queryFund, which would otherwise head the list
    // compared below.
    window.calls.clear();
    host().mniNCombineTradeClick();
    EXPECT_TRUE(window.agentChecked);
    EXPECT_TRUE(routing.AgentOrdering);
    EXPECT_TRUE(host().AgentOrdering());
    EXPECT_NE(moduleWindowIn(TModulePanel::Center), nullptr);
    // The profit bar is hidden while agent ordering is on and comes back with normal ordering
    // further down.
    EXPECT_FALSE(profitBar->isVisible());
    EXPECT_EQ(window.calls, QStringList({"normalLayout", "columns", "clearInputs", "depthCheck"}));

    // Chosen again while on: nothing.
    window.calls.clear();
    host().mniNCombineTradeClick();
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_EQ(host().ModuleCount(), 1);

    // Combination quotes and price-row clicks reach it only while agent ordering is on.
    const ModuleFixture agent = fixture("pl_agentorder");
    agent.reset();
    modules().HandOverArbiQuote(QByteArray(128, 'a'));
    host().PriceRowClicked(&window.hold, 3);
    const QStringList calls = agent.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls[0].startsWith("DllModuleDeal -2005 128 0|"));
    // The record is compared up to the "@" alone; what follows it is left out of the check.
    EXPECT_TRUE(calls[1].startsWith("DllModuleDeal 0 0 3@"));

    window.calls.clear();
    // Going back unloads the module and restores the window in a fixed order, ending with a new
    // query for the funds.
    host().NNormalEntrustClick();
    EXPECT_FALSE(window.agentChecked);
    EXPECT_FALSE(routing.AgentOrdering);
    EXPECT_EQ(host().ModuleCount(), 0);
    EXPECT_TRUE(profitBar->isVisible());
    EXPECT_EQ(window.calls, QStringList({"normalLayout", "orderPage", "refresh", "normalChosen", "queryFund"}));
    // The profit module is told code 1 once, the call that kPluginCodeRecalculate also leads to.
    EXPECT_EQ(fixture("pl_livepnl").deals(1).size(), 1);
    // Handed over once more after the unload: a host that still held the module's entry point
    // would now call into unmapped memory.
    modules().HandOverArbiQuote(QByteArray(128, 'a'));
    EXPECT_FALSE(agent.mapped());
}

// Either condition is enough to refuse. The permission is given back before showing is switched
// off, so the second click tests that alone.
TEST_F(ModuleHostTest, AgentOrderingOnlyWhereAllowed) {
    install("pl_agentorder");
    window.agentAllowed = false;
    host().mniNCombineTradeClick();
    window.agentAllowed = true;
    window.showing = false;
    host().mniNCombineTradeClick();
    EXPECT_EQ(host().ModuleCount(), 0);
    EXPECT_TRUE(window.calls.isEmpty());
}

TEST_F(ModuleHostTest, GeneralOrderingOnWithTheTradeLinkDownTellsTheModuleAtOnce) {
    install("pl_genorder");
    // Unlike agent ordering, general ordering starts with the link down; the module is told of it
    // by -2023 with 0 right after its start.
    routing.Links.SetLinkUp(0, false);
    window.oneRow = true;
    host().mniNCommEntrustClick();
    EXPECT_TRUE(window.generalChecked);
    EXPECT_TRUE(routing.GeneralOrdering);
    EXPECT_FALSE(window.oneRow);
    // 210 is the width with the module in the panel; the test of the failed load expects 181.
    EXPECT_EQ(window.entrustWidth, 210);
    EXPECT_TRUE(window.calls.contains("orderPage"));
    EXPECT_NE(moduleWindowIn(TModulePanel::Entrust), nullptr);
    const QStringList calls = fixture("pl_genorder").calls();
    // At least three, since further calls may follow; the first two are RegSendCall and
    // LoadDLLModule.
    ASSERT_GE(calls.size(), 3);
    EXPECT_EQ(calls[2], "DllModuleDeal -2023 0 0");
    // Chosen again: nothing.
    window.calls.clear();
    host().mniNCommEntrustClick();
    EXPECT_TRUE(window.calls.isEmpty());
    // Switching to agent ordering passes through normal ordering.
    install("pl_agentorder");
    // Agent ordering would refuse with the link down, so the link is brought up before the switch.
    routing.Links.SetLinkUp(0, true);
    host().mniNCombineTradeClick();
    EXPECT_FALSE(window.generalChecked);
    EXPECT_FALSE(routing.GeneralOrdering);
    EXPECT_TRUE(window.agentChecked);
    EXPECT_FALSE(host().IsPluginLoaded("pl_genorder"));
}

TEST_F(ModuleHostTest, GeneralOrderingThatFailsGivesTheEntryPanelItsWidthBack) {
    // Nothing is installed, so the load fails without a prompt, and the host has to undo what it
    // had prepared for the module: the menu mark and the width.
    host().mniNCommEntrustClick();
    EXPECT_FALSE(window.generalChecked);
    EXPECT_EQ(window.entrustWidth, 181);
    EXPECT_TRUE(prompts.prompts().isEmpty());
}

TEST_F(ModuleHostTest, GeneralOrderingEventsAndCallbacks) {
    install("pl_genorder");
    host().mniNCommEntrustClick();
    const ModuleFixture general = fixture("pl_genorder");
    general.reset();
    // The module gets the row's text as it is; its length of 28 is the count of the characters,
    // and the position row below has 11.
    host().PriceRowDoubleClicked("SR409;2;5999;6000;6500;5500;");
    host().PositionRowDoubleClicked("SR409;1;2;0");
    host().Refresh();
    host().SettingsAccepted();
    host().LayoutChanged();
    modules().NotifyLinkState(TPluginTarget::FirstModule, kPluginCodeTradeLink, true);
    modules().ModuleForwardPrice(kPluginCodePrice, QByteArray(308, 'q'));
    // Pushes 2 and 3 share the code -2009 and differ in the flag, 0 for 2 and 1 for 3. Push 5 is
    // not passed on, so eleven events leave ten records.
    modules().ModuleForwardPush(2, QByteArray(248, 'e'));
    modules().ModuleForwardPush(3, QByteArray(248, 'b'));
    modules().ModuleForwardPush(5, QByteArray(248, 'x'));
    modules().ModuleDeal("answer", 1055, 0);
    QStringList calls = general.calls();
    // Keeps code, length and flag and cuts off the content behind the bar. A record without
    // content has no bar, indexOf gives -1, and the whole text stays.
    for (QString& c : calls)
        c = c.left(c.indexOf('|') < 0 ? c.size() : c.indexOf('|'));
    EXPECT_EQ(calls, QStringList({"DllModuleDeal -2004 28 0", "DllModuleDeal -2021 11 0", "DllModuleDeal -2002 0 0",
                                  "DllModuleDeal -2003 0 0", "DllModuleDeal -1 0 0", "DllModuleDeal -2023 0 1",
                                  "DllModuleDeal -2005 308 0", "DllModuleDeal -2009 248 0",
                                  "DllModuleDeal -2009 248 1", "DllModuleDeal 1055 6 0"}));

    // Its callbacks, decoded onto the main window.
    window.calls.clear();
    QByteArray code = "SR409", text = gbk::encode(QStringLiteral("委托成功")), codes = "SR409,cu2412";
    // General ordering is on, so this selects the code and moves the depth frame too, two entries
    // for one callback.
    general.callBack(code.data(), code.size(), -2011);
    general.callBack(text.data(), text.size(), -2006, 1);
    general.callBack(text.data(), text.size(), -2006, 0);
    general.callBack(nullptr, 0, -2012, 1);
    // The sound is in the pointer itself: the character '8' cast to an address, with length 0. The
    // host must read the value and not what it points to.
    general.callBack(reinterpret_cast<void*>(std::uintptr_t('8')), 0, -2010);
    general.callBack(nullptr, 0, -2013);
    general.callBack(codes.data(), codes.size(), -2014);
    general.callBack(nullptr, 0, -2015);
    general.callBack(nullptr, 0, -2016);
    general.callBack(nullptr, 0, -2008, 1);
    general.callBack(nullptr, 0, -2002);
    EXPECT_EQ(window.calls,
              QStringList({"select(SR409)", "depthFrame(SR409)", "hint(0,委托成功)", "log(1,委托成功)", "depth(1)",
                           "sound(8)", "billConfirmed", "quotes(SR409|cu2412)", "combinationPage", "orderPage",
                           "resubscribe", "refresh"}));
}

// Regression: an account number of more than ten digits passed in the callback's flag was
// cut to 32 bits before it reached the push-account list.
TEST_F(ModuleHostTest, AFundAccountInTheFlagKeepsAllItsDigits) {
    install("pl_agentorder");
    host().mniNCombineTradeClick();
    window.calls.clear();
    QByteArray branch = "9";
    const ModuleFixture agent = fixture("pl_agentorder");
    // The account number comes in the flag and the branch in the data; together they make the
    // entry "123456789012345678;9" behind the operator's own.
    agent.callBack(branch.data(), branch.size(), -2007, std::intptr_t(123456789012345678LL));
    // This number needs more than 32 bits as well: cut down, 8800000001 would become 210065409.
    agent.callBack(branch.data(), branch.size(), -2007, std::intptr_t(8800000001LL));
    // Without a branch text no account is added. The three callbacks together lead to a single
    // subscription, not one per account.
    agent.callBack(nullptr, 0, -2007, 1);
    EXPECT_EQ(window.pushAccounts, QStringList({"10086;8", "123456789012345678;9", "8800000001;9"}));
    EXPECT_EQ(window.calls, QStringList{"subscribeAccounts"});
    // Not while the push link is down.
    routing.PushLinkUp = false;
    agent.callBack(nullptr, 0, -2007, 1);
    EXPECT_EQ(window.calls, QStringList{"subscribeAccounts"});
}

// Regression: the exchange code of the contract check was written over the module's text
// without regard to the capacity the module gave.
TEST_F(ModuleHostTest, TheContractsExchangeIsWrittenOnlyUpToTheModulesCapacity) {
    install("pl_genorder");
    host().mniNCommEntrustClick();
    window.exchange = QStringLiteral("F1上海");
    // The text takes six bytes in GBK, two for "F1" and two for each Chinese character. With the
    // closing zero it needs 7, so 6 is just too small and 7 just enough, while 1 has room for the
    // zero alone.
    for (int capacity : {1, 2, 3, 6, 7, 16}) {
        SCOPED_TRACE(capacity);
        // One byte more than the module claims to have. The 0x7f behind the end is the guard: a
        // write past the capacity would change it.
        QByteArray buffer(capacity + 1, '\x7f');
        // The question has to fit as well, so it is cut to leave a place for the zero; at capacity
        // 1 it is empty.
        const QByteArray code = QByteArray("SR409").left(capacity - 1);
        std::memcpy(buffer.data(), code.constData(), std::size_t(code.size()));
        buffer[code.size()] = '\0';
        fixture("pl_genorder").callBack(buffer.data(), capacity, -2022);
        EXPECT_EQ(buffer[capacity], '\x7f');
        const QByteArray written(buffer.constData());
        // Reading stops at the first zero, so a missing terminator would make the text as long as
        // the capacity or longer and fail here.
        EXPECT_LT(written.size(), capacity);
        EXPECT_TRUE(gbk::encode(QStringLiteral("F1上海")).startsWith(written));
    }
}

TEST_F(ModuleHostTest, QuoteAndRawRequestsOfTheModule) {
    install("pl_agentorder");
    host().mniNCombineTradeClick();
    const ModuleFixture agent = fixture("pl_agentorder");
    window.quote = TPluginQuoteValues{"SR409", "6000", "5999", "6001", "5500", "6500"};
    TPluginQuote q;
    // The code is copied below without a terminator, so the zeroed structure supplies the end of
    // the field.
    std::memset(&q, 0, sizeof q);
    std::memcpy(q.Code, "sr409", 5);
    // The structure is both question and answer: the host reads the lower-case code from it and
    // writes the window's values back into the same memory.
    agent.callBack(&q, sizeof q, -2020);
    EXPECT_EQ(gbk::fromField(q.Code, sizeof q.Code), "SR409");
    EXPECT_EQ(gbk::fromField(q.BuyPrice, sizeof q.BuyPrice), "5999");
    QByteArray body = "agent order";
    // For 1062 the data is not the body but a record that points to it and brings its own marker.
    // The record holds just a pointer, so body must live until the call is over.
    TPluginRawRequest withMarker{body.constData(), std::int32_t(body.size()), -5};
    agent.callBack(&withMarker, sizeof withMarker, 1062, 1);
    // Here the data is the body itself, and the request goes out with marker 0.
    agent.callBack(body.data(), body.size(), 1004, 0);
    ASSERT_EQ(bus.sent.size(), 2u);
    EXPECT_EQ(bus.sent[0].funcNo, 1062);
    EXPECT_EQ(bus.sent[0].marker, -5);
    EXPECT_EQ(bus.sent[0].mode, 1);
    EXPECT_EQ(bus.sent[1].funcNo, 1004);
    EXPECT_EQ(bus.sent[1].marker, 0);
    EXPECT_EQ(bus.sent[1].mode, 0);
}

// Regression: a module that ended the program or released the modules from inside its
// own callback had its library freed under the code that was still running.
TEST_F(ModuleHostTest, EndingTheProgramFromTheModulesCallbackHappensAfterItReturns) {
    install("pl_agentorder");
    host().mniNCombineTradeClick();
    window.calls.clear();
    const ModuleFixture agent = fixture("pl_agentorder");
    // Refresh sends -2002, and while the fixture handles it, it calls back with -2018. The wish to
    // end thus arrives with module code on the stack, in the middle of a host call.
    agent.callBackDuring(-2002, nullptr, 0, -2018);
    host().Refresh();
    EXPECT_TRUE(window.calls.isEmpty());
    QCoreApplication::processEvents();
    // The end comes with the next turn of the event loop, when no module code is running any more.
    EXPECT_EQ(window.calls, QStringList{"end"});
}

// Regression (in part): the module's notice that it is done released every module, the
// calling one too, from inside its own callback.
TEST_F(ModuleHostTest, UnifiedAuthenticationPassingReleasesTheModulesOnceTheCallbackReturned) {
    install("pl_unifiedauth");
    const AuthAnswer answer = authRows({{"1", "2"}, {"2", "2"}, {"1", "1"}, {"1", "2"}});
    ASSERT_TRUE(host().StartUnifiedAuth(*answer.rows));
    const ModuleFixture auth = fixture("pl_unifiedauth");
    EXPECT_EQ(auth.calls().mid(0, 2),
              QStringList({"RegSendCall", "LoadDLLModule UnionAccessLogin 10086 8 lists=TC auth=2 depth=0"}));
    // Searched below the whole main window, so the test does not depend on where the host puts the
    // module.
    QPointer<QWidget> authWindow = window.window.findChild<QWidget*>("frmFixtureModule");
    ASSERT_FALSE(authWindow.isNull());
    EXPECT_FALSE(host().UnifiedAuthTookPlace());
    // The module reports from inside a host call: nothing goes before it has returned.
    const QByteArray id(30, 'k');
    // The notice -2019 with the id is sent from inside the host's -2002 call, so releasing at once
    // would pull the library away from under both.
    auth.callBackDuring(-2002, id.constData(), int(id.size()), -2019);
    host().Refresh();
    EXPECT_TRUE(auth.mapped());
    EXPECT_FALSE(window.calls.contains("authFinished"));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.calls.count("authFinished"), 1);
    EXPECT_TRUE(host().UnifiedAuthTookPlace());
    // Thirty bytes were handed over and 21 are kept; the rest is cut off.
    EXPECT_EQ(host().UnifiedAuthId(), QByteArray(21, 'k'));
    EXPECT_EQ(host().ModuleCount(), 0);
    EXPECT_FALSE(routing.ModuleLoaded);
    EXPECT_TRUE(authWindow.isNull());
    EXPECT_FALSE(auth.mapped());
    // Passing lets the program go on; ending it belongs to the module's -2018 and to an
    // authentication that cannot start.
    EXPECT_FALSE(window.calls.contains("end"));
}

TEST_F(ModuleHostTest, UnifiedAuthenticationThatCannotStartEndsTheProgram) {
    for (const QString& variant : {QString("-"), QString("notalib"), QString("nounload")}) {
        SCOPED_TRACE(variant.toStdString());
        QTemporaryDir dir;
        if (variant != "-") {
            ASSERT_TRUE(QFile::copy(fixturePath(variant, "pl_unifiedauth"), dir.filePath("pl_unifiedauth.so")));
        }
        ScriptedPromptService p;
        FakeModuleWindow w;
        TCommRouting r;
        TModulePlugins m(dir.path(), w, bus, r);
        const AuthAnswer answer = authRows({{"1", "2"}});
        EXPECT_FALSE(m.Host().StartUnifiedAuth(*answer.rows));
        // No events are processed here: with no module running, the host ends the program straight
        // from StartUnifiedAuth, and does so once.
        EXPECT_EQ(w.calls.count("end"), 1);
    }
}

TEST_F(ModuleHostTest, ABillIsPrintedToPdfThroughTheHelper) {
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a printer is installed: the bill would go to it";
    // The helper comes from QM_BIN_DIR and not from the fixtures, so this run really prints.
    ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(QM_BIN_DIR)).filePath("pl_print.so"), folder.filePath("pl_print.so")));
    const QString bill = folder.filePath("bill.prn");
    QFile file(bill);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gbk::encode(QStringLiteral("交易结算单\n客户号 10086   日期 20240601\n期初结存   100,000.00\n")));
    file.close();
    EXPECT_TRUE(host().RunHelperDll("pl_print", bill));
    // The PDF lies beside the bill, under the same name with .pdf in place of .prn.
    QFile pdf(folder.filePath("bill.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // PDF files begin with this mark, so the check covers the kind of file and not the look of the
    // page.
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
    EXPECT_FALSE(isMapped(folder.filePath("pl_print.so")));
    EXPECT_TRUE(prompts.prompts().isEmpty());
}

// The host gives a missing file and a broken one the same text, although CallHelperLibrary reports
// them as two results.
TEST_F(ModuleHostTest, EachHelperFailureHasItsText) {
    struct Case {
        const char* name;
        QString source; // fixture path, empty: none
        QString text;
    };
    const Case cases[] = {
        {"missing", {}, "动态链接库调用失败！"},
        {"not a library", fixturePath("notalib", "pl_print"), "动态链接库调用失败！"},
        {"no export", fixturePath({}, "pl_bulk"), "GetProcAddress错误！"},
        {"raises", fixturePath("throwing", "pl_print"), "窗体打开失败！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        if (!c.source.isEmpty()) {
            // Whatever the source, the copy gets the helper's name. The batch module thus stands
            // for a library that loads but lacks the export.
            ASSERT_TRUE(QFile::copy(c.source, dir.filePath("pl_print.so")));
        }
        ScriptedPromptService p;
        TCommRouting r;
        TModulePlugins m(dir.path(), window, bus, r);
        EXPECT_FALSE(m.Host().RunHelperDll("pl_print", dir.filePath("bill.prn")));
        EXPECT_EQ(promptTexts(p), QStringList{c.text + "/错误信息"});
        // Holds for the helper that raises too: the library must be freed even when its call ends
        // in an exception.
        EXPECT_FALSE(isMapped(dir.filePath("pl_print.so")));
    }
}

// Regression: destroying the module plug-ins restored the order-entry layout and the push
// accounts through the main window, which is already gone by then.
TEST_F(ModuleHostTest, DestructionUnloadsEverythingWithoutCallingTheMainWindow) {
    install("pl_agentorder");
    install("pl_bulk");
    modules().Batch().LoadPlugin();
    host().mniNCombineTradeClick();
    ASSERT_EQ(host().ModuleCount(), 1);
    // Both records are emptied so that anything done through the window during destruction would
    // show, be it a call or the own account put back.
    window.calls.clear();
    window.pushAccounts.clear();
    // Destroys the plug-ins while window and routing still exist to be looked at; modules() must
    // not be used after this.
    modules_.reset();
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_TRUE(window.pushAccounts.isEmpty());
    // The flags live in the routing, which outlasts the plug-ins, so they have to be taken back
    // even though the window is left alone.
    EXPECT_FALSE(routing.ModuleLoaded);
    EXPECT_FALSE(routing.AgentOrdering);
    EXPECT_FALSE(routing.BatchOrderLoaded);
    EXPECT_FALSE(fixture("pl_agentorder").mapped());
    EXPECT_FALSE(fixture("pl_bulk").mapped());
}
