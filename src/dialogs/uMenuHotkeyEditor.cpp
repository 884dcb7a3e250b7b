/*
 * Turns key presses into shortcut texts and back, and gives such shortcuts to the items of the
 * tool bar's menus. Items and Update find a menu through the same menuOf, and Update takes back
 * the position Items reported, so the menu must keep its actions between the two calls. No
 * shortcut is stored in the editor itself: they live in the QAction objects.
 */
#include "uMenuHotkeyEditor.h"

#include "foundation/ui/uWidgetToolKit.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

// The digit under a shifted symbol of the main keyboard (US layout): Shift+5 arrives as "%".
int unshiftedDigit(int key) {
    // The place in the string is the digit: "%" stands at index 5 and gives Qt::Key_5, ")" at
    // index 0 gives Qt::Key_0.
    static const QString shifted = QStringLiteral(")!@#$%^&*(");
    // Qt's codes for function and navigation keys do not fit one QChar, so only the ASCII range is
    // looked up; other keys come back unchanged.
    const qsizetype i = key < 0x80 ? shifted.indexOf(QChar(key)) : -1;
    return i < 0 ? key : Qt::Key_0 + int(i);
}

QString modifierPrefix(Qt::KeyboardModifiers m) {
    QStringList parts;
    if (m & Qt::ShiftModifier)
        parts << QStringLiteral("Shift");
    if (m & Qt::ControlModifier)
        parts << QStringLiteral("Ctrl");
    if (m & Qt::AltModifier)
        parts << QStringLiteral("Alt");
    return parts.join(u'+');
}

} // namespace

QString HotkeyTextOf(int key, Qt::KeyboardModifiers modifiers) {
    // A keypad digit has the same key code as one of the main row; only this modifier tells them
    // apart.
    if (modifiers & Qt::KeypadModifier)
        return {};
    // Must run before the range tests, because a shifted symbol such as "%" lies outside both
    // ranges.
    if (modifiers & Qt::ShiftModifier)
        key = unshiftedDigit(key);
    const bool digit = key >= Qt::Key_0 && key <= Qt::Key_9;
    const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
    if (!digit && !letter)
        return {};
    const QString prefix = modifierPrefix(modifiers);
    // Qt's codes for 0-9 and A-Z equal the ASCII characters, so the code itself is the text.
    const QString character = QChar(char16_t(key));
    return prefix.isEmpty() ? character : prefix + u'+' + character;
}

QString HotkeyText(const QKeySequence& shortcut) {
    if (shortcut.isEmpty())
        return {};
    // Only the first combination of a multi-step shortcut is shown.
    const QKeyCombination combination = shortcut[0];
    // The key is converted without its modifiers because Qt would write "Ctrl+Shift+5", while
    // modifierPrefix puts Shift first.
    const QString key = QKeySequence(combination.key()).toString(QKeySequence::PortableText);
    const QString prefix = modifierPrefix(combination.keyboardModifiers());
    return prefix.isEmpty() ? key : prefix + u'+' + key;
}

QKeySequence HotkeyFromText(const QString& text) {
    if (text.isEmpty())
        return {};
    const QKeySequence shortcut = QKeySequence::fromString(text, QKeySequence::PortableText);
    // One key only, nothing Qt could not read.
    if (shortcut.count() != 1 || shortcut[0].key() == Qt::Key_unknown)
        return {};
    return shortcut;
}

TMenuHotkeyEditor::TMenuHotkeyEditor(QToolBar* toolBar, QList<QAction*> actionList)
    : toolBar_(toolBar), actionList_(std::move(actionList)) {}

// Separators are left out here, so an index into MainItems is also a valid mainIndex for menuOf.
QList<QAction*> TMenuHotkeyEditor::buttons() const {
    QList<QAction*> result;
    if (!toolBar_)
        return result;
    for (QAction* action : toolBar_->actions()) {
        if (!action->isSeparator())
            result << action;
    }
    return result;
}

QStringList TMenuHotkeyEditor::MainItems() const {
    QStringList captions;
    for (QAction* action : buttons())
        captions << action->text();
    return captions;
}

// Null without a tool bar too: buttons() is then empty, every index is out of range and toolBar_
// is not touched.
QMenu* TMenuHotkeyEditor::menuOf(int mainIndex) const {
    const QList<QAction*> all = buttons();
    if (mainIndex < 0 || mainIndex >= all.size())
        return nullptr;
    QAction* action = all[mainIndex];
    // A menu set on the tool button is not known to its action, so the button is asked first and
    // the action's own menu is the fallback.
    auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(action));
    return button && button->menu() ? button->menu() : action->menu();
}

QList<TMenuHotkeyEditor::Row> TMenuHotkeyEditor::Items(int mainIndex) const {
    QList<Row> rows;
    QMenu* menu = menuOf(mainIndex);
    if (!menu)
        return rows;
    const QList<QAction*> items = menu->actions();
    for (int i = 0; i < items.size(); ++i) {
        QAction* item = items[i];
        if (item->isSeparator() || item->text() == u"-" || !item->isVisible())
            continue;
        // Keeps i, not the row number: in a menu of item, separator, item the second row has
        // position 2, which Update needs.
        rows << Row{item->text(), HotkeyText(item->shortcut()), i};
    }
    return rows;
}

THotkeyVerdict TMenuHotkeyEditor::Update(int mainIndex, const QString& itemName, const QString& positionText,
                                         const QString& text) {
    if (itemName.isEmpty())
        return THotkeyVerdict::NoItemChosen;
    // An empty text passes because it means removal; "5" alone is refused here.
    if (!text.isEmpty() && !text.contains(u'+'))
        return THotkeyVerdict::NotCombination;
    QMenu* menu = menuOf(mainIndex);
    bool isNumber = false;
    const int position = positionText.toInt(&isNumber);
    // toInt gives 0 on failure, so without isNumber an unreadable position would hit the first
    // item.
    if (!menu || !isNumber || position < 0 || position >= menu->actions().size())
        return THotkeyVerdict::Ignored;
    const QKeySequence shortcut = HotkeyFromText(text);
    if (!text.isEmpty()) {
        // Items without a shortcut are skipped because an unreadable text also gives an empty
        // sequence and would match them; such a text ends as Ignored below.
        for (QAction* item : TWidgetToolKit::ToolBarMenuItems(toolBar_)) {
            if (!item->shortcut().isEmpty() && item->shortcut() == shortcut)
                return THotkeyVerdict::Taken;
        }
        if (shortcut.isEmpty())
            return THotkeyVerdict::Ignored;
    }
    QAction* item = menu->actions()[position];
    item->setShortcut(shortcut);
    // The menu item was found by position; the caption serves only to find its counterparts in the
    // action list.
    for (QAction* action : std::as_const(actionList_)) {
        if (action->text() == itemName)
            action->setShortcut(shortcut);
    }
    return THotkeyVerdict::Done;
}
