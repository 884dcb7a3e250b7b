/*
 * Builds the field tables of the trading, query and subscription requests in a TBizPacker. The
 * Pack methods turn their input and the session into lists of FieldSpec entries, often a common
 * head followed by the request's own fields, and hand them to packOne or packRows, which declare
 * the columns, set the values and close the packet. Order prices and amounts are checked before
 * the packer is touched, and a bad one is refused by throwing RequestRefused. Methods that take a
 * list answer false when it is empty. The last function reads a trading date out of a check field.
 */
#include "comm/uPreParePack.h"

#include "comm/Session.h"
#include "foundation/BizPacket.h"
#include "foundation/Cl_crypt32.h"
#include "foundation/uSDK.h"
#include "foundation/uTranslation.h"
#include "platform/SystemInfo.h"

#include <QCoreApplication>
#include <QDate>
#include <vector>

// The text is kept as UTF-8 inside runtime_error and message() converts it back, so Chinese text
// survives the round trip.
RequestRefused::RequestRefused(Reason reason, const QString& message)
    : std::runtime_error(message.toStdString()), reason_(reason) {}

QString RequestRefused::message() const {
    return QString::fromStdString(what());
}

namespace {

// One column together with its value. Keeping both in one entry lets declare and setRow walk the
// same list, so column i and value i cannot drift apart. name is a bare pointer, so it must refer
// to a literal or other text that outlives the packing.
struct FieldSpec {
    const char* name;
    char type; // 'S', 'I' or 'F'
    int width; // text width, or decimals of a float field
    BizValue value;
};

FieldSpec S(const char* name, int width, BizValue value) {
    return {name, 'S', width, std::move(value)};
}
// Integer columns have no width; declare ignores the 0.
FieldSpec I(const char* name, BizValue value) {
    return {name, 'I', 0, std::move(value)};
}
// The width member holds the number of decimals here: F("occur_balance", 2, ...) declares a float
// column with two decimals.
FieldSpec F(const char* name, int decimals, BizValue value) {
    return {name, 'F', decimals, std::move(value)};
}

using Fields = std::vector<FieldSpec>;

// Runs once per packet, after BeginPack and before values are set. With several rows only the
// first row's names, types and widths count.
void declare(TBizPacker& packer, const Fields& fields) {
    for (const FieldSpec& f : fields) {
        switch (f.type) {
        case 'I':
            packer.AddIntField(QString::fromLatin1(f.name));
            break;
        case 'F':
            packer.AddFloatField(QString::fromLatin1(f.name), static_cast<std::uint8_t>(f.width));
            break;
        default:
            packer.AddStrField(QString::fromLatin1(f.name), f.width);
            break;
        }
    }
}

// Values are set by position: a name may legitimately repeat in another request's head,
// and the position is what the table fixes.
void setRow(TBizPacker& packer, const Fields& fields) {
    for (int i = 0; i < static_cast<int>(fields.size()); ++i)
        packer.GetField(i)->SetValue(fields[std::size_t(i)].value);
}

// Makes a packet with a single record. setRow addresses columns by index, so declare has to run
// before it.
void packOne(TBizPacker& packer, const Fields& fields) {
    packer.BeginPack();
    declare(packer, fields);
    setRow(packer, fields);
    packer.EndPack();
}

// rows must not be empty, since front() supplies the columns; both callers return early for an
// empty list. Further rows need the same fields in the same order as the first, because their
// values are set by index against its columns.
void packRows(TBizPacker& packer, const std::vector<Fields>& rows) {
    packer.BeginPack();
    declare(packer, rows.front());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The first row uses the record that is there once the columns are declared, so AddRecord
        // is needed from the second row on. Three rows call it twice.
        if (r > 0)
            packer.AddRecord();
        setRow(packer, rows[r]);
    }
    packer.EndPack();
}

