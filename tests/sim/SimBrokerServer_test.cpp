// The simulated trade and push servers driven through the real bus library and codec.

#include "BusTestClient.h"
#include "../platform/k3sdk/MuteClient.h"

#include "PushRecordBuilder.h"
#include "SimBrokerServer.h"
#include "TradeSessions.h"

#include "comm/uPushRecords.h"
#include "foundation/Cl_crypt32.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using namespace simtest;

namespace {

// The fixture's helpers fall back on this account and password. Several expectations spell the
// same account out again, as C80001, 01080001 or the number 80001 in decoded returns, so a change
// here has to be carried into those literals too.
const QString kAccount = QStringLiteral("80001");
const QString kPassword = QStringLiteral("111111");

// Sets the use count before running fill, so a fill that assigns times itself would win. With
// times = 1 the rule serves one matching request and the next one is answered normally, which
// RulesDelaySilenceAndRefuse relies on when it sets one rule after another on the same function.
sim::FunctionRule rule(int times, const std::function<void(sim::FunctionRule&)>& fill) {
    sim::FunctionRule r;
    r.times = times;
    fill(r);
    return r;
}

// Gives each test a fresh server on a hand-moved clock and one connected trade client that is not
// logged in yet. A typical test calls login(), which fills check_, then request() or order(),
// which send check_ along with the account and password. Pushes need a separate client from
// pushClient(), because they travel over the server's other port.
class SimBrokerServerTest : public ::testing::Test {
protected:
    void SetUp() override { startServer(sim::SimConfig::loadDefault()); }

    // Also called from a test body to replace the server with one on another configuration. A
    // failed ASSERT here leaves only this function: during SetUp googletest then skips the test
    // body, but a test that calls it directly carries on.
    void startServer(sim::SimConfig config) {
        sim::SimBrokerOptions options;
        // Tests call tickMarket() themselves, so the number of market steps is set by the test and
        // not by how fast the machine runs.
        options.runMarketClock = false;
        // The lambda holds this and reads now_ whenever the server asks for the time, so the
        // fixture's now_ must outlive the server.
        options.clock = [this] { return now_.load(); };
        server_ = std::make_unique<sim::SimBrokerServer>(std::move(config), options);
        QString error;
        ASSERT_TRUE(server_->start(&error)) << error.toStdString();
        trade_ = std::make_unique<BusTestClient>();
        // This bus login name is part of the test data: the journal check in
        // LoginAnswersTheAccountInVersionOne expects it, and the reconnect test must use the same
        // name to get its session back.
        ASSERT_TRUE(trade_->connect(server_->tradePort(), kAccount + QStringLiteral("_H_1")));
    }

    // Logs in and keeps the check field the client would compute from the answer.
    void login(BusTestClient& client, const QString& account = kAccount,
               const QString& password = kPassword) {
        // The ASSERTs return from login() only. After a failed login the test goes on with the
        // previous check_, so the first failure reported is the one to look at.
        const Answer a = client.call(200, loginBody(account, password));
        ASSERT_TRUE(a.arrived);
        ASSERT_EQ(a.status, 0) << a.field("error_info").toStdString();
        // The padding digits are random, so two logins on the same date give different texts. The
        // server can compare only the date carried inside. The result goes into the fixture's
        // check_ even when another client logged in, replacing the value that request() and
        // order() use.
        check_ = TBusinessToolKit::PadWithRandomDigits(a.field("init_date"));
    }

    // Puts the common head (account, password, check_) before the function's own fields and sends
    // the whole on trade_. Before login() check_ is empty, and a test can pass a foreign account
    // or password to provoke a refusal.
    Answer request(int fn, std::vector<Field> own, const QString& account = kAccount,
                   const QString& password = kPassword) {
        return trade_->call(fn, headed(fn, account, password, check_, std::move(own)));
    }

    // Arguments are the wire codes: bs 1 buys and 2 sells; direction 1 opens, 2 closes and 4
    // closes today's lots. A price of 0 makes it a market order.
    Answer order(const QString& code, const QString& bs, const QString& direction, const QString& price,
                 const QString& amount, const QString& hedge = QStringLiteral("0")) {
        return trade_->call(
            1004, orderBody(kAccount, kPassword, check_, code, bs, direction, price, amount, hedge));
    }

    // Uses EXPECT because ASSERT needs a function returning void. A client that failed to connect
    // is therefore still returned, and the failure shows up both here and in whatever the test
    // does next.
    std::unique_ptr<BusTestClient> pushClient(const QString& name = kAccount + QStringLiteral("_H_MAC_1")) {
        auto client = std::make_unique<BusTestClient>();
        EXPECT_TRUE(client->connect(server_->pushPort(), name));
        return client;
    }

    // Subscriptions by account take a single row, and the same body serves sub-types 17, 19 and
    // 21. Packets on the push side are packed as version 2, while the trade bodies packed by hand
    // in these tests use version 1.
    static QByteArray accountSubscription(int subType, const QString& account) {
        return pack(2, {{I("issue_type", QString::number(subType)), I("branch_no", "1"),
                         S("fund_account", 64, account)}});
    }
    // One row per code, each repeating the sub-type. The field name has to suit the sub-type:
    // contract_code for single contracts (16), arbicontract_id for combinations (18).
    static QByteArray codeSubscription(int subType, const QStringList& codes, const QString& field) {
        std::vector<std::vector<Field>> rows;
        for (const QString& code : codes)
            rows.push_back({I("issue_type", QString::number(subType)), S(field, 64, code)});
        return pack(2, rows);
    }

    // Moves the clock alone. Quotes follow at the next tickMarket(), so the quote tests call the
    // two as a pair.
    void advance(int ms) { now_ += ms; }

    // Declared before server_ because members are destroyed in reverse order: the server, whose
    // clock reads this value, goes first. trade_ comes after server_ for the same reason, so the
    // client closes before its server does. Atomic because the server and the market thread of the
    // last test use it beside the test thread. The start is 10:00 local time, which the expected
    // init_date 20240902 and curr_time 100000000 depend on.
    std::atomic<qint64> now_{QDateTime(QDate(2024, 9, 2), QTime(10, 0)).toMSecsSinceEpoch()};
    std::unique_ptr<sim::SimBrokerServer> server_;
    std::unique_ptr<BusTestClient> trade_;
    QString check_;
};

// ---- login and sessions ----

TEST_F(SimBrokerServerTest, LoginAnswersTheAccountInVersionOne) {
    // Calls the function directly instead of through login(), which keeps only the check field and
    // drops the rest of the answer.
    const Answer a = trade_->call(200, loginBody(kAccount, kPassword));
    ASSERT_TRUE(a.arrived);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.version, 1);
    EXPECT_EQ(a.field("fund_account"), kAccount);
    EXPECT_EQ(a.field("client_id"), QStringLiteral("C80001"));
    EXPECT_EQ(a.field("client_rights"), QStringLiteral("78"));
    EXPECT_EQ(a.field("branch_no"), QStringLiteral("1"));
    // 0 stands for a day's bill already confirmed. Account 80002 gets 1 here and is refused
    // opening orders, see RefusedOrdersOfEachKind.
    EXPECT_EQ(a.field("tabconfirm_flag"), QStringLiteral("0"));
    EXPECT_EQ(a.field("init_date"), QStringLiteral("20240902"));

