/*
 * Drives a client connection against an in-process bus server and checks which password, TLS and
 * proxy settings let it in, and which error code comes back otherwise. A test fills server options
 * and a client config, opens a connection with a recording callback, then calls Connect; where a
 * link is expected, an echoed request usually proves that it carries data. The TLS tests share one
 * temporary directory of certificates, made once for the suite by an openssl script, and must
 * check its success flag first. The proxy tests put a loopback proxy between both ends and compare
 * what it saw with what was configured.
 */
#include "BusFixture.h"
#include "LoopbackProxy.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace k3sdk;

namespace {

// The connection is handed the callback's address before Connect runs, so events from the very
// first attempt are counted. The callback must outlive the connection; callers declare it first,
// so that it is destroyed last.
std::unique_ptr<IConnectionInterface> open(const IConfigInterface& cfg, RecordingCallback& cb) {
    auto c = NewConnection(cfg);
    c->AttachCallback(&cb);
    return c;
}

// Tells failures apart by number: -1 means the request got no handle or no answer came within 5
// seconds, -2 means an answer came but its body differs from what was sent. It needs a server
// whose handler for 1004 echoes the body.
int roundTrip(IConnectionInterface& c, const std::string& body) {
    const std::string bytes = request(1004, body);
    const int handle = c.SendRequest(bytes.data(), int(bytes.size()), SendWaited);
    std::string answer;
    if (handle <= 0 || c.ReceiveAnswer(handle, answer, 5000) != 0)
        return -1;
    return rawOf(*parsed(answer), TagBody) == body ? 0 : -2;
}

} // namespace

TEST(BusPassword, RightPasswordConnectsAndNeverCrossesTheWire) {
    ServerOptions o;
    o.safeLevel = "pwd";
    o.commPwd = "s3cret-Comm";
    BusServer server(o);
    server.SetHandler(1004, echoHandler());
    ASSERT_TRUE(server.Start());
    // The proxy serves here as a wiretap: it sits on the path and keeps the bytes the client sent,
    // which the checks at the end search.
    LoopbackProxy tap(LoopbackProxy::Kind::Socks5);
    auto cfg = busConfig(server.Port());
    cfg->SetStringValue("safe", "safe_level", "pwd");
    cfg->SetStringValue("safe", "comm_pwd", "s3cret-Comm");
    cfg->SetStringValue("proxy", "proxy_type", "socks5");
    cfg->SetStringValue("proxy", "ip", "127.0.0.1");
    cfg->SetIntValue("proxy", "port", tap.port());
    RecordingCallback cb;
    auto c = open(*cfg, cb);
    ASSERT_EQ(c->Connect(5000), 0) << c->GetErrorText(c->GetLastErrorCode());
    EXPECT_EQ(roundTrip(*c, "x"), 0);
    EXPECT_FALSE(tap.clientBytes().contains("s3cret-Comm"));
    // The login name must be found in the same bytes. Without this, the password check above would
    // also pass if the tap had recorded nothing.
    EXPECT_TRUE(tap.clientBytes().contains("8001_H_1"));
}

TEST(BusPassword, WrongPasswordOrPlainClientIsRefusedWithoutOnClosed) {
    ServerOptions o;
    o.safeLevel = "pwd";
    o.commPwd = "right";
    BusServer server(o);
    ASSERT_TRUE(server.Start());
    // With the level matching, a wrong or empty password gives ErrAuthRefused. A differing level
    // gives ErrSafeLevel whatever the password: "PWD" with the right password still fails, so the
    // level is compared with regard to case.
    const struct {
        const char* level;
        const char* pwd;
        int expected;
    } cases[] = {{"pwd", "wrong", ErrAuthRefused},
                 {"pwd", "", ErrAuthRefused},
                 {"", "", ErrSafeLevel},
                 {"PWD", "right", ErrSafeLevel}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.level) + "/" + k.pwd);
        auto cfg = busConfig(server.Port());
        cfg->SetStringValue("safe", "safe_level", k.level);
        cfg->SetStringValue("safe", "comm_pwd", k.pwd);
        RecordingCallback cb;
        auto c = open(*cfg, cb);
        EXPECT_EQ(c->Connect(5000), k.expected);
        EXPECT_FALSE(c->GetStatus() & StatusReady);
        // Destroying the connection before counting means that a closed event raised during its
        // teardown would be caught too.
        c.reset();
        EXPECT_EQ(cb.connectedCount() + cb.closedCount(), 0);
    }
    // Refused attempts must leave no entry behind in the server's list of connections.
    EXPECT_TRUE(server.Connections().empty());
}

