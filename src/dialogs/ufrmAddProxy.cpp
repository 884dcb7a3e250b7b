/*
 * Collects an account number and a password and leaves the decision to the owner: the confirm
 * button just calls Submit, which reads the fields back through the getters, while cancel rejects
 * at once. The same form serves a second use in which PresetMainAccount fills and locks the
 * account field. The show handler tests that lock to choose the caption and the first focus, so
 * the preset has to come before the dialog is shown.
 */
#include "ufrmAddProxy.h"

#include "DialogWidgets.h"
#include "uDialogSupport.h"
#include "foundation/ui/uTranslateForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

TfrmAddProxyClient::TfrmAddProxyClient(QWidget* parent) : TfrmBaseForm(parent) {
    setObjectName(QStringLiteral("frmAddProxyClient"));
    setWindowTitle(QStringLiteral("增加代理客户"));
    edtFundAccount_ = new QLineEdit(this);
    edtFundAccount_->setObjectName(QStringLiteral("edtFundAccount"));
    edtFundAccount_->setMaxLength(18);
    // The pattern also accepts an empty text, so Submit can be reached with no account typed.
    edtFundAccount_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtFundAccount_));
    edtPassword_ = new QLineEdit(this);
    edtPassword_->setObjectName(QStringLiteral("edtPassword"));
    edtPassword_->setMaxLength(20);
    edtPassword_->setEchoMode(QLineEdit::Password);
    btnOk_ = NamedButton(QStringLiteral("btnOk"), QStringLiteral("确认"), this);
    btnCancel_ = NamedButton(QStringLiteral("btnCancel"), QStringLiteral("取消"), this);
    QLabel* lblAccount = NamedLabel(QStringLiteral("lblFundAccount"), QStringLiteral("资产账号："), this);
    QLabel* lblPassword = NamedLabel(QStringLiteral("lblPassword"), QStringLiteral("交易密码："), this);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(lblAccount, 0, 0);
    layout->addWidget(edtFundAccount_, 0, 1, 1, 2);
    layout->addWidget(lblPassword, 1, 0);
    layout->addWidget(edtPassword_, 1, 1, 1, 2);
    layout->addWidget(btnOk_, 2, 1);
    layout->addWidget(btnCancel_, 2, 2);
    // The layout decides the height; the width is its hint but at least 300.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));

    InstallFieldNavigation(this, {edtFundAccount_, edtPassword_});
    // Submit is looked up at the click, so the owner may assign it after construction; while it is
    // empty the click does nothing.
    connect(btnOk_, &QPushButton::clicked, this, [this] {
        if (Submit)
            Submit(*this);
    });
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAddProxyClient::PresetMainAccount(const QString& account) {
    setWindowTitle(QStringLiteral("设置主资产账号"));
    edtFundAccount_->setText(account);
    edtFundAccount_->setEnabled(false);
}

void TfrmAddProxyClient::SetBusy(bool busy) {
    // Cancel stays usable, so the dialog can be rejected before the owner's check has ended.
    btnOk_->setEnabled(!busy);
}

QString TfrmAddProxyClient::FundAccount() const {
    return edtFundAccount_->text().trimmed();
}

QString TfrmAddProxyClient::Password() const {
    return edtPassword_->text();
}

void TfrmAddProxyClient::FocusAccount() {
    edtFundAccount_->setFocus();
}

void TfrmAddProxyClient::FocusPassword() {
    edtPassword_->setFocus();
}

void TfrmAddProxyClient::showEvent(QShowEvent* event) {
    const QString caption = windowTitle();
    TranslateForm(this, QStringLiteral("SQuillmark"));
    // The caption says which of the two uses this is; the key table translates the form's
    // own caption only.
    if (!edtFundAccount_->isEnabled())
        setWindowTitle(caption);
    TfrmBaseForm::showEvent(event);
    (edtFundAccount_->isEnabled() ? edtFundAccount_ : edtPassword_)->setFocus();
}