    // The journal shows the request as the server understood it, joining the name from the bus
    // link with the fields unpacked from the body. This catches a mistake in packing that a
    // correct answer alone could hide.
    const auto journal = server_->control().requestsOf(200);
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].loginName, kAccount + QStringLiteral("_H_1"));
    EXPECT_EQ(journal[0].field("account_content"), kAccount);
    EXPECT_EQ(journal[0].field("password"), kPassword);
    EXPECT_EQ(journal[0].packetVersion, 1);
}

TEST_F(SimBrokerServerTest, LoginByClientNumber) {
    // The third argument, 6, marks the login text as a client number. The answer must still name
    // the fund account, since later requests are matched against that.
    const Answer a = trade_->call(200, loginBody(QStringLiteral("C80001"), kPassword, QStringLiteral("6")));
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.field("fund_account"), kAccount);
}

TEST_F(SimBrokerServerTest, WrongPasswordsLockTheAccountOnTheServer) {
    // Tries one to four are answered as a wrong password. The fifth, after the loop, is already
    // answered with the lock, so the limit shows on the try that reaches it and not on the one
    // after.
    for (int i = 0; i < 4; ++i) {
        const Answer a = trade_->call(200, loginBody(kAccount, QStringLiteral("999999")));
        EXPECT_NE(a.status, 0);
        EXPECT_EQ(a.errorNo(), int(sim::SimError::LoginPasswordWrong));
        // The client knows a wrong login password by its number in the text, and counts the
        // tries itself: the text carries no count of its own.
        EXPECT_TRUE(a.field("error_info").contains(QStringLiteral("112011")));
        EXPECT_FALSE(a.field("error_info").contains(QStringLiteral("次")));
    }
    EXPECT_EQ(trade_->call(200, loginBody(kAccount, QStringLiteral("999999"))).errorNo(),
              int(sim::SimError::AccountLocked));
    // The right password no longer helps, also on a new connection.
    BusTestClient other;
    // A second connection under another bus name shows that the lock belongs to the account and
    // not to the link on which the wrong tries were made.
    ASSERT_TRUE(other.connect(server_->tradePort(), QStringLiteral("other")));
    EXPECT_EQ(other.call(200, loginBody(kAccount, kPassword)).errorNo(), int(sim::SimError::AccountLocked));
}

TEST_F(SimBrokerServerTest, RequestsMustMatchTheSession) {
    // Before any login.
    EXPECT_EQ(request(1508, {S("money_type", 1, "0")}).errorNo(), int(sim::TradeCheckError::NotLoggedIn));
    login(*trade_);
    // Every case departs from the login in one respect, so the error number tells which check
    // refused it. The first uses the real password of 80002: the refusal must come from the
    // account differing from the session's, not from a bad password.
    struct Case {
        const char* name;
        QString account, password, check;
        sim::TradeCheckError error;
    };
    const QString good = check_;
    const Case cases[] = {
        {"another account", QStringLiteral("80002"), QStringLiteral("123456"), good,
         sim::TradeCheckError::AccountMismatch},
        {"wrong password", kAccount, QStringLiteral("111112"), good, sim::TradeCheckError::PasswordMismatch},
        {"check field of another date", kAccount, kPassword,
         TBusinessToolKit::PadWithRandomDigits(QStringLiteral("20240903")),
         sim::TradeCheckError::CheckFieldMismatch},
        {"no check field", kAccount, kPassword, QString(), sim::TradeCheckError::CheckFieldMismatch},
    };
    for (const Case& c : cases) {
        const Answer a =
            trade_->call(1508, headed(1508, c.account, c.password, c.check, {S("money_type", 1, "0")}));
        EXPECT_EQ(a.errorNo(), int(c.error)) << c.name;
        EXPECT_NE(a.status, 0) << c.name;
    }
    // The four refusals above must leave the session usable. The same request with the right
    // values is answered on the same connection without a new login.
    const Answer ok = request(1508, {S("money_type", 1, "0")});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.field("pre_rights_balance"), QStringLiteral("1000000.00"));

    // Another connection has no session of its own.
    BusTestClient other;
    // Account, password and check field are all right here; what is missing is the session. The
    // bus name has to differ from that of trade_, since a matching name with a valid check field
    // could resume the session, as the next test shows.
    ASSERT_TRUE(other.connect(server_->tradePort(), QStringLiteral("other")));
    EXPECT_EQ(
        other.call(1508, headed(1508, kAccount, kPassword, check_, {S("money_type", 1, "0")})).errorNo(),
        int(sim::TradeCheckError::NotLoggedIn));
}

