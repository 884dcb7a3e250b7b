// The panel's prices taken from the market: the following price, the bid and ask boxes,
// the quote-linked price and amount of DefaultAmount.csv, the depth-frame clicks and the
// closing order prepared from a deal.

#include "EntryPanel.h"

#include "EntryWidgets.h"
#include "UserPreferences.h"
#include "uEntryPrice.h"
#include "uPriceFormat.h"

#include "comm/Session.h"
#include "comm/uPushRecords.h"
#include "foundation/uBusinessToolKit.h"
#include "foundation/uTranslation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

using EntryPrice::Units;

namespace {

// A quote's price in exact units (quotes carry binary floating point).
Units unitsOf(double value) {
    // NaN, infinity and magnitudes above 1e12 become 0, which the callers read as no price;
    // llround has no defined result for a value it cannot represent.
    if (!std::isfinite(value) || std::fabs(value) > 1e12)
        return 0;
    // Rounds to the nearest unit because a cast would truncate: were the scale 100, 0.29 would
    // multiply to 28.999999999999996 and come out as 28.
    return Units(std::llround(value * double(EntryPrice::kScale)));
}

// A cell or box text as a price; "-" and anything else that is no price count as 0.
Units cellUnits(const QString& text) {
    return EntryPrice::Parse(text).value_or(0);
}

} // namespace

// Prices an order to meet the other side of the market: a sell starts from the best bid and goes
// down by the offset, a buy starts from the best ask and goes up, and either falls back to the
// last price. The result is then held to the price limits. A buy at an ask of 100 with offset 3
// and upper limit 102 gives 103, cut to 102.
std::optional<Units> TEntryPanel::QuoteLinkedPrice(const TPriceRowCells& row, bool sell, Units offset) {
    // A cell that shows no price ("-", empty, 0) gives none, and so does a result that would
    // be a market order; a limit that is missing bounds nothing.
    const auto priceOf = [](const QString& text) -> std::optional<Units> {
        const Units units = cellUnits(text.trimmed());
        return units > EntryPrice::kMarketLimit ? std::optional<Units>(units) : std::nullopt;
    };
    const std::optional<Units> best = priceOf(sell ? row.BuyPrice1 : row.SellPrice1);
    const std::optional<Units> base = best ? best : priceOf(row.CurrentPrice);
    if (!base)
        return std::nullopt;
    const std::optional<Units> up = priceOf(row.UpLimitPrice), down = priceOf(row.DownLimitPrice);
    Units price = sell ? *base - offset : *base + offset;
    if (sell) {
        if (down && *down >= price)
            price = *down;
    } else if (up && *up < price) {
        price = *up;
    } else if (down && *down > price) {
        price = *down;
    }
    if (price <= EntryPrice::kMarketLimit)
        return std::nullopt;
    return price;
}

// ---- quote-linked prices --------------------------------------------------------------------