// Making keys and certificates is slow, so it happens once per suite and the results are held in
// static members. The tests only read the shared files, except one that adds a file of its own.
class BusTls : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        const std::string d = dir->path().toStdString();
        // The script stops at the first failing command because of set -e, so a zero exit status
        // means that all the files were made. Each leaf's .p12 bundles its own key and certificate
        // with the authority passed as second argument.
        const std::string script = "set -e; cd '" + d + R"('
key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:prime256v1 -out $1.key 2>/dev/null; }
ca() { key $1; openssl req -x509 -new -key $1.key -out $1.crt -subj /CN=$1 -days 2; }
leaf() { key $1; openssl req -new -key $1.key -out $1.csr -subj /CN=$1;
  printf 'subjectAltName=IP:127.0.0.1\n' > $1.ext;
  openssl x509 -req -in $1.csr -CA $2.crt -CAkey $2.key -CAcreateserial -out $1.crt -days 2 -extfile $1.ext 2>/dev/null;
  openssl pkcs12 -export -inkey $1.key -in $1.crt -certfile $2.crt -out $1.p12 -passout pass:$3; }
ca busca; ca otherca
leaf server busca serverpw; leaf client busca clientpw; leaf stranger otherca strangerpw
# Older tools still write RC2-40 encrypted files.
openssl pkcs12 -export -legacy -inkey server.key -in server.crt -certfile busca.crt -out legacy_server.p12 -passout pass:serverpw
openssl pkcs12 -export -legacy -inkey client.key -in client.crt -certfile busca.crt -out legacy_client.p12 -passout pass:clientpw
# Trusts the bus authority (so it accepts the server) but its own certificate is signed by another.
leaf impostor otherca impostorpw
openssl pkcs12 -export -inkey impostor.key -in impostor.crt -certfile busca.crt -out impostor.p12 -passout pass:impostorpw
)";
        // The quoted EOS keeps the outer shell from expanding $1 and the like; they reach bash
        // untouched and are expanded there, inside the functions.
        ok = std::system(("bash -c \"$(cat <<'EOS'\n" + script + "\nEOS\n)\"").c_str()) == 0;
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    // Dereferences the shared directory, so it may be called only between suite set-up and
    // tear-down.
    static std::string file(const char* name) { return (dir->path() + "/" + name).toStdString(); }
    static ServerOptions tlsServer(const char* p12, const char* pwd) {
        ServerOptions o;
        o.safeLevel = "ssl";
        o.certFile = file(p12);
        o.certPwd = pwd;
        return o;
    }
    // Takes a full path where tlsServer takes a bare name, so a test can also point the client at
    // something outside the directory.
    static std::unique_ptr<IConfigInterface> tlsClient(int port, const std::string& p12Path, const char* pwd) {
        auto cfg = busConfig(port);
        cfg->SetStringValue("safe", "safe_level", "ssl");
        cfg->SetStringValue("safe", "cert_file", p12Path.c_str());
        cfg->SetStringValue("safe", "cert_pwd", pwd);
        return cfg;
    }

    static inline QTemporaryDir* dir = nullptr;
    // Stays false until the script has succeeded, so a test that asserts it stops there rather
    // than failing later with a misleading TLS error.
    static inline bool ok = false;
};

TEST_F(BusTls, RightCertificateConnectsWrongPasswordOrForeignAuthorityDoesNot) {
    ASSERT_TRUE(ok) << "openssl could not make the test certificates";
    BusServer server(tlsServer("server.p12", "serverpw"));
    server.SetHandler(1004, echoHandler());
    ASSERT_TRUE(server.Start()) << server.ErrorText();

    const struct {
        const char* cert;
        const char* pwd;
        int expected;
    } cases[] = {{"client.p12", "clientpw", 0},
                 {"client.p12", "wrongpw", ErrTls},
                 {"stranger.p12", "strangerpw", ErrTls},
                 {"missing.p12", "clientpw", ErrTls},
                 // The name comes from the site's answer: a device is never read.
                 {"/dev/zero", "clientpw", ErrTls},
                 {"", "clientpw", ErrTls}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.cert) + "/" + k.pwd);
        // Only absolute names bypass the directory. The empty name therefore becomes the
        // directory's path with a trailing slash, so that case hands the client a directory
        // instead of a file.
        auto cfg = tlsClient(server.Port(), k.cert[0] == '/' ? std::string(k.cert) : file(k.cert), k.pwd);
        RecordingCallback cb;
        auto c = open(*cfg, cb);
        const int result = c->Connect(5000);
        EXPECT_EQ(result, k.expected) << c->GetErrorText(result);
        if (k.expected == 0) {
            EXPECT_EQ(roundTrip(*c, "tls body"), 0);
            c->Close();
            // The count is read without waiting, so the closed event must have been delivered,
            // exactly once, by the time Close returns.
            EXPECT_EQ(cb.closedCount(), 1);
        } else {
            c.reset();
            EXPECT_EQ(cb.connectedCount() + cb.closedCount(), 0);
        }
    }
}

