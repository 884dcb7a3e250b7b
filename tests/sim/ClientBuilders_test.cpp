// The client's own request builders against the simulated trade server: every request the
// logged-in client packs passes the server's session, check-field and password checks.

#include "BusTestClient.h"

#include "SimBrokerServer.h"

#include "comm/Session.h"
#include "comm/uAnswerFields.h"
#include "comm/uContractList.h"
#include "comm/uPreParePack.h"
#include "comm/uReqParams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace simtest;

namespace {

// Record must be a plain struct, because it is cleared with memset. Zeroing makes the text fields
// that a test does not fill empty and the numbers 0.
template <class Record> Record identityRecord() {
    Record r;
    std::memset(&r, 0, sizeof r);
    gbk::toField(r.FundAccount, sizeof r.FundAccount, QStringLiteral("80001"));
    gbk::toField(r.Password, sizeof r.Password, QStringLiteral("111111"));
    gbk::toField(r.Station, sizeof r.Station, kStation);
    return r;
}

// Starts a server and logs a bus client on for one test, with a Session filled by hand in place of
// the login dialogue's work. The builders under test read that Session, and their packets go
// through send to the server.
class ClientBuildersTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::SimBrokerOptions options;
        options.runMarketClock = false;
        server_ = std::make_unique<sim::SimBrokerServer>(sim::SimConfig::loadDefault(), options);
        ASSERT_TRUE(server_->start());
        // A fatal assertion in SetUp keeps the test body from running, so the tests may rely on a
        // started server and an open connection.
        ASSERT_TRUE(client_.connect(server_->tradePort(), QStringLiteral("80001_H_1")));
        session_.setLoginKind(QStringLiteral("1"));
        // Account, password and station match those of identityRecord, so requests built from the
        // login info and from a request record present the same identity to the server.
        session_.updateLoginInfo([](TLoginInfo& li) {
            gbk::toField(li.FundAccount, sizeof li.FundAccount, QStringLiteral("80001"));
            gbk::toField(li.Password, sizeof li.Password, QStringLiteral("111111"));
            gbk::toField(li.Station, sizeof li.Station, kStation);
            gbk::toField(li.TradeServerIP, sizeof li.TradeServerIP, QStringLiteral("127.0.0.1"));
            gbk::toField(li.ClientId, sizeof li.ClientId, QStringLiteral("C80001"));
        });
        session_.updateOperator([](TROperator& o) {
            o.FundAccount = QStringLiteral("80001");
            o.BranchNo = QStringLiteral("1");
            o.ClientIP = QStringLiteral("127.0.0.1");
            o.MacAddress = QStringLiteral("0A1B2C3D4E5F");
            o.TradeServerIP = QStringLiteral("127.0.0.1");
        });
    }

    // The packer is handed over untouched, with no BeginPack or EndPack around the builder, so
    // build has to leave a finished packet in it. The bytes are copied before the packer goes out
    // of scope.
    Answer send(int fn, const std::function<void(TBizPacker&)>& build) {
        TBiz1Packer packer;
        build(packer);
        return client_.call(fn, QByteArray(packer.GetBuffer(), packer.GetLength()));
    }

    // The server is declared before the client and so destroyed after it: the client closes its
    // connection while the server still exists.
    std::unique_ptr<sim::SimBrokerServer> server_;
    BusTestClient client_;
    Session session_;
};