TEST_F(SimBrokerServerTest, AReconnectedClientResumesItsSessionWithItsCheckField) {
    // The client reconnects a lost trade link without logging in again: its requests carry
    // the account, password and check field of the login.
    login(*trade_);
    const QString busLogin = kAccount + QStringLiteral("_H_1");
    // Closes the link but keeps check_, which lives in the fixture. From here on request() and
    // order() must not be called, because they go through trade_.
    trade_.reset();
    // Tries up to 100 times with a 20 ms pause, each time on a new connection, since the server
    // may not have let go of the old one yet. The lambda makes it possible to leave the loop with
    // the first good answer. Because it returns a value, the connect check inside can only be an
    // EXPECT.
    const Answer money = [&] {
        // The server notices the closed connection on its own thread.
        for (int i = 0; i < 100; ++i) {
            BusTestClient again;
            EXPECT_TRUE(again.connect(server_->tradePort(), busLogin));
            const Answer a = again.call(1508, headed(1508, kAccount, kPassword, check_, {S("money_type", 1, "0")}));
            if (a.status == 0)
                return a;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return Answer{};
    }();
    EXPECT_EQ(money.status, 0);
    EXPECT_EQ(money.field("pre_rights_balance"), QStringLiteral("1000000.00"));

    struct Case {
        const char* name;
        QString busLogin, check;
        sim::TradeCheckError error;
    };
    // Both cases end in NotLoggedIn. On a new link there is no session to compare with, so a wrong
    // name or date means that nothing is resumed. The same wrong date on a logged-in link gives
    // CheckFieldMismatch instead, see RequestsMustMatchTheSession.
    const Case cases[] = {
        {"another bus login", QStringLiteral("other"), check_, sim::TradeCheckError::NotLoggedIn},
        {"check field of another date", busLogin, TBusinessToolKit::PadWithRandomDigits(QStringLiteral("20240903")),
         sim::TradeCheckError::NotLoggedIn},
    };
    for (const Case& c : cases) {
        BusTestClient client;
        ASSERT_TRUE(client.connect(server_->tradePort(), c.busLogin)) << c.name;
        const Answer a = client.call(1508, headed(1508, kAccount, kPassword, c.check, {S("money_type", 1, "0")}));
        EXPECT_EQ(a.errorNo(), int(c.error)) << c.name;
    }
    // The password is checked as on the first connection.
    BusTestClient wrong;
    // Bus name and check field are right, so the session is found and the request gets as far as
    // the password. That is why the error is PasswordMismatch and not NotLoggedIn.
    ASSERT_TRUE(wrong.connect(server_->tradePort(), busLogin));
    EXPECT_EQ(wrong.call(1508, headed(1508, kAccount, QStringLiteral("111112"), check_, {S("money_type", 1, "0")}))
                  .errorNo(),
              int(sim::TradeCheckError::PasswordMismatch));
}

TEST(CheckField, CarriesTheTradingDate) {
    // The padding is random, so one sample would say little. Fifty rounds check that what the
    // client library writes is what the server's reader accepts.
    const QString date = QStringLiteral("20240902");
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(sim::checkFieldCarries(TBusinessToolKit::PadWithRandomDigits(date), date));
    // The adjacent literals join into one string, split here by group. In the first case 002 000
    // 002 004 gives 2024, 000 009 gives 09 and 000 002 gives 02, followed by the tail 7. Tails of
    // one and four digits pass, while none or five fail. The G = 1 case has groups that fit its
    // own head and is refused all the same.
    struct Case {
        const char* text;
        bool ok;
    };
    // D = 1, G = 2: "12", then "00" before each character of the date, then a tail.
    const Case cases[] = {
        {"12"
         "002"
         "000"
         "002"
         "004"
         "000"
         "009"
         "000"
         "002"
         "7",
         true},
        {"12"
         "002"
         "000"
         "002"
         "004"
         "000"
         "009"
         "000"
         "002",
         false}, // no tail
        {"12"
         "002"
         "000"
         "002"
         "004"
         "000"
         "009"
         "000"
         "002"
         "1234",
         true}, // tail of four digits
        {"12"
         "002"
         "000"
         "002"
         "004"
         "000"
         "009"
         "000"
         "002"
         "12345",
         false}, // tail of five
        {"11"
         "02"
         "00"
         "02"
         "04"
         "00"
         "09"
         "00"
         "02"
         "7",
         false}, // G = 1
        {"12"
         "002"
         "000"
         "002"
         "004"
         "000"
         "0x9"
         "000"
         "002"
         "7",
         false}, // a group with a letter
        {"12"
         "002"
         "000"
         "002"
         "004"
         "000"
         "009"
         "000"
         "003"
         "7",
         false}, // another date
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim::checkFieldCarries(QString::fromLatin1(c.text), date), c.ok) << c.text;
}

// ---- contract lists ----

TEST_F(SimBrokerServerTest, ContractListComesInPagesOfTwoHundred) {
    // 450 ends on a short page. 400 is an exact multiple of 200, where the client cannot tell that
    // page two was the last and has to fetch an empty third one.
    for (int total : {450, 400}) {
        sim::SimConfig config = sim::SimConfig::loadDefault();
        // A copy and not a reference, because push_back below may move the vector's elements.
        // Counting starts at the present size, so total includes the contracts of the default
        // configuration. The index is padded to four digits, for example ZZ0399 for the last one
        // of 400, which keeps the added codes distinct.
        const sim::SimContract model = config.contracts.front();
        for (int i = int(config.contracts.size()); i < total; ++i) {
            sim::SimContract k = model;
            k.code = QStringLiteral("ZZ%1").arg(i, 4, 10, QLatin1Char('0'));
            config.contracts.push_back(k);
        }
        // Destroys the old server before the next one is built. The assignment in startServer
        // alone would build the new one while the old one still existed. The login is repeated
        // because the new server knows no session.
        server_.reset();
        startServer(config);
        login(*trade_);
        QString cursor;
        std::vector<int> pages;
        std::set<QString> codes;
        // Three pages are expected. The bound of ten ends the test if a cursor that does not
        // advance keeps bringing full pages.
        for (int guard = 0; guard < 10; ++guard) {
            const Answer a =
                request(1510, {S("futu_exch_type", 2, ""), S("contract_code", 20, ""), S("hold_date", 8, ""),
                               I("request_num", "200"), S("futu_position_str", 128, cursor)});
            ASSERT_EQ(a.status, 0);
            pages.push_back(int(a.rows.size()));
            for (const auto& row : a.rows)
                codes.insert(row.value("contract_code"));
            if (a.rows.size() < 200)
                break;
            // The cursor for the next page is the position text of the last row received, without
            // its padding. The first request sends it empty to start from the beginning.
            cursor = a.rows.last().value("futu_position_str").trimmed();
        }
        if (total == 450)
            EXPECT_EQ(pages, (std::vector<int>{200, 200, 50}));
        else
            EXPECT_EQ(pages, (std::vector<int>{200, 200, 0}));
        // The page sizes alone would not show a page sent twice. Collecting codes in a set does: a
        // repeated or skipped contract leaves fewer than total.
        EXPECT_EQ(int(codes.size()), total);
    }
}

TEST_F(SimBrokerServerTest, ContractLineFields) {
    login(*trade_);
    const Answer a =
        request(1510, {S("futu_exch_type", 2, ""), S("contract_code", 20, "IF2409"), S("hold_date", 8, ""),
                       I("request_num", "200"), S("futu_position_str", 128, "")});
    ASSERT_EQ(a.rows.size(), 1);
    EXPECT_EQ(a.field("futu_exch_type"), QStringLiteral("F4"));
    EXPECT_EQ(a.field("amount_per_hand"), QStringLiteral("300"));
    EXPECT_EQ(a.field("futu_price_step"), QStringLiteral("0.2"));
    // Compared as a number, so trailing zeros in the text do not matter, unlike the fields around
    // it, which must match to the character.
    EXPECT_EQ(a.field("open_bail_ratio").toDouble(), 0.12);
    EXPECT_EQ(a.field("limited_amount"), QStringLiteral("20"));

    const Answer combos = request(1533, {I("request_num", "1000"), S("futu_exch_type", 2, "F2")});
    ASSERT_EQ(combos.status, 0);
    QStringList ids;
    for (const auto& row : combos.rows)
        ids << row.value("arbicontract_id");
    // A list comparison, so the order of the rows counts as well as their content, and a
    // combination from outside F2 would make it fail.
    EXPECT_EQ(ids, (QStringList{"SP a2409&a2501", "SP m2409&m2501", "SPC a2409&m2409"}));
}

// ---- orders, returns and positions ----

TEST_F(SimBrokerServerTest, MarketableOrderFillsWithReturnsAndPosition) {
    login(*trade_);
    // Subscription and order travel over different links, so nothing orders them by itself.
    // Waiting until the server has logged the subscription makes sure that the first returns find
    // their subscriber.
    auto push = pushClient();
    push->subscribe(620001, 17, accountSubscription(17, kAccount));
    ASSERT_TRUE(server_->control().waitForRequest(620001, 5000).has_value());

    // 6360 is the contract's up limit, the highest price a buy may carry, so the order meets the
    // offers and fills instead of resting.
    const Answer a = order(QStringLiteral("SR409"), "1", "1", "6360", "2");
    ASSERT_EQ(a.status, 0) << a.field("error_info").toStdString();
    const int entrustNo = a.field("entrust_no").toInt();
    EXPECT_GT(entrustNo, 0);

    // Returns until the order is fully filled.
    ASSERT_TRUE(push->waitFor([&](const std::vector<Push>& pushes) {
        // Waits for status 8 on a deal return instead of for a number of pushes, because the two
        // lots may come as one deal or as two, and one push can hold several rows.
        for (const Push& p : pushes)
            for (int r = 0; r < p.body.rows.size(); ++r)
                if (p.body.field("business_type", r) == "B" &&
                    readBusinessReturn(p.body.raws[r].value("futu_hb_raw")).EntrustStatus == '8')
                    return true;
        return false;
    }));
    // Adds up the lots over all deal returns. One deal of 2 and two deals of 1 both have to come
    // to 2, so a lost or doubled return shows in dealLots.
    int deals = 0, dealLots = 0;
    bool sawOrderReturn = false;
    for (const Push& p : push->pushes()) {
        ASSERT_EQ(p.subType, 17);
        ASSERT_EQ(p.body.version, 2);
        for (int r = 0; r < p.body.rows.size(); ++r) {
            const QByteArray raw = p.body.raws[r].value("futu_hb_raw");
            // Both kinds of record are 248 bytes long, so the size cannot tell them apart.
            // business_type decides: B is read as a deal, the other rows as an order return. The
            // length is asserted before the bytes are read as a structure.
            ASSERT_EQ(raw.size(), 248);
            if (p.body.field("business_type", r) == "B") {
                const TBusinessReturn d = readBusinessReturn(raw);
                EXPECT_EQ(d.EntrustNo, entrustNo);
                EXPECT_EQ(d.FundAccount, 80001);
                EXPECT_EQ(gbk::fromField(d.ContractCode), QStringLiteral("SR409"));
                EXPECT_TRUE(gbk::fromField(d.FuturesDirectionName).contains(QStringLiteral("开仓")));
                ++deals;
                dealLots += int(d.BusinessAmount);
            } else {
                const TEntrustReturn o = readEntrustReturn(raw);
                EXPECT_EQ(o.EntrustNo, entrustNo);
                EXPECT_EQ(o.FundAccount, 80001);
                EXPECT_EQ(o.EntrustAmount, 2);
                sawOrderReturn = true;
            }
        }
    }
    EXPECT_TRUE(sawOrderReturn);
    EXPECT_GE(deals, 1);
    EXPECT_EQ(dealLots, 2);

    const Answer hold = request(
        1503, {S("futu_exch_type", 2, ""), S("futures_account", 12, ""), S("contract_code", 20, "SR409"),
               S("entrust_bs", 1, ""), S("query_direction", 1, "0"), I("query_mode", "0"),
               I("request_num", "0"), S("futu_position_str", 128, ""), I("action_in", "0")});
    ASSERT_EQ(hold.status, 0);
    // Earlier and new lots on the same side share one row. The total stands in real_amount, and
    // today_open_amount tells how much of it is new.
    ASSERT_EQ(hold.rows.size(), 1);
    EXPECT_EQ(hold.field("entrust_bs"), QStringLiteral("1"));
    EXPECT_EQ(hold.field("real_amount"), QStringLiteral("12")); // 10 earlier lots and 2 of today
    EXPECT_EQ(hold.field("today_open_amount"), QStringLiteral("2"));

    const Answer busin =
        request(1506, {S("futu_exch_type", 2, ""), S("futures_account", 12, ""), S("contract_code", 20, ""),
                       I("query_mode", "0"), I("query_direction", "1"), I("request_num", "0"),
                       S("futu_position_str", 128, "")});
    // At least one and not exactly one, since the order may have been filled in several deals.
    ASSERT_GE(busin.rows.size(), 1);
    EXPECT_EQ(busin.field("entrust_no").toInt(), entrustNo);
}

TEST_F(SimBrokerServerTest, RestingOrderIsCancelled) {
    login(*trade_);
    auto push = pushClient();
    push->subscribe(620001, 17, accountSubscription(17, kAccount));
    ASSERT_TRUE(server_->control().waitForRequest(620001, 5000).has_value());

    // 5640 is the down limit, the lowest price a buy may carry, so the order finds no seller and
    // stays open for the cancellation.
    const Answer a = order(QStringLiteral("SR409"), "1", "1", "5640", "1");
    ASSERT_EQ(a.status, 0);
    const QString no = a.field("entrust_no");

    // The same query runs before and after the cancellation, so the two answers differ only by
    // what the cancellation did: status 2 becomes 6 and the whole lot appears as withdrawn.
    const auto queryOrders = [&] {
        return request(1504,
                       {S("futu_exch_type", 2, ""), S("futures_account", 12, ""), S("contract_code", 20, ""),
                        S("en_entrust_status", 32, ""), S("query_direction", 1, "1"), I("request_num", "50"),
                        S("position_str", 128, "99999999")});
    };
    Answer orders = queryOrders();
    ASSERT_EQ(orders.rows.size(), 1);
    EXPECT_EQ(orders.field("entrust_no"), no);
    EXPECT_EQ(orders.field("entrust_status"), QStringLiteral("2"));
    EXPECT_EQ(orders.field("status_name"), QStringLiteral("已报"));

    const Answer cancel = request(1005, {I("entrust_no", no)});
    EXPECT_EQ(cancel.status, 0);
    orders = queryOrders();
    EXPECT_EQ(orders.field("entrust_status"), QStringLiteral("6"));
    EXPECT_EQ(orders.field("withdraw_amount"), QStringLiteral("1"));

    // The cancellation has to reach the push link too, and may come later than the answer on the
    // trade link, hence the wait. value(0) gives a default entry for a push without rows, where
    // indexing would run out of range.
    ASSERT_TRUE(push->waitFor([&](const std::vector<Push>& pushes) {
        for (const Push& p : pushes)
            if (readEntrustReturn(p.body.raws.value(0).value("futu_hb_raw")).EntrustStatus == '6')
                return true;
        return false;
    }));
    // A second cancellation is refused.
    EXPECT_EQ(request(1005, {I("entrust_no", no)}).errorNo(), int(sim::SimError::OrderNotCancellable));
}

TEST_F(SimBrokerServerTest, RefusedOrdersOfEachKind) {
    login(*trade_);
    struct Case {
        const char* name;
        QString code, bs, direction, price, amount;
        sim::SimError error;
    };
    // The values sit just past each limit: SR409 trades between 5640 and 6360, 10 lots of it are
    // held, and an order may have 1000 lots at most. The cases share one session, so a refused
    // order must not change the holdings that a later case counts on.
    const Case cases[] = {
        {"above the up limit", "SR409", "1", "1", "6361", "1", sim::SimError::PriceOutOfLimits},
        {"below the down limit", "SR409", "2", "1", "5639", "1", sim::SimError::PriceOutOfLimits},
        {"off the price step", "CF409", "1", "1", "14502", "1", sim::SimError::PriceOffStep},
        {"market order on F3", "cu2409", "1", "1", "0", "1", sim::SimError::MarketOrderRefused},
        {"closing more than held", "SR409", "2", "2", "6000", "11", sim::SimError::CloseExceedsPosition},
        {"close-today outside F3", "SR409", "2", "4", "6000", "1", sim::SimError::CloseTodayNotOffered},
        {"close-today without today's lots", "cu2409", "1", "4", "78000", "1",
         sim::SimError::CloseTodayExceedsToday},
        {"above the order limit", "SR409", "1", "1", "6000", "1001", sim::SimError::AmountAboveLimit},
        {"unknown contract", "XX999", "1", "1", "6000", "1", sim::SimError::UnknownContract},
    };
    for (const Case& c : cases) {
        const Answer a = order(c.code, c.bs, c.direction, c.price, c.amount);
        EXPECT_NE(a.status, 0) << c.name;
        EXPECT_EQ(a.errorNo(), int(c.error)) << c.name;
        EXPECT_FALSE(a.field("error_info").isEmpty()) << c.name;
    }

    // Account 80002 has not confirmed the day's bill: opening is refused, closing is not.
    BusTestClient second;
    // 80002 gets its own connection and a local check field. Calling login() for it would
    // overwrite check_, which belongs to the session on trade_.
    ASSERT_TRUE(second.connect(server_->tradePort(), QStringLiteral("80002_H_2")));
    const Answer l = second.call(200, loginBody(QStringLiteral("80002"), QStringLiteral("123456")));
    ASSERT_EQ(l.status, 0);
    EXPECT_EQ(l.field("tabconfirm_flag"), QStringLiteral("1"));
    const QString check = TBusinessToolKit::PadWithRandomDigits(l.field("init_date"));
    const Answer open =
        second.call(1004, orderBody("80002", "123456", check, "rb2410", "1", "1", "3600", "1"));
    EXPECT_EQ(open.errorNo(), int(sim::SimError::BillUnconfirmed));
    const Answer close =
        second.call(1004, orderBody("80002", "123456", check, "rb2410", "2", "2", "3384", "1"));
    EXPECT_EQ(close.status, 0) << close.field("error_info").toStdString();
}

TEST_F(SimBrokerServerTest, ContractAndPriceChecks) {
    login(*trade_);
    // The exchange is left blank, and the server finds F1 from the contract code alone.
    const Answer c = request(
        1002, {S("futu_exch_type", 2, ""), S("contract_code", 20, "SR409"), S("futures_account", 12, "")});
    ASSERT_EQ(c.status, 0);
    EXPECT_EQ(c.field("futu_exch_type"), QStringLiteral("F1"));
    EXPECT_EQ(c.field("uplimited_price"), QStringLiteral("6360"));
    EXPECT_EQ(c.field("downlimited_price"), QStringLiteral("5640"));
    // The 10 lots bought earlier that the other tests count on as well: closing 11 is refused
    // there, and a fill of 2 brings the total to 12.
    EXPECT_EQ(c.field("buy_amount"), QStringLiteral("10"));
    EXPECT_EQ(c.field("sale_amount"), QStringLiteral("0"));
    EXPECT_FALSE(c.field("sale_low_price").isEmpty());

    const Answer p = request(1003, {S("futu_exch_type", 2, "F1"), S("contract_code", 20, "SR409"),
                                    S("entrust_bs", 1, "2"), S("hedge_type", 1, "0"),
                                    S("futures_direction", 1, "2"), F("futu_entrust_price", 3, "6000")});
    ASSERT_EQ(p.status, 0);
    // The fields describe a sale that closes, so the amount available is the 10 lots held. The
    // maximum for one order is a separate limit and does not depend on the holding.
    EXPECT_EQ(p.field("enable_amount"), QStringLiteral("10"));
    EXPECT_EQ(p.field("max_entrust_amount"), QStringLiteral("1000"));
}

// ---- quotes ----

TEST_F(SimBrokerServerTest, QuotePushesOnlyForSubscribedCodes) {
    auto push = pushClient();
    push->subscribe(620001, 16, codeSubscription(16, {"SR409", "cu2409"}, "contract_code"));
    push->subscribe(620001, 18, codeSubscription(18, {"SP a2409&a2501"}, "arbicontract_id"));
    // The last argument has to keep step with the number of subscriptions sent: 1 goes with the
    // two here, 2 with the three in SystemMessagesAndConditionRecordsReachTheirSubscribers.
    // Without the wait, early ticks could pass before the second subscription counts.
    ASSERT_TRUE(server_->control().waitForRequest(620001, 5000, 1).has_value());

    // A round trip on the push link: every push sent before it has been received.
    const auto roundTrip = [&] {
        return push->call(620200, pack(2, {{S("contract_code", 64, "SR409")}})).arrived;
    };
    std::set<QString> seen, seenCombos;
    // Ticks until both codes and the combination have been seen, 40 times at most, because the
    // test does not count on a quote for each of them at every tick. pushes() is read from the
    // start in each round, and the sets make the repeats harmless.
    for (int i = 0; i < 40 && (seen.size() < 2 || seenCombos.empty()); ++i) {
        advance(1000);
        server_->tickMarket();
        ASSERT_TRUE(roundTrip());
        for (const Push& p : push->pushes()) {
            for (const auto& raw : p.body.raws) {
                if (p.subType == 16)
                    seen.insert(gbk::fromField(readHqRecord(raw.value("futu_hq_raw")).Code));
                else if (p.subType == 18)
                    seenCombos.insert(gbk::fromField(readArbiHqRecord(raw.value("futu_hq_raw")).Code));
                else
                    ADD_FAILURE() << "sub-type " << p.subType;
            }
        }
    }
    // Equality does the real work here: a quote for a code nobody subscribed to would add an
    // element and fail the test.
    EXPECT_EQ(seen, (std::set<QString>{"SR409", "cu2409"}));
    EXPECT_EQ(seenCombos, (std::set<QString>{"SP a2409&a2501"}));

    // After unsubscribing SR409 only cu2409 keeps coming.
    push->subscribe(620002, 16, codeSubscription(16, {"SR409"}, "contract_code"));
    ASSERT_TRUE(server_->control().waitForRequest(620002, 5000).has_value());
    // Order matters. Once the server has logged the cancellation, the round trip brings in the
    // quotes still on their way, and only then is the list cleared. Otherwise an SR409 quote sent
    // earlier would be counted as one sent after unsubscribing.
    ASSERT_TRUE(roundTrip());
    push->clearPushes();
    std::set<QString> after;
    // A fixed number of ticks with no early exit, because the point is that SR409 stays away for
    // the whole run. The combination is still subscribed, so the loop below looks at sub-type 16
    // only.
    for (int i = 0; i < 20; ++i) {
        advance(1000);
        server_->tickMarket();
    }
    ASSERT_TRUE(roundTrip());
    for (const Push& p : push->pushes())
        if (p.subType == 16)
            for (const auto& raw : p.body.raws)
                after.insert(gbk::fromField(readHqRecord(raw.value("futu_hq_raw")).Code));
    EXPECT_EQ(after, (std::set<QString>{"cu2409"}));
}

TEST_F(SimBrokerServerTest, QuoteSnapshotsAnswerRawRecords) {
    auto push = pushClient();
    const Answer a = push->call(620200, pack(2, {{S("contract_code", 64, "SR409")},
                                                 {S("contract_code", 64, "IF2409")},
                                                 {S("contract_code", 64, "NOPE")}}));
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.version, 2);
    // Three codes were asked for and two rows come back: the unknown one is left out without
    // turning the answer into an error. The rows found keep the order of the request.
    ASSERT_EQ(a.raws.size(), 2);
    const THqRecord sr = readHqRecord(a.raws[0].value("futu_hq_raw"));
    EXPECT_EQ(a.raws[0].value("futu_hq_raw").size(), 308);
    EXPECT_EQ(gbk::fromField(sr.Code), QStringLiteral("SR409"));
    EXPECT_EQ(gbk::fromField(sr.ExchType), QStringLiteral("F1"));
    EXPECT_EQ(sr.UpLimitPrice, 6360.0);
    EXPECT_EQ(sr.PreSquarePrice, 6000.0);
    EXPECT_EQ(gbk::fromField(readHqRecord(a.raws[1].value("futu_hq_raw")).Code), QStringLiteral("IF2409"));

    // Combinations have their own function and a shorter record, 128 bytes against 308, so the two
    // kinds need different readers.
    const Answer combo = push->call(620201, pack(2, {{S("arbicontract_id", 64, "SP a2409&a2501")}}));
    ASSERT_EQ(combo.raws.size(), 1);
    EXPECT_EQ(combo.raws[0].value("futu_hq_raw").size(), 128);
    EXPECT_EQ(gbk::fromField(readArbiHqRecord(combo.raws[0].value("futu_hq_raw")).Code),
              QStringLiteral("SP a2409&a2501"));
}

