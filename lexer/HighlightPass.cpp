// Collecting, ordering and painting highlight spans.
#include "lexer/HighlightPass.h"

#include "lexer/TreeSitterHandles.h"

#include <algorithm>
#include <cstring>

namespace brindle {

bool collectHighlights(PreparedQuery& query, TSNode root, const char* text, std::uint32_t length,
                       SpanOrigin origin, std::vector<HighlightSpan>& spans,
                       RangeStyles* rangeStyles) {
    const QueryCursorPtr cursor(ts_query_cursor_new());
    if (!cursor)
        return false;
    ts_query_cursor_exec(cursor.get(), query.query, root);

    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor.get(), &match)) {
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
            const std::uint8_t style = query.styleOf(capture.index);
            spans.push_back({start, end, style, priority, match.pattern_index});
            if (rangeStyles)
                (*rangeStyles)[rangeKey(start, end)] = style;
        }
    }
    return true;
}

void sortSpans(std::vector<HighlightSpan>& spans) {
    std::stable_sort(spans.begin(), spans.end(),
                     [](const HighlightSpan& a, const HighlightSpan& b) {
                         if (a.start != b.start)
                             return a.start < b.start;
                         if (a.priority != b.priority)
                             return a.priority < b.priority;
                         return a.patternIndex < b.patternIndex;
                     });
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
