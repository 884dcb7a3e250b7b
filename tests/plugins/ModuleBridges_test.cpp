// The batch-order, code-completion and real-time profit bridges against the fixture
// modules: loading with rights and language and each failure, the start data, the host
// events they take, their callbacks, and the unload that takes the window before the code.

#include "ModuleTestSupport.h"

#include "comm/IPluginBridges.h"
#include "platform/Gbk.h"

#include <QCoreApplication>

// ---- the batch-order bridge ---------------------------------------------------------------

TEST_F(ModulesTest, BatchStartsWithItsDataInTheOrderOfTheInterface) {
    install("pl_bulk");
    modules().Batch().LoadPlugin();
    ASSERT_TRUE(modules().Batch().Loaded());
    EXPECT_TRUE(routing.BatchOrderLoaded);
    EXPECT_TRUE(window.batchTab);
    // The fixture's window is looked up by object name below the panel, so finding it also shows
    // that it was parented there.
    QWidget* moduleWindow = window.panels[TModulePanel::Batch]->findChild<QWidget*>("frmFixtureModule");
    ASSERT_NE(moduleWindow, nullptr);
    EXPECT_EQ(moduleWindow->property("moduleName").toString(), "BatchOrder");
    QStringList colours;
    // The colours run from 0x100 to 0x110 and are written in decimal, so the text is
    // "256,257,...,272". The 17 in the -2026 record is therefore the number of colours, not the
    // length of the text.
    for (int i = 0; i < 17; ++i)
        colours << QString::number(0x100 + i);
    // The lists are compared whole, so a missing, extra or swapped call fails. Two records may
    // share a code and differ in the last number: -2025 carries codeShortcuts with 0 and
    // productShortcuts with 1.
    EXPECT_EQ(fixture("pl_bulk").calls(),
              QStringList({"RegSendCall", "LoadDLLModule BatchOrder 10086 8 lists=-- auth=-1 depth=0",
                           "DllModuleDeal -2025 0 0" + addressText(&window.codeShortcuts),
                           "DllModuleDeal -2025 0 1" + addressText(&window.productShortcuts),
                           "DllModuleDeal -2026 17 0|" + colours.join(','),
                           "DllModuleDeal -2027 0 0" + addressText(&window.tradeCodes),
                           "DllModuleDeal -2027 0 1" + addressText(&window.contracts)}));
}

// The tab and the loaded state are separate results. A library that is present but broken still
// shows the tab, while a missing library, a missing right or the English language keeps it away.
TEST_F(ModulesTest, BatchPageByRightLanguageAndLibrary) {
    struct Case {
        const char* name;
        bool right;
        int language;
        QString variant; // "-" none installed
        bool tab;
        bool loaded;
        QStringList prompts;
        bool logged;
    };
    const Case cases[] = {
        {"no right", false, 2052, "", false, false, {}, false},
        {"English", true, 1033, "", false, false, {}, false},
        {"library missing", true, 2052, "-", false, false, {}, true},
        {"not a library", true, 2052, "notalib", true, false, {"加载批量下单组件失败！/错误"}, false},
        {"loaded", true, 2052, "", true, true, {}, false},
    };
    // Folder, window, prompts, routing and plug-ins are made anew for each row, so nothing carries
    // over from the case before; the bus alone is shared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        FakeModuleWindow w;
        w.op.RightBatchOrder = c.right;
        w.language = c.language;
        // An empty variant copies the ordinary fixture. With "-" the folder stays empty, which
        // makes the case of the missing library.
        if (c.variant != "-") {
            ASSERT_TRUE(QFile::copy(fixturePath(c.variant, "pl_bulk"), dir.filePath("pl_bulk.so")));
        }
        ScriptedPromptService p;
        TCommRouting r;
        // Declared last, m is destroyed first, while the window and the routing it was given still
        // exist.
        TModulePlugins m(dir.path(), w, bus, r);
        m.Batch().LoadPlugin();
        EXPECT_EQ(w.batchTab, c.tab);
        EXPECT_EQ(m.Batch().Loaded(), c.loaded);
        EXPECT_EQ(r.BatchOrderLoaded.load(), c.loaded);
        EXPECT_EQ(promptTexts(p), c.prompts);
        // The two library failures are reported in different places: the missing file goes to the
        // log without a prompt, the broken one prompts without the log entry.
        EXPECT_EQ(w.logs.contains(QString::fromUtf8(TBatchOrder::kMissing)), c.logged);
    }
}

