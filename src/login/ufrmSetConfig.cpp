/*
 * Dialog for entering one server site, either blank or prefilled through SetFields. Pressing OK
 * runs CheckInput, which reads the fields through the same trimming getters the caller uses
 * afterwards, so the values checked are the values handed out. The first failed check keeps the
 * dialog open with the focus on the field at fault. Nothing is stored here: the caller reads the
 * getters once the dialog is accepted.
 */
#include "login/ufrmSetConfig.h"

#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "login/SiteLines.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
const QString kCaution = QStringLiteral("操作提示");
} // namespace

TfrmSetConfig::TfrmSetConfig(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSetConfig"));
    setWindowTitle(QStringLiteral("新建服务器地址"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtName_ = new QLineEdit(this);
    edtName_->setObjectName(QStringLiteral("edtName"));
    edtAddress_ = new QLineEdit(this);
    edtAddress_->setObjectName(QStringLiteral("edtAddress"));
    // Masks the display only; text() still returns the real address, so Address() and the checks
    // work on what was typed.
    edtAddress_->setEchoMode(QLineEdit::Password);
    edtPort_ = new QLineEdit(this);
    edtPort_->setObjectName(QStringLiteral("edtPort"));
    // Keeps non-digits from being typed, but the pattern also matches an empty text and a digit
    // run of any length. CheckInput therefore still tests for both an empty and an unusable port.
    edtPort_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtPort_));
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    form->addRow(label("lblName", QStringLiteral("名称：")), edtName_);
    form->addRow(label("lblAddress", QStringLiteral("地址：")), edtAddress_);
    form->addRow(label("lblPort", QStringLiteral("端口：")), edtPort_);
    root->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    // setFocus has an overload taking a focus reason; qOverload<>() picks the one without
    // arguments, which fits returnPressed.
    connect(edtName_, &QLineEdit::returnPressed, edtAddress_, qOverload<>(&QWidget::setFocus));
    connect(edtAddress_, &QLineEdit::returnPressed, edtPort_, qOverload<>(&QWidget::setFocus));
    connect(edtPort_, &QLineEdit::returnPressed, ok, qOverload<>(&QWidget::setFocus));
    connect(ok, &QPushButton::clicked, this, [this] {
        if (CheckInput())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(300, 150);
}

void TfrmSetConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TranslateForm(this, QStringLiteral("SQuillmark"));
}

// Changes the title alone: any value other than 0 gives the "change" title, and the fields and
// checks are the same in both modes.
void TfrmSetConfig::SetEditMode(int mode) {
    setWindowTitle(mode == 0 ? QStringLiteral("新建服务器地址") : QStringLiteral("修改服务器地址"));
}

// The texts go in unchecked; CheckInput judges them when OK is pressed.
void TfrmSetConfig::SetFields(const QString& name, const QString& address, const QString& port) {
    edtName_->setText(name);
    edtAddress_->setText(address);
    edtPort_->setText(port);
}

// Trimmed on reading, while the edit keeps its text as typed. A name of blanks only thus counts as
// empty in CheckInput.
QString TfrmSetConfig::Name() const {
    return edtName_->text().trimmed();
}
QString TfrmSetConfig::Address() const {
    return edtAddress_->text().trimmed();
}
QString TfrmSetConfig::Port() const {
    return edtPort_->text().trimmed();
}

bool TfrmSetConfig::CheckInput() {
    // Returns false in every case, so a check can warn, move the focus and leave CheckInput in one
    // statement.
    auto refuse = [](const QString& text, QLineEdit* field) {
        PromptService::instance().warning(text, kCaution);
        field->setFocus();
        return false;
    };
    if (Name().isEmpty())
        return refuse(QStringLiteral("请输入服务器名称！"), edtName_);
    // The site line keeps its fields between semicolons: a ";" in the name would shift them.
    if (Name().contains(QLatin1Char(';')))
        return refuse(QStringLiteral("服务器名称不能包含分号！"), edtName_);
    if (Address().isEmpty())
        return refuse(QStringLiteral("请输入服务器地址！"), edtAddress_);
    if (!site_lines::IsDottedQuad(Address()))
        return refuse(QStringLiteral("请正确输入服务器地址！"), edtAddress_);
    if (Port().isEmpty())
        return refuse(QStringLiteral("请输入服务器端口！"), edtPort_);
    // ParsePort yields an optional: the test asks whether a port could be read at all, not whether
    // its value is zero.
    if (!site_lines::ParsePort(Port()))
        return refuse(QStringLiteral("请正确输入服务器端口！"), edtPort_);
    return true;
}