QStringList TEntryPanel::priceLinkLine(const QString& code, bool ignoreCase) const {
    // The first matching line wins. Lines with fewer than four fields are passed over, so a caller
    // that gets a non-empty list may index up to [3] unchecked; an empty list means the contract
    // has no link.
    for (const QString& line : host_.PriceLinkLines()) {
        const QStringList fields = line.split(u',');
        if (fields.size() >= 4 &&
            fields[0].trimmed().compare(code, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0)
            return fields;
    }
    return {};
}

void TEntryPanel::TogglePriceMode() {
    priceMode_ = priceMode_ == 0 ? 1 : 0;
    lblEntrustPrice_->setText(priceMode_ == 1 ? TranslateText(QStringLiteral("跟随价"), kTransDict) : TranslateText(QStringLiteral("固定价"), kTransDict));
    if (priceMode_ == 1) {
        // FollowMarketPrice writes only while the whole text is selected, so without this a price
        // already in the box would stop the following.
        edtEntrustPrice_->selectAll();
        const QString code = cbbEntrustCode_->currentText().trimmed();
        if (!code.isEmpty() && !host_.IsQuoteSubscribed(code))
            host_.SubscribeQuote(code);
    }
    host_.WriteParamInteger(QStringLiteral("FlashEntrustPrice"), priceMode_);
}

// Applies one quote to the price box. Nothing happens in fixed mode, for another contract's quote,
// or while either window is sending, so the shown price does not move under an order on its way.
void TEntryPanel::FollowMarketPrice(const THqRecord& q) {
    if (priceMode_ != 1 || sending_ || host_.CompactWindowSending())
        return;
    const QString code = cbbEntrustCode_->currentText().trimmed();
    if (code.isEmpty() || code != gbk::fromField(q.Code).trimmed())
        return;
    // The user is typing a price of his own.
    if (edtEntrustPrice_->selectedText() != edtEntrustPrice_->text())
        return;
    const QStringList link = priceLinkLine(code, false);
    const Units offset = link.isEmpty() ? 0 : cellUnits(link[3]);
    Units price;
    if (cbbEntrustBS_->currentIndex() == 0) {
        price = unitsOf(q.SellPrice1);
        if (price == 0)
            price = unitsOf(q.CurrentPrice);
        // Unlike in QuoteLinkedPrice, an offset that would pass the limit is dropped whole, not
        // cut to fit: ask 100, offset 3 and upper limit 102 leave 100 here, where the other gives
        // 102.
        if (!link.isEmpty() && price + offset <= unitsOf(q.UpLimitPrice))
            price += offset;
    } else {
        price = unitsOf(q.BuyPrice1);
        if (price == 0)
            price = unitsOf(q.CurrentPrice);
        if (!link.isEmpty() && price - offset >= unitsOf(q.DownLimitPrice))
            price -= offset;
    }
    // A quote without a price leaves the box as it was rather than turn it into a market order.
    if (price <= EntryPrice::kMarketLimit)
        return;
    setPriceText(EntryPrice::Format(price), true);
}

void TEntryPanel::UpdateBidAskLabels(const THqRecord& q) {
    const QString code = cbbEntrustCode_->currentText().trimmed();
    if (code.isEmpty() || code != gbk::fromField(q.Code).trimmed())
        return;
    const QStringList lines = host_.EntrySession().contractLines();
    // The spinner's Tag holds the tick in thousandths, so a Tag of 200 gives 0.2.
    const double tick = udEntrustPrice_->Tag / 1000.0;
    lbledtBuyPrice_->setText(TPriceFormat::FormatPrice(lines, code, tick, q.BuyPrice1));
    lbledtSellPrice_->setText(TPriceFormat::FormatPrice(lines, code, tick, q.SellPrice1));
}

void TEntryPanel::PriceFromQuote() {
    if (!host_.Preferences().UsePriceLink)
        return;
    QString code = cbbEntrustCode_->currentText().trimmed();
    if (code.isEmpty())
        return;
    const std::optional<TPriceRowCells> row = host_.PriceRow(code);
    // The row is found without regard to case, so the box takes over the price page's spelling;
    // FollowMarketPrice and UpdateBidAskLabels compare the code with the quote's exactly.
    if (row && row->Code.trimmed() != code) {
        code = row->Code.trimmed();
        // setEditText emits its change signal before it returns, so the flag has to be up around
        // the call for a handler to tell this from typing.
        settingCode_ = true;
        cbbEntrustCode_->setEditText(code);
        settingCode_ = false;
        codeTag_ = 1;
    }
    host_.SelectPriceRow(code);
    const QStringList link = priceLinkLine(code, true);
    if (!link.isEmpty()) {
        const bool sell = cbbEntrustBS_->currentIndex() == 1;
        edtEntrustAmount_->setText((sell ? link[2] : link[1]).trimmed());
        // A missing quote is no price: an order priced 0 would go to the market.
        if (!row) {
            setPriceText(QString(), false);
            host_.ShowReturnMsg(
                0, code + TranslateText(QStringLiteral("不在当前行情页，无法按行情关联取价！"), kTransMsg));
        } else if (const std::optional<Units> price = QuoteLinkedPrice(*row, sell, cellUnits(link[3]))) {
            setPriceText(EntryPrice::Format(*price), false);
        } else {
            setPriceText(QString(), false);
            host_.ShowReturnMsg(
                0, code + TranslateText(QStringLiteral("尚无行情价格，无法按行情关联取价！"), kTransMsg));
        }
    }
    QueryContractInfo(code);
}

// Turns a click in the depth frame into panel input. Rows 0 to 4 prepare a buy and 5 to 9 a sell;
// with another row only the contract is switched.
void TEntryPanel::FillFromDepth(const QString& contract, int row, const QString& cell, const QString& lastPrice,
                                const QString& upLimit, const QString& downLimit) {
    if (!host_.Preferences().UsePriceLink || contract.trimmed().isEmpty())
        return;
    if (contract.trimmed() != cbbEntrustCode_->currentText().trimmed()) {
        settingCode_ = true;
        cbbEntrustCode_->setEditText(contract.trimmed());
        settingCode_ = false;
        codeTag_ = 1;
        clearInfo();
        QueryContractInfo(contract.trimmed());
    }
    if (row < 0 || row > 9)
        return;
    cbbEntrustBS_->setCurrentIndex(row <= 4 ? 0 : 1);
    // Called explicitly because setCurrentIndex emits no change signal when the side is already
    // the chosen one.
    sideChanged();
    cbbEntrustKP_->setCurrentIndex(0);
    Units price = cellUnits(cell);
    if (price <= EntryPrice::kStepFloor)
        price = cellUnits(lastPrice);
    // Stays empty without a link line, and the amount box is then cleared below.
    QString lots;
    const QStringList link = priceLinkLine(contract.trimmed(), true);
    if (!link.isEmpty()) {
        const Units offset = cellUnits(link[3]);
        // A limit the frame does not know yet (0) bounds nothing: clamped to it, a buy would
        // become a market order.
        const Units up = cellUnits(upLimit), down = cellUnits(downLimit);
        if (row <= 4) {
            lots = link[1].trimmed();
            // With price 100 and offset 3, an upper limit of 102 gives 102, while an unknown one
            // gives 103.
            price = up > 0 ? std::min(price + offset, up) : price + offset;
        } else {
            lots = link[2].trimmed();
            price = down > 0 ? std::max(price - offset, down) : price - offset;
        }
    }
    setPriceText(EntryPrice::Format(price), false);
    edtEntrustAmount_->setText(lots);
    edtEntrustPrice_->setFocus();
}

// Prepares the order that closes a deal, on the side opposite to it. If the panel already shows a
// closing order for the same contract, side and hedge choice, and the preference does not forbid
// it, the lots add up: deals of 3 and then 2 lots leave 5.
void TEntryPanel::FillFromTradePush(const QString& contract, const QString& hedgeName, long long lots,
                                    const QString& exchangeName, const QString& tradeCode, const QString& bsName) {
    const QString exch = TBusinessToolKit::ConvertExchangeCode(exchangeName, false);
    const bool hedge = hedgeName.contains(QStringLiteral("套保"));
    const bool dealBuy = bsName.contains(QStringLiteral("买"));
    long long amount = lots;
    // Read before the boxes are cleared below, or the earlier lots would be lost.
    const auto shown = EntryPrice::ParseAmount(edtEntrustAmount_->text());
    if (cbbEntrustCode_->currentText().trimmed() == contract.trimmed() && cbbEntrustKP_->currentIndex() == 1 &&
        !host_.Preferences().DonotClearLastEntrustData && shown &&
        ((dealBuy && cbbEntrustBS_->currentIndex() == 1) ||
         (bsName.contains(QStringLiteral("卖")) && cbbEntrustBS_->currentIndex() == 0)) &&
        chkHedge_->isChecked() == hedge)
        amount += *shown;

    edtEntrustPrice_->clear();
    edtEntrustAmount_->clear();
    if (cbbEntrustCode_->currentText().trimmed() != contract.trimmed()) {
        settingCode_ = true;
        cbbEntrustCode_->setEditText(contract.trimmed());
        settingCode_ = false;
        clearInfo();
    }
    codeTag_ = 1;
    GetTradeCode(exch, tradeCode);
    // The flag has to cover both the index change, which may signal, and the explicit sideChanged
    // call.
    priceLinkOff_ = true;
    cbbEntrustBS_->setCurrentIndex(dealBuy ? 1 : 0);
    sideChanged();
    priceLinkOff_ = false;
    chkHedge_->setChecked(hedge);
    chkHedge_->setEnabled(exch != QLatin1String("F4"));
    // The box can hold a single item, and an index past its end would leave nothing selected.
    if (cbbEntrustKP_->count() > 1)
        cbbEntrustKP_->setCurrentIndex(1);
    edtEntrustAmount_->setText(QString::number(amount));
    QueryContractInfo(contract.trimmed());
    host_.SelectPriceRow(contract.trimmed());
    edtEntrustPrice_->setFocus();
    edtEntrustPrice_->selectAll();
}

