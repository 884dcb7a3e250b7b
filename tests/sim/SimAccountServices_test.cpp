/*
 * Checks the broker's account services, such as bank transfers, bills, history and account groups,
 * by calling them directly with a function number and a row of named strings, without a bus in
 * between. The fixture puts SimAccountServices on top of a SimBroker and gives both the same
 * hand-set clock, so a transfer made through the services shows in the broker's funds. The trading
 * date is fixed as well, which lets tests name exact dates and amounts. Most tests run one story
 * in order, where later steps rely on the state that earlier ones left.
 */
#include "SimAccountServices.h"

#include "foundation/Cl_crypt32.h"

#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <thread>

using namespace sim;

namespace {

// The day must agree with the trading date that makeConfig sets. The time is written to records in
// UTC, so a transfer made at this moment has entrust_time 013000.
constexpr qint64 kStart = 1725240600000; // 2024-09-02 01:30:00 UTC, a Monday

// Pins the trading date so that results do not depend on the day of the run. billPageLines is the
// number of bill lines in one page; 0 turns paging off and the bill comes in one plain answer.
SimConfig makeConfig(int billPageLines = 40) {
    SimConfig c = SimConfig::loadDefault();
    c.server.tradingDate = QStringLiteral("20240902");
    c.server.billPageLines = billPageLines;
    return c;
}

SimRow req(std::initializer_list<std::pair<const char*, QString>> fields) {
    SimRow row;
    for (const auto& [name, value] : fields)
        row[QString::fromLatin1(name)] = value;
    return row;
}

// Gives each test its own broker and services, so passwords, funds and bookings changed in one
// test do not reach another.
class SimAccountServicesTest : public ::testing::Test {
protected:
    explicit SimAccountServicesTest(int billPageLines = 12)
        : broker(makeConfig(billPageLines), [this] { return now; }),
          services(broker, [this] { return now; }) {}

    // Reports a function that the services do not take and goes on with an empty answer, so the
    // test fails with its number and does not dereference an empty optional. Such an answer has no
    // rows, so tests check the count before they index.
    SimAnswer call(int fn, const SimRow& request) {
        const auto answer = services.answer(fn, request);
        EXPECT_TRUE(answer) << fn;
        return answer.value_or(SimAnswer{});
    }

    // The account must exist, because the result of funds is dereferenced unchecked.
    Units enable(const char* account) { return broker.funds(QString::fromLatin1(account))->enable; }

    // Direction "1" moves money from the bank to the futures account and "2" moves it back. The
    // default passwords are those of account 80001 at bank 1, so a call for another account has to
    // pass its own.
    SimAnswer transfer(const char* direction, const char* amount, const char* fundPassword = "222222",
                       const char* bankPassword = "333333", const char* bank = "1",
                       const char* account = "80001") {
        return call(1011, req({{"fund_account", QString::fromLatin1(account)},
                               {"bank_no", QString::fromLatin1(bank)},
                               {"transfer_direction", QString::fromLatin1(direction)},
                               {"occur_balance", QString::fromLatin1(amount)},
                               {"fund_password", QString::fromLatin1(fundPassword)},
                               {"bank_password", QString::fromLatin1(bankPassword)}}));
    }

    // The clock, in milliseconds, that both lambdas read. Adding to it moves time for broker and
    // services together, without sleeping. It is declared ahead of them so that it is set before
    // their constructors can ask for the time, and broker comes before services, which refers to
    // it.
    qint64 now = kStart;
    SimBroker broker;
    SimAccountServices services;
};

// One yuan in Units. The tests below show the scale: 0.50 yuan counts as 5000 units, so a yuan is
// 10000 and the smallest payable amount, 0.01, is 100.
constexpr Units kYuan = kUnitScale;

} // namespace

// Two lists are read from the same accounts: 452 gives the banks open to transfers and 1527 those
// open to appointments, which has one more for 80001. An account without a bank gets an empty list
// and no error, while an unknown account is refused.
TEST_F(SimAccountServicesTest, BankListsFollowTheirUses) {
    const SimAnswer transfers = call(452, req({{"fund_account", "80001"}}));
    ASSERT_TRUE(transfers.status.ok());
    ASSERT_EQ(transfers.rows.size(), 1u);
    EXPECT_EQ(transfers.rows[0]["bank_no"], "1");
    EXPECT_EQ(transfers.rows[0]["bank_account"], "6222020200001234567");
    EXPECT_EQ(transfers.rows[0]["bank_name"], QStringLiteral("工商银行"));

    const SimAnswer appointment = call(1527, req({{"fund_account", "80001"}}));
    ASSERT_EQ(appointment.rows.size(), 2u);
    EXPECT_EQ(appointment.rows[1]["bank_name"], QStringLiteral("农业银行"));

    EXPECT_TRUE(call(452, req({{"fund_account", "80003"}})).rows.empty());
    EXPECT_EQ(call(452, req({{"fund_account", "99999"}})).status.errorNo, int(SimError::NoSuchAccount));
}

