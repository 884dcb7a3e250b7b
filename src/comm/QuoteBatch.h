#pragma once
// Quotes gathered on the push connection's thread while it reads, and queued to the market
// thread in one piece when the read is done: one lock and at most one wake-up for all the
// quotes of a read instead of one of each per quote. The records keep their order.

#include "comm/uCommThread.h"

#include <QByteArrayView>
#include <vector>

class TQuoteBatch {
public:
    // A copy of a quote (kind Quote) or combination quote (ArbiQuote) record, cut to its
    // record's size as the queue cuts it; false (nothing added) for any other kind.
    bool Add(QByteArrayView data, TQueueKind kind);
    bool IsEmpty() const { return entries_.empty(); }
    int Size() const { return int(entries_.size()); }
    // Queues every record into market, in order, and empties the batch, whatever was
    // queued (a thread that is ending refuses them, as it refuses single puts). The number
    // queued.
    int PutInto(TMarketPriceProessThread& market);
    void Clear();

private:
    struct Entry {
        qsizetype offset;
        qsizetype size;
        TQueueKind kind;
    };
    std::vector<char> bytes_; // the records one after the other; its allocation is kept
    std::vector<Entry> entries_;
    std::vector<TBaseProessThread::Record> records_;
};
