#pragma once
// The certificate check after login, for accounts whose login grants certificate use: the
// user picks the certificate kind and types the private-key password; the certificate
// library checks both. Accepted once verified; Rejected by "取消" or by the library's second
// wrong-password notice, which ends the program.

#include "CvicaLibrary.h"

#include "foundation/ui/ufrmBaseForm.h"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmCA : public TfrmBaseForm {
    Q_OBJECT
public:
    // programFolder holds CVICA.so; preferencesPath is the account's MyTrade.ini (EKEYIndex).
    // The library is loaded and the kinds listed here; a missing library is reported here.
    TfrmCA(QString programFolder, QString preferencesPath, QString fundAccount, QString clientName,
           QWidget* parent = nullptr);
    ~TfrmCA() override;

    void VerifyCertificate();
    // The certificate password of this login once accepted: the trimmed typed text.
    QString Password() const;
    int PasswordNotices() const { return passwordNotices_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadCALibrary();
    void loadCertTypes();
    void onPasswordError();
    void onCertExpiry(long long days);

    QString programFolder_;
    QString preferencesPath_;
    QString fundAccount_;
    QString clientName_;
    TCvicaLibrary library_;
    int passwordNotices_ = 0;
    QComboBox* cbbCAType_;
    QLineEdit* edtPass_;
    QLabel* lblCAHint_;
    QPushButton* btnOK_;
    QPushButton* btnCancel_;
};
