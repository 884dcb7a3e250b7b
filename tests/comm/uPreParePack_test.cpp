/*
 * Pins the requests that TPreParePack builds, column by column, against a golden table. A Case
 * pairs a builder call with the columns it should produce, and Fixture supplies the session and
 * parameter records, with padded texts, leading zeros and differing numbers that make trimming and
 * mixed-up fields visible. The main test runs a builder into one or two packers, parses the
 * packets again with readBack and compares them by position. Further tests fix exact bytes, the
 * date range of bills, refused prices and amounts, list requests that pack nothing and the
 * decoding of the check field.
 */
#include "comm/uPreParePack.h"

#include "comm/Session.h"
#include "foundation/BizPacket2Impl.h"
#include "foundation/BizPacketImpl.h"
#include "foundation/Cl_crypt32.h"
#include "foundation/uBusinessToolKit.h"
#include "foundation/uSDK.h"
#include "foundation/uTranslation.h"
#include "platform/SystemInfo.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One expected column: name, kind, text width (or decimals of a float), and its value in
// every row as the version-1 text (or the version-2 reader's text). kDecodesTo marks a
// scrambled value that the row's own check compares.
struct Col {
    // Compared at the column's own index, so a row fixes the order of the fields as well as their
    // names.
    const char* name;
    // 'S' for text, 'I' for an integer and 'F' for a float, the same letters that GetFieldType
    // returns.
    char kind;
    // Checked against GetScale for an 'F' column and against GetWidth for the other kinds.
    int width;
    // Indexed by record number, so a column needs as many values as its Case has rows; a shorter
    // list would be read past its end.
    std::vector<QString> values;
};

// Builds a text column for a single record. Columns that span several records are written out as
// braces in the table.
Col S(const char* name, int width, QString value) {
    return {name, 'S', width, {std::move(value)}};
}
// Integer columns are expected at width 20 throughout, so the table does not repeat it. Their
// values have lost leading zeros: "00123456" is expected as "123456".
Col I(const char* name, QString value) {
    return {name, 'I', 20, {std::move(value)}};
}
// The expected text has to show the full number of decimals: 3500.5 packed with 3 decimals reads
// back as "3500.500".
Col F(const char* name, int decimals, QString value) {
    return {name, 'F', decimals, {std::move(value)}};
}
using Cols = std::vector<Col>;

