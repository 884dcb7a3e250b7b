/*
 * Builds the shared pieces of the order dialogs from the named-control helpers, leaving ownership
 * to Qt parents and layouts.
 */
#include "dialogs/OrderDialogParts.h"

#include "dialogs/uDialogSupport.h"

#include <QBoxLayout>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace OrderDialogParts {

QLineEdit* orderEdit(QWidget* parent, const char* name, bool readOnly) {
    QLineEdit* e = NamedEdit(QString::fromLatin1(name), parent);
    e->setReadOnly(readOnly);
    return e;
}

void addLabelled(QGridLayout* grid, int row, int col, const char* labelName, const QString& caption,
                 QWidget* field) {
    // The label takes its parent from the field, so the field must already have one. Pair col 1
    // fills grid columns 2 and 3.
    QLabel* label = NamedLabel(QString::fromLatin1(labelName), caption, field->parentWidget());
    label->setBuddy(field);
    grid->addWidget(label, row, col * 2);
    grid->addWidget(field, row, col * 2 + 1);
}

// Only cancel is wired here. The caller has to connect the returned OK button, so that it can
// check the input before accepting.
QPushButton* addButtonRow(QDialog* dialog, QBoxLayout* root, const QString& okText, const QString& cancelText) {
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = NamedButton(QStringLiteral("btnOK"), okText, dialog);
    QPushButton* cancel = NamedButton(QStringLiteral("btnCancel"), cancelText, dialog);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return ok;
}

} // namespace OrderDialogParts
