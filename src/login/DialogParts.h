#pragma once
// The named parts every account dialog is built from: a label and the dialog buttons, each
// with the object name its translation key and its tests find it by. Buttons are no default
// buttons: Enter belongs to the fields (it moves the focus).

#include <QLabel>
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

} // namespace DialogParts
