/*
 * Walks a form's named objects, builds a key for each text and passes key and text to a lookup.
 * TranslateForm runs the walk with the translation table and writes back what differs, while
 * CollectTranslationKeys runs the same walk with a lookup that changes nothing and notes the keys,
 * so both agree on the key names. The checks for missing keys and unnamed controls build on that.
 * Fonts, the language menu and the restart after a language switch are handled by separate
 * functions.
 */
#include "uTranslateForm.h"

#include "PromptService.h"
#include "foundation/uTranslation.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

// Visits every translatable property of a form in the fixed class order. lookup answers
// the new text of a key (optional keys are second lookups of a property already visited).
class FormWalker {
public:
    using Lookup = std::function<QString(const QString& key, const QString& current, bool optional)>;
    using Picture = std::function<void(const QString& name, QLabel* image)>;

    // The walker keeps the form as a plain pointer, so the form must outlive run(). Both callbacks
    // are called during run(), which is why they may capture locals of the caller.
    FormWalker(QWidget* form, QString prefix, Lookup lookup, Picture picture)
        : form_(form), prefix_(std::move(prefix)), lookup_(std::move(lookup)), picture_(std::move(picture)) {}

    void run() {
        // Keys have the form prefix.form.object.property: prefix "App", form "frmMain" and button
        // "btnOk" give "App.frmMain.btnOk.Caption".
        const QString formKey = prefix_ + "." + form_->objectName();
        apply(formKey + ".Caption", form_->windowTitle(),
              [&](const QString& t) { form_->setWindowTitle(t); });
        // Setting a text may free inner objects of a control (a memo's text frames).
        QList<QPointer<QObject>> objects;
        // The guarded pointers turn null when an object dies during the walk, and the loop below
        // then passes over it.
        for (QObject* object : form_->findChildren<QObject*>())
            objects.append(object);
        for (const QPointer<QObject>& object : objects) {
            // Without an object name there is no key, so the object is skipped;
            // UnnamedTextControls lists such controls.
            if (object && !object->objectName().isEmpty())
                visit(object, formKey + "." + object->objectName());
        }
    }

private:
    // The setter runs only for a differing text. A lookup that answers current therefore leaves
    // the form untouched, which CollectTranslationKeys relies on.
    template <class Setter>
    void apply(const QString& key, const QString& current, Setter set, bool optional = false) {
        const QString text = lookup_(key, current, optional);
        if (text != current)
            set(text);
    }

    // Radio buttons without names mark a group whose entries are keyed by index. One named button
    // makes it an ordinary box, and that button is then visited under its own key.
    static bool isRadioGroup(QGroupBox* box) {
        const auto radios = box->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
        return !radios.isEmpty() && std::all_of(radios.begin(), radios.end(),
                                                [](QRadioButton* r) { return r->objectName().isEmpty(); });
    }

    // An action that sits only on a tool bar gets no key of its own here; the bar handles it by
    // position.
    static bool inMenu(QAction* action) {
        const auto objects = action->associatedObjects();
        return std::any_of(objects.begin(), objects.end(),
                           [](QObject* o) { return qobject_cast<QMenu*>(o); });
    }

    // Finds the unnamed label that has the edit as its buddy. A named label is left out because it
    // is visited under its own name.
    QLabel* editLabelOf(QLineEdit* edit) const {
        for (QLabel* label : form_->findChildren<QLabel*>()) {
            if (label->buddy() == edit && label->objectName().isEmpty())
                return label;
        }
        return nullptr;
    }

