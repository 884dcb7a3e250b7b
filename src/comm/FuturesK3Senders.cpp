// The senders of TFuturesK3Comm: one per request and kind of use, each naming its channel,
// body version, waiting mode, route marker and builder.

#include "CommRouting.h"
#include "IMainWindowLink.h"
#include "IPluginBridges.h"
#include "Session.h"
#include "foundation/BizPacket.h"
#include "foundation/BizPacketImpl.h"
#include "foundation/uTranslation.h"
#include "platform/Gbk.h"
#include "uFuturesK3Comm.h"
#include "uPreParePack.h"
#include "uRCTradeProc.h"

namespace {

// Gives the builders a valid reference even when the context has no session: they then read one
// shared, default-constructed Session. It is const and static, so it outlives the send and no
// request can leave data in it for the next.
const Session& sessionOf(const TCommContext& context) {
    static const Session empty;
    return context.session ? *context.session : empty;
}

// Common start of the trade requests. Senders change single fields afterwards, for example
// SendQueryEntrustFetch replaces the timeout and SendTerminalAuth the version, so a default
// altered here reaches every sender that does not override it.
TRequestOptions trade(int funcNo, TWaitMode mode = TWaitMode::Async) {
    TRequestOptions o;
    o.Channel = TChannel::Trade;
    o.FuncNo = funcNo;
    o.Mode = mode;
    o.TimeoutMs = TFuturesK3Comm::kWaitMs;
    return o;
}

// Works on a copy, so it can wrap a call inside a macro argument: withStep(trade(1016)) is the
// plain 1016 request with PostStep as its only difference.
TRequestOptions withStep(TRequestOptions o) {
    o.PostStep = true;
    return o;
}

// Common start of the push requests, which use body version 2. The push type stays at -1 for
// requests that name none, as the two quote queries do. Mode and timeout keep the defaults of
// TRequestOptions.
TRequestOptions pushRequest(int funcNo, int pushType = -1) {
    TRequestOptions o;
    o.Channel = TChannel::Push;
    o.FuncNo = funcNo;
    o.Version = 2;
    o.PushType = pushType;
    return o;
}

// Early result of the push senders when the link is down or the input is empty. Nothing has been
// packed or sent at that point, and the status differs from the NoConnection that the plug-in
// senders return.
TSendResult skipped() {
    return {TSendStatus::Skipped, {}, 0};
}

// The function number says whether to add or drop a subscription, and the push type says which
// kind. The quote senders use the same builders for both directions, so mixing up these two
// constants would reverse the request without any other sign.
constexpr int kSubscribe = 620001;
constexpr int kUnsubscribe = 620002;

} // namespace

// ---- waited, applied by the reply processor ------------------------------------------------

#define QM_APPLIED(name, fn, Input, builder)                                                                 \
    TSendResult TFuturesK3Comm::name(const Input& input) {                                                   \
        TWaitedAnswer answer;                                                                                \
        const Session& s = sessionOf(context_);                                                              \
        TSendResult r = SendPacked(                                                                          \
            trade(fn, TWaitMode::Waited), [&](TBizPacker& p) { TPreParePack::builder(p, input, s); },        \
            &answer);                                                                                        \
        if (r.Status == TSendStatus::Answered)                                                               \
            ApplyAnswer(fn, answer);                                                                         \
        return r;                                                                                            \
    }

// Each line makes a sender that packs through its builder, waits, and passes the answer to
// ApplyAnswer under the same function number. Answered means only that a reply came, so a refusal
// is applied too, while a send without a reply leaves nothing to apply. The two password changes
// share 201 and differ by builder alone, so the builder name must match the sender.
QM_APPLIED(SendChangeTradePass, 201, TChangePassReqParam, PackChangeTradePass)
QM_APPLIED(SendChangeFundPass, 201, TChangePassReqParam, PackChangeFundPass)
QM_APPLIED(SendCheckContractSync, 1002, TEntrustReqParam, PackCheckContract)
QM_APPLIED(SendConfirmBill, 1008, TConfirmBillReqParam, PackConfirmBill)
QM_APPLIED(SendCheckFundPass, 1056, TReqHeader, PackCheckFundPass)
QM_APPLIED(SendSetIdentityInfo, 1057, TIdentityInfoReqParam, PackSetIdentityInfo)
#undef QM_APPLIED

