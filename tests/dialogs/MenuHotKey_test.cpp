/*
 * Drives the menu shortcut editor in three layers: the functions that turn key presses into
 * shortcut texts, the editor object that checks and assigns them, and the dialog on top of both.
 * The fixture builds a tool bar with two drop-down menus, and the tests read results back from the
 * same QAction objects, since a granted shortcut lands on the menu item itself. Within a test the
 * steps build on each other: a shortcut granted early is what makes a later request count as
 * taken. The dialog test ends by firing the shortcut in the main window and reading it back from
 * the saved file.
 */
#include "dialogs/uMenuHotkeyEditor.h"
#include "dialogs/ufrmSetMenuHotKey.h"

#include "DialogTestSupport.h"
#include "TGridModel.h"
#include "TGridView.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uWidgetToolKit.h"
#include "foundation/uMenuHotkeyFile.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A click on data row row (from 1) of a list grid.
void clickGridRow(TGridView* view, int row) {
    // Grid rows count the header as row 0 while the model starts at the first data row, so grid
    // row 2 is model index 1.
    const QRect cell = view->visualRect(view->model()->index(row - 1, 0));
    // The click goes to the viewport because visualRect gives viewport coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

// Modifiers come out in the fixed order Shift, Ctrl, Alt, whatever order they are combined in.
// With Shift held, the 5 key arrives as Key_Percent and must still read as 5, giving
// "Shift+Ctrl+5". Keypad digits, function keys and a modifier on its own give an empty text.
TEST(MenuHotkeyText, KeysBecomeShortcutTextsOnlyForMainKeyboardDigitsAndLetters) {
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
    } cases[] = {
        {Qt::Key_5, Qt::ControlModifier, "Ctrl+5"},
        {Qt::Key_5, Qt::NoModifier, "5"},
        {Qt::Key_A, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+A"},
        {Qt::Key_Percent, Qt::ShiftModifier | Qt::ControlModifier, "Shift+Ctrl+5"},
        {Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, "Shift+Ctrl+Alt+Z"},
        {Qt::Key_B, Qt::ShiftModifier | Qt::AltModifier, "Shift+Alt+B"},
        {Qt::Key_5, Qt::ControlModifier | Qt::KeypadModifier, ""},
        {Qt::Key_F5, Qt::ControlModifier, ""},
        {Qt::Key_Control, Qt::ControlModifier, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HotkeyTextOf(c.key, c.modifiers), QString::fromUtf8(c.text)) << c.text;
    // Text to key and back must be lossless for a shifted digit; an unknown key name gives an
    // empty sequence.
    EXPECT_EQ(HotkeyText(HotkeyFromText("Shift+Ctrl+5")), "Shift+Ctrl+5");
    EXPECT_TRUE(HotkeyFromText("Ctrl+Nonsense").isEmpty());
}

// The main window's menu tool bar: buttons with drop-down menus, and the action list.
class MenuHotKeyTest : public ::testing::Test {
protected:
    // The trade menu holds an order item at position 0, a separator at 1, the cancel item at 2 and
    // a hidden item at 3. The separator and the hidden item make list index and menu position
    // differ, which the editor has to cope with.
    MenuHotKeyTest() {
        toolBar = window.addToolBar("menus");
        toolBar->setObjectName("tbMenu");
        trade = new QMenu(&window);
        order = trade->addAction("普通委托");
        trade->addSeparator();
        cancelAll = trade->addAction("全部撤单");
        hidden = trade->addAction("隐藏项");
        hidden->setVisible(false);
        auto* query = new QMenu(&window);
        funds = query->addAction("资金查询");
        funds->setShortcut(QKeySequence("Ctrl+Alt+1"));
        addButton("交易", trade);
        addButton("查询", query);
        // This action is not in a menu; it shares its caption with the first trade item, and that
        // caption is what links the two when a shortcut is assigned.
        orderAction = new QAction("普通委托", &window);
    }
    void addButton(const QString& caption, QMenu* menu) {
        auto* button = new QToolButton;
        button->setText(caption);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        // addWidget returns the action that wraps the button. The caption goes on that action as
        // well as on the button.
        toolBar->addWidget(button)->setText(caption);
    }

    QMainWindow window;
    QToolBar* toolBar;
    QMenu* trade;
    QAction* order;
    QAction* cancelAll;
    QAction* hidden;
    QAction* funds;
    QAction* orderAction;
    ScriptedPromptService prompts;
};

TEST_F(MenuHotKeyTest, ListsVisibleItemsAndGivesANewShortcutToTheItemAndItsAction) {
    TMenuHotkeyEditor editor(toolBar, {orderAction});
    EXPECT_EQ(editor.MainItems(), QStringList({"交易", "查询"}));
    const auto rows = editor.Items(0);
    // Two rows remain of four menu entries, as the separator and the hidden item are left out. The
    // second row still reports position 2, its place in the menu, not its list index 1.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].caption, "全部撤单");
    EXPECT_EQ(rows[1].position, 2);
    EXPECT_EQ(editor.Items(1)[0].shortcut, "Ctrl+Alt+1");

    // Arguments are menu index, item caption, position as text, and shortcut text. The calls below
    // depend on this grant of Ctrl+5.
    EXPECT_EQ(editor.Update(0, "普通委托", "0", "Ctrl+5"), THotkeyVerdict::Done);
    EXPECT_EQ(order->shortcut(), QKeySequence("Ctrl+5"));
    EXPECT_EQ(orderAction->shortcut(), QKeySequence("Ctrl+5"));
    EXPECT_EQ(editor.Update(0, "", "0", "Ctrl+6"), THotkeyVerdict::NoItemChosen);
    EXPECT_EQ(editor.Update(0, "普通委托", "0", "5"), THotkeyVerdict::NotCombination);
    // Ctrl+Alt+1 belongs to an item of the other menu, so the check for taken shortcuts spans both
    // menus.
    EXPECT_EQ(editor.Update(0, "全部撤单", "2", "Ctrl+Alt+1"), THotkeyVerdict::Taken);
    EXPECT_EQ(editor.Update(0, "普通委托", "0", "Ctrl+5"), THotkeyVerdict::Taken); // its own too
    // The position "x" is not a number, so the call changes nothing and reports Ignored.
    EXPECT_EQ(editor.Update(0, "普通委托", "x", "Ctrl+7"), THotkeyVerdict::Ignored);
    // An empty text passes the combination check that refused "5" and removes the shortcut.
    EXPECT_EQ(editor.Update(0, "普通委托", "0", ""), THotkeyVerdict::Done);
    EXPECT_TRUE(order->shortcut().isEmpty());
}

TEST_F(MenuHotKeyTest, DialogCapturesKeysRefusesTakenOnesAndTheNewShortcutTriggersItsItem) {
    TfrmSetMenuHotKey dialog(toolBar, {orderAction});
    dialog.show();
    auto* view = dialog.findChild<TGridView*>("AdvGridShortCut");
    TGridModel& grid = *view->Grid();
    auto* edit = dialog.findChild<QLineEdit*>("edtShortCut");
    auto* update = dialog.findChild<QPushButton*>("btnModify");
    // No row has been chosen yet, so the update is answered with a prompt.
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(prompts.prompts().value(0).text, "请首先选择菜单子项再进行编辑操作！");

    clickGridRow(view, 2);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("edtMenuName")->text(), "全部撤单");
    // The edit accepts a bare 5 and shows it; the refusal comes later, when the update button is
    // pressed.
    QTest::keyClick(edit, Qt::Key_5);
    EXPECT_EQ(edit->text(), "5");
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(prompts.prompts().last().text, "菜单快捷键只支持组合键，请重新设置！");
    QTest::keyClick(edit, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(prompts.prompts().last().text, "快捷键[Ctrl+Alt+1]已经被占用，请使用其他快捷键！");
    // A keypad digit has no shortcut text, so it wipes the Ctrl+Alt+1 left in the edit.
    QTest::keyClick(edit, Qt::Key_5, Qt::KeypadModifier | Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "");
    QTest::keyClick(edit, Qt::Key_5, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "Ctrl+5");
    QTest::mouseClick(update, Qt::LeftButton);
    // Cell takes column first, then row: this is the shortcut column of the second item.
    EXPECT_EQ(grid.Cell(1, 2), "Ctrl+5");
    EXPECT_EQ(cancelAll->shortcut(), QKeySequence("Ctrl+5"));
    qmtest::SaveScreenshot(dialog, "frmSetMenuHotKey");
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnExit"), Qt::LeftButton);

    // The shortcut works in the window and is written by the opener afterwards.
    window.show();
    window.activateWindow();
    // Window shortcuts fire only in an active window, so the key click has to wait for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy triggered(cancelAll, &QAction::triggered);
    window.addAction(cancelAll);
    QTest::keyClick(&window, Qt::Key_5, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1);
    QTemporaryDir account;
    // A failed save ends the test here, before the next line dereferences the result of reading
    // the file.
    ASSERT_TRUE(TWidgetToolKit::SaveMenuHotkeys(toolBar, account.filePath("menuhotkeycfg.xml")));
    EXPECT_EQ(FindMenuHotkeys(*ReadMenuHotkeyFile(account.filePath("menuhotkeycfg.xml")), "全部撤单"), "Ctrl+5");
}

TEST_F(MenuHotKeyTest, ModifierAloneClearsTheEditAndUpdateRemovesTheShortcut) {
    funds->setShortcut(QKeySequence("Ctrl+Alt+1"));
    TfrmSetMenuHotKey dialog(toolBar, {});
    dialog.show();
    // Row 1 is the second menu, whose single item already has Ctrl+Alt+1.
    dialog.findChild<QListWidget*>("lstMenuList")->setCurrentRow(1);
    auto* view = dialog.findChild<TGridView*>("AdvGridShortCut");
    clickGridRow(view, 1);
    auto* edit = dialog.findChild<QLineEdit*>("edtShortCut");
    EXPECT_EQ(edit->text(), "Ctrl+Alt+1");
    // Ctrl alone yields an empty text, so the edit is cleared, and updating with an empty edit
    // removes the shortcut from both the item and the grid.
    QTest::keyClick(edit, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "");
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnModify"), Qt::LeftButton);
    EXPECT_TRUE(funds->shortcut().isEmpty());
    EXPECT_EQ(view->Grid()->Cell(1, 1), "");
}

TEST_F(MenuHotKeyTest, EveryTextHasItsTranslationKey) {
    TfrmSetMenuHotKey dialog(toolBar, {});
    qmtest::expectFullyTranslatable(&dialog);
}

} // namespace
