/*
 * Passes each raw quote to the cache first and the price grids second, then to the depth frame if
 * that shows the contract. Begin and End calls must pair, since a depth counter decides when the
 * held grid is released.
 */
#include "QuoteHandover.h"

#include "comm/uHqCache.h"
#include "comm/uPushRecords.h"
#include "mainwin/uFrameLevelPrice.h"
#include "mainwin/uRCPriceGrid.h"
#include "platform/grid/TGridModel.h"

TQuoteHandover::TQuoteHandover(THqCache& cache, TRCPriceGrid& grids, TFrameLevelPrice* frame)
    : cache_(cache), grids_(grids), frame_(frame) {}

void TQuoteHandover::BeginBatch() {
    grids_.BeginQuoteBatch();
    if (depth_++ == 0) {
        // Kept in held_ so that EndUpdate reaches the grid that got BeginUpdate, even if the
        // active page changes in between.
        held_ = grids_.Grid(grids_.ActivePage());
        if (held_)
            held_->BeginUpdate();
    }
}

void TQuoteHandover::EndBatch() {
    // An End without a Begin is ignored, so the depth never falls below zero.
    if (depth_ == 0)
        return;
    grids_.EndQuoteBatch();
    if (--depth_ == 0 && held_) {
        held_->EndUpdate();
        held_ = nullptr;
    }
}

void TQuoteHandover::Quote(const QByteArray& hqRecord) {
    cache_.StoreQuote(QByteArrayView(hqRecord));
    grids_.HandOverQuote(hqRecord);
    if (!frame_ || frame_->FCode().isEmpty())
        return;
    const THqRecord record = readHqRecord(hqRecord);
    if (frame_->FCode().compare(gbk::fromField(record.Code), Qt::CaseInsensitive) == 0)
        frame_->ShowQuote(&record);
}

void TQuoteHandover::ArbiQuote(const QByteArray& arbiHqRecord) {
    const TArbiHqRecord record = readArbiHqRecord(arbiHqRecord);
    cache_.StoreArbiQuote(record);
    grids_.HandOverArbiQuote(arbiHqRecord);
}
