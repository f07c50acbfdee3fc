// A half-open range of document bytes, and the edit that turns one text into another.
#pragma once

#include <tree_sitter/api.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace brindle {

// [start, end) in bytes. The default covers every byte: a query run over it is unrestricted.
struct ByteRange {
    std::uint32_t start = 0;
    std::uint32_t end = UINT32_MAX;

    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// A range for a query run over a text of `length` bytes: one that reaches the end of the text
// reaches past it, so that it takes what an unrestricted run takes there, empty nodes at the
// very end included.
inline ByteRange queryRange(ByteRange range, std::uint32_t length) {
    return {range.start, range.end >= length ? UINT32_MAX : range.end};
}

// The query runs over a changed stretch of a text of `length` bytes, appended to out: one over
// the whole stretch, or, when it is longer than `wholeRun`, one over each of its first and last
// bytes. A match that reaches out of the stretch has its root over one of them, and the runtime
// returns whole every match that intersects a run's range; the bytes inside are painted whole.
inline void appendStretchRuns(ByteRange range, std::uint32_t length, std::uint32_t wholeRun,
                              std::vector<ByteRange>& out) {
    if (range.end - range.start <= wholeRun) {
        out.push_back(queryRange(range, length));
        return;
    }
    out.push_back(queryRange({range.start, range.start + 1}, length));
    out.push_back(queryRange({range.end - 1, range.end}, length));
}

// Sorts ranges and joins those that overlap, touch or lie fewer than `within` bytes apart,
// dropping empty ones.
void mergeRanges(std::vector<ByteRange>& ranges, std::uint32_t within = 0);

// Cuts range into consecutive stretches of at most `stretch` bytes, appended to out, except that
// no stretch ends inside one of scopes (sorted by start, disjoint, none crossing the range's
// ends): a stretch that would, ends where that scope ends. Painting the stretches one at a time
// then gives the styles one run over the whole range gives, since no reference resolves through
// anything outside its outermost scope.
void splitIntoStretches(ByteRange range, std::span<const ByteRange> scopes, std::uint32_t stretch,
                        std::vector<ByteRange>& out);

// The single replacement that turns one text into another: bytes [start, oldEnd) of the old
// text became bytes [start, newEnd) of the new one. start is the length of the longest common
// prefix; the common suffix after it is the longest that does not overlap the prefix in either
// text.
struct TextEdit {
    std::uint32_t start = 0;
    std::uint32_t oldEnd = 0;
    std::uint32_t newEnd = 0;

    // Where an old offset lies in the new text. Offsets inside the replaced stretch have no
    // counterpart: they go to the start of the replacement, or to its end when `end` (the
    // offset ends a range), so that a range keeps covering whatever replaced its bytes.
    std::uint32_t toNew(std::uint32_t offset, bool end) const {
        if (offset <= start)
            return offset;
        if (offset >= oldEnd)
            return offset - oldEnd + newEnd;
        return end ? newEnd : start;
    }
    // The same from the new text to the old one.
    std::uint32_t toOld(std::uint32_t offset, bool end) const {
        if (offset <= start)
            return offset;
        if (offset >= newEnd)
            return offset - newEnd + oldEnd;
        return end ? oldEnd : start;
    }
    ByteRange rangeToNew(ByteRange range) const {
        return {toNew(range.start, false), toNew(range.end, true)};
    }
    ByteRange rangeToOld(ByteRange range) const {
        return {toOld(range.start, false), toOld(range.end, true)};
    }
};

// The edit from oldText to newText (start == oldEnd == newEnd when they are equal).
TextEdit findEdit(std::string_view oldText, std::string_view newText);

// The runtime's record of the edit that turned oldText into newText: its bytes, and its points
// (rows end at LF, as the runtime counts them; columns are bytes).
TSInputEdit inputEditOf(const TextEdit& edit, std::string_view oldText, std::string_view newText);

} // namespace brindle
