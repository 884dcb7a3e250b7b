/*
 * Turns requests into changes of orders, deals, money and positions, and into events that report
 * them. A new order goes through validate, then a hold on money or lots, then match against the
 * market; what a market order leaves unfilled goes to withdraw, while other resting orders are
 * matched again on later ticks. The public calls lock mutex_ around shared state, and the private
 * helpers they use expect it to be held already, because the mutex is not recursive. Events gather
 * in pending_ under that lock, and dispatch delivers them after it is released, so a sink may call
 * back into the broker.
 */
#include "SimBroker.h"

#include <QDateTime>
#include <algorithm>

namespace sim {

namespace {

// Two rules in validate hang on this exchange: it refuses market orders, and it is the one place
// where close-today (direction 4) is accepted.
bool isShanghai(const SimContract& k) {
    return k.exchange == QLatin1String("F3");
}

// Accepts plain digits after trimming, so a sign, a decimal point or an inner space gives nullopt.
// The limit of nine characters keeps the number inside an int: 999999999 fits, while ten digits
// might not. Zero passes here and is refused by validate.
std::optional<int> parseLots(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 9)
        return std::nullopt;
    for (QChar c : t)
        if (!c.isDigit())
            return std::nullopt;
    return t.toInt();
}

// Reads a one-character code. Empty text gives the fallback, which is a null character unless the
// caller names another. Longer text gives '?', so "12" fails the later checks instead of passing
// as '1'.
QChar codeOf(const QString& text, QChar fallback = QChar()) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return fallback;
    return t.size() == 1 ? t[0] : QChar(u'?');
}

// Fills with zeros on the left: 7 at width 8 becomes 00000007. A number already wider than the
// width is kept whole.
QString padded(int number, int width) {
    return QString::number(number).rightJustified(width, u'0');
}

} // namespace

// The clock must be settled first, since the trading date and the market's start both read it. The
// date is fixed here, from the config or else from the clock's day, and does not roll over at
// midnight.
SimBroker::SimBroker(SimConfig config, Clock clock) : config_(std::move(config)), clock_(std::move(clock)) {
    if (!clock_)
        clock_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
    tradingDate_ = config_.server.tradingDate;
    if (tradingDate_.isEmpty())
        tradingDate_ = QDateTime::fromMSecsSinceEpoch(clock_()).date().toString(QStringLiteral("yyyyMMdd"));
    for (const SimAccount& account : config_.accounts) {
        books_.push_back(std::make_unique<SimAccountBook>(account, config_));
        if (account.billConfirmed)
            billConfirmed_.insert(account.fundAccount);
        // Passwords are copied out of the config because changePassword edits these maps; the
        // accounts in config_ keep their initial values. Later checks must therefore read the
        // maps.
        passwords_[account.fundAccount] = account.password;
        fundPasswords_[account.fundAccount] = account.fundPassword;
    }
    market_ = std::make_unique<SimMarket>(config_, config_.server.seed, config_.server.quoteIntervalMs,
                                          config_.server.burstFactor);
    market_->start(clock_());
}

SimBroker::~SimBroker() = default;

// Takes no lock itself; callers hold mutex_. The name is trimmed here, but the maps and orders are
// keyed by the exact account number, so callers trim again for those. An unknown account gives
// nullptr.
SimAccountBook* SimBroker::book(const QString& fundAccount) {
    const QString name = fundAccount.trimmed();
    for (auto& b : books_)
        if (b->account().fundAccount == name)
            return b.get();
    return nullptr;
}

// The cast lets both overloads share one search. It is sound because the search changes nothing
// and the result is handed back as const.
const SimAccountBook* SimBroker::book(const QString& fundAccount) const {
    return const_cast<SimBroker*>(this)->book(fundAccount);
}

// Packs local time into one decimal number: 09:05:07 becomes 90507, so the leading zero of the
// hour is lost.
int SimBroker::hhmmss() const {
    const QTime t = QDateTime::fromMSecsSinceEpoch(clock_()).time();
    return t.hour() * 10000 + t.minute() * 100 + t.second();
}

