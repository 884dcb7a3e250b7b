#include "AccountSecurity.h"

#include "comm/Session.h"
#include "comm/uReqParams.h"
#include "foundation/ui/PromptService.h"

#include <cstring>

namespace {

TSendResult noClient() {
    return {TSendStatus::NoConnection, QStringLiteral("交易服务器断开连接，请稍候重试！"), 0};
}

} // namespace

TSendResult TBusAccountSecuritySender::SendChangeTradePass(const TChangePassReqParam& input) {
    TFuturesK3Comm* trade = trade_ ? trade_() : nullptr;
    return trade ? trade->SendChangeTradePass(input) : noClient();
}

TSendResult TBusAccountSecuritySender::SendChangeFundPass(const TChangePassReqParam& input) {
    TFuturesK3Comm* trade = trade_ ? trade_() : nullptr;
    return trade ? trade->SendChangeFundPass(input) : noClient();
}

TSendResult TBusAccountSecuritySender::SendSetIdentityInfo(const TIdentityInfoReqParam& input) {
    TFuturesK3Comm* trade = trade_ ? trade_() : nullptr;
    return trade ? trade->SendSetIdentityInfo(input) : noClient();
}

TAccountSecurity::TAccountSecurity(Session& session, IAccountSecuritySender& sender)
    : session_(session), sender_(sender) {}

TSendResult TAccountSecurity::ChangePassword(int kind, const QString& oldPassword, const QString& newPassword) {
    auto input = zeroRecord<TChangePassReqParam>();
    const TLoginInfo login = session_.loginInfo();
    std::memcpy(input.FundAccount, login.FundAccount, sizeof input.FundAccount);
    setFieldText(input.Password, oldPassword);
    setFieldText(input.Station, session_.stationText());
    setFieldText(input.NewPassword, newPassword);
    if (kind == 0) {
        newTradePassword_ = fieldText(input.NewPassword);
        return sender_.SendChangeTradePass(input);
    }
    newTradePassword_.clear();
    return sender_.SendChangeFundPass(input);
}

void TAccountSecurity::OnChangePasswordReply(bool success, const QString& serverError) {
    PromptService& prompts = PromptService::instance();
    if (!success) {
        newTradePassword_.clear();
        prompts.error(QStringLiteral("密码修改失败！") + serverError, QStringLiteral("错误信息"));
        return;
    }
    if (!newTradePassword_.isEmpty()) {
        const QString password = newTradePassword_;
        session_.updateLoginInfo([&](TLoginInfo& l) { setFieldText(l.Password, password); });
    }
    newTradePassword_.clear();
    prompts.information(QStringLiteral("密码修改成功！请牢记新密码！"), QStringLiteral("操作提示"));
}

TSendResult TAccountSecurity::SetIdentityInfo(const QString& phrase) {
    session_.updateAccountServiceState([&](TAccountServiceState& s) { s.PendingIdentityInfo = phrase; });
    auto input = zeroRecord<TIdentityInfoReqParam>();
    const TLoginInfo login = session_.loginInfo();
    std::memcpy(input.FundAccount, login.FundAccount, sizeof input.FundAccount);
    std::memcpy(input.Password, login.Password, sizeof input.Password);
    setFieldText(input.Station, session_.stationText());
    setFieldText(input.Remark, phrase);
    return sender_.SendSetIdentityInfo(input);
}