// ---- system messages, condition records, probe ----

TEST_F(SimBrokerServerTest, SystemMessagesAndConditionRecordsReachTheirSubscribers) {
    auto push = pushClient();
    auto stranger = pushClient(QStringLiteral("80002_H_MAC_2"));
    push->subscribe(620001, 19, accountSubscription(19, kAccount));
    push->subscribe(620001, 21, accountSubscription(21, kAccount));
    stranger->subscribe(620001, 19, accountSubscription(19, QStringLiteral("80002")));
    ASSERT_TRUE(server_->control().waitForRequest(620001, 5000, 2).has_value());

    // The return value is the number of subscribers served. 80002 is subscribed to the same
    // sub-type, so a result of 1 shows that the account was matched and not only the sub-type.
    EXPECT_EQ(server_->push().pushSystemMessage(kAccount, 2, QStringLiteral("abc")), 1);
    // Much longer than the quote and return records, and it has to arrive byte for byte. The 5
    // passed to the call comes back as condition_sys_no.
    const QByteArray raw(2000, 'x');
    EXPECT_EQ(server_->push().pushConditionRecord(kAccount, 3, 4, 5, raw), 1);
    ASSERT_TRUE(push->waitFor([](const std::vector<Push>& p) { return p.size() >= 2; }));
    const auto pushes = push->pushes();
    EXPECT_EQ(pushes[0].subType, 19);
    EXPECT_EQ(pushes[0].body.field("msglevel"), QStringLiteral("2"));
    EXPECT_EQ(pushes[0].body.field("content"), QStringLiteral("abc"));
    EXPECT_EQ(pushes[1].subType, 21);
    EXPECT_EQ(pushes[1].body.field("condition_sys_no"), QStringLiteral("5"));
    EXPECT_EQ(pushes[1].body.raws[0].value("raw_data"), raw);
    EXPECT_TRUE(stranger->pushes().empty());
}

