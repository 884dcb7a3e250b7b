/*
 * Edits one slot of a 36-entry table that the caller owns, in add or change mode depending on
 * whether a start key was given. The key field is kept to one valid character while typing, and OK
 * checks for a taken key and a duplicate content before it touches the table. Only after both
 * checks are passed is the old slot cleared, the new one filled and the writer called.
 */
#include "ufrmSetHotkey.h"

#include "comm/uContractList.h"
#include "foundation/uTranslation.h"
#include "foundation/ui/PromptService.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

// Letters are folded to upper case first: "c" becomes "C" and gives 2 + 10 = 12. Digits and
// letters outside ASCII, such as full-width ones, give -1.
int QuickKeyIndex(QChar key) {
    const QChar k = key.toUpper();
    if (k >= u'0' && k <= u'9')
        return k.unicode() - u'0';
    if (k >= u'A' && k <= u'Z')
        return k.unicode() - u'A' + 10;
    return -1;
}

// The reverse of QuickKeyIndex: 12 gives "A" + 2, that is "C". The index isn't checked and has to
// be within 0 to 35.
QChar QuickKeyOf(int index) {
    return index < 10 ? QChar(u'0' + index) : QChar(u'A' + index - 10);
}

// The setup is copied, but its List pointer still leads to the caller's table, which must outlive
// the dialog. A null startKey means add mode.
TfrmSetHotkey::TfrmSetHotkey(const TQuickCodeSetup& setup, QChar startKey, const QString& startContent,
                             QWidget* parent)
    : QDialog(parent), setup_(setup), change_(!startKey.isNull()), startKey_(startKey.toUpper()),
      startContent_(startContent) {
    setObjectName(QStringLiteral("frmSetHotkey"));
    setWindowTitle(QStringLiteral("设置"));
    lblKey_ = new QLabel(QStringLiteral("快捷键:"), this);
    lblKey_->setObjectName(QStringLiteral("lblKey"));
    edtKey_ = new QLineEdit(this);
    edtKey_->setObjectName(QStringLiteral("edtKey"));
    // Typed and pasted alike: digits and letters only.
    edtKey_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z]*")), edtKey_));
    lblContent_ = new QLabel(setup.Products ? QStringLiteral("品种:") : QStringLiteral("合约:"), this);
    lblContent_->setObjectName(QStringLiteral("lblContent"));
    edtContent_ = new QLineEdit(this);
    edtContent_->setObjectName(QStringLiteral("edtContent"));
    btnOK_ = new QPushButton(QStringLiteral("确定"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setDefault(true);
    btnCancel_ = new QPushButton(QStringLiteral("取消"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(lblKey_, 0, 0);
    grid->addWidget(edtKey_, 0, 1);
    grid->addWidget(lblContent_, 1, 0);
    grid->addWidget(edtContent_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    grid->addLayout(buttons, 2, 0, 1, 2);
    // Filled in before textChanged is connected, so the prefilled key doesn't run through
    // edtKeyChange.
    if (change_) {
        edtKey_->setText(QString(startKey_));
        edtContent_->setText(startContent_);
    }
    connect(edtKey_, &QLineEdit::textChanged, this, [this] { edtKeyChange(); });
    connect(btnOK_, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Keeps the first character only, in upper case: "a" becomes "A", and "A5" goes back to "A".
// setText raises textChanged again, and the comparison with the present text ends that second
// round.
void TfrmSetHotkey::edtKeyChange() {
    const QString text = edtKey_->text();
    QString wanted = text.left(1).toUpper();
    if (!wanted.isEmpty() && QuickKeyIndex(wanted.at(0)) < 0)
        wanted.clear();
    if (wanted != text)
        edtKey_->setText(wanted);
}

void TfrmSetHotkey::btnOKClick() {
    const QString keyText = edtKey_->text().trimmed();
    QString content = edtContent_->text().trimmed();
    if (keyText.isEmpty() || content.isEmpty() || !setup_.List)
        return;
    const QChar key = keyText.at(0).toUpper();
    const int index = QuickKeyIndex(key);
    if (index < 0)
        return;
    // Contracts take their listed spelling before the duplicate check, so the text compared is the
    // text stored.
    if (!setup_.Products)
        content = ContractList::listedCode(setup_.ContractLines, content);
    TQuickCodeList& list = *setup_.List;

    // In change mode the unchanged key's slot holds the entry being edited, so it mustn't count as
    // taken.
    const bool keyChanged = !change_ || key != startKey_;
    if (keyChanged && !list[index].isEmpty()) {
        PromptService::instance().information(
            TranslateText(QStringLiteral("快捷键"), kTransDict) + QStringLiteral("【") + key + QStringLiteral("】") +
                TranslateText(QStringLiteral("已使用,请更改"), kTransMsg),
            QStringLiteral("操作提示"));
        return;
    }
    // An unchanged content would match its own old entry, so the search is skipped. Moving one
    // contract from "A" to "B" thus passes: slot 11 must be empty, slot 10 is cleared, slot 11 is
    // filled.
    const bool contentChanged = !change_ || content.compare(startContent_, Qt::CaseInsensitive) != 0;
    if (contentChanged)
        for (const QString& entry : list)
            if (!entry.isEmpty() && entry.compare(content, Qt::CaseInsensitive) == 0) {
                const QString header = setup_.Products ? QStringLiteral("品种") : QStringLiteral("合约");
                PromptService::instance().information(TranslateText(header, kTransDict) + QStringLiteral("【") +
                                                          content + QStringLiteral("】") +
                                                          TranslateText(QStringLiteral("已存在！"), kTransMsg),
                                                      QStringLiteral("操作提示"));
                return;
            }
    // Clearing must come before storing. When the key stays the same, start equals index, and the
    // other order would erase the new content.
    if (change_) {
        const int start = QuickKeyIndex(startKey_);
        if (start >= 0)
            list[start].clear();
    }
    list[index] = content;
    // The writer is optional; calling an empty std::function would throw.
    if (setup_.Write)
        setup_.Write();
    accept();
}
