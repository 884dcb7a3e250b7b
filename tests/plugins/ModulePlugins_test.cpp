// The module interface: every callback code decoded onto the host, the plug-in's memory
// read and written only within what the code names, and a module library loaded, fed,
// called back from and unloaded.

#include "ConditionTestSupport.h"

#include "plugins/ModulePlugin.h"
#include "platform/Gbk.h"

#include <QCoreApplication>

namespace {

// Stands in for the program behind the module interface. Each override appends one line to calls,
// in the order the calls arrive, so comparing the whole list catches a missing, doubled or
// reordered call as well as a wrong argument.
class RecordingModuleHost : public IModuleHost {
public:
    QStringList calls;
    // quote and exchange start empty, which makes QuoteOf and ExchangeOfContract answer "nothing
    // known" until a test assigns them. The question itself is recorded either way.
    std::optional<TPluginQuoteValues> quote;
    std::optional<QString> exchange;
    std::function<void()> onEnd;

    void StatusText(int kind, const QString& text) override { calls << QStringLiteral("status(%1,%2)").arg(kind).arg(text); }
    void RefreshTradePage() override { calls << "refresh"; }
    void HintOrLog(int flag, const QString& text) override { calls << QStringLiteral("hint(%1,%2)").arg(flag).arg(text); }
    void AddPushAccount(qint64 account, const QString& branch) override {
        calls << QStringLiteral("pushAccount(%1,%2)").arg(account).arg(branch);
    }
    void SubscribePushAccounts() override { calls << "subscribeAccounts"; }
    void Resubscribe() override { calls << "resubscribe"; }
    void PlayStatusSound(char status) override { calls << QStringLiteral("sound(%1)").arg(QChar(status)); }
    void SelectCode(const QString& code) override { calls << QStringLiteral("select(%1)").arg(code); }
    void SetDepthPanel(bool on) override { calls << QStringLiteral("depth(%1)").arg(on); }
    void BillConfirmed() override { calls << "billConfirmed"; }
    void SubscribeCodes(const QStringList& codes) override { calls << "codes(" + codes.join('|') + ")"; }
    void ShowCombinationPage() override { calls << "combinationPage"; }
    void ShowOrderPage() override { calls << "orderPage"; }
    // Records "end" first and then runs the hook, so a test can act while the module's callback is
    // still on the stack. The check is needed because calling an empty std::function throws.
    void EndProgram() override {
        calls << "end";
        if (onEnd)
            onEnd();
    }
    void UnifiedAuthDone(const QByteArray& id) override { calls << "auth(" + QString::fromLatin1(id) + ")"; }
    std::optional<TPluginQuoteValues> QuoteOf(const QString& code) override {
        calls << QStringLiteral("quoteOf(%1)").arg(code);
        return quote;
    }
    std::optional<QString> ExchangeOfContract(const QString& code) override {
        calls << QStringLiteral("exchangeOf(%1)").arg(code);
        return exchange;
    }
    // The body is the first parameter but the last part of the recorded line: funcNo, mode,
    // marker, body. "raw(1062,1,-999988,raw body)" thus means function 1062, mode 1, marker
    // -999988.
    void RawRequest(QByteArrayView body, int funcNo, int mode, int marker) override {
        calls << QStringLiteral("raw(%1,%2,%3,%4)").arg(funcNo).arg(mode).arg(marker).arg(QString::fromLatin1(body));
    }
};

// The pointer goes straight into the array's own storage, so the array must outlive the callback
// and must not be resized meanwhile.
void* text(QByteArray& bytes) {
    return bytes.data();
}

} // namespace