TEST_F(ModulesTest, AModuleWithoutAnEntryPointShowsTheFormatMessage) {
    // A condition plug-in under the module's name has none of the module entry points.
    ASSERT_TRUE(QFile::copy(fixturePath({}, "pl_trigger"), folder.filePath("pl_livepnl.so")));
    modules().RealPL().LoadPlugin();
    EXPECT_FALSE(modules().RealPL().Loaded());
    // The file does load as a library and fails at the entry points, which has a text of its own.
    // A file that is no library gives the "加载...失败" text instead.
    EXPECT_EQ(promptTexts(prompts), QStringList{"插件格式读取失败！/错误"});
}

// The fixture plays the module here: callBack passes data, length, code and sometimes a flag, and
// the window notes what the bridge made of it as a line in calls.
TEST_F(ModulesTest, BatchCallbacksReachTheWindow) {
    install("pl_bulk");
    modules().Batch().LoadPlugin();
    const ModuleFixture bulk = fixture("pl_bulk");
    QByteArray hello = gbk::encode(QStringLiteral("已下单")), code = "SR409";
    bulk.callBack(hello.data(), hello.size(), -2000);
    bulk.callBack(hello.data(), hello.size(), -2001);
    // The flag of -2006 picks the place for the text: -1 gives hint(-1), 0 gives log(1), 1 gives
    // hint(0), and 2 leaves no trace in the expected list.
    bulk.callBack(hello.data(), hello.size(), -2006, -1);
    bulk.callBack(hello.data(), hello.size(), -2006, 0);
    bulk.callBack(hello.data(), hello.size(), -2006, 1);
    bulk.callBack(hello.data(), hello.size(), -2006, 2);
    bulk.callBack(nullptr, 0, -2002);
    bulk.callBack(nullptr, 0, -2017);
    bulk.callBack(code.data(), code.size(), -2011);
    // With general ordering on, the same -2011 moves the depth frame as well as selecting the
    // code. That is why the list ends with select twice but depthFrame once.
    routing.GeneralOrdering = true;
    bulk.callBack(code.data(), code.size(), -2011);
    // Codes the batch module does not take.
    bulk.callBack(nullptr, 0, -2018);
    bulk.callBack(nullptr, 0, -2013);
    EXPECT_EQ(window.calls, QStringList({"status(0,已下单)", "status(1,已下单)", "hint(-1,已下单)", "log(1,已下单)",
                                         "hint(0,已下单)", "refresh", "toggle", "select(SR409)", "select(SR409)",
                                         "depthFrame(SR409)"}));
}

// The module asks with -2020 and gets its answer as a host call with the same code, so the answer
// is read from the fixture's record and not from the callback itself.
TEST_F(ModulesTest, BatchContractLookUpAnswersTheLineOrTheText) {
    install("pl_bulk");
    modules().Batch().LoadPlugin();
    const ModuleFixture bulk = fixture("pl_bulk");
    const struct {
        QByteArray asked;
        QString answer;
    } cases[] = {
        {"SR40", "SR40"},                     // four characters: unchanged
        {"sr409", "F1,SR409,白糖409,10"},      // without case
        {"cu2501", "F3,CU2501,铜2501,5"},
        {"ag2412", "ag2412"},                 // in no line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked.toStdString());
        // Without the reset the calls of the loading and the answer to the previous case would
        // still stand in the record.
        bulk.reset();
        // callBack is given a writable pointer and the cases are const, so the text is copied
        // first.
        QByteArray asked = c.asked;
        bulk.callBack(asked.data(), asked.size(), -2020);
        // The length in the answer counts GBK bytes, not characters: "F1,SR409,白糖409,10" has 17
        // characters, but the two Chinese ones take two bytes each, which makes 19.
        const QByteArray answer = gbk::encode(c.answer);
        EXPECT_EQ(bulk.calls(),
                  QStringList{QString::fromUtf8("DllModuleDeal -2020 " + QByteArray::number(answer.size()) + " 0|" + answer)});
    }
}