TSendResult TFuturesK3Comm::SendLogin(const TLoginInfo& login) {
    TWaitedAnswer answer;
    // The login is split in two: SendLoginUnapplied sends and waits, and the answer is applied
    // here. Whoever calls SendLoginUnapplied directly gets the raw answer and decides what to do
    // with it.
    TSendResult r = SendLoginUnapplied(login, answer);
    if (r.Status == TSendStatus::Answered)
        ApplyAnswer(200, answer);
    return r;
}

// The caller owns answer and should read it only when the returned status is Answered, the same
// test SendLogin makes before applying it.
TSendResult TFuturesK3Comm::SendLoginUnapplied(const TLoginInfo& login, TWaitedAnswer& answer) {
    TRequestOptions o = trade(200, TWaitMode::Waited);
    // trade() leaves the policy at its default, so it has to be set before the send. The unified
    // authentication below has a policy of its own.
    o.Policy = TStatusPolicy::Login;
    const Session& s = sessionOf(context_);
    // The builder lambda captures by reference, here and in the other senders. It is valid only
    // while the sender is running, so SendPacked has to call it before returning and must not keep
    // it for later.
    return SendPacked(
        o, [&](TBizPacker& p) { TPreParePack::PackLogin(p, login, s); }, &answer);
}

// Follows the same path as SendLogin, with its own function number, policy and builder, but sends
// and applies in one method. The number appears twice, in the options and in ApplyAnswer, and both
// must stay equal.
TSendResult TFuturesK3Comm::SendUnifiedAuth(const TLoginInfo& login) {
    TRequestOptions o = trade(719022, TWaitMode::Waited);
    o.Policy = TStatusPolicy::UnifiedAuth;
    TWaitedAnswer answer;
    const Session& s = sessionOf(context_);
    TSendResult r = SendPacked(
        o, [&](TBizPacker& p) { TPreParePack::PackUnifiedAuth(p, login, s); }, &answer);
    if (r.Status == TSendStatus::Answered)
        ApplyAnswer(719022, answer);
    return r;
}

// ---- asynchronous ----------------------------------------------------------------------------

#define QM_ASYNC(name, options, Input, builder)                                                              \
    TSendResult TFuturesK3Comm::name(const Input& input) {                                                   \
        const Session& s = sessionOf(context_);                                                              \
        return SendPacked(options, [&](TBizPacker& p) { TPreParePack::builder(p, input, s); });              \
    }

