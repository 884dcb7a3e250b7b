/*
 * Tracks which orders are marked in two grids and turns clicks, keys and commands into cancel
 * requests. Marks are order numbers, not row indexes, so they survive sorting; rows are translated
 * to numbers when marking and looked up again when cancelling. Single, marked and collected
 * cancels all end in WithdrawEntrust, which checks the number, sends and logs; only the
 * server-side cancel-all goes to the sender directly. Sorting and cell colouring work on the same
 * grids, and the colouring reads the marks and the shown page.
 */
#include "OrderBook.h"

#include "comm/Session.h"
#include "comm/uFollowUpOrders.h"
#include "comm/uFuturesK3Comm.h"
#include "comm/uReqParams.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uColorText.h"
#include "foundation/uTranslation.h"
#include "mainwin/uEntrustStatusRules.h"
#include "mainwin/uHoldTotals.h"
#include "platform/grid/TGridModel.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

const QString kHintCaption = QStringLiteral("操作提示");
const QString kConfirmCaption = QStringLiteral("撤单确认");
const QString kLinkDown = QStringLiteral("交易服务器断开连接，请稍候重试！");

// Status and direction words go through this translation before they are compared with cell text,
// so the cells must hold the translated words.
QString dict(const char* utf8) {
    return TranslateText(QString::fromUtf8(utf8), kTransDict);
}

// The order number as the server knows it: a positive whole number that fits the record.
std::optional<std::int32_t> positiveEntrustNo(const QString& text) {
    const QByteArray digits = text.trimmed().toLatin1();
    std::int32_t value = 0;
    const char* end = digits.constData() + digits.size();
    const auto r = std::from_chars(digits.constData(), end, value);
    // from_chars stops at the first character that is no digit, so "12a" fails on the end pointer;
    // "2147483648" fails as out of range, and "0" and "-5" on the sign test. " 1024 " passes
    // because it was trimmed.
    if (digits.isEmpty() || r.ec != std::errc() || r.ptr != end || value <= 0)
        return std::nullopt;
    return value;
}

// The position in this list is the index into the colour array, so the order must match that of
// the configured colours.
constexpr std::array<const char*, kStatusColourCount> kStatusOfColour{
    "撤废", "未报", "待报", "已报", "已报待撤", "部成待撤", "部撤", "已撤", "部成",
    "已成", "废单", "正报", "待撤", "正撤",     "待查",     "已查", "查错"};

} // namespace

bool TBusCancelSender::SendWithdraw(const TEntrustReqParam& order) {
    // The client is fetched again for each request; without one the send counts as failed.
    TFuturesK3Comm* trade = trade_ ? trade_() : nullptr;
    return trade && trade->SendWithdraw(order).Ok();
}

bool TBusCancelSender::SendWithdrawAll() {
    TFuturesK3Comm* trade = trade_ ? trade_() : nullptr;
    return trade && trade->SendWithdrawAll().Ok();
}

TOrderBook::TOrderBook(Links links) : links_(std::move(links)) {}

void TOrderBook::SetGrid(int page, TGridModel* grid) {
    if (page == kEntrustPage || page == kQueryEntrustPage)
        grids_[std::size_t(page)] = grid;
}

TGridModel* TOrderBook::Grid(int page) const {
    return page == kEntrustPage || page == kQueryEntrustPage ? grids_[std::size_t(page)] : nullptr;
}

// Gives -1 for a grid that is not one of the two; a null grid never matches an unset slot.
int TOrderBook::pageOf(const TGridModel* grid) const {
    for (int p = 0; p < 2; ++p)
        if (grid && grids_[std::size_t(p)] == grid)
            return p;
    return -1;
}

const QStringList& TOrderBook::Marks(int page) const {
    static const QStringList none;
    return page == 0 || page == 1 ? marks_[std::size_t(page)] : none;
}

// Row 0 is the header, so data rows run from 1 to RowCount() - 1. Outside them, or without a grid,
// the result is empty, which callers take as "no order".
QString TOrderBook::entrustNoOf(int page, int row) const {
    const TGridModel* g = Grid(page);
    if (!g || row < 1 || row >= g->RowCount())
        return {};
    return g->CellByName(QStringLiteral("EntrustNo"), row).trimmed();
}

QString TOrderBook::statusOf(int page, int row) const {
    const TGridModel* g = Grid(page);
    if (!g || row < 1 || row >= g->RowCount())
        return {};
    return g->CellByName(QStringLiteral("Status"), row).trimmed();
}

