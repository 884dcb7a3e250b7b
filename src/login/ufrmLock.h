#pragma once
// The screen lock: a logged-in client stays unusable until the trading password is typed
// again. Made for one use: three wrong passwords, "取消" or the close box answered Yes end it
// with Rejected, which ends the program; the right password ends it with Accepted.

#include "foundation/ui/ufrmBaseForm.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmLock : public TfrmBaseForm {
    Q_OBJECT
public:
    static constexpr int kMaxFailures = 3;

    // expectedDigest: lower-case hexadecimal MD5 of the trimmed login password.
    explicit TfrmLock(QString expectedDigest, QWidget* parent = nullptr);

    // The typed text (as typed, not trimmed) against the digest; counts failures.
    bool CheckUnlockPassword();
    int FailureCount() const { return failures_; }

    // Closing without the password is a question: Yes ends with Rejected.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void tryUnlock();
    void endLocked();

    QString expectedDigest_;
    int failures_ = 0;
    bool ending_ = false;
    QLabel* lblLocked_;
    QLabel* lblRetype_;
    QLineEdit* edtPass_;
    QPushButton* btnOk_;
    QPushButton* btnCancel_;
};

// The digest the lock compares with: MD5 of the trimmed password, lower-case hexadecimal.
QString LockDigestOf(const QString& loginPassword);