// Each line makes a sender that passes no answer object, so its result tells how the send went and
// not what the server replied. The options expression is pasted into the method and evaluated on
// each call. Number 1002 is also used by SendCheckContractSync and SendCheckContractFetch with the
// same builder; only the waiting and the use of the answer differ.
QM_ASYNC(SendQueryCurrent, trade(404), TQueryReqParam, PackQueryCurrent)
QM_ASYNC(SendQueryHisTransfer, trade(418), TQueryReqParam, PackQueryHisTransfer)
QM_ASYNC(SendQueryTransferAccounts, trade(452), TLoginInfo, PackQueryTransferAccounts)
QM_ASYNC(SendCheckContract, trade(1002), TEntrustReqParam, PackCheckContract)
QM_ASYNC(SendCheckEntrustPrice, trade(1003), TEntrustReqParam, PackCheckEntrustPrice)
QM_ASYNC(SendEntrust, trade(1004), TEntrustReqParam, PackEntrust)
QM_ASYNC(SendWithdraw, trade(1005), TEntrustReqParam, PackWithdraw)
QM_ASYNC(SendBankTransfer, trade(1011), TBankReqParam, PackBankTransfer)
QM_ASYNC(SendQueryBankBalance, trade(1013), TBankReqParam, PackQueryBankBalance)
QM_ASYNC(SendQuerySysMsg, withStep(trade(1016)), TQueryReqParam, PackQuerySysMsg)
QM_ASYNC(SendRegisterAppointment, trade(1051), TAppointmentReqParam, PackRegisterAppointment)
QM_ASYNC(SendDrawAppointment, trade(1052), TAppointmentReqParam, PackDrawAppointment)
QM_ASYNC(SendCancelAppointment, trade(1053), TAppointmentReqParam, PackCancelAppointment)
QM_ASYNC(SendQueryTradeCode, withStep(trade(1500)), TLoginInfo, PackQueryTradeCode)
QM_ASYNC(SendQueryHold, trade(1503), TQueryReqParam, PackQueryHold)
QM_ASYNC(SendQueryEntrust, trade(1504), TQueryReqParam, PackQueryEntrust)
QM_ASYNC(SendQueryHisEntrust, trade(1505), TQueryReqParam, PackQueryHisEntrust)
QM_ASYNC(SendQueryBusiness, trade(1506), TQueryReqParam, PackQueryBusiness)
QM_ASYNC(SendQueryHisBusiness, trade(1507), TQueryReqParam, PackQueryHisBusiness)
QM_ASYNC(SendQueryFund, trade(1508), TQueryReqParam, PackQueryFund)
QM_ASYNC(SendQueryBailInfo, trade(1510), TQueryReqParam, PackQueryBailInfo)
QM_ASYNC(SendQueryBill, trade(1521), TQueryReqParam, PackQueryBill)
QM_ASYNC(SendQueryAppointments, trade(1525), TAppointmentReqParam, PackQueryAppointments)
QM_ASYNC(SendQueryAppointmentBanks, trade(1527), TLoginInfo, PackQueryAppointmentBanks)
QM_ASYNC(SendQueryExchangeTime, withStep(trade(1528)), TLoginInfo, PackQueryExchangeTime)
QM_ASYNC(SendQueryCfmmcKey, withStep(trade(1532)), TLoginInfo, PackQueryCfmmcKey)
QM_ASYNC(SendQueryIdentityInfo, withStep(trade(1535)), TLoginInfo, PackQueryIdentityInfo)
QM_ASYNC(SendQueryArbiContracts, trade(1533), TQueryReqParam, PackQueryArbiContracts)

TSendResult TFuturesK3Comm::SendQueryHold(const TQueryReqParam& input, int routeMarker) {
    TRequestOptions o = trade(1503);
    // HasMarker and Marker are set together, as in every marked sender here. The marker stays in
    // the options: the builder gets the same input as in the overload without a marker, so the
    // packed body does not depend on it.
    o.HasMarker = true;
    o.Marker = routeMarker;
    const Session& s = sessionOf(context_);
    return SendPacked(o, [&](TBizPacker& p) { TPreParePack::PackQueryHold(p, input, s); });
}
#undef QM_ASYNC

TSendResult TFuturesK3Comm::SendQueryTransfers(const TLoginInfo& login, const QString& positionStr) {
    const Session& s = sessionOf(context_);
    // Written out because the builder takes positionStr after the session, which the QM_ASYNC form
    // cannot pass.
    return SendPacked(trade(1012),
                      [&](TBizPacker& p) { TPreParePack::PackQueryTransfers(p, login, s, positionStr); });
}

TSendResult TFuturesK3Comm::SendWithdrawAll() {
    const Session& s = sessionOf(context_);
    // There is no input record: apart from the packer, the session is all the builder gets to work
    // from.
    return SendPacked(trade(1059), [&](TBizPacker& p) { TPreParePack::PackWithdrawAll(p, s); });
}

