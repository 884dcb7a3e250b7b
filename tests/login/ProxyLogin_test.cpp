// A login through a proxy: the site query goes through pl_proxylogin's local relay, the
// trade channel through the bus library's own proxy support, both to a real proxy on
// loopback.
#include "LoginDialogDriver.h"
#include "LoginRig.h"
#include "LoopbackProxy.h"
#include "foundation/ui/uSelfComponent.h"
#include "login/ProxyLogin.h"
#include "login/ufrmLogin.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpSocket>
#include <QTest>

using namespace logintest;

namespace {

// The prompts and the dialog runner are members, so both exist before any test builds its
// TfrmLogin; the dialog is never handed them, yet login() reads what it told the user from
// prompts.
class ProxyLoginTest : public LoginFixture {
protected:
    void SetUp() override {
        // The base class prepares the folder that the relay library is copied into, so it runs
        // first. A failed copy is fatal here, and the test body is then not run.
        LoginFixture::SetUp();
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_BIN_DIR "/pl_proxylogin.so"),
                                folder.path() + QStringLiteral("/pl_proxylogin.so")));
    }
    // Type 0 is paired with a Socks4 proxy, 1 with Socks5 and 2 with Http. Every test calls this
    // before it builds its dialog.
    void useProxy(int type, int port, const QString& user = {}, const QString& password = {}) {
        host->proxy.UseProxy = true;
        host->proxy.ProxyType = type;
        host->proxy.Address = QStringLiteral("127.0.0.1");
        host->proxy.Port = port;
        host->proxy.UserName = user;
        host->proxy.Password = password;
    }
    // Logs in through the dialog; the prompts shown.
    QStringList login(TfrmLogin& dialog) {
        // The prompts are not cleared between calls, so a test that logs in twice still has the
        // first attempt's prompts in the list.
        dialog.SelectLastServer();
        dialog.show();
        typeLogin(dialog, kAccount, kPassword);
        pressLogin(dialog);
        return promptTexts(prompts);
    }
    ScriptedPromptService prompts;
    ScriptedDialogRunner dialogs;
};

TEST_F(ProxyLoginTest, LoginThroughASocks5ProxyWithUserAndPassword) {
    LoopbackProxy proxy(LoopbackProxy::Kind::Socks5, "trader", "pw-9");
    useProxy(1, proxy.port(), "trader", "pw-9");
    TfrmLogin dialog(*host);
    const QStringList shown = login(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << shown.join('\n').toStdString();
    // The site query and the trade channel both went through the proxy.
    EXPECT_GE(proxy.tunnels(), 2);
    // The user name arrives at the proxy itself, so the credentials of host->proxy were used and
    // not merely stored.
    EXPECT_EQ(proxy.seenUser(), "trader");
    EXPECT_EQ(server->site().lastRequestText(), "|80001|******|1.2.3.4|S");
    EXPECT_TRUE(server->control().waitForRequest(200, 1000));
}

TEST_F(ProxyLoginTest, SiteQueryThroughSocks4AndHttpProxies) {
    const struct {
        LoopbackProxy::Kind kind;
        int type;
    } cases[] = {{LoopbackProxy::Kind::Socks4, 0}, {LoopbackProxy::Kind::Http, 2}};
    // Each round has its own proxy and dialog, while host and server are shared by both rounds.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        LoopbackProxy proxy(c.kind);
        useProxy(c.type, proxy.port());
        TfrmLogin dialog(*host);
        const QStringList shown = login(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << shown.join('\n').toStdString();
        EXPECT_GE(proxy.tunnels(), 1);
        // The proxy may have seen the site's port or the trade port last, so either one counts.
        EXPECT_EQ(proxy.seenTargetPort() == server->sitePort() || proxy.seenTargetPort() == server->tradePort(), true);
        // host outlives the round, so the trade connection made through this round's proxy is
        // dropped before the next one logs in.
        host->DisconnectTrade();
    }
}

TEST_F(ProxyLoginTest, MissingRelayLibraryIsSaidAndEndsTheAttempt) {
    // SetUp has put the library there; it must be gone before the login tries to load it.
    QFile::remove(folder.path() + QStringLiteral("/pl_proxylogin.so"));
    useProxy(1, 1080);
    TfrmLogin dialog(*host);
    const QStringList shown = login(dialog);
    EXPECT_EQ(shown, QStringList{QStringLiteral("代理通讯动态链接库调用失败！")});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.findChild<QPushButton*>("btnLogin")->isEnabled());
    // Without the relay the site query is not sent directly instead: the site sees no request at
    // all.
    EXPECT_EQ(server->site().requestCount(), 0);
}

TEST_F(ProxyLoginTest, RelayCarriesBytesBothWaysAndRefusesUnusableSettings) {
    LoopbackProxy proxy(LoopbackProxy::Kind::Socks5);
    // It starts with a value other than None, so the check below proves that LoadProxyLogin wrote
    // it.
    ProxyLoadError error = ProxyLoadError::NoLibrary;
    auto relay = LoadProxyLogin(folder.path(), &error);
    ASSERT_TRUE(relay);
    EXPECT_EQ(error, ProxyLoadError::None);
    // Start takes the proxy's address and port, then the target's, then user, password and type. A
    // negative result is a refusal: here for proxy port 0, on the next line for type 7.
    EXPECT_LT(relay->Start("127.0.0.1", 0, "127.0.0.1", 1, {}, {}, 1), 0);
    EXPECT_LT(relay->Start("127.0.0.1", proxy.port(), "127.0.0.1", 1, {}, {}, 7), 0);
    // With usable settings the result is the local port the relay listens on.
    const int port = relay->Start("127.0.0.1", proxy.port(), "127.0.0.1", server->sitePort(), {}, {}, 1);
    ASSERT_GT(port, 0);
    const SiteQueryResult* got = nullptr;
    SiteQueryJob job;
    SiteQueryResult result;
    // The result is copied because the reference need not outlive the signal; got then tells the
    // wait loop that an answer came, whatever it holds.
    QObject::connect(&job, &SiteQueryJob::finished, [&](const SiteQueryResult& r) {
        result = r;
        got = &result;
    });
    // The job is given the relay's port and not the site's, so an answer that names servers has
    // crossed relay and proxy in both directions.
    job.start("127.0.0.1", quint16(port), "|80001|******|1.2.3.4|S");
    ASSERT_TRUE(pumpUntil([&] { return got != nullptr; }));
    EXPECT_TRUE(result.namesServers()) << result.detail.toStdString();
    relay->Stop();
    QTcpSocket probe;
    probe.connectToHost("127.0.0.1", quint16(port));
    EXPECT_FALSE(probe.waitForConnected(500)) << "a stopped relay listens no more";
}

} // namespace
