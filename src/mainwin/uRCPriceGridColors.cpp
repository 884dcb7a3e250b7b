// The colour rules of TRCPriceGrid: prices by rise and fall, profits by sign, sides by
// word, the risk ratio, and the change highlights of the price pages.

#include "uRCPriceGrid.h"

#include "TGridModel.h"
#include "uPriceFormat.h"
#include "uPriceGridColumns.h"

#include "foundation/uTranslation.h"
#include "foundation/ui/ReadableColor.h"

using namespace PriceGridColumns;

namespace {

const QColor kRed(0xFF, 0, 0), kLime(0, 0xFF, 0), kWhite(0xFF, 0xFF, 0xFF), kYellow(0xFF, 0xFF, 0),
    kMaroon(0x80, 0, 0), kGreen(0, 0x80, 0), kBlack(0, 0, 0), kBand(0xF5, 0xF5, 0xF5);

// Rise red, fall lime, unchanged white; compared in the thousandths a cell shows.
QColor bySign(std::int64_t difference) {
    return difference > 0 ? kRed : (difference < 0 ? kLime : kWhite);
}

} // namespace

// Settles the row's fill before any change highlight. When column 0 of row 1 has text, the current
// row is filled with ActiveRowColor and the others with the grid's colour; when it is empty, Brush
// stays as it came and the grid's own active-row mark is used instead.
void TRCPriceGrid::paintRow(TGridModel& grid, int row, TCellColors& colors) {
    if (UseQuotationNet) {
        grid.ActiveRowShow = false; // the main window outlines the current row
        return;
    }
    if (!grid.Cell(0, 1).isEmpty()) {
        grid.ActiveRowShow = false;
        colors.Brush = row == grid.Row() ? grid.ActiveRowColor : grid.Color;
    } else {
        grid.ActiveRowShow = true;
    }
}

void TRCPriceGrid::highlight(TickBlock* block, int row, int tag, TCellColors& colors) {
    if (!UseHQFlash || !block || row < 0 || row >= kTickRows || tag < 0 || tag >= kTickTags)
        return;
    // A reference, so that clearing an expired stamp reaches the block. Zero means there is no
    // change to show, and a cleared cell stays plain when the tick count comes round again. A
    // stamp of 0xFFFFFF00 seen at tick 0x100 is 0x200, or 512 ms, old.
    std::uint32_t& stamp = (*block)[std::size_t(row)][std::size_t(tag)];
    if (stamp == 0)
        return;
    // Tick counts wrap after 49 days: the difference modulo 2^32 is the elapsed time.
    if (FlashShowTime > 0 && std::uint32_t(FNowTick - stamp) < std::uint32_t(FlashShowTime))
        colors.Brush = HighlightColor;
    else
        stamp = 0;
}

void TRCPriceGrid::PriceGridGetCellColor(TGridModel& grid, int row, int pos, TCellColors& colors) {
    if (row < 1)
        return;
    const int tag = grid.Column(pos).Tag;
    const QString text = grid.Cell(pos, row);
    if (text == QLatin1String("-")) {
        colors.FontColor = kYellow;
    } else {
        switch (tag) {
        case CurrentPrice:
        case BuyPrice1:
        case SellPrice1:
        case HighPrice:
        case LowPrice:
        case AvgPrice: {
            // The reference is the same row's PreSquarePrice: 3500.2 against 3500 differs by 200
            // thousandths and turns red, an equal price stays white.
            const double settle = TPriceFormat::CellNumber(grid.CellByName(QStringLiteral("PreSquarePrice"), row));
            colors.FontColor = bySign(TPriceFormat::Thousandths(TPriceFormat::CellNumber(text)) -
                                      TPriceFormat::Thousandths(settle));
            break;
        }
        case Direction:
        case HoldChange:
        case DirectionRange:
            colors.FontColor = bySign(TPriceFormat::Thousandths(TPriceFormat::CellNumber(text)));
            break;
        default:
            break;
        }
    }
    // The order matters: paintRow sets the fill, highlight may replace it, and ReadableOn must
    // judge the font against the final brush.
    paintRow(grid, row, colors);
    highlight(m_currentTicks, row, tag, colors);
    // The rules were drawn for a black grid; a style may give any background.
    colors.FontColor = readablecolor::ReadableOn(colors.FontColor, colors.Brush);
}