// Both ends load files written with openssl's -legacy option, and the link is expected to work in
// full, up to an echoed request.
TEST_F(BusTls, LegacyRc2CertificateFileFailedToOpen) {
    ASSERT_TRUE(ok);
    BusServer server(tlsServer("legacy_server.p12", "serverpw"));
    server.SetHandler(1004, echoHandler());
    ASSERT_TRUE(server.Start()) << server.ErrorText();
    auto cfg = tlsClient(server.Port(), file("legacy_client.p12"), "clientpw");
    RecordingCallback cb;
    auto c = open(*cfg, cb);
    ASSERT_EQ(c->Connect(5000), 0) << c->GetErrorText(c->GetLastErrorCode());
    EXPECT_EQ(roundTrip(*c, "legacy file"), 0);
}

// A file that cannot be opened says why: the password, or a format the library cannot read.
TEST_F(BusTls, UnopenableCertificateFileWasBlamedOnThePassword) {
    ASSERT_TRUE(ok);
    const struct {
        const char* cert;
        const char* pwd;
        const char* says;
    } cases[] = {{"client.p12", "wrongpw", "password was refused"},
                 {"legacy_client.p12", "wrongpw", "password was refused"},
                 {"busca.crt", "clientpw", "format is not supported"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.cert);
        // The client side.
        auto cfg = tlsClient(1, file(k.cert), k.pwd);
        RecordingCallback cb;
        auto c = open(*cfg, cb);
        // No server has been started for this client, which is pointed at port 1. Expecting ErrTls
        // therefore requires the certificate file's problem to be reported rather than a failed
        // connection.
        ASSERT_EQ(c->Connect(5000), ErrTls);
        const std::string text = c->GetErrorText(ErrTls);
        EXPECT_NE(text.find(k.says), std::string::npos) << text;
        EXPECT_EQ(text.find("wrong password?"), std::string::npos) << text;
        // The server side.
        BusServer server(tlsServer(k.cert, k.pwd));
        // The server must report the same cause at Start, before any client is involved.
        EXPECT_FALSE(server.Start());
        EXPECT_NE(server.ErrorText().find(k.says), std::string::npos) << server.ErrorText();
    }
}

// Differs from the stranger.p12 case above: that file bundles the other authority, so the client
// has no ground to accept the server. Here the client accepts the server and the refusal comes
// from the server's side, which the error text must say.
TEST_F(BusTls, RefusedClientCertificateWasReportedAsRefusedLogin) {
    ASSERT_TRUE(ok);
    BusServer server(tlsServer("server.p12", "serverpw"));
    ASSERT_TRUE(server.Start()) << server.ErrorText();
    auto cfg = tlsClient(server.Port(), file("impostor.p12"), "impostorpw");
    RecordingCallback cb;
    auto c = open(*cfg, cb);
    const int result = c->Connect(5000);
    EXPECT_EQ(result, ErrTls) << c->GetErrorText(result);
    const std::string text = c->GetErrorText(ErrTls);
    EXPECT_NE(text.find("refused the client certificate"), std::string::npos) << text;
    c.reset();
    EXPECT_EQ(cb.connectedCount() + cb.closedCount(), 0);
}

TEST_F(BusTls, PlainClientIsRefusedByATlsServer) {
    ASSERT_TRUE(ok);
    BusServer server(tlsServer("server.p12", "serverpw"));
    ASSERT_TRUE(server.Start());
    auto cfg = busConfig(server.Port());
    RecordingCallback cb;
    auto c = open(*cfg, cb);
    // Any failure code will do here; only success would be wrong.
    EXPECT_NE(c->Connect(2000), 0);
}

