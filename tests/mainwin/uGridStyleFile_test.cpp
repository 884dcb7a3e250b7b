/*
 * Checks how a grid's look travels between the grid and its style file in the account folder.
 * Loading writes a missing file from the grid's current look and then applies the file, so tests
 * that edit the file create it first or let the load complete it. The edits are made by hand
 * through IniFile, as a user would, and then loaded again. The settings passed to the load add
 * what the file does not decide, such as grid lines and the English interface.
 */
#include "mainwin/uGridStyleFile.h"
#include "mainwin/uRCCommnGrid.h"
#include "mainwin/uRCPriceGrid.h"
#include "platform/IniFile.h"
#include "platform/grid/TGridModel.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary account folder, so no style file carries over from one test to
// another.
struct StyleFiles : ::testing::Test {
    QTemporaryDir account;
    TRCPriceGrid prices{nullptr, [] { return 1u; }};
    TGridModel select{"AdvGridPrice_Select"};
    TGridStyleFile::Settings settings;
    // The price logic gives the grid its columns; without them there would be no look to write.
    void SetUp() override { prices.SetGrid(0, &select); }
    QString path(const TGridModel& g) const { return TGridStyleFile::StylePath(account.path(), g.Name()); }
};

TEST_F(StyleFiles, FirstLoadWritesTheFileFromTheGridsLook) {
    EXPECT_EQ(TGridStyleFile::StyleName("AdvGridPrice_Select"), "Price_Select");
    TGridStyleFile::LoadGridStyle(select, account.path(), settings);
    ASSERT_TRUE(QFile::exists(account.filePath("style/Price_Select.ini")));
    IniFile ini(path(select));
    EXPECT_EQ(ini.readInteger("CurrentPrice", "Width"), 65);
    EXPECT_EQ(ini.readInteger("CurrentPrice", "Index"), 2);
    EXPECT_TRUE(ini.valueExists("UpLimitPrice", "Width")); // hidden with a header: width 0 only
    // Without an Index, a hidden column has a width that can be edited but no stored position.
    EXPECT_FALSE(ini.valueExists("UpLimitPrice", "Index"));
    EXPECT_FALSE(ini.sectionExists("BuyPrice2")); // no header: nothing
    EXPECT_EQ(ini.readString("Common", "BgColor"), "clWhite");
    EXPECT_EQ(select.ColWidth(select.ColumnByName("CurrentPrice")), 65);
}

TEST_F(StyleFiles, MovesAndWidthsSurviveARestart) {
    TGridStyleFile::LoadGridStyle(select, account.path(), settings);
    select.MoveColumn(select.ColumnByName("SellPrice1"), 0);
    select.SetColWidth(select.ColumnByName("CodeName"), 0);
    // UpLimitPrice starts hidden, so this tests a column being shown as well as one being hidden.
    // Columns are looked up by name each time because the move above shifted the positions.
    select.SetColWidth(select.ColumnByName("UpLimitPrice"), 77);
    TGridStyleFile::WriteGridStyle(select, account.path());

    // A new logic object and a new grid of the same name stand for the restart; only the file
    // links them to the old ones.
    TRCPriceGrid again(nullptr, [] { return 1u; });
    TGridModel restarted("AdvGridPrice_Select");
    again.SetGrid(0, &restarted);
    TGridStyleFile::LoadGridStyle(restarted, account.path(), settings);
    EXPECT_EQ(restarted.Column(0).Name, "SellPrice1");
    EXPECT_EQ(restarted.ColWidth(restarted.ColumnByName("CodeName")), 0);
    EXPECT_EQ(restarted.ColWidth(restarted.ColumnByName("UpLimitPrice")), 77);
    // Tag must be the larger of the two positions, whichever column ends up further right.
    EXPECT_EQ(restarted.Tag, restarted.ColumnByName("HoldChange") > restarted.ColumnByName("UpLimitPrice")
                                 ? restarted.ColumnByName("HoldChange")
                                 : restarted.ColumnByName("UpLimitPrice"));
    EXPECT_EQ(restarted.Hint, "0");
}

