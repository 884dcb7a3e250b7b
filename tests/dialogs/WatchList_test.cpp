/*
 * Drives the watch list at two levels: TWatchList through its fill and move calls, then the
 * buttons and lists of TfrmSelfPriceSelect. Contracts come from the passed list or, for
 * combinations, from one file per exchange in the account folder. Chosen entries carry their
 * exchange as a last field, and the order on the right is the order in the saved file. The dialog
 * saves on OK and leaves the file alone on Cancel.
 */
#include "dialogs/uWatchList.h"
#include "dialogs/ufrmSelfPriceSelect.h"

#include "DialogTestSupport.h"
#include "foundation/ui/PromptService.h"
#include "support/Screenshot.h"

#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Exchange, code and name lead each line; the left list shows them as code|name. SR405 stands
// before CF405, so source order and sorted order differ.
const QStringList kContracts{
    "F1,SR405,白糖405,10,1,1,1000,0.1,1,0",  "F1,CF405,棉花405,5,5,1,1000,0.1,1,0",
    "F2,m2405,豆粕2405,10,1,1,1000,0.1,1,0", "F3,rb2405,螺纹钢2405,10,1,1,1000,0.1,1,0",
    "F3,cu2406,铜2406,5,10,1,1000,0.1,1,0",
};

class WatchListTest : public ::testing::Test {
protected:
    QTemporaryDir account;
};

TEST_F(WatchListTest, ContractsOnTheRightAreNotOfferedAndKeepTheirExchange) {
    qmtest::writeGbkLines(account.filePath("SelectPriceCode.ini"), {"rb2405|螺纹钢2405|F3"});
    TWatchList list(TWatchListMode::Contracts, account.path(), kContracts);
    // Load comes first, as the entries already chosen are what FillAvailable leaves out: of the
    // two F3 contracts just cu2406 remains.
    list.Load();
    list.FillAvailable(3);
    EXPECT_EQ(list.Available(), QStringList({"cu2406|铜2406"}));
    list.FillAvailable(1);
    EXPECT_EQ(list.Available(), QStringList({"SR405|白糖405", "CF405|棉花405"})); // source order
    EXPECT_EQ(list.MoveRight(1), TWatchListVerdict::Done);
    EXPECT_EQ(list.MoveRight(-1), TWatchListVerdict::NothingSelected);
    EXPECT_EQ(list.Selection(), QStringList({"rb2405|螺纹钢2405|F3", "CF405|棉花405|F1"}));
    list.MoveAllRight();
    list.MoveAllRight(); // nothing left: no change
    EXPECT_EQ(list.Selection().size(), 3);
    EXPECT_TRUE(list.Available().isEmpty());

    EXPECT_EQ(list.MoveLeft(0), TWatchListVerdict::Done); // rb2405 goes back, but F1 is offered
    EXPECT_TRUE(list.Available().isEmpty());
    // rb2405 belongs to F3 and left the selection above, so the two F1 entries are what comes back
    // to the list.
    list.MoveAllLeft();
    EXPECT_EQ(list.Available(), QStringList({"CF405|棉花405", "SR405|白糖405"})); // sorted from now on
}

TEST_F(WatchListTest, UpAndDownMoveWithinTheEnds) {
    TWatchList list(TWatchListMode::Contracts, account.path(), kContracts);
    list.FillAvailable(1);
    list.MoveAllRight();
    // Without Load the selection starts empty, so it now holds SR405 at 0 and CF405 at 1. Moving
    // row 0 down swaps them.
    EXPECT_EQ(list.MoveUp(-1), TWatchListVerdict::NoRecordChosen);
    EXPECT_EQ(list.MoveUp(0), TWatchListVerdict::AlreadyFirst);
    EXPECT_EQ(list.MoveDown(1), TWatchListVerdict::AlreadyLast);
    EXPECT_EQ(list.MoveDown(0), TWatchListVerdict::Done);
    EXPECT_EQ(list.SelectedTexts(), QStringList({"CF405|棉花405", "SR405|白糖405"}));
}

TEST_F(WatchListTest, MissingCombinationFileIsAskedOnceAndOfferedWhenTheAnswerFillsIt) {
    QList<int> asked;
    TWatchList list(TWatchListMode::Combinations, account.path());
    // The request is set before FillAvailable, which calls it with the exchange number when the
    // file is missing and leaves an empty file behind. That file marks the question as asked.
    list.SetCombinationRequest([&](int exchange) { asked << exchange; });
    list.FillAvailable(2);
    EXPECT_EQ(asked, QList<int>({2}));
    EXPECT_TRUE(QFileInfo::exists(account.filePath("F2AC.dat")));
    list.FillAvailable(2); // created empty: asked no more
    EXPECT_EQ(asked, QList<int>({2}));
    // Plays the arriving answer. RefreshAvailable reads the file again for the exchange last
    // filled; the text from the bar on is dropped, and F2 is added on moving right.
    qmtest::writeGbkLines(account.filePath("F2AC.dat"), {"SP m2405&m2409|x", "SPC a2405&m2405"});
    list.RefreshAvailable();
    EXPECT_EQ(list.Available(), QStringList({"SP m2405&m2409", "SPC a2405&m2405"}));
    list.MoveRight(0);
    EXPECT_EQ(list.Selection(), QStringList({"SP m2405&m2409|F2"}));
}