TSendResult TFuturesK3Comm::SendTerminalInfo(QChar kind, QChar login, const QString& remark) {
    // The options come without withStep because the step depends on the login argument. With 'I'
    // and a successful send one step is posted below; with another letter, or after a failed send,
    // none is.
    const Session& s = sessionOf(context_);
    TSendResult r = SendPacked(
        trade(1060), [&](TBizPacker& p) { TPreParePack::PackTerminalInfo(p, s, kind, login, remark); });
    // The login step goes on after a normal send only; the logout sends no step.
    if (login == QLatin1Char('I') && r.Ok())
        postStep();
    return r;
}

// The numbers 1063, 1064 and 1065 of the three group senders are in TCommRouting's default module
// answer set. A changed number has to be changed there as well, or its answer is no longer let
// through while agent ordering is on without the compact order window.
TSendResult TFuturesK3Comm::SendSetAgentGroup(int groupNo, const QString& groupName, int action) {
    const Session& s = sessionOf(context_);
    return SendPacked(trade(1063), [&](TBizPacker& p) {
        TPreParePack::PackSetAgentGroup(p, s, groupNo, groupName, action);
    });
}

TSendResult TFuturesK3Comm::SendAddGroupAccount(int groupNo, const QString& account, const QString& remark) {
    const Session& s = sessionOf(context_);
    return SendPacked(trade(1064), [&](TBizPacker& p) {
        TPreParePack::PackAddGroupAccount(p, s, groupNo, account, remark);
    });
}

TSendResult TFuturesK3Comm::SendDeleteGroupAccount(int groupNo, const QString& account) {
    const Session& s = sessionOf(context_);
    return SendPacked(trade(1065),
                      [&](TBizPacker& p) { TPreParePack::PackDeleteGroupAccount(p, s, groupNo, account); });
}

// Takes the login from the caller and never reads the session, so it does not depend on one being
// set. It is the one trade request here that uses body version 2, which is otherwise set for the
// push channel.
TSendResult TFuturesK3Comm::SendTerminalAuth(const QString& authId, const TLoginInfo& login) {
    TRequestOptions o = trade(719001);
    o.Version = 2;
    return SendPacked(o, [&](TBizPacker& p) { TPreParePack::PackTerminalAuth(p, authId, login); });
}

// ---- fetch -----------------------------------------------------------------------------------

