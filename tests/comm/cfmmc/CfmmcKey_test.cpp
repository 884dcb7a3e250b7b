// The monitoring-centre key answer through the key library: the token made, the library
// unloaded after each answer, and every way the login is left unmade.
#include "ReplyTestSupport.h"
#include "comm/CfmmcKey.h"
#include "comm/Session.h"
#include "comm/uRecvPostLogin.h"
#include "foundation/Cl_crypt32.h"
#include "platform/Gbk.h"
#include "platform/cfmmc/CFMMCEncryptApi.h"

#include <QFile>
#include <QLibrary>
#include <gtest/gtest.h>

namespace {

// Column names for the answers below; each row gives its values in this same order: company, key
// number, key.
const QStringList kKeyFields = {"company_id", "key_id", "cfmmc_key"};

// Looks for the library's file name in the process's own memory map, which Linux offers as a text
// file. If the map can't be read the result is false, the same as when the library is not loaded.
bool libraryMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("CFMMCEncryptApi.so");
}

// The token the library gives for these inputs, asked directly.
QString directToken(std::int32_t keyNumber, const char* key, const char* account, const char* company) {
    // Loads the library by itself, without the handler, to get an expected value that does not
    // pass through the code under test. An entry point that can't be resolved or a non-zero result
    // both give an empty string.
    QLibrary library(CfmmcLibraryPath(QStringLiteral(QM_CFMMC_FOLDER)));
    auto fn = reinterpret_cast<CFMMCEncryptFn>(library.resolve(kCfmmcEntryName));
    if (!fn)
        return {};
    char token[kCfmmcTokenBytes] = {};
    const int result = fn(keyNumber, key, account, company, token);
    // Unloaded here so that this helper does not leave a mapping behind for libraryMapped() to
    // find. The token is in a local buffer and stays readable afterwards.
    library.unload();
    return result == 0 ? QString::fromLatin1(token) : QString();
}

// The log comes first because the window and the sink keep writing to it, and the processor is
// built on the window.
struct CfmmcFixture : ::testing::Test {
    CallLog log;
    RecordingMainWindow mainWindow{log};
    RecordingLoginSink sink{log};
    TProcessRecvData processor{mainWindow};
    Session session;

    void SetUp() override {
        session.updateLoginInfo([](TLoginInfo& info) {
            gbk::toField(info.FundAccount, sizeof info.FundAccount, QStringLiteral("30001234"));
        });
    }

    TROperator answer(const QString& folder, const TestAnswer& a) {
        // The handler lives just for this one answer and is built on the processor before the
        // answer is run through it. The folder decides which library it will load.
        TRecvPostLogin handler(processor, session, sink, nullptr, folder);
        EXPECT_TRUE(RunAnswer(processor, 1532, a));
        return session.operatorRecord();
    }
};

TEST_F(CfmmcFixture, KeyAnswerMakesTheSitesLoginAndUnloadsTheLibrary) {
    // The server sends the key number shifted left by two bits and the key scrambled.
    const TROperator op =
        answer(QStringLiteral(QM_CFMMC_FOLDER),
               Ok(kKeyFields, {{"0001234567XYZ", "4000", EncodeText(QStringLiteral("secret-key"))}}));
    // The company id is cut to nine characters, so 0001234567XYZ gives 000123456. The key number
    // loses its two shifted bits: 4000 / 4 = 1000.
    EXPECT_EQ(op.CfmmcCompanyId, "000123456");
    EXPECT_EQ(op.CfmmcKeyId, "1000");
    EXPECT_EQ(op.CfmmcToken.size(), 20);
    // The same token from a direct call shows that the handler passed the unscrambled key, the
    // session's account and the shortened company id.
    EXPECT_EQ(op.CfmmcToken, directToken(1000, "secret-key", "30001234", "000123456"));
    EXPECT_EQ(log.calls, QStringList{"OpenCfmmcSite(0)"});
    EXPECT_FALSE(libraryMapped());
}

