/*
 * Hands each answer to the handler registered for its function number and turns outcomes into text
 * for the main window. A fixed catalogue decides which numbers can be registered and how their
 * success and failure are shown. Raw bodies enter through ProcessAnswerBody, which opens them and
 * passes them to ProcessRecvData; unreadable ones end in ReportUnreadable. A handler must be
 * registered before its answer arrives, otherwise the answer is dropped with false and no message.
 * For a readable answer the dispatcher shows the user nothing itself; handlers do that through
 * ReportSuccess and ReportFailure.
 */
#include "uRCTradeProc.h"

#include "IMainWindowLink.h"
#include "foundation/BizPacket.h"
#include "foundation/uTranslation.h"

#include <algorithm>
#include <iterator>

namespace {

using F = TReportForm;

// Every handled function number with its reports. A success text that a handler completes
// (an order number, one report per row) is listed as its fixed part.
constexpr TReplyCatalogueEntry kCatalogue[] = {
    {200, "RecvLogin", F::None, "", F::None, "", false},
    {201, "RecvChangePass", F::None, "", F::None, "", false},
    {404, "RecvQueryCurrent", F::StatusLine, "『查流水』成功！", F::StatusLine, "『查流水』失败：", true},
    {418, "RecvQueryHisTransfer", F::StatusLineEmptied, "", F::StatusLine, "『查历史转账』失败：", true},
    {452, "RecvQueryTransferAccounts", F::StatusLine, "『查询转帐账户』返回成功！", F::StatusLine,
     "『查转帐账户』失败：", true},
    {1002, "RecvCheckContract", F::None, "", F::StatusLine, "『检查合约代码』失败：", true},
    {1003, "RecvCheckEntrustPrice", F::StatusLine, "『检查委托价格』返回成功", F::StatusLine,
     "『检查委托价格』失败：", true},
    {1004, "RecvEntrust", F::HintLine, "委托指令已发出！委托号：", F::HintLine, "委托指令发送失败:", true},
    {1005, "RecvWithdraw", F::HintLine, "委托撤单指令已发出！", F::HintLine, "委托撤单指令发送失败:", true},
    {1008, "RecvConfirmBill", F::StatusLine, "『帐单确认』成功！", F::StatusLine, "『帐单确认』失败：", true},
    {1011, "RecvBankTransfer", F::StatusLine, "『转帐操作』返回成功！", F::StatusLine, "『转帐操作』失败：",
     true},
    {1012, "RecvQueryTransfers", F::StatusLine, "『查转帐请求』返回成功！", F::StatusLine,
     "『查转帐请求』失败：", true},
    {1013, "RecvQueryBankBalance", F::StatusLine, "『查银行余额』返回成功！", F::StatusLine,
     "『查银行余额』失败：", true},
    {1016, "RecvQuerySysMsg", F::None, "", F::None, "", false},
    {1051, "RecvRegisterAppointment", F::None, "", F::None, "", false},
    {1052, "RecvDrawAppointment", F::StatusLineEmptied, "", F::StatusLine, "『预约取款』失败：", true},
    {1053, "RecvCancelAppointment", F::StatusLineEmptied, "", F::StatusLine, "『预约作废』失败：", true},
    {1056, "RecvCheckFundPass", F::None, "", F::StatusLine, "『资金密码校验』失败：", true},
    {1057, "RecvSetIdentityInfo", F::StatusLine, "『设置预留验证信息』成功", F::StatusLine,
     "『设置预留验证信息』失败：", true},
    {1059, "RecvWithdrawAll", F::HintLine, "全部撤单指令已发出！", F::HintLine, "全部撤单指令发送失败！",
     false},
    {1060, "RecvTerminalInfo", F::None, "", F::None, "", false},
    {1063, "RecvSetAgentGroup", F::StatusLine, "设置关联小组成功！", F::StatusLine, "设置关联小组失败！",
     true},
    {1064, "RecvAddGroupAccount", F::StatusLine, "增加关联小组账号成功！", F::StatusLine,
     "增加关联小组账号失败！", true},
    {1065, "RecvDeleteGroupAccount", F::StatusLine, "删除关联小组账号成功！", F::StatusLine,
     "删除关联小组账号失败！", true},
    {1500, "RecvQueryTradeCode", F::None, "", F::StatusLine, "『查询交易编码』失败：", true},
    {1503, "RecvQueryHold", F::StatusLine, "『查持仓』返回成功！", F::StatusLine, "『查持仓』失败：", true},
    {1504, "RecvQueryEntrust", F::StatusLine, "『查委托』返回成功！", F::StatusLine, "『查委托』失败：",
     true},
    {1505, "RecvQueryHisEntrust", F::StatusLineEmptied, "", F::StatusLine, "『查历史委托』失败：", true},
    {1506, "RecvQueryBusiness", F::StatusLine, "『查成交』返回成功！", F::StatusLine, "『查成交』失败：",
     true},
    {1507, "RecvQueryHisBusiness", F::StatusLineEmptied, "", F::StatusLine, "『查历史成交』失败：", true},
    {1508, "RecvQueryFund", F::StatusLine, "『查资金』返回成功！", F::StatusLine, "『查资金』失败：", true},
    {1510, "RecvQueryBailInfo", F::None, "", F::StatusLine, "『查询合约保证金信息』失败：", true},
    {1521, "RecvQueryBill", F::StatusLine, "『查帐单』返回成功！", F::StatusLine, "『查询帐单』失败：", true},
    {1525, "RecvQueryAppointments", F::None, "", F::StatusLine, "『查预约流水』失败：", true},
    {1527, "RecvQueryAppointmentBanks", F::None, "", F::StatusLine, "『查期货银行账户』失败：", true},
    {1528, "RecvQueryExchangeTime", F::None, "", F::None, "", false},
    {1532, "RecvQueryCfmmcKey", F::None, "", F::StatusLine, "『查询监控中心密钥』失败：", true},
    {1533, "RecvQueryArbiContracts", F::StatusLineEmptied, "", F::HintLine, "『查询组合合约代码』失败：",
     true},
    {1534, "RecvQueryFloorFund", F::None, "", F::StatusLine, "『查保底资金』失败：", true},
    {1535, "RecvQueryIdentityInfo", F::None, "", F::None, "", false},
    {620200, "RecvQueryQuotes", F::None, "", F::None, "", false},
    {620201, "RecvQueryArbiQuotes", F::None, "", F::None, "", false},
    {719022, "RecvUnifiedAuth", F::None, "", F::None, "", false},
};

// A missing field and a blank one both give an empty string, so callers cannot tell them apart.
QString fieldText(TBizUnpacker& unpacker, const char* name) {
    TBizField* field = unpacker.GetField(name);
    return field ? field->AsString().trimmed() : QString();
}

} // namespace

