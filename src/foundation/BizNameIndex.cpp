/*
 * Maps names to integers through a hash table with linear probing: entries_ keeps the names in
 * insertion order and slots_ holds positions in it. insert and find both search through findUnits,
 * so a name matches the same entry whether it arrives as UTF-16, Latin-1 or UTF-8. The slot count
 * is zero or a power of two at least twice the entry count, so a mask can replace the modulo and a
 * probe always meets an empty slot.
 */
#include "foundation/BizNameIndex.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// Narrow keys (Latin-1, or UTF-8 that is ASCII) give each byte as one code unit, which is
// exact for them; hash and comparison see the same units whatever the key's encoding.
template <class Char> char16_t unit(Char c) {
    // Without the unsigned step a signed char 0xE9 would widen to 0xFFE9 instead of 0x00E9.
    return static_cast<char16_t>(std::make_unsigned_t<Char>(c));
}

template <class Char> std::uint32_t hashUnits(const Char* units, qsizetype size) {
    // FNV-1a over 16-bit units instead of bytes; the product wraps modulo 2^32.
    std::uint32_t h = 2166136261u;
    for (qsizetype i = 0; i < size; ++i)
        h = (h ^ unit(units[i])) * 16777619u;
    return h;
}

template <class Char> bool sameUnits(const QString& entry, const Char* units, qsizetype size) {
    if (entry.size() != size)
        return false;
    if constexpr (std::is_same_v<Char, char16_t>)
        return std::memcmp(entry.constData(), units, static_cast<std::size_t>(size) * 2) == 0;
    const QChar* e = entry.constData();
    for (qsizetype i = 0; i < size; ++i) {
        if (e[i].unicode() != unit(units[i]))
            return false;
    }
    return true;
}

const char16_t* unitsOf(const QString& s) {
    return reinterpret_cast<const char16_t*>(s.constData());
}

bool isAscii(const char* s, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i) {
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

void BizNameIndex::clear() {
    entries_.clear();
    // The slot array keeps its size, so refilling with as many names does not rehash.
    std::fill(slots_.begin(), slots_.end(), -1);
}

// slotCount must be a power of two above the entry count, or the probe below could run forever.
void BizNameIndex::rehash(std::size_t slotCount) {
    slots_.assign(slotCount, -1);
    const std::size_t mask = slotCount - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::size_t s = entries_[i].hash & mask;
        while (slots_[s] >= 0)
            s = (s + 1) & mask;
        slots_[s] = static_cast<int>(i);
    }
}

void BizNameIndex::insert(const QString& name, int index) {
    if (findUnits(unitsOf(name), name.size()) >= 0)
        return; // the first field of that name keeps it
    entries_.push_back(Entry{name, index, hashUnits(unitsOf(name), name.size())});
    // The 33rd name gives 66 > 64 and doubles the table to 128; rehash places the new entry too,
    // hence the return.
    if (entries_.size() * 2 > slots_.size()) {
        rehash(slots_.empty() ? 64 : slots_.size() * 2);
        return;
    }
    const std::size_t mask = slots_.size() - 1;
    std::size_t s = entries_.back().hash & mask;
    while (slots_[s] >= 0)
        s = (s + 1) & mask;
    slots_[s] = static_cast<int>(entries_.size() - 1);
}

template <class Char> int BizNameIndex::findUnits(const Char* units, qsizetype size) const {
    // Before the first insert slots_ is empty, and the probe would index past it.
    if (entries_.empty())
        return -1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = hashUnits(units, size) & mask; slots_[s] >= 0; s = (s + 1) & mask) {
        const Entry& e = entries_[static_cast<std::size_t>(slots_[s])];
        if (sameUnits(e.name, units, size))
            return e.index;
    }
    return -1;
}

int BizNameIndex::find(QAnyStringView name) const {
    return name.visit([this](auto view) -> int {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QStringView>) {
            return findUnits(reinterpret_cast<const char16_t*>(view.utf16()), view.size());
        } else if constexpr (std::is_same_v<View, QLatin1StringView>) {
            return findUnits(view.data(), view.size());
        } else {
            const auto* data = reinterpret_cast<const char*>(view.data());
            // A non-ASCII character takes several UTF-8 bytes but one or two UTF-16 units, so such
            // a key is converted first.
            if (isAscii(data, view.size()))
                return findUnits(data, view.size());
            const QString wide = QString::fromUtf8(data, view.size());
            return findUnits(unitsOf(wide), wide.size());
        }
    });
}
