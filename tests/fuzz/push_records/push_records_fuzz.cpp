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
        (void)gbk::fromField(q.Code);
        (void)gbk::fromField(q.ExchType);
        cache.StoreQuote(q);
        (void)cache.FindQuote(gbk::fromField(q.Code));
        break;
    }
    case 1: {
        TArbiHqRecord a = readArbiHqRecord(raw);
        cache.StoreArbiQuote(a);
        (void)cache.CalcArbiPrices(a, true);
        (void)cache.CalcArbiPrices(a, false);
        (void)cache.FindQuoteEx(gbk::fromField(a.Code));
        break;
    }
    case 2: {
        const TEntrustReturn e = readEntrustReturn(raw);
        (void)gbk::fromField(e.LocalNo);
        (void)gbk::fromField(e.ConfirmNo);
        break;
    }
    case 3: {
        const TBusinessReturn b = readBusinessReturn(raw);
        (void)gbk::fromField(b.FuturesAccount);
        (void)gbk::fromField(b.ExchangeName);
        (void)gbk::fromField(b.BusinessNo);
        (void)gbk::fromField(b.ContractCode);
        (void)gbk::fromField(b.EntrustBsName);
        (void)gbk::fromField(b.FuturesDirectionName);
        (void)gbk::fromField(b.HedgeName);
        (void)gbk::fromField(b.LocalNo);
        break;
    }
    default:
        (void)readConditionRecord(1, 2, 3, raw);
        break;
    }
    return 0;
}