struct HeightCase {
    int cellSize, headerSize, row, header, topLine;
};

TEST_F(StyleFiles, RowHeightsFollowTheFontSizes) {
    // Heights do not follow one factor: sizes 9, 17 and 20 give rows of 19, 37 and 40. The third
    // case has different cell and header sizes, to show that each height follows its own font. The
    // line sits 1 pixel above the header height at 21, but 2 pixels above it at 44 and 45.
    const HeightCase cases[] = {{9, 9, 19, 21, 20}, {20, 20, 40, 44, 42}, {17, 21, 37, 45, 43}};
    for (const auto& c : cases) {
        IniFile ini(path(select));
        ini.writeInteger("Common", "FontSize", c.cellSize);
        ini.writeInteger("Common", "HeaderFontSize", c.headerSize);
        QWidget line;
        // The widget lives for one pass only, so the pointer must be set again before each load.
        settings.TopLine = &line;
        TGridStyleFile::LoadGridStyle(select, account.path(), settings);
        EXPECT_EQ(select.DefaultRowHeight, c.row) << c.cellSize;
        EXPECT_EQ(select.HeaderRowHeight, c.header) << c.headerSize;
        EXPECT_EQ(line.y(), c.topLine) << c.headerSize;
    }
}

TEST_F(StyleFiles, ColoursFontsAndTheGridLinesSwitch) {
    ASSERT_TRUE(TGridStyleFile::WriteGridStyle(select, account.path()));
    {
        // The inner block closes the file before the grid loads it.
        IniFile ini(path(select));
        ini.writeString("Common", "BgColor", "clBlack");
        // The number is read as blue, green, red from the high byte down, so $0000FFFF is yellow;
        // read as red, green, blue it would be cyan.
        ini.writeString("Common", "FontColor", "$0000FFFF");
        ini.writeInteger("Common", "FontStyle", 1);
        // 8421504 is hexadecimal 808080, the middle grey expected below.
        ini.writeInteger("Common", "HeaderBackGround", 8421504);
    }
    QWidget line;
    settings.TopLine = &line;
    settings.UseQuotationNet = false;
    TGridStyleFile::LoadGridStyle(select, account.path(), settings);
    EXPECT_EQ(select.Color, QColor(Qt::black));
    EXPECT_EQ(select.Column(0).FontColor, QColor(Qt::yellow));
    EXPECT_TRUE(select.Column(0).Font.bold());
    EXPECT_EQ(select.FixedColor, QColor(0x80, 0x80, 0x80));
    EXPECT_FALSE(select.ShowGridLines);
    // The line takes the place of the grid lines: 1600 wide when they are off, 0 when they are on.
    EXPECT_EQ(line.width(), 1600);
    settings.UseQuotationNet = true;
    TGridStyleFile::LoadGridStyle(select, account.path(), settings);
    EXPECT_TRUE(select.ShowGridLines);
    EXPECT_EQ(line.width(), 0);
}

TEST_F(StyleFiles, HiddenColumnShowsAtItsIndexOnceItHasAWidth) {
    TGridModel query("AdvGridQueryEntrust");
    TRCCommnGrid::SetUpGrid(query);
    TGridStyleFile::LoadGridStyle(query, account.path(), settings);
    {
        IniFile ini(path(query));
        ini.writeInteger("Status", "Width", 0);
        // Removing a section must not lose the column: the next load writes it again with its
        // default width.
        ini.eraseSection("WeaveType");
    }
    TGridStyleFile::LoadGridStyle(query, account.path(), settings);
    EXPECT_EQ(query.ColWidth(query.ColumnByName("Status")), 0);
    EXPECT_EQ(IniFile(path(query)).readInteger("WeaveType", "Width"), 60); // added back on the next login
    {
        IniFile ini(path(query));
        ini.writeInteger("Status", "Width", 66);
        ini.writeInteger("Status", "Index", 1);
    }
    TGridStyleFile::LoadGridStyle(query, account.path(), settings);
    EXPECT_EQ(query.ColWidth(query.ColumnByName("Status")), 66);
    // A column hidden when the file is applied keeps its place; the next application moves it.
    TGridStyleFile::LoadGridStyle(query, account.path(), settings);
    EXPECT_EQ(query.ColumnByName("Status"), 2); // after EntrustNo, whose Index is 1 as well
    EXPECT_EQ(query.ColWidth(2), 66);
}

