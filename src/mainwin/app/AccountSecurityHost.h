#pragma once
// "修改密码" and "设置预留验证信息" from the window's menu: the password dialog for one use
// through the dialog runner, the phrase dialog made once and kept, both sending through
// the account security of the login record; the answers of 201 come back through
// OnChangePasswordReply and MarkPasswordChanged.

#include "login/AccountSecurity.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;
class TClientComm;
class TfrmChangePass;
class TfrmSetIdentityInfo;

class TAccountSecurityHost : public QObject {
    Q_OBJECT
public:
    struct Parts {
        TClientComm& comm;
        QWidget& window;
        std::function<bool()> tradeLinkUp;
    };
    explicit TAccountSecurityHost(Parts parts, QObject* parent = nullptr);
    ~TAccountSecurityHost() override;

    // mnuChangePass and mnuSetIdentityInfo, only while the window shows.
    void ChangePassword();
    void SetIdentityInfo();

    // The answers of the password change (IAccountServiceSink's methods of the same names).
    void OnChangePasswordReply(bool success, const QString& text);
    void MarkPasswordChanged();

    TfrmSetIdentityInfo* IdentityDialog() const { return identity_; }

private:
    Parts parts_;
    TBusAccountSecuritySender sender_;
    TAccountSecurity security_;
    QPointer<TfrmChangePass> changePass_;
    TfrmSetIdentityInfo* identity_ = nullptr;
};
