#include "dialogs/OrderDialogParts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace OrderDialogParts {

QLineEdit* orderEdit(QWidget* parent, const char* name, bool readOnly) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

void addLabelled(QGridLayout* grid, int row, int col, const char* labelName, const QString& caption,
                 QWidget* field) {
    auto* label = new QLabel(caption, field->parentWidget());
    label->setObjectName(QString::fromLatin1(labelName));
    label->setBuddy(field);
    grid->addWidget(label, row, col * 2);
    grid->addWidget(field, row, col * 2 + 1);
}

QPushButton* addButtonRow(QDialog* dialog, QBoxLayout* root, const QString& okText, const QString& cancelText) {
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(okText, dialog);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(cancelText, dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return ok;
}

} // namespace OrderDialogParts