TEST_F(SimAccountServicesTest, TransfersMoveTheFundsAndAreRecorded) {
    const Units before = enable("80001");
    const SimAnswer in = transfer("1", "20000.00");
    ASSERT_TRUE(in.status.ok()) << in.status.errorInfo.toStdString();
    EXPECT_EQ(enable("80001"), before + 20000 * kYuan);
    // Rights must grow by the deposit alone. Holding profit and fees also separate today's rights
    // from the previous day's, so they are put on the expected side: rights - preRights = deposit
    // + holdProfit - fees.
    EXPECT_EQ(broker.funds("80001")->rights - broker.funds("80001")->preRights,
              20000 * kYuan + broker.funds("80001")->holdProfit - broker.funds("80001")->fees);

    ASSERT_TRUE(transfer("2", "5000.50").status.ok());
    // The amount 5000.50 is written in two parts: 5000 whole yuan, then the half yuan as 5000
    // units.
    EXPECT_EQ(enable("80001"), before + 20000 * kYuan - 5000 * kYuan - 5000);

    const SimAnswer records = call(1012, req({{"fund_account", "80001"}, {"request_num", "500"}}));
    ASSERT_TRUE(records.status.ok());
    ASSERT_EQ(records.rows.size(), 2u);
    EXPECT_EQ(records.rows[0]["trans_name"], QStringLiteral("银行转期货"));
    EXPECT_EQ(records.rows[0]["occur_balance"], "20000.00");
    EXPECT_EQ(records.rows[0]["entrust_name"], QStringLiteral("成功"));
    EXPECT_EQ(records.rows[0]["entrust_time"], "013000");
    EXPECT_EQ(records.rows[0]["bank_name"], QStringLiteral("工商银行"));
    EXPECT_EQ(records.rows[1]["trans_name"], QStringLiteral("期货转银行"));
    EXPECT_EQ(records.rows[1]["occur_balance"], "5000.50");
    // position_str is compared as text, so it has to be written in a form whose text order is the
    // order of the records.
    EXPECT_LT(records.rows[0]["position_str"], records.rows[1]["position_str"]);

    // The bank's balance moved the other way: 500000 - 20000 + 5000.50.
    const SimAnswer balance =
        call(1013, req({{"fund_account", "80001"}, {"bank_no", "1"}, {"bank_password", "333333"}}));
    ASSERT_TRUE(balance.status.ok());
    EXPECT_EQ(balance.rows[0]["occur_balance"], "485000.50");
    // The balance query leaves a record of its own, which makes three with the two transfers. The
    // balance it found stands in that record's cancel_info.
    const SimAnswer after = call(1012, req({{"fund_account", "80001"}}));
    ASSERT_EQ(after.rows.size(), 3u);
    EXPECT_EQ(after.rows[2]["trans_name"], QStringLiteral("查询银行余额"));
    EXPECT_TRUE(after.rows[2]["cancel_info"].contains("485000.50"));
}

TEST_F(SimAccountServicesTest, RefusedTransfersChangeNothing) {
    const Units fetch = broker.funds("80001")->fetch;
    // 100 units are 0.01 yuan, so this is the smallest payable amount above what may be withdrawn.
    const QString tooMuch = formatUnits(fetch + 100, 2);
    // Each case spoils one thing in an otherwise acceptable transfer, so the expected error can
    // have one cause. The limits are tried closely: 500000.01 is one hundredth above the bank's
    // 500000, and 1.001 has one decimal too many.
    struct Case {
        const char* direction;
        QString amount;
        const char* fundPassword;
        const char* bankPassword;
        const char* bank;
        SimError expected;
    } cases[] = {
        {"1", "100", "222222", "999999", "1", SimError::WrongBankPassword},
        {"2", "100", "111111", "333333", "1", SimError::WrongFundPassword},
        {"1", "100", "222222", "333333", "3", SimError::UnknownBank}, // appointments only
        {"1", "100", "222222", "333333", "7", SimError::UnknownBank},
        {"2", tooMuch, "222222", "333333", "1", SimError::TransferExceedsFetch},
        {"1", "500000.01", "222222", "333333", "1", SimError::BankBalanceShort},
        {"1", "0", "222222", "333333", "1", SimError::BadTransferAmount},
        {"1", "-5", "222222", "333333", "1", SimError::BadTransferAmount},
        {"1", "1.001", "222222", "333333", "1", SimError::BadTransferAmount},
        {"1", "abc", "222222", "333333", "1", SimError::BadTransferAmount},
        {"4", "100", "222222", "333333", "1", SimError::BadTransferKind},
    };
    for (const Case& c : cases) {
        // Held in a variable because transfer takes a plain pointer, which has to stay valid until
        // the call and the message below are done.
        const QByteArray amount = c.amount.toLatin1();
        const SimAnswer a = transfer(c.direction, amount.constData(), c.fundPassword, c.bankPassword, c.bank);
        EXPECT_EQ(a.status.errorNo, int(c.expected)) << c.direction << " " << amount.constData();
        EXPECT_FALSE(a.status.errorInfo.isEmpty());
    }
    // After all the refusals the withdrawable funds are as before and no record was written, so a
    // refused transfer leaves no trace in the list either.
    EXPECT_EQ(broker.funds("80001")->fetch, fetch);
    EXPECT_TRUE(call(1012, req({{"fund_account", "80001"}})).rows.empty());
    // Exactly the withdrawable funds may go.
    EXPECT_TRUE(transfer("2", formatUnits(fetch - fetch % 100, 2).toLatin1().constData()).status.ok());
}