TProcessRecvData::TProcessRecvData(IMainWindowLink& mainWindow) : mainWindow_(mainWindow) {}

// Searches the table from the front and returns a pointer into it, which stays valid for the whole
// run. An unknown number gives null, so callers test the result before using it.
const TReplyCatalogueEntry* TProcessRecvData::CatalogueEntry(int funcNo) {
    const auto* end = std::end(kCatalogue);
    const auto* it = std::find_if(std::begin(kCatalogue), end,
                                  [funcNo](const TReplyCatalogueEntry& e) { return e.FuncNo == funcNo; });
    return it == end ? nullptr : it;
}

int TProcessRecvData::CatalogueSize() {
    return int(std::size(kCatalogue));
}

// Only catalogued numbers with a non-empty handler are accepted. A second registration replaces
// the first, while a refused one leaves the earlier handler in place.
bool TProcessRecvData::RegisterHandler(int funcNo, Handler handler) {
    if (!CatalogueEntry(funcNo) || !handler)
        return false;
    handlers_[funcNo] = std::move(handler);
    return true;
}

void TProcessRecvData::UnregisterHandler(int funcNo) {
    handlers_.erase(funcNo);
}

bool TProcessRecvData::HasHandler(int funcNo) const {
    return handlers_.count(funcNo) != 0;
}