// Appends the right-hand columns to a copy of the left ones. The order of the operands is the
// order of the fields in the request, so C() stands last in some rows and in the middle of others.
Cols operator+(Cols a, const Cols& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The fixture gives the session's operator the same address and MAC as separate values.
const QString kStation = QStringLiteral("10.0.0.5;AABBCCDDEEFF");
const QString kCheck = QStringLiteral("5312402402406040102320290712"); // any text: builders copy it

// The common version-1 head, as the table writes it out in full.
Cols H(const QString& station, const QString& branch, int fn, const QString& account = "123456",
       const QString& password = "pw1") {
    return {S("identity_type", 1, ""),  S("op_entrust_way", 1, "7"),           S("op_station", 64, station),
            I("branch_no", branch),     I("function_id", QString::number(fn)), I("fund_account", account),
            S("password", 15, password)};
}
// The width is a parameter because builders declare 256, 255 or 15 for this column. It does not
// cut the version-1 text: PackQueryExchangeTime declares 15 and its 28 digits still read back
// whole.
Cols C(int width = 256) {
    return {S("check_field", width, kCheck)};
}
Cols without(Cols cols, std::initializer_list<const char*> names) {
    // Removes the named columns and keeps the order of the rest. A name that matches nothing is
    // ignored, so a misspelt one shows up later as a wrong field count. qstrcmp is needed to
    // compare the characters and not the pointers.
    for (const char* name : names)
        std::erase_if(cols, [name](const Col& c) { return qstrcmp(c.name, name) == 0; });
    return cols;
}

// Input for the builders. The records start out zeroed, so a field that the constructor leaves
// alone is empty or 0. A test that needs other input changes the public members after
// construction.
struct Fixture {
    Session session;
    TLoginInfo login = zeroRecord<TLoginInfo>();
    TQueryReqParam query = zeroRecord<TQueryReqParam>();
    TEntrustReqParam order = zeroRecord<TEntrustReqParam>();
    TBankReqParam bank = zeroRecord<TBankReqParam>();
    TAppointmentReqParam appointment = zeroRecord<TAppointmentReqParam>();
    TChangePassReqParam change = zeroRecord<TChangePassReqParam>();
    TConfirmBillReqParam bill = zeroRecord<TConfirmBillReqParam>();
    TIdentityInfoReqParam identity = zeroRecord<TIdentityInfoReqParam>();
    TReqHeader header = zeroRecord<TReqHeader>();

    // Works for any record type that has these three fields. It has to run before a record gets a
    // value of its own for one of them, since it overwrites all three.
    template <class R> void fillHead(R& r) {
        setFieldText(r.FundAccount, " 00123456 "); // leading zeros fall away in integer fields only
        // The blank must be gone in the request, where "pw1" is expected.
        setFieldText(r.Password, " pw1");
        setFieldText(r.Station, kStation + " ");
    }

    // Fills the records in an order that matters in two places: the login has to be complete
    // before it is copied into the session, and the header's own password has to follow its common
    // head.
    Fixture() {
        session.updateOperator([](TROperator& op) {
            // Rows that use the H head expect this branch or 0, apart from PackWithdraw, which
            // sends the branch of the order.
            op.BranchNo = "8";
            op.FundAccount = "00123456";
            op.ClientIP = "10.0.0.5";
            op.MacAddress = "AABBCCDDEEFF";
            // PackTerminalInfo puts this server address into both of its station columns and sends
            // the client's address and MAC separately.
            op.TradeServerIP = "127.0.0.1";
        });
        fillHead(login);
        // PackTerminalAuth expects this address as op_station, whereas PackUnifiedAuth, given the
        // same login, expects the station text.
        setFieldText(login.TradeServerIP, "127.0.0.1");
        // Expected without its blanks as app_user_id in PackUnifiedAuth.
        setFieldText(login.ClientId, " C001 ");
        // Assigns a copy, so a later change to login does not reach the session.
        session.updateLoginInfo([this](TLoginInfo& l) { l = login; });
        session.setCheckField(kCheck);
        // Comes back as input_content in the login request.
        session.setLoginKind("6");

        fillHead(query);
        // The cursor has to arrive trimmed, as "pos-9". PackQueryHisTransfer is an exception and
        // expects an empty position_str although it gets the same record.
        setFieldText(query.PositionStr, " pos-9 ");
        // Selects the daily bill, so PackQueryBill expects 20240215 as both begin and end even
        // though EndDate below is five days later.
        query.BillMonthly = 0;
        query.Date = 20240215;
        // The daily bill row expects total_type 0 in spite of this 2.
        query.TotalType = 2;
        // Expected as vc_frame in the bill request.
        query.BillFrame = 3;
        query.CombineNo = 7;
        query.CheckType = 1;
        // One day after Date, so that PackQuerySysMsg sending the wrong one of the two would be
        // noticed.
        query.ValidDate = 20240216;
        query.ActionIn = 1;
        // Comes out as futu_exch_type "F3" in PackQueryArbiContracts.
        query.ExchangeNo = 3;
        // PackQueryBusiness passes this mode on, while PackQueryHold and PackQueryHisBusiness
        // expect query_mode 0.
        query.QueryMode = 2;
        setFieldText(query.EntrustStatus, "0,1,2");
        // PackQueryHold sends this code and the futures account below. The entrust and business
        // queries expect both columns present but empty.
        setFieldText(query.ContractCode, "a2409");
        // Lies after Date, so a range with its two ends swapped would fail.
        query.EndDate = 20240220;
        setFieldText(query.FuturesAccount, "0088001");

        fillHead(order);
        // The trailing blank must not reach the request.
        setFieldText(order.ContractCode, "rb2410 ");
        setFieldText(order.EntrustBS, "1");
        setFieldText(order.FuturesDirection, "2");
        setFieldText(order.Price, " 3500.5");
        setFieldText(order.Amount, "12");
        setFieldText(order.HedgeType, "0");
        order.EntrustNo = 42;
        // PackCheckEntrustPrice sends this exchange, but PackCheckContract and PackEntrust expect
        // an empty futu_exch_type. The futures account below is likewise sent by PackEntrust and
        // left empty by PackCheckContract.
        setFieldText(order.ExchType, "F3");
        setFieldText(order.FuturesAccount, "0088001");
        // PackWithdraw turns this into the integer 12; PackEntrust ignores it and takes branch 8
        // from the session.
        setFieldText(order.BranchNo, "0012");

        fillHead(bank);
        // The blanks in these bank fields tell two builders apart. PackBankTransfer expects them
        // unchanged, as in " 01", "fp " and " bp", while PackQueryBankBalance expects "01", "fp"
        // and "bp".
        setFieldText(bank.BankNo, " 01");
        setFieldText(bank.TransferDirection, "2");
        setFieldText(bank.FundPassword, "fp ");
        setFieldText(bank.BankPassword, " bp");
        // Sent with two decimals as 1000.50 by the transfer. The balance query expects 0.00
        // whatever stands here.
        setFieldText(bank.OccurBalance, "1000.5");
        // The transfer takes its function_id from the record, so this number appears in the
        // expected columns.
        bank.FunctionNo = 1011;
        setFieldText(bank.BranchNo, " 08");

        // PackRegisterAppointment sends the account as text and keeps its leading zeros, whereas
        // the other appointment builders send it as an integer and lose them.
        setFieldText(appointment.FundAccount, "00123456");
        setFieldText(appointment.Password, "pw1");
        setFieldText(appointment.FundPassword, " fpw ");
        setFieldText(appointment.Station, kStation);
        setFieldText(appointment.BranchNo, "08");
        setFieldText(appointment.BeginDate, "20240101");
        setFieldText(appointment.EndDate, "20240131");
        appointment.SerialNo = 77;
        setFieldText(appointment.DrawType, "1");
        // A single blank is a value here: PackQueryAppointments must send it untrimmed as
        // treat_status.
        setFieldText(appointment.TreatStatus, " ");
        setFieldText(appointment.BankNo, "003");
        // The number of decimals depends on the builder: 20000.50 when registering or cancelling,
        // 20000.500 when drawing.
        setFieldText(appointment.Balance, "20000.5");
        // This date and ValidDate differ by a day and from the range above.
        // PackRegisterAppointment sends them as precont_date and valid_date, and drawing and
        // cancelling send this one as occur_date.
        setFieldText(appointment.Date, "20240110");
        setFieldText(appointment.ValidDate, "20240111");
        // Trimmed and sent by PackRegisterAppointment. PackDrawAppointment expects a fixed text
        // followed by the bank number 003 instead.
        setFieldText(appointment.Remark, " 备注 ");

        fillHead(change);
        setFieldText(change.NewPassword, " new1 ");
        fillHead(bill);
        // The expected PackConfirmBill request has no date column, so this value must not appear
        // in it.
        bill.BillDate = 20240215;
        fillHead(identity);
        setFieldText(identity.Remark, " 我的暗语 ");
        fillHead(header);
        // Replaces the password that fillHead just wrote. PackCheckFundPass sends it as
        // fund_password and has no password column.
        setFieldText(header.Password, "fund9");
    }
};

// One row of the golden table: which builder to run, on which kind of packet its values are
// checked, and what has to come out.
struct Case {
    // Used as the trace text of a failure. Rows for the same builder add their variant after the
    // name.
    const char* builder;
    // Either 1 or 2. It picks the packet whose values are compared; kinds and widths are taken
    // from a version-2 packet in both cases.
    int version;
    // Takes the packer by its base class, so the same call can run into either kind. A version-1
    // row runs it twice on one fixture, so it must not change the fixture.
    std::function<void(TBizPacker&, Fixture&)> pack;
    Cols cols;
    // Number of records in the packet. List requests produce one per list entry, the others a
    // single one.
    int rows = 1;
};

// Builds the table when it is called and not during static initialisation, because the
// PackTerminalInfo row asks QCoreApplication and the system for its values. A builder whose
// request departs from the common head either removes columns with without or lists its columns in
// full.
std::vector<Case> goldenCases() {
    const QString st = kStation;
    const Cols bankTail = {S("money_type", 1, "0")};
    return {
        {"PackLogin",
         1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackLogin(p, f.login, f.session); },
         {S("identity_type", 1, ""), S("op_entrust_way", 1, "7"), S("op_station", 64, st),
          I("branch_no", "0"), I("function_id", "200"), S("input_content", 1, "6"), S("content_type", 1, "0"),
          S("account_content", 20, "00123456"), S("password", 15, "pw1")}},
        {"PackChangeFundPass", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackChangeFundPass(p, f.change, f.session); },
         H(st, "8", 201) + Cols{S("password_type", 1, "1"), S("new_password", 15, "new1")} + C()},
        {"PackChangeTradePass", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackChangeTradePass(p, f.change, f.session); },
         H(st, "8", 201) + Cols{S("password_type", 1, "2"), S("new_password", 15, "new1")} + C()},
        {"PackQueryCurrent", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackQueryCurrent(p, f.query, f.session); },
         H(st, "0", 404) +
             Cols{S("money_type", 1, "0"), S("query_direction", 1, "0"), I("request_num", "50"),
                  S("position_str", 256, "pos-9")} +
             C()},
        {"PackQueryHisTransfer", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackQueryHisTransfer(p, f.query, f.session); },
         Cols{S("identity_type", 1, ""), S("op_entrust_way", 1, "7"), S("op_station", 64, ""),
              I("branch_no", "0"), I("function_id", "418"), I("fund_account", "123456"),
              I("op_branch_no", "0"), S("bank_password", 15, ""), I("start_date", "20240215"),
              I("end_date", "20240220"), I("action_in", "0"), I("entrust_no", "0"), I("query_direction", "0"),
              I("request_num", "1000"), S("position_str", 128, "")} +
             C()},
        {"PackQueryTransferAccounts", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackQueryTransferAccounts(p, f.login, f.session); },
         H(st, "0", 452) + C()},
        {"PackCheckContract", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackCheckContract(p, f.order, f.session); },
         without(H(st, "0", 1002), {"identity_type"}) +
             Cols{S("futu_exch_type", 2, ""), S("contract_code", 20, "rb2410"),
                  S("futures_account", 12, "")} +
             C()},
        {"PackCheckEntrustPrice", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackCheckEntrustPrice(p, f.order, f.session); },
         H(st, "0", 1003) +
             Cols{S("futu_exch_type", 2, "F3"), S("contract_code", 20, "rb2410"), S("entrust_bs", 1, "1"),
                  S("hedge_type", 1, "0"), S("futures_direction", 1, "2"),
                  F("futu_entrust_price", 3, "3500.500")} +
             C()},
        {"PackEntrust", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackEntrust(p, f.order, f.session); },
         H(st, "8", 1004) +
             Cols{S("futures_account", 12, "0088001"), S("futu_exch_type", 2, ""),
                  S("contract_code", 20, "rb2410"), S("entrust_bs", 1, "1"), S("futures_direction", 1, "2"),
                  F("futu_entrust_price", 3, "3500.500"), I("entrust_amount", "12"),
                  S("hedge_type", 1, "0")} +
             C()},
        {"PackWithdraw", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackWithdraw(p, f.order, f.session); },
         H(st, "12", 1005) + Cols{I("entrust_no", "42")} + C()},
        {"PackConfirmBill", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackConfirmBill(p, f.bill, f.session); },
         H(st, "0", 1008) + C()},
        {"PackBankTransfer", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackBankTransfer(p, f.bank, f.session); },
         Cols{S("identity_type", 1, ""), S("op_entrust_way", 1, "7"), S("op_station", 64, st),
              S("branch_no", 20, " 08"), I("function_id", "1011"), I("fund_account", "123456"),
              S("password", 15, "pw1"), S("fund_password", 10, "fp "), S("bank_password", 10, " bp"),
              S("money_type", 1, "0"), S("transfer_direction", 1, "2"), F("occur_balance", 2, "1000.50"),
              S("bank_no", 4, " 01")} +
             C()},
        {"PackQueryTransfers", 1,
         [](TBizPacker& p, Fixture& f) {
             // The cursor is passed as an argument here and must arrive with its inner blank. The
             // column entrust_no is text in this request and stays empty.
             TPreParePack::PackQueryTransfers(p, f.login, f.session, "cursor 7");
         },
         H(st, "0", 1012) +
             Cols{I("action_in", "0"), I("request_num", "500"), S("entrust_no", 5, ""),
                  S("position_str", 128, "cursor 7")} +
             C()},
        {"PackQueryBankBalance", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackQueryBankBalance(p, f.bank, f.session); },
         without(H(st, "8", 1013), {"identity_type"}) +
             Cols{S("fund_password", 10, "fp"), S("bank_password", 10, "bp"), S("money_type", 1, "0"),
                  S("transfer_direction", 1, ""), F("occur_balance", 2, "0.00"), S("bank_no", 4, "01")} +
             C()},
        {"PackQuerySysMsg", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackQuerySysMsg(p, f.query, f.session); },
         without(H(st, "0", 1016), {"password"}) +
             Cols{S("combine_password", 32, "<scrambled pw1>"), I("combine_no", "7"), I("check_type", "1"),
                  I("valid_date", "20240216")} +
             C()},
        {"PackQueryAgentGroup", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackQueryAgentGroup(p, f.session); },
         H(st, "0", 1017) + C()},
        {"PackRegisterAppointment", 1,
         [](TBizPacker& p, Fixture& f) {
             // Branch and account are text columns here, so "08" and "00123456" keep their zeros.
             TPreParePack::PackRegisterAppointment(p, f.appointment, f.session);
         },
         Cols{S("identity_type", 1, ""), S("op_entrust_way", 1, "7"), S("op_station", 64, st),
              S("branch_no", 20, "08"), I("function_id", "1051"), S("fund_account", 15, "00123456"),
              S("password", 15, "pw1"), S("money_type", 1, "0"), S("bank_no", 6, "003"),
              S("draw_type", 1, "1"), S("precont_date", 8, "20240110"), S("valid_date", 8, "20240111"),
              F("max_balance", 2, "20000.50"), S("remark", 256, "备注")} +
             C()},
        {"PackDrawAppointment", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackDrawAppointment(p, f.appointment, f.session); },
         H(st, "8", 1052) +
             Cols{S("fund_password", 15, "fpw"), S("money_type", 1, "0"), S("bank_no", 6, "003"),
                  F("occur_balance", 3, "20000.500"), S("remark", 256, "周边预约取款：003"),
                  I("occur_date", "20240110"), I("serial_no", "77"), S("draw_type", 1, "1"),
                  S("audit_action", 1, ""), I("action_in", "0"), S("check_type", 1, "2"),
                  S("op_branch_no", 6, "08")} +
             C()},
        {"PackCancelAppointment", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackCancelAppointment(p, f.appointment, f.session); },
         H(st, "8", 1053) +
             Cols{S("occur_date", 8, "20240110"), I("serial_no", "77"), F("max_balance", 2, "20000.50")} +
             C()},
        {"PackCheckFundPass", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackCheckFundPass(p, f.header, f.session); },
         without(H(st, "0", 1056), {"identity_type", "password"}) + Cols{S("fund_password", 15, "fund9")} +
             C(255)},
        {"PackSetIdentityInfo", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackSetIdentityInfo(p, f.identity, f.session); },
         H(st, "8", 1057) + Cols{S("remark", 255, "我的暗语"), I("valid_date", "20080808")} + C(255)},
        {"PackCheckGroupAccount", 1,
         [](TBizPacker& p, Fixture& f) {
             // The account and password in the head come from these arguments and not from the
             // session: " 0777 " becomes the integer 777 and " mpw " loses its blanks. The group
             // password and number follow as combine_password and combine_no.
             TPreParePack::PackCheckGroupAccount(p, f.session, " 0777 ", " mpw ", " gpw ", 5);
         },
         H(st, "0", 1058, "777", "mpw") + Cols{S("combine_password", 256, "gpw"), I("combine_no", "5")} +
             C()},
        {"PackWithdrawAll", 1, [](TBizPacker& p, Fixture& f) { TPreParePack::PackWithdrawAll(p, f.session); },
         Cols{S("identity_type", 1, ""), S("op_entrust_way", 1, "7"), S("op_station", 64, st),
              I("op_branch_no", "8"), I("function_id", "1059"), I("fund_account", "123456"),
              S("password", 15, "pw1"), S("check_type", 1, "A")} +
             C()},
        {"PackTerminalInfo", 1,
         [](TBizPacker& p, Fixture& f) {
             // The two letters arrive as fuclient_type and login_no. File version, system name,
             // computer and user are expected as the helpers report them on the running machine,
             // so the row holds on any host.
             TPreParePack::PackTerminalInfo(p, f.session, 'S', 'I', "5.0std_login");
         },
         Cols{S("identity_type", 1, ""), I("op_branch_no", "0"), S("op_entrust_way", 1, "7"),
              S("op_station", 64, "127.0.0.1"), I("function_id", "1060"), I("fund_account", "123456"),
              I("branch_no", "8"), S("login_station", 64, "127.0.0.1"), S("fuclient_type", 1, "S"),
              S("fuclient_ver", 20, TToolKit::GetFileVersion(QCoreApplication::applicationFilePath())),
              S("fuclient_os_type", 32, TToolKit::GetWindowsVersionName()),
              S("fuclient_comp_name", 32, system_info::computerName()),
              S("fuclient_curr_user", 32, system_info::userName()), S("fuclient_curr_ip", 32, "10.0.0.5"),
              S("fuclient_curr_mac", 32, "AABBCCDDEEFF"), S("login_no", 1, "I"),
              S("remark", 256, "5.0std_login")}},
        {"PackSetAgentGroup", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackSetAgentGroup(p, f.session, 4, "组一", 2); },
         H(st, "8", 1063) + C() +
             Cols{I("combine_no", "4"), S("combine_name", 256, "组一"), S("combine_status", 256, "0"),
                  S("remark", 257, "客户增加"), I("action_in", "2")}},
        {"PackAddGroupAccount", 1,
         [](TBizPacker& p, Fixture& f) {
             // In this request the check field comes before the group columns. The account to add
             // is sent as the integer 999 and the remark as "r".
             TPreParePack::PackAddGroupAccount(p, f.session, 4, " 0999 ", " r ");
         },
         H(st, "8", 1064) + C() +
             Cols{I("combine_no", "4"), I("fund_account_proxy", "999"), S("remark", 256, "r")}},
        {"PackDeleteGroupAccount", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackDeleteGroupAccount(p, f.session, 4, " 0999 "); },
         H(st, "8", 1065) + C() + Cols{I("combine_no", "4"), I("fund_account_proxy", "999")}},
        {"PackQueryTradeCode", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackQueryTradeCode(p, f.login, f.session); },
         H(st, "0", 1500) + C()},
        {"PackQueryHold", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackQueryHold(p, f.query, f.session); },
         H(st, "0", 1503) +
             Cols{S("futu_exch_type", 2, ""), S("futures_account", 12, "0088001"),
                  S("contract_code", 20, "a2409"), S("entrust_bs", 1, ""), S("query_direction", 1, "0"),
                  I("query_mode", "0"), I("request_num", "0"), S("futu_position_str", 128, "pos-9"),
                  I("action_in", "1")} +
             C()},
        {"PackQueryEntrust", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackQueryEntrust(p, f.query, f.session); },
         H(st, "0", 1504) +
             Cols{S("futu_exch_type", 2, ""), S("futures_account", 12, ""), S("contract_code", 20, ""),
                  S("en_entrust_status", 32, "0,1,2"), S("query_direction", 1, "1"), I("request_num", "50"),
                  S("position_str", 128, "pos-9")} +
             C()},
        {"PackQueryEntrustFetch", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackQueryEntrustFetch(p, f.query, f.session); },
         H(st, "0", 1504) +
             Cols{S("futu_exch_type", 2, ""), S("futures_account", 12, ""), S("contract_code", 20, ""),
                  S("en_entrust_status", 32, "0,1,2"), S("query_direction", 1, "1"), I("request_num", "1000"),
                  S("position_str", 128, "pos-9")} +
             C()},
        {"PackQueryHisEntrust", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackQueryHisEntrust(p, f.query, f.session); },
         H(st, "0", 1505) +
             Cols{S("futu_exch_type", 2, ""), S("futures_account", 12, ""), S("contract_code", 20, ""),
                  I("begin_date", "20240215"), I("end_date", "20240220"), S("en_entrust_status", 32, "0,1,2"),
                  S("query_direction", 1, "1"), I("request_num", "50"), S("position_str", 128, "pos-9")} +
             C()},
        {"PackQueryBusiness", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackQueryBusiness(p, f.query, f.session); },
         H(st, "0", 1506) +
             Cols{S("futu_exch_type", 2, ""), S("futures_account", 12, ""), S("contract_code", 20, ""),
                  I("query_mode", "2"), I("query_direction", "1"), I("request_num", "0"),
                  S("futu_position_str", 128, "pos-9")} +
             C()},
        {"PackQueryHisBusiness", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackQueryHisBusiness(p, f.query, f.session); },
         H(st, "0", 1507) +
             Cols{I("begin_date", "20240215"), I("end_date", "20240220"), S("futu_exch_type", 2, ""),
                  S("futures_account", 12, ""), S("contract_code", 20, ""), I("query_mode", "0"),
                  I("query_direction", "1"), I("request_num", "50"), S("position_str", 128, "pos-9")} +
             C()},
        {"PackQueryFund", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackQueryFund(p, f.query, f.session); },
         H(st, "0", 1508) + Cols{S("money_type", 1, "0")} + C()},
        {"PackQueryBailInfo", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackQueryBailInfo(p, f.query, f.session); },
         H(st, "0", 1510) +
             Cols{S("futu_exch_type", 2, ""), S("contract_code", 20, ""), S("hold_date", 8, ""),
                  I("request_num", "200"), S("futu_position_str", 128, "pos-9")} +
             C()},
        {"PackQueryBill", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackQueryBill(p, f.query, f.session); },
         Cols{S("identity_type", 1, ""), S("op_entrust_way", 256, "7"), S("op_station", 256, st),
              I("branch_no", "0"), I("function_id", "1521"), I("fund_account", "123456"),
              S("password", 256, "pw1"), I("begin_date", "20240215"), I("end_date", "20240215"),
              S("total_type", 256, "0"), S("money_type", 256, "0"), S("vc_frame", 256, "3"),
              S("check_field", 256, kCheck), S("language_type", 256, QString::number(LType()))}},
        {"PackQueryAppointments", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackQueryAppointments(p, f.appointment, f.session); },
         H(st, "8", 1525) +
             Cols{I("begin_date", "20240101"), I("end_date", "20240131"), S("draw_type", 1, "1"),
                  S("treat_status", 1, " "), S("en_bank_no", 10, "003"), S("en_money_type", 3, "0"),
                  I("request_num", "50"), S("position_str", 128, "")} +
             C()},
        {"PackQueryAppointmentBanks", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackQueryAppointmentBanks(p, f.login, f.session); },
         H(st, "0", 1527) + C()},
        {"PackQueryExchangeTime", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackQueryExchangeTime(p, f.login, f.session); },
         H(st, "0", 1528) + C(15)},
        {"PackQueryCfmmcKey", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackQueryCfmmcKey(p, f.login, f.session); },
         Cols{S("identity_type", 1, ""), S("op_branch_no", 1, "0")} +
             without(H(st, "0", 1532), {"identity_type"}) + C(255)},
        {"PackQueryArbiContracts", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackQueryArbiContracts(p, f.query, f.session); },
         H(st, "0", 1533) + Cols{I("request_num", "1000"), S("futu_exch_type", 2, "F3")} + C()},
        {"PackQueryIdentityInfo", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackQueryIdentityInfo(p, f.login, f.session); },
         H(st, "0", 1535) + C()},
        {"PackUnifiedAuth", 1,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackUnifiedAuth(p, f.login, f.session); },
         Cols{S("op_station", 256, st), S("auth_op_station", 256, ""), S("terminal_way", 256, "1000"),
              S("app_system_id", 256, "1"), S("app_user_id", 256, "C001"), S("auth_product_type", 256, "")}},

        // version 2: values as the version-2 reader gives them
        {"PackSubscribeAccount", 2,
         [](TBizPacker& p, Fixture&) { TPreParePack::PackSubscribeAccount(p, "00123456", "08"); },
         Cols{I("issue_type", "17"), I("branch_no", "8"), S("fund_account", 64, "00123456")}},
        {"PackSubscribeAccounts", 2,
         [](TBizPacker& p, Fixture&) {
             // An entry is split at the semicolon into account and branch: "22;09" gives account
             // "22" and branch 9, and "33" without a branch gives 0. The account is text, so
             // "0011" keeps its zeros.
             ASSERT_TRUE(TPreParePack::PackSubscribeAccounts(p, {"0011;8", "22;09", "33"}));
         },
         Cols{{"issue_type", 'I', 20, {"17", "17", "17"}},
              {"branch_no", 'I', 20, {"8", "9", "0"}},
              {"fund_account", 'S', 64, {"0011", "22", "33"}}},
         3},
        {"PackSubscribeSysMsg", 2,
         [](TBizPacker& p, Fixture&) { TPreParePack::PackSubscribeSysMsg(p, "00123456", "8"); },
         Cols{I("issue_type", "19"), I("branch_no", "8"), S("fund_account", 64, "00123456")}},
        {"PackSubscribeCondition", 2,
         [](TBizPacker& p, Fixture&) { TPreParePack::PackSubscribeCondition(p, "00123456", "8"); },
         Cols{I("issue_type", "21"), I("branch_no", "8"), S("fund_account", 64, "00123456")}},
        {"PackSubscribeQuotes 16, one code", 2,
         [](TBizPacker& p, Fixture&) { ASSERT_TRUE(TPreParePack::PackSubscribeQuotes(p, {"a2409"}, 16)); },
         Cols{I("issue_type", "16"), S("contract_code", 64, "a2409")}},
        {"PackSubscribeQuotes 18, three codes", 2,
         [](TBizPacker& p, Fixture&) {
             // Sub-type 18 names its code column arbicontract_id, where 16 uses contract_code. The
             // sub-type is repeated in each record as issue_type. A failed ASSERT leaves just this
             // lambda, and the checks of the packet still run.
             ASSERT_TRUE(TPreParePack::PackSubscribeQuotes(
                 p, {"SP a2409&a2501", "SP m2409&m2501", "SPC a2409&m2409"}, 18));
         },
         Cols{{"issue_type", 'I', 20, {"18", "18", "18"}},
              {"arbicontract_id", 'S', 64, {"SP a2409&a2501", "SP m2409&m2501", "SPC a2409&m2409"}}},
         3},
        {"PackSubscribeQuote", 2,
         [](TBizPacker& p, Fixture&) { TPreParePack::PackSubscribeQuote(p, "rb2410", 16); },
         Cols{I("issue_type", "16"), S("contract_code", 64, "rb2410")}},
        {"PackQueryQuotes, one code", 2,
         [](TBizPacker& p, Fixture&) { ASSERT_TRUE(TPreParePack::PackQueryQuotes(p, {"rb2410"})); },
         Cols{S("contract_code", 64, "rb2410")}},
        {"PackQueryQuotes, three codes", 2,
         [](TBizPacker& p, Fixture&) {
             // The codes are deliberately unsorted: the records have to follow the order of the
             // list.
             ASSERT_TRUE(TPreParePack::PackQueryQuotes(p, {"c", "a", "b"}));
         },
         Cols{{"contract_code", 'S', 64, {"c", "a", "b"}}}, 3},
        {"PackQueryArbiQuotes", 2,
         [](TBizPacker& p, Fixture&) {
             // Unlike a subscription, a quote query has no issue_type column, so a record consists
             // of the code alone.
             ASSERT_TRUE(TPreParePack::PackQueryArbiQuotes(p, {"SP a&b", "SP c&d"}));
         },
         Cols{{"arbicontract_id", 'S', 64, {"SP a&b", "SP c&d"}}}, 2},
        {"PackTerminalAuth", 2,
         [](TBizPacker& p, Fixture& f) { TPreParePack::PackTerminalAuth(p, "AUTH-0001", f.login); },
         Cols{S("op_station", 256, "127.0.0.1"), S("auth_op_station", 256, ""),
              S("terminal_way", 256, "1000"), S("auth_id", 256, "AUTH-0001"), S("app_system_id", 256, "1")}},
    };
}