QChar SimBroker::positionSide(const SimOrder& order) {
    // Buying closes short lots, selling closes long ones.
    return order.entrustBs == u'1' ? QChar(u'2') : QChar(u'1');
}

// ---- login ----

SimLoginResult SimBroker::login(const QString& inputKind, const QString& content, const QString& password) {
    // The steps run in order: kind, account, lock, password. Wrong passwords are counted per fund
    // account, so tries by account number and by client number add up in the same record.
    SimLoginResult result;
    {
        std::lock_guard lock(mutex_);
        const QString kind = inputKind.trimmed();
        if (kind != QLatin1String("1") && kind != QLatin1String("6")) {
            result.status = SimStatus::failure(SimError::BadLoginKind);
            return result;
        }
        const SimAccount* account = config_.account(content.trimmed(), kind == QLatin1String("6"));
        if (!account) {
            result.status = SimStatus::failure(SimError::NoSuchAccount);
            return result;
        }
        const qint64 now = clock_();
        Lockout& lockout = lockouts_[account->fundAccount];
        // A locked account is refused before the password is looked at, so even the right one
        // fails, and tries made during the lock neither count nor extend it.
        if (lockout.lockedUntil > now) {
            result.status = SimStatus::failure(SimError::AccountLocked);
            return result;
        }
        // A nonzero time that has passed means the lock ran out. Clearing the record gives a full
        // set of tries again; otherwise the old count would lock the account at the next mistake.
        if (lockout.lockedUntil != 0) {
            lockout = {};
        }
        if (password != passwords_[account->fundAccount]) {
            ++lockout.failures;
            const int max = config_.server.maxPasswordFailures;
            // With a limit of 3, the first two wrong tries leave 2 and 1, and the third sets the
            // lock and answers AccountLocked instead of a wrong password. The widening to qint64
            // comes before the multiplication by 1000, so a long lockout does not overflow an int.
            if (lockout.failures >= max) {
                lockout.lockedUntil = now + qint64(config_.server.lockoutSeconds) * 1000;
                result.status = SimStatus::failure(SimError::AccountLocked);
            } else {
                // The client counts its own tries and says so; a second count from the
                // server would contradict it.
                result.failuresLeft = max - lockout.failures;
                result.status = SimStatus::failure(SimError::LoginPasswordWrong);
            }
            return result;
        }
        // Success wipes the failure count, so only wrong tries in a row lead to a lock.
        lockout = {};
        result.fundAccount = account->fundAccount;
        result.clientName = account->clientName;
        result.clientId = account->clientId;
        result.clientRights = account->rights;
        result.branchNo = account->branchNo;
        // The flag is inverted: "1" while the bill still awaits confirmation, "0" once
        // billConfirmed_ holds the account.
        result.tabConfirmFlag =
            billConfirmed_.contains(account->fundAccount) ? QStringLiteral("0") : QStringLiteral("1");
        result.initDate = tradingDate_;
        result.lastDate = config_.server.lastDate;
        result.riskInfo = account->riskInfo;
    }
    return result;
}

// An unknown account answers false, just like a wrong password. The lockout is neither consulted
// nor changed, so a locked account can still match here.
bool SimBroker::passwordMatches(const QString& fundAccount, const QString& password) const {
    std::lock_guard lock(mutex_);
    const auto it = passwords_.find(fundAccount.trimmed());
    return it != passwords_.end() && it->second == password;
}

bool SimBroker::fundPasswordMatches(const QString& fundAccount, const QString& password) const {
    std::lock_guard lock(mutex_);
    const auto it = fundPasswords_.find(fundAccount.trimmed());
    return it != fundPasswords_.end() && it->second == password;
}

