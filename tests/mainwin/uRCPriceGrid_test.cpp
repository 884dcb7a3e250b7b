/*
 * Checks how pushed quotes become text and colours in the price grids. A record goes in as raw
 * bytes, is matched by contract code to a row of the active page, and is written there at once or
 * held until a quote batch ends. Changed cells are stamped with a tick from the injected clock,
 * and those stamps decide how long a highlight lasts. Grids must be registered, a page made active
 * and its codes loaded before a push has an effect. The last tests cover the position and fund
 * colours and broken input.
 */
#include "QuoteRecords.h"

#include "comm/uHqCache.h"
#include "foundation/ui/ReadableColor.h"
#include "mainwin/uPriceGridColumns.h"
#include "mainwin/uRCPriceGrid.h"
#include "platform/grid/TGridModel.h"

#include <QTemporaryDir>
#include <limits>
#include <gtest/gtest.h>

namespace {

// For prices, red means above the settlement, lime below it and white equal to it. Yellow is the
// grids' own text colour, seen where no price rule applies, such as on a "-".
const QColor kRed(255, 0, 0), kLime(0, 255, 0), kWhite(255, 255, 255), kYellow(255, 255, 0);

// The logic reads its time from now, so tests move the clock by hand and never wait. It starts
// well above 0 because ChangeTick uses 0 for a cell without a stamp. The cache is declared before
// the logic that points to it and so outlives it.
struct PriceGrid : ::testing::Test {
    THqCache cache;
    std::uint32_t now = 100000;
    TRCPriceGrid logic{&cache, [this] { return now; }};
    TGridModel zz{"AdvGridPrice_ZZ"};
    TGridModel arbi{"AdvGridPrice_Arbit"};