// Account 80002 has to keep 10000.00 back, so it can withdraw fetch less that floor. One hundredth
// more is refused and the exact rest goes through, which fixes the limit from both sides.
TEST_F(SimAccountServicesTest, FloorFundIsKeptBack) {
    EXPECT_EQ(call(1534, req({{"fund_account", "80002"}})).rows.at(0)["bk_lower_limit_out"], "10000.00");
    const Units fetch = broker.funds("80002")->fetch;
    const QByteArray over = formatUnits(fetch - 10000 * kYuan + 100, 2).toLatin1();
    const QByteArray exact = formatUnits(fetch - 10000 * kYuan, 2).toLatin1();
    EXPECT_EQ(transfer("2", over.constData(), "654321", "888888", "2", "80002").status.errorNo,
              int(SimError::TransferExceedsFetch));
    EXPECT_TRUE(transfer("2", exact.constData(), "654321", "888888", "2", "80002").status.ok());
}

TEST_F(SimAccountServicesTest, TransferRecordsComeInPagesOf500) {
    // Balance queries are a cheap way to fill the list, because each one adds a record and moves
    // no money.
    const SimRow query = req({{"fund_account", "80001"}, {"bank_no", "1"}, {"bank_password", "333333"}});
    for (int i = 0; i < 501; ++i)
        ASSERT_TRUE(services.banking().bankBalance(query).status.ok());
    const SimAnswer first = call(1012, req({{"fund_account", "80001"}, {"request_num", "500"}}));
    ASSERT_EQ(first.rows.size(), 500u);
    // The last position_str of a page is the cursor for the next, which begins after that record.
    // Of 501 records the first page takes 500 and the second has just number 501.
    const SimAnswer second = call(1012, req({{"fund_account", "80001"},
                                             {"request_num", "500"},
                                             {"position_str", first.rows.back()["position_str"]}}));
    ASSERT_EQ(second.rows.size(), 1u);
    EXPECT_EQ(second.rows[0]["entrust_no"], "501");
}

// password_type "1" changes the fund password, the one that 1056 checks and that transfers out ask
// for. It is separate from the trading password, which is type "2".
TEST_F(SimAccountServicesTest, FundPasswordCheck) {
    EXPECT_TRUE(call(1056, req({{"fund_account", "80001"}, {"fund_password", "222222"}})).status.ok());
    EXPECT_EQ(call(1056, req({{"fund_account", "80001"}, {"fund_password", "111111"}})).status.errorNo,
              int(SimError::WrongFundPassword));
    // A changed fund password is the one checked from then on.
    ASSERT_TRUE(call(201, req({{"fund_account", "80001"},
                               {"password_type", "1"},
                               {"password", "222222"},
                               {"new_password", "246810"}}))
                    .status.ok());
    EXPECT_TRUE(call(1056, req({{"fund_account", "80001"}, {"fund_password", "246810"}})).status.ok());
}

TEST_F(SimAccountServicesTest, ChangedTradingPasswordIsTheNextLoginsPassword) {
    ASSERT_TRUE(call(201, req({{"fund_account", "80001"},
                               {"password_type", "2"},
                               {"password", "111111"},
                               {"new_password", "135790"}}))
                    .status.ok());
    // The broker's own login is asked here, so the change made through the services must have
    // reached the state the two share. The old password then fails for login, and also as the
    // proof needed for another change.
    EXPECT_EQ(broker.login("1", "80001", "111111").status.errorNo, int(SimError::LoginPasswordWrong));
    EXPECT_TRUE(broker.login("1", "80001", "135790").status.ok());
    EXPECT_EQ(call(201, req({{"fund_account", "80001"},
                             {"password_type", "2"},
                             {"password", "111111"},
                             {"new_password", "1"}}))
                  .status.errorNo,
              int(SimError::WrongPassword));
}

namespace {

// Reads a bill as the client does: pages while the answer carries l_customer_id, then
// the plain rows, each followed by a line break.
QString readBill(SimAccountServices& services, const char* account, const QString& begin, const QString& end,
                 int* requests = nullptr) {
    // Frames count from 0: starting at -1 makes the first request ask for 0, and after a page that
    // reports frame 0 the next asks for 1. Page texts are joined as they are because they bring
    // their own line breaks; the rows of the last, plain answer get theirs here.
    QString text;
    QString frame = QStringLiteral("-1");
    // The bound stops a bill whose pages do not end after 99 requests, and the test then fails
    // instead of hanging.
    for (int n = 1; n < 100; ++n) {
        const SimAnswer a = *services.answer(1521, req({{"fund_account", QString::fromLatin1(account)},
                                                        {"begin_date", begin},
                                                        {"end_date", end},
                                                        {"total_type", "0"},
                                                        {"vc_frame", QString::number(frame.toInt() + 1)}}));
        EXPECT_TRUE(a.status.ok()) << a.status.errorInfo.toStdString();
        // Counts the plain answer that ends the bill as well as the pages before it.
        if (requests)
            *requests = n;
        if (!a.rows.empty() && a.rows[0].contains("l_customer_id")) {
            text += a.rows[0]["check_tab_data"];
            frame = a.rows[0]["vc_frame"];
            continue;
        }
        for (const SimRow& row : a.rows)
            text += row["check_tab_data"] + QStringLiteral("\r\n");
        return text;
    }
    ADD_FAILURE() << "bill never ended";
    return text;
}

} // namespace