// Being loaded does not entitle the module to quotes; its own -2014 opens the flow.
TEST_F(ModulesTest, BatchQuotesFlowOnlyOnceItAskedForThem) {
    install("pl_bulk");
    modules().Batch().LoadPlugin();
    const ModuleFixture bulk = fixture("pl_bulk");
    bulk.reset();
    // The content is filler, since this test counts the deliveries and does not read them.
    const QByteArray quote(308, 'q');
    modules().BatchOrderSendToPlugin(quote, 0, kPluginCodePrice);
    EXPECT_TRUE(bulk.deals(-2005).isEmpty());
    // "canrecv" subscribes nothing but switches the quotes on.
    QByteArray canrecv = "canrecv";
    bulk.callBack(canrecv.data(), canrecv.size(), -2014);
    EXPECT_TRUE(window.calls.isEmpty());
    modules().BatchOrderSendToPlugin(quote, 0, kPluginCodePrice);
    // One delivery after two quotes: the quote sent before the request was dropped, not kept for
    // later.
    EXPECT_EQ(bulk.deals(-2005).size(), 1);
    QByteArray code = "SR409";
    // A real code under the same -2014 is subscribed through the window and kept as the request
    // text, whereas "canrecv" above left the window alone.
    bulk.callBack(code.data(), code.size(), -2014);
    EXPECT_EQ(window.calls, QStringList{"subscribe(SR409)"});
    EXPECT_EQ(modules().Batch().QuoteRequestText(), "SR409");
}

TEST_F(ModulesTest, BatchRawRequestsCarryTheBatchMarker) {
    install("pl_bulk");
    modules().Batch().LoadPlugin();
    QByteArray body = "order body";
    // For a positive code the bridge makes a request of the callback: the code becomes funcNo, the
    // flag becomes mode, and the bridge adds its own marker.
    fixture("pl_bulk").callBack(body.data(), body.size(), 1004, 1);
    fixture("pl_bulk").callBack(body.data(), body.size(), 1503, 0);
    // Negative codes that the batch table does not name are no requests.
    fixture("pl_bulk").callBack(body.data(), body.size(), -3000, 0);
    // An ASSERT, because the index accesses below would run past the end if a request were lost.
    ASSERT_EQ(bus.sent.size(), 2u);
    EXPECT_EQ(bus.sent[0].funcNo, 1004);
    EXPECT_EQ(bus.sent[0].mode, 1);
    EXPECT_EQ(bus.sent[0].marker, kMarkerBatchOrder);
    EXPECT_EQ(bus.sent[0].body, body);
    EXPECT_EQ(bus.sent[1].mode, 0);
}

