/*
 * Shows quotes, order and deal returns on one page and fires price alerts from the quotes. A quote
 * goes from QuoteArrived into its table row and then, as a whole count of ten-thousandths, into
 * checkAlerts, which compares it with the alerts that AddAlert stored through ParsePrice. An alert
 * that is reached is announced through the Hint callback and removed, so it fires once. Decimals
 * come from the contract list behind contracts_, which the form does not own: it must stay alive
 * until SetContractList replaces it or the form is gone.
 */
#include "PriceAlertForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// The values are column indexes of the quote table, so their order must match the header labels;
// kColumnCount has to stay last to give the count.
enum QuoteColumn { kColCode, kColLast, kColBid, kColAsk, kColumnCount };
constexpr int kDefaultDecimals = 2;
constexpr int kMaxDecimals = 4;
} // namespace

QString FromGbk(const char* bytes, std::size_t width) {
    if (!bytes)
        return {};
    // A fixed-width member filled to the brim has no NUL, so the search stops at width.
    const std::size_t n = strnlen(bytes, width);
    // A converter of its own, not a thread-local one: this library may be unloaded while the
    // GUI thread lives on.
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    return decoder.decode(QByteArrayView(bytes, qsizetype(n)));
}

std::optional<TPriceUnits> ParsePrice(const QString& text) {
    // Twelve digits before the point keep the scaled result below 10^16, which fits a 64-bit
    // integer, so the conversions below cannot overflow. Signs, exponents and a bare point do not
    // match.
    static const QRegularExpression plain(QStringLiteral("^(\\d{1,12})(?:\\.(\\d{1,4}))?$"));
    const QRegularExpressionMatch m = plain.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    TPriceUnits units = m.captured(1).toLongLong() * kUnitsPerPrice;
    QString fraction = m.captured(2);
    // Padding on the right gives each digit its place value: 6350.5 yields 63500000 plus 5000, and
    // a text without a fraction pads to 0000 and adds nothing.
    fraction = fraction.leftJustified(kMaxDecimals, QLatin1Char('0'));
    units += fraction.toLongLong();
    return units;
}

// Rounds to the nearest unit, since a double may lie just beside the decimal it stands for: a
// product of 63504999.9999 becomes 63505000, equal to what ParsePrice gives for 6350.5. The price
// must be finite; QuoteArrived checks that first.
TPriceUnits PriceUnits(double price) {
    return std::llround(price * double(kUnitsPerPrice));
}

QString FormatPrice(double price, int decimals) {
    return QString::number(price, 'f', std::clamp(decimals, 0, kMaxDecimals));
}

