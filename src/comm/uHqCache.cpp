/*
 * Keeps the latest quotes in two stores, one for single contracts and one for combinations, and
 * works out a combination's prices from its two legs. Store calls build an upper-case key, then
 * under m_lock overwrite the record at the key's position or append a new one. Find calls build
 * the key the same way and copy the record out under the lock. CalcArbiPrices splits the code,
 * fetches both legs through the locking lookups and merges the implied bid and ask into the
 * caller's record. Positions in the vectors stay fixed once given, and the indexes rely on that.
 */
#include "uHqCache.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace {

// A price in exact units; false for a value that is not finite or too large to be a price,
// which then counts as absent, like a price of 0.
bool toUnits(double price, std::int64_t& units) {
    // At 10000 units per one this limit gives at most 1e16, so llround and a later difference of
    // two prices stay well inside 64 bits.
    constexpr double kLargestPrice = 1e12;
    if (!std::isfinite(price) || std::fabs(price) > kLargestPrice)
        return false;
    // Rounding to whole units removes binary noise: 3500.2 becomes 35002000 and 3480.4 becomes
    // 34804000, so their difference is exactly 198000, or 19.8.
    units = std::llround(price * double(THqCache::kPriceUnitsPerOne));
    return true;
}

// Used for leg prices, where 0 or less means no price. The combination's own price goes through
// toUnits alone, because a spread can rightly be 0 or negative.
bool positiveUnits(double price, std::int64_t& units) {
    return toUnits(price, units) && units > 0;
}

double fromUnits(std::int64_t units) {
    return double(units) / double(THqCache::kPriceUnitsPerOne);
}

