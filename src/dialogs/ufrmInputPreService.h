#pragma once
// "预约取款": the fund password and the amount drawn from a booked appointment, which may
// not exceed the booked amount. Made for one use.

#include "foundation/ui/ufrmBaseForm.h"

class QLineEdit;
class QPushButton;

class TfrmInputPreService : public TfrmBaseForm {
    Q_OBJECT
public:
    // bookedAmount: the appointment's amount without thousands separators.
    explicit TfrmInputPreService(const QString& bookedAmount, QWidget* parent = nullptr);

    QString FundPassword() const;
    QString DrawMoney() const; // trimmed
    // The checks of "确认"; the first failure is shown and focused.
    bool ValidateInput();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* edtPreMoney_;
    QLineEdit* edtFundPassword_;
    QLineEdit* edtDrawMoney_;
    QPushButton* btnOk_;
    QPushButton* btnCancel_;
};
