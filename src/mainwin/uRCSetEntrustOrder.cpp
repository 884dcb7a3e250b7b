/*
 * Turns a field-order text into digits and moves an order panel's widgets to match, down a column
 * or along a row. FieldOrderDigits reduces the text to five digits; ArrangeEntrustFields walks
 * them with a running y or x, so that a field starts where the one before it ended, and chains the
 * tab stops along the same path. Buttons and the panel's minimum size follow, because they depend
 * on where the walk stopped. Positions come from the labels' current sizes, so a change of font or
 * caption needs a new call.
 */
#include "uRCSetEntrustOrder.h"

#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <array>

namespace {

// A word's index plus one is its field digit, so the order here must match the cases in
// ArrangeEntrustFields.
constexpr std::array<const char16_t*, 5> kWords{u"合约", u"买卖", u"开平", u"价格", u"数量"};

// A null widget is skipped and a negative size keeps the current one. The arranging code also
// reads many widgets' geometry directly, so this check alone does not make them optional.
void place(QWidget* w, int left, int top, int width = -1, int height = -1) {
    if (!w)
        return;
    w->move(left, top);
    if (width >= 0 || height >= 0)
        w->resize(width >= 0 ? width : w->width(), height >= 0 ? height : w->height());
}

// The last pixel row inside the widget, whereas rightOf gives the first column past it. So
// bottomOf + 3 leaves a gap of 2 pixels, and rightOf + 3 one of 3.
int bottomOf(const QWidget* w) {
    return w->y() + w->height() - 1;
}
int rightOf(const QWidget* w) {
    return w->x() + w->width();
}

} // namespace

QString TSetEntrustOrder::DefaultOrderText() {
    return QStringLiteral("合约|买卖|开平|价格|数量|");
}

// "价格|数量|合约|买卖|开平" gives "45123". Pieces after the fifth are ignored, so the closing bar of the
// default text does no harm.
QString TSetEntrustOrder::FieldOrderDigits(const QString& orderText) {
    const QString fallback = QStringLiteral("12345");
    const QStringList words = orderText.split(u'|');
    QString digits;
    for (int i = 0; i < 5; ++i) {
        if (i >= words.size())
            return fallback;
        int number = 0;
        for (int k = 0; k < 5; ++k)
            if (words[i].trimmed() == QString::fromUtf16(kWords[k]))
                number = k + 1;
        // Five known digits without a repeat are necessarily a permutation of 1 to 5.
        if (number == 0 || digits.contains(QChar(u'0' + number)))
            return fallback;
        digits += QChar(u'0' + number);
    }
    return digits;
}

