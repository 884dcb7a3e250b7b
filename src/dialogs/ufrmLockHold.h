#pragma once
// The position lock dialog: lists the account's positions in one contract, fills side,
// open/close and amount from a double-click on the buy or sell column so that the two
// sides become equal, takes the price and checks it. It sends no order: the caller does.

#include "dialogs/OrderInputRules.h"
#include "foundation/ui/ufrmBaseForm.h"

#include <cstdint>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TGridModel;
class TGridView;

// What the dialog asks of the main window.
struct TLockHoldServices {
    std::function<bool()> isLinkUp;
    // The positions of the contract (function 1503); the answer fills Grid().
    std::function<void(const QString& code, bool byHedge, const QString& futuAccount)> queryHolds;
    // The contract check (function 1002, asynchronous); its answer comes to ApplyCheck.
    std::function<void(const QString& code)> checkContract;
    std::function<std::int64_t()> tickMs; // a steady clock in milliseconds
    OrderInput::PriceFormatter formatPrice;
};

class TfrmLockHold : public TfrmBaseForm {
    Q_OBJECT
public:
    explicit TfrmLockHold(TLockHoldServices services, QWidget* parent = nullptr);
    ~TfrmLockHold() override;

    void SetContract(const QString& code, const QString& exchType, const QString& futuAccount);
    // The grid the query-grid logic fills while the dialog shows.
    TGridModel* Grid() const { return grid_; }

    // The contract-check answer: the opposite best price for the chosen side, the step in
    // thousandths, the limits and the exchange code.
    void ApplyCheck(const QString& price, int stepThousandths, double upLimit, double downLimit,
                    const QString& exchType);

    // A double-click on a data cell (grid row 1 on) of the named column.
    void DoubleClickCell(const QString& column, int row);
    void StepPrice(bool up);
    void Refresh();
    bool ValidateLockOrder();

    QString ContractCode() const;
    QString ExchType() const;
    QString FutuAccount() const;
    int Side() const;              // the side box's tag: 1 buy, 2 sell, 0 none yet
    QString SideCode() const;      // "1"/"2" after validation
    QString DirectionCode() const; // "1" open, "2" close after validation
    QString Price() const;
    QString Amount() const;
    bool Hedge() const;
    int TodayBuyOpen() const { return todayBuyOpen_; }
    int TodaySellOpen() const { return todaySellOpen_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearOrder();
    void setSide(int side);
    void setDirection(bool open);
    void queryHolds();
    bool refuse(const QString& text, const QString& caption, bool warning, QLineEdit* focus);

    TLockHoldServices services_;
    TGridModel* grid_;
    TGridView* view_;
    QCheckBox* chkFilterHedge_;
    QPushButton* btnRefresh_;
    QLineEdit* edtEntrustCode_;
    QLineEdit* edtFutuAccount_;
    QLineEdit* edtEntrustBS_;
    QLineEdit* edtEntrustKP_;
    QLineEdit* edtEntrustAmount_;
    QLineEdit* edtEntrustPrice_;
    QCheckBox* chkHedge_;
    QPushButton* btnOK_;
    std::int64_t lastRefreshTick_ = 0;
    bool refreshedOnce_ = false;
    int priceStepThousandths_ = 1;
    double upLimit_ = 0, downLimit_ = 0;
    int todayBuyOpen_ = 0, todaySellOpen_ = 0;
};
