/*
 * Checks that SimConfig turns GBK-encoded INI text into contracts, combinations, accounts, agent
 * groups and the CFMMC key, and that it rejects bad input with an error naming the culprit. The
 * built-in defaults are tested on their own; the other good cases write kMinimal, alone or with
 * kServices appended, through writeIni and load the result. The fault tables start from those same
 * texts and swap one fragment per case, so a refusal can be put down to that fragment.
 */
#include "SimConfig.h"

#include "platform/Gbk.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sim;

namespace {

// The file object is destroyed on return, which flushes and closes it before the caller loads the
// path. The directory belongs to the caller and has to outlive the load, since QTemporaryDir
// deletes its contents when it goes. EXPECT is used because a gtest ASSERT cannot stand in a
// function that returns a value.
QString writeIni(const QTemporaryDir& dir, const QString& text) {
    const QString path = QDir(dir.path()).filePath(QStringLiteral("sim.ini"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(gbk::encode(text));
    return path;
}

// C01 ends in a fee of 3 and C02 leaves that field out, which covers both forms. The text has to
// end inside [Account1] with a newline, because kServices is appended straight after it and its
// first keys belong to that account.
const char* kMinimal = R"([Contracts]
C01=F1,SR409,白糖409,10,1,6000,6360,5640,0.07,1,1,1000,3
C02=F1,SR501,白糖501,10,1,5880,6232,5528,0.07,1,1,1000
[Combinations]
K01=SPD SR409&SR501,1
[Account1]
FundAccount=80001
Password=111111
TradeCodeF1=01080001
Position1=SR409,1,0,10,5980
)";

} // namespace

TEST(SimConfig, DefaultConfigurationWorksOutOfTheBox) {
    const SimConfig c = SimConfig::loadDefault();
    EXPECT_EQ(c.accounts.size(), 3u);
    EXPECT_GE(c.contracts.size(), 30u);
    EXPECT_GE(c.combinations.size(), 5u);
    QSet<QString> exchanges;
    for (const SimContract& k : c.contracts)
        exchanges.insert(k.exchange);
    EXPECT_EQ(exchanges, (QSet<QString>{"F1", "F2", "F3", "F4"}));

    const SimContract* t = c.contract(QStringLiteral("T2409"));
    ASSERT_NE(t, nullptr);
    // One unit is a ten-thousandth, so a step of 50 is 0.005, which takes three decimals to show.
    EXPECT_EQ(t->priceStep, 50);
    EXPECT_EQ(t->decimals, 3);
    EXPECT_EQ(t->multiplier, 10000);
    EXPECT_EQ(c.contract(QStringLiteral("SR409"))->name, QStringLiteral("白糖409"));

    const SimAccount* a = c.account(QStringLiteral("C80002"), true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->fundAccount, "80002");
    EXPECT_FALSE(a->billConfirmed);
    EXPECT_EQ(a->tradeCodes.value("F3"), "03080002");
    EXPECT_EQ(c.site.rows.value(7), QStringLiteral("欢迎使用模拟期货交易系统"));
    EXPECT_EQ(c.server.maxPasswordFailures, 5);
}

TEST(SimConfig, ReadsAFileAndDerivesCombinationLegs) {
    QTemporaryDir dir;
    QString error;
    const auto c = SimConfig::load(writeIni(dir, QString::fromUtf8(kMinimal)), &error);
    ASSERT_TRUE(c) << error.toStdString();
    ASSERT_EQ(c->contracts.size(), 2u);
    // Fees, ratios and prices are held in ten-thousandths: 3 becomes 30000, the absent fee 0, the
    // ratio 0.07 becomes 700 and the open price 5980 becomes 59800000.
    EXPECT_EQ(c->contracts[0].feePerLot, 30000);
    EXPECT_EQ(c->contracts[1].feePerLot, 0);
    EXPECT_EQ(c->contracts[0].marginRatio, 700);
    ASSERT_EQ(c->combinations.size(), 1u);
    // The K01 line gives just a name and a kind; the legs come out of the text around the
    // ampersand, and the exchange F1 is that of both legs.
    EXPECT_EQ(c->combinations[0].leg1, "SR409");
    EXPECT_EQ(c->combinations[0].leg2, "SR501");
    EXPECT_EQ(c->combinations[0].exchange, "F1");
    ASSERT_EQ(c->accounts[0].positions.size(), 1u);
    EXPECT_EQ(c->accounts[0].positions[0].openPrice, 59800000);
}

TEST(SimConfig, RefusesFaultyLinesNamingThem) {
    struct Case {
        const char* from;
        const char* to;
        const char* named;
    } cases[] = {
        {"C01=F1,SR409", "C01=F5,SR409", "C01"},              // exchange
        {"6000,6360,5640", "6000,6360.5,5640", "C01"},        // limit off the step
        {"6000,6360,5640", "7000,6360,5640", "C01"},          // settlement outside limits
        {",1,6000,6360", ",0,6000,6360", "C01"},              // price step 0
        {",1,6000,6360", ",0.0005,6000,6360", "C01"},         // step finer than 0.001
        {"0.07,1,1,1000,3", "1.5,1,1,1000,3", "C01"},         // margin ratio
        {"0.07,1,1,1000,3", "0.07,1,1,x,3", "C01"},           // order limit
        {"C02=F1,SR501", "C02=F1,SR409", "C02"},              // code twice
        {"SPD SR409&SR501,1", "SPD SR409&XX501,1", "K01"},    // unknown leg
        {"SPD SR409&SR501,1", "SPD SR409&SR501,3", "K01"},    // kind
        {"FundAccount=80001", "FundAccount=abc", "Account1"}, // account number
        {"Position1=SR409,1,0,10,5980", "Position1=SR409,3,0,10,5980", "Position1"},
        {"[Contracts]", "[Server]\nTradingDate=20241301\n[Contracts]", "Server"},
        {"[Contracts]", "[Ports]\nTrade=70000\n[Contracts]", "Ports"},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(kMinimal);
        // Without this check a fragment that no longer occurs in kMinimal would leave the text
        // valid, and the case would fail for a reason that has nothing to do with the rule it
        // tests.
        ASSERT_TRUE(text.contains(QString::fromUtf8(c.from))) << c.from;
        text.replace(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        QTemporaryDir dir;
        QString error;
        EXPECT_FALSE(SimConfig::load(writeIni(dir, text), &error)) << c.to;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.named))) << c.to << " -> " << error.toStdString();
    }
}

