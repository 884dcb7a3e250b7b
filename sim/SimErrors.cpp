#include "SimErrors.h"

namespace sim {

QString errorText(SimError error) {
    switch (error) {
    case SimError::None:
        return {};
    case SimError::NoSuchAccount:
        return QStringLiteral("客户不存在");
    case SimError::WrongPassword:
        return QStringLiteral("交易密码错误");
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
    }
    return QStringLiteral("未知错误");
}

SimStatus SimStatus::failure(SimError error, const QString& detail) {
    SimStatus status;
    status.errorNo = static_cast<int>(error);
    status.errorInfo = errorText(error);
    if (!detail.isEmpty())
        status.errorInfo += QStringLiteral("：") + detail;
    return status;
}

} // namespace sim
