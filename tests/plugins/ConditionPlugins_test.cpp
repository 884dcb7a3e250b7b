// The condition-order plug-ins against the fixture libraries: start sequences, gating,
// failure texts, forwarding, every callback kind, the plug-ins' requests, the events of the
// main window, and the unload.

#include "ConditionTestSupport.h"

#include "foundation/ui/PromptService.h"
#include "platform/Gbk.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QtGlobal>

namespace {

// Both texts are decoded from the UTF-8 constants of the classes under test, so the failure tests
// compare with whatever those constants hold and follow a change of wording by themselves.
const QString kTriggerLoadFailed = QString::fromUtf8(TConditionPlugin::kLoadFailed);
const QString kGuardLoadFailed = QString::fromUtf8(ConditionServer::kLoadFailed);

// A text payload as plug-ins pass it in TPluginData.
struct TextData {
    // The data member points into bytes, so a TextData has to outlive each callback that gets the
    // address of its data. The size counts encoded bytes, not characters: five Chinese characters
    // give 10 in GBK.
    QByteArray bytes;
    TPluginData data;
    TextData(const QString& text, int kind) : bytes(gbk::encode(text)) {
        data = {bytes.constData(), std::int32_t(bytes.size()), kind, 0, 0};
    }
};

} // namespace

// ---- start ----------------------------------------------------------------------------------

TEST_F(ConditionPluginsTest, TriggerStartsInTheOrderOfTheInterface) {
    startTrigger();
    // The whole list is compared, so an extra, missing or swapped call fails the test. Function 8
    // comes before the form here, while pl_guard gets it after its forms.
    EXPECT_EQ(trigger().sequence(),
              QStringList({"GetDllVersion", "RegFunc", "DllInit(0)", "f1", "f2", "f3", "f4", "f12", "f13", "f8",
                           "form0"}));
    EXPECT_TRUE(host.tabs[TConditionPage::Condition]);
    EXPECT_TRUE(host.stopButton);
    EXPECT_TRUE(routing.ConditionPluginActive);
    // The form lives in the condition panel.
    const auto calls = trigger().calls();
    // The last recorded call is the form load, as the sequence above has just shown, so its Parent
    // is the widget the host offered for the form.
    EXPECT_EQ(calls.back().raw.Parent, host.panels[TConditionPage::Condition]);
    EXPECT_NE(host.panels[TConditionPage::Condition]->findChild<QWidget*>("pl_triggerForm0"), nullptr);
    EXPECT_EQ(plugins().Trigger().MainForm(),
              host.panels[TConditionPage::Condition]->findChild<QWidget*>("pl_triggerForm0"));
}

TEST_F(ConditionPluginsTest, StartBlocksCarryTheRecordsAndTheMainWindowsOwnLists) {
    startTrigger();
    const auto op = trigger().functions(1).at(0);
    // The record is followed by text: a 32-bit offset at byte 4 of the block, counted from the
    // block's start, tells where a zero-terminated string stands. It is copied out with memcpy
    // because the byte buffer promises no alignment for an integer.
    EXPECT_GT(op.raw.Size, 302);
    std::uint32_t offset = 0;
    std::memcpy(&offset, op.bytes.constData() + 4, 4);
    EXPECT_EQ(QByteArray(op.bytes.constData() + offset), "10086");
    const auto login = trigger().functions(2).at(0);
    EXPECT_EQ(login.raw.Size, 166);
    // The text is read up to its first zero byte. That works because the fake host clears the
    // login record before it writes the five digits.
    EXPECT_EQ(QByteArray(login.bytes.constData() + offsetof(TLoginInfo, FundAccount)), "10086");
    // Lists go by the address of the main window's list, so a plug-in sees later changes.
    const auto contracts = trigger().functions(3).at(0);
    EXPECT_EQ(contracts.raw.Data, &host.contracts);
    // For a list, Size is the size of a pointer and says nothing about the number of entries. The
    // fixture's recorded bytes show the content it read through that address, compared here as
    // lines joined by newlines.
    EXPECT_EQ(contracts.raw.Size, std::int32_t(sizeof(void*)));
    EXPECT_EQ(QString::fromStdString(contracts.bytes.toStdString()), host.contracts.join('\n'));
    EXPECT_EQ(trigger().functions(4).at(0).raw.Data, &host.tradeCodes);
    EXPECT_EQ(trigger().functions(4).at(0).bytes, "01234567");
    EXPECT_EQ(trigger().functions(12).at(0).raw.Data, &host.codeShortcuts);
    EXPECT_EQ(trigger().functions(13).at(0).raw.Data, &host.productShortcuts);
}