    // Page 1 holds single contracts and page 5 combinations. Only the active page takes quotes, so
    // combination tests switch to page 5 first.
    void SetUp() override {
        zz.Color = arbi.Color = Qt::black; // as the form sets them, with yellow text
        zz.FontColor = arbi.FontColor = kYellow;
        logic.SetGrid(1, &zz);
        logic.SetGrid(5, &arbi);
        logic.SetActivePage(1);
        logic.LoadCodes(zz, 1, {{"SR501", "白糖501"}, {"CF501", "棉花501"}, {"AP501", "苹果501"}});
        logic.LoadCodes(arbi, 5, {{"SR501&SR505", "F1"}});
    }
    QString cell(const char* name, int row, TGridModel* g = nullptr) const {
        return (g ? *g : zz).CellByName(name, row);
    }
    // Colours are worked out on each call, so a changed background or switch shows without a new
    // push. Note the order: CellColors takes the row first, CellByName the row last.
    TCellColors colorsOf(const char* name, int row, TGridModel* g = nullptr) {
        TGridModel& grid = g ? *g : zz;
        return grid.CellColors(row, grid.ColumnByName(name));
    }
    void push(const THqRecord& r) { logic.HandOverQuote(bytesOf(r)); }
};

// The code matches despite its blanks and lower case. The change is measured from the settlement
// of 3500: 3510.5 gives 10.5, and 10.5 / 3500 is 0.30%. Row 2 has had no quote and shows "-".
TEST_F(PriceGrid, QuoteIsWrittenIntoItsRowAndFormattedWhenRead) {
    push(quote(" sr501 ", 3510.5));
    EXPECT_EQ(cell("CurrentPrice", 1), "3510.5");
    EXPECT_EQ(cell("BuyAmount1", 1), "10");
    EXPECT_EQ(cell("Direction", 1), "10.5");
    EXPECT_EQ(cell("DirectionRange", 1), "0.30%");
    EXPECT_EQ(cell("HoldChange", 1), "0");
    EXPECT_EQ(cell("CodeName", 1), "白糖501");
    EXPECT_EQ(cell("CurrentPrice", 2), "-");
    EXPECT_EQ(cell("BuyPrice2", 1), "-"); // depth levels belong to the depth frame
}

TEST_F(PriceGrid, QuotesForOtherCodesOrRowsBelowTheWindowChangeNothing) {
    // The arguments are the first visible row and the number of fully visible rows. Row 3 lies
    // below even the partly visible row, so its quote is skipped; SR5011 must not match SR501 just
    // because it begins with it.
    zz.SetVisibleWindow(1, 1); // row 1 only is fully visible, row 2 partly
    push(quote("SR5011", 3600));
    push(quote("AP501", 3600));
    EXPECT_EQ(cell("CurrentPrice", 3), "-");
    // The partly visible last row shows its quotes as the rows above it do.
    push(quote("CF501", 3610));
    EXPECT_EQ(cell("CurrentPrice", 2), "3610");
    zz.SetVisibleWindow(2, 1);
    push(quote("SR501", 3600)); // above the window: still written
    EXPECT_EQ(cell("CurrentPrice", 1), "3600");
    logic.SetActivePage(2); // another page shown: page 1 takes no quotes
    push(quote("CF501", 3600));
    EXPECT_EQ(cell("CurrentPrice", 2), "3610");
}

struct TextCase {
    double last, preSettle, direction;
    const char* exch;
    const char* shownDirection;
    const char* shownRange;
};

// Without a settlement the change is "-", and the percentage is "-" too unless the change is 0,
// which needs no divisor. With one, -10 / 3500 gives -0.29%. A price of 0.000001 counts as no
// price.
TEST_F(PriceGrid, SettlementRulesOfTheChangeColumns) {
    const TextCase cases[] = {
        {3500, 0, 5, "F1", "-", "-"},
        {3500, 0, 0, "F1", "-", "0.00%"},
        {3490, 3500, -10, "F1", "-10", "-0.29%"},
        {0.000001, 3500, 0, "F1", "0", "0.00%"},
    };
    for (const auto& c : cases) {
        THqRecord r = quote("SR501", c.last, c.preSettle);
        // Set by hand so that a record can carry a change its prices do not give, such as 5 with a
        // settlement of 0.
        r.Direction = c.direction;
        push(r);
        EXPECT_EQ(cell("Direction", 1), c.shownDirection) << c.last;
        EXPECT_EQ(cell("DirectionRange", 1), c.shownRange) << c.last;
    }
    THqRecord r = quote("SR501", 0.000001);
    r.BuyAmount1 = 0;
    push(r);
    EXPECT_EQ(cell("CurrentPrice", 1), "-");
    EXPECT_EQ(cell("BuyAmount1", 1), "-");
}

// For exchange type F4 the average column must show 3500, although the record's own AvgPrice is
// 3505.
TEST_F(PriceGrid, FinancialExchangeShowsSettlementAsAveragePrice) {
    THqRecord r = quote("SR501", 3510, 3500);
    r.AvgPrice = 3505;
    std::memcpy(r.ExchType, "F4", 2);
    push(r);
    EXPECT_EQ(cell("AvgPrice", 1), "3500");
    EXPECT_EQ(cell("ExchType", 1), "F4");
}

TEST_F(PriceGrid, EnglishCodeNameShowsTheCode) {
    logic.English = true;
    QTemporaryDir dir;
    QFile f(dir.filePath("BailInfo.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Page 1 keeps only lines whose whole first field is F1; a prefix test would also let F11 in.
    f.write(gbk::encode("F1,SR501,白糖501,10,1,1,1,1,1,0\r\nF2,C2409,玉米,10,1,1,1,1,1,0\r\nF11,X,y\r\n"));
    // Closed before loading, so that the buffered bytes are on disk when LoadCodeList opens the
    // file by name.
    f.close();
    logic.LoadCodeList(zz, 1, f.fileName());
    EXPECT_EQ(zz.RowCount(), 2);
    EXPECT_EQ(cell("CodeName", 1), "SR501");
    EXPECT_EQ(logic.PageCodes(1), QStringList{"SR501"});
    // A missing file clears the page rather than keeping the old codes; the header and one blank
    // row remain.
    logic.LoadCodeList(zz, 1, dir.filePath("missing.csv"));
    EXPECT_EQ(zz.RowCount(), 2);
    EXPECT_EQ(cell("Code", 1), "");
}

struct ColorCase {
    const char* column;
    double last;
    QColor font;
};

TEST_F(PriceGrid, PriceColoursFollowTheSettlement) {
    push(quote("SR501", 3510));
    // An invalid colour here stands for the grid's own font colour, which columns without a price
    // rule keep. HoldChange follows its own value of 0, not the price, and is therefore white.
    const ColorCase rise[] = {{"CurrentPrice", 0, kRed}, {"LowPrice", 0, kRed}, {"Direction", 0, kRed},
                              {"HoldChange", 0, kWhite}, {"RealAmount", 0, QColor()}, {"PreSquarePrice", 0, QColor()}};
    for (const auto& c : rise)
        EXPECT_EQ(colorsOf(c.column, 1).FontColor, c.font.isValid() ? c.font : zz.FontColor) << c.column;
    push(quote("SR501", 3500));
    EXPECT_EQ(colorsOf("CurrentPrice", 1).FontColor, kWhite);
    push(quote("SR501", 3490.5));
    EXPECT_EQ(colorsOf("CurrentPrice", 1).FontColor, kLime);
    EXPECT_EQ(colorsOf("DirectionRange", 1).FontColor, kLime);
    EXPECT_EQ(colorsOf("CurrentPrice", 2).FontColor, kYellow); // "-"
}

// A style may give the price pages any background: every price and every "-" must stand out
// from it, and a colour that already does keeps its value.
TEST_F(PriceGrid, PriceTextsStayReadableOnTheStylesBackground) {
    using readablecolor::Contrast;
    push(quote("SR501", 3500)); // equal to the settlement
    // Row 1 equals the settlement and would be white, and row 2 has no quote and would be yellow.
    // Both vanish on a white background and must change there, while on black or dark blue they
    // already stand out and must stay exactly as they are.
    const struct {
        QColor background;
        const char* column;
        int row;
        QColor kept; // invalid: the colour must change
    } cases[] = {
        {Qt::white, "CurrentPrice", 1, {}},
        {Qt::white, "BuyPrice1", 1, {}},
        {Qt::white, "HighPrice", 1, {}},
        {Qt::white, "Direction", 1, {}},
        {Qt::white, "CurrentPrice", 2, {}},
        {QColor(0xFF, 0xFF, 0xE0), "CurrentPrice", 2, {}},
        {QColor(0xF0, 0xF0, 0xF0), "CurrentPrice", 1, {}},
        {Qt::black, "CurrentPrice", 1, kWhite},
        {Qt::black, "CurrentPrice", 2, kYellow},
        {QColor(0, 0, 0x80), "CurrentPrice", 1, kWhite},
    };
    for (const auto& c : cases) {
        zz.Color = c.background;
        const TCellColors colors = colorsOf(c.column, c.row);
        EXPECT_GE(Contrast(colors.FontColor, colors.Brush), readablecolor::kMinimumContrast)
            << c.column << " on " << c.background.name().toStdString();
        if (c.kept.isValid())
            EXPECT_EQ(colors.FontColor, c.kept) << c.background.name().toStdString();
    }
    zz.Color = Qt::white;
    push(quote("SR501", 3510));
    EXPECT_EQ(colorsOf("CurrentPrice", 1).FontColor, kRed); // red already reads on white
    push(quote("SR501", 3490));
    const QColor fall = colorsOf("CurrentPrice", 1).FontColor;
    EXPECT_GT(fall.green(), fall.red()); // lime darkens but stays green
    arbi.Color = Qt::white;
    logic.SetActivePage(5);
    EXPECT_GE(Contrast(colorsOf("BuyPrice", 1, &arbi).FontColor, Qt::white), readablecolor::kMinimumContrast);
}

// Only without grid lines does the selected row get its own background; with them it takes the
// grid's colour like the others.
TEST_F(PriceGrid, RowPaintingWithoutGridLinesMarksTheCurrentRow) {
    logic.UseQuotationNet = false;
    zz.SetRow(2);
    EXPECT_EQ(colorsOf("Code", 2).Brush, zz.ActiveRowColor);
    EXPECT_EQ(colorsOf("Code", 1).Brush, zz.Color);
    logic.UseQuotationNet = true;
    zz.Color = Qt::black;
    EXPECT_EQ(colorsOf("Code", 2).Brush, QColor(Qt::black));
}

TEST_F(PriceGrid, HighlightLastsFlashShowTimeFromTheInjectedTick) {
    logic.UseHQFlash = true;
    logic.FlashShowTime = 500;
    push(quote("SR501", 3510));
    push(quote("SR501", 3510)); // nothing shown changed
    EXPECT_EQ(logic.ChangeTick(1, 1, PriceGridColumns::CurrentPrice), now);
    now += 100;
    // Only cells whose text changes get a new stamp: the last price moves to tick 100100, while
    // the previous close keeps 100000.
    push(quote("SR501", 3511));
    EXPECT_EQ(logic.ChangeTick(1, 1, PriceGridColumns::CurrentPrice), now);
    EXPECT_EQ(logic.ChangeTick(1, 1, PriceGridColumns::PreSquarePrice), now - 100); // unchanged since the first
    // The age is now 499 of 500 ms, so the highlight still shows. One tick later the age equals
    // FlashShowTime, which already counts as expired, and RefreshHighlights sets the stamp back to
    // 0.
    now += 499;
    logic.RefreshHighlights(zz);
    EXPECT_EQ(colorsOf("CurrentPrice", 1).Brush, logic.HighlightColor);
    now += 1;
    logic.RefreshHighlights(zz);
    EXPECT_NE(colorsOf("CurrentPrice", 1).Brush, logic.HighlightColor);
    EXPECT_EQ(logic.ChangeTick(1, 1, PriceGridColumns::CurrentPrice), 0u); // expired stamps are cleared
}

// The clock goes from 0xFFFFFF00 to 0x100. Unsigned subtraction still gives an age of 0x200, while
// comparing the ticks directly would make the stamp look newer than now. FlashShowTime keeps its
// default here, so the test relies on that being at most 512.
TEST_F(PriceGrid, HighlightWrapsAroundTheTickCounter) {
    logic.UseHQFlash = true;
    now = 0xFFFFFF00u;
    push(quote("SR501", 3510));
    now += 0x200; // wrapped past zero, 512 ms later
    logic.RefreshHighlights(zz);
    EXPECT_NE(colorsOf("CurrentPrice", 1).Brush, logic.HighlightColor);
}

TEST_F(PriceGrid, BatchShowsEachContractsLatestQuoteAtItsEnd) {
    logic.UseHQFlash = true;
    push(quote("SR501", 3500));
    // Kept to prove that writing the batch does not stamp cells whose value stayed the same: the
    // previous close must still carry this earlier tick.
    const std::uint32_t first = now;
    now += 100;
    logic.BeginQuoteBatch();
    push(quote("SR501", 3501));
    push(quote("CF501", 15000));
    push(quote("SR501", 3502));
    EXPECT_EQ(cell("CurrentPrice", 1), "3500"); // held until the batch ends
    logic.BeginQuoteBatch();                     // a batch nested inside, as a message box's loop runs one
    push(quote("AP501", 8000));
    logic.EndQuoteBatch(); // every End writes what is held: nothing waits for the outer batch
    EXPECT_EQ(cell("CurrentPrice", 1), "3502");
    EXPECT_EQ(cell("CurrentPrice", 2), "15000");
    EXPECT_EQ(cell("CurrentPrice", 3), "8000");
    EXPECT_EQ(logic.ChangeTick(1, 1, PriceGridColumns::CurrentPrice), now);
    EXPECT_EQ(logic.ChangeTick(1, 1, PriceGridColumns::PreSquarePrice), first);
    // The outer batch is still open after the inner End, so this quote is held again until the
    // page change writes it.
    push(quote("SR501", 3503));
    logic.SetActivePage(2); // the page changes inside the batch: its held rows are written first
    push(quote("CF501", 15100));
    logic.EndQuoteBatch();
    EXPECT_EQ(cell("CurrentPrice", 1), "3503");
    EXPECT_EQ(cell("CurrentPrice", 2), "15000"); // page 1 is no longer shown
    logic.SetActivePage(1);
    push(quote("SR501", 3504)); // no batch: written at once
    EXPECT_EQ(cell("CurrentPrice", 1), "3504");
}

// Row 2 belongs to CF501 before the reload and to SR501 after it. Without a batch the reload would
// have wiped the first quote, so the held one must not turn up in the new CF501 row, nor land in
// row 2 by its old number.
TEST_F(PriceGrid, CodesLoadedInsideABatchShowWhatTheyWouldShowWithoutIt) {
    logic.BeginQuoteBatch();
    push(quote("CF501", 15000)); // row 2 before the reload; a reload clears the rows' quotes
    logic.LoadCodes(zz, 1, {{"CF501", "棉花501"}, {"SR501", "白糖501"}});
    push(quote("SR501", 3500)); // row 2 after it
    logic.EndQuoteBatch();
    EXPECT_EQ(cell("CurrentPrice", 1), "-");
    EXPECT_EQ(cell("CurrentPrice", 2), "3500");
}

// X1050 stands in row 1051, past the end of the stamp table. Its text must still be written, while
// stamping, reading a stamp and painting must each check the table's bound. The price 10 is far
// below the settlement, hence lime.
TEST_F(PriceGrid, RowsBeyondTheHighlightTableAreNeverStamped) {
    std::vector<std::pair<QString, QString>> many;
    for (int i = 0; i < 1100; ++i)
        many.emplace_back(QStringLiteral("X%1").arg(i), QStringLiteral("x"));
    logic.LoadCodes(zz, 1, many);
    logic.UseHQFlash = true;
    push(quote("X1050", 10));
    EXPECT_EQ(cell("CurrentPrice", 1051), "10");
    EXPECT_EQ(logic.ChangeTick(1, 1051, PriceGridColumns::CurrentPrice), 0u);
    EXPECT_EQ(colorsOf("CurrentPrice", 1051).FontColor, kLime); // painting there is safe too
}

// A combination has no settlement to compare with, so each price is coloured against its previous
// value, kept in a _Last column: -13 after -12 is lime, -10 after -10 stays red. The second record
// carries another kind, '2', which must not replace the one already shown.
TEST_F(PriceGrid, CombinationRowKeepsItsKindAndColoursByItsLastValue) {
    logic.SetActivePage(5);
    logic.UseHQFlash = true;
    const TArbiHqRecord first = arbiQuote("SR501&SR505", -12, -10);
    logic.HandOverArbiQuote(QByteArray(reinterpret_cast<const char*>(&first), sizeof first));
    EXPECT_EQ(cell("ArbiType", 1, &arbi), "跨期");
    EXPECT_EQ(cell("BuyPrice", 1, &arbi), "-12");
    logic.FlashShowTime = 0; // the colours of the rule, not of the highlight
    EXPECT_EQ(colorsOf("BuyPrice", 1, &arbi).FontColor, kRed); // a first value is red
    const TArbiHqRecord lower = arbiQuote("SR501&SR505", -13, -10, '2');
    logic.UpdateArbiQuote(arbi, &lower, 0);
    EXPECT_EQ(logic.ChangeTick(5, 1, PriceGridColumns::ArbiBuyPrice), now);
    EXPECT_EQ(cell("ArbiType", 1, &arbi), "跨期"); // written once
    EXPECT_EQ(cell("BuyPrice_Last", 1, &arbi), "-12");
    EXPECT_EQ(colorsOf("BuyPrice", 1, &arbi).FontColor, kLime);
    EXPECT_EQ(colorsOf("SellPrice", 1, &arbi).FontColor, kRed); // equal counts as risen
    EXPECT_EQ(colorsOf("HighPrice", 1, &arbi).FontColor, kRed);
    EXPECT_EQ(colorsOf("DownLimitPrice", 1, &arbi).FontColor, kLime);
}

// The push brings only leg 1, so the other leg's prices must come from the cache, where both are
// stored beforehand. The last price is 3500 - 3520 = -20.
TEST_F(PriceGrid, LegQuoteRepricesTheCombinationRow) {
    logic.SetActivePage(5);
    THqRecord leg1 = quote("SR501", 3500), leg2 = quote("SR505", 3520);
    cache.StoreQuote(leg1);
    cache.StoreQuote(leg2);
    push(leg1);
    EXPECT_EQ(cell("LastPrice", 1, &arbi), "-20");
    EXPECT_EQ(cell("BuyPrice", 1, &arbi), "-22"); // leg 1 bid - leg 2 ask
}

// No quotes are involved, so the logic gets no cache and a fixed clock, and its colour handlers
// are attached to the grids by hand.
TEST(OtherGridColours, PositionsBySignAndSideAndFundsByRiskRatio) {
    TRCPriceGrid logic(nullptr, [] { return 1u; });
    TGridModel hold("AdvGridQueryHold");
    std::vector<TGridColumn> cols(3);
    cols[0].Name = "EntrustBS", cols[0].Tag = 1;
    cols[1].Name = "HoldProfit", cols[1].Tag = 8;
    cols[2].Name = "ProfitPoint", cols[2].Tag = 13;
    hold.SetColumns(cols);
    hold.SetRowCount(3);
    // SetCell takes column then row, the reverse of CellColors. The values need care when read
    // back: the sell name starts with a blank, and -1,200.00 has a thousands comma that must not
    // hide its sign.
    hold.SetCell(0, 1, "买入");
    hold.SetCell(1, 1, "-1,200.00");
    hold.SetCell(0, 2, " 卖出");
    hold.SetCell(1, 2, "300.00");
    hold.OnGetCellColor = [&](TGridModel& g, int r, int p, TCellColors& c) { logic.HoldGridGetCellColor(g, r, p, c); };
    EXPECT_EQ(hold.CellColors(1, 0).FontColor, QColor(0x80, 0, 0));
    EXPECT_EQ(hold.CellColors(2, 0).FontColor, QColor(0, 0x80, 0));
    EXPECT_EQ(hold.CellColors(1, 1).FontColor, logic.LoseColor);
    EXPECT_EQ(hold.CellColors(2, 1).FontColor, logic.ProfitColor);
    EXPECT_EQ(hold.CellColors(2, 2).Brush, QColor(0xF5, 0xF5, 0xF5));
    EXPECT_NE(hold.CellColors(1, 2).Brush, QColor(0xF5, 0xF5, 0xF5));

    TGridModel fund("AdvGridQueryFund");
    fund.SetColumns(std::vector<TGridColumn>(4));
    // The fund grid has no header, so row 0 already holds data, namely the risk ratio in column 1.
    fund.FixedRows = 0;
    fund.SetRowCount(7);
    fund.OnGetCellColor = [&](TGridModel& g, int r, int p, TCellColors& c) { logic.FundGridGetCellColor(g, r, p, c); };
    // The limit itself is not a warning: plain, only a ratio above 100% is red; inverted, only one
    // below it.
    struct {
        const char* ratio;
        bool inverted;
        QColor font;
    } cases[] = {{"100.01%", false, kRed}, {"100.00%", false, Qt::black}, {"99.99%", true, kRed}, {"100.00%", true, Qt::black}};
    for (const auto& c : cases) {
        logic.RiskRatioInverted = c.inverted;
        fund.SetCell(1, 0, c.ratio);
        EXPECT_EQ(fund.CellColors(0, 1).FontColor, c.font) << c.ratio;
        EXPECT_EQ(fund.CellColors(3, 1).FontColor, c.font) << c.ratio; // available funds follow the ratio
    }
    EXPECT_EQ(fund.CellColors(2, 1).FontColor, QColor(0x80, 0, 0));
}

// An unknown code leaves the selection where it was.
TEST_F(PriceGrid, GotoCodeSelectsTheCodesRow) {
    logic.GotoCode(1, zz, "CF501");
    EXPECT_EQ(zz.Row(), 2);
    logic.GotoCode(1, zz, "XX");
    EXPECT_EQ(zz.Row(), 2);
}

} // namespace

namespace {

// Pushes are outside input: whatever the doubles and the code field hold, a row shows text
// and never a number that was not sent.
TEST_F(PriceGrid, BrokenQuoteFieldsShowDashesAndFullCodeFieldsStillMatch) {
    // NaN and the infinities must end as "-", also in the percentage worked out from Direction.
    // 1e300 is finite, so the test asks only that it gives some text. The dash keeps the grid's
    // yellow, so a NaN price must not go through the comparison with the settlement.
    logic.UseHQFlash = true;
    THqRecord r = quote("SR501", 3510);
    r.CurrentPrice = std::numeric_limits<double>::quiet_NaN();
    r.Direction = std::numeric_limits<double>::infinity();
    r.PreUnRealAmount = -std::numeric_limits<double>::infinity();
    r.High = 1e300;
    push(r);
    EXPECT_EQ(cell("CurrentPrice", 1), "-");
    EXPECT_EQ(cell("Direction", 1), "-");
    EXPECT_EQ(cell("DirectionRange", 1), "-");
    EXPECT_EQ(cell("HoldChange", 1), "-");
    EXPECT_FALSE(cell("HighPrice", 1).isEmpty());
    EXPECT_EQ(colorsOf("CurrentPrice", 1).FontColor, kYellow);

    // The code fills all 13 bytes of its field, so reading must stop at the field's length and not
    // search for a terminating zero.
    std::vector<std::pair<QString, QString>> codes{{"ABCDEFGHIJKLM", "full"}};
    logic.LoadCodes(zz, 1, codes);
    THqRecord full = quote("ABCDEFGHIJKLM", 10); // 13 bytes: no terminator in the field
    std::memcpy(full.Reserved13, "XYZ", 3);      // what follows the field is not part of the code
    push(full);
    EXPECT_EQ(cell("CurrentPrice", 1), "10");
    logic.HandOverQuote(QByteArray("SR5")); // a short push is zero-filled and matches nothing
    logic.HandOverQuote(QByteArray());
    EXPECT_EQ(cell("CurrentPrice", 1), "10");
}

} // namespace
