/*
 * Turns typed prices and amounts into values that can be compared, and refuses what lies outside
 * the limits. Text passes the key filters first, then readNumber, then currencyUnits, whose
 * integers limitRefusal compares. The filters restrict only the characters, so the reading step
 * still has to reject malformed numbers.
 */
#include "dialogs/OrderInputRules.h"

#include "dialogs/uDialogSupport.h"
#include "foundation/uTranslation.h"

#include <QLineEdit>
#include <QPalette>
#include <QRegularExpressionValidator>
#include <charconv>
#include <cmath>

namespace OrderInput {

std::optional<double> readNumber(const QString& text) {
    // Characters outside Latin-1, such as full-width digits, do not survive as digits here, so the
    // parse below refuses them.
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return std::nullopt;
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // from_chars takes a leading minus but no plus.
    if (*begin == '+')
        ++begin;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::fixed);
    // The whole text must be used up: "1.2.3" stops at the second point and "1e5" at the e.
    // from_chars also reads "inf" and "nan", hence the finite test.
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::int64_t currencyUnits(double value) {
    // Rounding absorbs the binary error of the product, so 3.15 gives exactly 31500.
    return std::llround(value * 10000.0);
}

QString limitRefusal(std::int64_t price, std::int64_t upLimit, std::int64_t downLimit, LimitCheck order,
                     const std::function<QString(std::int64_t limit)>& shown) {
    if (price == 0)
        return {};
    const auto above = [&]() -> QString {
        if (upLimit > 0 && price > upLimit)
            return TranslateText(QStringLiteral("委托价格大于涨停价："), kTransMsg) + shown(upLimit);
        return {};
    };
    const auto below = [&]() -> QString {
        if (downLimit > 0 && price < downLimit)
            return TranslateText(QStringLiteral("委托价格小于跌停价："), kTransMsg) + shown(downLimit);
        return {};
    };
    QString first = order == LimitCheck::UpFirst ? above() : below();
    // The second check runs only when the first found nothing.
    return !first.isEmpty() ? first : (order == LimitCheck::UpFirst ? below() : above());
}

void filterPriceKeys(QLineEdit* edit, QWidget* next) {
    // A second "." passes the filter on purpose: the price check then refuses the text.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
    QObject::connect(edit, &QLineEdit::returnPressed, next, qOverload<>(&QWidget::setFocus));
}

void filterAmountKeys(QLineEdit* edit, QWidget* next) {
    AcceptDigitsOnly(edit);
    QObject::connect(edit, &QLineEdit::returnPressed, next, qOverload<>(&QWidget::setFocus));
}

QColor sideColor(bool buy) {
    return buy ? QColor(128, 0, 0) : QColor(0, 128, 0);
}

void setTextColor(QWidget* widget, const QColor& color) {
    // Edits draw their text with the Text role, labels with WindowText; setting both lets one
    // function serve either.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace OrderInput
