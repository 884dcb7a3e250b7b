#pragma once
// The condition plug-ins' test bench: a main window and a bus that record what reaches
// them, a program folder holding the fixture plug-ins a test chooses, and a view of what a
// fixture recorded, read through its test-only exports.

#include "FixturePluginApi.h"
#include "plugins/ConditionPlugins.h"
#include "comm/CommRouting.h"
#include "comm/Session.h"
#include "comm/uPreParePack.h"
#include "comm/uReqParams.h"
#include "foundation/BizPacket.h"
#include "foundation/BizValue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

inline QString fixturePath(const QString& variant, const QString& name) {
    return QDir(QStringLiteral(QM_PLUGIN_FIXTURES)).filePath(variant.isEmpty() ? name + ".so"
                                                                              : variant + "/" + name + ".so");
}

// Copies a fixture library (variant "" for the working one) into a program folder.
inline void installFixture(const QString& folder, const QString& name, const QString& variant = {}) {
    const QString target = QDir(folder).filePath(name + ".so");
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(fixturePath(variant, name), target)) << name.toStdString();
}

// True while the library file is mapped into the process.
inline bool isMapped(const QString& path) {
    void* h = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (h)
        dlclose(h);
    return h != nullptr;
}

// One fixture library as the host loaded it: its recorded calls and its test commands.
// Each use opens the loaded library again and closes it at once, so the test never keeps
// the library mapped on its own.
class FixtureView {
public:
    explicit FixtureView(QString path) : path_(std::move(path)) {}

    template <class Fn> Fn bind(void* h, const char* name) const { return reinterpret_cast<Fn>(dlsym(h, name)); }

    template <class Body> bool with(Body body) const {
        void* h = dlopen(QFile::encodeName(path_).constData(), RTLD_NOW | RTLD_NOLOAD);
        if (!h)
            return false;
        body(h);
        dlclose(h);
        return true;
    }

    // Copies of the recorded calls (their Bytes point into the fixture while it is loaded).
    struct Call {
        FixtureCall raw;
        QByteArray bytes;
    };
    std::vector<Call> calls() const {
        std::vector<Call> out;
        with([&](void* h) {
            auto count = bind<TFixtureCallCount>(h, "FixtureCallCount");
            auto at = bind<TFixtureCallAt>(h, "FixtureCallAt");
            for (int i = 0; i < count(); ++i) {
                const FixtureCall* c = at(i);
                out.push_back({*c, c->Bytes ? QByteArray(c->Bytes, c->ByteCount) : QByteArray()});
            }
        });
        return out;
    }
    std::vector<Call> functions(int funcNo) const {
        std::vector<Call> out;
        for (const Call& c : calls())
            if (c.raw.Export == FixtureDllProcessFunc && c.raw.FuncNo == funcNo)
                out.push_back(c);
        return out;
    }
    // The sequence as "export" or "f<function>" or "form<index>" texts.
    QStringList sequence() const {
        QStringList out;
        for (const Call& c : calls()) {
            switch (c.raw.Export) {
            case FixtureDllInit: out << QStringLiteral("DllInit(%1)").arg(c.raw.Value); break;
            case FixtureDllDestory: out << "DllDestory"; break;
            case FixtureDllProcessFunc: out << QStringLiteral("f%1").arg(c.raw.FuncNo); break;
            case FixtureRegFunc: out << "RegFunc"; break;
            case FixtureGetDllVersion: out << "GetDllVersion"; break;
            case FixtureDllLoadForm: out << QStringLiteral("form%1").arg(c.raw.FuncNo); break;
            }
        }
        return out;
    }
    void reset() const {
        with([&](void* h) { bind<TFixtureReset>(h, "FixtureReset")(); });
    }
    void callBack(const void* pIn, void* pOut, int kind, std::uint8_t flag) const {
        // The callback runs with this extra reference released only afterwards; tests of
        // unloading use callBackRaw.
        with([&](void* h) { bind<TFixtureCallBack>(h, "FixtureCallBack")(pIn, pOut, kind, flag); });
    }
    void callBackDuring(int funcNo, const void* pIn, void* pOut, int kind, std::uint8_t flag) const {
        with([&](void* h) { bind<TFixtureCallBackDuring>(h, "FixtureCallBackDuring")(funcNo, pIn, pOut, kind, flag); });
    }
    void throwOn(int funcNo) const {
        with([&](void* h) { bind<TFixtureThrowOn>(h, "FixtureThrowOn")(funcNo); });
    }
    // The callback entry itself, for a test that must not hold the library during the call.
    TFixtureCallBack callBackEntry() const {
        TFixtureCallBack fn = nullptr;
        with([&](void* h) { fn = bind<TFixtureCallBack>(h, "FixtureCallBack"); });
        return fn;
    }
    const QString& path() const { return path_; }

private:
    QString path_;
};

