// The grid style editor on the real grid models: what OK writes is the look the grid gets
// back from its style file, also on a fresh grid after a restart.

#include "dialogs/ufrmGridStyleConfig.h"

#include "DialogTestSupport.h"
#include "TGridModel.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uColorText.h"
#include "mainwin/UserPreferences.h"
#include "mainwin/uGridStyleFile.h"
#include "mainwin/uRCCommnGrid.h"
#include "platform/IniFile.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Works on real grid models with a temporary account folder for the style files and preferences.
// The editor's font and colour choosers are answered by the scripted runner, and the tests judge
// the outcome by the written files and by the look of grids loaded from them.
class GridStyleEditor : public ::testing::Test {
protected:
    // The opener: the grid's look into its file first, the editor made on it.
    std::unique_ptr<TfrmGridStyleConfig> open(TGridModel& grid, bool english = false) {
        TGridStyleFile::WriteGridStyle(grid, account.path());
        auto dialog = std::make_unique<TfrmGridStyleConfig>(TGridStyleFile::StylePath(account.path(), grid.Name()));
        dialog->SetStyledGrid(grid, english);
        // Column 0 stands for the whole grid in the sample; the two background colours come from
        // the grid itself.
        const TGridColumn& first = grid.Column(0);
        dialog->SetDemoStyle(first.HeaderFont, first.HeaderFontColor, grid.FixedColor, first.Font, first.FontColor,
                             grid.Color);
        TfrmGridStyleConfig::StatusColors colors;
        for (int i = 0; i < TfrmGridStyleConfig::kStatusCount; ++i)
            colors[std::size_t(i)] = colortext::toQColor(colortext::TColor(DefaultStatusColour(i)));
        dialog->SetStatusColors(colors);
        // Starting values for both price switches. The price grid's test sets the opposite ones to
        // see that the boxes follow.
        dialog->SetPriceSwitches(true, false);
        return dialog;
    }
    // Finds a column by the header the user sees, not by its internal name. Gives null for a
    // column the editor leaves out, so callers that are unsure have to check.
    QListWidgetItem* entry(TfrmGridStyleConfig& d, const QString& text) {
        auto* list = d.findChild<QListWidget*>("chklstFiledSelect");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == text)
                return list->item(i);
        return nullptr;
    }
    QStringList entries(TfrmGridStyleConfig& d) {
        auto* list = d.findChild<QListWidget*>("chklstFiledSelect");
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    void click(TfrmGridStyleConfig& d, const char* name) {
        QTest::mouseClick(d.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    // Has to be called before the click that opens the chooser, as the answer is scripted in
    // advance. The cast relies on "dlgColor" naming a QColorDialog.
    void chooseColor(const QColor& color) {
        dialogs.expect("dlgColor", [color](QDialog& d) {
            static_cast<QColorDialog&>(d).setCurrentColor(color);
            d.accept();
        });
    }

    QTemporaryDir account;
    QTemporaryDir program;
    ScriptedDialogRunner dialogs;
    ScriptedPromptService prompts;
};

// Follows a look through the whole round: edit, OK, load into the same grid, then load into a new
// one. Both grids must end up alike, which shows that the style lives in the file and not in the
// model that was edited.
TEST_F(GridStyleEditor, StyleSurvivesARestart) {
    TGridModel grid("AdvGridEntrust");
    ASSERT_TRUE(TRCCommnGrid::SetUpGrid(grid));
    TGridStyleFile::LoadGridStyle(grid, account.path(), {});
    auto dialog = open(grid);
    dialog->show();

    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSize(12);
    chosen.setBold(true);
    // btnFont opens two choosers in a row, the font and then the text colour, so both answers are
    // queued before its click.
    dialogs.expect("dlgFont", [chosen](QDialog& d) {
        static_cast<QFontDialog&>(d).setCurrentFont(chosen);
        d.accept();
    });
    chooseColor(QColor(0x80, 0, 0)); // the body's text colour after the font
    click(*dialog, "btnFont");
    // btn2 sets the background of the body and btn1 that of the fixed cells, as the checks on
    // Color and FixedColor at the end show.
    chooseColor(QColor(0xFF, 0xFF, 0xE0));
    click(*dialog, "btn2");
    chooseColor(QColor(0, 0, 0x80));
    click(*dialog, "btn1");
    // Unchecking an entry hides its column, which is stored as width 0.
    entry(*dialog, "委托号")->setCheckState(Qt::Unchecked);

    // The state colours show for the Status column only.
    auto* list = dialog->findChild<QListWidget*>("chklstFiledSelect");
    auto* states = dialog->findChild<QComboBox*>("CbbEntrustStatusColor");
    list->setCurrentItem(entry(*dialog, "合约"));
    EXPECT_FALSE(states->isVisible());
    list->setCurrentItem(entry(*dialog, "状态"));
    ASSERT_TRUE(states->isVisible());
    ASSERT_EQ(states->count(), 17);
    EXPECT_EQ(states->itemText(9), "已成");
    // The sample takes the text of the chosen state, and clicking it changes the colour of that
    // state alone: entry 3 becomes blue, while entry 9 must keep its default.
    states->setCurrentIndex(3);
    EXPECT_EQ(dialog->findChild<QLabel*>("pnlDemoStatus")->text(), "已报");
    chooseColor(QColor(0, 0, 0xFF));
    QTest::mouseClick(dialog->findChild<QLabel*>("pnlDemoStatus"), Qt::LeftButton);
    qmtest::SaveScreenshot(*dialog, QStringLiteral("grid-style-editor"));
    click(*dialog, "btnOK");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // A chooser that did not open would leave its answer pending, so this shows that every click
    // above reached its dialog.
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(dialog->findChild<QCheckBox*>("chkUseHQGrid")->isVisible());

    // The opener applies the file again and keeps the state colours in the preferences.
    TGridStyleFile::LoadGridStyle(grid, account.path(), {});
    const TPreferencesFile prefs(account.path(), program.path());
    for (int i = 0; i < TfrmGridStyleConfig::kStatusCount; ++i)
        prefs.WriteOptionInteger("EntrustStatusColor", StatusColourKey(i),
                                 colortext::fromQColor(dialog->ChosenStatusColors()[std::size_t(i)]));

    // A restart: a fresh grid, the same file.
    TGridModel fresh("AdvGridEntrust");
    // The columns have to exist before the style file is applied to them.
    ASSERT_TRUE(TRCCommnGrid::SetUpGrid(fresh));
    TGridStyleFile::LoadGridStyle(fresh, account.path(), {});
    for (TGridModel* g : {&grid, &fresh}) {
        const TGridColumn& c = g->Column(g->ColumnByName("ContractCode"));
        EXPECT_EQ(c.Font.family(), "DejaVu Sans");
        EXPECT_EQ(c.Font.pointSize(), 12);
        EXPECT_TRUE(c.Font.bold());
        EXPECT_EQ(c.FontColor, QColor(0x80, 0, 0));
        EXPECT_EQ(c.Color, QColor(0xFF, 0xFF, 0xE0));
        EXPECT_EQ(g->FixedColor, QColor(0, 0, 0x80));
        // The hidden column comes back with width 0, while the column whose entry stayed checked
        // still has its width of 70.
        EXPECT_EQ(g->ColWidth(g->ColumnByName("EntrustNo")), 0);
        EXPECT_EQ(g->ColWidth(g->ColumnByName("ContractCode")), 70);
    }
    // The preferences keep colours as numbers with blue in the highest byte, so QColor(0, 0, 0xFF)
    // is read back as 0xFF0000.
    EXPECT_EQ(prefs.LoadPreferences().StatusColours[3], 0xFF0000); // blue, BGR
    EXPECT_EQ(prefs.LoadPreferences().StatusColours[9], DefaultStatusColour(9));
}

// A width of 0 leaves no trace of how wide the column was, so checking its entry again gives it
// the fixed width 64.
TEST_F(GridStyleEditor, HiddenColumnOpensUncheckedAndComesBackAt64) {
    TGridModel grid("AdvGridQueryBusin");
    ASSERT_TRUE(TRCCommnGrid::SetUpGrid(grid));
    const int pos = grid.ColumnByName("ContractCode");
    // Set before open(), which writes the grid's look to the file, so the editor starts with the
    // column already hidden.
    grid.SetColWidth(pos, 0);
    auto dialog = open(grid);
    dialog->show();
    QListWidgetItem* item = entry(*dialog, grid.Column(pos).Header);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->checkState(), Qt::Unchecked);
    item->setCheckState(Qt::Checked);
    click(*dialog, "btnOK");
    const IniFile ini(TGridStyleFile::StylePath(account.path(), grid.Name()));
    EXPECT_EQ(ini.readInteger("ContractCode", "Width", -1), 64);
    // The row height follows from the font size plus 10, so a 9-point font gives 19. The default
    // of -1 makes a missing key fail here.
    EXPECT_EQ(ini.readInteger("Common", "RowHight", -1), grid.Column(0).Font.pointSize() + 10);
}

// The entry is listed and checked but has neither the checkable nor the enabled flag, so the user
// can see the column in the list and cannot switch it off.
TEST_F(GridStyleEditor, HedgeColumnOfAPositionGridCannotBeHidden) {
    TGridModel grid("AdvGridQueryHold");
    ASSERT_TRUE(TRCCommnGrid::SetUpGrid(grid));
    auto dialog = open(grid);
    QListWidgetItem* hedge = entry(*dialog, "投机套保");
    ASSERT_NE(hedge, nullptr);
    EXPECT_EQ(hedge->checkState(), Qt::Checked);
    EXPECT_FALSE(hedge->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(hedge->flags() & Qt::ItemIsEnabled);
}

// The expected English list is the Chinese one less the headers of the tagged columns, so the test
// also fails if the editor leaves out a column too many or changes the order.
TEST_F(GridStyleEditor, EnglishInterfaceLeavesOutTheColumnsItDoesNotShow) {
    const struct {
        const char* grid;
        std::vector<int> tags;
    } cases[] = {{"AdvGridEntrust", {10}}, {"AdvGridQueryEntrust", {16}}, {"AdvGridQueryHold", {11, 12, 13}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid);
        TGridModel grid(QString::fromLatin1(c.grid));
        ASSERT_TRUE(TRCCommnGrid::SetUpGrid(grid));
        auto chinese = open(grid, false);
        auto english = open(grid, true);
        QStringList left = entries(*chinese);
        for (int tag : c.tags) {
            const int pos = grid.ColumnByTag(tag);
            ASSERT_GE(pos, 0);
            // Takes out a single entry, so another column with the same header would stay in the
            // expected list.
            left.removeOne(grid.Column(pos).Header);
        }
        EXPECT_EQ(entries(*english), left);
        // Their widths are left as they are.
        const int width = grid.ColWidth(grid.ColumnByTag(c.tags[0]));
        english->show();
        click(*english, "btnOK");
        const IniFile ini(TGridStyleFile::StylePath(account.path(), grid.Name()));
        EXPECT_EQ(ini.readInteger(grid.Column(grid.ColumnByTag(c.tags[0])).Name, "Width", -1), width);
    }
}

// A fund grid offers neither price switch and has no states to colour, so its state list is empty.
TEST_F(GridStyleEditor, PriceSwitchesOnlyForPriceGridsAndCancelWritesNothing) {
    TGridModel fund("AdvGridQueryFund");
    ASSERT_TRUE(TRCCommnGrid::SetUpGrid(fund));
    auto fundDialog = open(fund);
    fundDialog->show();
    EXPECT_FALSE(fundDialog->findChild<QCheckBox*>("chkUseHQGrid")->isVisible());
    EXPECT_FALSE(fundDialog->findChild<QCheckBox*>("chkUseHQFlash")->isVisible());
    EXPECT_EQ(fundDialog->findChild<QComboBox*>("CbbEntrustStatusColor")->count(), 0);

    TGridModel price("AdvGridPrice_ZZ");
    // Two columns made by hand are enough here, so SetUpGrid is not used for this grid.
    std::vector<TGridColumn> columns(2);
    columns[0].Name = "Code";
    columns[0].Header = "合约";
    columns[1].Name = "Last";
    columns[1].Header = "最新价";
    price.SetColumns(columns);
    auto dialog = open(price);
    // Replaces the true and false given by open(), so the boxes must show these values and not the
    // earlier ones.
    dialog->SetPriceSwitches(false, true);
    dialog->show();
    auto* net = dialog->findChild<QCheckBox*>("chkUseHQGrid");
    ASSERT_TRUE(net->isVisible());
    EXPECT_FALSE(net->isChecked());
    EXPECT_TRUE(dialog->findChild<QCheckBox*>("chkUseHQFlash")->isChecked());
    net->setChecked(true);
    // The getter follows the box at once, before any OK.
    EXPECT_TRUE(dialog->UseQuotationNet());

    const QString path = TGridStyleFile::StylePath(account.path(), price.Name());
    // Taken after open(), which writes the style file itself; the comparison below then covers the
    // editor's work alone. Unchecking an entry before Cancel makes sure there was a change to
    // discard.
    const QByteArray before = qmtest::readBytes(path);
    entry(*dialog, "最新价")->setCheckState(Qt::Unchecked);
    click(*dialog, "btnCancel");
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(qmtest::readBytes(path), before);
}

// Entering the sample label shows its hint; entering the font group, which has none, clears the
// line again, so an old hint does not stay behind.
TEST_F(GridStyleEditor, FormIsTranslatableAndHintsTheStateSample) {
    TGridModel grid("AdvGridQueryFund");
    ASSERT_TRUE(TRCCommnGrid::SetUpGrid(grid));
    auto dialog = open(grid);
    qmtest::expectFullyTranslatable(dialog.get());
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(dialog->findChild<QLabel*>("pnlDemoStatus"), &enter);
    EXPECT_EQ(dialog->findChild<QLabel*>("lblHint")->text(), "★ 单击或双击修改委托状态颜色");
    QCoreApplication::sendEvent(dialog->findChild<QWidget*>("grpFont"), &enter);
    EXPECT_TRUE(dialog->findChild<QLabel*>("lblHint")->text().isEmpty());
}

} // namespace
