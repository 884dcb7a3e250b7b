/*
 * Asks for a fund password and an amount to draw against a booked sum shown read-only. The confirm
 * button runs ValidateInput, which hands the three texts to CheckAppointmentDraw, and the dialog
 * is accepted only on a good verdict. The caller then reads the password and amount from the
 * getters.
 */
#include "ufrmInputPreService.h"

#include "AppointmentChecks.h"
#include "DialogWidgets.h"
#include "uDialogSupport.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

TfrmInputPreService::TfrmInputPreService(const QString& bookedAmount, QWidget* parent) : TfrmBaseForm(parent) {
    setObjectName(QStringLiteral("frmInputPreService"));
    setWindowTitle(QStringLiteral("预约取款"));
    edtPreMoney_ = new QLineEdit(bookedAmount, this);
    edtPreMoney_->setObjectName(QStringLiteral("edtPreMoney"));
    edtPreMoney_->setReadOnly(true);
    edtFundPassword_ = new QLineEdit(this);
    edtFundPassword_->setObjectName(QStringLiteral("edtFundPassword"));
    edtFundPassword_->setEchoMode(QLineEdit::Password);
    edtDrawMoney_ = new QLineEdit(this);
    edtDrawMoney_->setObjectName(QStringLiteral("edtDrawMoney"));
    // Limits typing to digits and dots but not to one dot, so "1.2.3" can still be entered and
    // reach the check.
    edtDrawMoney_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edtDrawMoney_));
    btnOk_ = NamedButton(QStringLiteral("btnOk"), QStringLiteral("确认"), this);
    btnCancel_ = NamedButton(QStringLiteral("btnCancel"), QStringLiteral("取消"), this);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(NamedLabel(QStringLiteral("lblPreMoney"), QStringLiteral("预约金额："), this), 0, 0);
    layout->addWidget(edtPreMoney_, 0, 1, 1, 2);
    layout->addWidget(NamedLabel(QStringLiteral("lblFundPassword"), QStringLiteral("资金密码："), this), 1, 0);
    layout->addWidget(edtFundPassword_, 1, 1, 1, 2);
    layout->addWidget(NamedLabel(QStringLiteral("lblDrawMoney"), QStringLiteral("取款金额："), this), 2, 0);
    layout->addWidget(edtDrawMoney_, 2, 1, 1, 2);
    layout->addWidget(btnOk_, 3, 1);
    layout->addWidget(btnCancel_, 3, 2);
    // Taken after the layout is filled, so the hint covers all rows. The width is at least 300: a
    // hint of 260 by 180 becomes 300 by 180.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));

    InstallFieldNavigation(this, {edtFundPassword_, edtDrawMoney_});
    connect(btnOk_, &QPushButton::clicked, this, [this] {
        if (ValidateInput())
            accept();
    });
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Not trimmed, unlike the amount: spaces may belong to a password.
QString TfrmInputPreService::FundPassword() const {
    return edtFundPassword_->text();
}

QString TfrmInputPreService::DrawMoney() const {
    return edtDrawMoney_->text().trimmed();
}

// Checks the same getter values the caller reads later, so both see the same trimmed amount.
bool TfrmInputPreService::ValidateInput() {
    const TAppointmentVerdict v = CheckAppointmentDraw(FundPassword(), DrawMoney(), edtPreMoney_->text());
    if (v.Ok)
        return true;
    // The message comes before the focus change. A verdict that does not name the password sends
    // the focus to the amount.
    PromptService::instance().warning(v.Message, QStringLiteral("操作提示"));
    (v.Focus == TAppointmentVerdict::Field::Password ? edtFundPassword_ : edtDrawMoney_)->setFocus();
    return false;
}

void TfrmInputPreService::showEvent(QShowEvent* event) {
    TranslateForm(this, QStringLiteral("SQuillmark"));
    TfrmBaseForm::showEvent(event);
    // Placed last so that typing starts in the password box and not in the read-only amount, which
    // was created first.
    edtFundPassword_->setFocus();
}