// True means the handler ran to its end, not that the server agreed: status is passed on without
// being looked at. False covers a missing handler, an unreadable body and a handler that threw.
bool TProcessRecvData::ProcessRecvData(int funcNo, int status, const QString& recvTime,
                                       TBizUnpacker& unpacker, int routeMarker) {
    const auto it = handlers_.find(funcNo);
    if (it == handlers_.end())
        return false;
    // Rows without a field carry nothing, yet a body of a few bytes may declare 2^31 of
    // them: walked row by row they would hold the GUI thread for seconds.
    if (unpacker.GetFieldCount() == 0 && unpacker.GetRecordCount() > 1) {
        // A single record without fields still reaches the handler; from two records on, the
        // answer counts as unreadable.
        ReportUnreadable(funcNo, recvTime);
        return false;
    }
    // A copy: a handler may register or unregister handlers while it runs.
    const Handler handler = it->second;
    // The answer refers to the caller's unpacker instead of owning it. A handler must not keep it
    // after returning, because ProcessAnswerBody destroys its unpacker right afterwards.
    TReplyAnswer answer{funcNo, status, unpacker, recvTime, routeMarker};
    try {
        handler(answer);
    } catch (const std::exception& e) {
        // The exception ends here, so one failing handler does not break the caller's receive
        // path. The number is filled in first and the exception text last, so a %1 inside that
        // text is not taken for a placeholder.
        mainWindow_.WriteLog(
            0, QStringLiteral("应答处理异常(%1): %2").arg(funcNo).arg(QString::fromLocal8Bit(e.what())));
        return false;
    } catch (...) {
        mainWindow_.WriteLog(0, QStringLiteral("应答处理异常(%1)").arg(funcNo));
        return false;
    }
    return true;
}

bool TProcessRecvData::ProcessAnswerBody(int funcNo, int status, const QString& recvTime, QByteArrayView body,
                                         int routeMarker) {
    // Tested before opening, so a body that nobody handles is neither parsed nor reported as
    // unreadable.
    if (!HasHandler(funcNo))
        return false;
    std::unique_ptr<TBizUnpacker> unpacker = CreateUnpackerFor(body);
    try {
        unpacker->Open(body);
    } catch (const std::exception&) {
        ReportUnreadable(funcNo, recvTime);
        return false;
    }
    return ProcessRecvData(funcNo, status, recvTime, *unpacker, routeMarker);
}

void TProcessRecvData::ReportUnreadable(int funcNo, const QString& recvTime) {
    // The answer is dropped, but the user must not be left guessing: an order, cancellation
    // or cancel-all asks for a look at the orders; a query or service says it failed.
    mainWindow_.WriteLog(0, QStringLiteral("应答无法解析，已丢弃：功能号%1").arg(funcNo));
    const TReplyCatalogueEntry* entry = CatalogueEntry(funcNo);
    if (!entry)
        return;
    // The failure form picks the message. 1004 gets a hint with kind -1 and the receive time; 1503
    // gets its own failure text followed by the unreadable notice on the status line; 200 has form
    // None and leaves only the log line.
    if (entry->FailureForm == TReportForm::HintLine)
        ShowHint(-1, ShownReceiveTime(funcNo, recvTime),
                 TranslateText(QStringLiteral("应答无法解析，请查询委托确认结果！"), kTransMsg));
    else if (entry->FailureForm == TReportForm::StatusLine)
        mainWindow_.ShowReturnMsg(0, TranslateText(QString::fromUtf8(entry->FailureText), kTransMsg) +
                                         TranslateText(QStringLiteral("应答无法解析"), kTransMsg));
}