// Nothing is written until every check has passed. A kind other than "1" first selects the trading
// passwords, but it is refused before the old password is compared unless it is "2". An unknown
// account is reported ahead of a bad kind.
SimStatus SimBroker::changePassword(const QString& fundAccount, const QString& kind,
                                    const QString& oldPassword, const QString& newPassword) {
    std::lock_guard lock(mutex_);
    const QString k = kind.trimmed();
    auto& store = k == QLatin1String("1") ? fundPasswords_ : passwords_;
    const auto it = store.find(fundAccount.trimmed());
    if (it == store.end())
        return SimStatus::failure(SimError::NoSuchAccount);
    if (k != QLatin1String("1") && k != QLatin1String("2"))
        return SimStatus::failure(SimError::BadParameter, QStringLiteral("密码类别"));
    if (it->second != oldPassword)
        return SimStatus::failure(SimError::WrongPassword);
    // A new password of nothing but spaces is refused, yet one with spaces around it is stored
    // untrimmed and must be given the same way afterwards. The length limit counts those spaces
    // too.
    if (newPassword.trimmed().isEmpty() || newPassword.size() > 15)
        return SimStatus::failure(SimError::BadNewPassword);
    it->second = newPassword;
    return SimStatus::success();
}

// Compares with the clock instead of testing for a record, because an expired lock stays in the
// map until the next login clears it.
bool SimBroker::isLocked(const QString& fundAccount) const {
    std::lock_guard lock(mutex_);
    const auto it = lockouts_.find(fundAccount.trimmed());
    return it != lockouts_.end() && it->second.lockedUntil > clock_();
}

// The mark made here is what validate asks for before it lets most accounts open positions, and
// what login reports in tabConfirmFlag.
SimStatus SimBroker::confirmBill(const QString& fundAccount) {
    std::lock_guard lock(mutex_);
    if (!book(fundAccount))
        return SimStatus::failure(SimError::NoSuchAccount);
    if (billConfirmed_.contains(fundAccount.trimmed()))
        return SimStatus::failure(SimError::BillAlreadyConfirmed);
    billConfirmed_.insert(fundAccount.trimmed());
    return SimStatus::success();
}

bool SimBroker::billConfirmed(const QString& fundAccount) const {
    std::lock_guard lock(mutex_);
    return billConfirmed_.contains(fundAccount.trimmed());
}

// Checking and booking happen under one lock, so an order cannot tie up the money in between. No
// event is produced, hence no dispatch.
SimStatus SimBroker::transferFunds(const QString& fundAccount, Units amount, Units floor) {
    std::lock_guard lock(mutex_);
    SimAccountBook* b = book(fundAccount);
    if (!b)
        return SimStatus::failure(SimError::NoSuchAccount);
    if (amount == 0)
        return SimStatus::failure(SimError::BadTransferAmount);
    // Only money out is limited. With 500 withdrawable and a floor of 200, an amount of -300
    // passes and -301 is refused.
    if (amount < 0 && -amount > b->funds(*market_).fetch - floor)
        return SimStatus::failure(SimError::TransferExceedsFetch);
    b->applyTransfer(amount);
    return SimStatus::success();
}

std::vector<SimTradeCode> SimBroker::tradeCodes(const QString& fundAccount) const {
    std::lock_guard lock(mutex_);
    std::vector<SimTradeCode> codes;
    if (const SimAccountBook* b = book(fundAccount))
        for (auto it = b->account().tradeCodes.cbegin(); it != b->account().tradeCodes.cend(); ++it)
            codes.push_back({it.key(), it.value()});
    return codes;
}

// ---- orders ----

