/*
 * Drives the depth frame with contract quotes, combination quotes and clicked grid rows, and reads
 * the result back from its grid and its two limit fields. SetCode comes first in the quote tests,
 * because the frame takes prices just for the code it shows. Column 0 holds the labels, column 1
 * prices and column 2 volumes. Sell levels run from 5 down to 1 in rows 0 to 4, and buy levels
 * from 1 up to 5 in rows 5 to 9.
 */
#include "QuoteRecords.h"

#include "mainwin/uFrameLevelPrice.h"
#include "mainwin/uRCPriceGrid.h"
#include "platform/grid/TGridModel.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

struct Frame : ::testing::Test {
    TFrameLevelPrice frame;
    QString cell(int col, int row) { return frame.Grid().Cell(col, row); }
};

TEST_F(Frame, ResetShowsLabelsAndDashes) {
    EXPECT_EQ(cell(0, 0), "卖5");
    EXPECT_EQ(cell(0, 5), "买1");
    EXPECT_EQ(cell(0, 10), "最新");
    EXPECT_EQ(cell(0, 12), "昨结");
    EXPECT_EQ(cell(1, 3), "-");
    EXPECT_EQ(cell(2, 9), "-");
    EXPECT_EQ(cell(1, 11), "-");
}

TEST_F(Frame, QuoteFillsEveryLevelForTheShownCodeOnly) {
    frame.SetCode("SR501");
    // The padded code still matches "SR501": trailing spaces do not count, while letter case does,
    // as the end of this test shows.
    THqRecord r = quote("SR501     ", 3500.12345);
    r.BuyPrice1 = 0;
    r.SellAmount1 = 0;
    // The arrays start at the second level: BuyLevel[0] lands in row 6 and BuyLevel[3], with
    // volume 23, in row 9. Sells run upwards, so SellLevel[0] is in row 3 and SellLevel[3], 3505,
    // in row 0.
    for (int i = 0; i < 4; ++i) {
        r.BuyLevel[i] = {3499.0 - i, 20 + i};
        r.SellLevel[i] = {3502.0 + i, 30 + i};
    }
    frame.ShowQuote(&r);
    EXPECT_EQ(cell(1, 5), "-"); // best bid 0
    EXPECT_EQ(cell(2, 4), "-"); // volume 0
    EXPECT_EQ(cell(1, 6), "3499");
    EXPECT_EQ(cell(2, 9), "23");
    EXPECT_EQ(cell(1, 3), "3502");
    EXPECT_EQ(cell(1, 0), "3505");
    EXPECT_EQ(cell(1, 10), "3500.123");
    EXPECT_DOUBLE_EQ(frame.FUpLimitPrice, 3675);

    THqRecord broken = quote("SR501", 3500);
    // A limit that is not a number must become 0, so that it never reaches later price comparisons
    // as NaN.
    broken.UpLimitPrice = std::numeric_limits<double>::quiet_NaN();
    frame.ShowQuote(&broken);
    EXPECT_EQ(frame.FUpLimitPrice, 0);
    // Brings back 3500.123, so the next check can tell an ignored quote from an applied one.
    frame.ShowQuote(&r);

    THqRecord other = quote("sr501", 1);
    frame.ShowQuote(&other); // another letter case is another code
    EXPECT_EQ(cell(1, 10), "3500.123");
    // A null record must simply be survived; nothing is checked afterwards.
    frame.ShowQuote(nullptr);
}

TEST_F(Frame, SameCodeKeepsValuesAnotherCodeResets) {
    frame.SetCode("SR501");
    const THqRecord r = quote("SR501", 3510);
    frame.ShowQuote(&r);
    // Setting the same code again must not blank the prices until the next quote.
    frame.SetCode("SR501");
    EXPECT_EQ(cell(1, 10), "3510");
    frame.SetCode("CF501");
    EXPECT_EQ(cell(1, 10), "-");
    EXPECT_EQ(frame.FUpLimitPrice, 0);
    EXPECT_EQ(frame.FDownLimitPrice, 0);
}