// Parses a finished packet and returns the reader after Open, ready to be read from the first
// record.
std::unique_ptr<TBizUnpacker> readBack(const TBizPacker& packer) {
    // This is a view into the packer's own buffer and not a copy, so the packer has to stay alive
    // and unchanged while the packet is parsed.
    const QByteArrayView body(packer.GetBuffer(), packer.GetLength());
    // The reader is chosen from the packet's bytes. The main test therefore checks GetVersion
    // afterwards, to be sure it compares the kind of packet it meant to.
    auto reader = CreateUnpackerFor(body);
    reader->Open(body);
    return reader;
}

} // namespace

// Every builder: field list and values read back through the real reader of the row's
// version; the kinds, widths and decimals of version-1 requests (which the text packet does
// not carry) read back from the same builder run into a version-2 packer.
TEST(PreParePack, GoldenFieldListsOfEveryBuilder) {
    for (const Case& c : goldenCases()) {
        // Names the builder in each failure of this pass, since the assertions below are shared by
        // the whole table.
        SCOPED_TRACE(c.builder);
        // A new fixture for each row keeps one builder's input independent of the rows before it.
        Fixture fixture;
        TBiz1Packer v1;
        TBiz2Packer v2;
        // A version-2 row leaves v1 empty, and v1 is not read in that case.
        if (c.version == 1)
            c.pack(v1, fixture);
        c.pack(v2, fixture);

        const auto typed = readBack(v2);
        ASSERT_EQ(typed->GetVersion(), 0x21);
        // The counts are fatal assertions because the loops below index fields and records by the
        // expected numbers.
        ASSERT_EQ(typed->GetFieldCount(), int(c.cols.size()));
        ASSERT_EQ(typed->GetRecordCount(), c.rows);
        for (int i = 0; i < int(c.cols.size()); ++i) {
            const Col& col = c.cols[std::size_t(i)];
            const TBizField* field = typed->GetField(i);
            EXPECT_EQ(field->GetName(), QString::fromUtf8(col.name)) << i;
            EXPECT_EQ(field->GetFieldType(), col.kind) << col.name;
            EXPECT_EQ(col.kind == 'F' ? field->GetScale() : field->GetWidth(), col.width) << col.name;
        }

        // From here on the text or value of each field counts, taken from the packet kind the row
        // asks for.
        const auto values = c.version == 1 ? readBack(v1) : readBack(v2);
        ASSERT_EQ(values->GetVersion(), c.version == 1 ? 0x10 : 0x21);
        ASSERT_EQ(values->GetFieldCount(), int(c.cols.size()));
        ASSERT_EQ(values->GetRecordCount(), c.rows);
        // The reader moves on together with the row number, so GetField refers to the record that
        // values[row] describes.
        for (int row = 0; row < c.rows; ++row, values->Next()) {
            for (int i = 0; i < int(c.cols.size()); ++i) {
                const Col& col = c.cols[std::size_t(i)];
                // Checked again because for a version-1 row this is a different packet from the
                // one whose names were compared above.
                EXPECT_EQ(values->GetField(i)->GetName(), QString::fromUtf8(col.name));
                const QString got = values->GetField(i)->AsString();
                // The scrambled text itself is not compared, only what DecodeText makes of it. The
                // literal has to match the one in the PackQuerySysMsg row, and front() needs a
                // column to have at least one value.
                if (col.values.front() == "<scrambled pw1>")
                    EXPECT_EQ(DecodeText(got), "pw1") << col.name;
                else
                    EXPECT_EQ(got, col.values[std::size_t(row)]) << col.name << " row " << row;
            }
        }
    }
}

