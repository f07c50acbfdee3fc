// Joining byte ranges, and finding the edit between two texts.
#include "lexer/ByteRange.h"

#include <algorithm>
#include <cstring>

namespace brindle {

// Drops empty and inverted ranges, sorts the rest by start and compacts them in place: the write
// position kept never passes the range being read. {5,9}, {0,3}, {3,4} become {0,4}, {5,9}.
void mergeRanges(std::vector<ByteRange>& ranges) {
    std::erase_if(ranges, [](const ByteRange& range) { return range.start >= range.end; });
    std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    std::size_t kept = 0;
    for (const ByteRange& range : ranges) {
        // Ranges that only touch are joined too, hence <= rather than <.
        if (kept > 0 && range.start <= ranges[kept - 1].end)
            ranges[kept - 1].end = std::max(ranges[kept - 1].end, range.end);
        else
            ranges[kept++] = range;
    }
    ranges.resize(kept);
}

// Scopes must be sorted by start and not overlap, since one index walks them forward only. With
// range {0,100}, stretch 40 and scope {30,70}, the first cut at 40 moves to 70, giving {0,70} and
// {70,100}.
void splitIntoStretches(ByteRange range, std::span<const ByteRange> scopes, std::uint32_t stretch,
                        std::vector<ByteRange>& out) {
    // A stretch of 0 would leave from where it is and loop forever.
    stretch = std::max<std::uint32_t>(stretch, 1);
    std::size_t scope = 0;
    for (std::uint32_t from = range.start; from < range.end;) {
        // Comparing the remaining length first keeps from + stretch from wrapping past 32 bits.
        std::uint32_t to = range.end - from > stretch ? from + stretch : range.end;
        while (scope < scopes.size() && scopes[scope].end <= to)
            ++scope;
        if (scope < scopes.size() && scopes[scope].start < to)
            to = std::min(scopes[scope].end, range.end);
        out.push_back({from, to});
        from = to;
    }
}

namespace {

// Compares blocks with memcmp and finishes byte by byte inside the first block that differs:
// a keystroke in a large document leaves megabytes of equal bytes on either side.
constexpr std::size_t kBlock = 256;

std::size_t commonPrefix(const char* a, const char* b, std::size_t limit) {
    std::size_t at = 0;
    while (at + kBlock <= limit && std::memcmp(a + at, b + at, kBlock) == 0)
        at += kBlock;
    while (at < limit && a[at] == b[at])
        ++at;
    return at;
}

// Takes pointers one past each text's last byte and counts backwards from them.
std::size_t commonSuffix(const char* aEnd, const char* bEnd, std::size_t limit) {
    std::size_t at = 0;
    while (at + kBlock <= limit && std::memcmp(aEnd - at - kBlock, bEnd - at - kBlock, kBlock) == 0)
        at += kBlock;
    while (at < limit &&
           aEnd[-1 - static_cast<std::ptrdiff_t>(at)] == bEnd[-1 - static_cast<std::ptrdiff_t>(at)])
        ++at;
    return at;
}

} // namespace

TextEdit findEdit(std::string_view oldText, std::string_view newText) {
    const std::size_t shorter = std::min(oldText.size(), newText.size());
    const std::size_t prefix = commonPrefix(oldText.data(), newText.data(), shorter);
    // The suffix may use only bytes the prefix left over. For "aa" to "aaa" the prefix is 2 and
    // the suffix limit 0, giving {2,2,3}; otherwise oldEnd could fall before start.
    const std::size_t suffix = commonSuffix(oldText.data() + oldText.size(),
                                            newText.data() + newText.size(), shorter - prefix);
    return {static_cast<std::uint32_t>(prefix), static_cast<std::uint32_t>(oldText.size() - suffix),
            static_cast<std::uint32_t>(newText.size() - suffix)};
}

} // namespace brindle
