/*
 * Lays out the fund grid and writes a funds answer into it. SetUp makes the columns and rows,
 * SetFundLabels then writes the labels, and Fill puts the amounts beside them. An empty label is
 * how SetFundLabels tells Fill that an optional value is switched off, so it must run before the
 * first Fill. The grid's cells are the only state.
 */
#include "uFundGrid.h"

#include "TGridModel.h"
#include "uQueryGridColumns.h"
#include "comm/uAnswerFields.h"
#include "foundation/BizPacket.h"
#include "foundation/uSDK.h"
#include "foundation/uTranslation.h"

#include <cmath>

namespace {

constexpr double kTiny = 0.00001;
const QString kFull = QStringLiteral("99999999.99%");
const QString kZero = QStringLiteral("0.00%");

QString dict(const char* w) {
    return TranslateText(QString::fromUtf8(w), kTransDict);
}

// A field that is missing or not finite counts as 0, so it cannot spread through the sums and
// ratios below.
double number(TBizUnpacker& u, const char* name) {
    const double v = AnswerFields::number(u, name).value_or(0);
    return std::isfinite(v) ? v : 0;
}

QString money(double v) {
    return TToolKit::FormatMoney(v);
}

QString percent(double ratio) {
    return QString::number(ratio * 100, 'f', 2) + QLatin1Char('%');
}

} // namespace

void TFundGrid::SetUp(TGridModel& grid) {
    // The result of Find is used directly, so the column table must keep an entry under this name.
    grid.SetColumns(QueryGridColumns::Make(*QueryGridColumns::Find(QStringLiteral("AdvGridQueryFund"))));
    grid.FixedRows = 0;
    grid.SetRowCount(7);
}

// The plain ratio is margin / equity, the inverted one equity / margin: equity 200 and margin 50
// give "25.00%" or "400.00%". The order of the tests matters: negative equity is decided first,
// even without margin, and near-zero values are caught before they can become a divisor.
QString TFundGrid::RiskRatioText(double equity, double margin, bool inverted) {
    if (inverted) {
        if (equity < 0)
            return kZero;
        // With no equity the margin decides: some margin gives the zero text, none gives the full
        // text.
        if (std::fabs(equity) < kTiny)
            return margin >= kTiny ? kZero : kFull;
        if (margin < kTiny)
            return kFull;
        return percent(equity / margin);
    }
    if (equity < 0)
        return kFull;
    if (std::fabs(margin) < kTiny)
        return kZero;
    if (equity < kTiny)
        return kFull;
    return percent(margin / equity);
}

void TFundGrid::SetFundLabels(TGridModel& grid, const std::array<bool, 4>& commFiled, bool inverted) {
    grid.DoubleBuffered = true;
    grid.BeginUpdate();
    grid.SetCell(0, 0, dict(inverted ? "客户风险率(倒置)" : "客户风险率"));
    grid.SetCell(0, 1, dict("期初权益"));
    grid.SetCell(0, 2, dict("当前权益"));
    grid.SetCell(0, 3, dict("可用资金"));
    grid.SetCell(0, 4, dict("可取资金"));
    grid.SetCell(0, 5, dict("质押金额"));
    // Left empty when the switch is off; Fill tests this cell and then skips the exchange ratio.
    grid.SetCell(0, 6, commFiled[2] ? dict(inverted ? "交易所风险率(倒置)" : "交易所风险率") : QString());
    grid.SetCell(2, 0, dict("平仓盈亏(盯/浮)"));
    grid.SetCell(2, 1, dict("持仓盈亏(盯/浮)"));
    grid.SetCell(2, 2, dict("总盈亏"));
    grid.SetCell(2, 3, dict("持仓保证金"));
    grid.SetCell(2, 4, dict("挂单冻结"));
    grid.SetCell(2, 5, commFiled[1] ? dict("手续费") : QString());
    grid.EndUpdate();
}

void TFundGrid::Fill(TGridModel& grid, TBizUnpacker& u, bool inverted) {
    if (u.GetRecordCount() < 1)
        return;
    u.First();
    grid.BeginUpdate();
    // Only the first value column is cleared; column 3 is overwritten cell by cell below.
    grid.ClearColumn(1);
    const double equity = number(u, "rights_balance");
    const double margin = number(u, "bail_balance");
    const double realDrop = number(u, "real_drop"), realDropFloat = number(u, "real_drop_float");
    const double holdProfit = number(u, "hold_profit"), holdProfitFloat = number(u, "hold_profit_float");

    grid.SetColWidth(0, inverted ? 120 : 110);
    // The label is written again with its value, so that both show the same direction even if it
    // differs from the one given to SetFundLabels.
    grid.SetCell(0, 0, dict(inverted ? "客户风险率(倒置)" : "客户风险率"));
    grid.SetCell(1, 0, RiskRatioText(equity, margin, inverted));
    if (!grid.Cell(0, 6).isEmpty()) {
        grid.SetCell(1, 6, RiskRatioText(equity, number(u, "exch_bail_balance"), inverted));
        grid.SetCell(0, 6, dict(inverted ? "交易所风险率(倒置)" : "交易所风险率"));
    }
    grid.SetCell(1, 1, money(number(u, "pre_rights_balance")));
    grid.SetCell(1, 2, money(equity));
    grid.SetCell(1, 3, money(number(u, "enable_balance")));
    grid.SetCell(1, 4, money(number(u, "fetch_balance")));
    grid.SetCell(1, 5, money(number(u, "futu_impawn_balance")));
    grid.SetCell(3, 0, money(realDrop) + QLatin1Char('/') + money(realDropFloat));
    grid.SetCell(3, 1, money(holdProfit) + QLatin1Char('/') + money(holdProfitFloat));
    // Each side of the slash adds its own pair before formatting: holding -30 and closed 100 give
    // 70.
    grid.SetCell(3, 2, money(holdProfit + realDrop) + QLatin1Char('/') + money(holdProfitFloat + realDropFloat));
    grid.SetCell(3, 3, money(margin));
    grid.SetCell(3, 4, money(number(u, "real_hold_balanceA")));
    if (!grid.Cell(2, 5).isEmpty())
        grid.SetCell(3, 5, money(number(u, "frozen_fare")));
    grid.Repaint();
    grid.EndUpdate();
}