    // The steps are not exclusive: an object runs through all of them and may match several, such
    // as a tab page that is also a group box. Their order matters where two keys write the same
    // text, as in 9 and 13.
    void visit(QObject* object, const QString& key) {
        // 1. memo
        if (auto* memo = qobject_cast<QPlainTextEdit*>(object)) {
            translateLines(key, memo->toPlainText(), [memo](const QString& t) { memo->setPlainText(t); });
        } else if (auto* rich = qobject_cast<QTextEdit*>(object)) {
            translateLines(key, rich->toPlainText(), [rich](const QString& t) { rich->setPlainText(t); });
        }
        // 2. tab sheet
        if (auto* page = qobject_cast<QWidget*>(object)) {
            // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the
            // page's grandparent. A stacked widget used alone gives no tabs and index -1.
            auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
            auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
            const int index = tabs ? tabs->indexOf(page) : -1;
            if (index >= 0)
                apply(key + ".Caption", tabs->tabText(index),
                      [&](const QString& t) { tabs->setTabText(index, t); });
        }
        // 3. menu item
        if (auto* menu = qobject_cast<QMenu*>(object)) {
            apply(key + ".Caption", menu->title(), [menu](const QString& t) { menu->setTitle(t); });
        } else if (auto* action = qobject_cast<QAction*>(object);
                   action && !action->isSeparator() && inMenu(action)) {
            apply(key + ".Caption", action->text(), [action](const QString& t) { action->setText(t); });
        }
        // 4. tool bar
        if (auto* bar = qobject_cast<QToolBar*>(object)) {
            const QList<QAction*> actions = bar->actions();
            // Separators use up an index although they have no text: Open, separator, Close gives
            // buttons[0] and buttons[2]. Inserting an action therefore shifts the keys of those
            // after it.
            for (int i = 0; i < actions.size(); ++i) {
                QAction* a = actions[i];
                if (!a->isSeparator())
                    apply(key + QStringLiteral(".buttons[%1].Caption").arg(i), a->text(),
                          [a](const QString& t) { a->setText(t); });
            }
        }
        // 5. column grid
        if (auto* grid = qobject_cast<QTableView*>(object); grid && grid->model()) {
            // The texts belong to the model, so other views on the same model show the new headers
            // too. A model that does not implement setHeaderData keeps its old ones.
            QAbstractItemModel* model = grid->model();
            for (int i = 0; i < model->columnCount(); ++i) {
                apply(key + QStringLiteral(".Columns[%1].Header").arg(i),
                      model->headerData(i, Qt::Horizontal).toString(),
                      [&](const QString& t) { model->setHeaderData(i, Qt::Horizontal, t); });
            }
        }
        // 6. combo box
        if (auto* combo = qobject_cast<QComboBox*>(object)) {
            // The selection is noted as an index because the item texts are about to change.
            const int selected = combo->currentIndex();
            apply(key + ".Hint", combo->toolTip(), [combo](const QString& t) { combo->setToolTip(t); });
            if (combo->isEditable())
                apply(key + ".Text", combo->currentText(),
                      [combo](const QString& t) { combo->setEditText(t); });
            for (int i = 0; i < combo->count(); ++i) {
                apply(key + QStringLiteral(".items[%1]").arg(i), combo->itemText(i),
                      [&](const QString& t) { combo->setItemText(i, t); });
            }
            combo->setCurrentIndex(selected);
        }
        // 7. group box, label, button, speed button, radio button
        if (auto* box = qobject_cast<QGroupBox*>(object); box && !isRadioGroup(box)) {
            // Radio groups wait for step 14, and labels that show a picture for step 11.
            apply(key + ".Caption", box->title(), [box](const QString& t) { box->setTitle(t); });
        } else if (auto* label = qobject_cast<QLabel*>(object); label && label->pixmap().isNull()) {
            apply(key + ".Caption", label->text(), [label](const QString& t) { label->setText(t); });
        } else if (qobject_cast<QPushButton*>(object) || qobject_cast<QRadioButton*>(object) ||
                   (qobject_cast<QToolButton*>(object) && !qobject_cast<QToolBar*>(object->parent()))) {
            // The three classes tested above all derive from QAbstractButton, so the static cast
            // holds. Tool buttons placed on a tool bar are left out, since their texts come from
            // the actions handled in step 4.
            auto* button = static_cast<QAbstractButton*>(object);
            apply(key + ".Caption", button->text(), [button](const QString& t) { button->setText(t); });
        }
        // 8. check box
        if (auto* check = qobject_cast<QCheckBox*>(object)) {
            apply(key + ".Caption", check->text(), [check](const QString& t) { check->setText(t); });
            apply(key + ".Hint", check->toolTip(), [check](const QString& t) { check->setToolTip(t); });
        }
        // 9. labelled edit
        QLabel* editLabel = nullptr;
        if (auto* edit = qobject_cast<QLineEdit*>(object))
            editLabel = editLabelOf(edit);
        // This text is set before step 13 reads the label again, so the second lookup starts from
        // the result of the first and keeps it when it has nothing else to offer.
        if (editLabel)
            apply(key + ".EditLabel.Caption", editLabel->text(),
                  [editLabel](const QString& t) { editLabel->setText(t); });
        // 10. static text: a QLabel, done in 7.
        // 11. image
        if (auto* image = qobject_cast<QLabel*>(object); image && !image->pixmap().isNull())
            picture_((prefix_ + "_" + form_->objectName() + "_" + object->objectName()).toUpper(), image);
        // 12. panel: a captioned panel is a QLabel, done in 7.
        // 13. labelled edit, again: a hit here wins.
        if (editLabel)
            apply(
                key + ".Caption", editLabel->text(), [editLabel](const QString& t) { editLabel->setText(t); },
                true);
        // 14. radio group
        if (auto* group = qobject_cast<QGroupBox*>(object); group && isRadioGroup(group)) {
            apply(key + ".Caption", group->title(), [group](const QString& t) { group->setTitle(t); });
            // The index follows the order of the child objects, not their place on the screen;
            // creating the buttons in another order changes which key belongs to which text.
            const auto radios = group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
            for (int i = 0; i < radios.size(); ++i) {
                QRadioButton* r = radios[i];
                apply(key + QStringLiteral(".items[%1]").arg(i), r->text(),
                      [r](const QString& t) { r->setText(t); });
            }
        }
    }