TPriceAlertForm::TPriceAlertForm(QWidget* parent, TPriceAlertCalls calls)
    : QWidget(parent), calls_(std::move(calls)) {
    setObjectName(QStringLiteral("frmPriceAlert"));
    auto* layout = new QVBoxLayout(this);

    auto* head = new QHBoxLayout;
    account_ = new QLabel(this);
    account_->setObjectName(QStringLiteral("lblAccount"));
    contractCount_ = new QLabel(this);
    contractCount_->setObjectName(QStringLiteral("lblContracts"));
    link_ = new QLabel(QStringLiteral("交易连接正常"), this);
    link_->setObjectName(QStringLiteral("lblLink"));
    head->addWidget(account_);
    head->addWidget(contractCount_);
    head->addStretch();
    head->addWidget(link_);
    layout->addLayout(head);

    quotes_ = new QTableWidget(0, kColumnCount, this);
    quotes_->setObjectName(QStringLiteral("tblQuotes"));
    quotes_->setHorizontalHeaderLabels(
        {QStringLiteral("合约"), QStringLiteral("最新价"), QStringLiteral("买价"), QStringLiteral("卖价")});
    quotes_->verticalHeader()->hide();
    quotes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(quotes_, 2);

    returns_ = new QListWidget(this);
    returns_->setObjectName(QStringLiteral("lstReturns"));
    layout->addWidget(returns_, 1);

    auto* entry = new QHBoxLayout;
    alertCode_ = new QLineEdit(this);
    alertCode_->setObjectName(QStringLiteral("edtAlertCode"));
    alertCode_->setPlaceholderText(QStringLiteral("合约"));
    alertDirection_ = new QComboBox(this);
    alertDirection_->setObjectName(QStringLiteral("cbbAlertDirection"));
    // The order matters: addAlertFromFields takes index 0 as the upward direction.
    alertDirection_->addItems({QStringLiteral("涨到"), QStringLiteral("跌到")});
    alertPrice_ = new QLineEdit(this);
    alertPrice_->setObjectName(QStringLiteral("edtAlertPrice"));
    alertPrice_->setPlaceholderText(QStringLiteral("价格"));
    auto* add = new QPushButton(QStringLiteral("添加提醒"), this);
    add->setObjectName(QStringLiteral("btnAddAlert"));
    connect(add, &QPushButton::clicked, this, [this] { addAlertFromFields(); });
    entry->addWidget(alertCode_);
    entry->addWidget(alertDirection_);
    entry->addWidget(alertPrice_);
    entry->addWidget(add);
    layout->addLayout(entry);
    alertError_ = new QLabel(this);
    alertError_->setObjectName(QStringLiteral("lblAlertError"));
    layout->addWidget(alertError_);
    alertList_ = new QListWidget(this);
    alertList_->setObjectName(QStringLiteral("lstAlerts"));
    layout->addWidget(alertList_, 1);

    if (parent)
        setGeometry(parent->rect());
    showContractCount();
}

void TPriceAlertForm::SetAccount(const QString& fundAccount) {
    account_->setText(QStringLiteral("账户 %1").arg(fundAccount));
}

void TPriceAlertForm::SetContractList(const TPluginTextList* lines) {
    contracts_ = lines;
    showContractCount();
}

void TPriceAlertForm::showContractCount() {
    contractCount_->setText(QStringLiteral("合约 %1 个").arg(contracts_ ? contracts_->size() : 0));
}

