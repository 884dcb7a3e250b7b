/*
 * Copies the records one behind another into a single byte buffer and notes each by offset and
 * size, not by pointer, because the buffer may move while it grows. PutInto makes the pointers
 * once nothing more is added.
 */
#include "comm/QuoteBatch.h"

#include <algorithm>

bool TQuoteBatch::Add(QByteArrayView data, TQueueKind kind) {
    qsizetype recordSize = 0;
    switch (kind) {
    case TQueueKind::Quote:
        recordSize = QueueRecordSize::HqRecord;
        break;
    case TQueueKind::ArbiQuote:
        recordSize = QueueRecordSize::ArbiHqRecord;
        break;
    default:
        return false;
    }
    // A record shorter than its kind's size is kept at its own length.
    const qsizetype n = std::min(recordSize, data.size());
    entries_.push_back(Entry{qsizetype(bytes_.size()), n, kind});
    bytes_.insert(bytes_.end(), data.data(), data.data() + n);
    return true;
}

int TQuoteBatch::PutInto(TMarketPriceProessThread& market) {
    if (entries_.empty())
        return 0;
    records_.clear();
    for (const Entry& e : entries_)
        records_.push_back(TBaseProessThread::Record{
            QByteArrayView(bytes_.data() + e.offset, e.size), e.kind,
            e.kind == TQueueKind::Quote ? QueueRecordSize::HqRecord : QueueRecordSize::ArbiHqRecord});
    // The views point into bytes_, which must stay unchanged until this call has returned.
    const int queued = market.PutRecords(records_.data(), int(records_.size()));
    Clear();
    return queued;
}

void TQuoteBatch::Clear() {
    entries_.clear();
    bytes_.clear(); // keeps the capacity
    records_.clear();
}
