/*
 * Runs the certificate dialog: the constructor builds the widgets, loads the library and lists its
 * kinds, and showing it selects the kind stored last. The button and the Enter key both lead to
 * VerifyCertificate, which checks the input, asks the library and accepts on success. The
 * library's notices come in separately through event, as window messages, and can prompt the user
 * or reject the dialog. The preferences file carries the chosen kind on to later checks.
 */
#include "ufrmCA.h"

#include "comm/WindowMessages.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "platform/IniFile.h"
#include "platform/cvica/CVICA.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPalette>
#include <QPushButton>

namespace {

const QString kSystemCaption = QStringLiteral("系统提示");
constexpr int kMaxPasswordLength = 8;

QLabel* namedLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

TfrmCA::TfrmCA(QString programFolder, QString preferencesPath, QString fundAccount, QString clientName,
               QWidget* parent)
    : TfrmBaseForm(parent), programFolder_(std::move(programFolder)),
      preferencesPath_(std::move(preferencesPath)), fundAccount_(std::move(fundAccount)),
      clientName_(std::move(clientName)) {
    setObjectName(QStringLiteral("frmCA"));
    setWindowTitle(QStringLiteral("CA"));
    // The background picture of the frame: a quiet gradient of our own.
    QLinearGradient background(0, 0, 0, 220);
    background.setColorAt(0, QColor(0xea, 0xf1, 0xfb));
    background.setColorAt(1, QColor(0xc9, 0xd9, 0xf0));
    QPalette palette = this->palette();
    palette.setBrush(QPalette::Window, QBrush(background));
    setPalette(palette);
    setAutoFillBackground(true);

    cbbCAType_ = new QComboBox(this);
    cbbCAType_->setObjectName(QStringLiteral("cbbCAType"));
    edtPass_ = new QLineEdit(this);
    edtPass_->setObjectName(QStringLiteral("edtPass"));
    edtPass_->setEchoMode(QLineEdit::Password);
    edtPass_->installEventFilter(this);
    lblCAHint_ = namedLabel(QStringLiteral("lblCAHint"), QString(), this);
    lblCAHint_->setStyleSheet(QStringLiteral("color: #a00000;"));
    btnOK_ = new QPushButton(QStringLiteral("确定"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    // Without a default button, Enter in the password field verifies once, through returnPressed;
    // otherwise QDialog would click a button for the same key.
    btnOK_->setAutoDefault(false);
    btnCancel_ = new QPushButton(QStringLiteral("取消"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(28, 24, 28, 18);
    layout->setVerticalSpacing(8);
    layout->addWidget(namedLabel(QStringLiteral("lblCAType"), QStringLiteral("请选择证书类型："), this), 0, 0, 1, 2);
    layout->addWidget(cbbCAType_, 1, 0, 1, 2);
    layout->addWidget(namedLabel(QStringLiteral("lblPass"), QStringLiteral("请输入认证密码："), this), 2, 0, 1, 2);
    layout->addWidget(edtPass_, 3, 0, 1, 2);
    layout->addWidget(lblCAHint_, 4, 0, 1, 2);
    layout->addWidget(btnOK_, 5, 0);
    layout->addWidget(btnCancel_, 5, 1);
    setFixedSize(QSize(340, sizeHint().height()));

    connect(btnOK_, &QPushButton::clicked, this, &TfrmCA::VerifyCertificate);
    connect(btnCancel_, &QPushButton::clicked, this, &TfrmCA::reject);
    connect(edtPass_, &QLineEdit::returnPressed, this, &TfrmCA::VerifyCertificate);

    // Comes after the widgets because Load is given this dialog and lblCAHint_; the kinds can be
    // listed only after the load.
    loadCALibrary();
    loadCertTypes();
}

TfrmCA::~TfrmCA() = default;

// A failed load is reported but does not close the dialog or stop the constructor. The count of
// wrong-password notices starts again here and nowhere else.
void TfrmCA::loadCALibrary() {
    passwordNotices_ = 0;
    switch (library_.Load(programFolder_, this, lblCAHint_)) {
    case TCvicaLibrary::LoadResult::LibraryMissing:
        PromptService::instance().error(QStringLiteral("动态链接库调用失败！"), QStringLiteral("错误信息"));
        break;
    case TCvicaLibrary::LoadResult::ExportMissing:
        PromptService::instance().error(QStringLiteral("GetProcAddress错误！"), QStringLiteral("错误信息"));
        break;
    case TCvicaLibrary::LoadResult::Loaded:
        break;
    }
}

void TfrmCA::loadCertTypes() {
    cbbCAType_->clear();
    cbbCAType_->addItems(library_.ListKinds());
    // Nothing is selected until showEvent picks the stored kind.
    cbbCAType_->setCurrentIndex(-1);
}

void TfrmCA::showEvent(QShowEvent* event) {
    TranslateForm(this, QStringLiteral("SQuillmark"));
    // A stored index beyond the list (another device, fewer kinds now) selects the first
    // kind rather than none, so the library is never asked for kind -1.
    const int stored = int(IniFile(preferencesPath_).readInteger(QStringLiteral("Param"), QStringLiteral("EKEYIndex"), 0));
    // With three kinds, a stored 2 selects the third and a stored 5 the first; an empty list stays
    // at -1.
    cbbCAType_->setCurrentIndex(cbbCAType_->count() == 0 ? -1 : (stored >= 0 && stored < cbbCAType_->count() ? stored : 0));
    TfrmBaseForm::showEvent(event); // centred on the desktop
    edtPass_->setFocus();
}

bool TfrmCA::eventFilter(QObject* watched, QEvent* event) {
    // A private-key password has no blanks: one typed is dropped, not refused later.
    if (watched == edtPass_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text() == QStringLiteral(" "))
        return true;
    return QDialog::eventFilter(watched, event);
}

QString TfrmCA::Password() const {
    // The key filter sees typed blanks only, so blanks at the ends of pasted text are cut here.
    return edtPass_->text().trimmed();
}

void TfrmCA::VerifyCertificate() {
    PromptService& prompts = PromptService::instance();
    // An empty list is caught first, as there is no kind to verify against and a password would
    // not help.
    if (cbbCAType_->count() == 0) {
        prompts.error(QStringLiteral("当前插件未能找到可用证书类型，请退出重试或联系期货经纪公司！"), kSystemCaption);
        return;
    }
    const QString password = Password();
    if (password.isEmpty()) {
        prompts.error(QStringLiteral("请输入私钥密码！"), kSystemCaption);
        edtPass_->setFocus();
        return;
    }
    // Measured after trimming. The field itself sets no limit, so a longer text can be typed and
    // is refused here with a message.
    if (password.size() > kMaxPasswordLength) {
        prompts.error(QStringLiteral("私钥密码长度不能超过8位！"), kSystemCaption);
        edtPass_->setFocus();
        return;
    }
    // An unselected box gives -1, which is raised to the first kind.
    const int kind = std::max(0, cbbCAType_->currentIndex());
    const TCvicaLibrary::Verdict verdict = library_.Verify(kind, fundAccount_, clientName_, password);
    // On a refusal the dialog stays open for another try, and the library's own message is shown
    // unless it is blank.
    if (verdict.Result == 0) {
        lblCAHint_->clear();
        if (!verdict.Message.trimmed().isEmpty())
            prompts.warning(verdict.Message.trimmed(), kSystemCaption);
    } else if (verdict.Result == 1) {
        // Stored only once verified, so the check before a bank transfer, which reads the same
        // key, finds a kind that has worked.
        IniFile(preferencesPath_).writeInteger(QStringLiteral("Param"), QStringLiteral("EKEYIndex"), kind);
        accept();
    }
}

// Takes the library's two notices before the ordinary event handling. Each is known by its event
// type and then by its wParam; one with other parameters is still consumed, but does nothing.
bool TfrmCA::event(QEvent* event) {
    if (event->type() == WindowMessageEvent::typeOf(kCvicaPasswordNotice)) {
        const auto* m = static_cast<WindowMessageEvent*>(event);
        // Only an lParam of 1 counts as a wrong password.
        if (m->wParam() == kCvicaPasswordNoticeW && m->lParam() == 1)
            onPasswordError();
        return true;
    }
    if (event->type() == WindowMessageEvent::typeOf(kCvicaExpiryNotice)) {
        const auto* m = static_cast<WindowMessageEvent*>(event);
        // Here lParam carries the number of days left.
        if (m->wParam() == kCvicaExpiryNoticeW)
            onCertExpiry(m->lParam());
        return true;
    }
    return QDialog::event(event);
}

void TfrmCA::onPasswordError() {
    // The count runs on across attempts: the first notice returns the user to the field, and the
    // next one rejects the dialog.
    ++passwordNotices_;
    if (passwordNotices_ == 1) {
        PromptService::instance().error(QStringLiteral("私钥密码错误！"), kSystemCaption);
        edtPass_->setFocus();
        return;
    }
    PromptService::instance().warning(QStringLiteral("密码错误尝试次数已达三次，系统即将自动退出！"), kSystemCaption);
    reject();
}

// Only informs: the dialog stays as it is and verification goes on independently.
void TfrmCA::onCertExpiry(long long days) {
    PromptService::instance().information(QStringLiteral("您的数字证书有效期还有:") + QString::number(days) +
                                              QStringLiteral("天！\r\n请及时更新证书！"),
                                          QStringLiteral("有效期提示"));
}
