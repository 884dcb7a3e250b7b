#pragma once
// "设置预留验证信息": sets the reserved verification phrase (request 1057). Owned by the main
// window, made once and shown as often as the user opens it. The phrase is at most 50 GBK
// bytes (25 Chinese characters). The field is cleared and the dialog closed only once the
// request was answered; without an answer the user is told and the phrase stays.

#include "comm/uFuturesK3Comm.h"
#include "foundation/ui/ufrmBaseForm.h"

#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmSetIdentityInfo : public TfrmBaseForm {
    Q_OBJECT
public:
    static constexpr int kMaxBytes = 50;

    struct Opener {
        std::function<bool()> tradeLinkUp;
        // TfrmMain.SetIdentityInfo(phrase): keeps the phrase and sends 1057, waited.
        std::function<TSendResult(const QString& phrase)> send;
    };

    explicit TfrmSetIdentityInfo(Opener opener, QWidget* parent = nullptr);

    // The opener: the current phrase into the read-only field.
    void SetCurrentPhrase(const QString& phrase);
    // The remaining-length label's value for the field's text.
    int LeftLength() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateLeft();
    void okClicked();

    Opener opener_;
    QLineEdit* edtOld_;
    QLineEdit* edtNew_;
    QLabel* lblLeftLength_;
    QPushButton* btnOK_;
    QPushButton* btnCancel_;
};