// Compares the paged text with the bill's full list of lines, so a line lost, doubled or joined at
// a page border is found. The deals and the closing balance are then looked up to tie the bill to
// the history it is made from.
TEST_F(SimAccountServicesTest, DayBillPagedAndWrittenFromTheTrading) {
    const auto day = services.history().day("80001", "20240830");
    ASSERT_TRUE(day);
    ASSERT_FALSE(day->deals.empty());
    int requests = 0;
    const QString text = readBill(services, "80001", "20240830", "20240830", &requests);
    const QStringList lines = *services.bills().lines("80001", "20240830", "20240830", false);
    EXPECT_EQ(text, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // Rounds up to whole pages of 12 lines: 30 lines give 41 / 12 = 3 requests, and 24 lines give
    // 35 / 12 = 2, with no empty request after a full last page.
    EXPECT_EQ(requests, int(lines.size() + 11) / 12);
    // More than two requests means at least 25 lines, so the frame number has been carried on from
    // one page to the next and not just returned once.
    EXPECT_GT(requests, 2);
    EXPECT_TRUE(text.contains(QStringLiteral("交易结算单(日报)")));
    EXPECT_TRUE(text.contains(QStringLiteral("C80001")));
    for (const SimDeal& deal : day->deals)
        EXPECT_TRUE(text.contains(deal.businessNo)) << deal.businessNo.toStdString();
    EXPECT_TRUE(text.contains(money(day->closingBalance)));
}

// The same fixture with a page size of 0, which has to be given to the constructor because the
// broker takes its configuration there.
class SimAccountServicesPlainBillTest : public SimAccountServicesTest {
protected:
    SimAccountServicesPlainBillTest() : SimAccountServicesTest(0) {}
};

// With paging off the first answer is already the plain one, so the reader stops after one
// request. The span of several dates gives the monthly heading, where the single date above gave
// the daily one.
TEST_F(SimAccountServicesPlainBillTest, MonthBillInOnePlainAnswer) {
    int requests = 0;
    const QString text = readBill(services, "80001", "20240801", "20240831", &requests);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("交易结算单(月报)")));
    // A deal is recognised by its date followed by four spaces, the padding of the date column, so
    // a date that merely occurs elsewhere in the text is less likely to match.
    for (const SimHistoryDay& day : services.history().days("80001", "20240801", "20240831"))
        for (const SimDeal& deal : day.deals)
            EXPECT_TRUE(text.contains(deal.initDate + QString(4, u' ')));
    EXPECT_TRUE(text.contains(QStringLiteral("银行转期货"))) << "the seeded deposit";
}

// The bill for the current trading date has to include what happened a moment ago, although the
// day has not been recorded in the history yet.
TEST_F(SimAccountServicesTest, TodaysBillShowsTodaysTransfer) {
    ASSERT_TRUE(transfer("1", "1234.00").status.ok());
    const QString text = readBill(services, "80001", "20240902", "20240902");
    EXPECT_TRUE(text.contains("1234.00"));
}

// The two refusals differ: 20240901 is a well-formed date, a Sunday without trading, so there is
// no bill, whereas 2024091 has seven digits and is not a date at all.
TEST_F(SimAccountServicesTest, BillOfADayWithoutTradingIsRefused) {
    EXPECT_EQ(
        call(1521, req({{"fund_account", "80001"}, {"begin_date", "20240901"}, {"end_date", "20240901"}}))
            .status.errorNo,
        int(SimError::NoSuchBill));
    EXPECT_EQ(
        call(1521, req({{"fund_account", "80001"}, {"begin_date", "2024091"}, {"end_date", "20240901"}}))
            .status.errorNo,
        int(SimError::BadDate));
}

// The login answer tells whether a bill still waits for confirmation: "1" before and "0" after.
// The second confirmation is an error, recognised by its text.
TEST_F(SimAccountServicesTest, BillConfirmationOnceThenAlreadyConfirmed) {
    EXPECT_EQ(broker.login("1", "80002", "123456").tabConfirmFlag, "1");
    EXPECT_TRUE(call(1008, req({{"fund_account", "80002"}})).status.ok());
    EXPECT_EQ(broker.login("1", "80002", "123456").tabConfirmFlag, "0");
    const SimAnswer again = call(1008, req({{"fund_account", "80002"}}));
    EXPECT_FALSE(again.status.ok());
    EXPECT_TRUE(again.status.errorInfo.contains(QStringLiteral("帐单已经确认")));
}