// Blanks and control characters off both ends, as the account, password and code fields
// have always been cut on the server's side of this protocol.
QString trimmed(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Comparing with the blank's code also removes tabs, line ends and NUL, but keeps wider
    // Unicode spaces, which QString::trimmed would cut. Text made only of blanks ends with begin
    // equal to end and gives an empty result.
    while (begin < end && text.at(begin).unicode() <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

// For fields whose outer blanks carry no meaning. Where blanks must be kept, call fieldText
// directly, as PackBankTransfer does.
template <std::size_t N> QString text(const char (&field)[N]) {
    return trimmed(fieldText(field));
}

// The value for columns that a request declares but leaves without content.
const QString kEmpty;
const QString kEntrustWay = QStringLiteral("7");

// The variable part of the common request head. The defaults describe the usual request: branch 0
// and both optional fields present. Callers change members before calling head(), which keeps them
// independent of the positions in the finished list.
struct Head {
    QString station;
    // A BizValue because callers put in either the integer 0 or a branch number as text.
    BizValue branch = 0;
    int functionId = 0;
    QString account;
    QString password;
    bool identity = true;
    bool passwordField = true;
};

// The order is fixed here. With identity on, branch_no sits at index 3, which PackBankTransfer
// relies on; with it off, every later field moves up by one.
Fields head(const Head& h) {
    Fields fields;
    if (h.identity)
        fields.push_back(S("identity_type", 1, kEmpty));
    fields.push_back(S("op_entrust_way", 1, kEntrustWay));
    fields.push_back(S("op_station", 64, h.station));
    fields.push_back(I("branch_no", h.branch));
    fields.push_back(I("function_id", h.functionId));
    // The account is an integer column here. A request that needs it as text has to build its own
    // list, as PackRegisterAppointment does.
    fields.push_back(I("fund_account", h.account));
    if (h.passwordField)
        fields.push_back(S("password", 15, h.password));
    return fields;
}

// Works for any record with Station, FundAccount and Password as character arrays. The branch
// starts as 0, and callers that need a real one set it afterwards.
template <class Record> Head headOf(const Record& input, int functionId) {
    return Head{text(input.Station), 0, functionId, text(input.FundAccount), text(input.Password)};
}

// For requests that have no input record: station, account and password come from the session's
// login. The result owns its strings, so the local login copy may end with this call.
Head loginHead(const Session& session, int functionId) {
    const TLoginInfo login = session.loginInfo();
    return headOf(login, functionId);
}

Fields& operator<<(Fields& fields, FieldSpec f) {
    fields.push_back(std::move(f));
    return fields;
}

// Appends a whole list, which lets a request put fields of its own in front of a head.
Fields& operator<<(Fields& fields, const Fields& more) {
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
}

// The declared width belongs to the request: 256 unless the caller passes another, such as 255 or
// 15.
FieldSpec checkField(const Session& session, int width = 256) {
    return S("check_field", width, session.checkField());
}

FieldSpec trimmedCheckField(const Session& session) {
    return S("check_field", 256, trimmed(session.checkField()));
}

QString operatorBranch(const Session& session) {
    return session.operatorRecord().BranchNo;
}

// A price must be a plain non-negative decimal, at most the system's ceiling, that the
// 3-decimal price field carries exactly; "0" is the market price where the exchange
// allows one.
double checkedPrice(const QString& priceText) {
    const QString price = trimmed(priceText);
    if (price.isEmpty())
        throw RequestRefused(RequestRefused::Reason::InvalidPrice, QStringLiteral("请输入委托价格！"));
    // Builds the exception and leaves throwing to the caller, so the format refusals below share
    // one reason and one text.
    const auto invalid = [] {
        return RequestRefused(RequestRefused::Reason::InvalidPrice, QStringLiteral("请输入正确的委托价格！"));
    };
    qsizetype digits = 0;
    qsizetype point = -1;
    for (qsizetype i = 0; i < price.size(); ++i) {
        const QChar c = price.at(i);
        if (c >= u'0' && c <= u'9') {
            ++digits;
            // Digits past the third decimal may only be zeros: "3500.1250" passes, while
            // "3500.1251" is refused rather than rounded to another price.
            if (point >= 0 && i - point > 3 && c != u'0')
                throw invalid();
        } else if (c == u'.' && point < 0) {
            point = i;
        } else {
            // Signs, exponents, inner blanks and a second point all end here, so "-5", "1e3" and
            // "1.2.3" are refused before parseDouble sees them.
            throw invalid();
        }
    }
    // Catches a lone ".", which gets through the loop without a digit.
    if (digits == 0)
        throw invalid();
    double value = 0;
    if (!biz_text::parseDouble(price.toLatin1(), value))
        throw invalid();
    // The order panel's own ceiling; it also keeps the price inside its 24-character field.
    if (value > 99999999.0)
        throw RequestRefused(RequestRefused::Reason::InvalidPrice, QStringLiteral("委托价格超出系统限制！"));
    return value;
}

// Lots are a whole number above zero; "1.5" would otherwise be rounded into another order.
QString checkedAmount(const QString& amountText) {
    const QString amount = trimmed(amountText);
    if (amount.isEmpty())
        throw RequestRefused(RequestRefused::Reason::InvalidAmount, QStringLiteral("请输入委托手数！"));
    std::int64_t lots = 0;
    bool digitsOnly = true;
    // A sign or a point must be refused, not parsed, so each character is tested. Empty text was
    // refused above, so digitsOnly cannot stay true merely for want of characters.
    for (const QChar c : amount)
        digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
    // The digit test comes first; parseInt64 then supplies the number for the zero test. "0" and
    // "000" are refused, "10" passes.
    if (!digitsOnly || !biz_text::parseInt64(amount.toLatin1(), lots) || lots <= 0)
        throw RequestRefused(RequestRefused::Reason::InvalidAmount, QStringLiteral("请正确输入委托手数！"));
    // The trimmed text is returned, not the parsed number; the integer column takes it as a
    // BizValue.
    return amount;
}

// Both password changes are function 201 and differ only in password_type: "1" from
// PackChangeFundPass, "2" from PackChangeTradePass. input.Password travels in the head and
// NewPassword after it.
void packChangePass(TBizPacker& packer, const TChangePassReqParam& input, const Session& session,
                    const char* passwordType) {
    Head h = headOf(input, 201);
    h.branch = operatorBranch(session);
    Fields f = head(h);
    f << S("password_type", 1, QString::fromLatin1(passwordType))
      << S("new_password", 15, text(input.NewPassword)) << checkField(session);
    packOne(packer, f);
}

// For queries that need nothing beyond the head and the check field; the function number alone
// tells them apart.
void packHeadOnly(TBizPacker& packer, const TLoginInfo& input, const Session& session, int functionId) {
    Fields f = head(headOf(input, functionId));
    f << checkField(session);
    packOne(packer, f);
}

// Shared by the two entrust queries, which differ only in request_num. The exchange, futures
// account and contract columns go out without content, so input supplies just the head,
// EntrustStatus and PositionStr.
void packEntrustQuery(TBizPacker& packer, const TQueryReqParam& input, const Session& session,
                      int requestNum) {
    Fields f = head(headOf(input, 1504));
    f << S("futu_exch_type", 2, kEmpty) << S("futures_account", 12, kEmpty) << S("contract_code", 20, kEmpty)
      << S("en_entrust_status", 32, text(input.EntrustStatus)) << S("query_direction", 1, QStringLiteral("1"))
      << I("request_num", requestNum) << S("position_str", 128, text(input.PositionStr))
      << checkField(session);
    packOne(packer, f);
}

// Makes a one-row subscription without head or check field. issueType selects what is subscribed;
// the callers below pass 17, 19 or 21.
void packAccountSubscription(TBizPacker& packer, int issueType, const QString& account,
                             const QString& branchNo) {
    packOne(packer,
            Fields{I("issue_type", issueType), I("branch_no", branchNo), S("fund_account", 64, account)});
}

// Makes one row per code. With an issueType a row is type then code, as for subscriptions; without
// it the code stands alone, as for quote queries. False means that the list was empty and the
// packer was left untouched, so there is nothing to send.
bool packCodeRows(TBizPacker& packer, const QStringList& codes, const char* name,
                  std::optional<int> issueType) {
    if (codes.isEmpty())
        return false;
    std::vector<Fields> rows;
    rows.reserve(std::size_t(codes.size()));
    for (const QString& code : codes) {
        Fields row;
        // The type is the same for the whole call, so all rows have one shape, as packRows
        // requires.
        if (issueType)
            row << I("issue_type", *issueType);
        row << S(name, 64, code);
        rows.push_back(std::move(row));
    }
    packRows(packer, rows);
    return true;
}

} // namespace

// ---- version 1 ----

void TPreParePack::PackLogin(TBizPacker& packer, const TLoginInfo& input, const Session& session) {
    // head() does not fit here: the login names its account through input_content, content_type
    // and account_content instead of fund_account. No check field is added either.
    packOne(packer,
            Fields{S("identity_type", 1, kEmpty), S("op_entrust_way", 1, kEntrustWay),
                   S("op_station", 64, text(input.Station)), I("branch_no", 0), I("function_id", 200),
                   S("input_content", 1, session.loginKind()), S("content_type", 1, QStringLiteral("0")),
                   S("account_content", 20, text(input.FundAccount)),
                   S("password", 15, text(input.Password))});
}

void TPreParePack::PackChangeFundPass(TBizPacker& packer, const TChangePassReqParam& input,
                                      const Session& session) {
    packChangePass(packer, input, session, "1");
}

void TPreParePack::PackChangeTradePass(TBizPacker& packer, const TChangePassReqParam& input,
                                       const Session& session) {
    packChangePass(packer, input, session, "2");
}

// Keeps no paging state: PositionStr comes from the caller at each call, and nothing is remembered
// between two calls.
void TPreParePack::PackQueryCurrent(TBizPacker& packer, const TQueryReqParam& input, const Session& session) {
    Fields f = head(headOf(input, 404));
    f << S("money_type", 1, QStringLiteral("0")) << S("query_direction", 1, QStringLiteral("0"))
      << I("request_num", 50) << S("position_str", 256, text(input.PositionStr)) << checkField(session);
    packOne(packer, f);
}

void TPreParePack::PackQueryHisTransfer(TBizPacker& packer, const TQueryReqParam& input,
                                        const Session& session) {
    // Only FundAccount, Date and EndDate come from input. The station, bank password and position
    // columns go out without content, and the account password is not among the fields, so head()
    // cannot supply this list.
    packOne(packer,
            Fields{S("identity_type", 1, kEmpty), S("op_entrust_way", 1, kEntrustWay),
                   S("op_station", 64, kEmpty), I("branch_no", 0), I("function_id", 418),
                   I("fund_account", text(input.FundAccount)), I("op_branch_no", 0),
                   S("bank_password", 15, kEmpty), I("start_date", input.Date), I("end_date", input.EndDate),
                   I("action_in", 0), I("entrust_no", 0), I("query_direction", 0), I("request_num", 1000),
                   S("position_str", 128, kEmpty), checkField(session)});
}

void TPreParePack::PackQueryTransferAccounts(TBizPacker& packer, const TLoginInfo& input,
                                             const Session& session) {
    packHeadOnly(packer, input, session, 452);
}

void TPreParePack::PackCheckContract(TBizPacker& packer, const TEntrustReqParam& input,
                                     const Session& session) {
    Head h = headOf(input, 1002);
    // Leaves identity_type out, so the table starts with op_entrust_way.
    h.identity = false;
    Fields f = head(h);
    f << S("futu_exch_type", 2, kEmpty) << S("contract_code", 20, text(input.ContractCode))
      << S("futures_account", 12, kEmpty) << checkField(session);
    packOne(packer, f);
}

void TPreParePack::PackCheckEntrustPrice(TBizPacker& packer, const TEntrustReqParam& input,
                                         const Session& session) {
    // Checked before anything is packed, so a throw leaves the packer as it was. The amount is not
    // looked at here; PackEntrust checks it.
    const double price = checkedPrice(fieldText(input.Price));
    Fields f = head(headOf(input, 1003));
    f << S("futu_exch_type", 2, text(input.ExchType)) << S("contract_code", 20, text(input.ContractCode))
      << S("entrust_bs", 1, text(input.EntrustBS)) << S("hedge_type", 1, text(input.HedgeType))
      << S("futures_direction", 1, text(input.FuturesDirection)) << F("futu_entrust_price", 3, price)
      << checkField(session);
    packOne(packer, f);
}

void TPreParePack::PackEntrust(TBizPacker& packer, const TEntrustReqParam& input, const Session& session) {
    // The price is checked first, so with both values wrong the refusal is about the price. Both
    // checks must stay ahead of packOne: a refused order then leaves no half-built packet behind.
    const double price = checkedPrice(fieldText(input.Price));
    const QString amount = checkedAmount(fieldText(input.Amount));
    Head h = headOf(input, 1004);
    // The branch comes from the session's operator record, not from the order.
    h.branch = operatorBranch(session);
    Fields f = head(h);
    // The exchange column goes out without content here, unlike in PackCheckEntrustPrice, which
    // sends input.ExchType.
    f << S("futures_account", 12, text(input.FuturesAccount)) << S("futu_exch_type", 2, kEmpty)
      << S("contract_code", 20, text(input.ContractCode)) << S("entrust_bs", 1, text(input.EntrustBS))
      << S("futures_direction", 1, text(input.FuturesDirection)) << F("futu_entrust_price", 3, price)
      << I("entrust_amount", amount) << S("hedge_type", 1, text(input.HedgeType)) << checkField(session);
    packOne(packer, f);
}

void TPreParePack::PackWithdraw(TBizPacker& packer, const TEntrustReqParam& input, const Session& session) {
    Head h = headOf(input, 1005);
    // Unlike a new order, a withdrawal takes the branch from the record passed in, so the caller
    // must fill BranchNo.
    h.branch = text(input.BranchNo);
    Fields f = head(h);
    f << I("entrust_no", input.EntrustNo) << checkField(session);
    packOne(packer, f);
}

void TPreParePack::PackConfirmBill(TBizPacker& packer, const TConfirmBillReqParam& input,
                                   const Session& session) {
    Fields f = head(headOf(input, 1008));
    f << checkField(session);
    packOne(packer, f);
}

void TPreParePack::PackBankTransfer(TBizPacker& packer, const TBankReqParam& input, const Session& session) {
    // The bank fields go out as the transfer dialog wrote them, blanks included.
    Fields f = head(headOf(input, 1011));
    // Index 3 is the head's branch_no, and only while the identity field is present. The entry is
    // replaced so that the branch goes out as text of width 20 instead of as an integer.
    f[3] = S("branch_no", 20, fieldText(input.BranchNo));
    f << S("fund_password", 10, fieldText(input.FundPassword))
      << S("bank_password", 10, fieldText(input.BankPassword)) << S("money_type", 1, QStringLiteral("0"))
      << S("transfer_direction", 1, fieldText(input.TransferDirection))
      << F("occur_balance", 2, fieldText(input.OccurBalance)) << S("bank_no", 4, fieldText(input.BankNo))
      << checkField(session);
    packOne(packer, f);
}

// The position is an argument of its own because the login record is used for the head only.
void TPreParePack::PackQueryTransfers(TBizPacker& packer, const TLoginInfo& input, const Session& session,
                                      const QString& positionStr) {
    Fields f = head(headOf(input, 1012));
    f << I("action_in", 0) << I("request_num", 500) << S("entrust_no", 5, kEmpty)
      << S("position_str", 128, positionStr) << checkField(session);
    packOne(packer, f);
}

void TPreParePack::PackQueryBankBalance(TBizPacker& packer, const TBankReqParam& input,
                                        const Session& session) {
    Head h = headOf(input, 1013);
    h.identity = false;
    // Here the branch goes through the head as an integer column and the bank fields are trimmed,
    // whereas PackBankTransfer sends the branch as text and keeps the blanks.
    h.branch = text(input.BranchNo);
    Fields f = head(h);
    f << S("fund_password", 10, text(input.FundPassword)) << S("bank_password", 10, text(input.BankPassword))
      << S("money_type", 1, QStringLiteral("0")) << S("transfer_direction", 1, kEmpty)
      << F("occur_balance", 2, kEmpty) << S("bank_no", 4, text(input.BankNo)) << checkField(session);
    packOne(packer, f);
}

void TPreParePack::PackQuerySysMsg(TBizPacker& packer, const TQueryReqParam& input, const Session& session) {
    Head h = headOf(input, 1016);
    // Switches off the head's password column; the password goes out once, passed through
    // EncodeText, as combine_password.
    h.passwordField = false;
    Fields f = head(h);
    f << S("combine_password", 32, EncodeText(text(input.Password))) << I("combine_no", input.CombineNo)
      << I("check_type", input.CheckType) << I("valid_date", input.ValidDate) << checkField(session);
    packOne(packer, f);
}

void TPreParePack::PackQueryAgentGroup(TBizPacker& packer, const Session& session) {
    Head h = loginHead(session, 1017);
    h.branch = QStringLiteral("0");
    Fields f = head(h);
    f << checkField(session);
    packOne(packer, f);
}

void TPreParePack::PackRegisterAppointment(TBizPacker& packer, const TAppointmentReqParam& input,
                                           const Session& session) {
    // branch_no and fund_account are text columns in this request, where head() would declare
    // integers, so the list is written out.
    packOne(packer, Fields{S("identity_type", 1, kEmpty), S("op_entrust_way", 1, kEntrustWay),
                           S("op_station", 64, text(input.Station)), S("branch_no", 20, text(input.BranchNo)),
                           I("function_id", 1051), S("fund_account", 15, text(input.FundAccount)),
                           S("password", 15, text(input.Password)), S("money_type", 1, QStringLiteral("0")),
                           S("bank_no", 6, text(input.BankNo)), S("draw_type", 1, text(input.DrawType)),
                           S("precont_date", 8, text(input.Date)), S("valid_date", 8, text(input.ValidDate)),
                           F("max_balance", 2, text(input.Balance)), S("remark", 256, text(input.Remark)),
                           checkField(session)});
}

void TPreParePack::PackDrawAppointment(TBizPacker& packer, const TAppointmentReqParam& input,
                                       const Session& session) {
    Head h = headOf(input, 1052);
    h.branch = text(input.BranchNo);
    Fields f = head(h);
    // The branch is sent twice, in the head and as op_branch_no, and so is BankNo, as bank_no and
    // at the end of the remark. The balance has three decimals here but two when an appointment is
    // registered or cancelled.
    f << S("fund_password", 15, text(input.FundPassword)) << S("money_type", 1, QStringLiteral("0"))
      << S("bank_no", 6, text(input.BankNo)) << F("occur_balance", 3, text(input.Balance))
      << S("remark", 256, QStringLiteral("周边预约取款：") + text(input.BankNo))
      << I("occur_date", text(input.Date)) << I("serial_no", input.SerialNo)
      << S("draw_type", 1, text(input.DrawType)) << S("audit_action", 1, kEmpty) << I("action_in", kEmpty)
      << S("check_type", 1, QStringLiteral("2")) << S("op_branch_no", 6, text(input.BranchNo))
      << checkField(session);
    packOne(packer, f);
}

void TPreParePack::PackCancelAppointment(TBizPacker& packer, const TAppointmentReqParam& input,
                                         const Session& session) {
    Head h = headOf(input, 1053);
    h.branch = text(input.BranchNo);
    Fields f = head(h);
    // occur_date is text of width 8 here, while PackDrawAppointment sends it as an integer.
    f << S("occur_date", 8, text(input.Date)) << I("serial_no", input.SerialNo)
      << F("max_balance", 2, text(input.Balance)) << checkField(session);
    packOne(packer, f);
}

void TPreParePack::PackCheckFundPass(TBizPacker& packer, const TReqHeader& input, const Session& session) {
    Head h = headOf(input, 1056);
    h.identity = false;
    // input.Password holds the fund password in this request, so the head must not send it as the
    // account password as well.
    h.passwordField = false;
    Fields f = head(h);
    f << S("fund_password", 15, text(input.Password)) << checkField(session, 255);
    packOne(packer, f);
}

void TPreParePack::PackSetIdentityInfo(TBizPacker& packer, const TIdentityInfoReqParam& input,
                                       const Session& session) {
    Head h = headOf(input, 1057);
    h.branch = operatorBranch(session);
    Fields f = head(h);
    // valid_date is a constant of this request; nothing in input changes it.
    f << S("remark", 255, text(input.Remark)) << I("valid_date", 20080808) << checkField(session, 255);
    packOne(packer, f);
}

void TPreParePack::PackCheckGroupAccount(TBizPacker& packer, const Session& session, const QString& account,
                                         const QString& password, const QString& groupPassword, int groupNo) {
    Head h = loginHead(session, 1058);
    // The station stays that of the login, while account and password are replaced by the pair to
    // be checked. They arrive as plain strings and do not pass through text(), so they are trimmed
    // here.
    h.account = trimmed(account);
    h.password = trimmed(password);
    Fields f = head(h);
    f << S("combine_password", 256, trimmed(groupPassword)) << I("combine_no", groupNo)
      << trimmedCheckField(session);
    packOne(packer, f);
}

void TPreParePack::PackWithdrawAll(TBizPacker& packer, const Session& session) {
    const TLoginInfo login = session.loginInfo();
    // The branch travels as op_branch_no in the place where head() puts branch_no, so the list is
    // written out. check_type is fixed to "A", and no single order is named.
    packOne(packer,
            Fields{S("identity_type", 1, kEmpty), S("op_entrust_way", 1, kEntrustWay),
                   S("op_station", 64, text(login.Station)), I("op_branch_no", operatorBranch(session)),
                   I("function_id", 1059), I("fund_account", text(login.FundAccount)),
                   S("password", 15, text(login.Password)), S("check_type", 1, QStringLiteral("A")),
                   checkField(session)});
}

void TPreParePack::PackTerminalInfo(TBizPacker& packer, const Session& session, QChar kind, QChar login,
                                    const QString& remark) {
    // Copied once, so the station, account, branch and client addresses in the packet come from
    // one state of the session.
    const TROperator op = session.operatorRecord();
    // The trade server address fills both station columns, and the version is that of the running
    // executable. kind and login each become a text of one character. No password or check field
    // is sent.
    packOne(packer,
            Fields{S("identity_type", 1, kEmpty), I("op_branch_no", kEmpty),
                   S("op_entrust_way", 1, kEntrustWay), S("op_station", 64, op.TradeServerIP),
                   I("function_id", 1060), I("fund_account", op.FundAccount), I("branch_no", op.BranchNo),
                   S("login_station", 64, op.TradeServerIP), S("fuclient_type", 1, QString(kind)),
                   S("fuclient_ver", 20, TToolKit::GetFileVersion(QCoreApplication::applicationFilePath())),
                   S("fuclient_os_type", 32, TToolKit::GetWindowsVersionName()),
                   S("fuclient_comp_name", 32, system_info::computerName()),
                   S("fuclient_curr_user", 32, system_info::userName()),
                   S("fuclient_curr_ip", 32, op.ClientIP), S("fuclient_curr_mac", 32, op.MacAddress),
                   S("login_no", 1, QString(login)), S("remark", 256, remark)});
}

void TPreParePack::PackSetAgentGroup(TBizPacker& packer, const Session& session, int groupNo,
                                     const QString& groupName, int action) {
    Head h = loginHead(session, 1063);
    h.branch = operatorBranch(session);
    Fields f = head(h);
    // The check field follows the head directly, before the group fields, as in the two account
    // methods below. combine_status and remark are fixed whatever the action is.
    f << trimmedCheckField(session) << I("combine_no", groupNo) << S("combine_name", 256, groupName)
      << S("combine_status", 256, QStringLiteral("0")) << S("remark", 257, QStringLiteral("客户增加"))
      << I("action_in", action);
    packOne(packer, f);
}

void TPreParePack::PackAddGroupAccount(TBizPacker& packer, const Session& session, int groupNo,
                                       const QString& account, const QString& remark) {
    Head h = loginHead(session, 1064);
    h.branch = operatorBranch(session);
    Fields f = head(h);
    // Two accounts travel in this request: fund_account in the head is the logged-in one,
    // fund_account_proxy the one to be added to the group.
    f << trimmedCheckField(session) << I("combine_no", groupNo) << I("fund_account_proxy", trimmed(account))
      << S("remark", 256, trimmed(remark));
    packOne(packer, f);
}

void TPreParePack::PackDeleteGroupAccount(TBizPacker& packer, const Session& session, int groupNo,
                                          const QString& account) {
    Head h = loginHead(session, 1065);
    h.branch = operatorBranch(session);
    Fields f = head(h);
    // The same fields as in PackAddGroupAccount without the remark, so a change to the shared ones
    // concerns both methods.
    f << trimmedCheckField(session) << I("combine_no", groupNo) << I("fund_account_proxy", trimmed(account));
    packOne(packer, f);
}

void TPreParePack::PackQueryTradeCode(TBizPacker& packer, const TLoginInfo& input, const Session& session) {
    packHeadOnly(packer, input, session, 1500);
}

void TPreParePack::PackQueryHold(TBizPacker& packer, const TQueryReqParam& input, const Session& session) {
    Fields f = head(headOf(input, 1503));
    // input can name a futures account and a contract; the exchange and entrust_bs columns go out
    // without content. The position column is futu_position_str here but position_str in the
    // entrust queries.
    f << S("futu_exch_type", 2, kEmpty) << S("futures_account", 12, text(input.FuturesAccount))
      << S("contract_code", 20, text(input.ContractCode)) << S("entrust_bs", 1, kEmpty)
      << S("query_direction", 1, QStringLiteral("0")) << I("query_mode", 0) << I("request_num", 0)
      << S("futu_position_str", 128, text(input.PositionStr)) << I("action_in", input.ActionIn)
      << checkField(session);
    packOne(packer, f);
}

void TPreParePack::PackQueryEntrust(TBizPacker& packer, const TQueryReqParam& input, const Session& session) {
    packEntrustQuery(packer, input, session, 50);
}

void TPreParePack::PackQueryEntrustFetch(TBizPacker& packer, const TQueryReqParam& input,
                                         const Session& session) {
    packEntrustQuery(packer, input, session, 1000);
}

void TPreParePack::PackQueryHisEntrust(TBizPacker& packer, const TQueryReqParam& input,
                                       const Session& session) {
    Fields f = head(headOf(input, 1505));
    // query_direction is a text column here and an integer one in PackQueryBusiness and
    // PackQueryHisBusiness, so their field lists are not interchangeable.
    f << S("futu_exch_type", 2, kEmpty) << S("futures_account", 12, kEmpty) << S("contract_code", 20, kEmpty)
      << I("begin_date", input.Date) << I("end_date", input.EndDate)
      << S("en_entrust_status", 32, text(input.EntrustStatus)) << S("query_direction", 1, QStringLiteral("1"))
      << I("request_num", 50) << S("position_str", 128, text(input.PositionStr)) << checkField(session);
    packOne(packer, f);
}

void TPreParePack::PackQueryBusiness(TBizPacker& packer, const TQueryReqParam& input,
                                     const Session& session) {
    Fields f = head(headOf(input, 1506));
    f << S("futu_exch_type", 2, kEmpty) << S("futures_account", 12, kEmpty) << S("contract_code", 20, kEmpty)
      << I("query_mode", input.QueryMode) << I("query_direction", 1) << I("request_num", 0)
      << S("futu_position_str", 128, text(input.PositionStr)) << checkField(session);
    packOne(packer, f);
}

void TPreParePack::PackQueryHisBusiness(TBizPacker& packer, const TQueryReqParam& input,
                                        const Session& session) {
    Fields f = head(headOf(input, 1507));
    f << I("begin_date", input.Date) << I("end_date", input.EndDate) << S("futu_exch_type", 2, kEmpty)
      << S("futures_account", 12, kEmpty) << S("contract_code", 20, kEmpty) << I("query_mode", 0)
      << I("query_direction", 1) << I("request_num", 50) << S("position_str", 128, text(input.PositionStr))
      << checkField(session);
    packOne(packer, f);
}

void TPreParePack::PackQueryFund(TBizPacker& packer, const TQueryReqParam& input, const Session& session) {
    Fields f = head(headOf(input, 1508));
    f << S("money_type", 1, QStringLiteral("0")) << checkField(session);
    packOne(packer, f);
}

void TPreParePack::PackQueryBailInfo(TBizPacker& packer, const TQueryReqParam& input,
                                     const Session& session) {
    Fields f = head(headOf(input, 1510));
    f << S("futu_exch_type", 2, kEmpty) << S("contract_code", 20, kEmpty) << S("hold_date", 8, kEmpty)
      << I("request_num", 200) << S("futu_position_str", 128, text(input.PositionStr)) << checkField(session);
    packOne(packer, f);
}

void TPreParePack::PackQueryBill(TBizPacker& packer, const TQueryReqParam& input, const Session& session) {
    // A daily bill begins and ends on input.Date with total type "0"; TotalType is read only for a
    // monthly bill.
    std::int64_t begin = input.Date;
    std::int64_t end = input.Date;
    QString totalType = QStringLiteral("0");
    if (input.BillMonthly != 0) {
        // Date is read as yyyymmdd. 20240215 gives yearMonth 202402, begin 20240201 and, as that
        // month has 29 days, end 20240229.
        const std::int64_t yearMonth = std::int64_t(input.Date) / 100;
        // 202402 splits into year 2024 and month 2. Day 1 exists in each month, whereas the day of
        // input.Date is not needed for the month's length.
        const QDate first(int(yearMonth / 100), int(yearMonth % 100), 1);
        begin = yearMonth * 100 + 1;
        end = yearMonth * 100 + TToolKit::DaysInMonth(first);
        totalType = QString::number(input.TotalType);
    }
    // Written out because several text columns, among them the station and the password, are
    // declared 256 wide here, not with the widths that head() uses.
    packOne(packer,
            Fields{S("identity_type", 1, kEmpty), S("op_entrust_way", 256, kEntrustWay),
                   S("op_station", 256, text(input.Station)), I("branch_no", 0), I("function_id", 1521),
                   I("fund_account", text(input.FundAccount)), S("password", 256, text(input.Password)),
                   I("begin_date", begin), I("end_date", end), S("total_type", 256, totalType),
                   S("money_type", 256, QStringLiteral("0")),
                   S("vc_frame", 256, QString::number(input.BillFrame)), checkField(session),
                   S("language_type", 256, QString::number(LType()))});
}

void TPreParePack::PackQueryAppointments(TBizPacker& packer, const TAppointmentReqParam& input,
                                         const Session& session) {
    Head h = headOf(input, 1525);
    h.branch = text(input.BranchNo);
    Fields f = head(h);
    // TreatStatus is the one field read without trimming, so a blank in it goes into the packet as
    // a blank.
    f << I("begin_date", text(input.BeginDate)) << I("end_date", text(input.EndDate))
      << S("draw_type", 1, text(input.DrawType)) << S("treat_status", 1, fieldText(input.TreatStatus))
      << S("en_bank_no", 10, text(input.BankNo)) << S("en_money_type", 3, QStringLiteral("0"))
      << I("request_num", 50) << S("position_str", 128, kEmpty) << checkField(session);
    packOne(packer, f);
}

void TPreParePack::PackQueryAppointmentBanks(TBizPacker& packer, const TLoginInfo& input,
                                             const Session& session) {
    packHeadOnly(packer, input, session, 1527);
}

void TPreParePack::PackQueryExchangeTime(TBizPacker& packer, const TLoginInfo& input,
                                         const Session& session) {
    Fields f = head(headOf(input, 1528));
    f << checkField(session, 15);
    packOne(packer, f);
}

void TPreParePack::PackQueryCfmmcKey(TBizPacker& packer, const TLoginInfo& input, const Session& session) {
    Head h = headOf(input, 1532);
    h.identity = false;
    // identity_type and op_branch_no stand before the rest, so they are written first. The head is
    // told to omit its own identity_type, which would otherwise appear twice.
    Fields f{S("identity_type", 1, kEmpty), S("op_branch_no", 1, QStringLiteral("0"))};
    f << head(h) << checkField(session, 255);
    packOne(packer, f);
}

void TPreParePack::PackQueryArbiContracts(TBizPacker& packer, const TQueryReqParam& input,
                                          const Session& session) {
    Fields f = head(headOf(input, 1533));
    // The exchange code is "F" followed by the number: ExchangeNo 3 gives "F3", which fills the
    // two-character column.
    f << I("request_num", 1000)
      << S("futu_exch_type", 2, QStringLiteral("F") + QString::number(input.ExchangeNo))
      << checkField(session);
    packOne(packer, f);
}

void TPreParePack::PackQueryIdentityInfo(TBizPacker& packer, const TLoginInfo& input,
                                         const Session& session) {
    packHeadOnly(packer, input, session, 1535);
}

// The session is not used: the request has no head, password or check field, just the station, the
// client id and fixed values.
void TPreParePack::PackUnifiedAuth(TBizPacker& packer, const TLoginInfo& input, const Session&) {
    packOne(packer, Fields{S("op_station", 256, text(input.Station)), S("auth_op_station", 256, kEmpty),
                           S("terminal_way", 256, QStringLiteral("1000")),
                           S("app_system_id", 256, QStringLiteral("1")),
                           S("app_user_id", 256, text(input.ClientId)), S("auth_product_type", 256, kEmpty)});
}

// ---- version 2 ----

void TPreParePack::PackSubscribeAccount(TBizPacker& packer, const QString& account, const QString& branchNo) {
    packAccountSubscription(packer, 17, account, branchNo);
}

// Packs one row per item, each with issue type 17. An empty list answers false before packRows,
// which needs a first row.
bool TPreParePack::PackSubscribeAccounts(TBizPacker& packer, const QStringList& items) {
    if (items.isEmpty())
        return false;
    std::vector<Fields> rows;
    rows.reserve(std::size_t(items.size()));
    for (const QString& item : items) {
        // Splits at the first semicolon: "8001;12" gives account 8001 and branch 12. An item
        // without a semicolon is the account alone, and its branch is empty.
        const qsizetype semicolon = item.indexOf(u';');
        const QString account = semicolon < 0 ? item : item.left(semicolon);
        const QString branch = semicolon < 0 ? QString() : item.mid(semicolon + 1);
        rows.push_back(Fields{I("issue_type", 17), I("branch_no", branch), S("fund_account", 64, account)});
    }
    packRows(packer, rows);
    return true;
}

void TPreParePack::PackSubscribeSysMsg(TBizPacker& packer, const QString& account, const QString& branchNo) {
    packAccountSubscription(packer, 19, account, branchNo);
}

void TPreParePack::PackSubscribeCondition(TBizPacker& packer, const QString& account,
                                          const QString& branchNo) {
    packAccountSubscription(packer, 21, account, branchNo);
}

bool TPreParePack::PackSubscribeQuotes(TBizPacker& packer, const QStringList& codes, int subType) {
    // The type decides the column name: 16 sends contract_code and 18 sends arbicontract_id. Any
    // other type packs nothing and answers false, just as an empty list does.
    if (subType == 16)
        return packCodeRows(packer, codes, "contract_code", subType);
    if (subType == 18)
        return packCodeRows(packer, codes, "arbicontract_id", subType);
    return false;
}

void TPreParePack::PackSubscribeQuote(TBizPacker& packer, const QString& code, int subType) {
    packOne(packer, Fields{I("issue_type", subType), S("contract_code", 64, code)});
}

bool TPreParePack::PackQueryQuotes(TBizPacker& packer, const QStringList& codes) {
    // A query passes no issue type, so its rows hold the code column alone.
    return packCodeRows(packer, codes, "contract_code", std::nullopt);
}

bool TPreParePack::PackQueryArbiQuotes(TBizPacker& packer, const QStringList& codes) {
    return packCodeRows(packer, codes, "arbicontract_id", std::nullopt);
}

void TPreParePack::PackTerminalAuth(TBizPacker& packer, const QString& authId, const TLoginInfo& input) {
    // The station column takes TradeServerIP from the login record, whereas PackUnifiedAuth sends
    // Station. Neither the account nor the password is sent.
    packOne(packer, Fields{S("op_station", 256, text(input.TradeServerIP)), S("auth_op_station", 256, kEmpty),
                           S("terminal_way", 256, QStringLiteral("1000")), S("auth_id", 256, authId),
                           S("app_system_id", 256, QStringLiteral("1"))});
}

// The layout read here is two digits, eight groups and a tail of one to four digits. The second
// digit is the group width w, and a group is w skipped digits followed by one digit of the date.
// Text that departs from this gives nullopt rather than a guessed date.
std::optional<QString> tradingDateOfCheckField(const QString& checkField) {
    constexpr int kDateLength = 8;
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    // The length is tested first so that at(0) and at(1) exist, and the digit tests ensure that
    // digitValue below gets a real digit.
    if (checkField.size() < 2 || !isDigit(checkField.at(0)) || !isDigit(checkField.at(1)))
        return std::nullopt;
    const int groupWidth = checkField.at(1).digitValue();
    // Refuses widths 0 and 1, which leaves 2 to 9.
    if (groupWidth < 2)
        return std::nullopt;
    // Width 2 gives tailStart 2 + 8 * 3 = 26, so texts of 27 to 30 characters are accepted; width
    // 3 gives 34 and lengths 35 to 38.
    const qsizetype tailStart = 2 + qsizetype(kDateLength) * (groupWidth + 1);
    const qsizetype tailLength = checkField.size() - tailStart;
    if (tailLength < 1 || tailLength > 4)
        return std::nullopt;
    // The skipped positions and the tail must be digits too, so a text of another form is not
    // taken for this one merely because its length fits.
    for (qsizetype i = 0; i < checkField.size(); ++i) {
        if (!isDigit(checkField.at(i)))
            return std::nullopt;
    }
    QString date;
    // Takes the last character of each group. With width 2 the indexes are 4, 7, 10 and so on up
    // to 25, just before the tail, so at() stays in range.
    for (int k = 0; k < kDateLength; ++k)
        date += checkField.at(2 + qsizetype(k) * (groupWidth + 1) + groupWidth);
    // Eight digits need not make a date: 20240230 has the right shape and is refused here.
    if (!QDate::fromString(date, QStringLiteral("yyyyMMdd")).isValid())
        return std::nullopt;
    return date;
}
