/*
 * Each test gets a broker server of its own and a host object that the login dialog calls in place
 * of the main window. The fixture starts the server, writes its port into the ini file and only
 * then builds the host, whose constructor reads that file. From there, connect, abandon and
 * disconnect calls pass through the host to a real trade connection, which shares the host's
 * session, routing, dispatcher and recording window. Counters and saved strings in the host let a
 * test check which calls came in.
 */
#pragma once
// The login dialog's world in a test: simbroker on loopback, a Client.ini in a temporary
// program folder pointing at its site server, and a host that does what the main window
// does for the dialog, with the real trade connection, bus client and login handler.

#include "BusFakes.h"
#include "CommTestSupport.h"
#include "SimBrokerServer.h"
#include "comm/CommRouting.h"
#include "comm/GuiDispatcher.h"
#include "comm/Session.h"
#include "comm/WaitedRequest.h"
#include "comm/uRCTradeProc.h"
#include "comm/uRecvLogin.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"
#include "login/ILoginHost.h"
#include "login/ProxySettings.h"
#include "mainwin/TradeConnection.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace logintest {

inline const QString kAccount = QStringLiteral("80001");
inline const QString kPassword = QStringLiteral("111111");

class LoginHost : public ILoginHost {
public:
    // The proxy is passed as a lambda, so the connection reads the current member whenever it asks
    // and sees a value reloaded later.
    explicit LoginHost(const QString& folder)
        : folder_(folder),
          trade_(context(), runner_, folder + QStringLiteral("/Client.ini"), [this] { return proxy; },
                 QStringLiteral("1.2.3.4")) {
        session.updateOperator([](TROperator& op) {
            op.BranchNo = QStringLiteral("1");
            op.MacAddress = QStringLiteral("00AABBCCDDEE");
        });
        // This load already counts, so reloads is 1 before a dialog makes its first call.
        LoadServerConfig();
    }

    QString ProgramFolder() const override { return folder_; }
    QString ClientVersion() const override { return QStringLiteral("1.2.3.4"); }
    Session& LoginSession() override { return session; }
    TCommRouting& Routing() override { return routing; }
    QList<TServerItem> SiteList() const override { return sites; }
    TProxyInfo ProxyInfo() const override { return proxy; }
    bool AutoFast() const override { return autoFast; }
    void LoadServerConfig() override {
        IniFile ini(folder_ + QStringLiteral("/Client.ini"));
        sites = LoadSiteList(ini);
        proxy = ReadProxyInfo(ini, keyFile());
        autoFast = ini.readBool("LoginServer", "AutoFast", false);
        ++reloads;
    }
    void SetServerNames(const QString& t, const QString& p) override {
        tradeServerName = t;
        pushServerName = p;
    }
    void SetAccountTitle(const QString& title) override { accountTitle = title; }
    // Refused calls are counted too: with busyTradeConnects at 2, the first two calls return
    // false, the third reaches the real connection, and tradeConnects ends at 3.
    bool ConnectTradeServer() override {
        ++tradeConnects;
        // As while the stage of a given-up attempt is still ending.
        if (busyTradeConnects > 0) {
            --busyTradeConnects;
            return false;
        }
        return trade_.ConnectTradeServer();
    }
    void AbandonTradeLogin() override { trade_.Abandon(); }
    bool TradeLoginBusy() const override { return trade_.IsBusy(); }
    void DisconnectTrade() override {
        ++disconnects;
        trade_.DisconnectTrade();
    }
    void StartUpdater() override { ++updaterStarts; }

    static QString keyFile() { return proxy_secret::DefaultKeyFile(); }
    TTradeConnection& trade() { return trade_; }

    Session session;
    TCommRouting routing;
    GuiDispatcher dispatcher;
    RecordingWindow window;
    TProcessRecvData replies{window};
    TRecvLogin loginHandler{replies, session};
    QList<TServerItem> sites;
    TProxyInfo proxy;
    bool autoFast = false;
    // Number of coming connect calls to refuse; each refusal takes one off.
    int busyTradeConnects = 0;
    int reloads = 0, tradeConnects = 0, disconnects = 0, updaterStarts = 0;
    QString tradeServerName, pushServerName, accountTitle;

private:
    // Runs while trade_ is being initialised and hands out raw pointers to members, so those
    // members must be declared above trade_.
    TCommContext context() {
        TCommContext c;
        c.session = &session;
        c.dispatcher = &dispatcher;
        c.mainWindow = &window;
        c.routing = &routing;
        c.replies = &replies;
        return c;
    }
    QString folder_;
    WaitedRequest runner_{dispatcher};
    // Declared last so that it is built after the runner and the members it points to, and
    // destroyed before them.
    TTradeConnection trade_;
};

// simbroker, a program folder with Client.ini naming its site first, and the host.
class LoginFixture : public ::testing::Test {
protected:
    // Test mode redirects the writable QStandardPaths locations away from the user's real ones,
    // for the whole process.
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }

    // A failed assertion returns early and leaves host null, so a derived SetUp must check for
    // fatal failure before using it.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        sim::SimBrokerOptions options;
        options.runMarketClock = false;
        server = std::make_unique<sim::SimBrokerServer>(sim::SimConfig::loadDefault(), options);
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
        IniFile ini(iniPath());
        ini.writeInteger("LoginServer", "Count", 1);
        // The fields are name, address and port, and the port is asked for only after start() has
        // succeeded.
        ini.writeString("LoginServer", "Server1", QStringLiteral("模拟站点;127.0.0.1;%1").arg(server->sitePort()));
        host = std::make_unique<LoginHost>(folder.path());
    }
    void TearDown() override {
        // The host goes first, so its trade connection is torn down while the server still exists.
        host.reset();
        server.reset();
    }

    QString iniPath() const { return folder.path() + QStringLiteral("/Client.ini"); }

    QTemporaryDir folder;
    std::unique_ptr<sim::SimBrokerServer> server;
    std::unique_ptr<LoginHost> host;
};

} // namespace logintest