// Lots added from two books stay within the record's 32-bit member.
std::int32_t saturatedSum(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = std::int64_t(a) + std::int64_t(b);
    return std::int32_t(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

// One side of the combination's book: the implied price and lots from the legs joined with
// the combination's own. better(d, old) tells whether d improves on the old price.
template <class Better>
void mergeSide(double& price, std::int32_t& amount, std::int64_t implied, std::int32_t impliedAmount,
               Better better) {
    std::int64_t oldUnits = 0;
    // Without lots or a usable price the combination has no side of its own, so the implied one is
    // taken whole.
    if (amount <= 0 || !toUnits(price, oldUnits)) {
        price = fromUnits(implied);
        amount = impliedAmount;
    } else if (implied == oldUnits) {
        // At an equal price the lots of both books count. A worse implied price matches no branch
        // and leaves the own side untouched.
        amount = saturatedSum(impliedAmount, amount);
    } else if (better(implied, oldUnits)) {
        price = fromUnits(implied);
        amount = impliedAmount;
    }
}

} // namespace

QString THqCache::keyOf(const QString& code) {
    return code.toUpper();
}

// Must yield the same key as the QString overload, or stored quotes would not be found. The view
// points into ascii or other, so both must outlive it.
std::string_view THqCache::quoteKeyOf(const char* field, std::size_t width, char (&ascii)[kAsciiKeyBytes],
                                      std::string& other) {
    std::size_t n = 0;
    for (; n < width && field[n] != '\0'; ++n) {
        const char c = field[n];
        // Tested before the write below, so ascii is not overrun. A non-ASCII byte restarts from
        // the whole field, because upper-casing single bytes could damage a multi-byte character.
        if (static_cast<unsigned char>(c) >= 0x80 || n == kAsciiKeyBytes) {
            other = keyOf(gbk::fromField(field, width)).toStdString();
            return other;
        }
        ascii[n] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    return std::string_view(ascii, n);
}

std::string THqCache::quoteKeyOf(const QString& code) {
    std::string key;
    key.reserve(std::size_t(code.size()));
    for (const QChar ch : code) {
        const char16_t c = ch.unicode();
        if (c >= 0x80)
            return keyOf(code).toStdString();
        key.push_back(c >= u'a' && c <= u'z' ? char(c - u'a' + 'A') : char(c));
    }
    return key;
}

std::pair<QString, QString> THqCache::legsOf(const QString& combinationCode) {
    // "SP A1&A2" gives A1 and A2; a second '&' ends leg2, and without any '&' leg2 is empty.
    const qsizetype firstAmp = combinationCode.indexOf(u'&');
    QString leg1 = firstAmp < 0 ? combinationCode : combinationCode.left(firstAmp);
    const qsizetype blank = leg1.indexOf(u' ');
    if (blank >= 0)
        leg1 = leg1.mid(blank + 1);
    QString leg2;
    if (firstAmp >= 0) {
        const qsizetype secondAmp = combinationCode.indexOf(u'&', firstAmp + 1);
        leg2 = secondAmp < 0 ? combinationCode.mid(firstAmp + 1)
                             : combinationCode.mid(firstAmp + 1, secondAmp - firstAmp - 1);
    }
    return {leg1, leg2};
}

// Call with m_lock held; the reference lasts only until the vector next grows.
THqRecord& THqCache::quoteSlot(std::string_view key) {
    // Room first, so that a key is never indexed without its record.
    if (m_quoteRecords.size() == m_quoteRecords.capacity())
        m_quoteRecords.reserve(std::max<std::size_t>(64, 2 * m_quoteRecords.capacity()));
    const auto at = static_cast<std::size_t>(m_quoteIndex.findOrAdd(key));
    if (at == m_quoteRecords.size())
        m_quoteRecords.emplace_back();
    return m_quoteRecords[at];
}

void THqCache::StoreQuote(const THqRecord& record) {
    char ascii[kAsciiKeyBytes];
    std::string other;
    const std::string_view key = quoteKeyOf(record.Code, sizeof record.Code, ascii, other);
    std::lock_guard guard(m_lock);
    quoteSlot(key) = record;
}

void THqCache::StoreQuote(QByteArrayView hqRecord) {
    // The code field read from the bytes as readHqRecord would place it: what lies past the
    // given bytes reads as zero.
    char code[sizeof THqRecord::Code] = {};
    constexpr auto codeAt = offsetof(THqRecord, Code);
    // This test keeps the subtraction below from wrapping when the view ends before the code
    // field.
    if (hqRecord.size() > qsizetype(codeAt))
        std::memcpy(code, hqRecord.data() + codeAt,
                    std::min(sizeof code, std::size_t(hqRecord.size()) - codeAt));
    char ascii[kAsciiKeyBytes];
    std::string other;
    const std::string_view key = quoteKeyOf(code, sizeof code, ascii, other);
    std::lock_guard guard(m_lock);
    readPushRecordInto(quoteSlot(key), hqRecord);
}

void THqCache::StoreArbiQuote(const TArbiHqRecord& record) {
    const QString key = keyOf(gbk::fromField(record.Code));
    std::lock_guard guard(m_lock);
    const auto found = m_arbiIndex.constFind(key);
    if (found != m_arbiIndex.constEnd()) {
        // An update overwrites in place, so the positions held in both hashes stay valid.
        m_arbiQuotes[*found] = record;
        return;
    }
    const std::size_t position = m_arbiQuotes.size();
    m_arbiQuotes.push_back(record);
    m_arbiIndex.insert(key, position);
    // "KIND leg1&leg2" is also found by "leg1&leg2"; the later key wins, as in list order.
    const qsizetype blank = key.indexOf(u' ');
    if (blank > 0)
        m_arbiByLegs.insert(key.mid(blank + 1), position);
}

std::optional<THqRecord> THqCache::FindQuote(const QString& code) const {
    const std::string key = quoteKeyOf(code);
    std::lock_guard guard(m_lock);
    const int at = m_quoteIndex.find(key);
    if (at < 0)
        return std::nullopt;
    return m_quoteRecords[static_cast<std::size_t>(at)];
}

std::optional<TArbiHqRecord> THqCache::FindArbiQuote(const QString& code) const {
    const QString key = keyOf(code);
    std::lock_guard guard(m_lock);
    const auto found = m_arbiIndex.constFind(key);
    if (found == m_arbiIndex.constEnd())
        return std::nullopt;
    return m_arbiQuotes[*found];
}

std::optional<TArbiHqRecord> THqCache::FindQuoteEx(const QString& code) const {
    const QString key = keyOf(code);
    std::lock_guard guard(m_lock);
    auto found = m_arbiIndex.constFind(key);
    if (found == m_arbiIndex.constEnd()) {
        if (!key.contains(u'&'))
            return std::nullopt;
        found = m_arbiByLegs.constFind(key);
        if (found == m_arbiByLegs.constEnd())
            return std::nullopt;
    }
    return m_arbiQuotes[*found];
}

double THqCache::CalcArbiPrices(TArbiHqRecord& record, bool fresh) const {
    const QString code = gbk::fromField(record.Code);
    const auto [leg1Code, leg2Code] = legsOf(code);
    // Each lookup takes m_lock itself, and std::mutex is not recursive, so the lock must not be
    // held here.
    const std::optional<THqRecord> leg1 = FindQuote(leg1Code);
    const std::optional<THqRecord> leg2 = FindQuote(leg2Code);
    if (!fresh) {
        // This runs before the missing-leg return, so a stored record reaches the caller even when
        // nothing can be derived. The legs were already read from the caller's code.
        if (const std::optional<TArbiHqRecord> stored = FindQuoteEx(code))
            record = *stored;
    }
    if (!leg1 || !leg2)
        return 0;

    std::int64_t current1 = 0, current2 = 0;
    double result = 0;
    if (positiveUnits(leg1->CurrentPrice, current1) && positiveUnits(leg2->CurrentPrice, current2))
        result = fromUnits(current1 - current2);

    // Selling the combination sells leg1 at its bid and buys leg2 at its ask. With 3500.2 for 8
    // lots and 3480.4 for 5, the implied bid is 19.8 for 5 lots.
    std::int64_t bid1 = 0, ask2 = 0;
    if (positiveUnits(leg1->BuyPrice1, bid1) && positiveUnits(leg2->SellPrice1, ask2)) {
        const std::int32_t lots = std::min(std::int32_t(leg2->SellAmount1), std::int32_t(leg1->BuyAmount1));
        double price = record.BuyPrice;
        std::int32_t amount = record.BuyAmount;
        mergeSide(price, amount, bid1 - ask2, lots, [](std::int64_t d, std::int64_t old) { return d > old; });
        record.BuyPrice = price;
        record.BuyAmount = amount;
    }

    // For the ask it is leg1's ask less leg2's bid, and the lower price wins.
    std::int64_t ask1 = 0, bid2 = 0;
    if (positiveUnits(leg1->SellPrice1, ask1) && positiveUnits(leg2->BuyPrice1, bid2)) {
        const std::int32_t lots = std::min(std::int32_t(leg2->BuyAmount1), std::int32_t(leg1->SellAmount1));
        double price = record.SellPrice;
        std::int32_t amount = record.SellAmount;
        mergeSide(price, amount, ask1 - bid2, lots, [](std::int64_t d, std::int64_t old) { return d < old; });
        record.SellPrice = price;
        record.SellAmount = amount;
    }
    return result;
}