// Logs in, places one order and then sends the table of requests in turn. Login has to come first,
// because the check field that later requests carry is made from its answer.
TEST_F(ClientBuildersTest, EveryRequestPassesTheServersChecks) {
    const Answer login =
        send(200, [&](TBizPacker& p) { TPreParePack::PackLogin(p, session_.loginInfo(), session_); });
    ASSERT_EQ(login.status, 0);
    // The check field starts from the init_date that the server returned, padded with random
    // digits. Without this step the later requests would carry no matching field.
    session_.setCheckField(TBusinessToolKit::PadWithRandomDigits(login.field("init_date")));

    const TLoginInfo li = session_.loginInfo();
    auto query = identityRecord<TQueryReqParam>();
    query.ExchangeNo = 1;
    auto order = identityRecord<TEntrustReqParam>();
    gbk::toField(order.ContractCode, sizeof order.ContractCode, QStringLiteral("SR409"));
    gbk::toField(order.EntrustBS, sizeof order.EntrustBS, QStringLiteral("1"));
    gbk::toField(order.FuturesDirection, sizeof order.FuturesDirection, QStringLiteral("1"));
    gbk::toField(order.Price, sizeof order.Price, QStringLiteral("5640"));
    gbk::toField(order.Amount, sizeof order.Amount, QStringLiteral("1"));
    gbk::toField(order.HedgeType, sizeof order.HedgeType, QStringLiteral("0"));
    gbk::toField(order.ExchType, sizeof order.ExchType, QStringLiteral("F1"));
    gbk::toField(order.BranchNo, sizeof order.BranchNo, QStringLiteral("1"));
    const auto bill = identityRecord<TConfirmBillReqParam>();

    const Answer placed = send(1004, [&](TBizPacker& p) { TPreParePack::PackEntrust(p, order, session_); });
    ASSERT_EQ(placed.status, 0) << placed.field("error_info").toStdString();
    // The number the server gave to the order goes back into the record. The table's lambdas hold
    // order by reference, so the cancellation in case 1005 names an order that exists.
    order.EntrustNo = placed.field("entrust_no").toInt();

    struct Case {
        int fn;
        std::function<void(TBizPacker&)> build;
    };
    // The cases run in this order on one server and share its state: the single cancellation 1005
    // comes before 1059, which withdraws all.
    const Case cases[] = {
        {1002, [&](TBizPacker& p) { TPreParePack::PackCheckContract(p, order, session_); }},
        {1003, [&](TBizPacker& p) { TPreParePack::PackCheckEntrustPrice(p, order, session_); }},
        {1005, [&](TBizPacker& p) { TPreParePack::PackWithdraw(p, order, session_); }},
        {1059, [&](TBizPacker& p) { TPreParePack::PackWithdrawAll(p, session_); }},
        {404, [&](TBizPacker& p) { TPreParePack::PackQueryCurrent(p, query, session_); }},
        {1503, [&](TBizPacker& p) { TPreParePack::PackQueryHold(p, query, session_); }},
        {1504, [&](TBizPacker& p) { TPreParePack::PackQueryEntrust(p, query, session_); }},
        {1506, [&](TBizPacker& p) { TPreParePack::PackQueryBusiness(p, query, session_); }},
        {1508, [&](TBizPacker& p) { TPreParePack::PackQueryFund(p, query, session_); }},
        {1510, [&](TBizPacker& p) { TPreParePack::PackQueryBailInfo(p, query, session_); }},
        {1533, [&](TBizPacker& p) { TPreParePack::PackQueryArbiContracts(p, query, session_); }},
        {1016, [&](TBizPacker& p) { TPreParePack::PackQuerySysMsg(p, query, session_); }},
        {1500, [&](TBizPacker& p) { TPreParePack::PackQueryTradeCode(p, li, session_); }},
        {1528, [&](TBizPacker& p) { TPreParePack::PackQueryExchangeTime(p, li, session_); }},
        {1535, [&](TBizPacker& p) { TPreParePack::PackQueryIdentityInfo(p, li, session_); }},
        {1532, [&](TBizPacker& p) { TPreParePack::PackQueryCfmmcKey(p, li, session_); }},
        {452, [&](TBizPacker& p) { TPreParePack::PackQueryTransferAccounts(p, li, session_); }},
        {1008, [&](TBizPacker& p) { TPreParePack::PackConfirmBill(p, bill, session_); }},
        {1060,
         [&](TBizPacker& p) { TPreParePack::PackTerminalInfo(p, session_, u'S', u'I', "5.0std_login"); }},
        {1017, [&](TBizPacker& p) { TPreParePack::PackQueryAgentGroup(p, session_); }},
    };
    // Just these refusals count as failures, since they mean that a packet was badly built or
    // wrongly identified. A refusal for another reason, such as the state of an order, does not
    // fail the test.
    const int checks[] = {
        int(sim::TradeCheckError::NotLoggedIn),        int(sim::TradeCheckError::AccountMismatch),
        int(sim::TradeCheckError::CheckFieldMismatch), int(sim::TradeCheckError::PasswordMismatch),
        int(sim::TradeCheckError::BadRequest),         int(sim::TradeCheckError::UnknownFunction)};
    for (const Case& c : cases) {
        const Answer a = send(c.fn, c.build);
        // Arrival is asserted first because errorNo gives 0 for a missing answer, which would pass
        // all the checks below.
        ASSERT_TRUE(a.arrived) << c.fn;
        EXPECT_EQ(a.version, 1) << c.fn;
        for (int check : checks)
            EXPECT_NE(a.errorNo(), check) << c.fn << " " << a.field("error_info").toStdString();
    }
    // The cancellation went through.
    EXPECT_EQ(server_->broker().orders(QStringLiteral("80001")).front().status, QChar(u'6'));
}

