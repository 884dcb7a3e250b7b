#include "foundation/RandomSource.h"
#include "foundation/ui/uSelfComponent.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Lets the posted decoys arrive.
void drainDecoys(TPasswordEdit& edit) {
    for (int i = 0; i < 100 && edit.pendingDecoys() > 0; ++i)
        QTest::qWait(5);
}

TEST(PasswordEdit, TypedCharactersReachOnlyTheValue) {
    TPasswordEdit edit;
    edit.show();
    QTest::keyClicks(&edit, "12");
    drainDecoys(edit);
    EXPECT_EQ(edit.value(), "12");
    EXPECT_EQ(edit.text(), "**");
    EXPECT_EQ(edit.cursePosition(), 2);
    EXPECT_EQ(edit.pendingDecoys(), 0);
}

TEST(PasswordEdit, RealKeysBetweenDecoysAreNeitherSwallowedNorMixed) {
    random_source::reseedForTests(7);
    TPasswordEdit edit;
    edit.show();
    // All typed before any decoy is delivered; then decoys run, then more typing.
    QTest::keyClicks(&edit, "aB3");
    EXPECT_GE(edit.pendingDecoys(), 12);
    QTest::qWait(1);
    QTest::keyClicks(&edit, "x");
    drainDecoys(edit);
    EXPECT_EQ(edit.value(), "aB3x");
    EXPECT_EQ(edit.pendingDecoys(), 0);
}

TEST(PasswordEdit, FormerArrowCharactersAreOrdinary) {
    TPasswordEdit edit;
    edit.show();
    QTest::keyClicks(&edit, "%&'(");
    drainDecoys(edit);
    EXPECT_EQ(edit.value(), "%&'(");
    EXPECT_EQ(edit.cursePosition(), 4);
}

TEST(PasswordEdit, DigitsOnlyTakesSixDigits) {
    TPasswordEdit edit;
    edit.show();
    edit.setDigitsOnly(true);
    QTest::keyClicks(&edit, "123456");
    EXPECT_TRUE(edit.digitsOnly());
    QTest::keyClicks(&edit, "7"); // the seventh is refused and ends the mode
    EXPECT_FALSE(edit.digitsOnly());
    drainDecoys(edit);
    EXPECT_EQ(edit.value(), "123456");

    TPasswordEdit other;
    other.show();
    other.setDigitsOnly(true);
    QTest::keyClicks(&other, "1a");
    EXPECT_FALSE(other.digitsOnly());
    QTest::keyClicks(&other, "b");
    drainDecoys(other);
    EXPECT_EQ(other.value(), "1b");
}

TEST(PasswordEdit, OnlyPrintableKeysAreTaken) {
    TPasswordEdit edit;
    edit.show();
    QTest::keyClick(&edit, Qt::Key_Space);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(&edit, "~");
    EXPECT_EQ(edit.value(), "");
}

TEST(PasswordEdit, MaxLengthLimitsTheValue) {
    TPasswordEdit edit;
    edit.show();
    edit.setMaxLength(3);
    QTest::keyClicks(&edit, "abcd");
    drainDecoys(edit);
    EXPECT_EQ(edit.value(), "abc");
}

// Counts the key presses that reach it: the window that holds a password edit.
class KeyCountingParent : public QWidget {
public:
    int keyPresses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        ++keyPresses;
        event->accept();
    }
};

TEST(PasswordEdit, DecoysNeverReachTheWindowWhenTheEditIsDisabled) {
    // A disabled widget passes key presses to its parent: decoys still under way when the
    // dialog disabled its fields once arrived in the window as random letters and digits.
    KeyCountingParent window;
    auto* edit = new TPasswordEdit(&window);
    window.show();
    QTest::keyClicks(edit, "a");
    ASSERT_GT(edit->pendingDecoys(), 0);
    edit->setEnabled(false);
    drainDecoys(*edit);
    EXPECT_EQ(edit->pendingDecoys(), 0);
    EXPECT_EQ(window.keyPresses, 0);
    EXPECT_EQ(edit->value(), "a");
}

TEST(PasswordEdit, PasteOrInsertNeverShowsItsTextNorChangesTheMask) {
    // A paste, a middle-click paste of the selection or any insert into the line edit once put
    // its characters into the shown text, in clear, beside a Value that did not have them.
    TPasswordEdit edit;
    edit.show();
    QTest::keyClicks(&edit, "ab");
    drainDecoys(edit);
    QGuiApplication::clipboard()->setText("secret");
    edit.paste();
    EXPECT_EQ(edit.text(), "**");
    edit.insert("xyz");
    EXPECT_EQ(edit.text(), "**");
    edit.undo();
    EXPECT_EQ(edit.text(), "**");
    EXPECT_EQ(edit.value(), "ab");
    EXPECT_EQ(edit.cursePosition(), 2);
    edit.selectAll();
    edit.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "**");
    edit.setValue({});
    EXPECT_EQ(edit.text(), "");
}

TEST(PasswordEdit, CaretInsertAndDeleteBackward) {
    TPasswordEdit edit;
    edit.show();
    QTest::keyClicks(&edit, "ac");
    QTest::keyClick(&edit, Qt::Key_Left);
    QTest::keyClicks(&edit, "b");
    EXPECT_EQ(edit.value(), "abc");
    EXPECT_EQ(edit.cursePosition(), 2);
    EXPECT_EQ(edit.DeleteBackward(), 1); // before the caret
    EXPECT_EQ(edit.value(), "ac");
    edit.setCursePosition(2);
    EXPECT_EQ(edit.DeleteBackward(), 1); // at the end
    EXPECT_EQ(edit.value(), "a");
    edit.setValue("abcd");
    edit.setSelection(1, 2);
    QTest::keyClicks(&edit, "X"); // replaces the selection
    EXPECT_EQ(edit.value(), "aXd");
    edit.setSelection(0, 2);
    EXPECT_EQ(edit.DeleteBackward(), 0);
    EXPECT_EQ(edit.value(), "d");
    drainDecoys(edit);
}

// Backward delete asked for a selection before the caret's place: after select-all it removed
// the whole value, where the caret at the end removes the last character only.
TEST(PasswordEdit, DeleteBackwardAsksForTheCaretAtTheEndFirst) {
    struct Case {
        const char* name;
        std::function<void(TPasswordEdit&)> select;
        int caret;
        const char* value;
    } cases[] = {
        {"select-all", [](TPasswordEdit& e) { e.selectAll(); }, 3, "abc"},
        {"selection ending at the end", [](TPasswordEdit& e) { e.setSelection(1, 3); }, 3, "abc"},
        {"selection inside", [](TPasswordEdit& e) { e.setSelection(1, 2); }, 1, "ad"},
        {"selection made backwards from the end", [](TPasswordEdit& e) { e.setSelection(4, -2); }, 2, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPasswordEdit edit;
        edit.setValue("abcd");
        c.select(edit);
        EXPECT_EQ(edit.DeleteBackward(), c.caret);
        EXPECT_EQ(edit.value(), c.value);
    }
}

} // namespace