// The login request pinned byte for byte: no check field, no fund_account, the account
// with its leading zeros in account_content.
TEST(PreParePack, LoginRequestBytes) {
    Fixture f;
    TBiz1Packer packer;
    TPreParePack::PackLogin(packer, f.login, f.session);
    // The packet starts with the number of columns, 0009, and the number of records, 00000001.
    // Nine names and nine values follow, each closed by the byte 1; the first value,
    // identity_type, is empty and leaves just its closing byte. The literal is broken wherever the
    // next character is a hex digit, as in "branch_no" or "7", because the escape \x01 would
    // otherwise swallow that character.
    const QByteArray expected = "0009\x01"
                                "00000001\x01"
                                "identity_type\x01op_entrust_way\x01op_station\x01"
                                "branch_no\x01"
                                "function_id\x01input_content\x01"
                                "content_type\x01"
                                "account_content\x01password\x01"
                                "\x01"
                                "7\x01"
                                "10.0.0.5;AABBCCDDEEFF\x01"
                                "0\x01"
                                "200\x01"
                                "6\x01"
                                "0\x01"
                                "00123456\x01pw1\x01";
    // Both sides are compared with their length, so extra bytes at the end would fail too.
    EXPECT_EQ(QByteArray(packer.GetBuffer(), packer.GetLength()), expected);
}

