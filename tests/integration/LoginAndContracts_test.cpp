// Login and the post-login path of the client against simbroker: the login answer fills the
// session, the post-login answers complete it, the contract list is paged to its end into
// BailInfo.csv and the combination contracts into F1AC.dat to F4AC.dat.

#include "ClientAgainstSimbroker.h"

#include "comm/uPreParePack.h"
#include "platform/Gbk.h"

#include <QFile>
#include <QSet>

namespace {

QStringList readGbkLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = gbk::decode(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

TEST_F(ClientAgainstSimbroker, LoginFillsTheSessionAndIsAccepted) {
    const TSendResult r = login(QStringLiteral("80001"), QStringLiteral("111111"));
    ASSERT_EQ(r.Status, TSendStatus::Answered) << r.Text.toStdString();
    EXPECT_EQ(loginDialog.lParams(WM_LOGIN_RESULT), std::vector<std::intptr_t>{0});

    const TROperator op = session.operatorRecord();
    EXPECT_EQ(op.FundAccount, QStringLiteral("80001"));
    EXPECT_EQ(op.ClientName, QStringLiteral("张三"));
    EXPECT_TRUE(op.RightQuote);
    EXPECT_TRUE(op.RightBankTransfer);
    EXPECT_FALSE(op.UseCA);
    EXPECT_EQ(op.InitDate, QStringLiteral("20240902"));
    EXPECT_EQ(session.tradingDate(), QStringLiteral("20240902"));
    EXPECT_EQ(tradingDateOfCheckField(session.checkField()), QStringLiteral("20240902"));
    EXPECT_EQ(fieldText(session.loginInfo().ClientId), QStringLiteral("C80001"));

    // The server got the login the client packed.
    const auto journal = server->control().requestsOf(200);
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].field(QStringLiteral("account_content")), QStringLiteral("80001"));
    EXPECT_EQ(journal[0].field(QStringLiteral("password")), QStringLiteral("111111"));

    // A later request carries the check field the server checks: it is answered.
    EXPECT_EQ(trade->SendQueryFund(query()).Status, TSendStatus::Sent);
    EXPECT_TRUE(pumpUntil([&] { return !session.operatorRecord().FetchBalance.isEmpty(); }));
}

TEST_F(ClientAgainstSimbroker, WrongPasswordIsRefusedWithTheServersText) {
    const TSendResult r = login(QStringLiteral("80001"), QStringLiteral("999999"));
    EXPECT_NE(r.Status, TSendStatus::NoAnswer) << r.Text.toStdString();
    ASSERT_EQ(loginDialog.lParams(WM_LOGIN_RESULT), std::vector<std::intptr_t>{-1});
    const QString text = session.loginError();
    EXPECT_TRUE(text.contains(QStringLiteral("交易密码错误"))) << text.toStdString();
    EXPECT_FALSE(session.isLoggedIn());
}

// A login by client number: the answer's account number becomes the login record's, so the
// requests that follow name the account the server knows.
TEST_F(ClientAgainstSimbroker, LoginByClientNumberContinuesWithTheAccountNumber) {
    session.setLoginKind(QStringLiteral("6"));
    const TSendResult r = login(QStringLiteral("C80001"), QStringLiteral("111111"));
    ASSERT_EQ(r.Status, TSendStatus::Answered) << r.Text.toStdString();
    ASSERT_EQ(loginDialog.lParams(WM_LOGIN_RESULT), std::vector<std::intptr_t>{0});
    EXPECT_EQ(server->control().requestsOf(200).back().field(QStringLiteral("input_content")),
              QStringLiteral("6"));
    EXPECT_EQ(fieldText(session.loginInfo().FundAccount), QStringLiteral("80001"));
    EXPECT_EQ(session.operatorRecord().FundAccount, QStringLiteral("80001"));
    ASSERT_EQ(trade->SendQueryFund(query()).Status, TSendStatus::Sent);
    EXPECT_TRUE(pumpUntil([&] { return !session.operatorRecord().FetchBalance.isEmpty(); }));
    EXPECT_EQ(server->control().requestsOf(1508).back().field(QStringLiteral("fund_account")),
              QStringLiteral("80001"));
}

// A list longer than one page: the default contracts and enough further ones for a second
// page, one of them with a comma in its name.
class ClientAgainstSimbrokerLongList : public ClientAgainstSimbroker {
protected:
    static constexpr int kExtra = 180;
    sim::SimConfig config() const override {
        sim::SimConfig c = sim::SimConfig::loadDefault();
        c.server.lastDate = QStringLiteral("20240830"); // the bill day the notices answer names
        const sim::SimContract base = c.contracts.front();
        for (int i = 0; i < kExtra; ++i) {
            sim::SimContract k = base;
            k.code = QStringLiteral("ZX%1").arg(i, 3, 10, QLatin1Char('0'));
            k.name = i == 7 ? QStringLiteral("测试,逗号") : QStringLiteral("测试%1").arg(i);
            c.contracts.push_back(k);
        }
        return c;
    }
};

