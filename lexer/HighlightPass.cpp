// Collecting, ordering and painting highlight spans.
#include "lexer/HighlightPass.h"

#include "grammar/TreeSitterHandles.h"

#include <algorithm>
#include <cstring>

namespace brindle {

bool collectHighlights(PreparedQuery& query, TSNode root, const char* text, std::uint32_t length,
                       SpanOrigin origin, std::vector<HighlightSpan>& spans, ByteRange range) {
    if (!query.cursor)
        query.cursor = newQueryCursor();
    TSQueryCursor* cursor = query.cursor.get();
    if (cursor == nullptr)
        return false;
    // The cursor is reused: every run sets its range, the whole tree by default.
    ts_query_cursor_set_byte_range(cursor, range.start, range.end);
    ts_query_cursor_exec(cursor, query.query, root);

    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor, &match)) {
        if (!query.predicates.evaluate(match, text, length))
            continue;
        const std::uint32_t priority = origin.injected ? kInjectedPriority : match.pattern_index;
        for (std::uint16_t i = 0; i < match.capture_count; ++i) {
            const TSQueryCapture& capture = match.captures[i];
            const std::uint32_t nodeStart = ts_node_start_byte(capture.node);
            const std::uint32_t nodeEnd = ts_node_end_byte(capture.node);
            if (nodeStart >= nodeEnd)
                continue;
            const std::uint32_t start = origin.offset + nodeStart;
            const std::uint32_t end = start + (nodeEnd - nodeStart);
            spans.push_back(
                {start, end, query.styleOf(capture.index), priority, match.pattern_index});
        }
    }
    return true;
}

namespace {

bool spanBefore(const HighlightSpan& a, const HighlightSpan& b) {
    if (a.start != b.start)
        return a.start < b.start;
    if (a.priority != b.priority)
        return a.priority < b.priority;
    return a.patternIndex < b.patternIndex;
}

// How far back one span may be moved by insertion before the rest is left to a merge sort.
constexpr std::size_t kInsertionReach = 32;

} // namespace

// A stable sort's result is fixed by the keys and the collection order of equal spans, so any
// stable sort gives the same sequence. The spans of one query arrive nearly in order (a few
// places out, where a match ends after a later one begins), and those of injected sites come
// after all of the host's: insertion takes the spans in order while each moves only a little,
// and the rest, from the first span that would move far, is merge sorted and merged in. Every
// step keeps equal spans in collection order. On the spans of a query this costs a pass over
// them instead of a merge sort of them all.
void sortSpans(std::vector<HighlightSpan>& spans) {
    const auto first = spans.begin();
    auto sorted = first;
    for (; sorted != spans.end(); ++sorted) {
        auto at = sorted;
        const HighlightSpan moving = *at;
        std::size_t moved = 0;
        while (at != first && spanBefore(moving, *(at - 1)) && moved < kInsertionReach) {
            *at = *(at - 1);
            --at;
            ++moved;
        }
        if (at != first && spanBefore(moving, *(at - 1))) {
            // Too far to go by insertion: undo this one's moves and stop here.
            std::move(at + 1, sorted + 1, at);
            *sorted = moving;
            break;
        }
        *at = moving;
    }
    if (sorted == spans.end())
        return;
    std::stable_sort(sorted, spans.end(), spanBefore);
    std::inplace_merge(first, sorted, spans.end(), spanBefore);
}

void paintSpans(const std::vector<HighlightSpan>& spans, std::uint32_t from, std::uint32_t to,
                char* out) {
    if (to <= from)
        return;
    std::memset(out, 0, to - from);
    for (const HighlightSpan& span : spans) {
        const std::uint32_t paintFrom = std::max(span.start, from);
        const std::uint32_t paintTo = std::min(span.end, to);
        if (paintFrom < paintTo)
            std::memset(out + (paintFrom - from), static_cast<char>(span.style),
                        paintTo - paintFrom);
    }
}

} // namespace brindle
