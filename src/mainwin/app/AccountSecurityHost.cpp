/*
 * Opens the two account-security dialogs of the main window and passes what they send, and the
 * replies, to security_. sender_ is given a function for the trade client, not a pointer, so it
 * can ask for the current one. The password dialog lives on the stack of ChangePassword, with
 * changePass_ set just while it runs; the phrase dialog is parented to the window and reused.
 */
#include "AccountSecurityHost.h"

#include "ClientComm.h"

#include "comm/Session.h"
#include "comm/uRCTradeProc.h"
#include "foundation/ui/DialogRunner.h"
#include "login/ufrmChangePass.h"
#include "login/ufrmLock.h"
#include "login/ufrmSetIdentityInfo.h"

#include <QWidget>


// security_ is built from parts_ and sender_, so those two must stay declared before it in the
// class.
TAccountSecurityHost::TAccountSecurityHost(Parts parts, QObject* parent)
    : QObject(parent), parts_(std::move(parts)), sender_([this] { return parts_.comm.Trade(); }),
      security_(parts_.comm.session, sender_) {
}

TAccountSecurityHost::~TAccountSecurityHost() = default;

void TAccountSecurityHost::ChangePassword() {
    if (!parts_.window.isVisible() || parts_.window.windowOpacity() <= 0.0)
        return;
    const TLoginInfo login = parts_.comm.session.loginInfo();
    TfrmChangePass::Opener opener;
    opener.account = fieldText(login.FundAccount).trimmed();
    opener.expectedDigest = LockDigestOf(fieldText(login.Password));
    opener.tradeLinkUp = parts_.tradeLinkUp;
    opener.send = [this](int kind, const QString& oldPassword, const QString& newPassword) {
        return security_.ChangePassword(kind, oldPassword, newPassword);
    };
    TfrmChangePass dialog(opener, &parts_.window);
    changePass_ = &dialog;
    DialogRunner::instance().run(dialog);
    changePass_ = nullptr;
}

void TAccountSecurityHost::SetIdentityInfo() {
    if (!parts_.window.isVisible())
        return;
    if (!identity_) {
        TfrmSetIdentityInfo::Opener opener;
        opener.tradeLinkUp = parts_.tradeLinkUp;
        opener.send = [this](const QString& phrase) { return security_.SetIdentityInfo(phrase); };
        identity_ = new TfrmSetIdentityInfo(opener, &parts_.window);
    }
    identity_->SetCurrentPhrase(parts_.comm.session.operatorRecord().IdentityInfo);
    identity_->show();
    identity_->raise();
}

void TAccountSecurityHost::OnChangePasswordReply(bool success, const QString& text) {
    security_.OnChangePasswordReply(success, text);
}

void TAccountSecurityHost::MarkPasswordChanged() {
    // A reply can come after the dialog has closed, when changePass_ is null.
    if (changePass_)
        changePass_->MarkChanged();
}
