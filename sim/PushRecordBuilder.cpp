/*
 * Copies the simulator's quotes, orders and deals into the fixed-layout records of the push
 * channel. Each builder starts from a zeroed record, converts prices from integer units to doubles
 * and writes text into fixed-size fields through the GBK helper. The builders keep no state, so
 * they can be called from different threads at once.
 */
#include "PushRecordBuilder.h"

#include "foundation/uBusinessToolKit.h"
#include "platform/Gbk.h"

#include <cstring>

namespace sim {

namespace {

// The field's size is deduced from the array, so a call cannot pass a wrong length.
template <std::size_t N> void putText(char (&field)[N], const QString& text) {
    gbk::toField(field, N, text);
}

template <class Record> Record zeroed() {
    Record r;
    // Clears the padding between fields as well, which matters because records are sent as raw
    // bytes. The record must be a plain type for this to be valid.
    std::memset(&r, 0, sizeof r);
    return r;
}

std::int32_t accountNumber(const QString& account) {
    bool ok = false;
    // The record holds the account as a number. " 1001 " gives 1001, while text that is not a
    // number, or is too large for an int, gives 0.
    const int n = account.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

THqRecord makeHqRecord(const SimQuote& q) {
    auto r = zeroed<THqRecord>();
    putText(r.Code, q.code);
    putText(r.ExchType, q.exchange);
    r.PreSquarePrice = unitsToDouble(q.preSettle);
    r.OpenPrice = unitsToDouble(q.open);
    r.CurrentPrice = unitsToDouble(q.last);
    r.BuyPrice1 = unitsToDouble(q.bidPrice[0]);
    r.BuyAmount1 = q.bidVolume[0];
    r.SellPrice1 = unitsToDouble(q.askPrice[0]);
    r.SellAmount1 = q.askVolume[0];
    r.High = unitsToDouble(q.high);
    r.Low = unitsToDouble(q.low);
    r.AvgPrice = unitsToDouble(q.average);
    // The change against the previous settlement. A last price of 0 means there is none yet;
    // without the check the change would come out as minus the whole settlement price.
    r.Direction = q.last != 0 ? unitsToDouble(q.last - q.preSettle) : 0.0;
    r.RealAmount = q.volume;
    r.UnRealAmount = q.openInterest;
    r.UpLimitPrice = unitsToDouble(q.upLimit);
    r.DownLimitPrice = unitsToDouble(q.downLimit);
    r.preClosePrice = unitsToDouble(q.preClose);
    r.PreUnRealAmount = double(q.preOpenInterest);
    // Level 0 has its own fields above, so the arrays start with the second level: level 1 goes to
    // index 0.
    for (int level = 1; level < kDepthLevels; ++level) {
        r.BuyLevel[level - 1].Price = unitsToDouble(q.bidPrice[level]);
        r.BuyLevel[level - 1].Amount = q.bidVolume[level];
        r.SellLevel[level - 1].Price = unitsToDouble(q.askPrice[level]);
        r.SellLevel[level - 1].Amount = q.askVolume[level];
    }
    return r;
}

TArbiHqRecord makeArbiHqRecord(const SimComboQuote& q) {
    auto r = zeroed<TArbiHqRecord>();
    putText(r.Code, q.code);
    r.ArbiType = char(q.kind.toLatin1());
    // A missing side is sent with price 0. The flag decides this and not the price, since the
    // price of a combination can itself be zero or negative.
    r.BuyPrice = q.hasBuy ? unitsToDouble(q.buyPrice) : 0.0;
    r.BuyAmount = q.buyAmount;
    r.TotalBuyAmount = q.totalBuyAmount;
    r.SellPrice = q.hasSell ? unitsToDouble(q.sellPrice) : 0.0;
    r.SellAmount = q.sellAmount;
    r.TotalSellAmount = q.totalSellAmount;
    r.High = unitsToDouble(q.high);
    r.Low = unitsToDouble(q.low);
    r.UpLimitPrice = unitsToDouble(q.upLimit);
    r.DownLimitPrice = unitsToDouble(q.downLimit);
    return r;
}

TEntrustReturn makeEntrustReturn(const SimOrder& o) {
    auto r = zeroed<TEntrustReturn>();
    r.EntrustNo = o.entrustNo;
    r.FundAccount = accountNumber(o.fundAccount);
    r.EntrustAmount = o.entrustAmount;
    r.BusinessAmount = o.businessAmount;
    r.WithdrawAmount = o.withdrawAmount;
    // The status travels as one byte; a character outside Latin-1 would become 0.
    r.EntrustStatus = char(o.status.toLatin1());
    putText(r.ConfirmNo, o.confirmNo);
    return r;
}

TBusinessReturn makeBusinessReturn(const SimDeal& d) {
    auto r = zeroed<TBusinessReturn>();
    r.EntrustNo = d.entrustNo;
    putText(r.FuturesAccount, d.futuresAccount);
    // This record carries names where the deal holds codes, so exchange, side, direction and hedge
    // type are converted first.
    putText(r.ExchangeName, TBusinessToolKit::ConvertExchangeCode(d.exchange, true));
    putText(r.BusinessNo, d.businessNo);
    putText(r.ContractCode, d.contractCode);
    putText(r.EntrustBsName, TBusinessToolKit::GetBSName(QString(d.entrustBs)).trimmed());
    putText(r.FuturesDirectionName, TBusinessToolKit::GetKPName(QString(d.futuresDirection)).trimmed());
    r.BusinessPrice = unitsToDouble(d.price);
    // The amount of this deal alone, a double in the record; TotalBusinessAmount below is copied
    // from the deal as it stands.
    r.BusinessAmount = double(d.amount);
    putText(r.HedgeName, TBusinessToolKit::GetHedgeName(QString(d.hedgeType)).trimmed());
    r.FundAccount = accountNumber(d.fundAccount);
    r.TotalBusinessAmount = d.totalBusinessAmount;
    r.EntrustStatus = char(d.orderStatus.toLatin1());
    return r;
}

} // namespace sim