bool TFuturesK3Comm::SendCheckContractFetch(const QString& contractCode, TContractPriceInfo& out) {
    // Blocks the caller until the check is answered or fails. Each false return comes before out
    // is first written, so the caller's record then keeps its old content.
    if (!tradeLinkUp())
        return false;
    // Cut to the record's width the code would name another contract, and its prices
    // would price this one's orders.
    const QString code = contractCode.trimmed();
    // The limit counts GBK bytes, not characters: a Chinese character takes two, so four of them
    // need eight bytes of the field. A code that fills the field exactly still passes.
    if (code.isEmpty() || gbk::byteLength(code) > qsizetype(sizeof TEntrustReqParam::ContractCode))
        return false;
    const Session& s = sessionOf(context_);
    // Taken as one copy, so the account and the password below come from the same login record.
    const TLoginInfo login = s.loginInfo();
    const TROperator op = s.operatorRecord();
    // Starting from zeros keeps the fields that are not set here from carrying stray memory to the
    // builder.
    auto order = zeroRecord<TEntrustReqParam>();
    // Copies as many bytes as the order's field holds, so the login's field must be at least as
    // wide. A change to either record's width has to take the other into account.
    std::memcpy(order.FundAccount, login.FundAccount, sizeof order.FundAccount);
    std::memcpy(order.Password, login.Password, sizeof order.Password);
    // The semicolon is written even when a part is empty, so two empty parts still give ";".
    setFieldText(order.Station, op.ClientIP + QLatin1Char(';') + op.MacAddress);
    setFieldText(order.ContractCode, code);

    TWaitedAnswer answer;
    const TSendResult r = SendPacked(
        trade(1002, TWaitMode::Waited), [&](TBizPacker& p) { TPreParePack::PackCheckContract(p, order, s); },
        &answer);
    // A refused check carries no prices: read as zeros they would become market orders.
    if (r.Status != TSendStatus::Answered || r.AnswerStatus != 0)
        return false;
    // The unpacker type is fixed here, while openAnswer below picks one from the body.
    TBiz1Unpacker unpacker;
    try {
        unpacker.Open(answer.Body);
    } catch (const std::exception&) {
        // An unreadable body ends like a refused check, so the caller has one failure case to
        // handle.
        return false;
    }
    // A missing field reads as empty text instead of failing the whole check.
    const auto text = [&](const char* name) {
        TBizField* f = unpacker.GetField(name);
        return f ? f->AsString().trimmed() : QString();
    };
    // Normalises a price to text with three decimals: "3521.5" becomes "3521.500". Empty or
    // non-numeric text gives "0.000".
    const auto price = [&](const char* name) {
        bool ok = false;
        const double v = text(name).toDouble(&ok);
        return QString::number(ok ? v : 0.0, 'f', 3);
    };
    // Quantities are read as whole numbers and written without decimals, so 12 gives "12" and a
    // missing field gives "0".
    const auto amount = [&](const char* name) {
        TBizField* f = unpacker.GetField(name);
        bool ok = false;
        const qint64 v = f ? f->AsInt64(&ok) : 0;
        return QString::number(ok ? v : 0);
    };
    // Clears what an earlier check left in the record, so fields not filled below are zero and not
    // stale.
    out = zeroRecord<TContractPriceInfo>();
    setFieldText(out.buy_high_price, price("buy_high_price"));
    setFieldText(out.sale_low_price, price("sale_low_price"));
    setFieldText(out.uplimited_price, price("uplimited_price"));
    setFieldText(out.downlimited_price, price("downlimited_price"));
    setFieldText(out.futu_last_price, price("futu_last_price"));
    // Copied as text: passing it through price would turn a non-numeric value into "0.000".
    setFieldText(out.futu_exch_type, text("futu_exch_type"));
    setFieldText(out.buy_amount, amount("buy_amount"));
    setFieldText(out.sale_amount, amount("sale_amount"));
    setFieldText(out.real_buy_amount, amount("real_buy_amount"));
    setFieldText(out.real_sale_amount, amount("real_sale_amount"));
    return true;
}

namespace {

// Chooses the unpacker from the body itself and hands ownership to the caller. A body that fails
// to open gives null, so callers test one pointer and need no exception handling of their own.
std::unique_ptr<TBizUnpacker> openAnswer(const QByteArray& body) {
    std::unique_ptr<TBizUnpacker> unpacker = CreateUnpackerFor(body);
    try {
        unpacker->Open(body);
    } catch (const std::exception&) {
        return nullptr;
    }
    return unpacker;
}

} // namespace

std::unique_ptr<TBizUnpacker> TFuturesK3Comm::SendQueryEntrustFetch(const TQueryReqParam& input,
                                                                    TSendResult* result) {
    TRequestOptions o = trade(1504, TWaitMode::Waited);
    // Replaces the usual wait with the short one, since the calling thread is held until the
    // answer comes.
    o.TimeoutMs = kShortWaitMs;
    TWaitedAnswer answer;
    const Session& s = sessionOf(context_);
    const TSendResult r = SendPacked(
        o, [&](TBizPacker& p) { TPreParePack::PackQueryEntrustFetch(p, input, s); }, &answer);
    // Stored before the checks, so a caller that gets null can still tell a failed send from a
    // refusal by the server.
    if (result)
        *result = r;
    if (r.Status != TSendStatus::Answered)
        return nullptr;
    // Opened before the status is looked at, because the server's error text is read from the same
    // body. If the body cannot be opened, null is returned and no message is shown.
    std::unique_ptr<TBizUnpacker> unpacker = openAnswer(answer.Body);
    if (!unpacker)
        return nullptr;
    if (answer.Status != 0) {
        const QString text = TranslateText(QStringLiteral("持仓挂单信息获取失败！"), kTransMsg) +
                             TProcessRecvData::ServerErrorText(*unpacker);
        // The text is captured by value, so the message does not depend on this method's locals.
        // The window is captured as a bare pointer and must still exist when the call runs.
        if (IMainWindowLink* window = context_.mainWindow)
            OnGuiThread([window, text] { window->ShowReturnMsg(0, text); });
        return nullptr;
    }
    return unpacker;
}

