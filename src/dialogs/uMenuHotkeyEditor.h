#pragma once
// Giving the items of the main window's menus (the drop-down menus of its menu tool bar)
// shortcuts of a modifier combination and a main-keyboard digit or letter. A shortcut reads
// "Shift+Ctrl+Alt+5" (modifiers in this order, joined by "+"); the file keeps them through
// TWidgetToolKit::SaveMenuHotkeys. Changes take effect in the menus at once.

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QToolBar;

enum class THotkeyVerdict {
    Done,
    NoItemChosen,   // "请首先选择菜单子项再进行编辑操作！"
    NotCombination, // "菜单快捷键只支持组合键，请重新设置！"
    Taken,          // "快捷键[%s]已经被占用，请使用其他快捷键！"
    Ignored,        // no main item, no position, or a text that is no shortcut: nothing changes
};

// The text of a key pressed with these modifiers: "Ctrl+5", "5" alone, empty for a key that
// gives no shortcut (keypad, function keys, the modifiers themselves).
QString HotkeyTextOf(int key, Qt::KeyboardModifiers modifiers);
// A shortcut as this editor writes it; empty for none.
QString HotkeyText(const QKeySequence& shortcut);
// The text back as a shortcut; empty for a text that is none.
QKeySequence HotkeyFromText(const QString& text);

class TMenuHotkeyEditor {
public:
    struct Row {
        QString caption;
        QString shortcut;
        int position; // in its menu, separators counted
    };

    TMenuHotkeyEditor(QToolBar* toolBar, QList<QAction*> actionList);

    // The captions of the tool bar's buttons, in order.
    QStringList MainItems() const;
    // The visible items of button mainIndex's menu, separators skipped.
    QList<Row> Items(int mainIndex) const;

    // Gives item itemName (at position positionText of button mainIndex's menu) the shortcut
    // of text, and every action of the action list with the same caption too; an empty text
    // removes it.
    THotkeyVerdict Update(int mainIndex, const QString& itemName, const QString& positionText, const QString& text);

private:
    QMenu* menuOf(int mainIndex) const;
    QList<QAction*> buttons() const;

    QToolBar* toolBar_;
    QList<QAction*> actionList_;
};
