#pragma once
// The funds grid's "/" cells: column 3 of its first three rows holds two amounts, closed
// and floating, separated by "/". Each amount is drawn in the profit colour, or the loss
// colour when it is negative, with the "/" in black between them, on white, right-aligned;
// a column too narrow for the text is widened to it.

#include "platform/grid/TGridDelegate.h"

#include <functional>

class TFundCellDelegate : public TGridDelegate {
    Q_OBJECT
public:
    static constexpr int kColumn = 3;
    static constexpr int kRows = 3;

    // colours: the profit and loss colours of the preferences, as colour numbers.
    TFundCellDelegate(std::function<std::pair<int, int>()> colours, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<std::pair<int, int>()> colours_;
};