// A monthly bill runs from the first to the last day of the month that contains Date, so 20240215
// becomes 20240201 to 20240229. The total type also changes with the kind of bill.
TEST(PreParePack, MonthlyBillSpansTheWholeMonth) {
    struct BillCase {
        int monthly;
        int date;
        const char* begin;
        const char* end;
        const char* totalType;
    } const cases[] = {
        {1, 20240215, "20240201", "20240229", "2"}, // leap February
        {1, 20230210, "20230201", "20230228", "2"},
        {1, 20240415, "20240401", "20240430", "2"},
        {1, 20241231, "20241201", "20241231", "2"},
        {0, 20240215, "20240215", "20240215", "0"}, // daily bill: the day itself
    };
    for (const BillCase& c : cases) {
        SCOPED_TRACE(c.date);
        Fixture f;
        // The fixture's EndDate of 20240220 stays set, and no row expects it: the range depends on
        // Date and on this flag.
        f.query.BillMonthly = c.monthly;
        f.query.Date = c.date;
        TBiz1Packer packer;
        TPreParePack::PackQueryBill(packer, f.query, f.session);
        const auto reader = readBack(packer);
        EXPECT_EQ(reader->GetField("begin_date")->AsString(), c.begin);
        EXPECT_EQ(reader->GetField("end_date")->AsString(), c.end);
        EXPECT_EQ(reader->GetField("total_type")->AsString(), c.totalType);
    }
}

