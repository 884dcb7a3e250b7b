/*
 * Lets the user change the trade or the fund password. The opener supplies the account, the digest
 * of the current password, a test of the trade link and the send call, so the dialog itself knows
 * no connection. Typing a new password recolours the strength labels; OK validates the fields,
 * tests the link and then sends. Whether the dialog closes depends on done_, which must be set by
 * the time send returns; the send result only chooses the warning otherwise.
 */
#include "ufrmChangePass.h"

#include "login/DialogParts.h"
#include "foundation/md5.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uSelfComponent.h"
#include "foundation/ui/uTranslateForm.h"
#include "foundation/uSDK.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int kMinimumWidth = 340;

const QString kCaption = QStringLiteral("操作提示");
constexpr int kMaxPasswordLength = 8;

using DialogParts::Label;

// The strength labels fill their own background, which Qt takes from the Window role, so the
// colour goes there. The property holds the same colour for reading back.
void paint(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::Window, colour);
    label->setPalette(p);
    label->setProperty("strengthColour", colour);
}

} // namespace

TfrmChangePass::TfrmChangePass(Opener opener, QWidget* parent) : TfrmBaseForm(parent), opener_(std::move(opener)) {
    setObjectName(QStringLiteral("frmChangePass"));
    setWindowTitle(QStringLiteral("修改密码"));

    rbTrade_ = new QRadioButton(QStringLiteral("交易密码"), this);
    rbTrade_->setObjectName(QStringLiteral("rbTrade"));
    rbTrade_->setChecked(true);
    rbFund_ = new QRadioButton(QStringLiteral("资金密码"), this);
    rbFund_->setObjectName(QStringLiteral("rbFund"));

    auto makeEdit = [this](const char* name) {
        auto* e = new TPasswordEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(kMaxPasswordLength);
        // All three fields share the dialog's filter, which handles Enter and the arrow keys
        // before the field sees them.
        e->installEventFilter(this);
        return e;
    };
    edtOld_ = makeEdit("edtOld");
    edtNew_ = makeEdit("edtNew");
    edtConfirm_ = makeEdit("edtConfirm");

    txtL_ = Label(this, "txtLColor", QStringLiteral("低"));
    txtM_ = Label(this, "txtMColor", QStringLiteral("中"));
    txtH_ = Label(this, "txtHColor", QStringLiteral("高"));
    for (QLabel* l : {txtL_, txtM_, txtH_}) {
        l->setAutoFillBackground(true);
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(40);
        // Starts in the button colour, the same look UpdateStrength gives for an empty password.
        paint(l, palette().color(QPalette::Button));
    }

    btnOK_ = DialogParts::Button(this, "btnOK", QStringLiteral("确定"));
    btnCancel_ = DialogParts::Button(this, "btnCancel", QStringLiteral("取消"));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(24, 18, 24, 16);
    layout->setVerticalSpacing(10);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(rbTrade_);
    kinds->addWidget(rbFund_);
    kinds->addStretch();
    layout->addWidget(Label(this, "lblKind", QStringLiteral("密码类型：")), 0, 0);
    layout->addLayout(kinds, 0, 1);
    layout->addWidget(Label(this, "lblOld", QStringLiteral("原密码：")), 1, 0);
    layout->addWidget(edtOld_, 1, 1);
    layout->addWidget(Label(this, "lblNew", QStringLiteral("新密码：")), 2, 0);
    layout->addWidget(edtNew_, 2, 1);
    layout->addWidget(Label(this, "lblStrength", QStringLiteral("密码强度：")), 3, 0);
    auto* strength = new QHBoxLayout;
    strength->setSpacing(2);
    strength->addWidget(txtL_);
    strength->addWidget(txtM_);
    strength->addWidget(txtH_);
    strength->addStretch();
    layout->addLayout(strength, 3, 1);
    layout->addWidget(Label(this, "lblConfirm", QStringLiteral("确认密码：")), 4, 0);
    layout->addWidget(edtConfirm_, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    layout->addLayout(buttons, 5, 0, 1, 2);
    setFixedSize(sizeHint().expandedTo(QSize(kMinimumWidth, 0)));

    // clicked comes once per user action, where toggled would fire for both buttons at each
    // change. Clicking the kind already chosen clears the fields too.
    connect(rbTrade_, &QRadioButton::clicked, this, &TfrmChangePass::kindChanged);
    connect(rbFund_, &QRadioButton::clicked, this, &TfrmChangePass::kindChanged);
    connect(edtNew_, &QLineEdit::textChanged, this, &TfrmChangePass::UpdateStrength);
    connect(btnOK_, &QPushButton::clicked, this, &TfrmChangePass::okClicked);
    connect(btnCancel_, &QPushButton::clicked, this, &TfrmChangePass::reject);
}

void TfrmChangePass::showEvent(QShowEvent* event) {
    DialogParts::TranslateAndFit(this, kMinimumWidth);
    TfrmBaseForm::showEvent(event);
    edtOld_->setFocus();
}

bool TfrmChangePass::eventFilter(QObject* watched, QEvent* event) {
    // Decoy key events go straight to the base class, so they neither move the focus nor touch the
    // digits-only state.
    if (event->type() == QEvent::KeyPress && !dynamic_cast<TPasswordEdit::DecoyKeyEvent*>(event)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Fund passwords are six digits: every key press in the new fields turns the
        // digits-only input on again (a refused key turns it off).
        if (rbFund_->isChecked() && (watched == edtNew_ || watched == edtConfirm_))
            static_cast<TPasswordEdit*>(watched)->setDigitsOnly(true);
        // The key is consumed, so Enter in a field moves on to the next widget and does not reach
        // the dialog as a confirmation.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Down) {
            focusNextChild();
            return true;
        }
        if (key->key() == Qt::Key_Up) {
            focusPreviousChild();
            return true;
        }
    }
    return TfrmBaseForm::eventFilter(watched, event);
}