void TRCPriceGrid::ArbiGridGetCellColor(TGridModel& grid, int row, int pos, TCellColors& colors) {
    if (row < 1)
        return;
    const int tag = grid.Column(pos).Tag;
    const QString text = grid.Cell(pos, row);
    if (text == QLatin1String("-")) {
        colors.FontColor = kYellow;
    } else if (tag == ArbiBuyPrice || tag == ArbiSellPrice || tag == LastPrice) {
        const int lastTag = tag == ArbiBuyPrice ? BuyPriceLast : (tag == ArbiSellPrice ? SellPriceLast : LastPriceLast);
        // Used for a cell that holds no number. With only the earlier price unreadable the cell
        // counts as risen and turns red; with only the current one unreadable it turns lime. Equal
        // values, two unreadable ones included, are red.
        constexpr double kUnreadable = -1000000;
        const double now = TPriceFormat::CellNumber(text, kUnreadable);
        const double before = TPriceFormat::CellNumber(grid.Cell(grid.ColumnByTag(lastTag), row), kUnreadable);
        colors.FontColor = TPriceFormat::Thousandths(now) >= TPriceFormat::Thousandths(before) ? kRed : kLime;
    } else if (tag == ArbiHighPrice || tag == ArbiUpLimitPrice) {
        colors.FontColor = kRed;
    } else if (tag == ArbiLowPrice || tag == ArbiDownLimitPrice) {
        colors.FontColor = kLime;
    }
    paintRow(grid, row, colors);
    // The stamps come from the kArbiPage block, whatever block m_currentTicks points to.
    highlight(&(*m_changeTicks)[kArbiPage], row, tag, colors);
    colors.FontColor = readablecolor::ReadableOn(colors.FontColor, colors.Brush);
}

void TRCPriceGrid::HoldGridGetCellColor(TGridModel& grid, int row, int pos, TCellColors& colors) {
    if (row < 1)
        return;
    const int tag = grid.Column(pos).Tag;
    const QString text = grid.Cell(pos, row);
    // The sign is read from the text, not from a number: "-12.5" gets LoseColor, while "12.5", "0"
    // and an empty cell get ProfitColor.
    if (tag == 8 || tag == 9 || tag == 13) {
        colors.FontColor = text.trimmed().contains(QLatin1Char('-')) ? LoseColor : ProfitColor;
    } else if (tag == 1 && !text.isEmpty()) {
        // The word is looked for in its translated form and may be part of a longer text.
        if (text.contains(TranslateText(QStringLiteral("买"), kTransDict)))
            colors.FontColor = kMaroon;
        else if (text.contains(TranslateText(QStringLiteral("卖"), kTransDict)))
            colors.FontColor = kGreen;
        else
            colors.FontColor = kBlack;
    }
    // Row 0 has already returned, so the band falls on rows 2, 4, 6 and so on, over any brush
    // passed in.
    if (row % 2 == 0)
        colors.Brush = kBand;
    colors.FontColor = readablecolor::ReadableOn(colors.FontColor, colors.Brush);
}

// Row 0 is data in this grid, so it is coloured too, unlike in the other three.
void TRCPriceGrid::FundGridGetCellColor(TGridModel& grid, int row, int pos, TCellColors& colors) {
    if (pos != 1)
        return;
    if (row == 1 || row == 2) {
        colors.FontColor = kMaroon;
    } else if (row == 0 || row == 3) {
        const QString ratioText = grid.Cell(1, 0);
        // Both alarm rows judge the ratio in row 0. "85.25%" is cut to "85.25" and becomes 8525;
        // without a percent sign left(-1) keeps the whole text. Rounding to whole hundredths keeps
        // binary fractions out of the comparison.
        const std::int64_t hundredths =
            std::llround(TPriceFormat::CellNumber(ratioText.left(ratioText.indexOf(QLatin1Char('%')))) * 100);
        // 10000 is 100.00%: 8525 alarms only when RiskRatioInverted is set, and exactly 100% never
        // does.
        const bool alarm = RiskRatioInverted ? hundredths < 10000 : hundredths > 10000;
        colors.FontColor = alarm ? kRed : kBlack;
    }
    colors.FontColor = readablecolor::ReadableOn(colors.FontColor, colors.Brush);
}
