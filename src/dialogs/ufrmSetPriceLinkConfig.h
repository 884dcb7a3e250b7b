#pragma once
// One contract's quote-linked order defaults: the code (looked up in the account's contract
// list for its price step), the default lots of a buy and of a sell, and the price offset,
// typed or worked out from a number of ticks. Made by TfrmPriceLink for one use.

#include "foundation/ui/ufrmBaseForm.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TfrmSetPriceLinkConfig : public TfrmBaseForm {
    Q_OBJECT
public:
    // configured: the lines already kept, for the duplicate check (empty when modifying).
    TfrmSetPriceLinkConfig(QString accountFolder, QStringList configured, QWidget* parent = nullptr);

    // Modifying: the row's six fields; the code cannot be changed.
    void SetEntry(const QStringList& fields);
    // The DefaultAmount.csv line of the entry as it stands.
    QString Line() const;

    // The checks in their order; a refusal is told and focuses the field at fault.
    bool ValidatePriceLinkRow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void lookUpCode();
    void stepTicks(int delta);
    void updateOffsetFromTicks();
    void tryAccept();

    QString accountFolder_;
    QStringList configured_;
    QStringList contractLines_;
    QLineEdit* edtCodeName_;
    QLineEdit* edtBuyAmount_;
    QLineEdit* edtSellAmount_;
    QLineEdit* edtPrice_;
    QLineEdit* edtPricePoint_;
    QToolButton* udPricePointUp_;
    QToolButton* udPricePointDown_;
    QLabel* lblPriceStep_;
    QPushButton* btnOK_;
    QPushButton* btnCancel_;
};
