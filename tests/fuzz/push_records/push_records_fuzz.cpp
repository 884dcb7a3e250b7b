// Reads push records from arbitrary bytes: the first byte picks the push sub-type, the rest
// is the raw value. Every text member is read, and quotes go through the quote cache and
// its combination arithmetic, as the market-price hand-over does.
#include "comm/uHqCache.h"
#include "comm/uPushRecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// The cache keeps every code it is given, as the client keeps every contract that the server
// quotes; the fuzzer invents a new code with nearly every input, so a long run would end in
// the harness's own memory rather than in a fault of the code. A fresh cache after so many
// records bounds the run, while quotes still meet the combinations of earlier inputs.
constexpr int kRecordsPerCache = 4096;

THqCache& cacheForNextRecord() {
    static std::unique_ptr<THqCache> cache;
    static int records = 0;
    if (!cache || ++records > kRecordsPerCache) {
        cache = std::make_unique<THqCache>();
        records = 0;
    }
    return *cache;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    THqCache& cache = cacheForNextRecord();
    const QByteArrayView raw(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 5) {
    case 0: {
        const THqRecord q = readHqRecord(raw);
        (void)q.code();
        (void)q.exchType();
        cache.StoreQuote(q);
        (void)cache.FindQuote(q.code());
        break;
    }
    case 1: {
        TArbiHqRecord a = readArbiHqRecord(raw);
        cache.StoreArbiQuote(a);
        (void)cache.CalcArbiPrices(a, true);
        (void)cache.CalcArbiPrices(a, false);
        (void)cache.FindQuoteEx(a.code());
        break;
    }
    case 2: {
        const TEntrustReturn e = readEntrustReturn(raw);
        (void)e.localNo();
        (void)e.confirmNo();
        break;
    }
    case 3: {
        const TBusinessReturn b = readBusinessReturn(raw);
        (void)b.futuresAccount();
        (void)b.exchangeName();
        (void)b.businessNo();
        (void)b.contractCode();
        (void)b.entrustBsName();
        (void)b.futuresDirectionName();
        (void)b.hedgeName();
        (void)b.localNo();
        break;
    }
    default:
        (void)readConditionRecord(1, 2, 3, raw);
        break;
    }
    return 0;
}
