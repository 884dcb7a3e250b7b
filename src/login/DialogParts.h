#pragma once
// The named parts every account dialog is built from: a label and the dialog buttons, each
// with the object name its translation key and its tests find it by. Buttons are no default
// buttons: Enter belongs to the fields (it moves the focus).

#include "foundation/ui/uTranslateForm.h"

#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QString>

namespace DialogParts {

inline QLabel* Label(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

inline QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// Translates the dialog and sizes it to its captions: translated ones may be longer than
// the Chinese ones the size was first made for.
inline void TranslateAndFit(QDialog* dialog, int minimumWidth) {
    TranslateForm(dialog, QStringLiteral("SQuillmark"));
    dialog->setMinimumSize(0, 0);
    dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    dialog->layout()->activate();
    dialog->setFixedSize(dialog->sizeHint().expandedTo(QSize(minimumWidth, 0)));
}

} // namespace DialogParts
