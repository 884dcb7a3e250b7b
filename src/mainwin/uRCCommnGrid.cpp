/*
 * Writes server answers into the query grids. FillGrid picks a fill by dispatch number; most fills
 * walk the records and let writeRow format each cell after the grid's table in QueryGridColumns,
 * while lock holdings are grouped first and funds go to TFundGrid. Grid row 0 is the header, so
 * data starts at row 1. In the standard and flow fills a non-zero grid.Tag asks for the answer to
 * be appended as a further page, and grid.Hint carries the paging position. Contract lines and
 * price decimals are cached for one fill only, so each entry point clears them before writing
 * rows.
 */
#include "uRCCommnGrid.h"

#include "GridHeaderTranslation.h"
#include "TGridModel.h"
#include "uEntrustStatusRules.h"
#include "uFundGrid.h"
#include "uHoldTotals.h"
#include "uPriceFormat.h"
#include "uQueryGridColumns.h"

#include "comm/uAnswerFields.h"
#include "foundation/BizPacket.h"
#include "foundation/uBusinessToolKit.h"
#include "foundation/uSDK.h"
#include "foundation/uTranslation.h"

#include <algorithm>
#include <cmath>

namespace {

// Returns the text untrimmed; callers trim where blanks would spoil a comparison, a lookup or the
// display.
QString text(TBizUnpacker& u, const char* name) {
    return AnswerFields::rawText(u, name);
}

// A field that is missing or not a number counts as 0.
double number(TBizUnpacker& u, const char* name) {
    // Infinity and NaN are turned into 0 as well, because integerText converts to long long and
    // that conversion is undefined for them.
    const double v = AnswerFields::number(u, name).value_or(0);
    return std::isfinite(v) ? v : 0;
}

bool has(TBizUnpacker& u, const char* name) {
    return AnswerFields::has(u, name);
}

QString dict(const QString& s) {
    return TranslateText(s, kTransDict);
}

// Cuts the fraction off towards zero, so 2.7 gives "2" and -2.7 gives "-2". The value has to fit a
// long long.
QString integerText(double v) {
    return QString::number(static_cast<long long>(std::trunc(v)));
}

// The grids whose sort state the main window keeps.
bool keepsSortState(const QString& name) {
    // Grids outside this list are never re-sorted after a fill, whatever their SortDirection says.
    static const QStringList kSorted{"AdvGridEntrust",  "AdvGridQueryEntrust", "AdvGridQueryBusin",
                                     "AdvGridQueryHold", "AdvGridQueryCurrent", "AdvGridQueryHoldF"};
    return kSorted.contains(name);
}

bool isOrderGrid(const QString& name) {
    return name == QLatin1String("AdvGridEntrust") || name == QLatin1String("AdvGridQueryEntrust");
}

bool isHoldGrid(const QString& name) {
    return name == QLatin1String("AdvGridQueryHold") || name == QLatin1String("AdvGridQueryHoldF");
}

} // namespace

// The callback is kept and called only when a price needs the contract lines. It may be empty:
// both places that call it test it first and go on with an empty list.
TRCCommnGrid::TRCCommnGrid(ContractLines contractLines) : m_contractLines(std::move(contractLines)) {}

// Only the pointer is stored, so the grid has to stay alive as long as fills can reach it by this
// number.
void TRCCommnGrid::SetGrid(int dispatchNo, TGridModel* grid) {
    m_grids.insert(dispatchNo, grid);
}

// Returns false and leaves the grid untouched when its name has no table. The headers are
// translated after SetColumns because that call puts them in place.
bool TRCCommnGrid::SetUpGrid(TGridModel& grid) {
    const TQueryGridTable* table = QueryGridColumns::Find(grid.Name());
    if (!table)
        return false;
    grid.SetColumns(QueryGridColumns::Make(*table));
    TranslateGridHeaders(grid);
    return true;
}

