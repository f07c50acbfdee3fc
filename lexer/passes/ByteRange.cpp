// Joining byte ranges, and finding the edit between two texts.
#include "lexer/passes/ByteRange.h"

#include <algorithm>
#include <cstring>

namespace brindle {

void mergeRanges(std::vector<ByteRange>& ranges, std::uint32_t within) {
    std::erase_if(ranges, [](const ByteRange& range) { return range.start >= range.end; });
    std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    std::size_t kept = 0;
    for (const ByteRange& range : ranges) {
        if (kept > 0 && range.start <= ranges[kept - 1].end + within)
            ranges[kept - 1].end = std::max(ranges[kept - 1].end, range.end);
        else
            ranges[kept++] = range;
    }
    ranges.resize(kept);
}

void splitIntoStretches(ByteRange range, std::span<const ByteRange> scopes, std::uint32_t stretch,
                        std::vector<ByteRange>& out) {
    stretch = std::max<std::uint32_t>(stretch, 1);
    std::size_t scope = 0;
    for (std::uint32_t from = range.start; from < range.end;) {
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

namespace {

// The point of offset `to`, counted on from the point of offset `from` (rows end at LF, as the
// runtime counts them; columns are bytes).
TSPoint advancePoint(TSPoint point, std::string_view text, std::uint32_t from, std::uint32_t to) {
    const char* at = text.data() + from;
    const char* const end = text.data() + to;
    const char* lineStart = nullptr;
    // An empty stretch may come with no text at all (a null data pointer), which memchr must
    // not be given.
    while (at < end) {
        const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
        if (found == nullptr)
            break;
        ++point.row;
        at = static_cast<const char*>(found) + 1;
        lineStart = at;
    }
    if (lineStart != nullptr)
        point.column = static_cast<std::uint32_t>(end - lineStart);
    else
        point.column += to - from;
    return point;
}

} // namespace

TSInputEdit inputEditOf(const TextEdit& edit, std::string_view oldText, std::string_view newText) {
    TSInputEdit input{};
    input.start_byte = edit.start;
    input.old_end_byte = edit.oldEnd;
    input.new_end_byte = edit.newEnd;
    input.start_point = advancePoint({0, 0}, oldText, 0, edit.start);
    input.old_end_point = advancePoint(input.start_point, oldText, edit.start, edit.oldEnd);
    input.new_end_point = advancePoint(input.start_point, newText, edit.start, edit.newEnd);
    return input;
}

TextEdit findEdit(std::string_view oldText, std::string_view newText) {
    const std::size_t shorter = std::min(oldText.size(), newText.size());
    const std::size_t prefix = commonPrefix(oldText.data(), newText.data(), shorter);
    const std::size_t suffix = commonSuffix(oldText.data() + oldText.size(),
                                            newText.data() + newText.size(), shorter - prefix);
    return {static_cast<std::uint32_t>(prefix), static_cast<std::uint32_t>(oldText.size() - suffix),
            static_cast<std::uint32_t>(newText.size() - suffix)};
}

} // namespace brindle