// Takes two bookings through their whole life. treat_status goes from "0", not yet due, to "1",
// drawable, and ends as "2" when drawn or "3" when cancelled; neither end state can be left again.
TEST_F(SimAccountServicesTest, AppointmentBookedListedDrawnAndCancelled) {
    auto book = [&](const char* bank, const char* drawType, const char* date, const char* valid,
                    const char* amount = "3000") {
        return call(1051, req({{"fund_account", "80001"},
                               {"bank_no", QString::fromLatin1(bank)},
                               {"draw_type", QString::fromLatin1(drawType)},
                               {"precont_date", QString::fromLatin1(date)},
                               {"valid_date", QString::fromLatin1(valid)},
                               {"max_balance", QString::fromLatin1(amount)},
                               {"remark", QStringLiteral("测试")}}));
    };
    // Refused bookings.
    EXPECT_EQ(book("3", "0", "20240830", "20240930").status.errorNo, int(SimError::BadAppointment));
    // The last valid date lies before the date of the appointment. The case above it is refused
    // because its date, 20240830, lies before the current trading day.
    EXPECT_EQ(book("3", "0", "20240905", "20240904").status.errorNo, int(SimError::BadAppointment));
    // Draw type "3" goes through a transfer and so needs a bank open to transfers, while type "0"
    // is accepted for the same bank a few lines further down.
    EXPECT_EQ(book("3", "3", "20240902", "20240930").status.errorNo, int(SimError::UnknownBank))
        << "bank 3 takes appointments but not transfers";
    EXPECT_EQ(book("3", "0", "20240902", "20240930", "0").status.errorNo, int(SimError::BadTransferAmount));

    // Two bookings that differ in when they fall due: the first can be drawn now, the second in
    // three days. The steps below tell them apart by their serial numbers.
    const SimAnswer today = book("3", "0", "20240902", "20240902");
    const SimAnswer later = book("1", "3", "20240905", "20241005");
    ASSERT_TRUE(today.status.ok());
    ASSERT_TRUE(later.status.ok());
    const QString todayNo = today.rows[0]["serial_no"];
    const QString laterNo = later.rows[0]["serial_no"];

    // The dates select by the day of booking. The second appointment is for 20240905 and is still
    // listed, because it was booked on 20240902.
    auto list = [&] {
        return call(1525,
                    req({{"fund_account", "80001"}, {"begin_date", "20240902"}, {"end_date", "20240902"}}));
    };
    SimAnswer listed = list();
    ASSERT_EQ(listed.rows.size(), 2u);
    EXPECT_EQ(listed.rows[0]["serial_no"], todayNo);
    EXPECT_EQ(listed.rows[0]["treat_status"], "1") << "due today: drawable";
    EXPECT_EQ(listed.rows[0]["curr_date"], "20240902");
    EXPECT_EQ(listed.rows[0]["max_balance"], "3000.00");
    EXPECT_EQ(listed.rows[0]["draw_type_name"], QStringLiteral("手工转账"));
    EXPECT_EQ(listed.rows[1]["treat_status"], "0") << "not yet due";
    EXPECT_EQ(listed.rows[1]["bank_no"], "1");

    // The amount to draw is sent as a negative number: "-3000" takes 3000 yuan out of the account.
    auto draw = [&](const QString& serial, const char* amount, const char* password = "222222") {
        return call(1052, req({{"fund_account", "80001"},
                               {"fund_password", QString::fromLatin1(password)},
                               {"serial_no", serial},
                               {"occur_balance", QString::fromLatin1(amount)},
                               {"occur_date", "20240902"}}));
    };
    // Four refusals, each for a different reason: not yet due, wrong fund password, 0.01 more than
    // was booked, and an unknown serial number. None may use up the booking, since the full 3000
    // is drawn right after.
    EXPECT_EQ(draw(laterNo, "-100").status.errorNo, int(SimError::AppointmentNotDrawable));
    EXPECT_EQ(draw(todayNo, "-100", "000000").status.errorNo, int(SimError::WrongFundPassword));
    EXPECT_EQ(draw(todayNo, "-3000.01").status.errorNo, int(SimError::DrawExceedsBooked));
    EXPECT_EQ(draw(QStringLiteral("999"), "-100").status.errorNo, int(SimError::NoSuchAppointment));

    const Units before = enable("80001");
    ASSERT_TRUE(draw(todayNo, "-3000").status.ok());
    // The draw lowers the available funds by the booked sum and appears among the transfer records
    // under a name of its own.
    EXPECT_EQ(enable("80001"), before - 3000 * kYuan);
    EXPECT_EQ(services.appointments().status("80001", todayNo.toInt()), "2");
    const SimAnswer records = call(1012, req({{"fund_account", "80001"}}));
    ASSERT_EQ(records.rows.size(), 1u);
    EXPECT_EQ(records.rows[0]["trans_name"], QStringLiteral("预约取款"));
    EXPECT_EQ(draw(todayNo, "-1").status.errorNo, int(SimError::AppointmentNotDrawable)) << "drawn once";

    auto cancel = [&](const QString& serial) {
        return call(1053,
                    req({{"fund_account", "80001"}, {"serial_no", serial}, {"occur_date", "20240902"}}));
    };
    // A drawn booking can no longer be cancelled, and one not yet due can be cancelled once.
    EXPECT_EQ(cancel(todayNo).status.errorNo, int(SimError::AppointmentNotCancellable));
    ASSERT_TRUE(cancel(laterNo).status.ok());
    EXPECT_EQ(cancel(laterNo).status.errorNo, int(SimError::AppointmentNotCancellable));
    listed = list();
    EXPECT_EQ(listed.rows[0]["treat_status"], "2");
    EXPECT_EQ(listed.rows[0]["execute_date"], "20240902");
    EXPECT_EQ(listed.rows[1]["treat_status"], "3");
    EXPECT_EQ(cancel(todayNo).status.errorNo, int(SimError::AppointmentNotCancellable));
    // Another account sees none of them and cannot touch them.
    EXPECT_TRUE(
        call(1525, req({{"fund_account", "80002"}, {"begin_date", "20240902"}, {"end_date", "20240902"}}))
            .rows.empty());
}