TEST_F(ModulesTest, BatchHostEvents) {
    install("pl_bulk");
    modules().Batch().LoadPlugin();
    const ModuleFixture bulk = fixture("pl_bulk");
    bulk.reset();
    TBatchOrder& batch = modules().Batch();
    // Showing the window can lay out the panel and so cause resize notices. They are worked off
    // and the record is cleared again, so that the comparison starts with the first event below.
    window.window.show();
    QCoreApplication::processEvents();
    bulk.reset();
    // The flag goes out turned round: a shown page arrives as -2016 with 0, a left page as -2016
    // with 1.
    batch.TradePageChanged(true);
    EXPECT_TRUE(routing.BatchPageShown);
    batch.TradePageChanged(false);
    modules().OnTopChanged(true);
    modules().NotifyLinkState(TPluginTarget::BatchOrder, kPluginCodeTradeLink, false);
    modules().NotifyLinkState(TPluginTarget::BatchOrder, kPluginCodePushLink, true);
    batch.Refresh();
    // An answer without a body travels as a bare number: 7 comes out as the last figure of the
    // -2009 record. The next call has a body of six bytes, so there the length is 6 and the number
    // 0.
    modules().BatchOrderSendToPlugin({}, 7, kPluginCodeReturnsArrived);
    modules().BatchOrderSendToPlugin("answer", 0, 1004);
    batch.PriceRowDoubleClicked("SR409;1;6000;6000;6500;5500;");
    // The notice for the resizes waits for the event loop. The events therefore have to run before
    // SettingsAccepted, or the -1 record would not stand in tenth place ahead of -2003.
    window.panels[TModulePanel::Batch]->resize(500, 260);
    window.panels[TModulePanel::Batch]->resize(520, 270);
    QCoreApplication::processEvents(); // one notice for the resizes of the turn
    batch.SettingsAccepted();
    const QStringList calls = bulk.calls();
    EXPECT_EQ(calls.mid(0, 10),
              QStringList({"DllModuleDeal -2016 0 0", "DllModuleDeal -2016 0 1", "DllModuleDeal -2017 0 1",
                           "DllModuleDeal -2023 0 0", "DllModuleDeal -2024 0 1", "DllModuleDeal -2002 0 0",
                           "DllModuleDeal -2009 0 7", "DllModuleDeal 1004 6 0|answer",
                           "DllModuleDeal -2004 28 0|SR409;1;6000;6000;6500;5500;", "DllModuleDeal -1 0 0"}));
    ASSERT_EQ(calls.size(), 11);
    // The start record with the operator's texts after it.
    EXPECT_TRUE(calls[10].startsWith("DllModuleDeal -2003 "));
    // Field 2, counted from zero between the spaces, is the length of the record. Texts follow the
    // structure, so its size is a lower bound and not the exact value.
    EXPECT_GE(calls[10].section(' ', 2, 2).toInt(), int(sizeof(TDLLInitParam)));
}

// ---- the code-completion bridge -----------------------------------------------------------

TEST_F(ModulesTest, CompletionListStartsHiddenUnderTheContractBox) {
    install("pl_codehint");
    modules().AutoCode().LoadPlugin();
    ASSERT_TRUE(modules().AutoCode().Loaded());
    QWidget* list = window.panels[TModulePanel::AutoCode];
    // isVisibleTo tells whether the list would show together with its window. The window has not
    // been shown in this test, so isVisible would be false in any case and prove nothing.
    EXPECT_FALSE(list->isVisibleTo(&window.window));
    EXPECT_EQ(list->size(), QSize(169, 158));
    // The sums come to 4 across and 160 down here; in the one-row layout further down they come to
    // 58 and 345.
    EXPECT_EQ(list->pos(), QPoint(5 - 1, 100 + 20 + 40));
    EXPECT_EQ(fixture("pl_codehint").calls(),
              QStringList({"RegSendCall", "LoadDLLModule AutoCode 10086 8 lists=-- auth=-1 depth=0",
                           "DllModuleDeal 0 0 0" + addressText(&window.contracts)}));
    window.oneRow = true;
    modules().AutoCode().PlacePanel();
    EXPECT_EQ(list->pos(), QPoint(60 - 2, 300 + 45));
}

TEST_F(ModulesTest, CompletionLoadsNotInEnglishAndSilentlyWithoutItsLibrary) {
    modules().AutoCode().LoadPlugin();
    EXPECT_FALSE(modules().AutoCode().Loaded());
    install("pl_codehint");
    // The library is in place by now, so the language is the one thing left that can stop the
    // load.
    window.language = 1033;
    modules().AutoCode().LoadPlugin();
    EXPECT_FALSE(modules().AutoCode().Loaded());
    // The other way round: the language is put back below, so the broken file alone accounts for
    // the prompt.
    install("pl_codehint", "notalib");
    window.language = 2052;
    modules().AutoCode().LoadPlugin();
    // The single prompt belongs to the third attempt; the empty folder and the English window
    // raised none.
    EXPECT_EQ(promptTexts(prompts), QStringList{"加载自动合约组件失败！/错误"});
}

