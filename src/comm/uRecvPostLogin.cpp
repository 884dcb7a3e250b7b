/*
 * Binds one callback per function number to the shared reply processor for as long as the object
 * lives. A callback decodes its reply with the AnswerFields helpers, stores what it learned in the
 * Session or hands it to the sink, and the sink or a posted window message then moves the login
 * on. Several replies notify the sink whether or not they succeeded, whereas trading codes do so
 * only on success and exchange times not at all.
 */
#include "uRecvPostLogin.h"

#include "CfmmcKey.h"
#include "ILoginSink.h"
#include "IMainWindowLink.h"
#include "Session.h"
#include "WindowMessages.h"
#include "foundation/BizPacket.h"
#include "foundation/uSDK.h"
#include "platform/Gbk.h"
#include "uAnswerFields.h"
#include "uRCTradeProc.h"

#include <QDate>
#include <cstring>

using namespace AnswerFields;

namespace {

// Must list the same numbers the constructor registers: one left out here would stay registered
// after destruction, with a callback holding a dangling this.
constexpr int kFuncNos[] = {1500, 1528, 1532, 1535, 1016, 1060, 719022};

} // namespace

// The callbacks capture this, and the processor, session and sink are kept as references, so all
// three must outlive the object; the destructor still calls the processor.
TRecvPostLogin::TRecvPostLogin(TProcessRecvData& processor, Session& session, ILoginSink& sink,
                               QObject* stepReceiver, QString cfmmcFolder, TimeOfDay timeOfDay)
    : processor_(processor), session_(session), sink_(sink), stepReceiver_(stepReceiver),
      cfmmcFolder_(std::move(cfmmcFolder)), timeOfDay_(std::move(timeOfDay)) {
    // Calling an empty std::function throws, so the wall clock stands in when the caller supplies
    // no time source.
    if (!timeOfDay_)
        timeOfDay_ = [] { return QTime::currentTime(); };
    processor_.RegisterHandler(1500, [this](TReplyAnswer& a) { RecvQueryTradeCode(a); });
    processor_.RegisterHandler(1528, [this](TReplyAnswer& a) { RecvQueryExchangeTime(a); });
    processor_.RegisterHandler(1532, [this](TReplyAnswer& a) { RecvQueryCfmmcKey(a); });
    processor_.RegisterHandler(1535, [this](TReplyAnswer& a) { RecvQueryIdentityInfo(a); });
    processor_.RegisterHandler(1016, [this](TReplyAnswer& a) { RecvQuerySysMsg(a); });
    processor_.RegisterHandler(1060, [this](TReplyAnswer& a) { RecvTerminalInfo(a); });
    processor_.RegisterHandler(719022, [this](TReplyAnswer& a) { RecvUnifiedAuth(a); });
}

TRecvPostLogin::~TRecvPostLogin() {
    for (int funcNo : kFuncNos)
        processor_.UnregisterHandler(funcNo);
}

void TRecvPostLogin::RecvQueryTradeCode(TReplyAnswer& answer) {
    if (answer.Status != 0) {
        processor_.ReportFailure(answer);
        return;
    }
    TBizUnpacker& u = answer.Unpacker;
    for (; !u.Eof(); u.Next()) {
        const QString exchType = text(u, "futu_exch_type");
        // F4 rows are kept whatever their main_flag; a row of another exchange needs main_flag
        // "1".
        if (exchType != QLatin1String("F4") && text(u, "main_flag") != QLatin1String("1"))
            continue;
        TTradeCodeInfo code;
        // A local struct starts with indeterminate bytes, so clearing it gives whatever the calls
        // below leave unwritten a defined value.
        std::memset(&code, 0, sizeof code);
        gbk::toField(code.ExchType, sizeof code.ExchType, exchType);
        gbk::toField(code.SeatNo, sizeof code.SeatNo, text(u, "seat_no"));
        gbk::toField(code.FuturesAccount, sizeof code.FuturesAccount, text(u, "futures_account"));
        gbk::toField(code.FuturesRights, sizeof code.FuturesRights, text(u, "futures_rights"));
        gbk::toField(code.FuturesRestricts, sizeof code.FuturesRestricts, text(u, "futures_restricts"));
        session_.appendTradeCode(code);
    }
    // Also reached when the reply holds no rows or none passed the filter; a failed reply has
    // returned before this.
    sink_.TradeCodesLoaded();
}

std::int64_t TRecvPostLogin::ClockOffset(std::uint64_t currTime, std::int64_t diffMs, std::int64_t localMs) {
    // The clock is packed as decimal digits, so hours, minutes and the rest are split by division.
    // 93015250 gives 9 h, 30 min and 15250 ms, together 34215250; with diffMs -50 and localMs
    // 34215000 the offset is 200.
    const std::uint64_t serverMs =
        (currTime / 10000000) * 3600000 + ((currTime % 10000000) / 100000) * 60000 + (currTime % 100000);
    return std::int64_t(serverMs) + diffMs - localMs;
}