// The main window as the condition plug-ins see it, recording every effect.
class FakeConditionHost : public IConditionHost {
public:
    FakeConditionHost() {
        for (auto page : {TConditionPage::Condition, TConditionPage::ServerCondition, TConditionPage::LoseGet}) {
            auto* panel = new QWidget(&window);
            panel->resize(400, 300);
            panels[page] = panel;
        }
        panels[TConditionPage::Condition]->setObjectName("pnlCondition");
        panels[TConditionPage::ServerCondition]->setObjectName("pnlServerCon");
        panels[TConditionPage::LoseGet]->setObjectName("pnlLoseGet");
        op.BranchNo = "8";
        op.FundAccount = "10086";
        op.ClientName = QStringLiteral("张三");
        contracts = {"F1;ag2412;白银", "F3;cu2412;铜"};
        TTradeCodeInfo code{};
        std::memcpy(code.ExchType, "F1", 2);
        std::memcpy(code.FuturesAccount, "01234567", 8);
        tradeCodes << code;
        codeShortcuts = {"1=ag2412"};
        productShortcuts = {"ag=ag2412"};
        std::memset(&login, 0, sizeof login);
        std::memcpy(login.FundAccount, "10086", 5);
    }

    int language = 2052;
    TROperator op;
    TLoginInfo login;
    TPluginTextList contracts, codeShortcuts, productShortcuts;
    TPluginTradeCodeList tradeCodes;
    QWidget window;
    std::map<TConditionPage, QWidget*> panels;
    std::map<TConditionPage, bool> tabs;
    bool stopButton = false;
    bool onTop = false;
    QStringList calls, logs;
    std::function<void(const QString&)> onSelect;

    int Language() const override { return language; }
    TROperator OperatorRecord() const override { return op; }
    TLoginInfo LoginInfo() const override { return login; }
    const TPluginTextList* ContractLines() const override { return &contracts; }
    const TPluginTradeCodeList* TradeCodes() const override { return &tradeCodes; }
    const TPluginTextList* CodeShortcuts() const override { return &codeShortcuts; }
    const TPluginTextList* ProductShortcuts() const override { return &productShortcuts; }
    QWidget* ConditionPanel(TConditionPage page) override { return panels[page]; }
    void SetPageTabVisible(TConditionPage page, bool visible) override { tabs[page] = visible; }
    void SetStopLossButtonVisible(bool visible) override { stopButton = visible; }
    void ShowReturnMsg(int kind, const QString& text) override { calls << QStringLiteral("status(%1,%2)").arg(kind).arg(text); }
    void ShowHintMsg(int kind, const QString& text) override { calls << QStringLiteral("hint(%1,%2)").arg(kind).arg(text); }
    void WriteLog(int kind, const QString& text) override {
        logs << text;
        calls << QStringLiteral("log(%1,%2)").arg(kind).arg(text);
    }
    void SelectPriceRow(const QString& code) override {
        calls << QStringLiteral("select(%1)").arg(code);
        if (onSelect)
            onSelect(code);
    }
    void SubscribeQuote(const QString& code) override { calls << QStringLiteral("subscribe(%1)").arg(code); }
    bool OnTopChecked() const override { return onTop; }
    void SetOnTopChecked(bool checked) override {
        onTop = checked;
        calls << QStringLiteral("check(%1)").arg(checked);
    }
    void ToggleOnTop() override { calls << "toggle"; }
    void BringConditionPageForward(bool hideEntryPanel) override {
        calls << QStringLiteral("conditionPage(%1)").arg(hideEntryPanel);
    }
    void OpenHelpTopic(const QString& topic) override { calls << QStringLiteral("help(%1)").arg(topic); }
    void QueryFund() override { calls << "queryFund"; }
};