// Follows the contract data from the server's answer through the client's field readers to the
// text line the client keeps, so a column renamed or formatted differently on either side shows up
// here.
TEST_F(ClientBuildersTest, ContractAnswerMakesTheClientsContractLine) {
    const Answer login =
        send(200, [&](TBizPacker& p) { TPreParePack::PackLogin(p, session_.loginInfo(), session_); });
    ASSERT_EQ(login.status, 0);
    session_.setCheckField(TBusinessToolKit::PadWithRandomDigits(login.field("init_date")));
    auto query = identityRecord<TQueryReqParam>();
    const Answer a = send(1510, [&](TBizPacker& p) { TPreParePack::PackQueryBailInfo(p, query, session_); });
    ASSERT_EQ(a.status, 0);
    // Read as the client's contract-list handler reads each row.
    TBiz1Unpacker rows;
    // The body is opened with the version 1 unpacker directly, not with one chosen from the bytes,
    // so the answer has to be in that form.
    rows.Open(a.body);
    QStringList lines;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        using namespace AnswerFields;
        TContractFields k;
        k.ExchType = text(rows, "futu_exch_type");
        k.ContractCode = rawText(rows, "contract_code");
        k.ContractName = text(rows, "contract_name");
        k.AmountPerHand = rawText(rows, "amount_per_hand");
        // A column that is missing or not numeric turns into -1, which then shows in the line and
        // breaks the exact comparisons below.
        k.PriceStep = number(rows, "futu_price_step").value_or(-1);
        k.HoldUnit = number(rows, "hold_unit").value_or(-1);
        k.LimitedAmount = number(rows, "limited_amount").value_or(-1);
        k.OpenBailRatio = number(rows, "open_bail_ratio").value_or(-1);
        k.DropUnit = number(rows, "drop_unit").value_or(-1);
        lines << ContractList::formatLine(k);
    }
    // One line is expected for each configured contract, so a dropped or repeated row is noticed
    // even if the three lines looked up below are right.
    ASSERT_EQ(lines.size(), int(server_->broker().config().contracts.size()));
    // The last part is not among the fields read above. It follows the decimals of the price step:
    // 0.2 gives 1 here, 0.005 gives 3 for T2409, and 1 gives 0 for SR409.
    EXPECT_EQ(ContractList::findLine(lines, QStringLiteral("IF2409")),
              QStringLiteral("F4,IF2409,沪深300指数2409,300,0.2,1,20,12%,1,1"));
    EXPECT_EQ(ContractList::findLine(lines, QStringLiteral("T2409")),
              QStringLiteral("F4,T2409,10年期国债2409,10000,0.005,1,50,2%,1,3"));
    EXPECT_EQ(ContractList::findLine(lines, QStringLiteral("SR409")),
              QStringLiteral("F1,SR409,白糖409,10,1,1,1000,7%,1,0"));
}

} // namespace