SimStatus SimBroker::validate(const SimOrderRequest& request, SimOrder& order,
                              const SimContract*& contract) const {
    // Changes nothing but the order and contract passed in, and fills the order as it goes. The
    // sequence of checks matters to possibleAmount, which goes on after a refusal for funds or
    // closable lots and then relies on account, contract, codes and price being set.
    const SimAccountBook* b = book(request.fundAccount);
    if (!b)
        return SimStatus::failure(SimError::NoSuchAccount);
    const QString code = request.contractCode.trimmed();
    contract = config_.contract(code);
    if (!contract) {
        return SimStatus::failure(
            config_.combination(code) ? SimError::ComboNotTradable : SimError::UnknownContract, code);
    }
    const SimContract& k = *contract;
    // The account number is taken from the book, not the request, so the stored order carries the
    // trimmed form that later comparisons expect.
    order.fundAccount = b->account().fundAccount;
    order.contractCode = k.code;
    order.exchange = k.exchange;
    order.entrustBs = codeOf(request.entrustBs);
    order.futuresDirection = codeOf(request.futuresDirection);
    order.hedgeType = codeOf(request.hedgeType, u'0');
    if (order.entrustBs != u'1' && order.entrustBs != u'2')
        return SimStatus::failure(SimError::BadParameter, QStringLiteral("买卖方向"));
    if (order.futuresDirection != u'1' && order.futuresDirection != u'2' && order.futuresDirection != u'4')
        return SimStatus::failure(SimError::BadParameter, QStringLiteral("开平方向"));
    if (order.hedgeType != u'0' && order.hedgeType != u'1')
        return SimStatus::failure(SimError::BadParameter, QStringLiteral("投机套保标志"));

    // An account without a code for this exchange cannot trade there. A request may leave its code
    // empty and gets the account's own; a different one is refused.
    const QString ownCode = b->account().tradeCodes.value(k.exchange);
    const QString givenCode = request.futuresAccount.trimmed();
    if (ownCode.isEmpty() || (!givenCode.isEmpty() && givenCode != ownCode))
        return SimStatus::failure(SimError::BadTradeCode, givenCode);
    order.futuresAccount = ownCode;

    const bool opening = order.futuresDirection == u'1';
    const auto lots = parseLots(request.amount);
    if (!lots || *lots <= 0)
        return SimStatus::failure(SimError::BadAmount);
    if (*lots > k.maxAmount)
        return SimStatus::failure(SimError::AmountAboveLimit, QString::number(k.maxAmount));
    // Opening and closing have their own lot units: with an opening unit of 2 and a closing unit
    // of 1, 3 lots may be closed but not opened.
    if (*lots % (opening ? k.openUnit : k.closeUnit) != 0)
        return SimStatus::failure(SimError::AmountNotInUnits);
    order.entrustAmount = *lots;

    const auto price = parseUnits(request.price);
    if (!price || *price < 0)
        return SimStatus::failure(SimError::BadPrice);
    // A price of zero means a market order. It skips the limit and step checks below, which have
    // no meaning without a price.
    order.market = *price == 0;
    order.price = *price;
    if (order.market) {
        if (isShanghai(k))
            return SimStatus::failure(SimError::MarketOrderRefused);
    } else if (*price > k.upLimit || *price < k.downLimit) {
        return SimStatus::failure(SimError::PriceOutOfLimits,
                                  QStringLiteral("%1-%2").arg(formatUnits(k.downLimit, k.decimals),
                                                              formatUnits(k.upLimit, k.decimals)));
    } else if (*price % k.priceStep != 0) {
        return SimStatus::failure(SimError::PriceOffStep, formatUnitsTrimmed(k.priceStep));
    }

    // The bill must be confirmed only for opening, so an account can still close positions without
    // it. The right '-' lifts the demand.
    if (opening) {
        if (!billConfirmed_.contains(order.fundAccount) && !b->account().rights.contains(u'-'))
            return SimStatus::failure(SimError::BillUnconfirmed);
        // A market order has no price yet, so it is costed at the upper limit. placeOrder and
        // releaseHeld choose the price in the same way; the three must stay alike, or the money
        // held and the money given back would differ.
        const Units need =
            SimAccountBook::openingCostPerLot(k, order.market ? k.upLimit : order.price) * *lots;
        if (need > b->funds(*market_).enable)
            return SimStatus::failure(SimError::InsufficientFunds);
        return SimStatus::success();
    }
    // A sell closes long lots and a buy closes short ones, so the side asked for is the opposite
    // of the order's own direction.
    const QChar side = positionSide(order);
    const int closable = b->closable(k, side, order.hedgeType, order.futuresDirection);
    if (order.futuresDirection == u'4') {
        if (!isShanghai(k))
            return SimStatus::failure(SimError::CloseTodayNotOffered);
        if (*lots > closable)
            return SimStatus::failure(SimError::CloseTodayExceedsToday,
                                      QString::number(std::max(0, closable)));
    } else if (*lots > closable) {
        // The plain close falls short, but lots can be had with direction 4, so the refusal points
        // to close-today. If there are none of those either, the position is simply too small. A
        // negative count is shown as 0.
        if (isShanghai(k) && b->closable(k, side, order.hedgeType, u'4') > 0)
            return SimStatus::failure(SimError::CloseNeedsCloseToday, QString::number(std::max(0, closable)));
        return SimStatus::failure(SimError::CloseExceedsPosition, QString::number(std::max(0, closable)));
    }
    return SimStatus::success();
}