// Walks orders (1505) and deals (1507) four rows at a time and compares the total with the history
// itself. Together with the checks on order and repeats, this shows that no row is skipped or
// doubled at a page border.
TEST_F(SimAccountServicesTest, HistoryPagesChainOverTheDateRange) {
    for (int fn : {1505, 1507}) {
        std::vector<SimRow> all;
        std::set<QString> seen;
        // The start value is above any date, so as text it sorts ahead of all rows in a list that
        // runs from newest to oldest.
        QString cursor = QStringLiteral("99999999");
        for (int pages = 0; pages < 100; ++pages) {
            const SimAnswer a = call(fn, req({{"fund_account", "80001"},
                                              {"begin_date", "20240827"},
                                              {"end_date", "20240830"},
                                              {"request_num", "4"},
                                              {"position_str", cursor}}));
            ASSERT_TRUE(a.status.ok());
            for (const SimRow& row : a.rows) {
                EXPECT_TRUE(seen.insert(row["position_str"]).second) << "no row twice";
                EXPECT_GE(row["init_date"], "20240827");
                EXPECT_LE(row["init_date"], "20240830");
                if (!all.empty()) {
                    EXPECT_LT(row["position_str"], all.back()["position_str"]) << "newest first";
                }
                all.push_back(row);
            }
            // A short page ends the walk. If the total is a multiple of 4, one more request is
            // made and comes back empty, which ends it too.
            if (a.rows.size() < 4)
                break;
            cursor = a.rows.back()["position_str"];
        }
        std::size_t expected = 0;
        for (const SimHistoryDay& day : services.history().days("80001", "20240827", "20240830"))
            expected += fn == 1505 ? day.orders.size() : day.deals.size();
        EXPECT_EQ(all.size(), expected) << fn;
        // More than 8 rows means at least three pages of four, so the cursor has been passed on at
        // least twice.
        EXPECT_GT(expected, 8u);
    }
    const SimAnswer first = call(1505, req({{"fund_account", "80001"},
                                            {"begin_date", "20240826"},
                                            {"end_date", "20240830"},
                                            {"request_num", "50"},
                                            {"position_str", "99999999"}}));
    ASSERT_FALSE(first.rows.empty());
    const SimRow& o = first.rows[0];
    // Checks that the columns are present, whatever their values, because a missing name would
    // otherwise read as an empty value.
    for (const char* name :
         {"init_date", "entrust_time", "entrust_no", "contract_code", "entrust_bs", "futures_direction",
          "futu_entrust_price", "entrust_amount", "business_amount", "business_balance", "amount_per_hand",
          "status_name", "hedge_type", "futures_account", "position_str"})
        EXPECT_TRUE(o.contains(QString::fromLatin1(name))) << name;
    EXPECT_EQ(
        call(1505, req({{"fund_account", "80001"}, {"begin_date", "20240830"}, {"end_date", "20240826"}}))
            .status.errorNo,
        int(SimError::BadDate));
}

TEST_F(SimAccountServicesTest, HistoryIsTheSameOnEveryStartAndEndsInTheOpeningBalance) {
    // A second history made from the same configuration and date, sharing nothing with the first
    // but its input. Equal deals therefore show that the generated past does not vary from one
    // start to the next.
    const SimHistory again(broker.config(), QStringLiteral("20240902"));
    const auto days = services.history().days("80001", "20240101", "20240901");
    // The range asked for spans eight months, but the history holds the five weekdays before the
    // trading date, Monday 20240826 to Friday 20240830.
    ASSERT_EQ(days.size(), 5u);
    EXPECT_EQ(days.front().date, "20240826");
    EXPECT_EQ(days.back().date, "20240830") << "weekends skipped";
    // The generated past has to lead into the live account: the last closing balance is the
    // broker's previous-day rights, and each day opens with the closing balance of the day before.
    EXPECT_EQ(days.back().closingBalance, broker.funds("80001")->preRights);
    for (std::size_t i = 1; i < days.size(); ++i)
        EXPECT_EQ(days[i].openingBalance, days[i - 1].closingBalance);
    const auto repeated = again.days("80001", "20240101", "20240901");
    ASSERT_EQ(repeated.size(), days.size());
    for (std::size_t i = 0; i < days.size(); ++i) {
        // The sizes are asserted before the prices are compared, so the inner loop cannot run past
        // the shorter list.
        ASSERT_EQ(repeated[i].deals.size(), days[i].deals.size());
        for (std::size_t j = 0; j < days[i].deals.size(); ++j)
            EXPECT_EQ(repeated[i].deals[j].price, days[i].deals[j].price);
    }
    const SimAnswer transfers =
        call(418, req({{"fund_account", "80001"}, {"start_date", "20240801"}, {"end_date", "20240901"}}));
    ASSERT_EQ(transfers.rows.size(), 1u);
    EXPECT_EQ(transfers.rows[0]["init_date"], "20240826");
    EXPECT_EQ(transfers.rows[0]["money_name"], QStringLiteral("人民币"));
}