// An order price that is empty or not a number used to travel as 0: a market order. Only
// "0" itself is the market price; everything else unreadable refuses the whole request.
TEST(PreParePack, OrderPricesAndAmountsThatAreRefused) {
    // The accepted rows mark the limits of a readable price. It may have blanks around it or start
    // with the point, it may reach 99999999, and a fourth decimal is tolerated only as a zero:
    // 3500.1230 is packed as 3500.123 while 3500.1234 is refused. Signs, exponents and the letter
    // O in place of a zero are refused as well.
    struct PriceCase {
        const char* price;
        const char* amount;
        // No value means that the request has to be packed.
        std::optional<RequestRefused::Reason> refused;
        // Null in the refused rows, where no packet exists to read it from.
        const char* packedPrice;
    } const cases[] = {
        {"0", "1", std::nullopt, "0.000"},
        {" 3500 ", "1", std::nullopt, "3500.000"},
        {"3500.1230", "1", std::nullopt, "3500.123"},
        {".5", "1", std::nullopt, "0.500"},
        {"99999999", "1", std::nullopt, "99999999.000"},
        {"99999999.01", "1", RequestRefused::Reason::InvalidPrice, nullptr},
        {"1000000000000000000000000000000", "1", RequestRefused::Reason::InvalidPrice, nullptr},
        {"", "1", RequestRefused::Reason::InvalidPrice, nullptr},
        {"   ", "1", RequestRefused::Reason::InvalidPrice, nullptr},
        {"abc", "1", RequestRefused::Reason::InvalidPrice, nullptr},
        {"35OO", "1", RequestRefused::Reason::InvalidPrice, nullptr},
        {"-1", "1", RequestRefused::Reason::InvalidPrice, nullptr},
        {"1e3", "1", RequestRefused::Reason::InvalidPrice, nullptr},
        {"1.2.3", "1", RequestRefused::Reason::InvalidPrice, nullptr},
        {".", "1", RequestRefused::Reason::InvalidPrice, nullptr},
        {"3500.1234", "1", RequestRefused::Reason::InvalidPrice, nullptr}, // would be rounded
        {"3500", "", RequestRefused::Reason::InvalidAmount, nullptr},
        {"3500", "1.5", RequestRefused::Reason::InvalidAmount, nullptr}, // would be 2 lots
        {"3500", "0", RequestRefused::Reason::InvalidAmount, nullptr},
        {"3500", "-2", RequestRefused::Reason::InvalidAmount, nullptr},
        {"3500", "2x", RequestRefused::Reason::InvalidAmount, nullptr},
    };
    for (const PriceCase& c : cases) {
        SCOPED_TRACE(std::string(c.price) + " / " + c.amount);
        Fixture f;
        setFieldText(f.order.Price, c.price);
        setFieldText(f.order.Amount, c.amount);
        TBiz1Packer packer;
        if (!c.refused) {
            TPreParePack::PackEntrust(packer, f.order, f.session);
            EXPECT_EQ(readBack(packer)->GetField("futu_entrust_price")->AsString(), c.packedPrice);
            // Runs into the packer that already holds the order, so this also shows that a new
            // request replaces the previous one.
            TPreParePack::PackCheckEntrustPrice(packer, f.order, f.session);
            EXPECT_EQ(readBack(packer)->GetField("futu_entrust_price")->AsString(), c.packedPrice);
            continue;
        }
        try {
            TPreParePack::PackEntrust(packer, f.order, f.session);
            // Reached only if nothing was thrown. ADD_FAILURE records it and goes on, so the
            // remaining rows are still checked.
            ADD_FAILURE() << "packed";
        } catch (const RequestRefused& refused) {
            EXPECT_EQ(refused.reason(), *c.refused);
            EXPECT_FALSE(refused.message().isEmpty());
        }
        // The packer was new, so length 0 shows that a refused order leaves no partial packet
        // behind.
        EXPECT_EQ(packer.GetLength(), 0);
        // The price check has no amount column. A bad amount is therefore no reason for it to
        // refuse, and just the rows with a bad price are repeated here.
        if (*c.refused == RequestRefused::Reason::InvalidPrice) {
            EXPECT_THROW(TPreParePack::PackCheckEntrustPrice(packer, f.order, f.session), RequestRefused);
            EXPECT_EQ(packer.GetLength(), 0);
        }
    }
}