TEST_F(SimBrokerServerTest, ProbeAnswersAreChecked) {
    auto good = pushClient(QStringLiteral("80001_H_MAC_1"));
    auto bad = pushClient(QStringLiteral("80001_H_MAC_2"));
    // This client is connected under one name and answers the probe with another. The server has
    // to notice the difference and keep both names in its record.
    bad->setProbeAnswerName(QStringLiteral("someone else"));
    EXPECT_EQ(server_->push().probeAll(), 2);
    std::vector<sim::ProbeRecord> records;
    // Answers to the probe arrive on their own time, so the records are polled for about two
    // seconds. Either client may answer first, which is why the loop below tells them apart by
    // login name and not by position.
    for (int i = 0; i < 100 && records.size() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        records = server_->push().probeRecords();
    }
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        if (r.loginName == QStringLiteral("80001_H_MAC_1")) {
            EXPECT_TRUE(r.matched);
        } else {
            EXPECT_FALSE(r.matched);
            EXPECT_EQ(r.answeredName, QStringLiteral("someone else"));
        }
    }
}

// ---- the rest of the catalogue and the test controls ----

TEST_F(SimBrokerServerTest, PostLoginAnswers) {
    login(*trade_);
    const Answer codes = request(1500, {});
    ASSERT_EQ(codes.rows.size(), 4);
    EXPECT_EQ(codes.field("futures_account", 0), QStringLiteral("01080001"));
    EXPECT_EQ(codes.field("main_flag", 0), QStringLiteral("1"));

    const Answer clocks = request(1528, {});
    ASSERT_EQ(clocks.rows.size(), 4);
    // Hours, minutes, seconds and milliseconds run together: 10:00:00.000, the start value of
    // now_.
    EXPECT_EQ(clocks.field("curr_time"), QStringLiteral("100000000"));

    // Packed by hand because this function carries neither password nor check field, which
    // headed() would add. The address in fuclient_curr_ip differs from the one in op_station, so
    // the answer shows which of them was stored.
    const auto terminal = [&](const QString& kind) {
        return trade_->call(
            1060,
            pack(1, {{S("identity_type", 1, ""), I("op_branch_no", ""), S("op_entrust_way", 1, "7"),
                      S("op_station", 64, "127.0.0.1"), I("function_id", "1060"), I("fund_account", kAccount),
                      I("branch_no", "1"), S("fuclient_curr_ip", 32, "127.0.0.9"), S("login_no", 1, kind)}}));
    };
    // The order of these two calls is the test. The first finds no earlier login and is itself
    // remembered; the second gets back the address, date and time of the first.
    EXPECT_EQ(terminal("I").field("last_login_info"), QString());
    EXPECT_EQ(terminal("I").field("last_login_info"), QStringLiteral("127.0.0.9;20240902;100000000"));

    const Answer notices = trade_->call(
        1016, pack(1, {{S("identity_type", 1, ""), S("op_entrust_way", 1, "7"), S("op_station", 64, kStation),
                        I("branch_no", "0"), I("function_id", "1016"), I("fund_account", kAccount),
                        S("combine_password", 32, EncodeText(kPassword)), I("combine_no", "0"),
                        I("check_type", "1"), I("valid_date", "20240902"), S("check_field", 256, check_)}}));
    EXPECT_EQ(notices.status, 0);
    EXPECT_FALSE(notices.field("remark").isEmpty());

    // Unified authentication is not open for an account without right "R".
    const Answer auth =
        trade_->call(719022, pack(1, {{S("op_station", 256, kStation), S("auth_op_station", 256, ""),
                                       S("terminal_way", 256, "1000"), S("app_system_id", 256, "1"),
                                       S("app_user_id", 256, "C80001"), S("auth_product_type", 256, "")}}));
    EXPECT_EQ(auth.errorNo(), 710043);

    // The account services answer through the same table and checks.
    EXPECT_EQ(request(1535, {}).status, 0);
    // A wrong password on one function and an unknown number on the other show that a function
    // outside the table has an error of its own, even with a good session.
    EXPECT_EQ(request(452, {}, kAccount, QStringLiteral("111112")).errorNo(),
              int(sim::TradeCheckError::PasswordMismatch));
    EXPECT_EQ(request(4242, {}).errorNo(), int(sim::TradeCheckError::UnknownFunction));
}

