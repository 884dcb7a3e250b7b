// The soft keyboard: one shuffled layout per run, typing into the opener's edit within its
// limits, Caps Lock, Backspace and the toggle of the opener's button.
#include "foundation/ui/uSelfComponent.h"
#include "foundation/ui/uTranslateForm.h"
#include "login/ufrmKeyBoard.h"
#include "support/Screenshot.h"

#include <QSet>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Asks for each key by its component name in a fixed order, digits first, so two lists are equal
// only if the layout is the same.
QStringList faces(const TfrmKeyBoard& k) {
    QStringList out;
    for (int i = 0; i < 10; ++i)
        out << k.KeyText(QStringLiteral("btnNum%1").arg(i));
    for (char c : std::string("QWERTYUIOPASDFGHJKLZXCVBNM"))
        out << k.KeyText(QStringLiteral("btn") + QLatin1Char(c));
    return out;
}

// Finds the key by what it shows, because its name says nothing about its shuffled face. Case
// counts: letters are small until Caps Lock is on.
void press(TfrmKeyBoard& k, const QString& face) {
    for (auto* key : k.findChildren<QToolButton*>()) {
        if (key->text() == face) {
            QTest::mouseClick(key, Qt::LeftButton);
            return;
        }
    }
    FAIL() << "no key " << face.toStdString();
}

TEST(KeyBoardTest, EveryDigitAndLetterStandsOnExactlyOneKeyAndTheLayoutStaysForTheRun) {
    TPasswordEdit edit;
    edit.setMaxLength(8);
    TfrmKeyBoard::Toggle(&edit, QPoint(0, 0));
    TfrmKeyBoard& k = TfrmKeyBoard::Instance();
    const QStringList first = faces(k);
    // A set drops duplicates, so 36 entries for 10 digits and 26 letters mean that no character is
    // missing or doubled.
    EXPECT_EQ(QSet<QString>(first.begin(), first.end()).size(), 36);
    qmtest::SaveScreenshot(k, QStringLiteral("soft_keyboard"));
    TfrmKeyBoard::Toggle(&edit, QPoint(0, 0)); // the button closes it
    EXPECT_FALSE(k.isVisible());
    TfrmKeyBoard::Toggle(&edit, QPoint(0, 0));
    EXPECT_TRUE(k.isVisible());
    // Closing and opening again must not shuffle anew, and it is the same object all along.
    EXPECT_EQ(faces(TfrmKeyBoard::Instance()), first);
    EXPECT_EQ(&TfrmKeyBoard::Instance(), &k);
    // The keyboard is shared by all tests of the run; left open, the next Toggle would close it.
    TfrmKeyBoard::CloseIfShown();
}

TEST(KeyBoardTest, KeysTypeAtTheEndWithinTheEditsLimits) {
    TPasswordEdit edit;
    edit.setMaxLength(4);
    edit.setValue("ab");
    // With the caret at the front, insertion at the caret would have given something other than
    // "ab7q".
    edit.setCursePosition(0);
    TfrmKeyBoard::Toggle(&edit, QPoint(0, 0));
    TfrmKeyBoard& k = TfrmKeyBoard::Instance();
    press(k, "7");
    press(k, "q");
    EXPECT_EQ(edit.value(), "ab7q") << "typed at the end, wherever the caret stands";
    EXPECT_EQ(edit.text(), "****");
    // The value already has the four characters that setMaxLength allows, so this key changes
    // nothing.
    press(k, "1");
    EXPECT_EQ(edit.value(), "ab7q") << "the edit's maximum length holds";
    QTest::mouseClick(k.findChild<QToolButton*>("btnBackspace"), Qt::LeftButton);
    // One place is free again, which the capital Z takes below.
    EXPECT_EQ(edit.value(), "ab7");
    QTest::mouseClick(k.findChild<QToolButton*>("btnCapsLock"), Qt::LeftButton);
    EXPECT_TRUE(k.UpperCase());
    press(k, "Z");
    EXPECT_EQ(edit.value(), "ab7Z");
    QTest::mouseClick(k.findChild<QToolButton*>("btnCapsLock"), Qt::LeftButton);
    EXPECT_FALSE(k.UpperCase());

    edit.setValue("");
    // Backspace in an empty edit does nothing.
    QTest::mouseClick(k.findChild<QToolButton*>("btnBackspace"), Qt::LeftButton);
    EXPECT_EQ(edit.value(), "");
    edit.setDigitsOnly(true);
    // Caps Lock is off again by now, so the face to look for is the small x.
    press(k, "x");
    press(k, "5");
    EXPECT_EQ(edit.value(), "5") << "a digits-only edit takes no letters";
    // Enter only closes the keyboard; the value stays as typed.
    QTest::mouseClick(k.findChild<QToolButton*>("btnEnter"), Qt::LeftButton);
    EXPECT_FALSE(k.isVisible());
    EXPECT_EQ(edit.value(), "5");
}

TEST(KeyBoardTest, FormIsTranslatedExceptItsShuffledFaces) {
    TfrmKeyBoard& k = TfrmKeyBoard::Instance();
    QStringList missing;
    for (const QString& key : MissingTranslationKeys(&k, QStringLiteral("SQuillmark"))) {
        // The third part of the key, between the dots, is the component's name.
        const QString component = key.section('.', 2, 2);
        const QString face = k.KeyText(component);
        // A face of one character is a shuffled digit or letter and needs no translation; a key
        // with a longer caption is still reported.
        if (face.size() != 1)
            missing << key;
    }
    EXPECT_EQ(missing, QStringList());
}

} // namespace