TEST_F(ModulesTest, CompletionFillsTheOrderPanel) {
    install("pl_codehint");
    modules().AutoCode().LoadPlugin();
    TAutoCode& completion = modules().AutoCode();
    const ModuleFixture hint = fixture("pl_codehint");
    window.window.show();
    completion.ContractBoxClicked();
    EXPECT_TRUE(completion.PanelVisible());
    completion.ContractTextChanged("sr4");
    std::uint16_t down = 40;
    completion.KeyPressed(down);
    // mid(3) skips the three calls made while loading. The key arrives as a record of two bytes,
    // the size of the variable, and its value 40 is the character code of "(", which is what the
    // record shows.
    EXPECT_EQ(hint.calls().mid(3), QStringList({"DllModuleDeal 1 0 0", "DllModuleDeal 3 3 0|sr4",
                                                QStringLiteral("DllModuleDeal 4 2 0|(")}));
    QByteArray typed = "SR40";
    // Code 2 puts the text into the contract box and leaves the list open, so typing can go on;
    // code 3 below ends the choice.
    hint.callBack(typed.data(), typed.size(), 2);
    EXPECT_EQ(window.contractText, "SR40");
    EXPECT_TRUE(completion.PanelVisible());
    // The choice: the code before the first comma, the list hidden, the linked price filled.
    QByteArray chosen = gbk::encode(QStringLiteral("SR409,白糖409"));
    hint.callBack(chosen.data(), chosen.size(), 3);
    EXPECT_EQ(window.contractText, "SR409");
    EXPECT_FALSE(completion.PanelVisible());
    EXPECT_EQ(window.calls, QStringList({"contract(SR40)", "contract(SR409)", "priceFromQuote"}));
    // Nothing stands before the comma, so there is no code to take over and the box keeps SR409
    // instead of being emptied.
    QByteArray empty = ",x";
    hint.callBack(empty.data(), empty.size(), 3);
    EXPECT_EQ(window.contractText, "SR409");
}

TEST_F(ModulesTest, CompletionListStaysOpenOverItsOwnControlsOrWhenThePluginAsks) {
    install("pl_codehint");
    modules().AutoCode().LoadPlugin();
    TAutoCode& completion = modules().AutoCode();
    const ModuleFixture hint = fixture("pl_codehint");
    window.window.show();
    QWidget elsewhere(&window.window);
    QWidget listWindow(&window.window);
    // The window travels in the flag, as a pointer turned into an integer, while data and length
    // stay empty. The bridge turns it back, as ListWindow shows.
    hint.callBack(nullptr, 0, 0, reinterpret_cast<std::intptr_t>(&listWindow));
    EXPECT_EQ(completion.ListWindow(), &listWindow);
    completion.ContractBoxClicked();
    // Four places count as the list's own: the contract box, the panel, the window reported
    // through code 0 and the module's window.
    for (QWidget* over : {window.contractBox, window.panels[TModulePanel::AutoCode], &listWindow,
                          completion.ModuleWindow()}) {
        EXPECT_TRUE(completion.MouseMoved(over, false));
        EXPECT_TRUE(completion.PanelVisible());
    }
    // Makes the fixture answer 1 to code 2, which keeps the list open although the mouse is over a
    // widget that has nothing to do with it.
    hint.answerInt(2, 1);
    EXPECT_TRUE(completion.MouseMoved(&elsewhere, true));
    // The question carries the second argument as 1 and the address of the widget under the mouse
    // as the flag, so the module can judge for itself.
    EXPECT_TRUE(hint.deals(2).last().startsWith(
        QStringLiteral("DllModuleDeal 2 1 %1").arg(reinterpret_cast<std::intptr_t>(&elsewhere))));
    hint.reset();
    EXPECT_FALSE(completion.MouseMoved(&elsewhere, false));
    EXPECT_FALSE(completion.PanelVisible());
}

// ---- the real-time profit bridge ----------------------------------------------------------