SimPlaceResult SimBroker::placeOrder(const SimOrderRequest& request) {
    SimPlaceResult result;
    {
        // Checking and holding share one lock, so two orders sent at once cannot both pass on the
        // same money or lots. A refused order takes no number, is not stored and produces no
        // event.
        std::lock_guard lock(mutex_);
        SimOrder order;
        const SimContract* k = nullptr;
        result.status = validate(request, order, k);
        if (!result.status.ok())
            return result;
        order.entrustNo = nextEntrustNo_++;
        order.status = u'2';
        order.entrustTime = hhmmss();
        order.initDate = tradingDate_;
        // Order 1 gets confirmation number 000000100001 and position string 00000001.
        order.confirmNo = padded(order.entrustNo + 100000, 12);
        order.positionStr = padded(order.entrustNo, 8);
        SimAccountBook* b = book(order.fundAccount);
        // The hold must come before match, which gives it back fill by fill as an opening order
        // trades.
        if (order.futuresDirection == u'1') {
            order.heldMoney = SimAccountBook::openingCostPerLot(*k, order.market ? k->upLimit : order.price) *
                              order.entrustAmount;
            b->holdMoney(order.heldMoney);
        } else {
            b->holdLots(*k, positionSide(order), order.hedgeType, order.futuresDirection,
                        order.entrustAmount);
        }
        // From here on work goes to the stored order; the local copy no longer follows its status
        // or fills. The reference stays good because inserting into a std::map does not move its
        // elements. Emitting before match lets a receiver see the accepted order ahead of its
        // deals.
        SimOrder& stored = orders_[order.entrustNo] = order;
        emitOrder(stored);
        match(stored, *k);
        // Market orders trade what the book offers now; the rest is withdrawn at once.
        if (stored.market && stored.resting())
            withdraw(stored, *k);
        result.entrustNo = order.entrustNo;
    }
    // Runs after the block has released mutex_. A sink that calls the broker while it was held
    // would block.
    dispatch();
    return result;
}

// Gives back the hold for some lots, at the price used for holding, not the fill price. An opening
// order of 5 lots at a cost of 4000 each holds 20000; a fill of 2 frees 8000, and withdrawing the
// other 3 frees 12000, leaving nothing held.
void SimBroker::releaseHeld(SimOrder& order, const SimContract& k, int lots) {
    SimAccountBook* b = book(order.fundAccount);
    if (order.futuresDirection == u'1') {
        const Units perLot = SimAccountBook::openingCostPerLot(k, order.market ? k.upLimit : order.price);
        b->releaseMoney(perLot * lots);
        order.heldMoney -= perLot * lots;
    } else {
        b->releaseLots(k, positionSide(order), order.hedgeType, order.futuresDirection, lots);
    }
}