    // Each line has its own key: "a\nb" asks for lines.strings[0] and lines.strings[1]. The lines
    // are replaced in their slots, so a translation that holds a line break does not shift the
    // later indexes.
    template <class Setter> void translateLines(const QString& key, const QString& text, Setter set) {
        // Splitting an empty text would give one empty line and a lookup for it.
        if (text.isEmpty())
            return;
        QStringList lines = text.split('\n');
        bool changed = false;
        for (int i = 0; i < lines.size(); ++i) {
            const QString line = lookup_(key + QStringLiteral(".lines.strings[%1]").arg(i), lines[i], false);
            changed = changed || line != lines[i];
            lines[i] = line;
        }
        // The whole text is set once, and only after a change, because setPlainText also resets
        // the cursor and the undo history.
        if (changed)
            set(lines.join('\n'));
    }

    QWidget* form_;
    QString prefix_;
    Lookup lookup_;
    Picture picture_;
};

// The new process is started before this one is asked to quit, so the two may overlap for a
// moment. quit() only ends the event loop; the caller's code still runs on.
void restartDetached(const QString& program, const QStringList& arguments) {
    QProcess::startDetached(program, arguments);
    QCoreApplication::quit();
}

} // namespace

void TranslateForm(QWidget* form, const QString& prefix) {
    if (!form || !IsTranslationActive())
        return;
    // The optional flag is ignored: for translating, a second key counts like a first one. A
    // picture that cannot be loaded leaves the label as it was.
    FormWalker(
        form, prefix,
        [](const QString& key, const QString& current, bool) { return TranslateByKey(key, current); },
        [](const QString& name, QLabel* image) { LoadTranslatedJpeg(name, QStringLiteral("JPEG"), image); })
        .run();
}

bool LoadTranslatedJpeg(const QString& name, const QString& resourceType, QLabel* image) {
    if (!image)
        return false;
    const QByteArray bytes = LoadTranslatedResource(name, resourceType);
    // Decoding goes into a pixmap of its own, so the label is touched only after the data proved
    // to be a readable JPEG.
    QPixmap picture;
    if (bytes.isEmpty() || !picture.loadFromData(bytes, "JPEG"))
        return false;
    image->setPixmap(picture);
    return true;
}

bool ApplyTranslatedFonts(QWidget* form) {
    if (!form || !IsTranslationActive())
        return true;
    bool ok = true;
    // The call stands before "&& ok", so the remaining controls are still handled after one has
    // failed. findChildren does not include the form itself.
    for (QWidget* w : form->findChildren<QWidget*>())
        ok = ApplyTranslatedControlFont(w) && ok;
    return ok;
}

