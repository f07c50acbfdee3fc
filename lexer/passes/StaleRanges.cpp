// Keeping the set of stale bytes.
#include "lexer/passes/StaleRanges.h"

#include <algorithm>

namespace brindle {

void StaleRanges::add(const std::vector<ByteRange>& ranges) {
    ranges_.insert(ranges_.end(), ranges.begin(), ranges.end());
    mergeRanges(ranges_);
}

void StaleRanges::add(ByteRange range) {
    if (range.start >= range.end)
        return;
    ranges_.push_back(range);
    mergeRanges(ranges_);
}

void StaleRanges::remove(ByteRange range) {
    if (range.start >= range.end)
        return;
    std::vector<ByteRange> kept;
    // The stored ranges are disjoint, so at most one of them can be split in two by the removal:
    // one extra slot is enough.
    kept.reserve(ranges_.size() + 1);
    for (const ByteRange& stale : ranges_) {
        if (stale.end <= range.start || stale.start >= range.end) {
            kept.push_back(stale);
            continue;
        }
        // With 10 to 20 stale, removing 13 to 15 keeps 10 to 13 here and 15 to 20 below. The
        // pieces stay in order, so no merge follows.
        if (stale.start < range.start)
            kept.push_back({stale.start, range.start});
        if (stale.end > range.end)
            kept.push_back({range.end, stale.end});
    }
    ranges_.swap(kept);
}

void StaleRanges::edit(const TextEdit& edit, std::uint32_t length) {
    for (ByteRange& range : ranges_) {
        range = edit.rangeToNew(range);
        range.start = std::min(range.start, length);
        range.end = std::min(range.end, length);
    }
    // Moving and clamping can make ranges meet or shrink to nothing, which firstFrom's binary
    // search must not find.
    mergeRanges(ranges_);
}

std::uint32_t StaleRanges::firstFrom(std::uint32_t position) const {
    // Ends ascend as starts do, and an end is exclusive: with 10 to 20 stale, position 5 gives 10,
    // 15 gives 15, and 20 looks to the next range.
    const auto after =
        std::upper_bound(ranges_.begin(), ranges_.end(), position,
                         [](std::uint32_t at, const ByteRange& range) { return at < range.end; });
    if (after == ranges_.end())
        return UINT32_MAX;
    return std::max(after->start, position);
}

} // namespace brindle
