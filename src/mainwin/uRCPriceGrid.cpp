/*
 * Keeps the rows of six price pages in step with incoming quotes and records when a shown value
 * changed, so that it can be highlighted. Loading a page fixes its codes, grid rows and lookup
 * index together; a quote then finds its row by code. On contract pages the record is copied into
 * a slot and turned into text only when the grid asks for it, while the combination page stores
 * finished texts in its cells. Both paths stamp changes with FNowTick in a per-page tick block.
 * During a batch, contract quotes are held per row, and they are written before a page, grid or
 * code list changes, because they refer to the rows as they stood.
 */
#include "uRCPriceGrid.h"

#include "GridHeaderTranslation.h"
#include "TGridModel.h"
#include "uFrameLevelPrice.h"
#include "uPriceFormat.h"
#include "uPriceGridColumns.h"

#include "comm/uContractList.h"
#include "comm/uHqCache.h"
#include "foundation/uBusinessToolKit.h"
#include "foundation/uTranslation.h"
#include "platform/Gbk.h"

#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <chrono>
#include <cstring>

using namespace PriceGridColumns;

namespace {

// The 32-bit millisecond count wraps after about 49.7 days, so ages have to be taken as unsigned
// differences, which stay right across the wrap. The steady clock keeps them independent of
// changes to the system time.
std::uint32_t steadyTicks() {
    using namespace std::chrono;
    return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

// Stopping at the first zero byte agrees with operator==, which compares all 32 bytes: keyOf
// leaves only zeros behind the code, so equal keys hash equally.
std::size_t TRCPriceGrid::CodeKeyHash::operator()(const CodeKey& k) const noexcept {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : k.Bytes) {
        if (c == 0)
            break;
        h = (h ^ std::uint8_t(c)) * 1099511628211ull;
    }
    return std::size_t(h);
}

// The field need not end in a zero byte; width bounds the scan. For example, "  cu2405 " becomes
// "CU2405", and a field of blanks gives the empty key.
TRCPriceGrid::CodeKey TRCPriceGrid::keyOf(const char* field, std::size_t width) {
    // Codes compare without regard to (ASCII) case and without surrounding blanks, as the
    // page lists search them.
    std::size_t end = 0;
    while (end < width && field[end] != 0)
        ++end;
    std::size_t begin = 0;
    while (begin < end && field[begin] == ' ')
        ++begin;
    while (end > begin && field[end - 1] == ' ')
        --end;
    CodeKey key;
    // At most 31 bytes are kept, so the last byte stays zero. Longer codes that agree in their
    // first 31 bytes give the same key.
    const std::size_t n = std::min(end - begin, key.Bytes.size() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        const char c = field[begin + i];
        key.Bytes[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    return key;
}

// Encodes to GBK first, so that a code from a list and the same code in a record field yield the
// same bytes.
TRCPriceGrid::CodeKey TRCPriceGrid::keyOf(const QString& code) {
    const QByteArray bytes = gbk::encode(code.trimmed());
    return keyOf(bytes.constData(), std::size_t(bytes.size()));
}

// The tick blocks live on the heap because of their size: 6 pages x 1000 rows x 41 tags x 4 bytes
// is 984,000 bytes. Without a tick source the steady clock is used.
TRCPriceGrid::TRCPriceGrid(THqCache* cache, TickSource ticks)
    : m_cache(cache), m_ticks(ticks ? std::move(ticks) : TickSource(steadyTicks)),
      m_changeTicks(std::make_unique<std::array<TickBlock, kPages>>()) {
    for (auto& block : *m_changeTicks)
        for (auto& row : block)
            row.fill(0);
    // The palette exists only with a QGuiApplication. With a plain core application, or none at
    // all, the cast gives null and the fixed blue is taken.
    HighlightColor = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                         ? QGuiApplication::palette().color(QPalette::Highlight)
                         : QColor(0, 0x78, 0xD7);
    m_currentTicks = &(*m_changeTicks)[0];
}

TRCPriceGrid::~TRCPriceGrid() = default;

// Passing null only unregisters the page's grid; its codes and row slots stay. The handlers
// installed below capture this object, so it must outlive their use by the grid.
void TRCPriceGrid::SetGrid(int page, TGridModel* grid) {
    writeHeldQuotes(); // held rows belong to the rows as they stand
    if (page < 0 || page >= kPages)
        return;
    Page& p = m_pages[std::size_t(page)];
    p.Grid = grid;
    if (!grid)
        return;
    grid->SetColumns(page == kArbiPage ? ArbiColumns() : ContractColumns());
    TranslateGridHeaders(*grid);
    // Tags are kept by logical column, the index the text source is called with, so the lookup
    // does not depend on the order in which the columns are displayed.
    p.TagOfLogical.clear();
    for (int i = 0; i < grid->ColCount(); ++i)
        p.TagOfLogical.push_back(grid->ColumnAtLogical(i).Tag);
    if (page == kArbiPage) {
        grid->OnGetCellColor = [this](TGridModel& g, int row, int pos, TCellColors& c) {
            ArbiGridGetCellColor(g, row, pos, c);
        };
    } else {
        // Only contract pages draw their text from row slots. The combination page has no such
        // source, and its cells hold the text themselves.
        grid->CellTextSource = [this, page](int row, int logical, QString& text) {
            return textSource(page, row, logical, text);
        };
        grid->OnGetCellColor = [this](TGridModel& g, int row, int pos, TCellColors& c) {
            PriceGridGetCellColor(g, row, pos, c);
        };
    }
}

TGridModel* TRCPriceGrid::Grid(int page) const {
    return page >= 0 && page < kPages ? m_pages[std::size_t(page)].Grid : nullptr;
}

void TRCPriceGrid::SetActivePage(int page) {
    if (page < 0 || page >= kPages)
        return;
    // Must run before the switch: UpdateQuote stamps through m_currentTicks, which still points at
    // the block of the page the held quotes belong to.
    writeHeldQuotes();
    m_activePage = page;
    // The combination page works on its own block; the contract pages share the pointer.
    if (page != kArbiPage)
        m_currentTicks = &(*m_changeTicks)[std::size_t(page)];
}

// Maps each code to its grid row, which is its list index plus one because row 0 is not a code
// row. emplace keeps the first entry, so when a code is listed twice only its upper row receives
// quotes.
void TRCPriceGrid::indexCodes(Page& page) {
    page.RowOfCode.clear();
    page.RowOfCode.reserve(std::size_t(page.Codes.size()));
    for (int i = 0; i < page.Codes.size(); ++i)
        page.RowOfCode.emplace(keyOf(page.Codes[i]), i + 1);
}

// A file that cannot be opened gives an empty list, which still goes to LoadCodes and empties the
// page.
void TRCPriceGrid::LoadCodeList(TGridModel& grid, int page, const QString& fileName) {
    writeHeldQuotes(); // held rows belong to the rows as they stand
    if (page < 1 || page > 4)
        return;
    std::vector<std::pair<QString, QString>> entries;
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        const QString wanted = QStringLiteral("F%1").arg(page);
        const QStringList lines = gbk::decode(file.readAll()).split(QLatin1Char('\n'));
        for (QString line : lines) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            const QStringList fields = line.split(QLatin1Char(','));
            // The page mark must match exactly, while code and name are trimmed. For page 1,
            // "F1,cu2405,name,x" is taken and its fourth field ignored; "F2,..." lines and lines
            // with fewer than three fields are skipped.
            if (fields.size() < 3 || fields[0] != wanted)
                continue;
            entries.emplace_back(fields[1].trimmed(), fields[2].trimmed());
        }
    }
    LoadCodes(grid, page, entries);
}

// Rebuilds codes, cells, slots and index as one step, since all of them rely on the same row
// numbers. The second value of an entry is the name on contract pages and the exchange on the
// combination page.
void TRCPriceGrid::LoadCodes(TGridModel& grid, int page, const std::vector<std::pair<QString, QString>>& entries) {
    writeHeldQuotes(); // held rows belong to the rows as they stand
    if (page < 0 || page >= kPages)
        return;
    Page& p = m_pages[std::size_t(page)];
    p.Codes.clear();
    // Emptied before the grid is refilled, so that textSource finds no slot and cannot show an old
    // quote under a new code.
    p.Rows.clear();
    grid.BeginUpdate();
    grid.ClearRows();
    // One row more than there are entries: row 0 is kept apart and codes start at row 1. Three
    // entries give four rows.
    grid.SetRowCount(int(entries.size()) + 1);
    int row = 1;
    for (const auto& [code, second] : entries) {
        p.Codes << code;
        for (int pos = 0; pos < grid.ColCount(); ++pos) {
            const int tag = grid.Column(pos).Tag;
            // The dash is more than decoration: UpdateArbiQuote fills the combination type only
            // while its cell still holds it, and a contract row's first quote is compared with
            // this text.
            QString text = QStringLiteral("-");
            if (page == kArbiPage) {
                const auto [leg1, leg2] = THqCache::legsOf(code);
                if (tag == FirstCode)
                    text = leg1;
                else if (tag == SecondCode)
                    text = leg2;
                else if (tag == ArbiCode)
                    text = code;
                else if (tag == ArbiExchType)
                    text = second;
                else if ((tag >= BuyPriceLast && tag <= SellAmountLast) || tag == LastPriceLast)
                    text.clear();
            } else if (tag == Code) {
                text = code;
            } else if (tag == CodeName) {
                text = English ? code : second;
            }
            grid.SetCell(pos, row, text);
        }
        ++row;
    }
    // Gives each code a fresh slot without a quote; row n uses slot n - 1.
    if (page != kArbiPage)
        p.Rows.resize(entries.size());
    indexCodes(p);
    grid.EndUpdate();
}

// Returns -1 for an unknown code, a page without a grid or a row that is not to be written. With
// TopRow 1 and 20 visible rows, rows up to 21 pass. Only the lower edge is tested, so a row above
// TopRow passes too.
int TRCPriceGrid::visibleRowOf(const Page& page, const CodeKey& key) const {
    const auto it = page.RowOfCode.find(key);
    if (it == page.RowOfCode.end() || !page.Grid)
        return -1;
    const int row = it->second;
    // Rows below the window are not written: the snapshot of the scroll brings them. The
    // partly visible last row is in the window: it is subscribed and shown like the others.
    if (row > page.Grid->TopRow() + page.Grid->VisibleRowCount() || row >= page.Grid->RowCount())
        return -1;
    return row;
}

// Cells beyond the block's 1000 rows or 41 tags are ignored: they still show their values but get
// no change highlight.
void TRCPriceGrid::stamp(TickBlock* block, int row, int tag) {
    if (!block || row < 0 || row >= kTickRows || tag < 0 || tag >= kTickTags)
        return;
    (*block)[std::size_t(row)][std::size_t(tag)] = FNowTick;
}

// Formats one cell from a record. For a tag not listed it returns false and leaves text untouched.
// The tags handled here must match those of shownKey, or a column would show changes without
// highlighting them.
bool TRCPriceGrid::QuoteText(const THqRecord& r, int tag, QString& text) {
    switch (tag) {
    case CurrentPrice: text = TPriceFormat::FormatValue(r.CurrentPrice); return true;
    case BuyPrice1: text = TPriceFormat::FormatValue(r.BuyPrice1); return true;
    case BuyAmount1: text = TPriceFormat::FormatCount(r.BuyAmount1); return true;
    case SellPrice1: text = TPriceFormat::FormatValue(r.SellPrice1); return true;
    case SellAmount1: text = TPriceFormat::FormatCount(r.SellAmount1); return true;
    case RealAmount: text = TPriceFormat::FormatCount(r.RealAmount); return true;
    case UnRealAmount: text = TPriceFormat::FormatCount(r.UnRealAmount); return true;
    case Direction:
        // Without a previous settlement price the change has no base, so a dash is shown instead
        // of a number.
        text = r.PreSquarePrice != 0 && std::isfinite(r.Direction) ? ContractList::formatDecimal3(r.Direction)
                                                                   : QStringLiteral("-");
        return true;
    case DirectionRange: text = TPriceFormat::FormatPercent(r.Direction, r.PreSquarePrice); return true;
    case HighPrice: text = TPriceFormat::FormatValue(r.High); return true;
    case LowPrice: text = TPriceFormat::FormatValue(r.Low); return true;
    case AvgPrice: {
        // For exchange type F4 this column shows the previous settlement price in place of the
        // average; shownKey makes the same switch.
        const bool financial = gbk::fromField(r.ExchType, sizeof r.ExchType).trimmed() == QLatin1String("F4");
        text = TPriceFormat::FormatValue(financial ? r.PreSquarePrice : r.AvgPrice);
        return true;
    }
    case OpenPrice: text = TPriceFormat::FormatValue(r.OpenPrice); return true;
    case PreSquarePrice: text = TPriceFormat::FormatValue(r.PreSquarePrice); return true;
    case UpLimitPrice: text = TPriceFormat::FormatValue(r.UpLimitPrice); return true;
    case DownLimitPrice: text = TPriceFormat::FormatValue(r.DownLimitPrice); return true;
    case preClosePrice: text = TPriceFormat::FormatValue(r.preClosePrice); return true;
    case HoldChange: {
        const double change = double(r.UnRealAmount) - r.PreUnRealAmount;
        text = std::isfinite(change) ? ContractList::formatGeneral(change) : QStringLiteral("-");
        return true;
    }
    case ExchType: text = gbk::fromField(r.ExchType, sizeof r.ExchType).trimmed(); return true;
    default: return false;
    }
}

namespace {

// The smallest 64-bit value stands for a cell that shows a dash, far away from the keys of real
// prices.
constexpr std::int64_t kDash = INT64_MIN;

std::int64_t valueKey(double v) {
    // Non-finite values and those nearer to zero than 0.00001 share the dash key, so a move from 0
    // to 0.000001 counts as no change.
    return (!std::isfinite(v) || std::fabs(v) < 0.00001) ? kDash : TPriceFormat::Thousandths(v);
}

// What a cell shows, as a number: two quotes give the same key exactly when the cell's
// text stays the same, so highlights need no formatting.
bool shownKey(const THqRecord& r, int tag, std::int64_t& key) {
    switch (tag) {
    case CurrentPrice: key = valueKey(r.CurrentPrice); return true;
    case BuyPrice1: key = valueKey(r.BuyPrice1); return true;
    case BuyAmount1: key = r.BuyAmount1; return true;
    case SellPrice1: key = valueKey(r.SellPrice1); return true;
    case SellAmount1: key = r.SellAmount1; return true;
    case RealAmount: key = r.RealAmount; return true;
    case UnRealAmount: key = r.UnRealAmount; return true;
    case Direction: key = r.PreSquarePrice != 0 ? TPriceFormat::Thousandths(r.Direction) : kDash; return true;
    case DirectionRange:
        // Zero change has a key of its own and is tested first, so it is kept apart from the dash
        // even when PreSquarePrice is zero.
        if (r.Direction == 0)
            key = kDash + 1;
        else if (r.PreSquarePrice == 0)
            key = kDash;
        else
            key = TPriceFormat::Thousandths(r.Direction / r.PreSquarePrice * 10);
        return true;
    case HighPrice: key = valueKey(r.High); return true;
    case LowPrice: key = valueKey(r.Low); return true;
    case AvgPrice: {
        const bool financial = std::memcmp(r.ExchType, "F4", 2) == 0;
        key = valueKey(financial ? r.PreSquarePrice : r.AvgPrice);
        return true;
    }
    case OpenPrice: key = valueKey(r.OpenPrice); return true;
    case PreSquarePrice: key = valueKey(r.PreSquarePrice); return true;
    case UpLimitPrice: key = valueKey(r.UpLimitPrice); return true;
    case DownLimitPrice: key = valueKey(r.DownLimitPrice); return true;
    case preClosePrice: key = valueKey(r.preClosePrice); return true;
    case HoldChange: key = TPriceFormat::Thousandths(double(r.UnRealAmount) - r.PreUnRealAmount); return true;
    // Packs the first three bytes into one number, so "F4" followed by a zero byte becomes
    // 0x463400.
    case ExchType: key = std::int64_t(std::uint8_t(r.ExchType[0])) << 16 | std::uint8_t(r.ExchType[1]) << 8 |
                         std::uint8_t(r.ExchType[2]);
        return true;
    default: return false;
    }
}

} // namespace

// Returns false for row 0, for rows without a slot and before the first quote, which leaves the
// text to the grid's own cell.
bool TRCPriceGrid::textSource(int page, int row, int logical, QString& text) const {
    const Page& p = m_pages[std::size_t(page)];
    if (row < 1 || std::size_t(row) > p.Rows.size() || logical < 0 || std::size_t(logical) >= p.TagOfLogical.size())
        return false;
    const RowSlot& slot = p.Rows[std::size_t(row - 1)];
    return slot.HasQuote && QuoteText(slot.Record, p.TagOfLogical[std::size_t(logical)], text);
}

// The pointer leads into the page's slots: the next quote for the row overwrites the record, and
// LoadCodes for the page invalidates the pointer.
const THqRecord* TRCPriceGrid::RowQuote(int page, int row) const {
    if (page < 0 || page >= kArbiPage)
        return nullptr;
    const Page& p = m_pages[std::size_t(page)];
    if (row < 1 || std::size_t(row) > p.Rows.size() || !p.Rows[std::size_t(row - 1)].HasQuote)
        return nullptr;
    return &p.Rows[std::size_t(row - 1)].Record;
}

// Finds the row, stamps the columns whose shown value differs, then stores the record. Null
// records, the combination page, a grid not registered for the page and rows that visibleRowOf
// rejects are all ignored.
void TRCPriceGrid::UpdateQuote(int page, TGridModel& grid, const THqRecord* record) {
    if (!record || page < 0 || page >= kArbiPage)
        return;
    Page& p = m_pages[std::size_t(page)];
    if (p.Grid != &grid)
        return;
    const int row = visibleRowOf(p, keyOf(record->Code, sizeof record->Code));
    if (row < 0 || std::size_t(row) > p.Rows.size())
        return;
    RowSlot& slot = p.Rows[std::size_t(row - 1)];
    if (UseHQFlash) {
        FNowTick = m_ticks();
        if (m_currentTicks) {
            for (std::size_t logical = 0; logical < p.TagOfLogical.size(); ++logical) {
                const int tag = p.TagOfLogical[logical];
                std::int64_t before = 0, after = 0;
                // Code and name columns do not come from quotes, and shownKey turns down other
                // tags without a quote value.
                if (tag <= CodeName || !shownKey(*record, tag, after))
                    continue;
                bool changed;
                if (slot.HasQuote) {
                    // The result needs no check: the same tag has just been accepted for the new
                    // record.
                    shownKey(slot.Record, tag, before);
                    changed = before != after;
                } else {
                    // With no earlier record to compare, the new text is held against the cell's
                    // placeholder, so a first price is stamped while a value shown as a dash is
                    // not.
                    QString text;
                    QuoteText(*record, tag, text);
                    changed = text != grid.Cell(grid.ColumnByTag(tag), row);
                }
                if (changed)
                    stamp(m_currentTicks, row, tag);
            }
        }
    }
    // Stored only after the comparison, which needs the old record. The cells are not written; the
    // grid is told that the row changed and fetches the texts through textSource.
    slot.Record = *record;
    slot.HasQuote = true;
    grid.NoteRowChanged(row);
}

// A column the grid lacks is skipped. The old text has to be read before SetCell, or no change
// would ever be seen.
void TRCPriceGrid::writeArbiCell(TGridModel& grid, int row, int tag, const QString& text, TickBlock& block) {
    const int pos = grid.ColumnByTag(tag);
    if (pos < 0)
        return;
    const QString old = grid.Cell(pos, row);
    grid.SetCell(pos, row, text);
    if (UseHQFlash && old != text)
        stamp(&block, row, tag);
}

// The cell's text before this write goes to its last-value column, which the colour rule
// compares against.
void TRCPriceGrid::writeArbiCellKeepingLast(TGridModel& grid, int row, int tag, int lastTag, const QString& text,
                                            TickBlock& block) {
    // Copied on each write, even when the text stays the same. Going 10, 12, 12 leaves 10 as the
    // last value after the second write and 12 after the third, so the difference lasts for one
    // update.
    grid.SetCell(grid.ColumnByTag(lastTag), row, grid.Cell(grid.ColumnByTag(tag), row));
    writeArbiCell(grid, row, tag, text, block);
}

// Writes a pushed combination quote into its row. The last price is passed in separately by the
// caller.
void TRCPriceGrid::UpdateArbiQuote(TGridModel& grid, const TArbiHqRecord* record, double lastPrice) {
    if (!record)
        return;
    Page& p = m_pages[kArbiPage];
    if (p.Grid != &grid)
        return;
    const int row = visibleRowOf(p, keyOf(record->Code, sizeof record->Code));
    if (row < 0)
        return;
    if (UseHQFlash)
        FNowTick = m_ticks();
    TickBlock& block = (*m_changeTicks)[kArbiPage];
    grid.BeginUpdate();
    const auto withLast = [&](int tag, int lastTag, const QString& text) {
        writeArbiCellKeepingLast(grid, row, tag, lastTag, text, block);
    };
    for (int pos = 0; pos < grid.ColCount(); ++pos) {
        switch (grid.Column(pos).Tag) {
        case ArbiType:
            // The type is worked out once, while the cell still holds the placeholder; later
            // quotes leave it alone.
            if (grid.Cell(pos, row) == QLatin1String("-")) {
                QString kind = grid.Cell(pos, row);
                TBusinessToolKit::GetArbitrageKind(QChar::fromLatin1(record->ArbiType),
                                                   gbk::fromField(record->Code), kind);
                writeArbiCell(grid, row, ArbiType, TranslateText(kind, kTransDict), block);
            }
            break;
        case LastPrice: withLast(LastPrice, LastPriceLast, TPriceFormat::FormatValue(lastPrice)); break;
        case ArbiBuyPrice: withLast(ArbiBuyPrice, BuyPriceLast, TPriceFormat::FormatValue(record->BuyPrice)); break;
        case ArbiBuyAmount: withLast(ArbiBuyAmount, BuyAmountLast, TPriceFormat::FormatCount(record->BuyAmount)); break;
        case ArbiSellPrice: withLast(ArbiSellPrice, SellPriceLast, TPriceFormat::FormatValue(record->SellPrice)); break;
        case ArbiSellAmount:
            withLast(ArbiSellAmount, SellAmountLast, TPriceFormat::FormatCount(record->SellAmount));
            break;
        case TotalBuyAmount:
            writeArbiCell(grid, row, TotalBuyAmount, TPriceFormat::FormatCount(record->TotalBuyAmount), block);
            break;
        case TotalSellAmount:
            writeArbiCell(grid, row, TotalSellAmount, TPriceFormat::FormatCount(record->TotalSellAmount), block);
            break;
        case ArbiHighPrice: writeArbiCell(grid, row, ArbiHighPrice, TPriceFormat::FormatValue(record->High), block); break;
        case ArbiLowPrice: writeArbiCell(grid, row, ArbiLowPrice, TPriceFormat::FormatValue(record->Low), block); break;
        case ArbiUpLimitPrice:
            writeArbiCell(grid, row, ArbiUpLimitPrice, TPriceFormat::FormatValue(record->UpLimitPrice), block);
            break;
        case ArbiDownLimitPrice:
            writeArbiCell(grid, row, ArbiDownLimitPrice, TPriceFormat::FormatValue(record->DownLimitPrice), block);
            break;
        default:
            break;
        }
    }
    grid.EndUpdate();
}

// Re-prices the visible combinations that have the quoted contract as a leg: a quote for cu2405
// touches cu2405&cu2406. Only the record's code is used; the prices come from the cache.
void TRCPriceGrid::RefreshArbiRows(TGridModel& grid, const THqRecord& record) {
    Page& p = m_pages[kArbiPage];
    if (p.Grid != &grid)
        return;
    if (UseHQFlash)
        FNowTick = m_ticks();
    const QString code = gbk::fromField(record.Code).trimmed();
    const int colFirst = grid.ColumnByTag(FirstCode), colSecond = grid.ColumnByTag(SecondCode);
    const int colCode = grid.ColumnByTag(ArbiCode);
    TickBlock& block = (*m_changeTicks)[kArbiPage];
    // Clips the window to the last existing row. The sum is taken in long long so that a large
    // TopRow cannot overflow int.
    const long long last = std::min<long long>(grid.RowCount() - 1,
                                               (long long)grid.TopRow() + grid.VisibleRowCount());
    grid.BeginUpdate();
    for (int row = grid.TopRow(); row <= last; ++row) {
        // Legs are compared as exact text, case included, unlike the lookups that go through
        // keyOf.
        if (grid.Cell(colFirst, row) != code && grid.Cell(colSecond, row) != code)
            continue;
        TArbiHqRecord combined;
        // Zeroed so that, without a cache, the row is written from zeros and not from stray
        // memory.
        std::memset(&combined, 0, sizeof combined);
        gbk::toField(combined.Code, sizeof combined.Code, grid.Cell(colCode, row));
        const double lastPrice = m_cache ? m_cache->CalcArbiPrices(combined, false) : 0;
        const auto withLast = [&](int tag, int lastTag, const QString& text) {
            writeArbiCellKeepingLast(grid, row, tag, lastTag, text, block);
        };
        withLast(ArbiBuyPrice, BuyPriceLast, TPriceFormat::FormatValue(combined.BuyPrice));
        withLast(ArbiBuyAmount, BuyAmountLast, TPriceFormat::FormatCount(combined.BuyAmount));
        withLast(ArbiSellPrice, SellPriceLast, TPriceFormat::FormatValue(combined.SellPrice));
        withLast(ArbiSellAmount, SellAmountLast, TPriceFormat::FormatCount(combined.SellAmount));
        withLast(LastPrice, LastPriceLast, TPriceFormat::FormatValue(lastPrice));
        // A frame of zero width is not fed. The values are read back from the cells just written,
        // so frame and grid show the same texts.
        if (Frame && Frame->width() > 0)
            Frame->ShowBestPrices(grid.Cell(colCode, row), grid.CellByName(QStringLiteral("SellPrice"), row),
                                  grid.CellByName(QStringLiteral("SellAmount"), row),
                                  grid.CellByName(QStringLiteral("BuyPrice"), row),
                                  grid.CellByName(QStringLiteral("BuyAmount"), row));
    }
    grid.EndUpdate();
}

// The index lookup ignores case, but the row is selected only if its Code cell equals the given
// text exactly.
void TRCPriceGrid::GotoCode(int page, TGridModel& grid, const QString& code) {
    if (page < 0 || page >= kArbiPage)
        return;
    const Page& p = m_pages[std::size_t(page)];
    const auto found = p.RowOfCode.find(keyOf(code));
    if (found == p.RowOfCode.end())
        return;
    const int row = found->second;
    if (grid.CellByName(QStringLiteral("Code"), row) == code)
        grid.SetRow(row);
}

void TRCPriceGrid::RefreshHighlights(TGridModel& grid) {
    // Moved forward before the repaint, since the colour rules judge the age of a stamp against
    // FNowTick; with no quotes coming in, nothing else would advance it.
    FNowTick = m_ticks();
    grid.Repaint();
}

std::uint32_t TRCPriceGrid::ChangeTick(int page, int row, int tag) const {
    if (page < 0 || page >= kPages || row < 0 || row >= kTickRows || tag < 0 || tag >= kTickTags)
        return 0;
    return (*m_changeTicks)[std::size_t(page)][std::size_t(row)][std::size_t(tag)];
}

// Decides by the page shown. In a batch, contract quotes are held; the combination page is outside
// batching and re-prices its rows at once.
void TRCPriceGrid::HandOverQuote(const QByteArray& hqRecord) {
    if (m_batchDepth > 0 && m_activePage != kArbiPage) {
        holdQuote(hqRecord);
        return;
    }
    const THqRecord record = readHqRecord(hqRecord);
    TGridModel* grid = Grid(m_activePage);
    if (!grid)
        return;
    if (m_activePage == kArbiPage)
        RefreshArbiRows(*grid, record);
    else
        UpdateQuote(m_activePage, *grid, &record);
}

void TRCPriceGrid::EndQuoteBatch() {
    // A surplus End leaves the depth at zero, so the next Begin still opens a batch.
    if (m_batchDepth > 0)
        --m_batchDepth;
    writeHeldQuotes();
}

void TRCPriceGrid::holdQuote(const QByteArray& hqRecord) {
    const Page& p = m_pages[std::size_t(m_activePage)];
    if (!p.Grid)
        return;
    // Held rows are numbers on one page only, so those of another page are written out before this
    // page's are collected.
    if (m_heldPage != m_activePage) {
        writeHeldQuotes();
        m_heldPage = m_activePage;
    }
    THqRecord record = readHqRecord(hqRecord);
    // Rows out of view are left out here as UpdateQuote leaves them out.
    const int row = visibleRowOf(p, keyOf(record.Code, sizeof record.Code));
    if (row < 1 || std::size_t(row) > p.Rows.size())
        return;
    // Grows to the highest row seen, with new entries at -1. For row 7 the size becomes 8.
    if (m_heldIndexOfRow.size() <= std::size_t(row))
        m_heldIndexOfRow.resize(std::size_t(row) + 1, -1);
    // Holds the row's position in m_heldRecords. Three quotes for row 7 at the start of a batch
    // give one push at position 0 and two overwrites of it, so the batch's write covers the row
    // once.
    int& held = m_heldIndexOfRow[std::size_t(row)];
    if (held < 0) {
        held = int(m_heldRecords.size());
        m_heldRecords.push_back(record);
    } else {
        m_heldRecords[std::size_t(held)] = record;
    }
}

void TRCPriceGrid::writeHeldQuotes() {
    if (m_heldRecords.empty())
        return;
    const int page = m_heldPage;
    // Taken out first: UpdateQuote may reach code that hands over again.
    std::vector<THqRecord> records;
    records.swap(m_heldRecords);
    std::fill(m_heldIndexOfRow.begin(), m_heldIndexOfRow.end(), -1);
    m_heldPage = -1;
    // If the page no longer has a grid, the held quotes are dropped.
    if (TGridModel* grid = Grid(page)) {
        for (const THqRecord& record : records)
            UpdateQuote(page, *grid, &record);
    }
    records.clear();
    // Non-empty here means that a nested hand-over has held new quotes meanwhile; swapping then
    // would lose them.
    if (m_heldRecords.empty())
        m_heldRecords.swap(records); // keeps the storage for the next batch
}

// Taken only while the combination page is shown; there is no batching on this path.
void TRCPriceGrid::HandOverArbiQuote(const QByteArray& arbiHqRecord) {
    TGridModel* grid = Grid(kArbiPage);
    if (m_activePage != kArbiPage || !grid)
        return;
    const TArbiHqRecord record = readArbiHqRecord(arbiHqRecord);
    // The calculation gets a copy, so the pushed prices and amounts reach the row as received and
    // only the returned last price is derived.
    TArbiHqRecord derived = record;
    const double lastPrice = m_cache ? m_cache->CalcArbiPrices(derived, true) : 0;
    UpdateArbiQuote(*grid, &record, lastPrice);
}