// Works on the lots neither traded nor withdrawn, so it can be called again on each tick. No fills
// means no change and no event.
void SimBroker::match(SimOrder& order, const SimContract& k) {
    const int remaining = order.entrustAmount - order.businessAmount - order.withdrawAmount;
    if (remaining <= 0 || !order.resting())
        return;
    const std::vector<SimFill> fills =
        market_->take(k.code, order.entrustBs, order.market ? 0 : order.price, remaining);
    SimAccountBook* b = book(order.fundAccount);
    for (const SimFill& fill : fills) {
        if (order.futuresDirection == u'1') {
            // The hold is lifted before the position is booked at the real fill price; otherwise
            // the same lots would weigh on the funds twice. A close goes to applyClose with no
            // releaseHeld call beside it.
            releaseHeld(order, k, fill.lots);
            b->applyOpen(k, order.entrustBs, order.hedgeType, fill.price, fill.lots);
        } else {
            b->applyClose(k, positionSide(order), order.hedgeType, order.futuresDirection, fill.price,
                          fill.lots);
        }
        // The order's totals are brought up to date before the deal is built, since the deal
        // copies them. An order for 5 lots filled by 2 and then 3 yields deals with totals 2 and 5
        // and statuses 7 and 8.
        order.businessAmount += fill.lots;
        order.businessBalance += fill.price * fill.lots * k.multiplier;
        order.status = order.businessAmount == order.entrustAmount ? u'8' : u'7';

        SimDeal deal;
        deal.businessNo = padded(nextDealNo_++, 8);
        deal.entrustNo = order.entrustNo;
        deal.fundAccount = order.fundAccount;
        deal.futuresAccount = order.futuresAccount;
        deal.exchange = order.exchange;
        deal.contractCode = order.contractCode;
        deal.entrustBs = order.entrustBs;
        deal.futuresDirection = order.futuresDirection;
        deal.hedgeType = order.hedgeType;
        deal.price = fill.price;
        deal.amount = fill.lots;
        deal.totalBusinessAmount = order.businessAmount;
        deal.orderStatus = order.status;
        deal.fee = k.feePerLot * fill.lots;
        deal.businessTime = hhmmss();
        deal.initDate = tradingDate_;
        deal.positionStr = deal.businessNo;
        deals_.push_back(deal);

        // The order change goes out before the deal that caused it. Both events carry copies, so a
        // later fill does not alter what an earlier event says.
        emitOrder(order);
        SimEvent event;
        event.kind = SimEvent::Kind::Deal;
        event.order = order;
        event.deal = deal;
        event.time = clock_();
        pending_.push_back(event);
    }
}

// Callers check that the order is still resting. Lots already traded stay traded: with 2 of 5
// filled, 3 are withdrawn and the status becomes 5; with none filled it becomes 6.
void SimBroker::withdraw(SimOrder& order, const SimContract& k) {
    const int remaining = order.entrustAmount - order.businessAmount - order.withdrawAmount;
    releaseHeld(order, k, remaining);
    order.withdrawAmount += remaining;
    order.status = order.businessAmount > 0 ? u'5' : u'6';
    emitOrder(order);
}

SimStatus SimBroker::cancelOrder(const QString& fundAccount, int entrustNo) {
    SimStatus status;
    {
        std::lock_guard lock(mutex_);
        const auto it = orders_.find(entrustNo);
        // An order of another account gets the same answer as a number that does not exist.
        if (it == orders_.end() || it->second.fundAccount != fundAccount.trimmed())
            return SimStatus::failure(SimError::NoSuchOrder, QString::number(entrustNo));
        SimOrder& order = it->second;
        if (!order.resting())
            return SimStatus::failure(SimError::OrderNotCancellable);
        // The contract is dereferenced without a test because validate found it in config_ before
        // the order was stored, and the broker does not alter config_ afterwards.
        withdraw(order, *config_.contract(order.contractCode));
    }
    dispatch();
    return status;
}

SimCancelAllResult SimBroker::cancelAll(const QString& fundAccount) {
    SimCancelAllResult result;
    {
        std::lock_guard lock(mutex_);
        if (!book(fundAccount)) {
            result.status = SimStatus::failure(SimError::NoSuchAccount);
            return result;
        }
        // withdraw changes orders in place and neither adds nor removes map entries, so the loop
        // stays valid. The numbers come out ascending. An account with nothing resting gets an
        // empty list, not a failure.
        for (auto& [no, order] : orders_) {
            if (order.fundAccount == fundAccount.trimmed() && order.resting()) {
                withdraw(order, *config_.contract(order.contractCode));
                result.cancelled << no;
            }
        }
    }
    dispatch();
    return result;
}

// ---- queries ----