// The client trusts only the authorities of its own PKCS#12 file. A file without one must
// not fall back to the system's store (played here by the default configuration), where any
// authority the system knows could vouch for an impostor server.
TEST_F(BusTls, ClientFileWithoutAnAuthorityFallsBackToNoSystemAuthority) {
    ASSERT_TRUE(ok);
    const std::string d = dir->path().toStdString();
    // Leaving out -certfile is what makes this file hold no authority.
    ASSERT_EQ(std::system(("cd '" + d +
                           "' && openssl pkcs12 -export -inkey client.key -in client.crt -out lonely.p12 "
                           "-passout pass:lonelypw")
                              .c_str()),
              0);
    // The default configuration is process-wide, so it is put back by a destructor, which also
    // runs when an ASSERT leaves the test early. It has to be saved before the replacement below
    // is installed.
    struct DefaultTrust {
        QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
        ~DefaultTrust() { QSslConfiguration::setDefaultConfiguration(saved); }
    } restore;
    QSslConfiguration systemTrustsBusCa = restore.saved;
    systemTrustsBusCa.setCaCertificates(QSslCertificate::fromPath(dir->path() + "/busca.crt"));
    // From here the default configuration vouches for the server's certificate. A client that fell
    // back to it would connect, so ErrTls below shows that it did not.
    QSslConfiguration::setDefaultConfiguration(systemTrustsBusCa);

    BusServer server(tlsServer("server.p12", "serverpw"));
    ASSERT_TRUE(server.Start()) << server.ErrorText();
    auto cfg = tlsClient(server.Port(), file("lonely.p12"), "lonelypw");
    RecordingCallback cb;
    auto c = open(*cfg, cb);
    EXPECT_EQ(c->Connect(5000), ErrTls);
    c.reset();
    EXPECT_EQ(cb.connectedCount(), 0);
}

// One row of the proxy table: kind selects how the loopback proxy behaves, type is the matching
// config string, and an empty user means that no credentials are configured. The name becomes the
// test's suffix, so it must be unique and alphanumeric or underscore.
struct ProxyCase {
    const char* name;
    LoopbackProxy::Kind kind;
    const char* type;
    const char* user;
    const char* password;
};

class BusProxy : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(BusProxy, ConnectsThroughTheProxyAndSendsCredentialsOnlyWhenGiven) {
    const ProxyCase& p = GetParam();
    BusServer server{ServerOptions{}};
    server.SetHandler(1004, echoHandler());
    ASSERT_TRUE(server.Start());
    LoopbackProxy proxy(p.kind, p.user, p.password);
    auto cfg = busConfig(server.Port());
    cfg->SetStringValue("proxy", "proxy_type", p.type);
    cfg->SetStringValue("proxy", "ip", "127.0.0.1");
    cfg->SetIntValue("proxy", "port", proxy.port());
    cfg->SetStringValue("proxy", "user_name", p.user);
    cfg->SetStringValue("proxy", "password", p.password);
    RecordingCallback cb;
    auto c = open(*cfg, cb);
    ASSERT_EQ(c->Connect(5000), 0) << c->GetErrorText(c->GetLastErrorCode());
    EXPECT_EQ(roundTrip(*c, "via proxy"), 0);
    // Exactly one tunnel proves that the connection went through the proxy instead of straight to
    // the server, which is reachable directly as well.
    EXPECT_EQ(proxy.tunnels(), 1);
    EXPECT_EQ(proxy.seenTargetPort(), server.Port());
    EXPECT_EQ(proxy.seenUser(), p.user);
    // SOCKS4 carries a user id but has no password field, so only the user is compared for it. For
    // the others, credentials must be offered just when a user is set: "u5" expects true, ""
    // expects false.
    if (p.kind != LoopbackProxy::Kind::Socks4) {
        EXPECT_EQ(proxy.seenPassword(), p.password);
        EXPECT_EQ(proxy.credentialsOffered(), *p.user != '\0');
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BusProxy,
    ::testing::Values(ProxyCase{"socks4", LoopbackProxy::Kind::Socks4, "socks4", "", ""},
                      ProxyCase{"socks4user", LoopbackProxy::Kind::Socks4, "socks4", "u4", ""},
                      ProxyCase{"socks5", LoopbackProxy::Kind::Socks5, "socks5", "", ""},
                      ProxyCase{"socks5auth", LoopbackProxy::Kind::Socks5, "socks5", "u5", "p5"},
                      ProxyCase{"http", LoopbackProxy::Kind::Http, "http", "", ""},
                      ProxyCase{"httpauth", LoopbackProxy::Kind::Http, "http", "uh", "ph"}),
    [](const auto& info) { return std::string(info.param.name); });

// The proxy admits "only-me" while the client gives "someone". The server itself is running, so
// the failure has to be reported as ErrProxy, the proxy's refusal.
TEST(BusProxyRefusal, ProxyThatRefusesTheTunnelFailsTheConnect) {
    BusServer server{ServerOptions{}};
    ASSERT_TRUE(server.Start());
    LoopbackProxy proxy(LoopbackProxy::Kind::Socks4, "only-me");
    auto cfg = busConfig(server.Port());
    cfg->SetStringValue("proxy", "proxy_type", "socks4");
    cfg->SetStringValue("proxy", "ip", "127.0.0.1");
    cfg->SetIntValue("proxy", "port", proxy.port());
    cfg->SetStringValue("proxy", "user_name", "someone");
    RecordingCallback cb;
    auto c = open(*cfg, cb);
    EXPECT_EQ(c->Connect(5000), ErrProxy);
}
