/*
 * Checks the keyboard and menu helpers: moving the focus with Enter and arrows, sizing a combo
 * box's list, and storing menu shortcuts in a file. The navigation functions take the key by
 * reference and set it to 0 when the widget must not handle it any more, so the tests check the
 * focus and the key together. The shortcut tests save from one set of menus and load into another,
 * matching actions by their text.
 */
#include "foundation/ui/uWidgetToolKit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Three fields in focus order, which follows the order of their creation. The form owns them, so
// they are released with it.
struct ThreeFields {
    QWidget form;
    QLineEdit* first = new QLineEdit(&form);
    QComboBox* combo = new QComboBox(&form);
    QLineEdit* last = new QLineEdit(&form);
    ThreeFields() {
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(first);
        layout->addWidget(combo);
        layout->addWidget(last);
        combo->addItems({"a", "b"});
        form.show();
        // Focus is only given inside the active window; without this focusWidget() would not
        // report the field.
        QApplication::setActiveWindow(&form);
    }
};

TEST(Navigate, EnterAndArrowsMoveTheFocus) {
    struct Case {
        const char* name;
        int start; // 0 first, 1 combo, 2 last
        int key;
        Qt::KeyboardModifiers mods;
        int expectedFocus;
        // 0 means that the key was consumed; any other value is still to be handled by the widget.
        int expectedKey;
    };
    // Up on the first field has nowhere to go, so the focus stays and the key is cleared. On a
    // closed combo box the arrows move on and are cleared, since they would otherwise change its
    // current item too. For Enter on the combo box it is the key that stays; the focus moves to
    // the last field. Shift or Alt switches the navigation off.
    const Case cases[] = {
        {"enter on edit", 0, Qt::Key_Return, Qt::NoModifier, 1, Qt::Key_Return},
        {"down on edit", 0, Qt::Key_Down, Qt::NoModifier, 1, Qt::Key_Down},
        {"up on first only clears", 0, Qt::Key_Up, Qt::NoModifier, 0, 0},
        {"up on last", 2, Qt::Key_Up, Qt::NoModifier, 1, Qt::Key_Up},
        {"down on closed combo clears", 1, Qt::Key_Down, Qt::NoModifier, 2, 0},
        {"up on closed combo clears", 1, Qt::Key_Up, Qt::NoModifier, 0, 0},
        {"enter on combo stays", 1, Qt::Key_Enter, Qt::NoModifier, 2, Qt::Key_Enter},
        {"shift held", 0, Qt::Key_Down, Qt::ShiftModifier, 0, Qt::Key_Down},
        {"alt held", 2, Qt::Key_Up, Qt::AltModifier, 2, Qt::Key_Up},
        {"other key", 0, Qt::Key_A, Qt::NoModifier, 0, Qt::Key_A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreeFields f;
        QWidget* widgets[] = {f.first, f.combo, f.last};
        widgets[c.start]->setFocus();
        // A copy, because the call may overwrite the key while the table row has to keep its
        // value.
        int key = c.key;
        TWidgetToolKit::NavigateUpDown(widgets[c.start], key, c.mods);
        EXPECT_EQ(QApplication::focusWidget(), widgets[c.expectedFocus]);
        EXPECT_EQ(key, c.expectedKey);
    }
}

TEST(Navigate, LeftRightUseTheHorizontalArrows) {
    ThreeFields f;
    f.first->setFocus();
    int key = Qt::Key_Right;
    TWidgetToolKit::NavigateLeftRight(f.first, key, Qt::NoModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.combo);
    EXPECT_EQ(key, Qt::Key_Right);
    key = Qt::Key_Left;
    TWidgetToolKit::NavigateLeftRight(f.combo, key, Qt::NoModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.first);
    EXPECT_EQ(key, 0); // a closed combo box clears its arrow
}

TEST(Navigate, OpenComboKeepsItsKeys) {
    ThreeFields f;
    f.combo->setFocus();
    f.combo->showPopup();
    int key = Qt::Key_Down;
    TWidgetToolKit::NavigateUpDown(f.combo, key, Qt::NoModifier);
    // While the list is open the arrows belong to it, so the key must arrive unchanged and the
    // list must stay open.
    EXPECT_EQ(key, Qt::Key_Down);
    EXPECT_TRUE(f.combo->view()->isVisible());
    f.combo->hidePopup();
}

TEST(ComboWidth, GrowsToTheWidestItem) {
    QComboBox combo;
    combo.resize(60, 20);
    combo.addItem("x");
    // The item is narrower than the box, so the box's own width of 60 is the lower limit.
    EXPECT_EQ(TWidgetToolKit::FitComboDropDownWidth(&combo), 60);
    const QString wide(40, 'W');
    combo.addItem(wide);
    // Measured at run time, because the width of the text depends on the font in use.
    const int itemWidth = QFontMetrics(combo.font()).horizontalAdvance(wide);
    EXPECT_EQ(TWidgetToolKit::FitComboDropDownWidth(&combo), itemWidth + 8);
    combo.setMaxVisibleItems(1);
    combo.addItem("y"); // 3 items > 1 + 1: the list scrolls
    // The allowance grows from 8 to 25, which leaves 17 more pixels beside the text once the list
    // scrolls.
    EXPECT_EQ(TWidgetToolKit::FitComboDropDownWidth(&combo), itemWidth + 25);
    EXPECT_EQ(combo.view()->minimumWidth(), itemWidth + 25);
}

// A toolbar whose buttons carry two menus, plus one action outside the menus that has the same
// text as an entry of the first menu. The separator between the two entries has no text to store.
struct MenuBar {
    QToolBar bar;
    QMenu trade{"交易"};
    QMenu view{"查看"};
    QAction* buy;
    QAction* sell;
    QAction* refresh;
    QAction* buyAction = new QAction("买入", &bar);
    MenuBar() {
        buy = trade.addAction("买入");
        trade.addSeparator();
        sell = trade.addAction("卖出");
        refresh = view.addAction("刷新");
        // The buttons link the menus to the toolbar, which is all that the save function is given.
        for (QMenu* m : {&trade, &view}) {
            auto* button = new QToolButton(&bar);
            button->setText(m->title());
            button->setMenu(m);
            bar.addWidget(button);
        }
    }
};

TEST(MenuHotkeys, SaveLoadAndClear) {
    QTemporaryDir dir;
    const QString path = dir.filePath("menuhotkeycfg.xml");
    {
        // This instance is gone before the load, so the shortcuts found afterwards can only come
        // from the file.
        MenuBar m;
        m.buy->setShortcut(QKeySequence("Ctrl+B"));
        m.refresh->setShortcut(QKeySequence(Qt::Key_F5));
        ASSERT_TRUE(TWidgetToolKit::SaveMenuHotkeys(&m.bar, path));
    }
    MenuBar m;
    m.sell->setShortcut(QKeySequence("Ctrl+S")); // absent from the file: removed on load
    TWidgetToolKit::LoadMenuHotkeys(&m.bar, {m.buyAction}, path);
    EXPECT_EQ(m.buy->shortcut(), QKeySequence("Ctrl+B"));
    // The separate action gets its shortcut through the shared text 买入, although it was not part
    // of what was saved.
    EXPECT_EQ(m.buyAction->shortcut(), QKeySequence("Ctrl+B"));
    EXPECT_EQ(m.refresh->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_TRUE(m.sell->shortcut().isEmpty());

    TWidgetToolKit::ClearMenuHotkeys(&m.bar, {m.buyAction});
    EXPECT_TRUE(m.buy->shortcut().isEmpty());
    EXPECT_TRUE(m.refresh->shortcut().isEmpty());
    EXPECT_TRUE(m.buyAction->shortcut().isEmpty());
}

TEST(MenuHotkeys, FileWithAnotherRootOrNoFileChangesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("menuhotkeycfg.xml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Well-formed XML with entries of a familiar shape, so only the name of the root element can
    // make the load reject it.
    file.write("<?xml version=\"1.0\"?><Other><enum menuname=\"x\" hotkeys=\"F1\"/></Other>");
    // Closing writes the buffered text to disk before the load opens the same path.
    file.close();
    for (const QString& p : {path, dir.filePath("missing.xml")}) {
        MenuBar m;
        m.buy->setShortcut(QKeySequence("Ctrl+B"));
        TWidgetToolKit::LoadMenuHotkeys(&m.bar, {m.buyAction}, p);
        // Unlike a valid file, which removes shortcuts it does not list, a rejected or absent one
        // must leave the existing shortcut in place.
        EXPECT_EQ(m.buy->shortcut(), QKeySequence("Ctrl+B"));
        EXPECT_TRUE(m.buyAction->shortcut().isEmpty());
    }
}

} // namespace
