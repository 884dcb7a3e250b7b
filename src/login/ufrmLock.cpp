/*
 * Keeps the program locked behind a modal question for the trading password, compared as an MD5
 * hex digest. The dialog ends as Accepted only after a matching password; a confirmed exit or too
 * many wrong tries ends it as Rejected through endLocked. The opener tells the two apart by that
 * result.
 */
#include "ufrmLock.h"

#include "foundation/md5.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kCaption = QStringLiteral("操作提示");
}

// Trims the login password before hashing and uses the same hex form as CheckUnlockPassword, so
// the two strings can be compared directly.
QString LockDigestOf(const QString& loginPassword) {
    return DigestToHex(Md5Digest(loginPassword.trimmed()));
}

TfrmLock::TfrmLock(QString expectedDigest, QWidget* parent)
    : TfrmBaseForm(parent),
      expectedDigest_(std::move(expectedDigest)) {
    setObjectName(QStringLiteral("frmLock"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("系统锁定"));
    lblLocked_ = new QLabel(QStringLiteral("系统已锁定，为了您的交易安全"), this);
    lblLocked_->setObjectName(QStringLiteral("lblLocked"));
    lblRetype_ = new QLabel(QStringLiteral("请重新输入交易密码解除锁定"), this);
    lblRetype_->setObjectName(QStringLiteral("lblRetype"));
    edtPass_ = new QLineEdit(this);
    edtPass_->setObjectName(QStringLiteral("edtPass"));
    edtPass_->setEchoMode(QLineEdit::Password);
    btnOk_ = new QPushButton(QStringLiteral("确定"), this);
    btnOk_->setObjectName(QStringLiteral("btnOk"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // one.
    btnOk_->setAutoDefault(false);
    btnCancel_ = new QPushButton(QStringLiteral("取消"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setVerticalSpacing(10);
    layout->addWidget(lblLocked_, 0, 0, 1, 2);
    layout->addWidget(lblRetype_, 1, 0, 1, 2);
    layout->addWidget(edtPass_, 2, 0, 1, 2);
    layout->addWidget(btnOk_, 3, 0);
    layout->addWidget(btnCancel_, 3, 1);
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));

    connect(btnOk_, &QPushButton::clicked, this, &TfrmLock::tryUnlock);
    connect(btnCancel_, &QPushButton::clicked, this, &TfrmLock::reject);
    connect(edtPass_, &QLineEdit::returnPressed, this, &TfrmLock::tryUnlock);
}

void TfrmLock::showEvent(QShowEvent* event) {
    TranslateForm(this, QStringLiteral("SQuillmark"));
    TfrmBaseForm::showEvent(event); // centred on the desktop
    edtPass_->setFocus();
}

void TfrmLock::keyPressEvent(QKeyEvent* event) {
    // Enter belongs to the password field alone; a default button would unlock from anywhere.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    // Other keys keep the dialog's handling; Escape reaches reject and so the exit question.
    QDialog::keyPressEvent(event);
}

// True means unlocked; closing is left to tryUnlock. An empty or blank entry only brings a warning
// and does not count as a failure.
bool TfrmLock::CheckUnlockPassword() {
    PromptService& prompts = PromptService::instance();
    const QString typed = edtPass_->text();
    if (typed.trimmed().isEmpty()) {
        prompts.warning(QStringLiteral("请输入密码！"), kCaption);
        edtPass_->setFocus();
        return false;
    }
    // Hashed as typed: a blank that was not part of the password makes it wrong.
    if (DigestToHex(Md5Digest(typed)) == expectedDigest_)
        return true;
    // Counted before the comparison, so the try that reaches kMaxFailures already ends the dialog.
    // Nothing here resets the count.
    ++failures_;
    if (failures_ >= kMaxFailures) {
        prompts.warning(QStringLiteral("尝试次数超过3次,系统即将退出！"), kCaption);
        endLocked();
        return false;
    }
    prompts.warning(QStringLiteral("密码错误！"), kCaption);
    edtPass_->setFocus();
    return false;
}

void TfrmLock::tryUnlock() {
    if (CheckUnlockPassword())
        accept();
}

// Calls the base reject directly, so the exit question is skipped; ending_ makes a later reject
// pass without asking too.
void TfrmLock::endLocked() {
    ending_ = true;
    QDialog::reject();
}

// Answering no returns without calling the base, which leaves the dialog open and the program
// locked.
void TfrmLock::reject() {
    if (ending_) {
        QDialog::reject();
        return;
    }
    if (PromptService::instance().question(QStringLiteral("即将退出本系统，是否继续？"), kCaption))
        endLocked();
}
