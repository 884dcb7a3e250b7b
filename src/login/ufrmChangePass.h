#pragma once
// "修改密码": changes the trading password or the fund password. The dialog checks the input
// in a fixed order, sends through the opener's function and closes with OK only when the
// answer marked the change done; a refused change leaves it open for another try, and a
// request without an answer is told to the user. Made for one use.

#include "comm/uFuturesK3Comm.h"
#include "foundation/ui/ufrmBaseForm.h"

#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;
class TPasswordEdit;

class TfrmChangePass : public TfrmBaseForm {
    Q_OBJECT
public:
    struct Opener {
        QString account;        // the login record's fund account
        QString expectedDigest; // MD5 hex of the trimmed trading password of the login record
        std::function<bool()> tradeLinkUp;
        // TfrmMain.ChangePassword(kind, old, new); the answer is handled before it returns.
        std::function<TSendResult(int kind, const QString& oldPassword, const QString& newPassword)> send;
    };

    explicit TfrmChangePass(Opener opener, QWidget* parent = nullptr);

    // Set by the reply processor when request 201 succeeded.
    void MarkChanged() { done_ = true; }
    bool Done() const { return done_; }

    // ValidatePasswordChange: false after the warning, with the focus on the field at fault.
    bool ValidatePasswordChange(int& kind, QString& oldPassword, QString& newPassword);
    // The strength labels' colours for the new password's current value.
    void UpdateStrength();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void kindChanged();
    void okClicked();
    bool fail(const QString& text, TPasswordEdit* field);

    Opener opener_;
    bool done_ = false;
    QRadioButton* rbTrade_;
    QRadioButton* rbFund_;
    TPasswordEdit* edtOld_;
    TPasswordEdit* edtNew_;
    TPasswordEdit* edtConfirm_;
    QLabel* txtL_;
    QLabel* txtM_;
    QLabel* txtH_;
    QPushButton* btnOK_;
    QPushButton* btnCancel_;
};
