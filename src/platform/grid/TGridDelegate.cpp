/*
 * Paints one cell straight from the grid model instead of through the item roles. The view's index
 * is turned into the grid's own row number, the model resolves colours and text for it, and the
 * layers go down in order: background, check box, text, outline. An index from another kind of
 * model falls back to Qt's own painting.
 */
#include "TGridDelegate.h"

#include "TGridModel.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

void TGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    auto* model = qobject_cast<TGridModel*>(const_cast<QAbstractItemModel*>(index.model()));
    if (!model) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // With a header row, view row 0 is grid row 1; without one the two numbers agree.
    const int row = index.row() + (model->FixedRows > 0 ? 1 : 0);
    const int pos = index.column();
    const TCellColors colors = model->CellColors(row, pos);
    painter->save();
    painter->fillRect(option.rect, colors.Brush);
    QRect textRect = option.rect.adjusted(3, 0, -3, 0);
    if (model->HasCheckBox(pos, row)) {
        QStyleOptionButton box;
        // A 19-pixel row gives a box of 13, a 15-pixel row one of 11.
        const int side = std::min(option.rect.height() - 4, 13);
        box.rect = QRect(option.rect.left() + 3, option.rect.center().y() - side / 2, side, side);
        box.state = QStyle::State_Enabled | (model->CheckState(pos, row) ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter);
        textRect.setLeft(box.rect.right() + 4);
    }
    painter->setFont(colors.Font);
    painter->setPen(colors.FontColor);
    const QString text = model->Cell(pos, row);
    const Qt::Alignment align = model->Column(pos).Alignment;
    painter->drawText(textRect, int(align), painter->fontMetrics().elidedText(text, Qt::ElideNone, textRect.width()));
    if (model->RowOutline && row == model->Row()) {
        painter->setPen(QPen(Qt::white, 1));
        const QRect r = option.rect.adjusted(0, 0, -1, -1);
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        // Only the outer columns draw a side edge, so the cells join into one frame.
        if (pos == 0)
            painter->drawLine(r.topLeft(), r.bottomLeft());
        if (pos == model->ColCount() - 1)
            painter->drawLine(r.topRight(), r.bottomRight());
    }
    painter->restore();
}
