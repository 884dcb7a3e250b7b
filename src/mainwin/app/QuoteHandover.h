#pragma once
// Quotes from the market thread into the price pages and the depth frame. A batch of
// quotes repaints the shown price grid once: the grid is held in one update from the
// outermost Begin to its End (batches of other queues may nest inside a batch), and each
// contract row takes only its latest quote of the batch. The quote cache and the depth
// frame take every quote.

#include <QByteArray>
#include <QPointer>

class TFrameLevelPrice;
class TGridModel;
class THqCache;
class TRCPriceGrid;

class TQuoteHandover {
public:
    TQuoteHandover(THqCache& cache, TRCPriceGrid& grids, TFrameLevelPrice* frame);

    void BeginBatch();
    void EndBatch();
    void Quote(const QByteArray& hqRecord);
    void ArbiQuote(const QByteArray& arbiHqRecord);

    int Depth() const { return depth_; }

private:
    THqCache& cache_;
    TRCPriceGrid& grids_;
    QPointer<TFrameLevelPrice> frame_;
    TGridModel* held_ = nullptr; // the grid in update since the outermost Begin
    int depth_ = 0;
};
