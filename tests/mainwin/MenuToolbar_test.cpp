/*
 * Checks the menu table, the toolbar menus built from it, the items that keep the window on top,
 * and the size calculations behind the view switches. The toolbar test turns the entries into
 * menus group by group and hands them to Build, which returns the actions that the window must
 * also own. The view switch tests mostly compare plain numbers and need no window.
 */
#include "mainwin/MenuToolbar.h"
#include "mainwin/ViewSwitches.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QSet>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(MenuToolbar, EntriesHaveUniqueNamesAndTheShortcutsTheTradersKnow) {
    QSet<QString> names;
    QSet<QString> shortcuts;
    for (const TMenuEntry& e : MainMenu::Entries()) {
        EXPECT_FALSE(names.contains(e.Name)) << e.Name;
        names.insert(e.Name);
        // Entries without a shortcut hold an empty text and are skipped, since several of them
        // would otherwise count as duplicates.
        if (*e.Shortcut) {
            EXPECT_FALSE(shortcuts.contains(e.Shortcut)) << e.Shortcut;
            shortcuts.insert(e.Shortcut);
        }
    }
    ASSERT_NE(MainMenu::Find("mnuFlash"), nullptr);
    EXPECT_STREQ(MainMenu::Find("mnuFlash")->Shortcut, "F5");
    EXPECT_STREQ(MainMenu::Find("mnuEntrust8")->Shortcut, "Esc");
    EXPECT_EQ(MainMenu::Find("nothing"), nullptr);
}