bool TOrderBook::IsMarked(int page, int row) const {
    const QString no = entrustNoOf(page, row);
    return !no.isEmpty() && Marks(page).contains(no);
}

// Replaces all marks of the page by this row's order. A row without an order number leaves nothing
// marked. The whole grid is repainted because rows elsewhere may have lost their mark.
void TOrderBook::markOnly(int page, int row) {
    TGridModel* g = Grid(page);
    if (!g)
        return;
    QStringList& m = marks_[std::size_t(page)];
    m.clear();
    const QString no = entrustNoOf(page, row);
    if (!no.isEmpty())
        m.append(no);
    g->Repaint();
}

void TOrderBook::ClickRow(int page, int row, bool ctrl) {
    TGridModel* g = Grid(page);
    if (!g || row < 1 || row >= g->RowCount())
        return;
    if (!ctrl) {
        markOnly(page, row);
        return;
    }
    // With Ctrl the row's mark is flipped and the others stay, so repainting this one row is
    // enough.
    QStringList& m = marks_[std::size_t(page)];
    const QString no = entrustNoOf(page, row);
    if (no.isEmpty())
        return;
    if (m.contains(no))
        m.removeAll(no);
    else
        m.append(no);
    g->RepaintRow(row);
}

// A row that is already marked keeps the whole selection, so a right click on it does not reduce
// several marks to one.
void TOrderBook::RightClickRow(int page, int row) {
    TGridModel* g = Grid(page);
    if (g && row >= 1 && row < g->RowCount() && !IsMarked(page, row))
        markOnly(page, row);
}

void TOrderBook::RowChanging(int page, int newRow, bool ctrl) {
    // With Ctrl held the marks stay as they are, which leaves the flipping to ClickRow.
    if (!ctrl)
        RightClickRow(page, newRow);
}

int TOrderBook::TargetRow(int key, const TGridModel& grid) {
    const int last = grid.RowCount() - 1;
    const int row = grid.Row();
    // A page is at least one row, even when the grid shows none. Example: 20 data rows, 10 in
    // view, current row 18: Page Down gives min(20, 28) = 20, Page Up gives 8.
    const int pageRows = std::max(1, std::min(grid.VisibleRowCount(), last));
    switch (key) {
    case Qt::Key_PageUp:
        return std::max(1, row - pageRows);
    case Qt::Key_Left:
    case Qt::Key_Up:
        return std::max(1, row - 1);
    case Qt::Key_Right:
    case Qt::Key_Down:
        return std::min(last, row + 1);
    case Qt::Key_PageDown:
        return std::min(last, row + pageRows);
    default:
        return -1;
    }
}

bool TOrderBook::KeyDown(int page, int key) {
    TGridModel* g = Grid(page);
    if (!g)
        return false;
    if (key == Qt::Key_Delete) {
        if (g->Row() >= 1 && g->Row() < g->RowCount())
            CancelMarked(page);
        // Delete counts as taken even when no data row is current and nothing was cancelled.
        return true;
    }
    const int target = TargetRow(key, *g);
    // Below 1 means another key (-1), or a step down in a grid that has only its header (0).
    if (target < 1)
        return false;
    markOnly(page, target);
    return true;
}

// Collects the order numbers now in the grid and drops marks not among them. It does not repaint,
// since a dropped mark has no row to show it.
void TOrderBook::PruneMarks(int page) {
    TGridModel* g = Grid(page);
    if (!g)
        return;
    QStringList present;
    for (int r = 1; r < g->RowCount(); ++r)
        present.append(entrustNoOf(page, r));
    QStringList& m = marks_[std::size_t(page)];
    m.erase(std::remove_if(m.begin(), m.end(), [&](const QString& no) { return !present.contains(no); }),
            m.end());
}

bool TOrderBook::IsCancellable(const QString& status) {
    const QString s = status.trimmed();
    return s == dict("未报") || s == dict("已报") || s == dict("部成") || s == dict("撤废");
}

bool TOrderBook::ask(const QString& text) const {
    // The question is skipped only when the callback is set and answers false; without a callback
    // the user is asked.
    if (links_.askBeforeCancel && !links_.askBeforeCancel())
        return true;
    return PromptService::instance().question(text, kConfirmCaption);
}

void TOrderBook::linkDownMessage() const {
    PromptService::instance().warning(kLinkDown, kHintCaption);
}

