#pragma once
// Positions of contract keys in a table that only grows: a key maps to the position it was
// first added at. Keys and their hashes lie in arrays, looked up by open addressing, so a
// lookup touches a few neighbouring cache lines instead of walking heap nodes; the quote
// cache stores every quote of the market through it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QuoteCodeIndex {
public:
    // The key's position, -1 when absent.
    int find(std::string_view key) const;
    // The key's position; an absent key is added at position size().
    int findOrAdd(std::string_view key);
    std::size_t size() const { return keys_.size(); }

private:
    static std::uint32_t hashOf(std::string_view key);
    // The slot holding key, or the empty slot where it would go.
    std::size_t slotOf(std::string_view key, std::uint32_t hash) const;
    void grow();

    struct Slot {
        std::uint32_t hash = 0;
        std::int32_t position = -1; // -1: empty
    };
    std::vector<std::string> keys_;
    std::vector<Slot> slots_; // a power of two in size, at most half full
};