// The bus as the plug-ins' requests see it.
class FakePluginBus : public IPluginBus {
public:
    struct Sent {
        QString how;
        int funcNo;
        QByteArray body;
        int mode = 0;   // module requests: 0 waited, 1 asynchronous
        int marker = 0; // module requests: the route marker
    };
    std::vector<Sent> sent;
    bool answers = true;
    QByteArray answer = "whole answer message";
    std::function<void(int funcNo)> onConditionRequest;

    bool SendPackerSync(TBizPacker& packer, int funcNo, QByteArray& whole) override {
        sent.push_back({"sync", funcNo, QByteArray(packer.GetBuffer(), packer.GetLength())});
        if (answers)
            whole = answer;
        return answers;
    }
    TSendResult SendConditionRequest(QByteArrayView body, int funcNo) override {
        sent.push_back({"condition", funcNo, body.toByteArray()});
        if (onConditionRequest)
            onConditionRequest(funcNo);
        return {TSendStatus::Answered, {}, 0};
    }
    TSendResult SendConditionPacker(TBizPacker& packer, int funcNo) override {
        sent.push_back({"packer", funcNo, QByteArray(packer.GetBuffer(), packer.GetLength())});
        return {TSendStatus::Sent, {}, 0};
    }
    TSendResult SendPluginRequest(QByteArrayView body, int funcNo, int mode, int marker) override {
        sent.push_back({"module", funcNo, body.toByteArray(), mode, marker});
        return {TSendStatus::Sent, {}, 0};
    }
};

// A program folder with the fixture plug-ins a test puts in, and the plug-ins over it.
class ConditionPluginsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        routing.Links.SetLinkUp(0, true);
    }
    void install(const QString& name, const QString& variant = {}) { installFixture(folder.path(), name, variant); }
    TConditionPlugins& plugins() {
        if (!plugins_)
            plugins_ = std::make_unique<TConditionPlugins>(folder.path(), host, bus, routing);
        return *plugins_;
    }
    FixtureView trigger() const { return FixtureView(QDir(folder.path()).filePath("pl_trigger.so")); }
    FixtureView guard() const { return FixtureView(QDir(folder.path()).filePath("pl_guard.so")); }

    // pl_trigger installed and started.
    void startTrigger() {
        install("pl_trigger");
        host.op.RightCondition = true;
        plugins().StartConditionPlugin();
        ASSERT_TRUE(plugins().Trigger().Active());
    }
    // pl_guard installed and started.
    void startGuard() {
        install("pl_guard");
        host.op.RightConditionServer = true;
        plugins().StartConditionPlugin();
        plugins().StartConditionServer();
        ASSERT_TRUE(plugins().Guard().Active());
    }

    QTemporaryDir folder;
    FakeConditionHost host;
    FakePluginBus bus;
    TCommRouting routing;
    std::unique_ptr<TConditionPlugins> plugins_;
};

// A marketable buy of SR409 for the session's account, packed as a plug-in packs its order.
inline std::unique_ptr<TBizPacker> orderPackerOf(Session& session) {
    TEntrustReqParam o = zeroRecord<TEntrustReqParam>();
    const TLoginInfo info = session.loginInfo();
    std::memcpy(o.FundAccount, info.FundAccount, sizeof o.FundAccount);
    std::memcpy(o.Password, info.Password, sizeof o.Password);
    std::memcpy(o.Station, info.Station, sizeof o.Station);
    setFieldText(o.ContractCode, QStringLiteral("SR409"));
    setFieldText(o.EntrustBS, QStringLiteral("1"));
    setFieldText(o.FuturesDirection, QStringLiteral("1"));
    setFieldText(o.Price, QStringLiteral("6360"));
    setFieldText(o.Amount, QStringLiteral("1"));
    setFieldText(o.HedgeType, QStringLiteral("0"));
    setFieldText(o.BranchNo, session.operatorRecord().BranchNo);
    auto packer = CreatePacker(1);
    TPreParePack::PackEntrust(*packer, o, session);
    return packer;
}

// A packer holding one field, as a plug-in fills one for a request.
inline std::unique_ptr<TBizPacker> filledPacker(const char* value = "ag2412") {
    auto packer = CreatePacker(1);
    packer->BeginPack();
    packer->AddStrField("contract_code", 12);
    packer->GetField("contract_code")->SetValue(BizValue(QString::fromLatin1(value)));
    packer->EndPack();
    return packer;
}