TEST_F(SimBrokerServerTest, RulesDelaySilenceAndRefuse) {
    login(*trade_);
    auto& control = server_->control();
    // Built once and sent unchanged each time, so any difference between the answers comes from
    // the rule and not from the request.
    const QByteArray fund = headed(1508, kAccount, kPassword, check_, {S("money_type", 1, "0")});

    control.setRule(1508, rule(1, [](sim::FunctionRule& r) {
                        r.errorNo = 777;
                        r.errorInfo = QStringLiteral("脚本拒绝");
                    }));
    Answer a = trade_->call(1508, fund);
    EXPECT_EQ(a.status, 777);
    EXPECT_EQ(a.field("error_info"), QStringLiteral("脚本拒绝"));
    EXPECT_EQ(trade_->call(1508, fund).status, 0); // the rule was used up

    control.setRule(1508, rule(1, [](sim::FunctionRule& r) { r.busStatus = 1; }));
    EXPECT_EQ(trade_->call(1508, fund).status, 1);
    // A bus error is reported beside the body: its text arrives in errorText, while the refusal by
    // errorNo above put its text into the error_info field.
    control.setRule(1508, rule(1, [](sim::FunctionRule& r) {
                        r.busStatus = -1;
                        r.busText = QStringLiteral("总线错误");
                    }));
    a = trade_->call(1508, fund);
    EXPECT_EQ(a.status, -1);
    EXPECT_EQ(a.errorText, QStringLiteral("总线错误"));

    // The call gives up after its own 300 ms, and arrived = false is the expected outcome. The
    // request still used up the rule, so the next one starts clean.
    control.setRule(1508, rule(1, [](sim::FunctionRule& r) { r.silent = true; }));
    EXPECT_FALSE(trade_->call(1508, fund, 300).arrived);

    control.setRule(1508, rule(1, [](sim::FunctionRule& r) { r.delayMs = 400; }));
    // The first request takes the delay rule with it. Waiting 50 ms is well short of the 400 ms
    // delay, so nothing may have come. The second request, sent afterwards, is answered while the
    // first may still be waiting, so a delay does not hold up the link.
    const int handle = trade_->send(1508, fund);
    EXPECT_FALSE(trade_->receive(handle, 50).arrived);
    const int late = trade_->send(1508, fund); // a second request of the same kind is not delayed
    EXPECT_TRUE(trade_->receive(late, 5000).arrived);
    // Seven requests were sent above: the 777 refusal, the normal one after it, the two bus
    // statuses, the silent one, the delayed one and the last. The count shows that a request left
    // without an answer is journalled as well.
    EXPECT_TRUE(server_->control().requestsOf(1508).size() >= 7);
}