// Unlike SendQueryEntrustFetch, this does not turn a refusal into null: the opened answer is
// returned whatever its status. A caller that needs to know passes result and looks at
// AnswerStatus.
std::unique_ptr<TBizUnpacker> TFuturesK3Comm::SendQueryAgentGroup(TSendResult* result) {
    if (!tradeLinkUp()) {
        // Shown, and still tried: the link state may lag behind a link that just came up.
        const QString text = TranslateText(QStringLiteral("获取代理小组信息失败:"), kTransMsg);
        if (IMainWindowLink* window = context_.mainWindow)
            OnGuiThread([window, text] { window->ShowReturnMsg(0, text); });
    }
    TWaitedAnswer answer;
    const Session& s = sessionOf(context_);
    const TSendResult r = SendPacked(
        trade(1017, TWaitMode::Waited), [&](TBizPacker& p) { TPreParePack::PackQueryAgentGroup(p, s); },
        &answer);
    // Filled in even when null is returned below, so the reason for a missing answer is not lost.
    if (result)
        *result = r;
    if (r.Status != TSendStatus::Answered)
        return nullptr;
    return openAnswer(answer.Body);
}

bool TFuturesK3Comm::SendCheckGroupAccount(const QString& account, const QString& password,
                                           const QString& groupPassword, int groupNo) {
    const Session& s = sessionOf(context_);
    const TSendResult r = SendPacked(trade(1058, TWaitMode::Waited), [&](TBizPacker& p) {
        TPreParePack::PackCheckGroupAccount(p, s, account, password, groupPassword, groupNo);
    });
    // True needs both a reply and status 0. A timeout, a failed send and a refusal all read as
    // false, so false alone does not prove that the password was wrong. The status in the result
    // is enough, so no answer object is passed.
    return r.Status == TSendStatus::Answered && r.AnswerStatus == 0;
}

bool TFuturesK3Comm::SendPackerSync(TBizPacker& packer, int funcNo, QByteArray& out) {
    // Checks the connection itself and not the link state that tradeLinkUp() reports to other
    // senders.
    if (!HasConnection(TChannel::Trade))
        return false;
    TRequestOptions o = trade(funcNo, TWaitMode::Waited);
    TWaitedAnswer answer;
    // The caller has already filled the packer, so it goes out through SendBody without a builder.
    // The view does not own the bytes: the packer must stay alive and unchanged until the call
    // returns.
    const TSendResult r = SendBody(o, QByteArrayView(packer.GetBuffer(), packer.GetLength()), &answer);
    if (r.Status != TSendStatus::Answered)
        return false;
    // Hands over the whole answer, not just its body. True means that a reply came, whatever its
    // status, so the caller has to read the status from it. On false, out is left unchanged.
    out = answer.Whole;
    return true;
}

// ---- push channel ----------------------------------------------------------------------------

TSendResult TFuturesK3Comm::SendSubscribeAccount(const QString& account, const QString& branchNo) {
    // A branch number of spaces counts as empty. Trimming is for this test only: the builder gets
    // the text as it was passed. The batch form below shares push type 17 and differs by its
    // builder.
    if (!pushLinkUp() || branchNo.trimmed().isEmpty())
        return skipped();
    return SendPacked(pushRequest(kSubscribe, 17),
                      [&](TBizPacker& p) { TPreParePack::PackSubscribeAccount(p, account, branchNo); });
}

TSendResult TFuturesK3Comm::SendSubscribeAccounts(const QStringList& items) {
    // Only an empty list is skipped; the items themselves go to the builder as given.
    if (!pushLinkUp() || items.isEmpty())
        return skipped();
    return SendPacked(pushRequest(kSubscribe, 17),
                      [&](TBizPacker& p) { TPreParePack::PackSubscribeAccounts(p, items); });
}