TEST(SimConfig, MissingFileIsAnError) {
    QString error;
    EXPECT_FALSE(SimConfig::load(QStringLiteral("/nonexistent/sim.ini"), &error));
    EXPECT_TRUE(error.contains("not found"));
}

namespace {

// The first four keys have no section header of their own: they continue [Account1] from kMinimal.
// [Account2] supplies the 80002 that the agent group lists as a member.
const char* kServices = R"(Bank1=1,6222020200001234567,工商银行,1000.5,TA
Bank2=3,6228480010001234567,农业银行,0,a
FloorFund=500
IdentityInfo=预留
[Account2]
FundAccount=80002
Password=1
[AgentGroup1]
Number=4
Owner=80001
Name=小组
Members=80001,80002
Frozen=1
[CFMMC]
CompanyId=0001
KeyNumber=3
Key=ABC
)";

} // namespace

TEST(SimConfig, ReadsBanksAgentGroupsAndTheMonitoringCentreKey) {
    QTemporaryDir dir;
    QString error;
    const auto c =
        SimConfig::load(writeIni(dir, QString::fromUtf8(kMinimal) + QString::fromUtf8(kServices)), &error);
    ASSERT_TRUE(c) << error.toStdString();
    const SimAccount& a = c->accounts[0];
    ASSERT_EQ(a.banks.size(), 2u);
    EXPECT_EQ(a.banks[0].bankName, QStringLiteral("工商银行"));
    EXPECT_EQ(a.banks[0].balance, 10005000);
    // The flag letters are read without regard to case: TA sets both transfer and appointment, a
    // sets appointment alone.
    EXPECT_TRUE(a.banks[0].transfer && a.banks[0].appointment);
    EXPECT_TRUE(!a.banks[1].transfer && a.banks[1].appointment);
    EXPECT_EQ(a.floorFund, 5000000);
    EXPECT_EQ(a.identityInfo, QStringLiteral("预留"));
    EXPECT_EQ(a.bankPassword, "") << "BankPassword is not a bank line";
    ASSERT_EQ(c->agentGroups.size(), 1u);
    EXPECT_EQ(c->agentGroups[0].number, 4);
    EXPECT_EQ(c->agentGroups[0].members, (QStringList{"80001", "80002"}));
    EXPECT_TRUE(c->agentGroups[0].frozen);
    EXPECT_EQ(c->cfmmc.companyId, "0001");
    EXPECT_EQ(c->cfmmc.keyNumber, 3);
    EXPECT_EQ(c->cfmmc.key, "ABC");
}

// A faulty bank line is named by its key, the other entries by their section: a bad FloorFund must
// be reported under Account1, a bad Owner under AgentGroup1.
TEST(SimConfig, RefusesFaultyServiceLinesNamingThem) {
    struct Case {
        const char* from;
        const char* to;
        const char* named;
    } cases[] = {
        {"Bank1=1,6222020200001234567,工商银行,1000.5,TA", "Bank1=1,622,工商银行,1000.5", "Bank1"},
        {"工商银行,1000.5,TA", "工商银行,1000.5,X", "Bank1"},
        {"工商银行,1000.5,TA", "工商银行,-1,TA", "Bank1"},
        {"工商银行,1000.5,TA", "工商银行,abc,TA", "Bank1"},
        {"Bank2=3,", "Bank2=1,", "Bank2"},
        {"Bank1=1,", "Bank1=12345,", "Bank1"},
        {"FloorFund=500", "FloorFund=x", "Account1"},
        {"Owner=80001", "Owner=99999", "AgentGroup1"},
        {"Members=80001,80002", "Members=80001,80001", "AgentGroup1"},
        {"Number=4", "Number=0", "AgentGroup1"},
        {"KeyNumber=3", "KeyNumber=-1", "CFMMC"},
        {"Key=ABC", "Key=", "CFMMC"},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(kMinimal) + QString::fromUtf8(kServices);
        ASSERT_TRUE(text.contains(QString::fromUtf8(c.from))) << c.from;
        text.replace(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        QTemporaryDir dir;
        QString error;
        EXPECT_FALSE(SimConfig::load(writeIni(dir, text), &error)) << c.to;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.named))) << c.to << " -> " << error.toStdString();
    }
}
