/*
 * Shows a settlement bill read from a GBK file and lets the user save it, confirm it through the
 * host or leave it unconfirmed. The host answers a confirmation through a callback, which closes
 * the window on success and shows the reason on failure. However the dialog is closed, it passes
 * through done, which tells the host to go on with the steps after login.
 */
#include "ufrmQueryBill.h"

#include "DialogWidgets.h"
#include "uDialogSupport.h"
#include "IBillHost.h"
#include "SaveFileQuestion.h"

#include "foundation/uTranslation.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("操作提示");
}

TfrmQueryBill::TfrmQueryBill(IBillHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setObjectName(QStringLiteral("frmQueryBill"));
    setWindowTitle(QStringLiteral("结算帐单"));
    mmoBillReport_ = new QPlainTextEdit(this);
    mmoBillReport_->setObjectName(QStringLiteral("mmoBillReport"));
    mmoBillReport_->setReadOnly(true);
    // Without wrapping and in a fixed-pitch font, the bill's text columns stay aligned.
    mmoBillReport_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    mmoBillReport_->setFont(mono);
    lblHint_ = NamedLabel(QStringLiteral("lblHint"), QStringLiteral(""), this);
    lblHint_->setWordWrap(true);
    QPalette red = lblHint_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblHint_->setPalette(red);
    // Hidden until showFailure has a reason to show.
    lblHint_->hide();
    btnSave_ = NamedButton(QStringLiteral("btnSave"), QStringLiteral("保存"), this);
    btnConfirm_ = NamedButton(QStringLiteral("btnConfirm"), QStringLiteral("确认"), this);
    btnCancel_ = NamedButton(QStringLiteral("btnCancel"), QStringLiteral("取消"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblHint_, 1);
    buttons->addWidget(btnSave_);
    buttons->addWidget(btnConfirm_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mmoBillReport_, 1);
    layout->addLayout(buttons);
    resize(820, 560);

    connect(btnSave_, &QPushButton::clicked, this, &TfrmQueryBill::SaveBill);
    connect(btnConfirm_, &QPushButton::clicked, this, &TfrmQueryBill::ConfirmBill);
    connect(btnCancel_, &QPushButton::clicked, this, &TfrmQueryBill::CancelBill);
}

void TfrmQueryBill::showEvent(QShowEvent* event) {
    TranslateForm(this, QStringLiteral("SQuillmark"));
    QDialog::showEvent(event);
}

// A missing file leaves the present text and hint as they are. A file that exists but yields no
// lines empties the view, and SaveBill then warns instead of saving.
void TfrmQueryBill::LoadBillFile(const QString& fileName) {
    if (!QFile::exists(fileName))
        return;
    lblHint_->hide();
    mmoBillReport_->setPlainText(ReadGbkLines(fileName).value_or(QStringList()).join(u'\n'));
}

void TfrmQueryBill::SaveBill() {
    if (mmoBillReport_->document()->isEmpty()) {
        PromptService::instance().warning(QStringLiteral("当前无帐单内容！"), kCaption);
        return;
    }
    const QString path = AskSaveFileName(this, TranslateText(QStringLiteral("帐单.txt"), kTransMsg),
                                         QStringLiteral("*.txt"));
    // An empty path skips the save and raises no error. Splitting at line feeds undoes the join of
    // LoadBillFile.
    if (!path.isEmpty() && !SaveLinesGbk(path, mmoBillReport_->toPlainText().split(u'\n')))
        PromptService::instance().error(QStringLiteral("帐单保存失败！"), QStringLiteral("错误信息"));
}

void TfrmQueryBill::ConfirmBill() {
    if (!host_.IsTradeLinkUp()) {
        showFailure(TranslateText(QStringLiteral("交易服务器断开连接，请稍候重试！"), kTransMsg));
        return;
    }
    // One confirmation at a time: the buttons wait for its answer.
    btnConfirm_->setEnabled(false);
    btnCancel_->setEnabled(false);
    // The answer may come after the dialog has been destroyed; the QPointer is null then and the
    // callback returns.
    QPointer<TfrmQueryBill> self(this);
    host_.ConfirmBill([self](bool confirmed, const QString& failure) {
        if (!self)
            return;
        // Enabled again before the visibility test, so a window closed in the meantime has working
        // buttons if it is shown again.
        self->btnConfirm_->setEnabled(true);
        self->btnCancel_->setEnabled(true);
        // Closed meanwhile: its closing has let the steps go on already.
        if (!self->isVisible())
            return;
        // accept leads to done and so to the next login step; running it on a closed window would
        // trigger that step twice.
        if (confirmed)
            self->accept();
        else
            self->showFailure(failure);
    });
}

// Shows the text as given, so ConfirmBill translates its own message first. The hint stays during
// a new try, until another failure replaces it or LoadBillFile hides it.
void TfrmQueryBill::showFailure(const QString& failure) {
    // The bill stays unconfirmed: the window stays so the user sees why and can try again.
    lblHint_->setText(failure);
    lblHint_->show();
}

// The two sentences are translated separately, as each is its own lookup text. Anything but a yes
// keeps the window open.
void TfrmQueryBill::CancelBill() {
    const QString question = TranslateText(QStringLiteral("帐单还没确认，如果退出则不能下开仓单！"), kTransMsg) +
                             u'\n' + TranslateText(QStringLiteral("是否真的退出？"), kTransMsg);
    if (PromptService::instance().question(question, kCaption))
        reject();
}

// Both accept and reject end here. The base call comes first, so the window is already hidden when
// the host starts its next step.
void TfrmQueryBill::done(int result) {
    QDialog::done(result);
    host_.PostLoginStep();
}