TEST_F(StyleFiles, DealFeeNeedsTheFirstSwitchAndEnglishHidesLocalColumns) {
    TGridModel deals("AdvGridQueryBusin");
    TRCCommnGrid::SetUpGrid(deals);
    TGridStyleFile::LoadGridStyle(deals, account.path(), settings);
    EXPECT_EQ(deals.ColWidth(deals.ColumnByName("FareFee")), 0);
    // The header is emptied too, and a column without one gets no section in the file, so the user
    // finds no width to edit there.
    EXPECT_TRUE(deals.Column(deals.ColumnByName("FareFee")).Header.isEmpty());

    TGridModel hold("AdvGridQueryHold");
    TRCCommnGrid::SetUpGrid(hold);
    // Set only after the deal grid was loaded, so the fee column above is hidden by the default
    // settings and not by the language.
    settings.English = true;
    TGridStyleFile::LoadGridStyle(hold, account.path(), settings);
    EXPECT_EQ(hold.ColWidth(hold.ColumnByName("ExchType")), 0);
    EXPECT_EQ(hold.ColWidth(hold.ColumnByName("ProfitPoint")), 0);
    EXPECT_GT(hold.ColWidth(hold.ColumnByName("AvgPrice")), 0);
}

TEST(FontStyles, RoundTrip) {
    for (int style = 0; style < 4; ++style) {
        QFont f;
        TGridStyleFile::IntToFontStyle(style, f);
        EXPECT_EQ(TGridStyleFile::FontStyleToInt(f), style);
    }
    QFont f;
    // 9 has the lowest bit set, which alone means bold. An out-of-range value is therefore dropped
    // whole, not cut down to its valid bits.
    TGridStyleFile::IntToFontStyle(9, f);
    EXPECT_EQ(TGridStyleFile::FontStyleToInt(f), 0);
}

} // namespace

namespace {

// Style files are edited by hand: a value that cannot be used takes its default.
TEST_F(StyleFiles, UnusableValuesFallBackToDefaults) {
    // Starts from a complete file, so the values overwritten below are the only bad ones.
    ASSERT_TRUE(TGridStyleFile::WriteGridStyle(select, account.path()));
    {
        IniFile ini(path(select));
        ini.writeString("Common", "FontSize", "abc");
        ini.writeString("Common", "HeaderFontSize", "-40");
        ini.writeString("Common", "BgColor", "$zz");
        ini.writeString("Common", "FontColor", "clNone");
        ini.writeString("Common", "FontStyle", "7");
        ini.writeString("CurrentPrice", "Width", "-5");
        // Too large for a 32-bit integer, so the conversion itself fails.
        ini.writeString("CurrentPrice", "Index", "99999999999");
        ini.writeString("Code", "Index", "x");
    }
    TGridStyleFile::LoadGridStyle(select, account.path(), settings);
    EXPECT_EQ(select.DefaultRowHeight, 19);     // size 9
    EXPECT_EQ(select.HeaderRowHeight, 21);      // size 9
    EXPECT_EQ(select.Color, QColor(Qt::white)); // "$zz" is no colour
    EXPECT_EQ(select.Column(0).FontColor, QColor(Qt::black));
    EXPECT_FALSE(select.Column(0).Font.bold());
    // A negative width counts as 0 and hides the column; it does not bring back the default of 65.
    EXPECT_EQ(select.ColWidth(select.ColumnByName("CurrentPrice")), 0);
    // The unusable Index of Code leaves that column in its place at the front.
    EXPECT_EQ(select.Column(0).Name, "Code");
}

} // namespace
