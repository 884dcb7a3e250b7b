/*
 * Turns a filled order record into a sent order: the login's header is stamped in, the user may be
 * asked, the trade client sends it and the order log gets a line. A close of today's and older
 * lots together takes a detour: a runner job fetches the contract's positions, and its
 * continuation places one or two ordinary orders through the same sending method. Session,
 * preferences, client, status line and runner all come from the host. The only state kept between
 * calls is the id of the last split started, which the destructor needs.
 */
#include "EntrustPlacer.h"

#include "IEntryPanelHost.h"
#include "UserPreferences.h"

#include "comm/Session.h"
#include "comm/WaitedRequest.h"
#include "comm/uFuturesK3Comm.h"
#include "comm/uOrderSender.h"
#include "foundation/uBusinessToolKit.h"
#include "foundation/uTranslation.h"
#include "foundation/ui/PromptService.h"

#include <QTime>
#include <charconv>
#include <memory>
#include <optional>
#include <string>

namespace {

QString dict(const char16_t* word) {
    return TranslateText(QString::fromUtf16(word), kTransDict);
}

// A member's text as the server will read it.
template <std::size_t N> QString trimmedField(const char (&field)[N]) {
    return fieldText(field).trimmed();
}

// Lots of an amount text; 0 when it is none.
long long lotsOf(const QString& text) {
    const std::string s = text.trimmed().toStdString();
    long long v = 0;
    // The whole text must be a positive number: "12" gives 12, while "12.0", "+5", "-3", an empty
    // text and an overflowing value all give 0.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && v > 0 ? v : 0;
}

} // namespace

void TEntrustPlacer::FillEntrustHeader(const Session& session, TEntrustReqParam& order) {
    const TLoginInfo login = session.loginInfo();
    // The sizes are those of the order's fields, so the login's fields must be at least as wide.
    std::memcpy(order.FundAccount, login.FundAccount, sizeof order.FundAccount);
    std::memcpy(order.Password, login.Password, sizeof order.Password);
    setFieldText(order.Station, session.stationText());
}

QString TEntrustPlacer::OrderText(const TEntrustReqParam& o) {
    const QString side = TranslateText(TBusinessToolKit::GetBSName(trimmedField(o.EntrustBS)).trimmed(), kTransDict);
    const QString kp =
        TranslateText(TBusinessToolKit::GetKPName(trimmedField(o.FuturesDirection)).trimmed(), kTransDict);
    const QString hedge =
        TranslateText(TBusinessToolKit::GetHedgeName(trimmedField(o.HedgeType)).trimmed(), kTransDict);
    return dict(u"合约") + u':' + trimmedField(o.ContractCode) + u'|' + dict(u"编码") + u':' +
           trimmedField(o.FuturesAccount) + u'|' + side + u'(' + hedge + u')' + u'|' + kp + u'|' + dict(u"价格") +
           u':' + trimmedField(o.Price) + u'|' + dict(u"数量") + u':' + trimmedField(o.Amount);
}

std::function<std::optional<TContractPriceInfo>(std::stop_token)> TEntrustPlacer::ContractFetch(TFuturesK3Comm* comm,
                                                                                                const QString& code) {
    return [comm, code](std::stop_token) -> std::optional<TContractPriceInfo> {
        TContractPriceInfo info{};
        if (comm && comm->SendCheckContractFetch(code, info))
            return info;
        return std::nullopt;
    };
}