int TSetEntrustOrder::ArrangeEntrustFields(const QString& digitsIn, const TEntrustLayoutOptions& o,
                                           const TEntrustFieldWidgets& w) {
    // Only the length is tested here; the digits must already be a permutation, as
    // FieldOrderDigits returns them.
    const QString digits = FieldOrderDigits(DefaultOrderText()) == digitsIn || digitsIn.size() == 5
                               ? digitsIn
                               : QStringLiteral("12345");
    const bool vertical = o.Compact || o.Style != 0;
    // A permutation fills seven slots: two for field 1, one for each other field, and one for the
    // send button.
    std::array<QWidget*, 8> tabOrder{}; // by tab index
    int tab = 0;
    if (vertical) {
        // y is the top of the next label. With labels 16 high and the order "12345", the fields
        // start at 8, 60, 86, 112 and 138, and y ends at 164.
        int y = 8;
        for (const QChar d : digits) {
            switch (d.unicode() - u'0') {
            case 1:
                place(w.CodeLabel, 7, y);
                place(w.CodeBox, 53, y - 4, 110);
                place(w.TradeCodeLabel, 7, y + w.CodeLabel->height() + 10);
                place(w.TradeCodeBox, 53, y + w.CodeLabel->height() + 6, 110);
                y += w.CodeLabel->height() + w.TradeCodeLabel->height() + 20;
                tabOrder[tab] = w.CodeBox;
                tabOrder[tab + 1] = w.TradeCodeBox;
                tab += 2;
                break;
            case 2:
                place(w.SideLabel, 7, y);
                place(w.SideBox, 53, y - 4, 75);
                // Centred on the side box's row in both widths: a compact panel's rows are as tall as
                // the full panel's, so the box must not rise into the row above.
                place(w.HedgeBox, rightOf(w.SideBox) + 3, w.SideBox->y() + (w.SideBox->height() - w.HedgeBox->height()) / 2);
                // Placed after the box because it reads the box's new position; the side box had
                // to come before both.
                place(w.HedgeLabel,
                      w.HedgeBox->x() + w.HedgeBox->width() + 3 + (o.English ? 7 : 0),
                      w.SideLabel->y() + 1);
                y += w.SideLabel->height() + 10;
                tabOrder[tab++] = w.SideBox;
                break;
            case 3:
                place(w.KPLabel, 7, y);
                place(w.KPBox, 53, y - 4, 110);
                y += w.KPLabel->height() + 10;
                tabOrder[tab++] = w.KPBox;
                break;
            case 4:
                place(w.PriceBevel, 6, y - 3);
                place(w.PriceLabel, 7, y);
                place(w.PriceEdit, 53, y - 4, 95);
                // The spinner follows the edit's actual right edge, so the edit must be sized
                // first.
                place(w.PriceSpinner, rightOf(w.PriceEdit) + 2, w.PriceEdit->y());
                y += w.PriceLabel->height() + 10;
                tabOrder[tab++] = w.PriceEdit;
                break;
            case 5:
                place(w.AmountLabel, 7, y);
                place(w.AmountEdit, 53, y - 4, 95);
                place(w.AmountSpinner, rightOf(w.AmountEdit) + 2, w.AmountEdit->y());
                y += w.AmountLabel->height() + 10;
                tabOrder[tab++] = w.AmountEdit;
                break;
            default:
                break;
            }
        }
        // With y at 164 the buttons start at 161. The send button keeps its place whether or not
        // the market button shows.
        const int b = y - 3;
        if (o.MarketOrder && w.MarketButton) {
            w.MarketButton->show();
            place(w.MarketButton, 7, b, 75, 30);
            place(w.SendButton, 86, b, 75, 30);
        } else {
            if (w.MarketButton)
                w.MarketButton->hide();
            place(w.SendButton, 86, b, 75, 30);
        }
        if (w.PreEntrustButton)
            place(w.PreEntrustButton, 7, b + 35, 75, 30);
        // The hedge label can reach past 175 when its text is wide. The height allows a 30-pixel
        // button and 5 below it, or two such rows 35 apart.
        if (w.Panel)
            w.Panel->setMinimumSize(std::max(175, rightOf(w.HedgeLabel) + 6), b + (w.PreEntrustButton ? 70 : 35));
    } else {
        place(w.HedgeBox, 5, 25);
        place(w.HedgeLabel, 20, 25);
        // The hedge pair stands first in the row, so a wider label pushes the fields right: one 24
        // wide ends at 44 and x starts at 54.
        int x = rightOf(w.HedgeLabel) + 10;
        // Takes x by reference, so it uses the value left by the previous field. A label 16 high
        // puts its input at y 23.
        const auto row = [&](QLabel* label, QWidget* input, int width) {
            place(label, x, 5);
            place(input, x, 5 + label->height() + 2, width);
        };
        for (const QChar d : digits) {
            switch (d.unicode() - u'0') {
            case 1:
                row(w.CodeLabel, w.CodeBox, 80);
                x += 90;
                row(w.TradeCodeLabel, w.TradeCodeBox, 110);
                x += 120;
                tabOrder[tab] = w.CodeBox;
                tabOrder[tab + 1] = w.TradeCodeBox;
                tab += 2;
                break;
            case 2:
                row(w.SideLabel, w.SideBox, 75);
                x += 85;
                tabOrder[tab++] = w.SideBox;
                break;
            case 3:
                row(w.KPLabel, w.KPBox, 75);
                x += 85;
                tabOrder[tab++] = w.KPBox;
                break;
            case 4:
                place(w.PriceBevel, x - 1, 2);
                row(w.PriceLabel, w.PriceEdit, 80);
                place(w.PriceSpinner, rightOf(w.PriceEdit), w.PriceEdit->y() - 1);
                // Measured widths are used because the spinner keeps its own size.
                x += w.PriceEdit->width() + w.PriceSpinner->width() + 9;
                tabOrder[tab++] = w.PriceEdit;
                break;
            case 5:
                row(w.AmountLabel, w.AmountEdit, 45);
                place(w.AmountSpinner, rightOf(w.AmountEdit), w.AmountEdit->y() - 1);
                x += w.AmountEdit->width() + w.AmountSpinner->width() + 4;
                tabOrder[tab++] = w.AmountEdit;
                break;
            default:
                break;
            }
        }
        place(w.SendButton, x, 15, 75, 30);
        // Tracks the right edge of the last visible button, from which the panel's minimum width
        // is taken.
        int right = rightOf(w.SendButton);
        if (w.PreEntrustButton) {
            place(w.PreEntrustButton, right + 5, 15, 75, 30);
            right = rightOf(w.PreEntrustButton);
        }
        if (o.MarketOrder && w.MarketButton) {
            w.MarketButton->show();
            // Right of the buttons before it: the fixed places of the form would overlap the
            // inputs when the fonts make the labels wider.
            place(w.MarketButton, right + 5, 15, 75, 30);
            right = rightOf(w.MarketButton);
        } else if (w.MarketButton) {
            w.MarketButton->hide();
        }
        if (w.Panel)
            w.Panel->setMinimumSize(right + 10, 55);
    }
    tabOrder[tab++] = w.SendButton;
    // Qt needs the pairs linked in sequence, each starting where the last one ended. A null widget
    // drops the links on both sides of it.
    for (int i = 0; i + 1 < tab; ++i)
        if (tabOrder[i] && tabOrder[i + 1])
            QWidget::setTabOrder(tabOrder[i], tabOrder[i + 1]);
    return digits.at(0).unicode() - u'0';
}

