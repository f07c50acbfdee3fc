// The bytes of a document whose kept styles are not yet those of its tree: painted when a request
// reaches them, moved with every edit until then.
#pragma once

#include "lexer/passes/ByteRange.h"

#include <cstdint>
#include <vector>

namespace brindle {

// A set of byte ranges, kept sorted, disjoint and not touching.
class StaleRanges {
public:
    bool empty() const { return ranges_.empty(); }
    const std::vector<ByteRange>& ranges() const { return ranges_; }
    void clear() { ranges_.clear(); }

    // Adds ranges (any order; empty ones are ignored).
    void add(const std::vector<ByteRange>& ranges);
    void add(ByteRange range);
    // Takes range out of the set.
    void remove(ByteRange range);
    // Moves the set from the old text to the new one: a range reaching into the replaced bytes
    // covers what replaced them, ranges after them move by the edit's length change, and none
    // reaches past the new length.
    void edit(const TextEdit& edit, std::uint32_t length);
    // The first stale byte at or after position, or UINT32_MAX when there is none.
    std::uint32_t firstFrom(std::uint32_t position) const;

private:
    std::vector<ByteRange> ranges_;
};

} // namespace brindle