// The error number is the text to translate, accompanied by error_info. If error_info is blank the
// number takes its place, so error 57 without a description passes 57 twice.
QString TProcessRecvData::ServerErrorText(TBizUnpacker& unpacker) {
    const QString errorNo = fieldText(unpacker, "error_no");
    const QString errorInfo = fieldText(unpacker, "error_info");
    return TranslateText(errorNo, kTransErr, errorInfo.isEmpty() ? errorNo : errorInfo);
}

// The fixed part is translated before the server's text is added, so the lookup text stays the
// same whatever the server says. For 1059 the error fields are not read at all.
QString TProcessRecvData::FailureText(int funcNo, TBizUnpacker& unpacker) const {
    const TReplyCatalogueEntry* entry = CatalogueEntry(funcNo);
    if (!entry)
        return {};
    QString text = TranslateText(QString::fromUtf8(entry->FailureText), kTransMsg);
    if (entry->FailureWithError)
        text += ServerErrorText(unpacker);
    return text;
}

// An entry without a success text must hold "" and not null, because the first character is read
// here. The early return also keeps an empty text away from the translation.
QString TProcessRecvData::SuccessText(int funcNo) const {
    const TReplyCatalogueEntry* entry = CatalogueEntry(funcNo);
    if (!entry || !*entry->SuccessText)
        return {};
    return TranslateText(QString::fromUtf8(entry->SuccessText), kTransMsg);
}

// Reads the error fields through the answer's unpacker, so a handler has to call this while that
// unpacker is still open. An uncatalogued number shows nothing.
void TProcessRecvData::ReportFailure(const TReplyAnswer& answer) {
    const TReplyCatalogueEntry* entry = CatalogueEntry(answer.FuncNo);
    if (!entry)
        return;
    report(entry->FailureForm, true, ShownReceiveTime(answer.FuncNo, answer.RecvTime),
           FailureText(answer.FuncNo, answer.Unpacker));
}

// What appears depends on the entry: 1503 shows its success text, 418 only empties the status
// line, and 1002 shows nothing.
void TProcessRecvData::ReportSuccess(const TReplyAnswer& answer) {
    const TReplyCatalogueEntry* entry = CatalogueEntry(answer.FuncNo);
    if (!entry)
        return;
    report(entry->SuccessForm, false, ShownReceiveTime(answer.FuncNo, answer.RecvTime),
           SuccessText(answer.FuncNo));
}

// Only the order, cancel and cancel-all answers keep their time. 1533 also fails as a hint, but
// its text appears without one.
QString TProcessRecvData::ShownReceiveTime(int funcNo, const QString& recvTime) {
    return funcNo == 1004 || funcNo == 1005 || funcNo == 1059 ? recvTime : QString();
}

void TProcessRecvData::ClearStatusLine() {
    mainWindow_.ShowReturnMsg(0, QString());
}

// The time is joined directly to the text, so any space between them has to come with recvTime.
void TProcessRecvData::ShowHint(int kind, const QString& recvTime, const QString& text) {
    mainWindow_.ShowHintMsg(kind, recvTime + text);
}

// The two outputs number their kinds differently: the status line takes 0 for an error and 1 for
// success, the hint line -1 and 0. A new form needs its own case here, or its reports vanish
// silently.
void TProcessRecvData::report(TReportForm form, bool error, const QString& recvTime, const QString& text) {
    switch (form) {
    case TReportForm::None:
        break;
    case TReportForm::StatusLine:
        mainWindow_.ShowReturnMsg(error ? 0 : 1, text);
        break;
    case TReportForm::StatusLineEmptied:
        // The text is ignored in this form; the call only removes what an earlier message left.
        ClearStatusLine();
        break;
    case TReportForm::HintLine:
        ShowHint(error ? -1 : 0, recvTime, text);
        break;
    }
}