std::vector<SimOrder> SimBroker::orders(const QString& fundAccount, const QString& statuses) const {
    std::lock_guard lock(mutex_);
    std::vector<SimOrder> out;
    // statuses is read as a set of one-character codes: "27" selects orders in status 2 or 7. The
    // rows are copies, so they stay usable after the lock is released.
    for (const auto& [no, order] : orders_)
        if (order.fundAccount == fundAccount.trimmed() &&
            (statuses.isEmpty() || statuses.contains(order.status)))
            out.push_back(order);
    return out;
}

std::vector<SimDeal> SimBroker::deals(const QString& fundAccount) const {
    std::lock_guard lock(mutex_);
    std::vector<SimDeal> out;
    // Deals were appended as they happened, so the answer is in trading order.
    for (const SimDeal& deal : deals_)
        if (deal.fundAccount == fundAccount.trimmed())
            out.push_back(deal);
    return out;
}

std::vector<SimPositionRow> SimBroker::positions(const QString& fundAccount) const {
    std::lock_guard lock(mutex_);
    const SimAccountBook* b = book(fundAccount);
    return b ? b->positions(*market_) : std::vector<SimPositionRow>{};
}

std::optional<SimFunds> SimBroker::funds(const QString& fundAccount) const {
    std::lock_guard lock(mutex_);
    const SimAccountBook* b = book(fundAccount);
    if (!b)
        return std::nullopt;
    return b->funds(*market_);
}

SimContractCheck SimBroker::checkContract(const QString& fundAccount, const QString& code) const {
    std::lock_guard lock(mutex_);
    SimContractCheck check;
    const SimContract* k = config_.contract(code.trimmed());
    if (!k) {
        check.status = SimStatus::failure(config_.combination(code.trimmed()) ? SimError::ComboNotTradable
                                                                              : SimError::UnknownContract,
                                          code.trimmed());
        return check;
    }
    check.contract = k;
    const SimQuote* q = market_->quote(k->code);
    check.bestBid = q->bidPrice[0];
    check.bestBidAmount = q->bidVolume[0];
    check.bestAsk = q->askPrice[0];
    check.bestAskAmount = q->askVolume[0];
    check.last = q->last;
    check.open = q->open;
    // An unknown account is no failure here: the quote is still answered, with the position
    // amounts left as they were constructed. Rows of the same side are added together.
    if (const SimAccountBook* b = book(fundAccount)) {
        for (const SimPositionRow& row : b->positions(*market_)) {
            if (row.code != k->code)
                continue;
            if (row.bs == u'1') {
                check.buyAmount += row.enableAmount;
                check.realBuyAmount += row.todayOpenAmount;
            } else {
                check.saleAmount += row.enableAmount;
                check.realSaleAmount += row.todayOpenAmount;
            }
        }
    }
    return check;
}

SimPossibleAmount SimBroker::possibleAmount(const SimOrderRequest& request) const {
    std::lock_guard lock(mutex_);
    SimPossibleAmount answer;
    // validate needs a lot count, but the question is how many are possible. The contract's
    // maximum stands in for it, whatever amount the request holds.
    SimOrderRequest probe = request;
    const SimContract* k = config_.contract(request.contractCode.trimmed());
    if (k)
        probe.amount = QString::number(k->maxAmount);
    SimOrder order;
    const SimStatus status = validate(probe, order, k);
    // Only the amount-independent refusals apply: a price check asks how much may be sent.
    const auto failed = SimError(status.errorNo);
    // A refusal for funds or closable lots only says that the maximum is too many, which the
    // figures below answer exactly. Other refusals end the call, so past this point the contract
    // and the account are known to exist.
    if (!status.ok() && failed != SimError::InsufficientFunds && failed != SimError::CloseExceedsPosition &&
        failed != SimError::CloseTodayExceedsToday && failed != SimError::CloseNeedsCloseToday) {
        answer.status = status;
        return answer;
    }
    const SimAccountBook* b = book(order.fundAccount);
    answer.maxEntrustAmount = k->maxAmount;
    int possible = 0;
    if (order.futuresDirection == u'1') {
        const Units perLot = SimAccountBook::openingCostPerLot(*k, order.market ? k->upLimit : order.price);
        const Units enable = b->funds(*market_).enable;
        // With 50000 available and 12000 a lot, 4 lots are possible. The test for a positive cost
        // prevents division by zero, and the cap is applied before narrowing to int, so a huge
        // quotient cannot overflow.
        possible = perLot > 0 && enable > 0 ? int(std::min<Units>(enable / perLot, k->maxAmount)) : 0;
    } else {
        possible = std::clamp(b->closable(*k, positionSide(order), order.hedgeType, order.futuresDirection),
                              0, k->maxAmount);
    }
    answer.enableAmount = possible;
    return answer;
}