// A member may be added after its own password has been checked, and by the owner of the group.
// The steps go through the refusals on that path, then through adding, listing and removing one
// member.
TEST_F(SimAccountServicesTest, AgentGroupCreatedMemberCheckedAddedAndRemoved) {
    auto group = [&] { return call(1017, req({{"fund_account", "80001"}})); };
    SimAnswer g = group();
    ASSERT_TRUE(g.status.ok());
    EXPECT_TRUE(g.rows.empty()) << "no group yet";

    // combine_no "0" asks for a new group, whose number comes back in the answer. An owner can
    // have one group, so the same request is refused the second time.
    const SimAnswer created = call(1063, req({{"fund_account", "80001"},
                                              {"combine_no", "0"},
                                              {"combine_name", "80001"},
                                              {"combine_status", "0"},
                                              {"action_in", "1"}}));
    ASSERT_TRUE(created.status.ok());
    const QString no = created.rows[0]["combine_no"];
    EXPECT_EQ(
        call(1063, req({{"fund_account", "80001"}, {"combine_no", "0"}, {"action_in", "1"}})).status.errorNo,
        int(SimError::GroupExists));
    g = group();
    ASSERT_EQ(g.rows.size(), 1u);
    EXPECT_EQ(g.rows[0]["credited_type"], "1");
    EXPECT_EQ(g.rows[0]["combine_no"], no);

    // The password is sent twice, as plain text and scrambled by EncodeText. Both have to be
    // right, so a correct plain password with a different scrambled one fails.
    auto check = [&](const char* member, const char* password, const QString& scrambled) {
        return call(1058, req({{"fund_account", QString::fromLatin1(member)},
                               {"password", QString::fromLatin1(password)},
                               {"combine_password", scrambled},
                               {"combine_no", no}}));
    };
    auto add = [&](const char* member) {
        return call(1064, req({{"fund_account", "80001"},
                               {"combine_no", no},
                               {"fund_account_proxy", QString::fromLatin1(member)},
                               {"remark", QStringLiteral("客户增加")}}));
    };
    // Adding is tried before a check and again after two failed ones. A failed check must not
    // count as done, so both attempts get the same refusal.
    EXPECT_EQ(add("80003").status.errorNo, int(SimError::MemberNotChecked));
    EXPECT_EQ(check("80003", "123456", EncodeText("123456")).status.errorNo, int(SimError::WrongPassword));
    EXPECT_EQ(check("80003", "000000", EncodeText("000001")).status.errorNo, int(SimError::WrongPassword))
        << "the scrambled copy must agree";
    EXPECT_EQ(add("80003").status.errorNo, int(SimError::MemberNotChecked));
    ASSERT_TRUE(check("80003", "000000", EncodeText("000000")).status.ok());
    ASSERT_TRUE(add("80003").status.ok());
    EXPECT_EQ(add("80003").status.errorNo, int(SimError::MemberExists));

    // The owner comes first, with credited_type "1", and members follow with "2".
    g = group();
    ASSERT_EQ(g.rows.size(), 2u);
    EXPECT_EQ(g.rows[1]["credited_type"], "2");
    EXPECT_EQ(g.rows[1]["fund_account"], "80003");
    EXPECT_EQ(g.rows[1]["client_name"], QStringLiteral("王五"));

    // Another owner cannot change this group.
    EXPECT_EQ(
        call(1065, req({{"fund_account", "80002"}, {"combine_no", no}, {"fund_account_proxy", "80003"}}))
            .status.errorNo,
        int(SimError::NoSuchGroup));
    auto remove = [&](const char* member) {
        return call(1065, req({{"fund_account", "80001"},
                               {"combine_no", no},
                               {"fund_account_proxy", QString::fromLatin1(member)}}));
    };
    // The owner cannot be taken out of the group, so after the only member is removed the group
    // still exists with one row.
    EXPECT_EQ(remove("80001").status.errorNo, int(SimError::CannotRemoveOwner));
    ASSERT_TRUE(remove("80003").status.ok());
    EXPECT_EQ(remove("80003").status.errorNo, int(SimError::NoSuchMember));
    EXPECT_EQ(group().rows.size(), 1u);
}

TEST_F(SimAccountServicesTest, MemberCheckLocksAfterRepeatedWrongPasswords) {
    const int max = broker.config().server.maxPasswordFailures;
    // Runs one time fewer than the limit. With a limit of 3, two wrong passwords are answered as
    // wrong and the third, sent below, already reports the lock.
    for (int i = 1; i < max; ++i)
        EXPECT_EQ(call(1058, req({{"fund_account", "80003"}, {"password", "x"}, {"combine_no", "1"}}))
                      .status.errorNo,
                  int(SimError::WrongPassword));
    EXPECT_EQ(
        call(1058, req({{"fund_account", "80003"}, {"password", "x"}, {"combine_no", "1"}})).status.errorNo,
        int(SimError::AccountLocked));
    // While the lock lasts even the right password is refused, with the same error.
    EXPECT_EQ(call(1058, req({{"fund_account", "80003"}, {"password", "000000"}, {"combine_no", "1"}}))
                  .status.errorNo,
              int(SimError::AccountLocked));
    // Sets the clock one millisecond past the end of the lock; no real time has to pass.
    now += qint64(broker.config().server.lockoutSeconds) * 1000 + 1;
    EXPECT_TRUE(call(1058, req({{"fund_account", "80003"}, {"password", "000000"}, {"combine_no", "1"}}))
                    .status.ok());
}

// This group comes from the configuration, so it is there without a call to 1063. The accounts in
// it are looked for from row 1 on.
TEST_F(SimAccountServicesTest, ConfiguredGroupIsListedWithItsMembers) {
    const SimAnswer g = call(1017, req({{"fund_account", "80002"}}));
    ASSERT_EQ(g.rows.size(), 3u);
    EXPECT_EQ(g.rows[0]["combine_no"], "1");
    EXPECT_EQ(g.rows[1]["fund_account"], "80002");
    EXPECT_EQ(g.rows[2]["fund_account"], "80003");
}

TEST_F(SimAccountServicesTest, MonitoringCentreKeyDecodesWithTheClientsScrambler) {
    const SimAnswer a = call(1532, req({{"fund_account", "80001"}}));
    ASSERT_TRUE(a.status.ok());
    ASSERT_EQ(a.rows.size(), 1u);
    EXPECT_EQ(a.rows[0]["company_id"], "0001");
    // The two low bits of key_id are shifted away and not checked, so values from 28 to 31 would
    // pass.
    EXPECT_EQ(a.rows[0]["key_id"].toInt() >> 2, 7);
    // Blanks around the key are stripped first, since they are not part of the scrambled text.
    EXPECT_EQ(DecodeText(a.rows[0]["cfmmc_key"].trimmed()), "SIMCFMMCKEY0123456789");
}