void TSetEntrustOrder::ArrangeInfoFields(const TEntrustInfoWidgets& w, bool oneRow, bool english) {
    // In the column, left plus width comes to 164 or 165 for each box, so the two must be changed
    // together to keep the right edges in line.
    if (!oneRow) {
        const int bidWidth = english ? 134 : 133;
        place(w.BuyPrice, 31, 2, bidWidth);
        place(w.SellPrice, 31, 23, bidWidth);
        place(w.EnableMoney, 43, 44, 121);
        // From here down each box hangs from the one above it, so the calls must stay in this
        // order.
        place(w.HoldInfo, english ? 43 : 62, bottomOf(w.EnableMoney) + 3, english ? 121 : 102);
        place(w.EnableAmount, english ? 43 : 80, bottomOf(w.HoldInfo) + 3, english ? 121 : 84);
        place(w.MaxEnableAmount, english ? 70 : 80, bottomOf(w.EnableAmount) + 3, english ? 95 : 84);
        place(w.DownLimit, 43, bottomOf(w.MaxEnableAmount) + 3, 121);
        place(w.UpLimit, 43, bottomOf(w.DownLimit) + 3, 121);
        return;
    }
    // The buy price keeps its position and anchors the row; the others follow from its right edge.
    // At x 31 it ends at 106 and the sell price starts at 134.
    place(w.BuyPrice, w.BuyPrice->x(), w.BuyPrice->y(), 75);
    place(w.SellPrice, rightOf(w.BuyPrice) + 28, w.BuyPrice->y(), 75);
    const int top = w.BuyPrice->y();
    place(w.EnableMoney, rightOf(w.SellPrice) + 40, top, 115);
    place(w.HoldInfo, rightOf(w.EnableMoney) + 58, top, 70);
    place(w.EnableAmount, rightOf(w.HoldInfo) + 75, top, 60);
    place(w.MaxEnableAmount, rightOf(w.EnableAmount) + 75, top, 60);
    place(w.DownLimit, rightOf(w.MaxEnableAmount) + 40, top, 75);
    place(w.UpLimit, rightOf(w.DownLimit) + 40, top, 75);
}