TEST_F(SimBrokerServerTest, ScriptedRefusalReachesTheClient) {
    login(*trade_);
    // The last argument limits the refusal to one call, so the identical order at the end goes
    // through. Between the two, the broker's order list must be empty: a scripted refusal comes
    // before anything is booked.
    server_->script().fail(1004, 888, QStringLiteral("暂停交易"), 1);
    const Answer refused = order(QStringLiteral("SR409"), "1", "1", "5640", "1");
    EXPECT_EQ(refused.status, 888);
    EXPECT_EQ(refused.field("error_info"), QStringLiteral("暂停交易"));
    EXPECT_TRUE(server_->broker().orders(kAccount).empty());
    EXPECT_EQ(order(QStringLiteral("SR409"), "1", "1", "5640", "1").status, 0);
}

TEST_F(SimBrokerServerTest, DelayedAnswerArrivesLater) {
    login(*trade_);
    // The counterpart of the short wait in RulesDelaySilenceAndRefuse: when the client waits
    // longer than the delay, it gets the normal answer.
    server_->control().setRule(1508, rule(1, [](sim::FunctionRule& r) { r.delayMs = 200; }));
    const int handle =
        trade_->send(1508, headed(1508, kAccount, kPassword, check_, {S("money_type", 1, "0")}));
    const Answer a = trade_->receive(handle, 5000);
    EXPECT_TRUE(a.arrived);
    EXPECT_EQ(a.status, 0);
}

