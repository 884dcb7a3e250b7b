#pragma once
// The bank-futures transfer page ("F9银期转账") as the window shows it: bank, kind, amount and
// its confirmation, the amount in capital numerals, the withdrawable funds, the fund and
// bank passwords with their soft keyboards, the fund-password check panel that covers the
// page until the first check passes, the day's transfers and the note on the limits. The
// fields' own reactions live here; what is sent lives with the account services.

#include "mainwin/BankTransferCheck.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TGridModel;
class TGridView;
class TPasswordEdit;

class TBankPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFundPasswordLength = 8;
    static constexpr int kBankPasswordLength = 12;

    explicit TBankPage(QWidget* parent = nullptr);

    QComboBox* cbbBankID = nullptr;
    QComboBox* cbbBankBusiFlag = nullptr;
    QLineEdit* edtZzBalance = nullptr;
    QLineEdit* edtZzConfirmBalance = nullptr;
    QLineEdit* edtZzBalancCN = nullptr;
    QLineEdit* edtCanDrawMoney = nullptr;
    TPasswordEdit* FFundPassEdit = nullptr;
    TPasswordEdit* FBankPassEdit = nullptr;
    QToolButton* btnKBFund = nullptr;
    QToolButton* btnKBBank = nullptr;
    QPushButton* btnBankReq = nullptr;
    QPushButton* btnBankRefresh = nullptr;
    QWidget* pnlBankReqCheckFundPass = nullptr;
    TPasswordEdit* FCheckFundPassEdit = nullptr;
    QToolButton* btnKBCheck = nullptr;
    QPushButton* btnCheckFundPass = nullptr;
    TGridModel* AdvGridBankReq = nullptr;
    TGridView* AdvGridBankReqView = nullptr;

    // The page's fields as CheckBankInput reads them.
    TBankTransferForm Form() const;
    // After a checked transfer: amount, confirmation, capitals and both passwords emptied.
    void ClearInputs();
    // The check panel covers the page, the password fields hide behind it.
    void SetFundPassPanel(bool show);
    bool FundPassPanelShown() const { return fundPassPanelShown_; }
    void FocusField(TBankField field);
    // The answer of the banks: one line "bank_no|bank_account|bank_name|".
    void AddBank(const QString& line);
    void ClearBanks();
    // "04 查银行余额" takes no amount.
    void cbbBankBusiFlagChange();
    void edtZzBalanceExit();

signals:
    // cbbBankIDChange: the funds are asked again.
    void BankChosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* pnlBankInput_ = nullptr;
    bool fundPassPanelShown_ = false;
};