bool ApplyTranslatedControlFont(QWidget* control) {
    if (!control || !IsTranslationActive())
        return true;
    if (qobject_cast<QLabel*>(control) || qobject_cast<QComboBox*>(control)) {
        // Changing a copy of the control's font keeps its size and weight and replaces just the
        // family.
        QFont font = control->font();
        font.setFamily(QStringLiteral("MS Sans Serif"));
        control->setFont(font);
    }
    return true;
}

void CheckLanguageMenu(QMenu* languageMenu) {
    if (!languageMenu)
        return;
    const QString current = QString::number(LType());
    for (QAction* item : languageMenu->actions()) {
        if (item->isSeparator())
            continue;
        item->setCheckable(true);
        // Comparing as text lets an item's data be either a number or a string: 2 and "2" both
        // match language 2.
        item->setChecked(item->data().toString() == current);
    }
}

// Nothing is saved, closed or restarted until the user agrees and the item's data has proved to be
// a number.
void SwitchLanguage(QWidget* mainForm, QAction* menuItem, const RestartProgram& restart) {
    if (!menuItem)
        return;
    const QString text = TranslateText(QStringLiteral("是否要切换为 "), kTransMsg) +
                         TranslateText(menuItem->text(), kTransMsg) +
                         TranslateText(QStringLiteral(" ？"), kTransMsg);
    if (!PromptService::instance().question(text, QStringLiteral("操作提示")))
        return;
    bool isNumber = false;
    const int lType = menuItem->data().toString().toInt(&isNumber);
    if (!isNumber)
        return;
    // Saved before the restart, so the setting is already stored when the new process starts.
    SaveLanguageSetting(QStringLiteral("Language"), QStringLiteral("LType"), QString::number(lType));
    if (mainForm)
        mainForm->close();
    // The path is passed both as the program and as its single argument. An empty restart function
    // falls back to restartDetached; a caller with its own function decides what happens instead.
    const QString program = ProgramPath();
    (restart ? restart : RestartProgram(restartDetached))(program, {program});
}

// Works without an active translation too. Blank texts are left out, and so are optional keys,
// whose property is already listed under its first key. Picture names are not collected.
QStringList CollectTranslationKeys(QWidget* form, const QString& prefix) {
    QStringList keys;
    if (!form)
        return keys;
    FormWalker(
        form, prefix,
        [&keys](const QString& key, const QString& current, bool optional) {
            if (!optional && !current.trimmed().isEmpty())
                keys.append(key);
            return current;
        },
        [](const QString&, QLabel*) {})
        .run();
    return keys;
}

QStringList MissingTranslationKeys(QWidget* form, const QString& prefix) {
    QStringList missing;
    const auto table = ActiveTransKeyTable();
    for (const QString& key : CollectTranslationKeys(form, prefix)) {
        // The string_view points into these bytes, so they need a variable that lives through the
        // lookup.
        const QByteArray bytes = key.toUtf8();
        if (FindTransKeyRow(table, std::string_view(bytes.constData(), bytes.size())) < 0)
            missing.append(key);
    }
    return missing;
}

// Reports texts that the walk passes over for want of an object name, one "class: text" entry for
// each. Controls whose text is reached through another object are left out.
QStringList UnnamedTextControls(QWidget* form) {
    QStringList found;
    if (!form)
        return found;
    auto insideQtInternals = [form](QWidget* w) {
        // Checks the ancestors between the control and the form for the qt_ names that Qt gives to
        // its own inner widgets.
        for (QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget()) {
            if (p->objectName().startsWith(QLatin1String("qt_")))
                return true;
        }
        return false;
    };
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!w->objectName().isEmpty() || insideQtInternals(w) || qobject_cast<QToolBar*>(w->parentWidget()))
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label that is the buddy of a line edit is translated through the edit's key.
            if (!qobject_cast<QLineEdit*>(label->buddy()))
                text = label->text();
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            // Radio buttons are tested before the general button case, since they are buttons too.
            // Inside a group box they can be reached by index, so only those outside one are
            // reported.
            auto* group = qobject_cast<QGroupBox*>(radio->parentWidget());
            if (!group)
                text = radio->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            text = button->text();
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            text = box->title();
        }
        if (!text.trimmed().isEmpty())
            found.append(QString::fromLatin1(w->metaObject()->className()) + ": " + text);
    }
    return found;
}
