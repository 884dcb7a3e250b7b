/*
 * Writes figures reported by a plug-in into the cells of two grids. ApplyHoldProfit searches the
 * rows for each record by contract, side and hedge word, comparing cell texts; ApplyFundSummary
 * splits one text and fills fixed cells, passing the risk ratios through InvertRiskRatio when
 * asked. Both keep their writes between BeginUpdate and EndUpdate and then repaint. Cells are
 * addressed column first, then row.
 */
#include "RealPLGrids.h"

#include "foundation/uBusinessToolKit.h"
#include "foundation/uSDK.h"
#include "foundation/uTranslation.h"
#include "platform/Gbk.h"
#include "platform/grid/TGridModel.h"

namespace RealPLGrids {

namespace {

// Stands for a ratio without a finite inverse; InvertRiskRatio swaps it with the zero text, so
// turning either one twice gives it back.
const QString kInfiniteRatio = QStringLiteral("99999999.99%");
const QString kZeroRatio = QStringLiteral("0.00%");

QString dict(const QString& word) {
    return TranslateText(word, kTransDict);
}

} // namespace

void ApplyHoldProfit(TGridModel& grid, const TPluginProfitList& profits) {
    const int colCode = grid.ColumnByName(QStringLiteral("ContractCode"));
    const int colBs = grid.ColumnByName(QStringLiteral("EntrustBS"));
    const int colProfitF = grid.ColumnByName(QStringLiteral("HoldProfit_F"));
    const int colProfit = grid.ColumnByName(QStringLiteral("HoldProfit"));
    const int colHedge = grid.ColumnByName(QStringLiteral("HedgeType"));
    const int colPoint = grid.ColumnByName(QStringLiteral("ProfitPoint"));
    // Leaving before BeginUpdate keeps the update calls paired. The other columns are optional and
    // are tested where they are used.
    if (colCode < 0 || colBs < 0)
        return;
    const QString speculation = dict(QStringLiteral("投机"));
    const QString hedge = dict(QStringLiteral("套保"));
    grid.BeginUpdate();
    for (const TPluginProfit& p : profits) {
        const QString code = gbk::fromField(p.ContractCode, sizeof p.ContractCode).trimmed();
        // The side is turned into its translated name because it is compared directly with the
        // cell's text.
        const QString side = TBusinessToolKit::TranslatedName(
            TBusinessToolKit::GetBSName(gbk::fromField(p.EntrustBS, sizeof p.EntrustBS).trimmed()));
        const int wanted = p.HedgeFilter == -1 ? 1 : 2;
        int matched = 0;
        // Row 0 is never matched. The scan stops once the record has its rows, so with filter -1 a
        // second row of the same contract and side stays untouched.
        for (int row = 1; row < grid.RowCount() && matched < wanted; ++row) {
            if (grid.Cell(colCode, row) != code || grid.Cell(colBs, row) != side)
                continue;
            if (p.HedgeFilter != -1) {
                // A filter such as 5, or a grid without the hedge column, passes over every row,
                // so the record writes nothing.
                if (colHedge < 0 || (p.HedgeFilter != 0 && p.HedgeFilter != 1))
                    continue;
                if (grid.Cell(colHedge, row) != (p.HedgeFilter == 0 ? speculation : hedge))
                    continue;
            }
            ++matched;
            if (colProfit >= 0)
                grid.SetCell(colProfit, row, TToolKit::FormatMoney(p.DayProfit + p.SecondProfit));
            if (colProfitF >= 0)
                grid.SetCell(colProfitF, row, TToolKit::FormatMoney(p.DayProfit));
            // Only a cell that already has text is replaced; an empty one stays empty.
            if (colPoint >= 0 && !grid.Cell(colPoint, row).isEmpty())
                grid.SetCell(colPoint, row, QString::number(p.ProfitPoint));
        }
    }
    grid.EndUpdate();
    grid.Repaint();
}

QString InvertRiskRatio(const QString& text) {
    if (text == kInfiniteRatio)
        return kZeroRatio;
    if (text == kZeroRatio)
        return kInfiniteRatio;
    bool ok = false;
    double percent = text.section(QLatin1Char('%'), 0, 0).trimmed().toDouble(&ok);
    // A text that is not a number counts as 0 and so ends as the infinite text below.
    if (!ok)
        percent = 0;
    const double x = percent / 100;
    // This floor keeps the division away from zero and also catches negative ratios.
    if (x <= 0.0001)
        return kInfiniteRatio;
    // For "80.00%" x is 0.8, and 100 / 0.8 gives "125.00%".
    return QString::number(100 / x, 'f', 2) + QLatin1Char('%');
}

void ApplyFundSummary(TGridModel& grid, const QString& text, bool riskRatioInverted) {
    using namespace realpl;
    const QStringList fields = text.split(QLatin1Char(kFundSummarySeparator));
    // A summary with too few fields yields empty texts instead of an index out of range.
    const auto field = [&](int i) { return i < fields.size() ? fields.at(i) : QString(); };
    const auto ratio = [&](const QString& value) { return riskRatioInverted ? InvertRiskRatio(value) : value; };
    grid.BeginUpdate();
    grid.SetCell(3, 1, field(kFundHoldProfit) + QLatin1Char('/') + field(kFundHoldProfitFloat));
    grid.SetCell(3, 2, field(kFundTotalProfit) + QLatin1Char('/') + field(kFundTotalProfitFloat));
    grid.SetCell(1, 2, field(kFundRightsBalance));
    grid.SetCell(1, 0, ratio(field(kFundClientRiskRatio)));
    // Row 6 takes a value only while its cell in column 0 holds text.
    if (!grid.Cell(0, 6).isEmpty())
        grid.SetCell(1, 6, ratio(field(kFundExchangeRiskRatio)));
    grid.EndUpdate();
    grid.Repaint();
}

} // namespace RealPLGrids