TEST_F(ConditionPluginsTest, GuardStartsWithItsTwoPagesThenFunctionEight) {
    // The helper asks for pl_trigger first and pl_guard second, in a folder holding pl_guard
    // alone. That is why the check below that the routing flag of pl_trigger stayed false means
    // something.
    startGuard();
    EXPECT_EQ(guard().sequence(),
              QStringList({"RegFunc", "DllInit(0)", "f1", "f2", "f3", "f4", "f12", "f13", "form0", "form2", "f8"}));
    EXPECT_TRUE(host.tabs[TConditionPage::ServerCondition]);
    EXPECT_TRUE(host.tabs[TConditionPage::LoseGet]);
    EXPECT_FALSE(host.stopButton);
    EXPECT_TRUE(routing.ConditionServerActive);
    EXPECT_FALSE(routing.ConditionPluginActive);
    EXPECT_NE(host.panels[TConditionPage::ServerCondition]->findChild<QWidget*>("pl_guardForm0"), nullptr);
    EXPECT_NE(host.panels[TConditionPage::LoseGet]->findChild<QWidget*>("pl_guardForm2"), nullptr);
}

TEST_F(ConditionPluginsTest, WhichPluginStartsByRightsAndLanguage) {
    struct Case {
        const char* name;
        bool rightCondition, rightServer, triggerInstalled;
        int language;
        bool triggerActive, guardActive;
    };
    // The table pins how the two starts depend on each other. An account with both rights never
    // falls back to pl_guard, even with pl_trigger missing. Language 2052 admits either plug-in,
    // 1033 neither, and 1041 admits pl_trigger but not pl_guard, so a server right alone starts
    // nothing there.
    const Case cases[] = {
        {"condition right", true, false, true, 2052, true, false},
        {"both rights", true, true, true, 2052, true, false},
        {"both rights, pl_trigger missing: neither", true, true, false, 2052, false, false},
        {"server right only", false, true, true, 2052, false, true},
        {"no right", false, false, true, 2052, false, false},
        {"English: neither", true, false, true, 1033, false, false},
        {"English, server right: neither", false, true, true, 1033, false, false},
        {"another language: pl_trigger only", false, true, true, 1041, false, false},
        {"another language, condition right", true, false, true, 1041, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Folder, host and routing are new for each case, so a tab or flag set by one case cannot
        // make the next one pass.
        QTemporaryDir dir;
        QFile::copy(fixturePath({}, "pl_guard"), dir.filePath("pl_guard.so"));
        if (c.triggerInstalled)
            QFile::copy(fixturePath({}, "pl_trigger"), dir.filePath("pl_trigger.so"));
        FakeConditionHost h;
        h.op.RightCondition = c.rightCondition;
        h.op.RightConditionServer = c.rightServer;
        h.language = c.language;
        TCommRouting r;
        // Declared last, so it is destroyed first: the host's panels, the routing and the folder
        // still exist while the plug-ins are torn down.
        TConditionPlugins p(dir.path(), h, bus, r);
        p.StartConditionPlugin();
        p.StartConditionServer();
        EXPECT_EQ(p.Trigger().Active(), c.triggerActive);
        EXPECT_EQ(p.Guard().Active(), c.guardActive);
        EXPECT_EQ(bool(r.ConditionPluginActive), c.triggerActive);
        EXPECT_EQ(bool(r.ConditionServerActive), c.guardActive);
        // Reading a page that was never set adds it to the map as false, so a tab the plug-ins did
        // not touch counts as hidden.
        EXPECT_EQ(h.tabs[TConditionPage::Condition], c.triggerActive);
        EXPECT_EQ(h.stopButton, c.triggerActive);
    }
}

// ---- failures -------------------------------------------------------------------------------

TEST_F(ConditionPluginsTest, EachLoadFailureOfTriggerHasItsText) {
    struct Case {
        const char* variant; // null: no file at all
        QString logged;      // the application-log line, empty for none
        QString prompt;      // the error box, empty for none
    };
    // The stage at which the start fails decides who hears of it. A file that is missing, is no
    // library or lacks an export gives a log line; a refused initialisation gives an error box and
    // no such line; a wrong version gives neither.
    const Case cases[] = {
        {nullptr, kTriggerLoadFailed, {}},
        {"notalib", kTriggerLoadFailed, {}},
        {"missingexport", kTriggerLoadFailed, {}},
        {"noinit", {}, QString::fromUtf8(TConditionPlugin::kInitFailed)},
        {"wrongversion", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant ? c.variant : "missing");
        QTemporaryDir dir;
        if (c.variant) {
            ASSERT_TRUE(QFile::copy(fixturePath(c.variant, "pl_trigger"), dir.filePath("pl_trigger.so")));
        }
        ScriptedPromptService prompts;
        FakeConditionHost h;
        h.op.RightCondition = true;
        TCommRouting r;
        TConditionPlugins p(dir.path(), h, bus, r);
        p.StartConditionPlugin();
        EXPECT_FALSE(p.Trigger().Active());
        EXPECT_FALSE(r.ConditionPluginActive);
        EXPECT_FALSE(h.tabs[TConditionPage::Condition]);
        EXPECT_FALSE(h.stopButton);
        // The check works in both directions: where the table leaves the logged text empty, the
        // load-failure line must be absent from the log.
        EXPECT_EQ(h.logs.contains(kTriggerLoadFailed), !c.logged.isEmpty());
        if (c.prompt.isEmpty()) {
            EXPECT_TRUE(prompts.prompts().isEmpty());
        } else {
            // A fatal check, because the lines below index the first prompt and would read past
            // the end of an empty list.
            ASSERT_EQ(prompts.prompts().size(), 1);
            EXPECT_EQ(prompts.prompts()[0].kind, PromptService::Kind::Error);
            EXPECT_EQ(prompts.prompts()[0].text, c.prompt);
            EXPECT_EQ(prompts.prompts()[0].caption, QStringLiteral("提示"));
        }
        // pl_guard stays off for an account with the condition right whatever happened.
        p.StartConditionServer();
        EXPECT_FALSE(p.Guard().Active());
    }
}

TEST_F(ConditionPluginsTest, AWrongVersionIsNeverInitialised) {
    install("pl_trigger", "wrongversion");
    host.op.RightCondition = true;
    plugins().StartConditionPlugin();
    // The version is asked for before the callback is registered or DllInit runs, so a refused
    // library has seen a single call. The view can read it because the library is still mapped at
    // this point; an unmapped one would give an empty list.
    EXPECT_EQ(trigger().sequence(), QStringList({"GetDllVersion"}));
}

TEST_F(ConditionPluginsTest, EachLoadFailureOfGuardHasItsText) {
    struct Case {
        const char* variant;
        bool logged;
        bool prompted;
    };
    // There is no wrong-version case, since pl_guard's start sequence contains no GetDllVersion
    // call. The other failures split as for pl_trigger: load problems are logged, a failed
    // initialisation is prompted.
    const Case cases[] = {{nullptr, true, false}, {"notalib", true, false}, {"missingexport", true, false},
                          {"noinit", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant ? c.variant : "missing");
        QTemporaryDir dir;
        if (c.variant) {
            ASSERT_TRUE(QFile::copy(fixturePath(c.variant, "pl_guard"), dir.filePath("pl_guard.so")));
        }
        ScriptedPromptService prompts;
        FakeConditionHost h;
        h.op.RightConditionServer = true;
        TCommRouting r;
        TConditionPlugins p(dir.path(), h, bus, r);
        p.StartConditionServer();
        EXPECT_FALSE(p.Guard().Active());
        EXPECT_FALSE(h.tabs[TConditionPage::ServerCondition]);
        EXPECT_FALSE(h.tabs[TConditionPage::LoseGet]);
        EXPECT_EQ(h.logs.contains(kGuardLoadFailed), c.logged);
        ASSERT_EQ(prompts.prompts().size(), c.prompted ? 1 : 0);
        if (c.prompted) {
            EXPECT_EQ(prompts.prompts()[0].text, QString::fromUtf8(ConditionServer::kInitFailed));
            EXPECT_EQ(prompts.prompts()[0].caption, QStringLiteral("提示"));
            EXPECT_EQ(prompts.prompts()[0].kind, PromptService::Kind::Error);
        }
    }
}

TEST_F(ConditionPluginsTest, AnExceptionInAPluginCallIsCaughtLoggedAndTheStartGoesOn) {
    install("pl_trigger");
    host.op.RightCondition = true;
    // Armed before the start: the fixture keeps its knob across the load since the test
    // loads it first.
    void* own = dlopen(QFile::encodeName(trigger().path()).constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(own, nullptr);
    // The view's commands open the library with RTLD_NOLOAD and do nothing if it is not mapped.
    // Without the handle held above, this would return without arming the exception and the test
    // would check an ordinary start.
    trigger().throwOn(3);
    plugins().StartConditionPlugin();
    // The host has its own reference by now, so this gives back the test's reference without
    // unmapping the plug-in.
    dlclose(own);
    EXPECT_TRUE(plugins().Trigger().Active());
    EXPECT_TRUE(host.logs.filter("function 3").size() == 1) << host.logs.join('|').toStdString();
    // The form is the last step of the start, so finding it shows that the steps after the failed
    // function 3 were still made.
    EXPECT_TRUE(trigger().sequence().contains("form0"));
}

// Regression: records handed to plug-ins hold passwords; no log line may carry them, even
// when the call that carried them failed.
TEST_F(ConditionPluginsTest, PasswordsOfTheRecordsNeverReachALog) {
    QStringList qtMessages;
    // A message handler is a plain function pointer, so the lambda cannot capture the list. A
    // static pointer needs no capture and leads it there.
    static QStringList* sink = nullptr;
    sink = &qtMessages;
    const auto previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { sink->append(text); });
    install("pl_trigger");
    host.op.RightCondition = true;
    host.op.CAPassword = "ca-pw-314";
    host.op.TradeCommPwd = "comm-pw-159";
    host.op.InfoCertPwd = "cert-pw-265";
    // Copies the 12 characters without a terminator. The bytes after them are already zero,
    // because the host cleared the whole record.
    std::memcpy(host.login.Password, "login-pw-358", 12);
    void* own = dlopen(QFile::encodeName(trigger().path()).constData(), RTLD_NOW | RTLD_LOCAL);
    // Function 1 carries the operator record, so the call that fails during the start is one that
    // has that record in hand.
    trigger().throwOn(1);
    plugins().StartConditionPlugin();
    trigger().throwOn(2);
    plugins().SettingsAccepted();
    dlclose(own);
    // The handler writes into a list local to this test, so the previous one has to be back in
    // place before the list goes out of scope.
    qInstallMessageHandler(previous);
    // The caught exception must have left a line in the log; with an empty log the search below
    // would prove little.
    ASSERT_FALSE(host.logs.isEmpty());
    for (const QString& line : host.logs + qtMessages + host.calls)
        for (const char* secret : {"ca-pw-314", "comm-pw-159", "cert-pw-265", "login-pw-358"})
            EXPECT_FALSE(line.contains(QLatin1String(secret))) << line.toStdString();
}

// ---- forwarding -----------------------------------------------------------------------------

TEST_F(ConditionPluginsTest, TriggerReceivesEachKindWithItsRecordSize) {
    startTrigger();
    trigger().reset();
    struct Case {
        int kind;
        int given;
        int size;
    };
    // Kinds 0 to 3 have fixed sizes: 308, 128, 248 and 248. Kind 4 has none here and arrives with
    // the length it was given, 77. The fifth case hands over 20 bytes for a record of 308.
    for (const Case c : {Case{0, 308, 308}, Case{1, 128, 128}, Case{2, 248, 248}, Case{3, 248, 248},
                         Case{0, 20, 308}, Case{4, 77, 77}}) {
        plugins().ForwardToConditionPlugin(c.kind, QByteArray(c.given, 'q'));
        const auto got = trigger().functions(5).back();
        EXPECT_EQ(got.raw.Kind, c.kind);
        EXPECT_EQ(got.raw.Size, c.size);
        // A short record arrives zero-filled to its size.
        EXPECT_EQ(got.bytes, QByteArray(qMin(c.given, c.size), 'q') + QByteArray(c.size - qMin(c.given, c.size), '\0'));
    }
}

TEST_F(ConditionPluginsTest, GuardReceivesAnswersAndConditionRecords) {
    startGuard();
    guard().reset();
    // The arguments after the body arrive as Flag, Status and AnswerFunc, in that order. The
    // second call swaps in 0 and 2, so an exchange of flag and status would show. Answers come
    // through function 15 with kind 4.
    plugins().ConditionServerForwardAnswer("body", 1, 0, 30001);
    plugins().ConditionServerForwardAnswer("async", 0, 2, 30002);
    auto answers = guard().functions(15);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].bytes, "body");
    EXPECT_EQ(answers[0].raw.Kind, 4);
    EXPECT_EQ(answers[0].raw.AnswerFunc, 30001);
    EXPECT_EQ(answers[0].raw.Flag, 1);
    EXPECT_EQ(answers[1].raw.Status, 2);
    EXPECT_EQ(answers[1].raw.Flag, 0);

    TConditionRecord record{};
    record.ConditionSysNo = 42;
    // Just the first 20 bytes of the record are handed over, enough to include the number at
    // offset 8. The plug-in still gets a block of the full 1036 bytes, as kind 7 of function 5.
    plugins().HandOverConditionRecord(QByteArray(reinterpret_cast<const char*>(&record), 20));
    const auto push = guard().functions(5).at(0);
    EXPECT_EQ(push.raw.Kind, 7);
    EXPECT_EQ(push.raw.Size, 1036);
    std::int32_t sysNo = 0;
    std::memcpy(&sysNo, push.bytes.constData() + 8, 4);
    EXPECT_EQ(sysNo, 42);
    // Quotes and returns are pl_trigger's alone.
    plugins().ForwardToConditionPlugin(0, QByteArray(308, 'q'));
    // The count is still the one from the condition record, so the quote was dropped and not
    // passed on to pl_guard.
    EXPECT_EQ(guard().functions(5).size(), 1u);
}

