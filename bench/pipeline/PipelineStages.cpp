#include "PipelineStages.h"

#include "RecordedMarket.h"
#include "mainwin/uRCPriceGrid.h"
#include "platform/grid/TGridModel.h"

#include <array>

namespace {

// The price grid logic over six full price pages, as the main window owns it: every quote
// goes to the page shown, a row takes the latest quote of its contract in a batch, and the
// page's model coalesces the rows of a batch into one repaint.
// The page shown moves through the watch list and the four exchanges as a trader would
// click through them, every kQuotesPerPage quotes, unless one page is to stay shown.
class PriceGridStage : public ICommHandover {
public:
    PriceGridStage(const RecordedMarket& market, THqCache* cache, int shownPage)
        : grid_(cache), fixedPage_(shownPage) {
        for (int p = 0; p < TRCPriceGrid::kPages; ++p)
            grid_.SetGrid(p, &pages_[std::size_t(p)]);
        for (int p = 0; p < TRCPriceGrid::kArbiPage; ++p)
            grid_.LoadCodes(pages_[std::size_t(p)], p, market.pageCodes[std::size_t(p)]);
        grid_.LoadCodes(pages_[TRCPriceGrid::kArbiPage], TRCPriceGrid::kArbiPage, market.combinations);
        grid_.UseHQFlash = true; // the costlier setting: every changed cell is stamped
        grid_.SetActivePage(fixedPage_ >= 0 ? fixedPage_ : 0);
        for (auto& page : pages_)
            QObject::connect(&page, &QAbstractItemModel::dataChanged, [this] { ++changeNotices_; });
    }

    ShownPageWrites Writes() const {
        ShownPageWrites w;
        const int page = grid_.ActivePage();
        w.rows = pages_[std::size_t(page)].RowCount() - 1;
        for (int row = 1; row <= w.rows; ++row)
            w.quotedRows += grid_.RowQuote(page, row) ? 1 : 0;
        w.changeNotices = changeNotices_;
        return w;
    }

    void BeginHandOverBatch() override {
        if (fixedPage_ < 0 && seen_ >= kQuotesPerPage) {
            seen_ = 0;
            grid_.SetActivePage((grid_.ActivePage() + 1) % TRCPriceGrid::kArbiPage);
        }
        shown_ = grid_.Grid(grid_.ActivePage());
        shown_->BeginUpdate();
        grid_.BeginQuoteBatch();
    }
    void EndHandOverBatch() override {
        grid_.EndQuoteBatch();
        if (shown_)
            shown_->EndUpdate();
        shown_ = nullptr;
    }
    void HandOverQuote(const QByteArray& record) override {
        ++seen_;
        grid_.HandOverQuote(record);
    }
    void HandOverArbiQuote(const QByteArray& record) override { grid_.HandOverArbiQuote(record); }
    void HandOverEntrustReturn(const QByteArray&, const QString&) override {}
    void HandOverBusinessReturn(const QByteArray&, const QString&) override {}
    void HandOverConditionRecord(const QByteArray&) override {}
    void HandOverAnswer(int, int, int, const QString&, const QByteArray&) override {}
    void HandOverStatusMessage(int, const QString&) override {}
    void RefreshQueryPages() override {}

private:
    static constexpr long kQuotesPerPage = 20000;
    TRCPriceGrid grid_;
    std::array<TGridModel, TRCPriceGrid::kPages> pages_{
        TGridModel("AdvGridPrice_Select"), TGridModel("AdvGridPrice_ZZ"), TGridModel("AdvGridPrice_DL"),
        TGridModel("AdvGridPrice_SH"),     TGridModel("AdvGridPrice_ZJ"), TGridModel("AdvGridPrice_Arbit")};
    TGridModel* shown_ = nullptr;
    const int fixedPage_;
    long seen_ = 0;
    long changeNotices_ = 0;
};

} // namespace

std::vector<std::unique_ptr<ICommHandover>> MakeFurtherStages(const RecordedMarket& market, THqCache* cache,
                                                              int shownPage) {
    std::vector<std::unique_ptr<ICommHandover>> stages;
    stages.push_back(std::make_unique<PriceGridStage>(market, cache, shownPage));
    return stages;
}

ShownPageWrites WritesOnShownPage(const std::vector<std::unique_ptr<ICommHandover>>& stages) {
    for (const auto& stage : stages)
        if (const auto* grid = dynamic_cast<const PriceGridStage*>(stage.get()))
            return grid->Writes();
    return {};
}
