// The quick-code editor and its entry window: keys taken one character upper-cased, keys and
// contents in use refused, contracts stored as the list spells them, changes and deletions
// written at once.

#include "dialogs/ufrmSetQuickCode.h"

#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "support/Screenshot.h"

#include <QLineEdit>
#include <QPushButton>
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The list, the write counter and the scripted prompts belong to the fixture. The windows work on
// the list through a pointer and call back into the counter, so a test checks the stored result
// directly and not just what the grid shows.
class QuickCodes : public ::testing::Test {
protected:
    TQuickCodeSetup setup(bool products = false) {
        TQuickCodeSetup s;
        s.Products = products;
        s.List = &list;
        // The second field is the contract code in its listed spelling, one in capitals and one in
        // small letters, so a lookup that ignores case can be told from one that changes the text.
        s.ContractLines = {QStringLiteral("F1,SR409,白糖409,10,1,1,1,0.07,1,0"),
                           QStringLiteral("F3,cu2409,铜2409,5,10,1,1,0.09,1,0")};
        // Counts saves instead of writing a file and reports success.
        s.Write = [this] {
            ++writes;
            return true;
        };
        return s;
    }
    // Fills the entry window and presses OK.
    static ScriptedDialogRunner::Step enter(const QString& key, const QString& content) {
        // Captures key and content by value, because the step runs later, when the window opens.
        // The key is typed so that the field's filter and upper-casing take part, and the field is
        // cleared first because it holds one character. The content is set directly.
        return [=](QDialog& d) {
            auto* k = d.findChild<QLineEdit*>("edtKey");
            k->clear();
            QTest::keyClicks(k, key);
            d.findChild<QLineEdit*>("edtContent")->setText(content);
            QTest::mouseClick(d.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        };
    }
    TQuickCodeList list;
    int writes = 0;
    ScriptedPromptService prompts;
    ScriptedDialogRunner runner;
};

// A small letter becomes a capital, a character that is neither letter nor digit is dropped, and
// of "5x" the first character stays.
TEST_F(QuickCodes, KeyFieldTakesOneCharacterUpperCased) {
    TfrmSetHotkey d(setup());
    auto* key = d.findChild<QLineEdit*>("edtKey");
    QTest::keyClicks(key, QStringLiteral("a"));
    EXPECT_EQ(key->text(), QStringLiteral("A"));
    key->clear();
    QTest::keyClicks(key, QStringLiteral("-"));
    EXPECT_EQ(key->text(), QString());
    QTest::keyClicks(key, QStringLiteral("5x"));
    EXPECT_EQ(key->text(), QStringLiteral("5"));
}

// The key is also the place in the list: digit 5 is index 5. CU2409 is found despite its capitals
// and stored as cu2409, the way the contract line spells it. Both later attempts are refused, one
// for its key and one for its contract, so the write count remains 1.
TEST_F(QuickCodes, AddStoresTheListedSpellingAndRefusesKeysInUse) {
    TfrmSetQuickCode form(setup());
    runner.expect(QStringLiteral("frmSetHotkey"), enter(QStringLiteral("5"), QStringLiteral("CU2409")));
    form.btnAddClick();
    EXPECT_EQ(list[5], QStringLiteral("cu2409"));
    EXPECT_EQ(writes, 1);
    TGridModel* grid = form.findChild<TGridView*>("AdvGridQuick")->Grid();
    // The header and one entry; keys without content get no row.
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->CellByName("Key", 1), QStringLiteral("5"));
    EXPECT_EQ(grid->CellByName("Content", 1), QStringLiteral("cu2409"));

    // Key 5 again: refused, the window stays open (the runner then closes it).
    runner.expect(QStringLiteral("frmSetHotkey"), enter(QStringLiteral("5"), QStringLiteral("SR409")));
    form.btnAddClick();
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].text, QStringLiteral("快捷键【5】已使用,请更改"));
    EXPECT_EQ(prompts.prompts()[0].caption, QStringLiteral("操作提示"));
    // The same contract under another key: refused.
    runner.expect(QStringLiteral("frmSetHotkey"), enter(QStringLiteral("6"), QStringLiteral("cu2409")));
    form.btnAddClick();
    ASSERT_EQ(prompts.prompts().size(), 2);
    EXPECT_EQ(prompts.prompts()[1].text, QStringLiteral("合约【cu2409】已存在！"));
    EXPECT_EQ(writes, 1);
}

// Letters continue after the digits, so A is index 10 and B is index 11. Confirming the same key
// and contract must not count as a duplicate of itself. Moving to B has to empty index 10 as well,
// or the contract would sit under two keys. Both confirmations write, even the one that changed
// nothing.
TEST_F(QuickCodes, ChangeKeepsItsKeyOrMovesTheEntry) {
    // Filled before the form is built, so that there is a row to change.
    list[10] = QStringLiteral("SR409");
    TfrmSetQuickCode form(setup());
    runner.expect(QStringLiteral("frmSetHotkey"), enter(QStringLiteral("A"), QStringLiteral("SR409")));
    form.btnModyClick();
    EXPECT_TRUE(prompts.prompts().isEmpty());
    EXPECT_EQ(list[10], QStringLiteral("SR409"));
    runner.expect(QStringLiteral("frmSetHotkey"), enter(QStringLiteral("B"), QStringLiteral("SR409")));
    form.btnModyClick();
    EXPECT_TRUE(list[10].isEmpty());
    EXPECT_EQ(list[11], QStringLiteral("SR409"));
    EXPECT_EQ(writes, 2);
}

// The same entry is tried twice: No leaves it in place, Yes empties it and its grid row. The
// single write at the end covers both tries, so refusing must not save.
TEST_F(QuickCodes, DeleteAsksAndWrites) {
    list[3] = QStringLiteral("a");
    TfrmSetQuickCode form(setup(true));
    prompts.answer(false);
    form.btnDelClick();
    EXPECT_EQ(list[3], QStringLiteral("a"));
    prompts.answer(true);
    form.btnDelClick();
    EXPECT_TRUE(list[3].isEmpty());
    EXPECT_EQ(form.findChild<TGridView*>("AdvGridQuick")->Grid()->CellByName("Key", 1), QString());
    EXPECT_EQ(prompts.prompts().back().text, QStringLiteral("确实要删除本条记录吗？"));
    EXPECT_EQ(writes, 1);
}

// One entry under a digit and one under a letter, so the picture shows both sorts of key. The
// entry window is built separately because its texts are not part of the form.
TEST_F(QuickCodes, ScreenshotAndTranslationKeys) {
    list[1] = QStringLiteral("SR409");
    list[12] = QStringLiteral("cu2409");
    TfrmSetQuickCode form(setup());
    form.show();
    qmtest::SaveScreenshot(form, QStringLiteral("quick-codes"));
    EXPECT_EQ(MissingTranslationKeys(&form, "SQuillmark").join(u'\n').toStdString(), "");
    EXPECT_EQ(UnnamedTextControls(&form), QStringList());
    TfrmSetHotkey entry(setup());
    EXPECT_EQ(MissingTranslationKeys(&entry, "SQuillmark").join(u'\n').toStdString(), "");
    EXPECT_EQ(UnnamedTextControls(&entry), QStringList());
}

} // namespace
