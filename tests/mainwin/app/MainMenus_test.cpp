/*
 * Checks the main menu's table of entries against the actions built from it in a real QMainWindow.
 * An entry starts disabled and becomes usable when a handler is bound to its name.
 */
#include "MainMenus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(MainMenus, AnEntryIsEnabledOnlyOnceSomeoneAnswersItAndTheLastBindingWins) {
    QMainWindow window;
    TMainMenus menus(window);
    QAction* refresh = menus.Action(QStringLiteral("mnuFlash"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_TRUE(menus.Unbound().contains(QStringLiteral("mnuFlash")));

    int first = 0, second = 0;
    menus.Bind(QStringLiteral("mnuFlash"), [&] { ++first; });
    // Replaces the first handler instead of joining it, so one click can't run two.
    menus.Bind(QStringLiteral("mnuFlash"), [&] { ++second; });
    EXPECT_TRUE(refresh->isEnabled());
    refresh->trigger();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(menus.Unbound().contains(QStringLiteral("mnuFlash")));
    // An unknown name throws, so a mistyped entry fails at binding and not as a dead menu item.
    EXPECT_THROW(menus.Bind(QStringLiteral("noSuchItem"), [] {}), std::logic_error);
}

TEST(MainMenus, EveryEntrySitsInItsMenuAndItsShortcutBelongsToTheWindow) {
    QMainWindow window;
    TMainMenus menus(window);
    EXPECT_EQ(menus.ToolBar()->objectName(), QStringLiteral("tlbMenu"));
    // Equal counts show that no table entry was lost or built twice.
    EXPECT_EQ(menus.Actions().size(), qsizetype(MainMenu::Entries().size()));
    for (const TMenuEntry& entry : MainMenu::Entries()) {
        QAction* action = menus.Action(QString::fromLatin1(entry.Name));
        ASSERT_NE(action, nullptr) << entry.Name;
        EXPECT_TRUE(menus.Menu(entry.Group)->actions().contains(action)) << entry.Name;
        // The action has to be added to the window itself as well, since Qt ties a shortcut to the
        // widgets its action belongs to.
        EXPECT_TRUE(window.actions().contains(action)) << entry.Name;
    }
}