class WatchListDialogTest : public WatchListTest {
protected:
    void click(QDialog& d, const char* name) { QTest::mouseClick(d.findChild<QPushButton*>(name), Qt::LeftButton); }
    ScriptedPromptService prompts;
};

TEST_F(WatchListDialogTest, OkWritesPlainGbkLinesWithCrLfInTheUsersOrder) {
    TfrmSelfPriceSelect dialog(TWatchListMode::Contracts, account.path(), kContracts);
    dialog.show();
    auto* all = dialog.findChild<QListWidget*>("lstAll");
    auto* selected = dialog.findChild<QListWidget*>("lstSelect");
    EXPECT_EQ(dialog.windowTitle(), "自选行情设置");
    click(dialog, "btnToRight");
    EXPECT_EQ(prompts.prompts().value(0).text, "请选择合约！");
    all->setCurrentRow(1);
    click(dialog, "btnToRight");
    // Index 2 is F3, the box counting from 0 and FillAvailable from 1. The right side becomes
    // CF405, rb2405, cu2406; two moves up bring cu2406 from row 2 to row 0, and the third is
    // refused.
    dialog.findChild<QComboBox*>("cbbExch")->setCurrentIndex(2);
    EXPECT_EQ(all->count(), 2);
    click(dialog, "btnAllToRight");
    EXPECT_EQ(all->count(), 0);
    selected->setCurrentRow(2);
    click(dialog, "btnUPMove");
    EXPECT_EQ(selected->currentRow(), 1);
    click(dialog, "btnUPMove");
    click(dialog, "btnUPMove");
    EXPECT_EQ(prompts.prompts().last().text, "该条记录已经是第一条记录！");
    qmtest::SaveScreenshot(dialog, "frmSelfPriceSelect");
    click(dialog, "btnOK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(qmtest::readBytes(account.filePath("SelectPriceCode.ini")),
              gbk::encode("cu2406|铜2406|F3\r\nCF405|棉花405|F1\r\nrb2405|螺纹钢2405|F3\r\n"));
    EXPECT_EQ(TWatchList::ReadList(account.path(), TWatchListMode::Contracts).size(), 3);
}

TEST_F(WatchListDialogTest, CancelSavesNothingAndAnEmptySelectionWritesAnEmptyFile) {
    qmtest::writeGbkLines(account.filePath("SelectPriceCode.ini"), {"rb2405|螺纹钢2405|F3"});
    {
        // The inner block destroys the cancelled dialog before a new one is built on the same
        // file.
        TfrmSelfPriceSelect dialog(TWatchListMode::Contracts, account.path(), kContracts);
        dialog.show();
        click(dialog, "btnAllToLeft");
        click(dialog, "btnCancel");
    }
    EXPECT_EQ(qmtest::readGbk(account.filePath("SelectPriceCode.ini")), "rb2405|螺纹钢2405|F3\r\n");
    TfrmSelfPriceSelect dialog(TWatchListMode::Contracts, account.path(), kContracts);
    dialog.show();
    click(dialog, "btnAllToLeft");
    click(dialog, "btnOK");
    EXPECT_EQ(qmtest::readBytes(account.filePath("SelectPriceCode.ini")), QByteArray());
}

TEST_F(WatchListDialogTest, CombinationEditorAsksTheServerAndRefreshesWhenTheCodesArrive) {
    QList<int> asked;
    TfrmSelfPriceSelect dialog(TWatchListMode::Combinations, account.path());
    // Set before show(), which fills the list for exchange 1 and finds no F1AC.dat.
    dialog.SetCombinationRequest([&](int exchange) { asked << exchange; });
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "自选组合行情设置");
    EXPECT_EQ(asked, QList<int>({1}));
    qmtest::writeGbkLines(account.filePath("F1AC.dat"), {"SPD SR405&SR409"});
    dialog.RefreshAvailableContracts();
    auto* all = dialog.findChild<QListWidget*>("lstAll");
    ASSERT_EQ(all->count(), 1);
    all->setCurrentRow(0);
    emit all->itemDoubleClicked(all->item(0)); // a double click moves it as "右移->" does
    qmtest::SaveScreenshot(dialog, "frmSelfPriceSelect_combinations");
    click(dialog, "btnOK");
    // Combinations have their own selection file, so saving them leaves the contract list alone.
    EXPECT_EQ(qmtest::readGbk(account.filePath("SelectArbiPriceCode.ini")), "SPD SR405&SR409|F1\r\n");
}

TEST_F(WatchListDialogTest, EveryTextHasItsTranslationKey) {
    TfrmSelfPriceSelect dialog(TWatchListMode::Contracts, account.path());
    qmtest::expectFullyTranslatable(&dialog);
}

} // namespace