TEST_F(ConditionPluginsTest, LinkChangesReachTheActivePlugin) {
    startTrigger();
    // The flag the plug-in sees is the reverse of the bool passed here: link up as false arrives
    // as 1, true as 0. The third notice is addressed to the plug-in that was not started, so two
    // calls are expected below.
    plugins().NotifyLinkState(TPluginTarget::ConditionPlugin, kPluginCodeTradeLink, false);
    plugins().NotifyLinkState(TPluginTarget::ConditionPlugin, kPluginCodeTradeLink, true);
    plugins().NotifyLinkState(TPluginTarget::ConditionServer, kPluginCodeTradeLink, true); // not active
    const auto link = trigger().functions(-2023);
    ASSERT_EQ(link.size(), 2u);
    EXPECT_EQ(link[0].raw.Flag, 1); // lost
    EXPECT_EQ(link[1].raw.Flag, 0); // up again
}

TEST_F(ConditionPluginsTest, NothingReachesAPluginThatIsNotActive) {
    install("pl_trigger", "noinit");
    host.op.RightCondition = true;
    // Takes the error box that the failed initialisation raises.
    ScriptedPromptService prompts;
    plugins().StartConditionPlugin();
    // The start that failed may have recorded calls itself, so the test compares counts before and
    // after instead of expecting none.
    const int before = int(trigger().calls().size());
    plugins().ForwardToConditionPlugin(0, QByteArray(308, 'q'));
    plugins().NotifyLinkState(TPluginTarget::ConditionPlugin, kPluginCodeTradeLink, false);
    plugins().SettingsAccepted();
    plugins().NotifyAllLoaded();
    EXPECT_EQ(int(trigger().calls().size()), before);
}

