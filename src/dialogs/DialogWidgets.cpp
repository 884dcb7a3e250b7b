#include "DialogWidgets.h"

#include "foundation/ui/uWidgetToolKit.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

class FieldNavigation : public QObject {
public:
    FieldNavigation(bool leftRight, QObject* parent) : QObject(parent), leftRight_(leftRight) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* field = static_cast<QWidget*>(watched);
        int k = key->key();
        TWidgetToolKit::NavigateUpDown(field, k, key->modifiers());
        if (leftRight_ && k == key->key())
            TWidgetToolKit::NavigateLeftRight(field, k, key->modifiers());
        return k == 0;
    }

private:
    bool leftRight_;
};

} // namespace

QLabel* NewNamedLabel(const char* name, const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QPushButton* NewNamedButton(const char* name, const char* text, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

QDateEdit* NewNamedDate(const char* name, QWidget* parent) {
    auto* date = new QDateEdit(parent);
    date->setObjectName(QString::fromLatin1(name));
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return date;
}

void InstallFieldNavigation(const QList<QWidget*>& fields, bool leftRight) {
    if (fields.isEmpty())
        return;
    auto* navigation = new FieldNavigation(leftRight, fields.first()->window());
    for (QWidget* field : fields)
        field->installEventFilter(navigation);
}