TEST(ModuleCallbacks, EachCodeReachesTheHostAsPlainValues) {
    QByteArray hello = "hello", code = "ag2412", branch = "8", codes = "ag2412, cu2412,,m2409", id(30, 'i');
    QByteArray body = "raw body";
    // The record only borrows body's bytes; body has to stay alive and unchanged until the last
    // row has been dispatched.
    TPluginRawRequest withMarker{body.constData(), std::int32_t(body.size()), -999988};
    struct Case {
        const char* name;
        void* data;
        std::int32_t len;
        std::int32_t code;
        // Pointer-sized, because one row passes an 18-digit account number here, which 32 bits
        // could not hold.
        std::intptr_t flag;
        QStringList calls;
    };
    // Some rows carry their value in unusual places. The sound row passes no text: the pointer
    // value 0x1238 is itself the data, and its low byte 0x38 is the character '8'. The code list
    // "ag2412, cu2412,,m2409" loses the blank before cu2412 and ends at the empty item, so m2409
    // is not reported. Code -2007 with a branch text adds the account given in the flag, while
    // without data a flag of 5 subscribes. For raw requests flag 0 gives mode 0, and flags 1 and 7
    // give mode 1.
    const Case cases[] = {
        {"error", text(hello), 5, -2000, 0, {"status(0,hello)"}},
        {"information", text(hello), 5, -2001, 0, {"status(1,hello)"}},
        {"refresh", nullptr, 0, -2002, 0, {"refresh"}},
        {"hint error", text(hello), 5, -2006, -1, {"hint(-1,hello)"}},
        {"order log", text(hello), 5, -2006, 0, {"hint(0,hello)"}},
        {"hint information", text(hello), 5, -2006, 1, {"hint(1,hello)"}},
        {"hint with flag 2 does nothing", text(hello), 5, -2006, 2, {}},
        {"an 18-digit account", text(branch), 1, -2007, std::intptr_t(123456789012345678LL),
         {"pushAccount(123456789012345678,8)"}},
        {"accounts subscribed", nullptr, 0, -2007, 5, {"subscribeAccounts"}},
        {"account 0 does nothing", text(branch), 1, -2007, 0, {}},
        {"resubscribe", nullptr, 0, -2008, 1, {"resubscribe"}},
        {"resubscribe flag 0", nullptr, 0, -2008, 0, {}},
        {"status sound", reinterpret_cast<void*>(std::uintptr_t(0x1238)), 0, -2010, 0, {"sound(8)"}},
        {"select", text(code), 6, -2011, 0, {"select(ag2412)"}},
        {"depth on", nullptr, 0, -2012, 1, {"depth(1)"}},
        {"depth off", nullptr, 0, -2012, 0, {"depth(0)"}},
        {"bill", nullptr, 0, -2013, 0, {"billConfirmed"}},
        {"codes until an empty item", text(codes), std::int32_t(codes.size()), -2014, 0, {"codes(ag2412|cu2412)"}},
        {"combination page", nullptr, 0, -2015, 0, {"combinationPage"}},
        {"order page", nullptr, 0, -2016, 0, {"orderPage"}},
        {"end", nullptr, 0, -2018, 0, {"end"}},
        {"auth id keeps 21 bytes", text(id), 30, -2019, 0, {"auth(" + QString(21, 'i') + ")"}},
        {"raw waited", text(body), std::int32_t(body.size()), 1504, 0, {"raw(1504,0,0,raw body)"}},
        {"raw asynchronous, negative code", text(body), std::int32_t(body.size()), -3000, 7,
         {"raw(-3000,1,0,raw body)"}},
        {"raw with marker", &withMarker, std::int32_t(sizeof withMarker), 1062, 1, {"raw(1062,1,-999988,raw body)"}},
        {"unknown code without data", nullptr, 0, 4242, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each row keeps the calls of one row out of the next comparison.
        RecordingModuleHost host;
        DispatchModuleCallback(host, c.data, c.len, c.code, c.flag);
        EXPECT_EQ(host.calls, c.calls);
    }
}

// Regression: the exchange code of the contract check was written over the plug-in's text
// without regard to the buffer it came in. Every capacity, with a guard byte past it.
TEST(ModuleCallbacks, ContractExchangeAnswerNeverWritesPastThePluginsBuffer) {
    for (int capacity = 1; capacity <= 12; ++capacity) {
        QByteArray buffer(capacity + 1, '\x7f');
        // Copies no more than the capacity, so the set-up itself leaves the guard byte alone.
        std::memcpy(buffer.data(), "SR409", qMin(capacity, 5));
        // Ends the text inside the capacity. With capacity 8 the zero goes to index 5 and "SR409"
        // stays whole; with capacity 3 it goes to index 2 and leaves "SR".
        buffer[qMin(capacity, 5) < capacity ? qMin(capacity, 5) : capacity - 1] = '\0';
        RecordingModuleHost host;
        // Seven Chinese characters and "F1" take 16 bytes in GBK, more than the largest capacity
        // of 12, so the answer has to be cut in each round.
        host.exchange = QStringLiteral("郑州商品交易所F1");
        DispatchModuleCallback(host, buffer.data(), capacity, -2022, 0);
        EXPECT_EQ(buffer[capacity], '\x7f') << "capacity " << capacity;
        // A length below the capacity proves that the terminator lies inside the plug-in's buffer.
        // For capacity 1 only the empty text passes.
        EXPECT_LT(qstrlen(buffer.constData()), std::size_t(capacity));
    }
    // No answer: the buffer keeps what it held.
    QByteArray buffer("SR409\0\0\0", 8);
    RecordingModuleHost host;
    DispatchModuleCallback(host, buffer.data(), 8, -2022, 0);
    EXPECT_EQ(host.calls, QStringList{"exchangeOf(SR409)"});
    EXPECT_EQ(buffer, QByteArray("SR409\0\0\0", 8));
    host.exchange = QStringLiteral("F1");
    DispatchModuleCallback(host, buffer.data(), 8, -2022, 0);
    // Building the array from constData() stops at the first zero, so only the text is compared
    // and not what may remain behind it.
    EXPECT_EQ(QByteArray(buffer.constData()), "F1");
}

TEST(ModuleCallbacks, QuoteRequestFillsTheRecordOrLeavesIt) {
    TPluginQuote q;
    // Zeroing the record terminates the code copied next and makes an untouched price field
    // recognisable in the first check.
    std::memset(&q, 0, sizeof q);
    std::memcpy(q.Code, "sr409", 5);
    RecordingModuleHost host;
    DispatchModuleCallback(host, &q, sizeof q, -2020, 0);
    EXPECT_EQ(host.calls, QStringList{"quoteOf(sr409)"});
    EXPECT_EQ(QByteArray(q.CurrentPrice, 16), QByteArray(16, '\0'));
    // The answer spells the code in upper case while the request had "sr409", so the check on
    // q.Code shows that the code field is rewritten too and not just the prices.
    host.quote = TPluginQuoteValues{"SR409", "6000", "5999", "6001", "5500", "6500"};
    DispatchModuleCallback(host, &q, sizeof q, -2020, 0);
    EXPECT_EQ(gbk::fromField(q.Code, 7), "SR409");
    EXPECT_EQ(gbk::fromField(q.SellPrice, 16), "6001");
    // A record shorter than its size is not touched.
    QByteArray shortRecord(40, '\0');
    // The host still holds a quote at this point, so the unchanged bytes are due to the length of
    // 40 and not to a missing answer.
    DispatchModuleCallback(host, shortRecord.data(), 40, -2020, 0);
    EXPECT_EQ(shortRecord, QByteArray(40, '\0'));
}

// Gives each test its own copy of the library in a temporary folder, so that isMapped(path())
// speaks about this test's copy alone.
class ModulePluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QFile::copy(fixturePath({}, "pl_bulk"), QDir(folder.path()).filePath("pl_bulk.so")));
    }
    QString path() const { return QDir(folder.path()).filePath("pl_bulk.so"); }
    QStringList recorded() const {
        QStringList out;
        // The texts are copied into QStrings while the handle is open, because the char pointers
        // come from the library and may not outlive it.
        FixtureView(path()).with([&](void* h) {
            auto count = reinterpret_cast<std::int32_t (*)()>(dlsym(h, "ModuleFixtureCallCount"));
            auto at = reinterpret_cast<const char* (*)(std::int32_t)>(dlsym(h, "ModuleFixtureCallAt"));
            for (int i = 0; i < count(); ++i)
                out << QString::fromUtf8(at(i));
        });
        return out;
    }
    using CallBack = void (*)(void*, std::int32_t, std::int32_t, std::intptr_t);
    // Returns a bare function address that is used after the view's block has ended. It is valid
    // only while the module under test keeps the library loaded, so fetch and call it between Load
    // and Unload.
    CallBack callBack() const {
        CallBack fn = nullptr;
        FixtureView(path()).with([&](void* h) { fn = reinterpret_cast<CallBack>(dlsym(h, "ModuleFixtureCallBack")); });
        return fn;
    }
    QTemporaryDir folder;
    RecordingModuleHost host;
    QWidget parent;
};