TEST_F(CfmmcFixture, KeyIsCutToTwentyAndAccountToFifteenCharacters) {
    session.updateLoginInfo([](TLoginInfo& info) {
        // A blank and sixteen digits: the blank is dropped first and then fifteen characters are
        // kept, so the last digit, 6, is lost. Cutting before trimming would keep just fourteen
        // digits.
        gbk::toField(info.FundAccount, sizeof info.FundAccount, QStringLiteral(" 1234567890123456"));
    });
    const TROperator op = answer(QStringLiteral(QM_CFMMC_FOLDER),
                                 Ok(kKeyFields, {{" 01 ", "7", EncodeText(QString(30, u'k'))}}));
    EXPECT_EQ(op.CfmmcCompanyId, "01");
    // Shifting drops the remainder: 7 / 4 gives 1.
    EXPECT_EQ(op.CfmmcKeyId, "1");
    // The thirty k's are cut to twenty. The company id is stored trimmed as 01, yet the library is
    // given it with its blanks, and the token would differ without them.
    EXPECT_EQ(op.CfmmcToken, directToken(1, "kkkkkkkkkkkkkkkkkkkk", "123456789012345", " 01 "));
}

// Changes one input at a time against the same base, then repeats the base to show that equal
// inputs give equal tokens. An empty key gives no token at all.
TEST_F(CfmmcFixture, TheTokenDependsOnEveryInput) {
    const QString base = directToken(1, "k", "1", "c");
    EXPECT_FALSE(base.isEmpty());
    EXPECT_NE(base, directToken(2, "k", "1", "c"));
    EXPECT_NE(base, directToken(1, "j", "1", "c"));
    EXPECT_NE(base, directToken(1, "k", "2", "c"));
    EXPECT_NE(base, directToken(1, "k", "1", "d"));
    EXPECT_EQ(base, directToken(1, "k", "1", "c"));
    EXPECT_TRUE(directToken(1, "", "1", "c").isEmpty());
}

// One way for the login to fail. The name becomes the suffix of the test's name, so it has to be
// unique and made of letters, digits or underscores.
struct Unmade {
    const char* name;
    const char* folder;
    const char* companyId;
    const char* key; // scrambled unless it starts with '!'
};

class CfmmcUnmade : public CfmmcFixture, public ::testing::WithParamInterface<Unmade> {};

TEST_P(CfmmcUnmade, LeavesTheLoginAsItWasButAsksForTheSite) {
    // Marker values that no answer could produce, so a handler that cleared or partly filled the
    // login would be noticed.
    session.updateOperator([](TROperator& op) {
        op.CfmmcCompanyId = "c";
        op.CfmmcKeyId = "k";
        op.CfmmcToken = "t";
    });
    const Unmade& c = GetParam();
    // The exclamation mark is removed and the rest sent as it stands, which lets a row send blanks
    // or text that is not a valid scrambled key.
    const QString key =
        c.key[0] == '!' ? QString::fromLatin1(c.key + 1) : EncodeText(QString::fromLatin1(c.key));
    // Key number 8 would become 2 if it were taken over, which differs from the marker k.
    const TROperator op = answer(QString::fromLatin1(c.folder), Ok(kKeyFields, {{c.companyId, "8", key}}));
    EXPECT_EQ(op.CfmmcCompanyId, "c");
    EXPECT_EQ(op.CfmmcKeyId, "k");
    EXPECT_EQ(op.CfmmcToken, "t");
    // The site is asked for even without a token, and the argument is the same 0 as after a
    // success.
    EXPECT_EQ(log.calls, QStringList{"OpenCfmmcSite(0)"});
    EXPECT_FALSE(libraryMapped());
}

// The rows fail at different points: the library is absent, the library refuses, the company id is
// empty, the key is nothing but blanks, or the key can't be unscrambled. The last three use the
// working library, so the data alone is to blame.
INSTANTIATE_TEST_SUITE_P(Cases, CfmmcUnmade,
                         ::testing::Values(Unmade{"NoLibrary", "/nonexistent", "0001", "key"},
                                           Unmade{"Refusing", QM_CFMMC_REFUSING_FOLDER, "0001", "key"},
                                           Unmade{"EmptyCompany", QM_CFMMC_FOLDER, "", "key"},
                                           Unmade{"EmptyKey", QM_CFMMC_FOLDER, "0001", "!  "},
                                           Unmade{"UnscrambledKey", QM_CFMMC_FOLDER, "0001", "!not-a-code"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
