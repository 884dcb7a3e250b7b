#pragma once
// The logic behind the six price pages: the codes of each page in row order, quotes written
// into their rows, change highlights with their ticks, and the colour rules of the price,
// combination, position and fund grids.
//
// A contract quote costs one hash lookup and one copy of the record into its row; the
// cells are formatted when they are drawn, and the model repaints a burst of rows at once.
// Highlights compare what a cell shows (prices in thousandths, the unit shown), not texts.
// GUI thread only.

#include "comm/uPushRecords.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class TGridModel;
class THqCache;
class TFrameLevelPrice;
struct TCellColors;

class TRCPriceGrid {
public:
    static constexpr int kPages = 6;
    static constexpr int kArbiPage = 5;
    static constexpr int kTickRows = 1000;
    static constexpr int kTickTags = 41;
    using TickSource = std::function<std::uint32_t()>;

    // cache: where combination rows take their derived prices (may be null in tests of the
    // contract pages); ticks: the system tick count in milliseconds (a fixed one in tests).
    explicit TRCPriceGrid(THqCache* cache, TickSource ticks = {});
    ~TRCPriceGrid();
    TRCPriceGrid(const TRCPriceGrid&) = delete;
    TRCPriceGrid& operator=(const TRCPriceGrid&) = delete;

    // Gives a page's grid its columns and hands its cells and colours to this object.
    void SetGrid(int page, TGridModel* grid);
    TGridModel* Grid(int page) const;
    // The page the main window shows; its highlight block is the one pages 0..4 use.
    void SetActivePage(int page);
    int ActivePage() const { return m_activePage; }

    // Preferences and login state the colour rules read.
    bool UseHQFlash = false;
    std::int32_t FlashShowTime = 500;
    std::uint32_t FNowTick = 0;
    bool UseQuotationNet = true;
    bool English = false;
    bool RiskRatioInverted = false;
    QColor ProfitColor{0xFF, 0, 0};
    QColor LoseColor{0, 0x80, 0};
    QColor HighlightColor;
    // The depth frame that re-priced combination rows hand their best prices to.
    TFrameLevelPrice* Frame = nullptr;

    const QStringList& PageCodes(int page) const { return m_pages.at(std::size_t(page)).Codes; }

    // Exchange page 1..4 from the contract list file (lines "F<page>,code,name,...").
    void LoadCodeList(TGridModel& grid, int page, const QString& fileName);
    // Page 0 (watch list) from (code, name) pairs; page 5 from combination codes with their
    // exchange ("leg1&leg2", "F1").
    void LoadCodes(TGridModel& grid, int page, const std::vector<std::pair<QString, QString>>& entries);

    // The GUI hand-over of the market thread: the active page takes the quote.
    void HandOverQuote(const QByteArray& hqRecord);
    // Between these a contract row of the active page takes only its latest quote, written
    // at the batch's end (and whenever the pages change): a burst costs one row update and
    // one highlight comparison per contract shown, not one per quote, and the grid shows
    // the same as without the batch. Every End writes what is held, so a batch that nests
    // inside another (a message box's loop inside a hand-over) never holds rows back.
    void BeginQuoteBatch() { ++m_batchDepth; }
    void EndQuoteBatch();
    void HandOverArbiQuote(const QByteArray& arbiHqRecord);

    void UpdateQuote(int page, TGridModel& grid, const THqRecord* record);
    void UpdateArbiQuote(TGridModel& grid, const TArbiHqRecord* record, double lastPrice);
    void RefreshArbiRows(TGridModel& grid, const THqRecord& record);
    void GotoCode(int page, TGridModel& grid, const QString& code);
    // The timed repaint of the page shown: expired highlights are painted away.
    void RefreshHighlights(TGridModel& grid);

    // The last record a contract row received (none before its first quote).
    const THqRecord* RowQuote(int page, int row) const;

    // Colour handlers (TGridModel::OnGetCellColor).
    void PriceGridGetCellColor(TGridModel& grid, int row, int pos, TCellColors& colors);
    void ArbiGridGetCellColor(TGridModel& grid, int row, int pos, TCellColors& colors);
    void HoldGridGetCellColor(TGridModel& grid, int row, int pos, TCellColors& colors);
    void FundGridGetCellColor(TGridModel& grid, int row, int pos, TCellColors& colors);

    // The highlight stamp of a cell (0: none); out-of-range cells have none.
    std::uint32_t ChangeTick(int page, int row, int tag) const;

    // The text a contract cell shows for a quote (false: the Tag is not written from quotes).
    static bool QuoteText(const THqRecord& record, int tag, QString& text);

private:
    struct CodeKey {
        std::array<char, 32> Bytes{};
        bool operator==(const CodeKey& o) const { return Bytes == o.Bytes; }
    };
    struct CodeKeyHash {
        std::size_t operator()(const CodeKey& k) const noexcept;
    };
    struct RowSlot {
        THqRecord Record;
        bool HasQuote = false;
    };
    struct Page {
        TGridModel* Grid = nullptr;
        QStringList Codes;
        std::unordered_map<CodeKey, int, CodeKeyHash> RowOfCode; // first index of a code
        std::vector<RowSlot> Rows;                               // contract pages only
        std::vector<int> TagOfLogical;
    };
    using TickBlock = std::array<std::array<std::uint32_t, kTickTags>, kTickRows>;

    static CodeKey keyOf(const char* field, std::size_t width);
    static CodeKey keyOf(const QString& code);
    void indexCodes(Page& page);
    int visibleRowOf(const Page& page, const CodeKey& key) const;
    void stamp(TickBlock* block, int row, int tag);
    bool textSource(int page, int row, int logical, QString& text) const;
    void writeArbiCell(TGridModel& grid, int row, int tag, const QString& text, TickBlock& block);
    void writeArbiCellKeepingLast(TGridModel& grid, int row, int tag, int lastTag, const QString& text,
                                  TickBlock& block);
    void paintRow(TGridModel& grid, int row, TCellColors& colors);
    void highlight(TickBlock* block, int row, int tag, TCellColors& colors);

    THqCache* m_cache;
    TickSource m_ticks;
    std::array<Page, kPages> m_pages;
    std::unique_ptr<std::array<TickBlock, kPages>> m_changeTicks;
    TickBlock* m_currentTicks = nullptr;
    int m_activePage = 0;

    // Quotes held during a batch: one per row of the active page, latest wins.
    void holdQuote(const QByteArray& hqRecord);
    void writeHeldQuotes();
    int m_batchDepth = 0;
    int m_heldPage = -1;
    std::vector<THqRecord> m_heldRecords;
    std::vector<int> m_heldIndexOfRow; // by row; -1: nothing held
};
