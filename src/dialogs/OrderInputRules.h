#pragma once
// What the order dialogs (cancel-and-reprice, confirmation, lock) share in checking a price
// and an amount: locale-free number reading, prices on an exact integer scale, the key
// filters of the price and amount boxes, and the buy/sell text colours.

#include <QColor>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

namespace OrderInput {

// A number written with digits, an optional sign and one optional ".", read without the
// user's locale; none for anything else (blanks around it are allowed).
std::optional<double> readNumber(const QString& text);
// A price on the currency scale (the value times 10000, rounded): limits and prices are
// compared there, never as doubles.
std::int64_t currencyUnits(double value);

// Formats a limit price with the contract's decimals (the query grids' price format).
using PriceFormatter = std::function<QString(const QString& code, double tick, double value)>;

// The refusal of a price outside the contract's limits, all on the currency scale:
// "委托价格大于涨停价：" or "委托价格小于跌停价：" (translated) with the limit as shown, the
// two checked in the order given. A limit of 0 (not known) and a price of 0 (a market
// order) are not checked. Empty when the price lies within the limits.
enum class LimitCheck { UpFirst, DownFirst };
QString limitRefusal(std::int64_t price, std::int64_t upLimit, std::int64_t downLimit, LimitCheck order,
                     const std::function<QString(std::int64_t limit)>& shown);

// The price box takes digits and "."; the amount box digits only. Enter in either moves
// the focus to next.
void filterPriceKeys(QLineEdit* edit, QWidget* next);
void filterAmountKeys(QLineEdit* edit, QWidget* next);

// The side colours of the order texts: maroon for buy, green for sell.
QColor sideColor(bool buy);
void setTextColor(QWidget* widget, const QColor& color);

} // namespace OrderInput