TEST_F(ModulesTest, ProfitStartsWithTheListsTheFundsAndTheHedgeBox) {
    install("pl_livepnl");
    // The window must be shown first, as isVisible on the bar is true only when its parents are
    // visible too.
    window.window.show();
    modules().RealPL().LoadPlugin();
    ASSERT_TRUE(modules().RealPL().Loaded());
    EXPECT_TRUE(routing.RealPLLoaded);
    QWidget* bar = window.panels[TModulePanel::ProfitBar];
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->height(), 46);
    // The start record says lists=TC, where the batch and completion modules are started with
    // lists=--.
    EXPECT_EQ(fixture("pl_livepnl").calls(),
              QStringList({"RegSendCall", "LoadDLLModule RealPL 10086 8 lists=TC auth=-1 depth=0",
                           "DllModuleDeal 4 0 0" + addressText(&window.contracts),
                           "DllModuleDeal 3 0 0" + addressText(&window.hedge)}));
    // The bridge asks for the funds itself at the end of a load that worked; tests that compare
    // calls later have to clear this entry first.
    EXPECT_EQ(window.calls, QStringList{"queryFund"});
}

TEST_F(ModulesTest, ProfitPanelWithoutLibraryBrokenOrInEnglish) {
    window.window.show();
    modules().RealPL().LoadPlugin();
    // Without the library both the panel and its bar give up their space, and the user is not
    // prompted; the log entry is the sign of it.
    EXPECT_EQ(window.panels[TModulePanel::Profit]->height(), 0);
    EXPECT_FALSE(window.panels[TModulePanel::ProfitBar]->isVisible());
    EXPECT_TRUE(window.logs.contains(QString::fromUtf8(TRealPL::kMissing)));
    install("pl_livepnl", "notalib");
    modules().RealPL().LoadPlugin();
    EXPECT_FALSE(modules().RealPL().Loaded());
    EXPECT_EQ(promptTexts(prompts), QStringList{"加载盈亏计算组件失败！/错误"});
    FakeModuleWindow english;
    english.language = 1033;
    TCommRouting r;
    TModulePlugins m(folder.path(), english, bus, r);
    // A good library replaces the broken one, so in the second set of plug-ins the English window
    // is the sole reason for not loading.
    install("pl_livepnl");
    m.RealPL().LoadPlugin();
    EXPECT_FALSE(m.RealPL().Loaded());
    EXPECT_EQ(english.panels[TModulePanel::ProfitBar]->height(), 0);
}

TEST_F(ModulesTest, ProfitCallbacksAndEvents) {
    install("pl_livepnl");
    modules().RealPL().LoadPlugin();
    const ModuleFixture pnl = fixture("pl_livepnl");
    pnl.reset();
    window.calls.clear();
    QByteArray text = gbk::encode(QStringLiteral("浮动盈亏 1,200.00"));
    pnl.callBack(text.data(), text.size(), 0);
    EXPECT_EQ(modules().RealPL().ProfitText(), QStringLiteral("浮动盈亏 1,200.00"));
    pnl.callBack(nullptr, 0, 2);
    pnl.callBack(nullptr, 0, -2017);
    // Of these entries SR409 and cu2412 reach the window. The empty one ends the list, so m2409
    // behind it is not asked for.
    QByteArray codes = "SR409,cu2412,,m2409";
    pnl.callBack(codes.data(), codes.size(), -2014);
    // With the push link down the same request is dropped, so quotes(...) appears once although it
    // was sent twice.
    routing.PushLinkUp = false;
    pnl.callBack(codes.data(), codes.size(), -2014);
    QByteArray body = "hold query";
    pnl.callBack(body.data(), body.size(), 1503, 0);
    pnl.callBack(body.data(), body.size(), 1504, 0); // not a request of this module
    EXPECT_EQ(window.calls, QStringList({"queryFund", "toggle", "quotes(SR409|cu2412)"}));
    ASSERT_EQ(bus.sent.size(), 1u);
    EXPECT_EQ(bus.sent[0].funcNo, 1503);
    EXPECT_EQ(bus.sent[0].marker, kMarkerRealPL);
    EXPECT_EQ(bus.sent[0].mode, 0);

    modules().HandOverQuote(QByteArray(308, 'q'));
    modules().RealPLSendToPlugin({}, 0, kPluginCodeRecalculate);
    modules().RealPLSendToPlugin("holds", 0, 1503);
    // This one event makes two calls, code 5 and then code 1, which is how six events come to
    // seven records.
    modules().RealPL().ContractListComplete();
    modules().OnTopChanged(false);
    // An unpacker over an empty body: the fund answer is passed on under code 2 even so.
    auto unpacker = CreateUnpackerFor(QByteArrayView());
    modules().RealPL().FundAnswer(*unpacker);
    const QStringList calls = pnl.calls();
    ASSERT_EQ(calls.size(), 7);
    EXPECT_TRUE(calls[0].startsWith("DllModuleDeal -2005 308 0|"));
    EXPECT_EQ(calls.mid(1, 5), QStringList({"DllModuleDeal 1 0 0", "DllModuleDeal 1503 5 0|holds",
                                            "DllModuleDeal 5 0 0", "DllModuleDeal 1 0 0", "DllModuleDeal -2017 0 0"}));
    EXPECT_TRUE(calls[6].startsWith("DllModuleDeal 2 1 0|"));
}