// Needs a broker of its own, because the company has to be absent from the configuration before
// the broker is built.
TEST(SimAccountServicesNoCfmmcTest, KeyNotOfferedWithoutACompany) {
    SimConfig c = makeConfig();
    c.cfmmc = {};
    SimBroker broker(c);
    SimAccountServices services(broker);
    EXPECT_EQ(services.answer(1532, req({{"fund_account", "80001"}}))->status.errorNo,
              int(SimError::NoCfmmcKey));
}

// The phrase is read back after each change. The refused one, 26 characters long, must leave the
// earlier phrase in place and not store a shortened copy.
TEST_F(SimAccountServicesTest, ReservedPhraseSetAndRead) {
    EXPECT_EQ(call(1535, req({{"fund_account", "80001"}})).rows.at(0)["remark"],
              QStringLiteral("模拟预留信息"));
    ASSERT_TRUE(
        call(1057, req({{"fund_account", "80001"}, {"remark", QStringLiteral("新的预留信息")}})).status.ok());
    EXPECT_EQ(call(1535, req({{"fund_account", "80001"}})).rows.at(0)["remark"],
              QStringLiteral("新的预留信息"));
    EXPECT_EQ(
        call(1057, req({{"fund_account", "80001"}, {"remark", QString(26, QChar(0x4E2D))}})).status.errorNo,
        int(SimError::PhraseTooLong));
    EXPECT_EQ(call(1535, req({{"fund_account", "80001"}})).rows.at(0)["remark"],
              QStringLiteral("新的预留信息"));
}

// A function outside this class gives an empty optional and not a refusal, so the caller can tell
// "not mine" from "asked and refused".
TEST_F(SimAccountServicesTest, TradingFunctionsAreNotAccountServices) {
    EXPECT_FALSE(services.answer(1004, {}));
    EXPECT_FALSE(services.answer(200, {}));
}

TEST_F(SimAccountServicesTest, RecordedTradingDayJoinsTheHistory) {
    // The order has to be filled at once; the check on the broker's deals two lines down makes
    // sure of it, as the recorded day would otherwise have no deal to compare.
    const SimPlaceResult placed = broker.placeOrder({"80001", {}, "SR409", "1", "1", "6360", "1", "0"});
    ASSERT_TRUE(placed.status.ok());
    ASSERT_FALSE(broker.deals("80001").empty());
    ASSERT_TRUE(transfer("1", "100").status.ok());
    // Copies the day's orders, deals and transfers into the history. Before this call 20240902
    // exists only as the broker's live day.
    services.recordTradingDay();
    const auto day = services.history().day("80001", "20240902");
    ASSERT_TRUE(day);
    EXPECT_EQ(day->orders.size(), 1u);
    EXPECT_EQ(day->deals.size(), broker.deals("80001").size());
    EXPECT_EQ(day->deposits, 100 * kYuan);
    const SimAnswer orders = call(1505, req({{"fund_account", "80001"},
                                             {"begin_date", "20240902"},
                                             {"end_date", "20240902"},
                                             {"request_num", "50"}}));
    ASSERT_EQ(orders.rows.size(), 1u);
    EXPECT_EQ(orders.rows[0]["entrust_no"], QString::number(placed.entrustNo));
    EXPECT_EQ(orders.rows[0]["contract_code"], "SR409");
    // The day's bill is not doubled by the recorded copy.
    const QString bill = readBill(services, "80001", "20240902", "20240902");
    // The day is now known twice, live and as a recorded copy, and the deal number must still
    // occur once in the bill.
    EXPECT_EQ(bill.count(broker.deals("80001")[0].businessNo), 1);
}

// Four threads try five transfers each, 20 in all, of a size that fits ten times. If checking the
// funds and taking them were two separate steps, two threads could both pass the check and more
// than ten would succeed.
TEST_F(SimAccountServicesTest, ConcurrentTransfersOutNeverTakeMoreThanWithdrawable) {
    const Units fetch = broker.funds("80001")->fetch;
    // Rounds a tenth down to a whole 0.01 yuan: 1000050 units give 100005, then 100000. At most
    // 999 units remain after ten transfers, far less than one more needs, so the eleventh has to
    // fail.
    const Units each = (fetch / 10 / 100) * 100; // ten of these fit, the rest must be refused
    const QByteArray amount = formatUnits(each, 2).toLatin1();
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5; ++i)
                if (services
                        .answer(1011, req({{"fund_account", "80001"},
                                           {"bank_no", "1"},
                                           {"transfer_direction", "2"},
                                           {"occur_balance", QString::fromLatin1(amount)},
                                           {"fund_password", "222222"}}))
                        ->status.ok())
                    ++accepted;
        });
    // All threads are joined before the counter, the funds and the records are read.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(accepted.load(), 10);
    // Three views have to agree: the accepted answers, the money that left and the records
    // written.
    EXPECT_EQ(broker.funds("80001")->fetch, fetch - 10 * each);
    EXPECT_EQ(call(1012, req({{"fund_account", "80001"}})).rows.size(), 10u);
}