// ---- callbacks ------------------------------------------------------------------------------

TEST_F(ConditionPluginsTest, TriggerCallbackKinds) {
    startTrigger();
    const QByteArray code = "ag2412";
    const QByteArray topic = "condition.htm";
    const std::int32_t states[] = {0, 1, 2};
    struct Case {
        const char* name;
        const void* pIn;
        int kind;
        QStringList calls;
    };
    // The second argument becomes the sub-kind in the payload. For status texts the host gets it
    // reversed: sub-kind 0, information, is shown as status 1, and sub-kind 1, an error, as status
    // 0.
    TextData info(QStringLiteral("条件单已触发"), 0), error(QStringLiteral("条件单失败"), 1);
    TextData app("a", 0), order("o", 1), message("m", 2), hintInfo("hi", 3), hintError("he", 4), none("n", 5);
    TextData subscribe("cu2412", 0), subscribeOther("cu2412", 1);
    // What pIn points at depends on the kind: zero-terminated text for 0 and 6, a TPluginData for
    // 1 to 3, a 32-bit integer for 4, and nothing for 5. Within kind 2, sub-kinds 0 to 2 go to the
    // logs, while 3 and 4 become hints 0 and -1. Unknown kinds and sub-kinds must leave no trace
    // in the host.
    const Case cases[] = {
        {"select", code.constData(), 0, {"select(ag2412)"}},
        {"status information", &info.data, 1, {QStringLiteral("status(1,条件单已触发)")}},
        {"status error", &error.data, 1, {QStringLiteral("status(0,条件单失败)")}},
        {"application log", &app.data, 2, {"log(0,a)"}},
        {"order log", &order.data, 2, {"log(1,o)"}},
        {"message log", &message.data, 2, {"log(2,m)"}},
        {"hint information", &hintInfo.data, 2, {"hint(0,hi)"}},
        {"hint error", &hintError.data, 2, {"hint(-1,he)"}},
        {"sub-kind 5", &none.data, 2, {}},
        {"subscribe", &subscribe.data, 3, {"subscribe(cu2412)"}},
        {"subscribe, other sub-kind", &subscribeOther.data, 3, {}},
        {"on top 0", &states[0], 4, {"check(0)", "toggle"}},
        {"on top 1", &states[1], 4, {"check(1)", "toggle"}},
        {"on top 2 leaves the check", &states[2], 4, {"toggle"}},
        {"condition page", nullptr, 5, {"conditionPage(1)"}},
        {"help", topic.constData(), 6, {"help(condition.htm)"}},
        {"unknown kind", code.constData(), 77, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.calls.clear();
        trigger().callBack(c.pIn, nullptr, c.kind, 0);
        EXPECT_EQ(host.calls, c.calls);
    }
}

TEST_F(ConditionPluginsTest, GuardCallbackDifferences) {
    startGuard();
    const std::int32_t states[] = {0, 1, 2};
    const QByteArray topic = "x.htm";
    struct Case {
        const void* pIn;
        int kind;
        QStringList calls;
    };
    // The same callbacks end differently for pl_guard. State 2 clears the on-top check, where
    // pl_trigger leaves it as it was; kind 5 brings the page forward with false instead of true; a
    // help topic is ignored.
    for (const Case& c : {Case{&states[0], 4, {"check(0)", "toggle"}}, Case{&states[1], 4, {"check(1)", "toggle"}},
                          Case{&states[2], 4, {"check(0)", "toggle"}}, Case{nullptr, 5, {"conditionPage(0)"}},
                          Case{topic.constData(), 6, {}}}) {
        host.calls.clear();
        guard().callBack(c.pIn, nullptr, c.kind, 0);
        EXPECT_EQ(host.calls, c.calls) << c.kind;
    }
}

// ---- requests of kind 10000 -----------------------------------------------------------------

TEST_F(ConditionPluginsTest, TriggersWaitedRequestHandsBackTheAnswerInHostMemory) {
    startTrigger();
    routing.RealPLLoaded = true;
    auto packer = filledPacker();
    // The request carries the address of this pointer variable, not of the packer itself. The
    // variable must therefore live until the callback returns, while the packer stays owned by the
    // unique_ptr.
    TBizPacker* variable = packer.get();
    const TPluginData request{&variable, 0, 1004, 0, 0};
    // Starting with -1 in both numbers makes a field the host did not write differ from the values
    // expected below.
    TPluginAnswer answer{nullptr, -1, -1};
    trigger().callBack(&request, &answer, 10000, 1);
    ASSERT_EQ(bus.sent.size(), 1u);
    EXPECT_EQ(bus.sent[0].how, "sync");
    EXPECT_EQ(bus.sent[0].funcNo, 1004);
    EXPECT_EQ(bus.sent[0].body, QByteArray(packer->GetBuffer(), packer->GetLength()));
    ASSERT_EQ(answer.Size, bus.answer.size());
    EXPECT_EQ(QByteArray(answer.Data, answer.Size), bus.answer);
    EXPECT_EQ(answer.FuncNo, 1004);
    EXPECT_TRUE(host.calls.contains("queryFund"));

    // No answer: length 0; and no fund query for other functions.
    bus.answers = false;
    host.calls.clear();
    const TPluginData query{&variable, 0, 1504, 0, 0};
    // The answer block still holds the first request's result, so the null pointer and zero size
    // below show that an unanswered request overwrites it.
    trigger().callBack(&query, &answer, 10000, 1);
    EXPECT_EQ(answer.Size, 0);
    EXPECT_EQ(answer.Data, nullptr);
    EXPECT_FALSE(host.calls.contains("queryFund"));
}

TEST_F(ConditionPluginsTest, RequestsWhileTheTradeLinkIsDownSendNothingAndLeaveThePluginsMemory) {
    startTrigger();
    // The fixture's set-up put this link up, so it has to be taken down again after the start.
    routing.Links.SetLinkUp(0, false);
    auto packer = filledPacker();
    TBizPacker* variable = packer.get();
    const TPluginData request{&variable, 0, 1004, 0, 0};
    // These values are compared and never followed as a pointer. With the link down the block must
    // come back untouched, unlike a request that was sent but got no answer, which sets data and
    // size to null and 0.
    TPluginAnswer answer{reinterpret_cast<const char*>(0x1234), 55, 66};
    trigger().callBack(&request, &answer, 10000, 1);
    trigger().callBack(&request, nullptr, 10000, 0);
    EXPECT_TRUE(bus.sent.empty());
    EXPECT_EQ(answer.Data, reinterpret_cast<const char*>(0x1234));
    EXPECT_EQ(answer.Size, 55);
    EXPECT_EQ(answer.FuncNo, 66);
}

TEST_F(ConditionPluginsTest, AsynchronousRequestsGoWithTheConditionMarker) {
    startTrigger();
    auto packer = filledPacker();
    TBizPacker* variable = packer.get();
    const TPluginData request{&variable, 0, 1004, 0, 0};
    // Flag 0 asks for no waiting, and no answer block is given. The entry "packer" below shows
    // that the request took the bus's condition packer call and not the synchronous one.
    trigger().callBack(&request, nullptr, 10000, 0);
    ASSERT_EQ(bus.sent.size(), 1u);
    EXPECT_EQ(bus.sent[0].how, "packer");
    EXPECT_EQ(bus.sent[0].funcNo, 1004);
}

TEST_F(ConditionPluginsTest, GuardsRequestsTakeABodyWhenWaitedAndAPackerOtherwise) {
    startGuard();
    const QByteArray body = "packed body";
    const TPluginData waited{body.constData(), std::int32_t(body.size()), 30001, 0, 0};
    // The waited answer arrives before the request returns, as the bus client hands it over.
    bus.onConditionRequest = [&](int funcNo) { plugins().ConditionServerForwardAnswer("answer", 1, 0, funcNo); };
    guard().reset();
    // No answer block is passed even though the request is waited for: pl_guard gets its answer
    // through function 15.
    guard().callBack(&waited, nullptr, 10000, 1);
    auto packer = filledPacker();
    TBizPacker* variable = packer.get();
    const TPluginData async{&variable, 0, 30002, 0, 0};
    guard().callBack(&async, nullptr, 10000, 0);
    ASSERT_EQ(bus.sent.size(), 2u);
    EXPECT_EQ(bus.sent[0].how, "condition");
    EXPECT_EQ(bus.sent[0].body, body);
    EXPECT_EQ(bus.sent[0].funcNo, 30001);
    EXPECT_EQ(bus.sent[1].how, "packer");
    EXPECT_EQ(bus.sent[1].funcNo, 30002);
    const auto answers = guard().functions(15);
    // One answer and no more, since the fake bus merely records the packer request and hands
    // nothing back for it.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].raw.Flag, 1);
    EXPECT_EQ(answers[0].bytes, "answer");
}

// ---- events of the main window -------------------------------------------------------------

TEST_F(ConditionPluginsTest, MainWindowEventsReachTheTrigger) {
    startTrigger();
    trigger().reset();
    QWidget settingsPanel;
    plugins().SettingsDialogOpened(&settingsPanel);
    plugins().SettingsPageShown(); // pl_guard's alone
    plugins().SettingsAccepted();
    plugins().ShortcutsChanged();
    plugins().OnTopChanged(true);
    plugins().PriceRowDoubleClicked("ag2412;2;5600;5601;-;5000;");
    // Nine fields go in and the first eight reach the plug-in, as the text checked at the end
    // shows. The row in the next call returns false and adds no second function 11 to the
    // sequence.
    EXPECT_TRUE(plugins().StopLossFromPosition({"ag2412", "1", "2", "3", "5600.5", "0", "F3", "01234567", "5"}));
    EXPECT_FALSE(plugins().StopLossFromPosition({"ag2412", "1", "0", "0", "5600.5", "0", "F3", "01234567", "0"}));
    plugins().TradingPageRefreshed(true); // pl_guard's alone
    plugins().NotifyAllLoaded();
    // Opening the settings gives form1 and f9, accepting them f1 and f7, the shortcuts f12 and
    // f13, the on-top change f6, the double click f10, the stop loss f11, and the last notice f14.
    // The two calls meant for pl_guard leave no entry.
    EXPECT_EQ(trigger().sequence(),
              QStringList({"form1", "f9", "f1", "f7", "f12", "f13", "f6", "f10", "f11", "f14"}));
    EXPECT_NE(settingsPanel.findChild<QWidget*>("pl_triggerForm1"), nullptr);
    EXPECT_EQ(plugins().Trigger().SettingsForm(), settingsPanel.findChild<QWidget*>("pl_triggerForm1"));
    EXPECT_EQ(trigger().functions(12).at(0).raw.Data, nullptr); // later calls pass nil
    EXPECT_EQ(trigger().functions(6).at(0).raw.Value, 1);
    // The price row was passed with a "-" in its fifth field, and the plug-in gets a 0 in that
    // place.
    EXPECT_EQ(trigger().functions(10).at(0).bytes, "ag2412;2;5600;5601;0;5000;");
    EXPECT_EQ(trigger().functions(11).at(0).bytes, "ag2412;1;2;3;5600.5;0;F3;01234567");
}

TEST_F(ConditionPluginsTest, MainWindowEventsReachTheGuard) {
    startGuard();
    guard().reset();
    QWidget settingsPanel;
    plugins().SettingsDialogOpened(&settingsPanel);
    plugins().SettingsPageShown();
    plugins().TradingPageRefreshed(false);
    plugins().NotifyAllLoaded(); // pl_trigger's alone
    EXPECT_TRUE(plugins().StopLossFromPosition({"cu2412", "2", "1", "0", "70000", "0", "F3", "0123", "1"}));
    EXPECT_EQ(guard().sequence(), QStringList({"form1", "f8", "f9", "f16", "f11"}));
    // The refresh was reported with false, which arrives as flag 0 of function 16.
    EXPECT_EQ(guard().functions(16).at(0).raw.Flag, 0);
}

TEST_F(ConditionPluginsTest, APanelResizeReachesThePluginAsFunctionZero) {
    startGuard();
    guard().reset();
    host.panels[TConditionPage::LoseGet]->resize(500, 320);
    host.panels[TConditionPage::ServerCondition]->resize(510, 330);
    // The test does not show the window, and Qt holds back the resize event of a hidden widget.
    // The events are therefore built and sent by hand, with the sizes already applied above.
    QResizeEvent loseGet(QSize(500, 320), QSize(400, 300));
    QCoreApplication::sendEvent(host.panels[TConditionPage::LoseGet], &loseGet);
    QResizeEvent main(QSize(510, 330), QSize(400, 300));
    QCoreApplication::sendEvent(host.panels[TConditionPage::ServerCondition], &main);
    // The plug-in is told once the resizes of this turn are through.
    EXPECT_TRUE(guard().functions(0).empty());
    QCoreApplication::processEvents();
    const auto resized = guard().functions(0);
    ASSERT_EQ(resized.size(), 2u);
    // Value names the form by the index it was loaded with: 2 for the LoseGet page and 0 for the
    // ServerCondition page. The calls keep the order in which the panels were resized.
    EXPECT_EQ(resized[0].raw.Value, 2);
    EXPECT_EQ(resized.back().raw.Value, 0);
}

// A drag of the window's edge resized the panel once per pixel, and the plug-in laid its form
// out again for each of them.
TEST_F(ConditionPluginsTest, ABurstOfResizesReachesThePluginOncePerPanel) {
    startGuard();
    guard().reset();
    QWidget* panel = host.panels[TConditionPage::ServerCondition];
    // Thirty events take the width from 401 to 430 without returning to the event loop, so they
    // count as one burst and lead to one call.
    for (int px = 1; px <= 30; ++px) {
        QResizeEvent resize(QSize(400 + px, 300), QSize(400 + px - 1, 300));
        QCoreApplication::sendEvent(panel, &resize);
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(guard().functions(0).size(), 1u);
    EXPECT_EQ(guard().functions(0)[0].raw.Value, 0);
    // The next burst is told again.
    QResizeEvent again(QSize(300, 300), QSize(430, 300));
    QCoreApplication::sendEvent(panel, &again);
    QCoreApplication::processEvents();
    // One call from the first burst plus one from the second: a notice that has been delivered
    // must not block the next.
    EXPECT_EQ(guard().functions(0).size(), 2u);
}

// ---- unloading ------------------------------------------------------------------------------

// Regression: the library was freed while its forms still lived in the host's panels, so
// the panels' later destruction ran the forms' destructors in unmapped code.
TEST_F(ConditionPluginsTest, UnloadingDestroysThePluginsFormsBeforeItsCode) {
    startTrigger();
    QWidget settingsPanel;
    plugins().SettingsDialogOpened(&settingsPanel);
    // Copied, because path() returns a reference into a temporary view that is gone after this
    // statement.
    const QString path = trigger().path();
    // Without this check a path that was never mapped would let the test after the unload succeed
    // for no reason.
    ASSERT_TRUE(isMapped(path));
    plugins().Unload();
    EXPECT_FALSE(routing.ConditionPluginActive);
    EXPECT_FALSE(plugins().Trigger().Active());
    EXPECT_EQ(host.panels[TConditionPage::Condition]->findChild<QWidget*>("pl_triggerForm0"), nullptr);
    EXPECT_EQ(settingsPanel.findChild<QWidget*>("pl_triggerForm1"), nullptr);
    EXPECT_FALSE(isMapped(path));
    // Destroying the panels touches nothing of the library.
    delete host.panels[TConditionPage::Condition];
    host.panels.erase(TConditionPage::Condition);
}

// Regression: a callback that closes the plug-ins freed the library while its own frames
// were still below the callback.
TEST_F(ConditionPluginsTest, UnloadAskedForInsideACallbackWaitsUntilThePluginsCodeHasReturned) {
    startGuard();
    const QString path = guard().path();
    host.onSelect = [&](const QString&) {
        plugins().Unload();
        // The unload must hold back the library here, since returning from this lambda leads back
        // into the plug-in's code. The plug-in already counts as inactive, although its code and
        // forms are still there.
        EXPECT_TRUE(isMapped(path)); // still inside the plug-in
        EXPECT_FALSE(plugins().Guard().Active());
    };
    const QByteArray code = "ag2412";
    // From the plug-in's own event: the callback returns into the library, so the unload
    // waits for the event loop.
    const TFixtureCallBack entry = guard().callBackEntry();
    entry(code.constData(), nullptr, 0, 0);
    // The forms may be what called back: they go with the library, not before.
    EXPECT_TRUE(isMapped(path));
    EXPECT_NE(host.panels[TConditionPage::LoseGet]->findChild<QWidget*>("pl_guardForm2"), nullptr);
    // One turn of the event loop carries out the postponed unload, and the forms go together with
    // the library.
    QCoreApplication::processEvents();
    EXPECT_FALSE(isMapped(path));
    EXPECT_EQ(host.panels[TConditionPage::LoseGet]->findChild<QWidget*>("pl_guardForm2"), nullptr);
}

TEST_F(ConditionPluginsTest, UnloadAskedForInsideACallDuringAHostCallHappensWhenThatCallReturns) {
    startTrigger();
    const QString path = trigger().path();
    const QByteArray code = "ag2412";
    host.onSelect = [&](const QString&) { plugins().Unload(); };
    // Arms the fixture to call back while it is handling function 7, so the request to unload
    // arrives with a host call still on the stack.
    trigger().callBackDuring(7, code.constData(), nullptr, 0, 0);
    plugins().SettingsAccepted(); // functions 1, then 7, which calls back and closes
    EXPECT_TRUE(host.calls.contains("select(ag2412)"));
    // No event loop turn is needed here, unlike in the test before: the host made the outer call
    // itself, so it can free the library as soon as that call is back.
    EXPECT_FALSE(isMapped(path));
    EXPECT_FALSE(routing.ConditionPluginActive);
}