// ---- unloading -----------------------------------------------------------------------------

// Regression: a bridge freed its library while the module's window, whose code lives in
// it, was still on the panel.
TEST_F(ModulesTest, BridgesUnloadTheirWindowsBeforeTheirLibraries) {
    for (const char* name : {"pl_bulk", "pl_codehint", "pl_livepnl"})
        install(name);
    modules().RealPL().LoadPlugin();
    modules().Batch().LoadPlugin();
    modules().AutoCode().LoadPlugin();
    // The bridges have three different types, so the list has to name the base class; the compiler
    // could not deduce one type from the pointers.
    for (TModuleBridge* bridge : std::initializer_list<TModuleBridge*>{&modules().RealPL(), &modules().Batch(),
                                                                      &modules().AutoCode()}) {
        SCOPED_TRACE(bridge->LibName().toStdString());
        // A QPointer turns null when its widget is destroyed, so the window can be checked after
        // the unload without touching freed memory.
        QPointer<QWidget> moduleWindow = bridge->ModuleWindow();
        ASSERT_FALSE(moduleWindow.isNull());
        // Window first, library second: a widget left over would run its destructor from code that
        // is no longer mapped, and the wrong order would show as a crash here.
        bridge->UnloadPlugin();
        EXPECT_TRUE(moduleWindow.isNull());
        EXPECT_FALSE(fixture(bridge->LibName()).mapped());
        EXPECT_FALSE(bridge->Loaded());
        // The bridges free their libraries without UnLoadDLLModule.
    }
    EXPECT_FALSE(routing.BatchOrderLoaded);
    EXPECT_FALSE(routing.RealPLLoaded);
    EXPECT_TRUE(prompts.prompts().isEmpty());
}

TEST_F(ModulesTest, ABridgeUnloadedFromItsOwnCallbackGoesAfterItReturns) {
    install("pl_bulk");
    modules().Batch().LoadPlugin();
    const ModuleFixture bulk = fixture("pl_bulk");
    QPointer<QWidget> moduleWindow = modules().Batch().ModuleWindow();
    // The refresh the module asks for ends in the bridge's unload (as a shutdown would).
    window.onRefresh = [&] {
        // The unload takes effect in two steps. The bridge counts as unloaded at once, but the
        // library stays mapped because the module's own callback is still on the stack and has to
        // return into it.
        modules().Batch().UnloadPlugin();
        EXPECT_TRUE(bulk.mapped());
        EXPECT_FALSE(modules().Batch().Loaded());
    };
    bulk.callBack(nullptr, 0, -2002);
    EXPECT_TRUE(bulk.mapped());
    // The second step waits in the event loop; this turn destroys the window and frees the
    // library.
    QCoreApplication::processEvents();
    EXPECT_TRUE(moduleWindow.isNull());
    EXPECT_FALSE(bulk.mapped());
}