TEST_F(ClientAgainstSimbrokerLongList, PostLoginPathEndsWithTheContractFiles) {
    ASSERT_NO_FATAL_FAILURE(loginAndSubscribe(QStringLiteral("80001"), QStringLiteral("111111")));
    const TLoginInfo info = session.loginInfo();
    const std::size_t steps = stepReceiver.messages.size();

    // The post-login steps in the order the login runs them.
    EXPECT_EQ(trade->SendQueryTradeCode(info).Status, TSendStatus::Sent);
    EXPECT_EQ(trade->SendQueryExchangeTime(info).Status, TSendStatus::Sent);
    EXPECT_EQ(trade->SendTerminalInfo(u'S', u'I', QString()).Status, TSendStatus::Sent);
    EXPECT_EQ(trade->SendQuerySysMsg(query()).Status, TSendStatus::Sent);
    EXPECT_EQ(trade->SendQueryIdentityInfo(info).Status, TSendStatus::Sent);
    EXPECT_EQ(trade->SendQueryCfmmcKey(info).Status, TSendStatus::Sent);
    EXPECT_EQ(trade->SendQueryBailInfo(query()).Status, TSendStatus::Sent);
    for (int exchange = 1; exchange <= 4; ++exchange) {
        TQueryReqParam q = query();
        q.ExchangeNo = exchange;
        EXPECT_EQ(trade->SendQueryArbiContracts(q).Status, TSendStatus::Sent);
    }

    ASSERT_TRUE(pumpUntil([&] {
        return window.has(QStringLiteral("ContractListLoaded")) &&
               window.countCalls(QStringLiteral("RefreshArbiContracts")) == 4 &&
               !session.operatorRecord().CfmmcToken.isEmpty() && session.tradeCodes().size() == 4 &&
               !session.operatorRecord().IdentityInfo.isEmpty() && session.clockOffset("F4").has_value();
    })) << window.calls.join('\n').toStdString()
        << log.calls.join('\n').toStdString();

    // Trade codes, clocks, phrase, key, notices, login record.
    QStringList codes;
    for (const TTradeCodeInfo& code : session.tradeCodes())
        codes << gbk::fromField(code.ExchType) + u'=' + gbk::fromField(code.FuturesAccount);
    EXPECT_EQ(codes, (QStringList{"F1=01080001", "F2=02080001", "F3=03080001", "F4=04080001"}));
    for (const char* exchange : {"F1", "F2", "F3", "F4"})
        EXPECT_TRUE(session.clockOffset(QString::fromLatin1(exchange)).has_value()) << exchange;
    EXPECT_EQ(session.operatorRecord().IdentityInfo, QStringLiteral("模拟预留信息"));
    EXPECT_EQ(session.operatorRecord().CfmmcCompanyId, QStringLiteral("0001"));
    EXPECT_EQ(session.operatorRecord().CfmmcKeyId, QStringLiteral("7"));
    EXPECT_EQ(server->control().requestsOf(1060).size(), 1u);
    EXPECT_EQ(server->control().requestsOf(1016).size(), 1u);
    EXPECT_TRUE(pumpUntil([&] { return log.calls.contains(QStringLiteral("SetBillDayDate(2024-08-30)")); }))
        << log.calls.join('\n').toStdString();
    EXPECT_EQ(session.billDayDate(), QDate(2024, 8, 30));
    // Every sender of a login step posted its step.
    EXPECT_TRUE(pumpUntil([&] {
        MessageRecorder::deliver();
        return stepReceiver.lParams(WM_LOGIN_STEP).size() >= steps + 6;
    })) << stepReceiver.messages.size();

    // The contract list came in two pages, every contract of the configuration in it.
    const sim::SimConfig c = config();
    EXPECT_EQ(server->control().requestsOf(1510).size(), 2u);
    const QStringList lines = readGbkLines(ContractList::bailInfoPath(accountFolder.path()));
    ASSERT_EQ(lines.size(), qsizetype(c.contracts.size()));
    EXPECT_EQ(session.contractLines(), lines);
    QSet<QString> listed;
    for (const QString& line : lines) {
        const QStringList fields = line.split(u',');
        ASSERT_EQ(fields.size(), ContractList::kFieldCount) << line.toStdString();
        listed << fields[ContractList::kContractCode];
    }
    // Each line carries the configured contract's values as the client reads them off the wire.
    for (const sim::SimContract& k : c.contracts) {
        ASSERT_TRUE(listed.contains(k.code)) << k.code.toStdString();
        TContractFields f;
        f.ExchType = k.exchange;
        f.ContractCode = k.code;
        f.ContractName = k.name;
        f.AmountPerHand = QString::number(k.multiplier);
        f.PriceStep = double(k.priceStep) / 10000;
        f.HoldUnit = k.openUnit;
        f.LimitedAmount = k.maxAmount;
        f.OpenBailRatio = double(k.marginRatio) / 10000;
        f.DropUnit = k.closeUnit;
        EXPECT_EQ(ContractList::findLine(lines, k.code).value_or(QString()), ContractList::formatLine(f));
    }
    // A comma in a name does not shift the fields.
    const auto comma = ContractList::findLine(lines, QStringLiteral("ZX007"));
    ASSERT_TRUE(comma.has_value());
    EXPECT_EQ(comma->split(u',').value(ContractList::kName), QStringLiteral("测试，逗号"));

    // The combination contracts of every exchange that has some.
    for (const char* exchange : {"F1", "F2", "F3", "F4"}) {
        QStringList expected;
        for (const sim::SimCombination& k : c.combinations)
            if (k.exchange == QLatin1String(exchange))
                expected << k.code;
        const QString path =
            ContractList::arbiContractsPath(accountFolder.path(), QString::fromLatin1(exchange));
        const QStringList written = readGbkLines(path);
        QStringList writtenCodes;
        for (const QString& line : written)
            writtenCodes << line.trimmed();
        if (expected.isEmpty())
            continue;
        EXPECT_EQ(writtenCodes, expected) << exchange;
    }
}

} // namespace