// An empty price and an unreadable one share the reason InvalidPrice but have different texts: the
// first asks for a price, the second for a correct one.
TEST(PreParePack, RefusalTextsAreTheOrderPanelOnes) {
    Fixture f;
    TBiz1Packer packer;
    setFieldText(f.order.Price, "");
    try {
        TPreParePack::PackEntrust(packer, f.order, f.session);
        // Without a throw there is no message to compare, so the test ends here.
        FAIL();
    } catch (const RequestRefused& r) {
        EXPECT_EQ(r.message(), "请输入委托价格！");
    }
    // The packer is used again after the first refusal.
    setFieldText(f.order.Price, "x");
    try {
        TPreParePack::PackEntrust(packer, f.order, f.session);
        FAIL();
    } catch (const RequestRefused& r) {
        EXPECT_EQ(r.message(), "请输入正确的委托价格！");
    }
}

// A sub-type other than 16 or 18, or an empty list, packs nothing: the packet of the
// previous request stays as it was, and the caller is told.
TEST(PreParePack, ListRequestsThatPackNothing) {
    TBiz2Packer packer;
    ASSERT_TRUE(TPreParePack::PackQueryQuotes(packer, {"a2409"}));
    // QByteArray copies the bytes here, so later writes to the packer cannot change the reference.
    const QByteArray before(packer.GetBuffer(), packer.GetLength());
    // Includes the neighbours 17 and 19, a negated 16 and a number that merely begins with 16. The
    // codes are valid, so the sub-type alone causes the refusal.
    for (int subType : {0, 17, 19, 21, -16, 160})
        EXPECT_FALSE(TPreParePack::PackSubscribeQuotes(packer, {"a2409", "m2409"}, subType)) << subType;
    // The sub-type is a valid one, which leaves the empty list as the cause.
    EXPECT_FALSE(TPreParePack::PackSubscribeQuotes(packer, {}, 16));
    EXPECT_FALSE(TPreParePack::PackQueryQuotes(packer, {}));
    EXPECT_FALSE(TPreParePack::PackQueryArbiQuotes(packer, {}));
    EXPECT_FALSE(TPreParePack::PackSubscribeAccounts(packer, {}));
    EXPECT_EQ(QByteArray(packer.GetBuffer(), packer.GetLength()), before);

    // A packer that never held a request must stay empty too, which the comparison above cannot
    // show.
    TBiz2Packer fresh;
    EXPECT_FALSE(TPreParePack::PackSubscribeQuotes(fresh, {"a2409"}, 17));
    EXPECT_EQ(fresh.GetLength(), 0);
}

