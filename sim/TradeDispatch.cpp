/*
 * Stores a guard and a handler per function number and supplies the texts for refused checks. It
 * only looks entries up: applying the guard and calling the handler is left to the caller of
 * find().
 */
#include "TradeDispatch.h"

namespace sim {

void TradeDispatch::set(int functionNo, unsigned guard, TradeHandler handler) {
    entries_[functionNo] = Entry{guard, std::move(handler)};
}

// Null means the number has no entry. The pointer stays valid as the table grows, but a later
// set() for the same number changes the entry behind it.
const TradeDispatch::Entry* TradeDispatch::find(int functionNo) const {
    auto it = entries_.find(functionNo);
    return it == entries_.end() ? nullptr : &it->second;
}

// The numbers come out in ascending order, as the map keeps them.
std::vector<int> TradeDispatch::functions() const {
    std::vector<int> out;
    for (const auto& [fn, entry] : entries_)
        out.push_back(fn);
    return out;
}

QString tradeCheckErrorText(TradeCheckError error) {
    switch (error) {
    case TradeCheckError::NotLoggedIn:
        return QStringLiteral("客户未登录或会话已失效，请重新登录");
    case TradeCheckError::AccountMismatch:
        return QStringLiteral("请求的资金帐号与登录帐号不符");
    case TradeCheckError::CheckFieldMismatch:
        return QStringLiteral("校验信息不符，请重新登录");
    case TradeCheckError::PasswordMismatch:
        return QStringLiteral("交易密码校验失败");
    case TradeCheckError::BadRequest:
        return QStringLiteral("请求包格式错误");
    case TradeCheckError::UnknownFunction:
        return QStringLiteral("不支持的功能号");
    case TradeCheckError::NotAvailableYet:
        return QStringLiteral("该功能暂未开放");
    }
    // Reached only by a value that matches no enumerator, such as one cast from an int.
    return QStringLiteral("未知错误");
}

} // namespace sim