TEST_F(SimBrokerServerTest, RefusedAndDroppedConnections) {
    login(*trade_);
    EXPECT_EQ(server_->trade().sessions().all().size(), 1u);
    server_->dropConnections(sim::Channel::Trade);
    // Dropping takes effect on the server's side a little later, so the session list is polled for
    // up to about a second before it is checked.
    for (int i = 0; i < 100 && !server_->trade().sessions().all().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(server_->trade().sessions().all().empty());

    server_->setRefuseConnections(sim::Channel::Push, true);
    BusTestClient refused;
    const bool connected = refused.connect(server_->pushPort(), QStringLiteral("x"));
    // The link is cut as soon as the bus accepts it: either the connect fails or the link
    // is down right after.
    bool down = !connected;
    for (int i = 0; i < 100 && !down; ++i) {
        down = (refused.connection().GetStatus() & k3sdk::StatusReady) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(down);
    // None is kept (a connect still trying may show one for the moment it is cut).
    bool none = false;
    for (int i = 0; i < 200 && !none; ++i) {
        none = server_->push().connections().empty();
        if (!none)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(none);

    // Lifting the refusal works on the running server, and new clients get in at once without a
    // restart.
    server_->setRefuseConnections(sim::Channel::Push, false);
    BusTestClient accepted;
    EXPECT_TRUE(accepted.connect(server_->pushPort(), QStringLiteral("y")));
}

// A client that asks for snapshots and never reads them: its unsent answers stay under the
// bus's limit, it is dropped there, and a subscriber beside it gets its quotes throughout.
TEST_F(SimBrokerServerTest, AClientThatNeverReadsIsDroppedAtTheLimitAndTheOthersAreServed) {
    auto push = pushClient();
    push->subscribe(620001, 16, codeSubscription(16, {"SR409"}, "contract_code"));
    ASSERT_TRUE(server_->control().waitForRequest(620001, 5000).has_value());

    // Asks for every configured contract in one request, so that each small question causes a
    // large answer and the unread data grows quickly.
    std::vector<std::vector<Field>> rows;
    for (const sim::SimContract& k : server_->broker().config().contracts)
        rows.push_back({S("contract_code", 64, k.code)});
    // The request is built with the bus library but sent as raw bytes, because MuteClient writes
    // to the socket without reading. The explicit length keeps zero bytes inside the message,
    // which would end a plain C string.
    auto snapshot = NewESBMessage();
    snapshot->PrepareRequest(620200);
    const QByteArray body = pack(2, rows);
    snapshot->GetItem(k3sdk::TagBody)->SetRaw(body.constData(), int(body.size()));
    int length = 0;
    const char* bytes = snapshot->GetBuffer(&length);
    // 32 framed copies in one block, so each write asks for 32 full snapshots.
    QByteArray asks;
    for (int i = 0; i < 32; ++i)
        asks += MuteClient::messageFrame(std::string(bytes, std::size_t(length)));

    // Counted before the silent client connects, so that the final comparison shows its connection
    // is really gone from the list.
    const std::size_t before = server_->push().connections().size();
    MuteClient mute(server_->pushPort(), 30000, "80001_H_MAC_9");
    ASSERT_NE(mute.welcomedMs(), 0u);
    std::atomic<bool> running{true};
    // From here to join() only EXPECT may be used. A failing ASSERT would return with the thread
    // still joinable, and destroying it in that state ends the whole test program. The check on
    // welcomedMs() can be an ASSERT because it comes before the thread starts.
    std::thread market([&] {
        while (running) {
            advance(1000);
            server_->tickMarket();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    mute.sendRepeatedly(asks, std::chrono::seconds(30));
    EXPECT_TRUE(mute.closedByServer(std::chrono::seconds(5)));
    // Taken once the server has cut the silent client. The market thread must still be running for
    // the wait that follows, which needs more than ten further pushes to arrive, so running is
    // cleared only afterwards.
    const std::size_t pushesAtDrop = push->pushes().size();
    EXPECT_TRUE(push->waitFor([&](const std::vector<Push>& p) { return p.size() > pushesAtDrop + 10; }))
        << "quotes still reach the subscriber after the drop";
    running = false;
    market.join();
    EXPECT_GT(pushesAtDrop, 0u) << "quotes reached the subscriber while the other did not read";
    // The peak covers the time before the drop, so it shows that the server cut the client without
    // first letting its unsent data pass the default limit.
    EXPECT_LE(server_->push().peakUnsentBytes(), k3sdk::ServerOptions{}.maxUnsentBytes);
    EXPECT_EQ(server_->push().connections().size(), before);
    EXPECT_TRUE(push->call(620200, pack(2, {{S("contract_code", 64, "SR409")}})).arrived);
}

} // namespace