TEST(PreParePack, CheckFieldDecodesBackToTheTradingDate) {
    for (const char* date : {"20240229", "20231231", "20000101"}) {
        // The padding is random, so a single pass could succeed by luck; repeating it covers many
        // different paddings.
        for (int i = 0; i < 200; ++i) {
            const QString check = TBusinessToolKit::PadWithRandomDigits(date);
            // On failure the generated text is printed, since it cannot be reproduced from the
            // date alone.
            ASSERT_EQ(tradingDateOfCheckField(check), QString(date)) << check.toStdString();
        }
    }
    // Hand-made: D=5, G=2, groups "12"+"2" "34"+"0" ... then the tail "7".
    EXPECT_EQ(tradingDateOfCheckField("52"
                                      "122"
                                      "340"
                                      "562"
                                      "784"
                                      "900"
                                      "112"
                                      "130"
                                      "149"
                                      "7"),
              QString("20240209"));
    // Malformed text must give no value instead of a wrong date. The last entry has the right
    // shape, but its groups 911 and 113 spell month 13, so the decoded digits 20241309 are checked
    // as a calendar date as well.
    for (const char* bad : {"", "5", "51", "50122", "52122340562784900112130149", // no tail
                            "52122340562784900112130149"
                            "12345", // tail too long
                            "52122340562784900112130149x",
                            "52122340562784911113130149"
                            "7"}) // month 13
        EXPECT_EQ(tradingDateOfCheckField(bad), std::nullopt) << bad;
}