std::optional<SimQuote> SimBroker::quote(const QString& code) const {
    std::lock_guard lock(mutex_);
    const SimQuote* q = market_->quote(code.trimmed());
    return q ? std::optional<SimQuote>(*q) : std::nullopt;
}

std::optional<SimComboQuote> SimBroker::comboQuote(const QString& code) const {
    std::lock_guard lock(mutex_);
    return market_->comboQuote(code.trimmed());
}

// ---- market ----

SimTickResult SimBroker::tick(qint64 now) {
    SimTickResult result;
    {
        std::lock_guard lock(mutex_);
        result = market_->tick(now);
        // Without a step the market has nothing new to match. Orders are tried by ascending
        // number, so the older one reaches the offered lots first. Their events go out together
        // after the loop.
        if (result.steps > 0) {
            for (auto& [no, order] : orders_)
                if (order.resting())
                    match(order, *config_.contract(order.contractCode));
        }
    }
    dispatch();
    return result;
}

void SimBroker::setBurst(bool on) {
    std::lock_guard lock(mutex_);
    market_->setBurst(on);
}

void SimBroker::setStepInterval(int intervalMs) {
    std::lock_guard lock(mutex_);
    market_->setStepInterval(intervalMs);
}

void SimBroker::setQuoteRate(int perSecond) {
    const qint64 now = clock_();
    std::lock_guard lock(mutex_);
    market_->setQuoteRate(perSecond, now);
}

// ---- events ----

void SimBroker::emitOrder(const SimOrder& order) {
    SimEvent event;
    event.kind = SimEvent::Kind::OrderChanged;
    event.order = order;
    event.time = clock_();
    pending_.push_back(event);
}

// Events still pending go to the new sink. Those already moved to queued_ stay there for
// takeEvents, and a batch being delivered at this moment finishes with the old sink.
void SimBroker::setEventSink(EventSink sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

std::vector<SimEvent> SimBroker::takeEvents() {
    std::lock_guard lock(mutex_);
    std::vector<SimEvent> out;
    out.swap(queued_);
    return out;
}

void SimBroker::dispatch() {
    // A sink that calls back into the broker on this thread leaves its events to the
    // delivery loop already running here, which keeps them in order.
    if (deliveringThread_.load() == std::this_thread::get_id())
        return;
    // Must be reached without mutex_ held. One thread delivers at a time, so batches cannot
    // overtake each other; a thread that waited here may find that its events have already been
    // delivered by the one before it.
    std::lock_guard delivery(dispatchMutex_);
    deliveringThread_.store(std::this_thread::get_id());
    for (;;) {
        std::vector<SimEvent> batch;
        EventSink sink;
        {
            // mutex_ covers just the hand-over of the batch and a copy of the sink. The sink then
            // runs unlocked, and replacing it meanwhile does not disturb the call.
            std::lock_guard lock(mutex_);
            if (pending_.empty())
                break;
            if (!sink_) {
                std::move(pending_.begin(), pending_.end(), std::back_inserter(queued_));
                pending_.clear();
                break;
            }
            batch.swap(pending_);
            sink = sink_;
        }
        for (const SimEvent& event : batch) {
            try {
                sink(event);
            } catch (...) {
                // One faulty receiver must not stop the stream for the others.
            }
        }
    }
    // Cleared while dispatchMutex_ is still held, so it cannot wipe the mark of the next
    // delivering thread. If the mark stayed, later calls on this thread would return early and
    // leave their events pending.
    deliveringThread_.store(std::thread::id());
}

} // namespace sim