// The typed texts belong to the other kind of password, so all three are dropped. Digits-only goes
// off everywhere; for a fund password the filter turns it on again at the next key in the new
// fields. The old-password field is never restricted.
void TfrmChangePass::kindChanged() {
    for (TPasswordEdit* e : {edtOld_, edtNew_, edtConfirm_}) {
        e->setValue(QString());
        e->setDigitsOnly(false);
    }
    UpdateStrength();
    edtOld_->setFocus();
}

// The labels fill up from the left: grade 1 colours the low label, 2 adds the middle one and 3 the
// high one. An empty field resets all three, while a grade outside 1 to 3 leaves the colours as
// they were.
void TfrmChangePass::UpdateStrength() {
    const QColor face = palette().color(QPalette::Button);
    const QColor light(224, 240, 255);
    const QColor orange(255, 153, 0);
    const QColor green(51, 204, 0);
    if (edtNew_->value().isEmpty()) {
        for (QLabel* l : {txtL_, txtM_, txtH_})
            paint(l, face);
        return;
    }
    switch (TToolKit::PasswordStrength(edtNew_->value())) {
    case 1:
        paint(txtL_, light), paint(txtM_, face), paint(txtH_, face);
        break;
    case 2:
        paint(txtL_, light), paint(txtM_, orange), paint(txtH_, face);
        break;
    case 3:
        paint(txtL_, light), paint(txtM_, orange), paint(txtH_, green);
        break;
    default:
        break;
    }
}

// Returns false in every case, so a check can warn, set the focus and leave in one statement.
bool TfrmChangePass::fail(const QString& text, TPasswordEdit* field) {
    PromptService::instance().warning(text, kCaption);
    field->setFocus();
    return false;
}

// Stops at the first failed check and puts the focus on the field to correct. The three output
// values are written only when every check has passed, so the caller must not use them after
// false.
bool TfrmChangePass::ValidatePasswordChange(int& kind, QString& oldPassword, QString& newPassword) {
    const QString oldValue = edtOld_->value();
    if (oldValue.trimmed().isEmpty())
        return fail(QStringLiteral("请输入原密码！"), edtOld_);
    // Only the trade password can be compared here, by its MD5 text, which must match
    // expectedDigest in letter case too. An old fund password is passed on without this check.
    if (rbTrade_->isChecked() && DigestToHex(Md5Digest(oldValue)) != opener_.expectedDigest)
        return fail(QStringLiteral("原密码输入错误！"), edtOld_);
    const QString newValue = edtNew_->value().trimmed();
    if (newValue.isEmpty())
        return fail(QStringLiteral("请输入新密码！"), edtNew_);
    if (newValue == opener_.account.trimmed())
        return fail(QStringLiteral("新密码不能使用交易帐号！"), edtNew_);
    const QString confirm = edtConfirm_->value().trimmed();
    if (confirm.isEmpty())
        return fail(QStringLiteral("请输入确认密码！"), edtConfirm_);
    if (confirm != newValue)
        return fail(QStringLiteral("新密码两次输入不一致！"), edtConfirm_);
    if (confirm == oldValue.trimmed())
        return fail(QStringLiteral("新密码和旧密码相同！"), edtConfirm_);
    newPassword = confirm;
    // The kind handed to send: 0 for the trade password, 1 for the fund password.
    kind = rbTrade_->isChecked() ? 0 : 1;
    oldPassword = oldValue.trimmed();
    return true;
}

void TfrmChangePass::okClicked() {
    int kind = 0;
    QString oldPassword;
    QString newPassword;
    if (!ValidatePasswordChange(kind, oldPassword, newPassword))
        return;
    // Tested after the input, just before sending; an opener without a link test counts as
    // disconnected. The dialog stays open with its fields filled for another try.
    if (!opener_.tradeLinkUp || !opener_.tradeLinkUp()) {
        PromptService::instance().warning(QStringLiteral("交易服务器断开连接，请稍候重试！"), kCaption);
        return;
    }
    if (!opener_.send)
        return;
    // Cleared before each send because it is read straight after: a value left from an earlier try
    // would close the dialog without a success.
    done_ = false;
    // Keeps a second click from starting another request while send is still running.
    btnOK_->setEnabled(false);
    const TSendResult result = opener_.send(kind, oldPassword, newPassword);
    btnOK_->setEnabled(true);
    // done_ is looked at before the status, so a confirmed change closes the dialog without any of
    // the warnings below.
    if (done_) {
        accept();
        return;
    }
    // An answer, good or bad, has told the user already; silence must not look like nothing.
    if (result.Status == TSendStatus::NoAnswer)
        PromptService::instance().warning(
            QStringLiteral("修改密码请求未收到应答，密码可能未修改，请稍候查询确认！"), kCaption);
    else if (result.Status != TSendStatus::Answered)
        PromptService::instance().warning(QStringLiteral("修改密码请求发送失败：") + result.Text, kCaption);
}
