#pragma once
// The cancel-and-reprice dialog: one resting order and the new price (and amount) with which
// it is withdrawn and placed again. It checks the input against the contract's limits and
// price step and sends nothing: the caller reads the boxes back after OK.

#include "dialogs/OrderInputRules.h"
#include "foundation/ui/ufrmBaseForm.h"

#include <cstdint>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The order the dialog shows, as the order grid holds it.
struct TModiPriceOrder {
    QString EntrustNo, FutuAccount, ContractCode, EntrustBS, EntrustKP, Price, Amount;
    QString HedgeHint; // the order's hedge text: "1" or the translated "套保" checks the box
};

class TfrmModiPrice : public TfrmBaseForm {
    Q_OBJECT
public:
    explicit TfrmModiPrice(OrderInput::PriceFormatter formatPrice, QWidget* parent = nullptr);

    void SetOrder(const TModiPriceOrder& order);
    // The main window's always-on-top choice.
    void SetOnTop(bool onTop);
    // The amount may not change (only the price is changed).
    void SetAmountEditable(bool editable);
    // Limits and step on the currency scale (value x 10000); 0 = not known.
    void SetLimits(std::int64_t upLimit, std::int64_t downLimit, std::int64_t priceTick);
    std::int64_t UpLimit() const { return FUpLimit; }
    std::int64_t DownLimit() const { return FDownLimit; }
    std::int64_t PriceTick() const { return FPriceTick; }

    QString Price() const;
    QString Amount() const;
    QString ContractCode() const;
    QString EntrustBS() const;
    QString EntrustKP() const;
    QString FutuAccount() const;
    bool Hedge() const;

    // The checks of OK: the first failure is shown, its box focused, and false returned.
    bool CheckInput();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool refuse(const QString& text, QLineEdit* box);

    OrderInput::PriceFormatter formatPrice_;
    QLineEdit* edtEntrustNo_;
    QLineEdit* edtFutuAccount_;
    QLineEdit* edtEntrustCode_;
    QLineEdit* edtEntrustPrice_;
    QLineEdit* edtEntrustKP_;
    QLineEdit* edtEntrustAmount_;
    QLineEdit* edtEntrustBS_;
    QCheckBox* chkHedge_;
    QPushButton* btnOK_;
    std::int64_t FUpLimit = 0;
    std::int64_t FDownLimit = 0;
    std::int64_t FPriceTick = 0;
};
