#pragma once
// The latest quote of every contract and combination that has arrived, so that a
// combination's prices can be derived from its two legs and a combination row completed
// from the stored record. Keys compare without regard to case. Every call takes the one
// lock, and lookups answer copies, so a record read never changes under its reader.

#include "QuoteCodeIndex.h"
#include "uPushRecords.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class THqCache {
public:
    // Prices are compared and subtracted in these exact units of a price unit.
    static constexpr std::int64_t kPriceUnitsPerOne = 10000;

    // Stores a copy under the record's code (up to 13 characters).
    void StoreQuote(const THqRecord& record);
    // The same for a record as pushed (as readHqRecord reads it: cut or zero-filled to the
    // record's size), copied once, straight into the cache.
    void StoreQuote(QByteArrayView hqRecord);
    // Stores a copy under the combination's code (up to 31 characters).
    void StoreArbiQuote(const TArbiHqRecord& record);

    // The single-contract quote of exactly this code.
    std::optional<THqRecord> FindQuote(const QString& code) const;
    // The combination quote of exactly this code.
    std::optional<TArbiHqRecord> FindArbiQuote(const QString& code) const;
    // The combination quote of this code; for a code with "&" that is not a key, the last
    // stored key made of a kind word, a blank and this code. A key that merely contains
    // the code elsewhere never matches: it names another combination.
    std::optional<TArbiHqRecord> FindQuoteEx(const QString& code) const;

    // Derives the combination's prices from its legs' latest quotes into record and answers
    // the derived last price (0 when a leg is missing). Unless fresh, the stored combination
    // record first replaces the caller's.
    double CalcArbiPrices(TArbiHqRecord& record, bool fresh) const;

    // The two leg codes of a combination code ("[kind ]leg1&leg2").
    static std::pair<QString, QString> legsOf(const QString& combinationCode);

private:
    static QString keyOf(const QString& code);
    // The single-contract key: the upper-case code as UTF-8. Contract codes are ASCII: their
    // key is made in ascii, so storing a quote (the market's hot path) neither decodes nor
    // allocates; a code with other characters is decoded into other.
    static constexpr std::size_t kAsciiKeyBytes = 32;
    static std::string_view quoteKeyOf(const char* field, std::size_t width, char (&ascii)[kAsciiKeyBytes],
                                       std::string& other);
    static std::string quoteKeyOf(const QString& code);

    // The record stored at the key's position (added at the end for a new key).
    THqRecord& quoteSlot(std::string_view key);

    mutable std::mutex m_lock;
    QuoteCodeIndex m_quoteIndex;
    std::vector<THqRecord> m_quoteRecords; // at the positions of m_quoteIndex
    std::vector<TArbiHqRecord> m_arbiQuotes;  // in order of first arrival
    QHash<QString, std::size_t> m_arbiIndex;  // key -> position in m_arbiQuotes
    QHash<QString, std::size_t> m_arbiByLegs; // key without its kind word -> last such position
};
