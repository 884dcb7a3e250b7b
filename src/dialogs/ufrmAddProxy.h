#pragma once
// "增加代理客户" / "设置主资产账号": one member account and its trade password. The owner
// decides on "确认" through Submit (checks, the server's check, the add) and closes the
// dialog with OK once the member is added; "确认" stays disabled while the server checks.
// Made for one use.

#include "foundation/ui/ufrmBaseForm.h"

#include <functional>

class QLineEdit;
class QPushButton;

class TfrmAddProxyClient : public TfrmBaseForm {
    Q_OBJECT
public:
    explicit TfrmAddProxyClient(QWidget* parent = nullptr);

    // The first member of a new group is the logged-in account itself, not editable.
    void PresetMainAccount(const QString& account);
    QString FundAccount() const; // trimmed
    QString Password() const;    // as typed
    void FocusAccount();
    void FocusPassword();

    // While busy, "确认" is disabled.
    void SetBusy(bool busy);

    std::function<void(TfrmAddProxyClient&)> Submit;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* edtFundAccount_;
    QLineEdit* edtPassword_;
    QPushButton* btnOk_;
    QPushButton* btnCancel_;
};
