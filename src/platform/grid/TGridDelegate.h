#pragma once
// Draws one grid cell with the colours the grid logic gives (TGridModel::CellColors): the
// brush, the font and its colour, the check box, and the white outline of the current row
// when the grid asks for it.

#include <QStyledItemDelegate>

class TGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