bool TOrderBook::WithdrawEntrust(const QString& entrustNo) {
    // A number that is no positive order number would cancel some other order, or none with
    // the user believing it cancelled: it is not sent at all.
    const std::optional<std::int32_t> no = positiveEntrustNo(entrustNo);
    if (!no || !links_.sender || !links_.session)
        return false;
    TEntrustReqParam order;
    // The head is filled from the session first and the order number set after it, so the number
    // sent is the checked one.
    fillEntrustHead(order, *links_.session);
    order.EntrustNo = *no;
    const bool sent = links_.sender->SendWithdraw(order);
    // The line is written whatever the send returned; the caller learns the result from the return
    // value.
    if (links_.orderLog) {
        const QTime now = links_.clock ? links_.clock() : QTime::currentTime();
        links_.orderLog(now.toString(QStringLiteral("HH:mm:ss zzz")) + QStringLiteral(" ->") +
                        QStringLiteral("委托撤单，委托号：") + QString::number(*no));
    }
    return sent;
}

void TOrderBook::DoubleClickRow(int page, int row) {
    TGridModel* g = Grid(page);
    if (!g || row < 1 || row >= g->RowCount())
        return;
    markOnly(page, row);
    const QString status = statusOf(page, row);
    if (status.isEmpty())
        return;
    // The status is tested before the link, so an order that cannot be cancelled gets its own
    // message even while the link is down.
    if (!IsCancellable(status)) {
        PromptService::instance().warning(QStringLiteral("委托状态为%1时不可撤单！").arg(status), kHintCaption);
        return;
    }
    if (!linkUp()) {
        linkDownMessage();
        return;
    }
    const QString no = entrustNoOf(page, row);
    // Tested before the question, so that the user is not asked about an order that would not be
    // sent.
    if (!positiveEntrustNo(no))
        return;
    if (!ask(QStringLiteral("真的要撤消委托号为[%1]的委托单吗？").arg(no)))
        return;
    WithdrawEntrust(no);
}

// Finds the order again by its number, because its row or status may have changed since it was
// marked. It stops at the first matching row, so one call sends at most one request.
void TOrderBook::cancelRowIfOpen(TGridModel& grid, const QString& entrustNo) {
    const int colNo = grid.ColumnByName(QStringLiteral("EntrustNo"));
    const int colStatus = grid.ColumnByName(QStringLiteral("Status"));
    if (colNo < 0 || colStatus < 0)
        return;
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (grid.Cell(colNo, r).trimmed() != entrustNo)
            continue;
        if (IsCancellable(grid.Cell(colStatus, r)))
            WithdrawEntrust(entrustNo);
        return;
    }
}

void TOrderBook::CancelMarked(int page) {
    TGridModel* g = Grid(page);
    if (!g)
        return;
    if (!linkUp()) {
        linkDownMessage();
        return;
    }
    // Orders that have left the grid are dropped first; if none remain, no question appears.
    PruneMarks(page);
    // A copy, so the loop below does not depend on later changes to the page's marks.
    const QStringList marks = marks_[std::size_t(page)];
    if (marks.isEmpty())
        return;
    if (!ask(QStringLiteral("真的要撤消所选委托吗？")))
        return;
    for (const QString& no : marks)
        cancelRowIfOpen(*g, no);
}

void TOrderBook::CancelAll() {
    if (!linkUp()) {
        linkDownMessage();
        return;
    }
    // Without a session the visible orders are cancelled, as for type 0.
    const int type = links_.session ? links_.session->operatorRecord().WithDrawAllType : 0;
    // Indexed by the cancel type. Type 2 has no text because CancelMarked asks its own question;
    // types above 3 are not asked about and match no case below.
    static const std::array<const char*, 4> kQuestions{"真的要撤消当前全部可见委托单吗？",
                                                       "真的撤销委托界面最后一次发出的可撤委托吗？", nullptr,
                                                       "真的要撤销全部可撤委托吗？"};
    if (type < 4 && kQuestions[std::size_t(type)] && !ask(QString::fromUtf8(kQuestions[std::size_t(type)])))
        return;

    // The grid of the last popup menu takes precedence over the pending-order grid. Collecting
    // after the question uses the rows as they are once the user has answered.
    TGridModel* source = popupGrid_ ? popupGrid_ : Grid(kEntrustPage);
    QStringList open;
    QString largest = QStringLiteral("-1");
    if (source)
        TEntrustStatusRules::CollectOpenEntrusts(*source, open, largest);

    switch (type) {
    // Each collected order is sent as its own request, and the follow-up queries start only after
    // the last one.
    case 0:
        for (const QString& no : open)
            WithdrawEntrust(no);
        if (links_.queryEntrust)
            links_.queryEntrust(QStringLiteral("99999999"));
        if (links_.showHoldTicked && links_.showHoldTicked() && links_.queryHold)
            links_.queryHold();
        break;
    case 1:
        WithdrawEntrust(largest); // "-1" when there is none: not sent
        break;
    case 2:
        // Any shown page other than the order query falls back to the marks of the pending-order
        // grid.
        CancelMarked(shownPage_ == kQueryEntrustPage ? kQueryEntrustPage : kEntrustPage);
        break;
    case 3:
        if (links_.sender)
            links_.sender->SendWithdrawAll();
        break;
    default:
        break;
    }
    // Only the shown page loses its marks; the other page keeps its own.
    if (shownPage_ == kEntrustPage || shownPage_ == kQueryEntrustPage) {
        marks_[std::size_t(shownPage_)].clear();
        if (TGridModel* g = Grid(shownPage_))
            g->Repaint();
    }
}