TSendResult TFuturesK3Comm::SendSubscribeSysMsg(const QString& account, const QString& branchNo) {
    if (!pushLinkUp() || branchNo.trimmed().isEmpty())
        return skipped();
    // The push type has to fit the builder: 19 goes with system messages, as 17 does with accounts
    // and 21 with conditions.
    return SendPacked(pushRequest(kSubscribe, 19),
                      [&](TBizPacker& p) { TPreParePack::PackSubscribeSysMsg(p, account, branchNo); });
}

TSendResult TFuturesK3Comm::SendSubscribeCondition(const QString& account, const QString& branchNo) {
    if (!pushLinkUp() || branchNo.trimmed().isEmpty())
        return skipped();
    return SendPacked(pushRequest(kSubscribe, 21),
                      [&](TBizPacker& p) { TPreParePack::PackSubscribeCondition(p, account, branchNo); });
}

TSendResult TFuturesK3Comm::SendSubscribeQuotes(const QStringList& codes, int subType) {
    // The list form takes only types 16 and 18. A call with 17, the type of the account
    // subscription, is skipped even with the link up and codes in the list.
    if (!pushLinkUp() || codes.isEmpty() || (subType != 16 && subType != 18))
        return skipped();
    // subType goes into the options and into the body; both must carry the same value.
    return SendPacked(pushRequest(kSubscribe, subType),
                      [&](TBizPacker& p) { TPreParePack::PackSubscribeQuotes(p, codes, subType); });
}

TSendResult TFuturesK3Comm::SendSubscribeQuote(const QString& code, int subType) {
    if (!pushLinkUp() || code.trimmed().isEmpty())
        return skipped();
    return SendPacked(pushRequest(kSubscribe, subType),
                      [&](TBizPacker& p) { TPreParePack::PackSubscribeQuote(p, code, subType); });
}

TSendResult TFuturesK3Comm::SendUnsubscribeQuotes(const QStringList& codes, int subType) {
    if (!pushLinkUp() || codes.isEmpty() || (subType != 16 && subType != 18))
        return skipped();
    // Uses the subscribe builder on purpose: for the same codes and type, the function number is
    // what makes this a removal.
    return SendPacked(pushRequest(kUnsubscribe, subType),
                      [&](TBizPacker& p) { TPreParePack::PackSubscribeQuotes(p, codes, subType); });
}

TSendResult TFuturesK3Comm::SendUnsubscribeQuote(const QString& code, int subType) {
    if (!pushLinkUp() || code.trimmed().isEmpty())
        return skipped();
    return SendPacked(pushRequest(kUnsubscribe, subType),
                      [&](TBizPacker& p) { TPreParePack::PackSubscribeQuote(p, code, subType); });
}

TSendResult TFuturesK3Comm::SendQueryQuotes(const QStringList& codes) {
    if (!pushLinkUp() || codes.isEmpty())
        return skipped();
    // No push type is given, so it stays at -1. Both query numbers, 620200 and 620201, are in the
    // default module answer set of TCommRouting and have to be kept in step with it.
    return SendPacked(pushRequest(620200), [&](TBizPacker& p) { TPreParePack::PackQueryQuotes(p, codes); });
}

TSendResult TFuturesK3Comm::SendQueryArbiQuotes(const QStringList& codes) {
    if (!pushLinkUp() || codes.isEmpty())
        return skipped();
    return SendPacked(pushRequest(620201),
                      [&](TBizPacker& p) { TPreParePack::PackQueryArbiQuotes(p, codes); });
}

// ---- plug-ins --------------------------------------------------------------------------------