TEST(MenuToolbar, MenusDropDownFromTheToolbarAndTheirShortcutsBelongToTheWindow) {
    QMainWindow window;
    auto* toolBar = new QToolBar(&window);
    toolBar->setObjectName("tlbMenu");
    window.addToolBar(toolBar);
    QList<QMenu*> menus;
    // The position in this list matters below: menus[2] is the query menu.
    const QList<QPair<TMenuGroup, QString>> groups = {
        {TMenuGroup::System, QStringLiteral("系统")}, {TMenuGroup::Trade, QStringLiteral("交易")},
        {TMenuGroup::Query, QStringLiteral("查询")},  {TMenuGroup::Quote, QStringLiteral("行情")},
        {TMenuGroup::View, QStringLiteral("视图")},   {TMenuGroup::Help, QStringLiteral("帮助")}};
    for (const auto& [group, title] : groups) {
        auto* menu = new QMenu(title, &window);
        menu->setObjectName(QStringLiteral("mnuGroup%1").arg(int(group)));
        for (const TMenuEntry& e : MainMenu::Entries())
            if (e.Group == group)
                TMenuToolbar::AddEntry(menu, e);
        menus << menu;
    }
    const QList<QAction*> actions = TMenuToolbar::Build(&window, toolBar, menus);
    // The counts agree only if every entry's group is among the six above; an entry of another
    // group would be added to no menu.
    EXPECT_EQ(actions.size(), int(MainMenu::Entries().size()));
    // At least one button for each menu is expected, not an exact number, because a QToolBar also
    // has a tool button of its own for items that do not fit.
    EXPECT_EQ(window.findChildren<QToolButton*>().size() >= menus.size(), true);
    QAction* f5 = window.findChild<QAction*>("mnuFlash");
    ASSERT_NE(f5, nullptr);
    // The action must belong to the window itself for its shortcut to work while the menu is
    // closed.
    EXPECT_TRUE(window.actions().contains(f5));
    EXPECT_EQ(f5->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(f5->text(), QStringLiteral("刷新"));
    EXPECT_TRUE(window.findChild<QAction*>("NShowPrice")->isCheckable());

    window.resize(420, 200);
    window.show();
    // Opens the third menu about where its button is, counting 55 pixels for each button: x is 110
    // and y is 22.
    menus[2]->popup(toolBar->mapToGlobal(QPoint(2 * 55, 22)));
    qmtest::SaveScreenshot(*menus[2], "mainwin_toolbar_query_menu");
    menus[2]->hide();
}

TEST(MenuToolbar, AlwaysOnTopIsTheSameInAllThreeItems) {
    QList<bool> applied;
    TAlwaysOnTop onTop([&](bool state) { applied << state; });
    QAction a("总在最前"), b("总在最前"), c("总在最前");
    for (QAction* item : {&a, &b, &c})
        onTop.AddItem(item);
    // Triggering one item must carry its new mark to the other two, whichever item was used.
    b.trigger();
    EXPECT_TRUE(onTop.State());
    for (QAction* item : {&a, &b, &c})
        EXPECT_TRUE(item->isChecked());
    c.trigger();
    EXPECT_FALSE(onTop.State());
    for (QAction* item : {&a, &b, &c})
        EXPECT_FALSE(item->isChecked());
    onTop.Toggle(); // without a sender: the main-menu item's mark decides
    EXPECT_TRUE(a.isChecked() && b.isChecked() && c.isChecked());
    // There is one entry for each of the three changes, so copying the mark to the other items
    // does not apply the state again.
    EXPECT_EQ(applied, QList<bool>({true, false, true}));
}

TEST(ViewSwitches, PricePanelHeightsAndWindowSize) {
    using ViewSwitches::TogglePrice;
    auto hidden = TogglePrice(false, 260, 900, 1080);
    // Hiding the panel takes its height off the window: 900 - 260 = 640.
    EXPECT_EQ(hidden.WindowHeight, 640);
    auto shown = TogglePrice(true, 0, 640, 1080); // after a restart with PriceH 0
    // A stored height of 0 is replaced by 220, so the window grows from 640 to 860.
    EXPECT_EQ(shown.PanelHeight, 220);
    EXPECT_EQ(shown.WindowHeight, 860);
    auto full = TogglePrice(true, 260, 900, 1080); // would pass the screen: the window stays
    // Here 900 + 260 = 1160 would exceed the screen's 1080.
    EXPECT_EQ(full.WindowHeight, 900);
    EXPECT_EQ(ViewSwitches::BarHeight(true), 24);
    EXPECT_EQ(ViewSwitches::BarHeight(false), 0);
    // The bar is made of rows 27 high: showing the toolbar takes it from 27 to 54, and hiding it
    // takes it back to 27.
    EXPECT_EQ(ViewSwitches::CoolBarHeightAfterToolbar(true, 27, 27), 54);
    EXPECT_EQ(ViewSwitches::CoolBarHeightAfterToolbar(false, 0, 54), 27);
    EXPECT_EQ(ViewSwitches::CoolBarHeightAfterToolbar(true, 0, 27), 27);
    // The height changes in whole rows: a pointer at 26 is still in the first, and 27 starts the
    // second.
    EXPECT_EQ(ViewSwitches::CoolBarHeightForPointer(26), 27);
    EXPECT_EQ(ViewSwitches::CoolBarHeightForPointer(27), 54);
}

TEST(ViewSwitches, EnglishOnlyWithItsLibraryAndItsWidths) {
    QTemporaryDir dir;
    EXPECT_FALSE(ViewSwitches::LanguageAvailable(dir.path(), 1033));
    ASSERT_TRUE(QDir(dir.path()).mkdir("locales"));
    QFile lib(dir.filePath("locales/Idiomat1033.so"));
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    // An empty file is enough, so the check depends on the library being there and not on its
    // contents.
    lib.close();
    EXPECT_TRUE(ViewSwitches::LanguageAvailable(dir.path(), 1033));
    // The language number is part of the file name, so the library for 1033 does not make 2052
    // available.
    EXPECT_FALSE(ViewSwitches::LanguageAvailable(dir.path(), 2052));
    EXPECT_EQ(ViewSwitches::EnglishLayout(true).size(), 6u);
    EXPECT_EQ(ViewSwitches::EnglishLayout(false).size(), 5u);
    EXPECT_EQ(ViewSwitches::EnglishLayout(false)[3].Width, 143);
}

} // namespace
