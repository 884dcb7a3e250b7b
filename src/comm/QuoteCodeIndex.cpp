/*
 * Finds a key by hashing it to a start slot and walking on, wrapping at the end, until the key or
 * an empty slot turns up. A slot holds only the hash and a position in keys_, so growing moves
 * slots while positions already given out stay valid.
 */
#include "QuoteCodeIndex.h"

std::uint32_t QuoteCodeIndex::hashOf(std::string_view key) {
    // FNV-1a: codes are a few bytes; a cheap hash of all of them spreads them well enough.
    std::uint32_t h = 2166136261u;
    for (const char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

std::size_t QuoteCodeIndex::slotOf(std::string_view key, std::uint32_t hash) const {
    // Needs a table with a free slot, or the walk for an absent key would not end.
    const std::size_t mask = slots_.size() - 1;
    std::size_t s = hash & mask;
    while (slots_[s].position >= 0 &&
           !(slots_[s].hash == hash && keys_[static_cast<std::size_t>(slots_[s].position)] == key))
        s = (s + 1) & mask;
    return s;
}

int QuoteCodeIndex::find(std::string_view key) const {
    if (slots_.empty())
        return -1;
    return slots_[slotOf(key, hashOf(key))].position;
}

int QuoteCodeIndex::findOrAdd(std::string_view key) {
    // Grows before the slot is looked up, since growing would invalidate the reference. With 128
    // keys in 256 slots, (128 + 1) * 2 = 258, so the next call doubles the table, even for a key
    // already present.
    if ((keys_.size() + 1) * 2 > slots_.size())
        grow();
    const std::uint32_t hash = hashOf(key);
    Slot& slot = slots_[slotOf(key, hash)];
    if (slot.position >= 0)
        return slot.position;
    slot.hash = hash;
    slot.position = static_cast<std::int32_t>(keys_.size());
    keys_.emplace_back(key);
    return slot.position;
}

void QuoteCodeIndex::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 256 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.position < 0)
            continue;
        // The stored keys are distinct, so a free slot is enough and no key is compared.
        std::size_t s = slot.hash & mask;
        while (slots_[s].position >= 0)
            s = (s + 1) & mask;
        slots_[s] = slot;
    }
}