TPlaceOutcome TEntrustPlacer::PlaceEntrust(const TEntrustReqParam& order, bool noConfirmation, int marker) {
    // The header goes into a copy, as the caller's record is const; the split places two parts
    // made from one order.
    TEntrustReqParam o = order;
    FillEntrustHeader(host_.EntrySession(), o);

    const QString text = OrderText(o);
    if (!noConfirmation && host_.Preferences().ConfirmEntrust && !host_.ReverseOpenRunning()) {
        QString shown = text;
        shown.replace(u'|', QStringLiteral("\r\n"));
        if (!PromptService::instance().question(shown, QStringLiteral("下单确认"), true))
            return TPlaceOutcome::Declined;
    }

    // The client is fetched after the question, so it is the one current when the user has
    // answered, not when the dialog opened.
    TFuturesK3Comm* comm = host_.TradeComm();
    if (!comm) {
        host_.ShowReturnMsg(0, TranslateText(QStringLiteral("交易服务器断开连接，请稍候重试！"), kTransMsg));
        return TPlaceOutcome::Failed;
    }
    // A refused send has been shown in the status line by the sender; it must not be logged
    // as an order nor be taken for one by the caller.
    const TSendResult sent = marker > 0 ? TCommOrderSender(*comm).SendMarkedEntrust(o, marker) : comm->SendEntrust(o);
    if (!sent.Ok())
        return TPlaceOutcome::Failed;

    host_.WriteLog(1, QTime::currentTime().toString(QStringLiteral("HH:mm:ss zzz")) + QStringLiteral(" ->") +
                          dict(u"委托单") + u':' + text + u'|' +
                          TranslateText(TBusinessToolKit::GetEntrustKindName(o.EntrustKind), kTransDict));
    return TPlaceOutcome::Sent;
}

bool TEntrustPlacer::SplitCloseTodayOrder(const TEntrustReqParam& order, std::function<void(bool)> done) {
    TFuturesK3Comm* comm = host_.TradeComm();
    const QString code = trimmedField(order.ContractCode);
    using Fetched = std::optional<TContractPriceInfo>;
    std::function<Fetched(std::stop_token)> work = ContractFetch(comm, code);
    // The order and the callback are captured by value because the caller's record may be gone
    // when the positions arrive. The placer itself is captured as a bare pointer, which is why the
    // destructor has to abandon a waiting job.
    std::function<void(Fetched)> then = [this, order, done](Fetched info) {
        if (!info) {
            PromptService::instance().warning(QStringLiteral("同步获取合约信息失败!"), QStringLiteral("操作提示"));
            done(false);
            return;
        }
        long long n = lotsOf(fieldText(order.Amount));
        // A buy closes sold positions and a sell closes bought ones, so the amounts of the
        // opposite side are the ones that count.
        const bool buyBack = trimmedField(order.EntrustBS) == QLatin1String("1");
        const long long closable = lotsOf(fieldText(buyBack ? info->sale_amount : info->buy_amount));
        // Checked for the whole order before either part goes out, so too large an order sends
        // nothing.
        if (n > closable) {
            host_.ShowReturnMsg(0, TranslateText(buyBack ? QStringLiteral("卖出持仓不足,不能进行[平今+平仓]操作!")
                                                         : QStringLiteral("买入持仓不足,不能进行[平今+平仓]操作!"),
                                                 kTransMsg));
            done(false);
            return;
        }
        const long long today = lotsOf(fieldText(buyBack ? info->real_sale_amount : info->real_buy_amount));
        bool allSent = true;
        const auto place = [&](const char* direction, long long lots) {
            TEntrustReqParam part = order;
            setFieldText(part.FuturesDirection, QString::fromLatin1(direction));
            setFieldText(part.Amount, QString::number(lots));
            // PlaceEntrust stands left of the && on purpose: swapped, a failed first part would
            // keep the second from being placed.
            allSent = PlaceEntrust(part, false) == TPlaceOutcome::Sent && allSent;
        };
        if (today > 0) {
            // With 10 lots to close and 4 opened today, "4" is sent for 4 lots and "2" for the
            // other 6. With 3 lots to close, "4" takes all 3 and nothing is left for "2".
            place("4", std::min(n, today));
            n -= today;
        }
        if (n > 0)
            place("2", n);
        done(allSent);
    };
    const std::uint64_t id = host_.Runner().Start<Fetched>(kSplitKey, std::move(work), std::move(then));
    // An id of 0 is the runner's refusal; splitId_ then keeps pointing at the split already
    // waiting.
    if (id == 0) {
        host_.ShowReturnMsg(0, TranslateText(QStringLiteral("上一笔[平今+平仓]委托尚未完成，请稍候重试！"), kTransMsg));
        return false;
    }
    splitId_ = id;
    return true;
}

TEntrustPlacer::~TEntrustPlacer() {
    // splitId_ is not reset when a split ends, so the runner is asked whether that job still runs.
    if (splitId_ != 0 && host_.Runner().IsRunning(splitId_))
        host_.Runner().Abandon(splitId_);
}