TEST_F(Frame, CombinationQuoteClearsTheOtherLevels) {
    frame.SetCode("SR501");
    const THqRecord r = quote("SR501", 3510);
    frame.ShowQuote(&r);
    frame.SetCode("SR501&SR505");
    const TArbiHqRecord a = arbiQuote("SR501&SR505", -12, -10);
    frame.ShowArbiQuote(&a);
    // A combination price is a difference between contracts, so a negative one is shown like any
    // other.
    EXPECT_EQ(cell(1, 5), "-12");
    EXPECT_EQ(cell(2, 4), "4");
    EXPECT_EQ(cell(1, 7), "-");
    EXPECT_EQ(cell(1, 11), "-");
    EXPECT_EQ(frame.FDownLimitPrice, -100);
}

TEST_F(Frame, LastPriceColourAgainstTheSettlement) {
    frame.SetCode("SR501");
    struct {
        double last;
        QColor font;
    } cases[] = {{3510, QColor(255, 0, 0)}, {3500, QColor(255, 255, 255)}, {3490, QColor(0, 255, 0)}};
    for (const auto& c : cases) {
        const THqRecord r = quote("SR501", c.last, 3500);
        frame.ShowQuote(&r);
        // CellColors takes the row first, the reverse of Cell: this is row 10, column 1. Price and
        // volume share the colour: red above the settlement, white at it, green below.
        EXPECT_EQ(frame.Grid().CellColors(10, 1).FontColor, c.font) << c.last;
        EXPECT_EQ(frame.Grid().CellColors(10, 2).FontColor, c.font) << c.last;
    }
    frame.Reset();
    EXPECT_EQ(frame.Grid().CellColors(10, 1).FontColor, QColor(Qt::yellow));
}

TEST_F(Frame, CombinationRowClickCopiesOnlyBestLevelsAndLimits) {
    TRCPriceGrid logic(nullptr, [] { return 1u; });
    TGridModel arbi("AdvGridPrice_Arbit");
    logic.SetGrid(5, &arbi);
    logic.LoadCodes(arbi, 5, {{"SR501&SR505", "F1"}});
    const TArbiHqRecord a = arbiQuote("SR501&SR505", -12, -10);
    logic.UpdateArbiQuote(arbi, &a, -11);
    frame.SetCode("SR501&SR505");
    // Gives every price row a known text, so whatever the row click leaves alone can be
    // recognised.
    frame.ShowContractPrices("SR501&SR505", "1", "2", "3", "4", "5", "6", "7");
    frame.ShowGridRow(arbi, 1);
    EXPECT_EQ(cell(1, 5), "-12");
    EXPECT_EQ(cell(1, 10), "5"); // last, open and settlement keep their texts
    EXPECT_EQ(frame.FUpLimitPrice, 100);
    // The first text goes to the best sell in row 4. The same call for another code must change
    // nothing.
    frame.ShowBestPrices("SR501&SR505", "8", "9", "10", "11");
    EXPECT_EQ(cell(1, 4), "8");
    frame.ShowBestPrices("other", "0", "0", "0", "0");
    EXPECT_EQ(cell(1, 4), "8");
}

TEST_F(Frame, DepthFrameScreenshot) {
    frame.resize(175, 320);
    frame.SetCode("SR501");
    THqRecord r = quote("SR501", 3512, 3500);
    for (int i = 0; i < 4; ++i) {
        r.BuyLevel[i] = {3510.0 - i, 20 + 7 * i};
        r.SellLevel[i] = {3514.0 + i, 30 + 5 * i};
    }
    frame.ShowQuote(&r);
    frame.show();
    qmtest::SaveScreenshot(frame, "mainwin_depth_frame");
    EXPECT_EQ(cell(1, 10), "3512");
}

} // namespace
