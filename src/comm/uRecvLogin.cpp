/*
 * Carries a login answer into the session and tells the waiting window how it went. A refusal
 * stores an error text and posts -1. An accepted answer must first name a usable account; then the
 * operator record, the check field and the login record are filled, and 0 is posted last. That
 * order matters because the receiver reads its details from the session, not from the message.
 */
#include "uRecvLogin.h"

#include "Session.h"
#include "WindowMessages.h"
#include "foundation/BizPacket.h"
#include "foundation/uBusinessToolKit.h"
#include "foundation/uTranslation.h"
#include "platform/Gbk.h"
#include "uAnswerFields.h"
#include "uRCTradeProc.h"

using namespace AnswerFields;

TRecvLogin::TRecvLogin(TProcessRecvData& processor, Session& session)
    : processor_(processor), session_(session) {
    processor_.RegisterHandler(200, [this](TReplyAnswer& a) { RecvLogin(a); });
}

TRecvLogin::~TRecvLogin() {
    processor_.UnregisterHandler(200);
}

// Each flag is assigned, not just switched on, so a new login also clears rights of an earlier
// one. The text "78M" sets RightBankTransfer, RightQuote and UseCA and leaves the other flags
// false.
void TRecvLogin::ApplyRights(TROperator& op, const QString& rights) {
    const auto has = [&rights](char c) { return rights.contains(QLatin1Char(c)); };
    op.RightBankTransfer = has('7');
    op.RightQuote = has('8');
    op.UseCA = has('M');
    op.RightAgentTrade = has('1');
    op.RightCommEntrust = has('5');
    op.RightUnifiedAuth = has('R');
    op.RightBatchOrder = has('6');
    op.RightCondition = has('3');
    op.RightConditionServer = has('4');
    op.BillConfirmWaived = has('-');
}

bool TRecvLogin::IsUsableAccount(const QString& fundAccount) {
    if (fundAccount.isEmpty() || fundAccount.size() > 16)
        return false;
    // The range is compared directly because QChar::isDigit would also accept digits of other
    // scripts. Separators and dots fail too, so the text cannot lead out of its folder.
    for (const QChar c : fundAccount)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

void TRecvLogin::RecvLogin(TReplyAnswer& answer) {
    TBizUnpacker& u = answer.Unpacker;
    if (answer.Status != 0) {
        session_.setLoginError(rawText(u, "error_info"));
        postResult(false);
        return;
    }
    const QString fundAccount = text(u, "fund_account");
    // The account becomes the name of the account's folder and the account of every
    // request: an answer naming anything else is refused rather than cut or used as a path.
    if (!IsUsableAccount(fundAccount)) {
        session_.setLoginError(
            TranslateText(QStringLiteral("服务器返回的资金账号不合法，登录被拒绝！"), kTransMsg));
        postResult(false);
        return;
    }
    // Nothing before this point touches the session except the error text, so a refused answer
    // leaves the operator data as it was.
    session_.setLoggedIn(true);
    const QString initDate = text(u, "init_date");
    const QString rights = text(u, "client_rights");
    const QString riskInfo = rawText(u, "risk_info");
    session_.updateOperator([&](TROperator& op) {
        op.FundAccount = fundAccount;
        op.ClientName = text(u, "client_name");
        op.TabConfirmFlag = text(u, "tabconfirm_flag");
        op.BranchNo = text(u, "branch_no");
        op.InitDate = initDate;
        op.LastDate = text(u, "last_date");
        ApplyRights(op, rights);
        op.RiskInfo = riskInfo;
    });
    // Built from the init date of this very answer, so it has to be renewed at each login.
    session_.setCheckField(TBusinessToolKit::PadWithRandomDigits(initDate));
    const QString clientId = rawText(u, "client_id");
    session_.updateLoginInfo([&](TLoginInfo& info) {
        gbk::toField(info.ClientId, sizeof info.ClientId, clientId);
        gbk::toField(info.FundAccount, sizeof info.FundAccount, fundAccount);
    });
    postResult(true);
}

void TRecvLogin::postResult(bool accepted) {
    PostWindowMessage(session_.loginResultReceiver(), WM_LOGIN_RESULT, accepted ? 0 : -1);
}