// Scans the list on each call, so a line added later counts from the next quote on. The first line
// with the code wins; lines too short to hold the decimals field are skipped. No list, no match or
// an unreadable number gives two decimals. The number is returned as read; FormatPrice limits it.
int TPriceAlertForm::decimalsOf(const QString& code) const {
    if (!contracts_)
        return kDefaultDecimals;
    for (const QString& line : *contracts_) {
        const QStringList fields = line.split(QLatin1Char(contractline::kSeparator));
        if (fields.size() > contractline::kDecimals &&
            fields.at(contractline::kContractCode).compare(code, Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const int decimals = fields.at(contractline::kDecimals).toInt(&ok);
            return ok ? decimals : kDefaultDecimals;
        }
    }
    return kDefaultDecimals;
}

void TPriceAlertForm::QuoteArrived(const THqRecord& quote) {
    const QString code = FromGbk(quote.Code, sizeof quote.Code).trimmed();
    if (code.isEmpty())
        return;
    showContractCount(); // the list may have grown since the start
    int row = 0;
    // Rows are found by the exact code text; ending at rowCount means the contract is new.
    while (row < quotes_->rowCount() && quotes_->item(row, kColCode)->text() != code)
        ++row;
    if (row == quotes_->rowCount()) {
        quotes_->insertRow(row);
        // Every cell gets an item at once, because item() returns null for a cell never set and
        // the search and the updates dereference it.
        for (int c = 0; c < kColumnCount; ++c)
            quotes_->setItem(row, c, new QTableWidgetItem);
        quotes_->item(row, kColCode)->setText(code);
    }
    const int decimals = decimalsOf(code);
    quotes_->item(row, kColLast)->setText(FormatPrice(quote.CurrentPrice, decimals));
    quotes_->item(row, kColBid)->setText(FormatPrice(quote.BuyPrice1, decimals));
    quotes_->item(row, kColAsk)->setText(FormatPrice(quote.SellPrice1, decimals));
    // A quote without a trade so far carries no last price to compare.
    if (std::isfinite(quote.CurrentPrice) && quote.CurrentPrice > 0)
        checkAlerts(code, PriceUnits(quote.CurrentPrice), quote.CurrentPrice);
}

void TPriceAlertForm::OrderReturnArrived(const TEntrustReturn& order) {
    returns_->addItem(QStringLiteral("委托 %1 状态 %2 委托 %3 手 成交 %4 手 撤单 %5 手")
                          .arg(order.EntrustNo)
                          .arg(QLatin1Char(order.EntrustStatus ? order.EntrustStatus : ' '))
                          .arg(order.EntrustAmount)
                          .arg(order.BusinessAmount)
                          .arg(order.WithdrawAmount));
}

void TPriceAlertForm::DealReturnArrived(const TBusinessReturn& deal) {
    const QString code = FromGbk(deal.ContractCode, sizeof deal.ContractCode).trimmed();
    returns_->addItem(QStringLiteral("成交 %1 %2 %3 手 @ %4")
                          .arg(code, FromGbk(deal.EntrustBsName, sizeof deal.EntrustBsName).trimmed())
                          .arg(deal.BusinessAmount)
                          .arg(FormatPrice(deal.BusinessPrice, decimalsOf(code))));
}

void TPriceAlertForm::TradeLinkChanged(bool lost) {
    link_->setText(lost ? QStringLiteral("交易连接断开") : QStringLiteral("交易连接正常"));
}

// An empty code is reported before a bad price. Equal alerts are not merged, so each one fires. A
// new alert is not compared with the price already in the table; it waits for the next quote.
bool TPriceAlertForm::AddAlert(const QString& code, bool above, const QString& price) {
    const QString trimmed = code.trimmed();
    const std::optional<TPriceUnits> units = ParsePrice(price);
    if (trimmed.isEmpty() || !units) {
        alertError_->setText(trimmed.isEmpty() ? QStringLiteral("请输入合约")
                                               : QStringLiteral("价格格式不对"));
        return false;
    }
    alertError_->clear();
    const QString text =
        QStringLiteral("%1 %2 %3")
            .arg(trimmed, above ? QStringLiteral("涨到") : QStringLiteral("跌到"), price.trimmed());
    // Stored before Subscribe is called, so a quote delivered during that call already finds the
    // alert.
    alerts_.push_back({trimmed, above, *units, text});
    showAlerts();
    // The client sends quotes of subscribed contracts only.
    if (calls_.Subscribe)
        calls_.Subscribe(trimmed);
    return true;
}

void TPriceAlertForm::addAlertFromFields() {
    if (AddAlert(alertCode_->text(), alertDirection_->currentIndex() == 0, alertPrice_->text())) {
        alertCode_->clear();
        alertPrice_->clear();
    }
}

void TPriceAlertForm::checkAlerts(const QString& code, TPriceUnits last, double lastPrice) {
    bool fired = false;
    // erase returns the following element, so only entries that stay advance the iterator.
    for (auto it = alerts_.begin(); it != alerts_.end();) {
        const bool reached = it->Above ? last >= it->Price : last <= it->Price;
        if (it->Code.compare(code, Qt::CaseInsensitive) != 0 || !reached) {
            ++it;
            continue;
        }
        // Built before the erase, which ends the life of it->Text. Taking the sections from 1
        // onward drops the code: "rb2410 涨到 3600" leaves "涨到 3600".
        const QString text =
            QStringLiteral("价格提醒：%1 最新价 %2，已%3")
                .arg(code, FormatPrice(lastPrice, decimalsOf(code)), it->Text.section(QLatin1Char(' '), 1));
        it = alerts_.erase(it);
        fired = true;
        if (calls_.Hint)
            calls_.Hint(text);
    }
    if (!fired)
        return;
    showAlerts();
    // Runs once per quote, however many alerts fired.
    if (calls_.SelectCode)
        calls_.SelectCode(code);
}

void TPriceAlertForm::showAlerts() {
    alertList_->clear();
    for (const TPriceAlert& alert : alerts_)
        alertList_->addItem(alert.Text);
}