TSendResult TFuturesK3Comm::SendPluginRequest(QByteArrayView body, int funcNo, int mode, int marker) {
    // The body arrives already packed, so it is sent as it is. Without a link the plug-in gets
    // NoConnection at once and does not wait for a timeout.
    if (!tradeLinkUp())
        return {TSendStatus::NoConnection, {}, 0};
    // Any mode other than SendWaited is sent asynchronously. Such a request leaves at the Answered
    // test below, and the hand-over that follows serves waited answers only.
    TRequestOptions o = trade(funcNo, mode == k3sdk::SendWaited ? TWaitMode::Waited : TWaitMode::Async);
    o.HasMarker = true;
    o.Marker = marker;
    TWaitedAnswer answer;
    const TSendResult r = SendBody(o, body, &answer);
    if (r.Status != TSendStatus::Answered)
        return r;
    IPluginBridges* plugins = context_.plugins;
    TCommRouting* routing = context_.routing;
    // Forwarding needs both the bridges and the routing flags. Without either, the caller still
    // gets the result, but no plug-in is called.
    if (!plugins || !routing)
        return r;
    const int status = answer.Status;
    // The first match wins, and a marker whose plug-in is not loaded falls through. For example,
    // 1503 with kMarkerRealPL goes to that plug-in if RealPLLoaded is set, while 1504 with the
    // same marker goes to ModuleDeal if ModuleLoaded is set. With nothing loaded, the answer is
    // not forwarded.
    if (marker == kMarkerBatchOrder && routing->BatchOrderLoaded) {
        // Body, status and number are captured by value, so the call does not depend on the local
        // answer, which ends with this method.
        OnGuiThread([plugins, body = answer.Body, status, funcNo] {
            plugins->BatchOrderSendToPlugin(body, status, funcNo);
        });
    } else if (funcNo == 1503 && marker == kMarkerRealPL && routing->RealPLLoaded) {
        OnGuiThread([plugins, body = answer.Body, status, funcNo] {
            plugins->RealPLSendToPlugin(body, status, funcNo);
        });
    } else if (routing->ModuleLoaded) {
        // Function 1062 hands over the whole answer, the others the body. ModuleDeal takes the
        // number before the status, the reverse of the two calls above; both are integers, so the
        // compiler would not notice a swap.
        OnGuiThread([plugins, data = funcNo == 1062 ? answer.Whole : answer.Body, status, funcNo] {
            plugins->ModuleDeal(data, funcNo, status);
        });
    }
    return r;
}

TSendResult TFuturesK3Comm::SendConditionRequest(QByteArrayView body, int funcNo) {
    if (!tradeLinkUp())
        return {TSendStatus::NoConnection, {}, 0};
    TRequestOptions o = trade(funcNo, TWaitMode::Waited);
    // The calling thread is held for the short wait at most, not the usual one of trade().
    o.TimeoutMs = kShortWaitMs;
    o.HasMarker = true;
    o.Marker = kMarkerCondition;
    TWaitedAnswer answer;
    const TSendResult r = SendBody(o, body, &answer);
    // No loaded flag is asked here, unlike in SendPluginRequest. A refusal is forwarded as well,
    // with its status, so the receiver has to check that before using the body.
    if (r.Status == TSendStatus::Answered && context_.plugins) {
        // The local copy lets the lambda capture the pointer alone and not this object.
        IPluginBridges* plugins = context_.plugins;
        OnGuiThread([plugins, body = answer.Body, status = answer.Status, funcNo] {
            plugins->ConditionServerForwardAnswer(body, 1, status, funcNo);
        });
    }
    return r;
}

TSendResult TFuturesK3Comm::SendConditionPacker(TBizPacker& packer, int funcNo) {
    if (!HasConnection(TChannel::Trade))
        return {TSendStatus::NoConnection, {}, 0};
    TRequestOptions o = trade(funcNo);
    // The asynchronous counterpart of SendConditionRequest: it carries the same marker but passes
    // no answer object, so nothing is forwarded from here.
    o.HasMarker = true;
    o.Marker = kMarkerCondition;
    // The packer stays the caller's and must not change until SendBody returns, since the view
    // points into its buffer.
    return SendBody(o, QByteArrayView(packer.GetBuffer(), packer.GetLength()));
}
