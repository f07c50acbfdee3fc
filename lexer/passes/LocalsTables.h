// Flat open-addressing tables that number the keys of one resolution pass (names of
// definitions, exact node ranges): two arrays per table instead of a node per key.
#pragma once

#include "lexer/passes/LocalsScopeForest.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace brindle {

// Hashes a rangeKey: Fibonacci hashing spreads the packed start and end over the slots.
struct RangeKeyHash {
    std::size_t operator()(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32);
    }
};

// Gives each distinct key a dense number, 0, 1, 2 ... in the order of first addition.
//   slots   a power of two, at least twice the expected number of keys and at least 16, each
//           empty (kNoLocal) or the number of the key that hashes there or after it
//   keys    the keys by number
// The table is sized once for the keys the caller expects and never grows: adding more than
// half as many keys as it has slots is a caller's error. Borrowed keys (string views) must
// outlive the table.
template <typename Key, typename Hash> class FlatNumbering {
public:
    explicit FlatNumbering(std::size_t expected) {
        std::size_t capacity = 16;
        while (capacity < 2 * expected)
            capacity *= 2;
        slots_.assign(capacity, kNoLocal);
        keys_.reserve(expected);
    }

    // The number of the key, given it the next number when it is new.
    std::uint32_t add(const Key& key) {
        std::uint32_t& slot = slots_[slotOf(key)];
        if (slot == kNoLocal) {
            slot = static_cast<std::uint32_t>(keys_.size());
            keys_.push_back(key);
        }
        return slot;
    }

    // The number of the key, or kNoLocal when it was never added.
    std::uint32_t find(const Key& key) const { return slots_[slotOf(key)]; }

    std::uint32_t size() const { return static_cast<std::uint32_t>(keys_.size()); }

private:
    // The slot holding the key, or the empty slot where it would go. The table is never more
    // than half full, so the probe always ends.
    std::size_t slotOf(const Key& key) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = Hash{}(key)&mask;; slot = (slot + 1) & mask) {
            if (slots_[slot] == kNoLocal || keys_[slots_[slot]] == key)
                return slot;
        }
    }

    std::vector<std::uint32_t> slots_;
    std::vector<Key> keys_;
};

// Names of definitions, viewing the document text.
using NameNumbers = FlatNumbering<std::string_view, std::hash<std::string_view>>;

// Exact node ranges as rangeKey values.
using RangeNumbers = FlatNumbering<std::uint64_t, RangeKeyHash>;

} // namespace brindle