QString TRCCommnGrid::TimeText(const QString& field) {
    // The answers send times as hhmmss numbers, so 9:19:22 arrives as "91922". An empty field
    // is no time (not midnight), and a field that is no such number is shown as it came.
    const QString trimmed = field.trimmed();
    // Longer text cannot be an hhmmss number; something like "09:19:22" has eight characters and
    // passes through unchanged.
    if (trimmed.isEmpty() || trimmed.size() > 6)
        return trimmed;
    // Padding restores the zeros a number loses: "5" becomes "000005" and then "00:00:05". Text
    // such as "12a" pads to "00012a", fails the digit test and is returned unpadded.
    const QString digits = TToolKit::PadLeft(trimmed, QStringLiteral("0"), 6);
    if (digits.size() != 6 || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return trimmed;
    return digits.left(2) + u':' + digits.mid(2, 2) + u':' + digits.right(2);
}

// Finds the decimals of a contract once per fill and remembers them under the trimmed, upper-case
// code, so an answer with many rows of one contract looks it up a single time.
int TRCCommnGrid::decimalsOf(const QString& code) {
    const QString key = code.trimmed().toUpper();
    const auto it = m_fillDecimals.constFind(key);
    if (it != m_fillDecimals.constEnd())
        return *it;
    // The lines are fetched at the first code not yet cached, so a fill without price columns
    // never asks for them. While the list stays empty, each new code asks again.
    if (m_fillLines.isEmpty() && m_contractLines)
        m_fillLines = m_contractLines();
    const int decimals = TPriceFormat::PriceDecimals(m_fillLines, key, 0);
    m_fillDecimals.insert(key, decimals);
    return decimals;
}

// Fetches the contract lines on every call instead of using the per-fill cache, so it also works
// outside a fill and sees the current lines.
QString TRCCommnGrid::FormatPrice(const QString& code, double tick, double value) const {
    return TPriceFormat::FormatPrice(m_contractLines ? m_contractLines() : QStringList(), code, tick, value);
}

// Does nothing when no grid is found for the number.
void TRCCommnGrid::FillGrid(int dispatchNo, TBizUnpacker& rows, const QString& cursor) {
    if (TGridModel* grid = Grid(dispatchNo))
        FillGrid(*grid, rows, dispatchNo, cursor);
}

void TRCCommnGrid::FillGrid(TGridModel& grid, TBizUnpacker& rows, int dispatchNo, const QString& cursor) {
    // Dropping the caches here lets a change in the contract lines take effect with the next fill.
    m_fillLines.clear();
    m_fillDecimals.clear();
    // Rewinds the answer, so a caller may have read records from it before.
    rows.First();
    try {
        switch (dispatchNo) {
        case GridFill::Entrust:
        case GridFill::QueryEntrust:
        case GridFill::Business:
        case GridFill::Hold:
        case GridFill::HoldOrderBook:
        case GridFill::Appointment:
        case GridFill::HisEntrust:
        case GridFill::HisBusiness:
            standardFill(grid, rows, dispatchNo, cursor);
            break;
        case GridFill::LockHold:
            lockHoldFill(grid, rows);
            break;
        case GridFill::Fund:
            TFundGrid::Fill(grid, rows, RiskRatioInverted);
            break;
        case GridFill::Current:
            flowFill(grid, rows, cursor);
            break;
        case GridFill::HisTransfer:
            historyTransferFill(grid, rows);
            break;
        default:
            break;
        }
    } catch (const std::exception&) {
        // A broken answer keeps the rows written before the fault; the grid must not stay
        // in an update that never ends.
    }
    // After a normal fill the update is already closed and this does nothing; after an exception
    // it closes what the fill left open. It also ends an update that the caller opened around this
    // call.
    while (grid.Updating())
        grid.EndUpdate();
}

// Formats the current record into one existing row and does not move to the next record; the loops
// that call it do that. A grid without a table is left as it is.
void TRCCommnGrid::writeRow(TGridModel& grid, int row, TBizUnpacker& u) {
    const TQueryGridTable* table = QueryGridColumns::Find(grid.Name());
    if (!table)
        return;
    const bool english = LType() == kEnglishLType;
    for (const TQueryColumn& c : table->Columns) {
        // Going by Tag keeps the values right when the grid holds its columns in another order
        // than the table. A column the grid lacks is skipped.
        const int pos = grid.ColumnByTag(c.Tag);
        if (pos < 0)
            continue;
        QString value;
        switch (c.Form) {
        case TFieldForm::Plain:
            value = text(u, c.Field);
            break;
        case TFieldForm::Trimmed:
            value = text(u, c.Field).trimmed();
            break;
        case TFieldForm::Dict:
            value = dict(text(u, c.Field));
            break;
        case TFieldForm::DictTrimmed:
            value = dict(text(u, c.Field).trimmed());
            break;
        case TFieldForm::MsgTrimmed:
            value = TranslateText(text(u, c.Field).trimmed(), kTransMsg);
            break;
        case TFieldForm::BS:
            value = TBusinessToolKit::TranslatedName(TBusinessToolKit::GetBSName(text(u, c.Field).trimmed()));
            break;
        case TFieldForm::KP:
            value = TBusinessToolKit::TranslatedName(TBusinessToolKit::GetKPName(text(u, c.Field).trimmed()));
            break;
        // Decimals depend on the contract, so the row's contract_code is read along with the
        // price.
        case TFieldForm::Price: {
            const QString code = text(u, "contract_code").trimmed();
            value = QString::number(number(u, c.Field), 'f', decimalsOf(code));
            break;
        }
        case TFieldForm::Money:
            value = TToolKit::FormatMoney(number(u, c.Field));
            break;
        case TFieldForm::Int:
            value = integerText(number(u, c.Field));
            break;
        case TFieldForm::Int10:
            value = QString::number(number(u, c.Field), 'f', 0).rightJustified(10, QLatin1Char(' '));
            break;
        // Format 'f' with no decimals rounds, whereas integerText in the Int case cuts off.
        case TFieldForm::Int10Trim:
        case TFieldForm::Int0:
            value = QString::number(number(u, c.Field), 'f', 0);
            break;
        case TFieldForm::Time6:
            value = TimeText(text(u, c.Field));
            break;
        case TFieldForm::Hedge:
        case TFieldForm::HedgeIfSent: {
            // Here continue moves on to the next column without reaching SetCell, so the cell
            // keeps the text it had; a break would write an empty value over it.
            if (c.Form == TFieldForm::HedgeIfSent && !has(u, c.Field))
                continue;
            const double hedge = number(u, c.Field);
            if (hedge == 0)
                value = dict(QStringLiteral("投机"));
            else if (hedge == 1)
                value = dict(QStringLiteral("套保"));
            else
                continue;
            break;
        }
        case TFieldForm::Average: {
            // An order without lots per hand has no average to show; a division would
            // print "inf" or "nan" into the grid.
            const double amount = number(u, "business_amount");
            // A balance of 105010 for 3 lots of 10 gives 105010 / 3 / 10 = 3500.33333, rounded to
            // 3500.3333 and then printed with the contract's decimals, so 3500.3 with one. Below
            // one lot the average stays 0.
            const double perHand = number(u, "amount_per_hand");
            double average = 0;
            if (amount >= 1 && perHand != 0)
                average = std::round(number(u, "business_balance") / amount / perHand * 10000) / 10000;
            const QString code = text(u, "contract_code").trimmed();
            value = QString::number(average, 'f', decimalsOf(code));
            break;
        }
        case TFieldForm::Prop:
            value = TEntrustStatusRules::EntrustPropName(text(u, c.Field).trimmed());
            break;
        case TFieldForm::Weave:
            value = TEntrustStatusRules::WeaveTypeName(text(u, c.Field).trimmed());
            break;
        case TFieldForm::HisOpen:
            value = integerText(number(u, "enable_amount") - number(u, "today_open_amount"));
            break;
        case TFieldForm::PreBalance:
            value = TToolKit::FormatMoney(number(u, "post_balance") - number(u, "occur_balance"));
            break;
        case TFieldForm::IntIfSent:
            // Unlike HedgeIfSent, a missing field writes an empty text and so clears what an
            // earlier answer left in the cell.
            value = has(u, c.Field) ? integerText(number(u, c.Field)) : QString();
            break;
        }
        // Field name and grid name are both tested because AdvGridPreService also has a remark
        // column, which must stay as sent.
        if (english && c.Field && QLatin1String(c.Field) == QLatin1String("remark") &&
            grid.Name() == QLatin1String("AdvGridQueryCurrent"))
            value = EnglishRemark(value, text(u, "business_name").trimmed());
        grid.SetCell(pos, row, value);
    }
}

// Writes the records from row target downwards; the caller must make sure that row exists. Further
// rows are added only when another record follows and the grid has no row for it: with a header,
// one blank row and 3 records, two rows are added and no blank one is left at the end.
void TRCCommnGrid::writeRows(TGridModel& grid, TBizUnpacker& rows, int target, const QString& cursor) {
    const int answerRows = rows.GetRecordCount();
    for (int i = 0; i < answerRows && !rows.Eof(); ++i, ++target, rows.Next()) {
        writeRow(grid, target, rows);
        // An empty cursor leaves the Hint of an earlier fill in place, and so does an answer
        // without records.
        if (!cursor.isEmpty())
            grid.Hint = cursor;
        if (i + 1 < answerRows && target + 1 >= grid.RowCount())
            grid.AddRow();
    }
}

// Sorting comes first, because it moves rows and the selection is restored by row number, not by
// record. Row 0 is the header and is never selected; a number beyond the last row is dropped.
void TRCCommnGrid::resortAndReselect(TGridModel& grid, int rememberedRow) {
    if (keepsSortState(grid.Name()) && grid.SortDirection != 0 && grid.SortColumn >= 0)
        grid.SortByColumn(grid.SortColumn, grid.SortDirection == 2);
    if (rememberedRow >= 1 && rememberedRow < grid.RowCount())
        grid.SetRow(rememberedRow);
}

// Fills in two ways. With Tag 0 the records overwrite the rows from 1 on and leftover rows are cut
// off afterwards; otherwise they go below the existing rows and nothing is removed.
void TRCCommnGrid::standardFill(TGridModel& grid, TBizUnpacker& rows, int dispatchNo, const QString& cursor) {
    grid.BeginUpdate();
    const int remembered = grid.Row();
    const int answerRows = rows.GetRecordCount();
    int target = 1;
    if (grid.Tag != 0) {
        // RowCount includes the header, so it is the index of the row about to be added: with 21
        // rows the new one is row 21. An empty page adds no row.
        target = grid.RowCount();
        if (answerRows > 0)
            grid.AddRow();
    }
    const int first = target;
    writeRows(grid, rows, target, cursor);
    if (grid.Tag == 0) {
        // With 3 records from row 1 the last answer row is 3; in a grid of 11 rows, 7 are removed
        // starting at row 4.
        const int lastAnswerRow = first + answerRows - 1;
        if (answerRows == 0) {
            grid.ClearRows();
        } else if (lastAnswerRow + 1 < grid.RowCount()) {
            grid.RemoveRows(lastAnswerRow + 1, grid.RowCount() - lastAnswerRow - 1);
        }
    }
    // The totals go on after the trailing rows are gone, so they can never be taken for
    // rows of the previous answer and removed with them.
    if (isHoldGrid(grid.Name()) && (dispatchNo == GridFill::Hold || dispatchNo == GridFill::HoldOrderBook) &&
        FShowTotalHolds)
        THoldTotals::AddHoldTotals(grid);
    // The append request holds for one fill only; unless Tag is set again, the next answer
    // replaces the rows.
    grid.Tag = 0;
    resortAndReselect(grid, remembered);
    // The order grids show what is chosen by their marks alone: an empty book has no order
    // to choose, so its one blank row must not look selected.
    if (isOrderGrid(grid.Name()))
        grid.ActiveRowShow = false;
    grid.Repaint();
    grid.EndUpdate();
}

// Clears the grid before writing instead of trimming it afterwards, so no old rows can remain
// below a shorter answer. When appending, the old rows stay and writing starts in a new row at the
// end.
void TRCCommnGrid::flowFill(TGridModel& grid, TBizUnpacker& rows, const QString& cursor) {
    grid.BeginUpdate();
    const int remembered = grid.Row();
    int target = 1;
    if (grid.Tag == 0) {
        grid.ClearRows();
    } else {
        target = grid.RowCount();
        if (rows.GetRecordCount() > 0)
            grid.AddRow();
    }
    // Reset before the rows are written, so an answer that breaks off midway does not leave the
    // grid in append mode.
    grid.Tag = 0;
    writeRows(grid, rows, target, cursor);
    resortAndReselect(grid, remembered);
    grid.Repaint();
    grid.EndUpdate();
}

// Replaces the content each time: it does not look at grid.Tag, keeps no paging position and
// neither sorts nor restores the selection.
void TRCCommnGrid::historyTransferFill(TGridModel& grid, TBizUnpacker& rows) {
    grid.BeginUpdate();
    const int answerRows = rows.GetRecordCount();
    int row = 1;
    for (int i = 0; i < answerRows && !rows.Eof(); ++i, ++row) {
        if (row >= grid.RowCount())
            grid.AddRow();
        writeRow(grid, row, rows);
        rows.Next();
    }
    // After the loop row is one past the last written row. With 2 records it is 3, so a grid of 6
    // rows loses the 3 rows from there on.
    if (answerRows == 0)
        grid.ClearRows();
    else if (row < grid.RowCount())
        grid.RemoveRows(row, grid.RowCount() - row);
    grid.Repaint();
    grid.EndUpdate();
}

void TRCCommnGrid::lockHoldFill(TGridModel& grid, TBizUnpacker& rows) {
    // One row per contract and hedge type, both sides side by side: a row that mixed two
    // contracts would propose a lock of lots that no position holds.
    struct LockRow {
        QString Code;
        int Hedge = -1; // -1 when the answer has no hedge_type
        double Buy = 0, Sell = 0, TodayBuy = 0, TodaySell = 0;
        // Kept apart from the sums so that a side with 0 lots shows "0" while a side without any
        // record stays blank.
        bool HasBuy = false, HasSell = false;
    };
    std::vector<LockRow> lockRows;
    const bool hedged = rows.FieldExists("hedge_type");
    for (int i = 0; i < rows.GetRecordCount() && !rows.Eof(); ++i, rows.Next()) {
        const QString code = text(rows, "contract_code").trimmed();
        // Any number other than 1 counts as 0 here, unlike in writeRow, where other numbers leave
        // the cell alone. With no hedge_type in the answer all records get -1 and are grouped by
        // contract only.
        const int hedge = hedged ? (number(rows, "hedge_type") == 1 ? 1 : 0) : -1;
        // Records of the same contract and hedge type are added up, so buys of 3 and 2 lots become
        // one row with 5. Rows keep the order in which the contracts first appear.
        auto it = std::find_if(lockRows.begin(), lockRows.end(),
                               [&](const LockRow& r) { return r.Code == code && r.Hedge == hedge; });
        // The iterator is taken from insert because growing the vector invalidates older ones.
        if (it == lockRows.end())
            it = lockRows.insert(lockRows.end(), LockRow{code, hedge});
        const QString bs = text(rows, "entrust_bs").trimmed();
        // "1" adds to the buy side and "2" to the sell side; a record with another value still
        // gets its row, but no lots.
        if (bs == QLatin1String("1")) {
            it->Buy += number(rows, "enable_amount");
            it->TodayBuy += number(rows, "today_open_amount");
            it->HasBuy = true;
        } else if (bs == QLatin1String("2")) {
            it->Sell += number(rows, "enable_amount");
            it->TodaySell += number(rows, "today_open_amount");
            it->HasSell = true;
        }
    }

    // The answer has been read completely by now, so a fault while reading leaves the grid's old
    // rows untouched.
    grid.BeginUpdate();
    // One row for the header plus at least one data row, so an empty answer keeps a blank row: 0
    // groups want 2 rows, 3 groups want 4.
    const int wanted = 1 + std::max(int(lockRows.size()), 1);
    while (grid.RowCount() < wanted)
        grid.AddRow();
    if (grid.RowCount() > wanted)
        grid.RemoveRows(wanted, grid.RowCount() - wanted);
    // Old texts have to go first, because the hedge, buy and sell cells below are written only
    // when there is something to show.
    for (int r = 1; r < grid.RowCount(); ++r)
        grid.ClearRowTexts(r);
    // These columns have the Plain form and get no right alignment from Make, so the number is
    // padded to ten characters: 12 becomes eight blanks and 12.
    const auto lots = [](double value) { return QString::number(value, 'f', 0).rightJustified(10); };
    const int colHedge = grid.ColumnByTag(3);
    for (std::size_t i = 0; i < lockRows.size(); ++i) {
        const LockRow& l = lockRows[i];
        const int row = int(i) + 1;
        grid.SetCell(grid.ColumnByTag(0), row, l.Code);
        if (l.Hedge >= 0)
            grid.SetCell(colHedge, row, l.Hedge == 0 ? QStringLiteral("投机") : QStringLiteral("套保"));
        if (l.HasBuy) {
            grid.SetCell(grid.ColumnByTag(1), row, lots(l.Buy));
            grid.SetCell(grid.ColumnByTag(4), row, lots(l.TodayBuy));
        }
        if (l.HasSell) {
            grid.SetCell(grid.ColumnByTag(2), row, lots(l.Sell));
            grid.SetCell(grid.ColumnByTag(5), row, lots(l.TodaySell));
        }
    }
    // The hedge column is shown only when the answer tells the hedge types apart; the width is set
    // each time because the next answer may differ.
    if (colHedge >= 0)
        grid.SetColWidth(colHedge, hedged ? 70 : 0);
    // Today's opened lots stay in the row as data but are hidden from the user.
    for (int tag : {4, 5})
        grid.SetColWidth(grid.ColumnByTag(tag), 0);
    grid.Repaint();
    grid.Tag = 0;
    grid.EndUpdate();
}

// Puts the records in reverse order, the last one on top, and inserts a further page above the
// rows already there. It does not pass through FillGrid, so it clears the caches, rewinds the
// answer and catches faults itself.
void TRCCommnGrid::FillBankRequestGrid(TGridModel& grid, TBizUnpacker& rows, bool firstPage) {
    constexpr int kPageRows = 500;
    m_fillLines.clear();
    m_fillDecimals.clear();
    rows.First();
    grid.BeginUpdate();
    const int remembered = grid.Row();
    const int n = rows.GetRecordCount();
    // ClearRows leaves one blank data row, so a first page of n records needs only n - 1 more; a
    // later page needs all n.
    if (firstPage) {
        grid.ClearRows();
        if (n > 1)
            grid.InsertRows(1, n - 1);
    } else if (n > 0) {
        grid.InsertRows(1, n);
    }
    try {
        for (int i = 0; i < n && !rows.Eof(); ++i, rows.Next()) {
            // With 3 records, the first goes to row 3 and the last to row 1. Hint follows the
            // record just written, so it ends at the last record's position.
            writeRow(grid, n - i, rows);
            grid.Hint = text(rows, "position_str").trimmed();
        }
    } catch (const std::exception&) {
    }
    // Only a full page keeps its position; with any other count Hint is emptied, which leaves no
    // position to page on from.
    if (n != kPageRows)
        grid.Hint.clear();
    if (remembered >= 1 && remembered < grid.RowCount())
        grid.SetRow(remembered);
    grid.Repaint();
    grid.EndUpdate();
}

// Uses the standard fill with an empty cursor, so the grid's Hint is not changed.
void TRCCommnGrid::FillAppointmentGrid(TGridModel& grid, TBizUnpacker& rows) {
    FillGrid(grid, rows, GridFill::Appointment, QString());
}

// Replaces the known Chinese words in a remark one by one and adds blanks, commas and colons,
// since the source text runs on without separators. Words not listed here stay as they are.
QString TRCCommnGrid::EnglishRemark(const QString& remark, const QString& businessName) {
    QString r = remark.trimmed();
    const auto tr = [](const char* w) { return dict(QString::fromUtf8(w)); };
    // The business name goes first because it may contain one of the words below; once that word
    // was replaced, the name would no longer match. An empty name is skipped, as replacing an
    // empty string would insert the new text throughout the remark.
    if (!businessName.isEmpty())
        r.replace(businessName, TranslateText(businessName, kTransMsg) + QLatin1Char(','));
    r.replace(QStringLiteral("开仓"), tr("开仓"));
    r.replace(QStringLiteral("平仓"), tr("平仓"));
    r.replace(QStringLiteral("持仓"), QLatin1Char(',') + tr("持仓") + QLatin1Char(':'));
    r.replace(QStringLiteral("买入"), QLatin1Char(' ') + tr("买入") + QLatin1Char(','));
    r.replace(QStringLiteral("卖出"), QLatin1Char(' ') + tr("卖出") + QLatin1Char(','));
    // The dictionary is asked for a different word than the one found in the remark, so the two
    // strings must not be made equal.
    r.replace(QStringLiteral("帐号"), tr("客户账号") + QLatin1Char(':'));
    r.replace(QStringLiteral("合约"), QLatin1Char(',') + tr("合约") + QLatin1Char(':'));
    r.replace(QStringLiteral("价格"), QLatin1Char(',') + tr("价格") + QLatin1Char(':'));
    return r;
}