// A failed reply is dropped without a report, and the session keeps the offsets it had.
void TRecvPostLogin::RecvQueryExchangeTime(TReplyAnswer& answer) {
    if (answer.Status != 0)
        return;
    TBizUnpacker& u = answer.Unpacker;
    for (; !u.Eof(); u.Next()) {
        const QTime now = timeOfDay_();
        const std::int64_t localMs =
            std::int64_t(now.hour()) * 3600000 + now.minute() * 60000 + now.second() * 1000 + now.msec();
        const auto diff = integer(u, "futu_diff_time");
        const auto currTime = integer(u, "curr_time");
        // A row whose times are no numbers (or a negative clock) would set a wild offset:
        // that exchange keeps the offset it had.
        if (!diff || !currTime || *currTime < 0)
            continue;
        const std::int64_t offset = ClockOffset(std::uint64_t(*currTime), *diff, localMs);
        // The session takes 32 bits, so a value outside that range is skipped before the cast
        // could turn it into a different offset.
        if (offset < INT32_MIN || offset > INT32_MAX)
            continue;
        session_.setClockOffset(text(u, "futu_exch_type"), std::int32_t(offset));
    }
}

void TRecvPostLogin::RecvQueryCfmmcKey(TReplyAnswer& answer) {
    TBizUnpacker& u = answer.Unpacker;
    if (answer.Status != 0) {
        processor_.ReportFailure(answer);
    } else {
        TCfmmcKeyAnswer key;
        key.CompanyId = rawText(u, "company_id");
        key.KeyId = integer(u, "key_id").value_or(0);
        key.ScrambledKey = text(u, "cfmmc_key");
        const TLoginInfo info = session_.loginInfo();
        key.FundAccount = gbk::fromField(info.FundAccount, sizeof info.FundAccount);
        // Without a login result the operator keeps its earlier company, key and token; with one,
        // all three change in a single update.
        if (const auto login = MakeCfmmcLogin(cfmmcFolder_, key)) {
            session_.updateOperator([&](TROperator& op) {
                op.CfmmcCompanyId = login->CompanyId;
                op.CfmmcKeyId = login->KeyId;
                op.CfmmcToken = login->Token;
            });
        }
    }
    // Runs after a failure too, so the site opens even when no new token could be made.
    sink_.OpenCfmmcSite(0);
}

void TRecvPostLogin::RecvQueryIdentityInfo(TReplyAnswer& answer) {
    if (answer.Status == 0) {
        const QString phrase = text(answer.Unpacker, "remark");
        session_.updateOperator([&](TROperator& op) { op.IdentityInfo = phrase; });
    }
    sink_.ShowNotices();
}

void TRecvPostLogin::RecvQuerySysMsg(TReplyAnswer& answer) {
    if (answer.Status == 0) {
        TBizUnpacker& u = answer.Unpacker;
        const QString lastDate = text(u, "last_date");
        const QString notice = text(u, "remark");
        QString kept;
        // The callback runs under the session's lock, so it only copies the resulting date into
        // kept; the sink is called after the update has ended.
        session_.updateOperator([&](TROperator& op) {
            // A last_date of "0" leaves the stored date alone, and that earlier date is then the
            // one used below.
            if (lastDate != QLatin1String("0"))
                op.LastDate = lastDate;
            op.NoticeText = notice;
            kept = op.LastDate;
        });
        if (kept != QLatin1String("0")) {
            bool ok = false;
            const int number = kept.toInt(&ok);
            // The text passes through an integer and FormatIntDate, and must come back as
            // yyyy-MM-dd to parse. Anything else yields an invalid date, which leaves the bill day
            // unchanged.
            const QDate date =
                ok ? QDate::fromString(TToolKit::FormatIntDate(number), QStringLiteral("yyyy-MM-dd"))
                   : QDate();
            if (date.isValid()) {
                session_.setBillDayDate(date);
                sink_.SetBillDayDate(date);
            }
        }
    }
    sink_.ShowNotices();
}

void TRecvPostLogin::RecvTerminalInfo(TReplyAnswer& answer) {
    const QString info = text(answer.Unpacker, "last_login_info");
    // The text is split at semicolons: field 0 is the address, 1 the date, 2 the time. An empty
    // text keeps the previous values.
    if (!info.isEmpty()) {
        session_.updateOperator([&](TROperator& op) {
            op.LastLoginIP = TToolKit::GetDelimitedField(info, 0, u';');
            op.LastLoginDate = TToolKit::GetDelimitedField(info, 1, u';');
            op.LastLoginTime = TToolKit::GetDelimitedField(info, 2, u';');
        });
    }
    sink_.ShowNotices();
}

void TRecvPostLogin::RecvUnifiedAuth(TReplyAnswer& answer) {
    if (answer.Status == 0) {
        sink_.OnUnifiedAuthReply(answer.Unpacker);
        return;
    }
    const QString errorNo = text(answer.Unpacker, "error_no");
    // These two error numbers post the login step message and show no failure; every other number
    // ends in the main window's failure call with the server's text.
    if (errorNo == QLatin1String("710043") || errorNo == QLatin1String("710217")) {
        PostWindowMessage(stepReceiver_, WM_LOGIN_STEP, 0);
        return;
    }
    processor_.MainWindow().OnUnifiedAuthFail(TProcessRecvData::ServerErrorText(answer.Unpacker).trimmed());
}
