/*
 * Cuts the text of a two-amount cell at its first slash and draws the three pieces one after
 * another, each with its own pen, placed so that the last ends at the right margin. Other cells go
 * to the base delegate. The colours are asked for at each paint, so changed preferences show at
 * the next repaint.
 */
#include "FundCellDelegate.h"

#include "foundation/ui/uColorText.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"

#include <QPainter>

namespace {

constexpr int kMargin = 3;

} // namespace

TFundCellDelegate::TFundCellDelegate(std::function<std::pair<int, int>()> colours, QObject* parent)
    : TGridDelegate(parent), colours_(std::move(colours)) {}

void TFundCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    const int slash = text.indexOf(QLatin1Char('/'));
    if (index.column() != kColumn || index.row() >= kRows || slash < 0) {
        TGridDelegate::paint(painter, option, index);
        return;
    }
    const auto [profit, loss] = colours_ ? colours_() : std::pair<int, int>{255, 32768};
    const QString parts[3] = {text.left(slash), QStringLiteral("/"), text.mid(slash + 1)};
    const auto colourOf = [&](const QString& amount) {
        // The sign alone decides: "120/-35" gives the profit colour to 120 and the loss colour to
        // -35, and a zero takes the profit colour.
        return colortext::toQColor(colortext::TColor(amount.trimmed().startsWith(QLatin1Char('-')) ? loss : profit));
    };
    const QColor colours[3] = {colourOf(parts[0]), QColor(Qt::black), colourOf(parts[2])};

    painter->save();
    painter->fillRect(option.rect, Qt::white);
    painter->setFont(option.font);
    const QFontMetrics metrics(option.font);
    const int width = metrics.horizontalAdvance(text);
    // The amounts must be read whole: a column too narrow takes the text's width.
    if (width + 2 * kMargin > option.rect.width()) {
        // Queued, so the width does not change while the grid is being painted. The new width
        // leaves 10 pixels where the test above asks for 6, so the next paint does not widen
        // again.
        if (auto* view = qobject_cast<TGridView*>(parent()))
            QMetaObject::invokeMethod(
                view, [view, w = width + 10] { view->Grid()->SetColWidth(kColumn, w); }, Qt::QueuedConnection);
    }
    int x = option.rect.right() - kMargin - width;
    for (int i = 0; i < 3; ++i) {
        painter->setPen(colours[i]);
        const int w = metrics.horizontalAdvance(parts[i]);
        painter->drawText(QRect(x, option.rect.top(), w, option.rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          parts[i]);
        x += w;
    }
    painter->restore();
}
