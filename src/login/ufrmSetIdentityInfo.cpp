/*
 * Lets the user replace a short phrase whose limit is counted in GBK bytes rather than characters.
 * Each change of the new text refreshes the remaining-length label through updateLeft, while
 * eventFilter stops typing once LeftLength reaches zero. OK checks the length and the trade link,
 * then hands the phrase to the opener's send callback, whose status decides whether the dialog
 * closes. Both callbacks come from the creator, so the dialog itself knows nothing of the
 * connection.
 */
#include "ufrmSetIdentityInfo.h"

#include "login/DialogParts.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "platform/Gbk.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kMinimumWidth = 460;

const QString kCaption = QStringLiteral("操作提示");

using DialogParts::Label;

} // namespace

TfrmSetIdentityInfo::TfrmSetIdentityInfo(Opener opener, QWidget* parent)
    : TfrmBaseForm(parent), opener_(std::move(opener)) {
    setObjectName(QStringLiteral("frmSetIdentityInfo"));
    setWindowTitle(QStringLiteral("设置预留验证信息"));
    edtOld_ = new QLineEdit(this);
    edtOld_->setObjectName(QStringLiteral("edtOldIdentityInfo"));
    edtOld_->setReadOnly(true);
    edtNew_ = new QLineEdit(this);
    edtNew_->setObjectName(QStringLiteral("edtNewIdentityInfo"));
    // Lets eventFilter see key presses before the edit handles them, so that a character can be
    // refused before it enters the text.
    edtNew_->installEventFilter(this);
    lblLeftLength_ = Label(this, "lblLeftLength", QString::number(kMaxBytes));
    btnOK_ = DialogParts::Button(this, "btnOK", QStringLiteral("确定"));
    btnCancel_ = DialogParts::Button(this, "btnCancel", QStringLiteral("取消"));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(24, 18, 24, 16);
    layout->setVerticalSpacing(10);
    layout->addWidget(Label(this, "lblOldIdentityInfo", QStringLiteral("原预留验证信息：")), 0, 0);
    layout->addWidget(edtOld_, 0, 1);
    layout->addWidget(Label(this, "lblNewIdentityInfo", QStringLiteral("新预留验证信息：")), 1, 0);
    layout->addWidget(edtNew_, 1, 1);
    auto* left = new QHBoxLayout;
    left->addWidget(Label(this, "lblLeft", QStringLiteral("可编辑信息剩余长度：")));
    left->addWidget(lblLeftLength_);
    left->addStretch();
    layout->addLayout(left, 2, 1);
    layout->addWidget(Label(this, "lblNote", QStringLiteral("注：预留验证信息设置长度请控制在25个汉字以内。")), 3, 0,
                      1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    layout->addLayout(buttons, 4, 0, 1, 2);
    edtOld_->setMinimumWidth(300);
    // Width is raised to the minimum while the height follows the layout, as the 0 never wins: a
    // hint of 400 x 210 becomes 460 x 210.
    setFixedSize(sizeHint().expandedTo(QSize(kMinimumWidth, 0)));

    connect(edtNew_, &QLineEdit::textChanged, this, &TfrmSetIdentityInfo::updateLeft);
    connect(btnOK_, &QPushButton::clicked, this, &TfrmSetIdentityInfo::okClicked);
    connect(btnCancel_, &QPushButton::clicked, this, &TfrmSetIdentityInfo::close);
}

void TfrmSetIdentityInfo::SetCurrentPhrase(const QString& phrase) {
    edtOld_->setText(phrase);
}

void TfrmSetIdentityInfo::showEvent(QShowEvent* event) {
    DialogParts::TranslateAndFit(this, kMinimumWidth);
    TfrmBaseForm::showEvent(event);
    updateLeft(); // the translated caption of the label is only its starting value
    edtNew_->setFocus();
}

// In GBK an ASCII character takes one byte and a Chinese character two: 20 Chinese characters and
// 3 digits make 43 bytes and leave 7. Text over the limit, which pasting can produce, gives 0
// instead of a negative count.
int TfrmSetIdentityInfo::LeftLength() const {
    return std::max(0, kMaxBytes - int(gbk::encode(edtNew_->text()).size()));
}

void TfrmSetIdentityInfo::updateLeft() {
    lblLeftLength_->setText(QString::number(LeftLength()));
}

bool TfrmSetIdentityInfo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtNew_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys that must work even in a full field: Backspace, Return and Enter, keys without text
        // such as the arrows, and control characters such as those sent by Ctrl shortcuts.
        const bool editing = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return ||
                             key->key() == Qt::Key_Enter || key->text().isEmpty() ||
                             !key->text().at(0).isPrint();
        // A full phrase takes no further character; the check on OK covers pasted text.
        if (!editing && LeftLength() < 1)
            return true;
    }
    return TfrmBaseForm::eventFilter(watched, event);
}

void TfrmSetIdentityInfo::okClicked() {
    const QString phrase = edtNew_->text();
    if (gbk::encode(phrase.trimmed()).size() > kMaxBytes) {
        PromptService::instance().warning(QStringLiteral("预留验证信息超长！"), kCaption);
        edtNew_->setFocus();
        return;
    }
    // A callback that was not set counts as a link that is down, so the user gets the same warning
    // and nothing is sent.
    if (!opener_.tradeLinkUp || !opener_.tradeLinkUp()) {
        PromptService::instance().warning(QStringLiteral("交易服务器断开连接，请稍候重试！"), kCaption);
        return;
    }
    if (!opener_.send)
        return;
    // Disabled for the length of the call, so that a second click cannot start another request
    // while send waits for its answer. It is enabled again before the status is looked at, so
    // every outcome leaves the button usable.
    btnOK_->setEnabled(false);
    const TSendResult result = opener_.send(phrase);
    btnOK_->setEnabled(true);
    // Only this status is reported here; the other unsuccessful ones return silently below, which
    // avoids a second message for the same failure.
    if (result.Status == TSendStatus::NoAnswer) {
        PromptService::instance().warning(
            QStringLiteral("设置预留验证信息请求未收到应答，请稍候重试！"), kCaption);
        return;
    }
    if (result.Status != TSendStatus::Answered)
        return; // the sender has reported why; the phrase stays for another try
    edtNew_->clear();
    lblLeftLength_->setText(QString::number(kMaxBytes));
    close();
}