TEST_F(ModulePluginTest, LoadFeedCallBackAndUnloadInTheInterfacesOrder) {
    TModulePlugin module("pl_bulk", host, TModulePlugin::Binding::ModuleHost);
    ASSERT_EQ(module.Load(folder.path()), TPluginLibrary::LoadResult::Loaded);
    TLoginInfo login{};
    // Five bytes without a terminator are enough, since login was value-initialised and the
    // following bytes are zero.
    std::memcpy(login.FundAccount, "80001", 5);
    TDLLInitSource source;
    source.BranchNo = "8";
    // The start record lives in this byte array and LoadModule gets a pointer into it, so the
    // array is kept in a named variable and not passed as a temporary.
    const QByteArray init = BuildDLLInitParam(source);
    QWidget* window = module.LoadModule(&parent, "BatchOrder", &login,
                                        reinterpret_cast<const TDLLInitParam*>(init.constData()));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parent(), &parent);
    module.Deal("abc", 3, -2004, 0);
    QByteArray code = "ag2412";
    callBack()(code.data(), 6, -2011, 0);
    EXPECT_EQ(host.calls, QStringList{"select(ag2412)"});
    // The callback is registered before the form is created, and the deal line shows code, length
    // and flag before the data: -2004, 3, 0, then "abc".
    EXPECT_EQ(recorded(), QStringList({"RegSendCall", "LoadDLLModule BatchOrder 80001 8 lists=-- auth=-1 depth=0",
                                    "DllModuleDeal -2004 3 0|abc"}));
    module.Unload();
    // The form must leave its parent before the library goes, as a widget whose code is unmapped
    // would crash when the parent next touched it. The window pointer is not usable from here on.
    EXPECT_EQ(parent.findChild<QWidget*>("frmFixtureModule"), nullptr);
    EXPECT_FALSE(isMapped(path()));
}

TEST_F(ModulePluginTest, AModuleEndingTheProgramFromItsCallbackIsUnloadedAfterItReturns) {
    TModulePlugin module("pl_bulk", host, TModulePlugin::Binding::Bridge);
    ASSERT_EQ(module.Load(folder.path()), TPluginLibrary::LoadResult::Loaded);
    module.LoadModule(&parent, "BatchOrder", nullptr, nullptr);
    host.onEnd = [&] {
        // Runs several frames below the module's own code: the callback reached EndProgram, which
        // called this hook. Unmapping the library now would leave the callback no code to return
        // to.
        module.Unload();
        EXPECT_TRUE(isMapped(path()));
    };
    callBack()(nullptr, 0, -2018, 0);
    // Loaded() is already false while the file is still mapped: the module counts as unloaded at
    // once, and the unmapping waits for the event loop.
    EXPECT_TRUE(isMapped(path()));
    EXPECT_FALSE(module.Loaded());
    QCoreApplication::processEvents();
    EXPECT_FALSE(isMapped(path()));
    EXPECT_EQ(parent.findChild<QWidget*>("frmFixtureModule"), nullptr);
}