void TOrderBook::HeaderClick(TGridModel& grid, int pos, bool holdTotalsShown) {
    // Three rows are the header and two data rows, the least that can be sorted.
    if (grid.RowCount() < 3 || pos < 0 || pos >= grid.ColCount())
        return;
    // Clicks on one column step 1, 2, 0 and then 1 again, as (2 + 1) % 3 = 0. Another column
    // starts at 1. Direction 0 sorts nothing, so the rows keep the order they last had.
    if (grid.SortColumn == pos) {
        grid.SortDirection = (grid.SortDirection + 1) % 3;
    } else {
        grid.SortColumn = pos;
        grid.SortDirection = 1;
    }
    const bool totals = holdTotalsShown && (grid.Name() == QLatin1String("AdvGridQueryHold") ||
                                            grid.Name() == QLatin1String("AdvGridQueryHoldF"));
    if (grid.SortDirection != 0 && totals)
        THoldTotals::RemoveHoldTotals(grid); // totals rows sorted in would total nothing
    if (grid.SortDirection == 1)
        grid.SortByColumn(pos, false);
    else if (grid.SortDirection == 2)
        grid.SortByColumn(pos, true);
    // Same condition as the removal above, so the totals rows are taken out and put back as a
    // pair.
    if (grid.SortDirection != 0 && totals)
        THoldTotals::AddHoldTotals(grid);
    grid.NotifyLayoutChanged(); // the header's triangle
    grid.Repaint();
}

// The first listed status equal to the trimmed text gives the index of its colour. Matching is on
// the whole text, so a longer status that begins with a shorter one is not confused with it.
QColor TOrderBook::StatusColor(const std::array<int, kStatusColourCount>& colours, const QString& status) {
    const QString s = status.trimmed();
    for (int i = 0; i < kStatusColourCount; ++i)
        if (s == dict(kStatusOfColour[std::size_t(i)]))
            return colortext::toQColor(colortext::TColor(colours[std::size_t(i)]));
    return Qt::black;
}

void TOrderBook::GetCellColor(TGridModel& grid, int row, int pos, TCellColors& colors) const {
    if (row < 1 || pos < 0 || pos >= grid.ColCount())
        return;
    const int tag = grid.Column(pos).Tag;
    // Other grids give -1: they still get the direction colours and the row stripes, but no status
    // colours or marks.
    const int page = pageOf(&grid);
    const QString text = grid.Cell(pos, row);
    if (tag == 1 && page == kEntrustPage) {
        colors.FontColor = StatusColor(StatusColours, text);
    } else if (tag == 3 || tag == 4) {
        // A part of the text is enough here, and the buy word is tested first, so it wins in a
        // text that holds both.
        if (text.contains(dict("买")))
            colors.FontColor = colortext::toQColor(128);
        else if (text.contains(dict("卖")))
            colors.FontColor = colortext::toQColor(32768);
        else
            colors.FontColor = Qt::black;
    } else if (tag == 9 && page == kQueryEntrustPage && shownPage_ == kQueryEntrustPage) {
        colors.FontColor = StatusColor(StatusColours, text);
    }
    if (row % 2 == 0)
        colors.Brush = colortext::toQColor(kEvenRowColor);
    // Comes last so that a mark overrides both the stripe and the text colour set above. Only the
    // page on show displays its marks.
    if (page >= 0 && page == shownPage_ && IsMarked(page, row)) {
        colors.Brush = grid.ActiveRowColor;
        colors.FontColor = Qt::white;
    }
}
