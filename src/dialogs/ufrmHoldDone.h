#pragma once
// The confirmation of one prepared order of a position operation (reverse open, market
// reverse, quick close): shows it, lets the user change price and amount where the caller
// allows, checks them and closes with OK. It sends nothing: the caller reads the fields.

#include "dialogs/OrderInputRules.h"
#include "foundation/ui/ufrmBaseForm.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

struct THoldDoneOrder {
    QString Title;        // caption: "反向开仓", "市价反手", "快捷平仓"
    QString ContractCode; // with its exchange code "F1".."F4"
    QString ExchType;
    QString FutuAccount;
    int Side = 1;         // 1 buy, 2 sell
    QString SideText;     // the translated "买入" or "卖出"
    QString DirectionText;
    QString Price;
    QString Amount;
    QString AvailableAmount; // the most the amount may be
    bool HedgeVisible = false;
    bool Hedge = false;
    bool PriceEditable = true; // price and amount editable, else read-only on grey
    bool RefuseZeroPrice = false; // the operation must not become a market order
};

class TfrmHoldDone : public TfrmBaseForm {
    Q_OBJECT
public:
    // isLinkUp: the trade link, asked when OK is pressed.
    TfrmHoldDone(OrderInput::PriceFormatter formatPrice, std::function<bool()> isLinkUp,
                 QWidget* parent = nullptr);

    void SetOrder(const THoldDoneOrder& order);
    void SetOnTop(bool onTop);
    // Written by the contract-check answer while the dialog waits for it (0 = not known).
    void SetLimits(double upLimit, double downLimit, double priceStep);
    void SetPrice(const QString& price);

    QString Title() const { return title_; }
    QString ContractCode() const;
    QString ExchType() const;
    QString FutuAccount() const;
    int Side() const;
    QString Price() const;
    QString Amount() const;
    bool Hedge() const;

    bool ValidateHoldDone();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool refuse(const QString& text, QLineEdit* box);

    OrderInput::PriceFormatter formatPrice_;
    std::function<bool()> isLinkUp_;
    QString title_;
    bool refuseZeroPrice_ = false;
    double upLimit_ = 0, downLimit_ = 0, priceStep_ = 0;
    QLineEdit* edtEntrustCode_;
    QLineEdit* edtFutuAccount_;
    QLineEdit* edtEntrustBS_;
    QLineEdit* edtEntrustKP_;
    QLineEdit* edtEntrustPrice_;
    QLineEdit* edtEntrustAmount_;
    QCheckBox* chkHedge_;
    QPushButton* btnOK_;
};
