/*
 * Makes a date picker that its parent widget owns and that can be found by name.
 */
#include "DialogWidgets.h"

#include <QDateEdit>

QDateEdit* NewNamedDate(const char* name, QWidget* parent) {
    auto* date = new QDateEdit(parent);
    date->setObjectName(QString::fromLatin1(name));
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return date;
}
