/*
 * Turns a refusal code into the number and the Chinese text that an answer carries.
 * SimStatus::failure() takes the number straight from the enumerator's value and the wording from
 * errorText(), so a caller names only the SimError and, if useful, a detail. No state is kept. A
 * new refusal needs both an enumerator in the header and a case here, or its number goes out with
 * the fallback text.
 */
#include "SimErrors.h"

namespace sim {

// The switch has no default on purpose of coverage: every enumerator has its own case, so a
// compiler that checks enum switches can point at one added without a text. Each case returns
// directly, and nothing falls through from one text to the next.
QString errorText(SimError error) {
    switch (error) {
    case SimError::None:
        return {};
    case SimError::NoSuchAccount:
        return QStringLiteral("客户不存在");
    case SimError::WrongPassword:
        return QStringLiteral("交易密码错误");
    // The bracketed number repeats the enumerator's value, 112011, inside the text itself. If the
    // value in the header changes, this literal must change with it, because nothing derives one
    // from the other.
    case SimError::LoginPasswordWrong:
        return QStringLiteral("[112011]交易密码错误");
    case SimError::AccountLocked:
        return QStringLiteral("密码错误次数过多，帐户已被锁定，请稍后再试");
    case SimError::BadLoginKind:
        return QStringLiteral("不支持的登录方式");
    case SimError::BadNewPassword:
        return QStringLiteral("新密码不能为空且不能超过15位");
    case SimError::UnknownContract:
        return QStringLiteral("合约代码不存在");
    case SimError::ComboNotTradable:
        return QStringLiteral("组合合约不能单独委托");
    case SimError::BadParameter:
        return QStringLiteral("委托参数错误");
    case SimError::BadTradeCode:
        return QStringLiteral("交易编码不存在");
    case SimError::BadAmount:
        return QStringLiteral("委托数量错误");
    case SimError::AmountAboveLimit:
        return QStringLiteral("委托数量超过单笔最大下单量");
    case SimError::AmountNotInUnits:
        return QStringLiteral("委托数量不是交易单位的整数倍");
    case SimError::BadPrice:
        return QStringLiteral("委托价格错误");
    case SimError::PriceOutOfLimits:
        return QStringLiteral("委托价格超出涨跌停板");
    case SimError::PriceOffStep:
        return QStringLiteral("委托价格不是最小变动价位的整数倍");
    case SimError::MarketOrderRefused:
        return QStringLiteral("该市场暂不支持市价委托");
    case SimError::BillUnconfirmed:
        return QStringLiteral("结算帐单尚未确认，不能开仓");
    case SimError::InsufficientFunds:
        return QStringLiteral("可用资金不足");
    case SimError::CloseExceedsPosition:
        return QStringLiteral("可平仓数量不足");
    case SimError::CloseTodayNotOffered:
        return QStringLiteral("该交易所不区分平今仓，请用平仓");
    case SimError::CloseTodayExceedsToday:
        return QStringLiteral("今仓可平数量不足");
    case SimError::CloseNeedsCloseToday:
        return QStringLiteral("昨仓可平数量不足，平今仓请用平今");
    case SimError::NoSuchOrder:
        return QStringLiteral("委托不存在");
    case SimError::OrderNotCancellable:
        return QStringLiteral("该委托当前状态不允许撤单");
    case SimError::BillAlreadyConfirmed:
        return QStringLiteral("帐单已经确认");
    case SimError::WrongFundPassword:
        return QStringLiteral("资金密码错误");
    case SimError::UnknownBank:
        return QStringLiteral("银行不存在或未开通转帐");
    case SimError::WrongBankPassword:
        return QStringLiteral("银行密码错误");
    case SimError::BadTransferAmount:
        return QStringLiteral("转帐金额错误");
    case SimError::BadTransferKind:
        return QStringLiteral("转帐类型错误");
    case SimError::TransferExceedsFetch:
        return QStringLiteral("可取资金不足");
    case SimError::BankBalanceShort:
        return QStringLiteral("银行余额不足");
    case SimError::NoSuchBill:
        return QStringLiteral("无此日期的帐单");
    case SimError::BadDate:
        return QStringLiteral("日期错误");
    case SimError::NoSuchAppointment:
        return QStringLiteral("预约流水不存在");
    case SimError::AppointmentNotCancellable:
        return QStringLiteral("此条记录不能进行预约作废操作");
    case SimError::AppointmentNotDrawable:
        return QStringLiteral("此条记录不能进行预约取款操作");
    case SimError::BadAppointment:
        return QStringLiteral("预约参数错误");
    case SimError::DrawExceedsBooked:
        return QStringLiteral("取款金额不能大于预约金额");
    case SimError::NoSuchGroup:
        return QStringLiteral("关联小组不存在");
    case SimError::GroupExists:
        return QStringLiteral("关联小组已存在");
    case SimError::MemberExists:
        return QStringLiteral("资产账号已存在");
    case SimError::MemberNotChecked:
        return QStringLiteral("代理账号未经校验");
    case SimError::NoSuchMember:
        return QStringLiteral("小组中无此资产账号");
    case SimError::CannotRemoveOwner:
        return QStringLiteral("不能删除主资产账号");
    case SimError::GroupFrozen:
        return QStringLiteral("关联小组已冻结或注销");
    case SimError::NoCfmmcKey:
        return QStringLiteral("未开通监控中心查询");
    case SimError::PhraseTooLong:
        return QStringLiteral("预留验证信息过长");
    }
    // Reached only by a value that is no enumerator, such as an int cast to SimError.
    return QStringLiteral("未知错误");
}

// The enumerator's value becomes errorNo unchanged, so the header's numbers are what the client
// receives. Passing SimError::None gives errorNo 0 and an empty text, which ok() reports as
// success.
SimStatus SimStatus::failure(SimError error, const QString& detail) {
    SimStatus status;
    status.errorNo = static_cast<int>(error);
    status.errorInfo = errorText(error);
    // The detail follows a full-width colon: UnknownContract with detail "a2409" reads
    // "合约代码不存在：a2409". An empty detail leaves the plain text without a dangling colon.
    if (!detail.isEmpty())
        status.errorInfo += QStringLiteral("：") + detail;
    return status;
}

} // namespace sim
